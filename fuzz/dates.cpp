// LLVMFuzzerTestOneInput: dateAddSep, DBDateSave, DBDateDisp and readDateValue on any text,
// under Gregorian and Republic of China settings.
#include "base/appcontext.h"
#include "db/sqlvalues.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the settings, the rest is the typed text.
    static const char *const calendars[] = {"YYYY/MM/DD", "YYY/MM/DD", "YY/MM/DD", "", "yyyy-MM-dd"};
    static const char *const separators[] = {"/", "-", ".", ""};
    AppContext &c = app();
    c.Calendar = QString::fromLatin1(calendars[data[0] % 5]);
    c.DateSep = QString::fromLatin1(separators[(data[0] / 5) % 4]);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString withSep = dateAddSep(text);
    const QString saved = DBDateSave(text);
    const QString savedWithSep = DBDateSave(withSep);
    // A date the database takes reads back as a date and shows again.
    if (!saved.isEmpty()) {
        const std::optional<QDateTime> read = readDateValue(saved);
        if (!read || !read->isValid())
            std::abort();
        (void)DBDateDisp(saved);
    }
    (void)savedWithSep;
    (void)readDateValue(text);
    (void)DBDateDisp(text);
    (void)QuotDate(text);
    return 0;
}
