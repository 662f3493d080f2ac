// InitMsgDB, LocalMsg, ZEDOZ: the message catalog.
#include "catalog.h"

#include "appcontext.h"
#include "errlog.h"
#include "platform/dbconnection.h"
#include "platform/inifile.h"
#include "platform/platform.h"
#include "settings.h"

#include <QDir>
#include <QSqlError>
#include <QVariant>

namespace {

// Uses the query that InitMsgDB prepared, so InitMsgDB must have succeeded first. Without a
// message connection it logs code 91 and returns an empty string.
QString lookup(const QString &label, const QString &key, const std::optional<QString> &text1,
               const std::optional<QString> &text2, const std::optional<QString> &text3)
{
    AppContext &c = app();
    if (!c.MsgConnection) {
        WriteErrLogQuiet(label, {91, QStringLiteral("訊息資料庫未開啟")});
        return {};
    }
    // Keys are cut to 30 characters, so two keys that share their first 30 characters find the
    // same row.
    c.MsgCommand.bindValue(0, key.left(30));
    if (!c.MsgCommand.exec()) {
        WriteErrLogQuiet(label, db::errorOf(c.MsgCommand.lastError()));
        return {};
    }
    // An unknown key returns the key itself, while a failure to open or execute returns an empty
    // string.
    if (!c.MsgCommand.next())
        return key;
    QString text = c.MsgCommand.value(QStringLiteral("MsgText")).toString();
    // Releases the result, so the next exec of the shared query starts clean.
    c.MsgCommand.finish();
    // The placeholders are "%%1", "%%2" and "%%3", and every occurrence is replaced. The nesting
    // means text2 applies only when text1 is given, and text3 only when both are.
    if (text1) {
        text.replace(QStringLiteral("%%1"), *text1);
        if (text2) {
            text.replace(QStringLiteral("%%2"), *text2);
            if (text3)
                text.replace(QStringLiteral("%%3"), *text3);
        }
    }
    return text;
}

} // namespace

bool InitMsgDB()
{
    AppContext &c = app();
    // The file name comes from key ZEDOZ in section PARAM, defaults to ZEDOZ.MDB, and is looked up
    // in the program folder.
    QString name = IniGetString(c.IniFile, QStringLiteral("PARAM"), QStringLiteral("ZEDOZ"));
    if (name.isEmpty())
        name = QStringLiteral("ZEDOZ.MDB");
    const QString path = platform::programFolder() + QDir::separator() + name;

    // Only a missing file is shown to the user and kept in LastMsg. Other failures are only
    // logged.
    if (!ExistFile(path)) {
        c.LastMsg = QStringLiteral("Error Open MSGDB") + u':' + path;
        platform::messageBox(c.LastMsg, platform::MsgIcon::Information);
        return false;
    }

    // The old query is cleared before its connection, in the same order as releaseAppContext. If
    // the new open fails, both stay empty and lookups log code 91.
    c.MsgCommand = QSqlQuery();
    c.MsgConnection.reset();
    ErrInfo err;
    ConnectionPtr conn = db::Connection::open(
        QStringLiteral("Driver={SQLite3};Database={") + path + QStringLiteral("};"), 5, 5, &err);
    if (!conn) {
        WriteErrLog(QStringLiteral("InitMsgDB"), err);
        return false;
    }
    QSqlQuery command(conn->database());
    command.setForwardOnly(true);
    if (!command.prepare(QStringLiteral("Select * From Msg Where MsgID = ?"))) {
        WriteErrLog(QStringLiteral("InitMsgDB"), db::errorOf(command.lastError()));
        return false;
    }
    // These are stored only after prepare succeeds, so MsgConnection is never set without a usable
    // MsgCommand.
    c.MsgConnection = std::move(conn);
    c.MsgCommand = std::move(command);
    return true;
}

QString LocalMsg(const QString &key, const std::optional<QString> &text1,
                 const std::optional<QString> &text2, const std::optional<QString> &text3)
{
    // Shares lookup with ZEDOZ. The label only names the caller in the error log.
    return lookup(QStringLiteral("LocalMsg"), key, text1, text2, text3);
}

QString ZEDOZ(const QString &key, const std::optional<QString> &text1,
              const std::optional<QString> &text2, const std::optional<QString> &text3)
{
    return lookup(QStringLiteral("ZEDOZ"), key, text1, text2, text3);
}
