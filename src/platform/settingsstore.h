// SettingsStore, FileSettingsStore: the per-user settings store.
#pragma once

#include <QList>
#include <QString>

#include <utility>

// The per-user store of program settings, addressed by application, section
// and key, in which the suite's menu program leaves the connection data and
// the user hand-over. Application, section and key compare without case.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    virtual QString getSetting(const QString &app, const QString &section, const QString &key,
                               const QString &defaultValue = {}) const = 0;
    virtual bool saveSetting(const QString &app, const QString &section, const QString &key,
                             const QString &value) = 0;
    // Several keys of one section, as one change where the store allows.
    using Values = QList<std::pair<QString, QString>>;
    virtual bool saveSettings(const QString &app, const QString &section, const Values &values);
};

// Linux form of the store: one UTF-8 file per application under a folder of
// the user's configuration area. Values may hold any character (scrambled
// passwords do), so control characters are written escaped. The files are
// 0600 in a 0700 folder: they hold connection strings and the scrambled
// password.
//
// On Windows the same interface is served by the current user's registry area
// for program settings, where the suite's menu program writes.
class FileSettingsStore : public SettingsStore
{
public:
    explicit FileSettingsStore(const QString &rootFolder);

    // $XDG_CONFIG_HOME/ZAROVUZ/ProgramSettings (or ~/.config/...).
    static QString defaultRootFolder();

    QString rootFolder() const { return m_root; }

    QString getSetting(const QString &app, const QString &section, const QString &key,
                       const QString &defaultValue = {}) const override;
    bool saveSetting(const QString &app, const QString &section, const QString &key,
                     const QString &value) override;
    // One rewrite of the file (each is made durable, which takes a while).
    bool saveSettings(const QString &app, const QString &section, const Values &values) override;

private:
    QString fileOf(const QString &app) const;

    QString m_root;
};
