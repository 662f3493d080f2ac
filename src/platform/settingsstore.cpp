// SettingsStore, FileSettingsStore: the per-user settings store.
#include "settingsstore.h"

#include "privatefile.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// One key line of a settings file, with the section heading it appeared under; a list of these
// keeps the file's order.
struct Entry
{
    QString section;
    QString key;
    QString value;
};

// Control characters, DEL and backslash, and in names also =, [ and ], become a backslash, x and
// four hex digits: a tab becomes \x0009 and = in a key \x003d. Because the backslash itself is
// escaped, a literal one can never be read back as the start of an escape.
QString escaped(const QString &text, bool name)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        const bool special =
            u < 0x20 || u == 0x7f || c == u'\\' || (name && (c == u'=' || c == u'[' || c == u']'));
        if (special)
            out += QStringLiteral("\\x%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs the backslash, the x and four more characters. A sequence that is cut
        // short or not hex is copied as it stands.
        if (text[i] == u'\\' && i + 5 < text.size() && text[i + 1] == u'x') {
            bool ok = false;
            const ushort u = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(u);
                i += 5;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QList<Entry> readEntries(const QString &path)
{
    QList<Entry> entries;
    QFile file(path);
    // A missing or unreadable file gives no entries, so getSetting answers the default and
    // saveSettings starts from an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QString section;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = unescaped(line.mid(1, line.size() - 2));
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines without = and lines whose key would be empty are skipped. Keys before any heading
        // land in the empty section.
        if (eq <= 0)
            continue;
        entries.append({section, unescaped(line.left(eq)), unescaped(line.mid(eq + 1))});
    }
    return entries;
}

bool writeEntries(const QString &path, const QList<Entry> &entries)
{
    // Sections are collected in first-seen order, without case, so every entry of a section is
    // written under one heading even after appended keys. The first spelling seen names the
    // heading.
    QStringList sections;
    for (const Entry &e : entries) {
        if (!sections.contains(e.section, Qt::CaseInsensitive))
            sections.append(e.section);
    }
    QString text;
    for (const QString &section : sections) {
        text += u'[' + escaped(section, true) + QStringLiteral("]\n");
        for (const Entry &e : entries) {
            if (e.section.compare(section, Qt::CaseInsensitive) == 0)
                text += escaped(e.key, true) + u'=' + escaped(e.value, false) + u'\n';
        }
    }
    // Goes through writePrivateFile, so the whole file is replaced at once and stays 0600.
    return platform::writePrivateFile(path, text.toUtf8());
}

} // namespace

FileSettingsStore::FileSettingsStore(const QString &rootFolder) : m_root(rootFolder) {}

QString FileSettingsStore::defaultRootFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ZAROVUZ/ProgramSettings");
}

// The application name is lower-cased and escaped as a name, and / becomes _ so it cannot reach
// into a subfolder; "Tickets" becomes rootFolder/tickets.ini.
QString FileSettingsStore::fileOf(const QString &app) const
{
    return m_root + u'/' + escaped(app.toLower(), true).replace(u'/', u'_') +
           QStringLiteral(".ini");
}

QString FileSettingsStore::getSetting(const QString &app, const QString &section,
                                      const QString &key, const QString &defaultValue) const
{
    // Each call parses the whole file again, and the first entry matching section and key, without
    // case, wins.
    const QList<Entry> entries = readEntries(fileOf(app));
    for (const Entry &e : entries) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return defaultValue;
}

// Falls back to one saveSetting per pair. It goes on after a failure and answers false when any
// pair failed.
bool SettingsStore::saveSettings(const QString &app, const QString &section, const Values &values)
{
    bool ok = true;
    for (const auto &[key, value] : values)
        ok = saveSetting(app, section, key, value) && ok;
    return ok;
}

bool FileSettingsStore::saveSetting(const QString &app, const QString &section, const QString &key,
                                    const QString &value)
{
    // One key is saved as a one-pair batch. FileSettingsStore overrides saveSettings, so this does
    // not lead back into the base loop.
    return saveSettings(app, section, {{key, value}});
}

bool FileSettingsStore::saveSettings(const QString &app, const QString &section,
                                     const Values &values)
{
    // It holds the connection strings and the scrambled password.
    if (!platform::makePrivateFolder(m_root))
        return false;
    const QString path = fileOf(app);
    // Read, change, write: other applications' keys and other sections are kept. A matched key is
    // updated in place, and a key seen twice in values ends with its later value.
    QList<Entry> entries = readEntries(path);
    for (const auto &[key, value] : values) {
        bool found = false;
        for (Entry &e : entries) {
            if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
                e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                found = true;
                break;
            }
        }
        if (!found)
            entries.append({section, key, value});
    }
    return writeEntries(path, entries);
}
