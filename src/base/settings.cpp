// InitGlobal, GetWorkstationName, ExistFile, ExistDir: the program settings.
#include "settings.h"

#include "appcontext.h"
#include "errlog.h"
#include "platform/inifile.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Seconds from a setting's text: fallback unless it is a number of at least
// 0; a number above maximum (however long) is bounded to it.
int secondsSetting(const QString &text, int fallback, int maximum, bool *bounded)
{
    *bounded = false;
    // Only one leading '+' is dropped. A '-' stays and fails the digit test, so any negative text
    // gives the fallback.
    const QStringView digits = text.startsWith(u'+') ? QStringView(text).mid(1) : text;
    if (digits.isEmpty())
        return fallback;
    for (QChar ch : digits) {
        if (ch < u'0' || ch > u'9')
            return fallback;
    }
    bool ok = false;
    const qint64 seconds = digits.toLongLong(&ok);
    // toLongLong fails on digits beyond 64 bits. ok is then false, and the text is bounded like
    // any number that is too large; "100000" with maximum 86400 gives 86400.
    if (ok && seconds <= maximum)
        return int(seconds);
    *bounded = true;
    return maximum;
}

} // namespace

void SetFilePaths(const QString &settingsName, const QString &folder)
{
    AppContext &c = app();
    const QString programFolder = platform::programFolder();
    const QString code = platform::programCode();
    const QString sep = QDir::separator();

    // An empty name falls back to the same default as the parameter's default argument.
    const QString name = settingsName.isEmpty() ? QStringLiteral("ZAROVUZ.INI") : settingsName;
    if (folder.isEmpty()) {
        // The ".." stays in the text as the rest of the suite writes it.
        c.IniFile =
            programFolder + sep + QStringLiteral("..") + sep + QStringLiteral("DAT") + sep + name;
        const QString logFolder =
            programFolder + sep + QStringLiteral("..") + sep + QStringLiteral("LOG") + sep;
        // Both logs are named by the program code and differ only in extension.
        c.LogFile = logFolder + code + QStringLiteral(".LOG");
        c.ErrFile = logFolder + code + QStringLiteral(".ERR");
    } else {
        c.IniFile = folder + sep + name;
        c.LogFile = folder + sep + code + QStringLiteral(".LOG");
        c.ErrFile = folder + sep + code + QStringLiteral(".ERR");
    }
}

void InitGlobal(const QString &settingsName, const QString &folder)
{
    AppContext &c = app();
    // The current folder is set first, so relative paths resolve from the program folder.
    QDir::setCurrent(platform::programFolder());
    SetFilePaths(settingsName, folder);

    // The logs are trimmed before any setting is read, at 1000 KB rather than the header's default
    // of 100. The DBTimeout warning below is written after the error log has been trimmed.
    LimitLogFileSize(1000);
    LimitErrFileSize(1000);

    const QString section = QStringLiteral("PARAM");
    c.CustName = IniGetString(c.IniFile, section, QStringLiteral("CustName"));
    c.CorpName = IniGetString(c.IniFile, section, QStringLiteral("CorpName"));
    c.Calendar = IniGetString(c.IniFile, section, QStringLiteral("Calendar"));
    // An empty Calendar or DateSep takes the default that follows it.
    if (c.Calendar.isEmpty())
        c.Calendar = QStringLiteral("YYYY/MM/DD");
    c.DateSep = IniGetString(c.IniFile, section, QStringLiteral("DateSep"));
    if (c.DateSep.isEmpty())
        c.DateSep = QStringLiteral("/");
    c.LogoFile = IniGetString(c.IniFile, section, QStringLiteral("LogoFile"));
    // Not a setting of the other programs: a wait for locks held by other
    // workstations, generous unless the site says otherwise.
    bool numeric = false;
    // Text that is not a whole number, or a negative number, takes db::DefaultLockWaitSeconds.
    // There is no upper bound here.
    const int lockWait =
        IniGetString(c.IniFile, section, QStringLiteral("DBLockWait")).trimmed().toInt(&numeric);
    c.DBLockWait = numeric && lockWait >= 0 ? lockWait : db::DefaultLockWaitSeconds;
    const QString serverTimeout =
        IniGetString(c.IniFile, section, QStringLiteral("DBTimeout")).trimmed();
    bool tooLong = false;
    // tooLong is set only for numeric text above the maximum. Text that is not a number takes the
    // default without a warning.
    c.DBTimeout = secondsSetting(serverTimeout, db::DefaultServerTimeoutSeconds,
                                 MaxDBTimeoutSeconds, &tooLong);
    if (tooLong)
        WriteErrLog(QStringLiteral("InitGlobal"),
                    {380, QStringLiteral("設定 DBTimeout=%1 超過上限 %2 秒, 以 %2 秒計")
                              .arg(serverTimeout)
                              .arg(MaxDBTimeoutSeconds)});
    // The value is passed on only after bounding, so this setting never gives the database layer
    // more than MaxDBTimeoutSeconds.
    db::setServerTimeout(c.DBTimeout);
    c.LoginWS = GetWorkstationName();
    c.DateQuote = QStringLiteral("'");
}

QString GetWorkstationName()
{
    QString name = platform::current().computerName();
    // Text after an embedded NUL is dropped, and at most 255 characters are kept.
    const qsizetype nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name.left(255);
}

bool ExistFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A path that exists but is a folder does not count as a file.
    return info.exists() && !info.isDir();
}

bool ExistDir(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}
