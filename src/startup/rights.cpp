// SetRight, ReadRightFlags, applyRightFlags: the user's rights.
#include "rights.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "base/errlog.h"
#include "db/connection.h"
#include "db/sqlvalues.h"
#include "platform/platform.h"
#include "platform/settingsstore.h"

#include <QSqlQuery>
#include <QWidget>

namespace {

// The settings keys under SYS/ID through which the menu program hands over its connection string,
// group and user.
const QString sysApp = QStringLiteral("SYS");
const QString idSection = QStringLiteral("ID");
const QString keyConnection = QStringLiteral("DAVERICNTSTR");
const QString keyGroup = QStringLiteral("GrpID");
const QString keyUser = QStringLiteral("UserID");

bool granted(const QString &flag)
{
    // Any other text refuses, including a lowercase "y" and an empty or null flag.
    return flag == QLatin1String("Y");
}

// Searches all descendants for a widget with that object name; a screen without it is left alone.
void hideCommand(QWidget *form, const QString &name)
{
    if (auto *command = form->findChild<QWidget *>(name))
        command->setVisible(false);
}

} // namespace

// A null form does nothing. Commands are only ever hidden, never shown again.
void applyRightFlags(const RightFlags &flags, QWidget *pForm)
{
    if (!pForm)
        return;
    if (!granted(flags.AFlag))
        hideCommand(pForm, QStringLiteral("cmdAddnew"));
    // QFlag governs query, browse and lookup together; PFlag governs both print commands.
    if (!granted(flags.QFlag)) {
        hideCommand(pForm, QStringLiteral("cmdQuery"));
        hideCommand(pForm, QStringLiteral("cmdBrowse"));
        hideCommand(pForm, QStringLiteral("cmdLookup"));
    }
    if (!granted(flags.UFlag))
        hideCommand(pForm, QStringLiteral("cmdUpdate"));
    if (!granted(flags.DFlag))
        hideCommand(pForm, QStringLiteral("cmdDelete"));
    if (!granted(flags.PFlag)) {
        hideCommand(pForm, QStringLiteral("cmdPrint"));
        hideCommand(pForm, QStringLiteral("cmdPrint2"));
    }
}

bool ReadRightFlags(db::Connection &menu, const QString &userID,
                    const std::optional<QString> &groupID, const QString &progID, RightFlags *flags,
                    QString *pvMsg)
{
    const QString label = QStringLiteral("SetRight");
    const AppContext &c = app();
    // The same query object serves both statements.
    QSqlQuery q;
    ErrInfo err;
    // Quoted for the menu database, which may be another server than the main one.
    const QString userSQL = QStringLiteral("Select * from ID_User ") +
                            QStringLiteral(" Where UserID = ") + QuotText(userID, menu);
    if (!menu.select(userSQL, q, &err)) {
        WriteErrLog(label, err);
        return false;
    }
    if (!q.next()) {
        *pvMsg = LocalMsg(QStringLiteral("ErrorNoUserRec"));
        return false;
    }
    // A given group wins; otherwise the user's own GrpID from ID_User is used.
    const QString group = groupID ? *groupID : q.value(QStringLiteral("GrpID")).toString();

    // APID comes from the context set by InitGCNT, and ProgID is upper-cased before it is
    // compared.
    const QString rightSQL = QStringLiteral("Select * from ID_Right ") +
                             QStringLiteral(" Where GrpID = ") + QuotText(group, menu) +
                             QStringLiteral(" And APID = ") + QuotText(c.APID, menu) +
                             QStringLiteral(" And ProgID = ") + QuotText(progID.toUpper(), menu);
    if (!menu.select(rightSQL, q, &err)) {
        WriteErrLog(label, err);
        return false;
    }
    if (!q.next()) {
        *pvMsg = LocalMsg(QStringLiteral("ErrorNoRightRec"));
        return false;
    }
    // A null flag reads as the empty text.
    *flags = RightFlags{
        q.value(QStringLiteral("RFlag")).toString(), q.value(QStringLiteral("AFlag")).toString(),
        q.value(QStringLiteral("QFlag")).toString(), q.value(QStringLiteral("UFlag")).toString(),
        q.value(QStringLiteral("DFlag")).toString(), q.value(QStringLiteral("PFlag")).toString()};
    return true;
}

bool SetRight(const QString &pvProgID, QString &pvMsg, QWidget *pForm)
{
    AppContext &c = app();
    SettingsStore &store = platform::current().settings();

    pvMsg.clear();
    // Read before the development-run check, so the connection string is set in both kinds of run.
    c.DAVERICNTSTR = store.getSetting(sysApp, idSection, keyConnection);

    // A development run uses a fixed group and user without touching the menu database.
    if (ChkDevRun()) {
        c.GrpID = QStringLiteral("ZADED");
        c.UserID = QStringLiteral("ZADED");
        return true;
    }

    c.GrpID = store.getSetting(sysApp, idSection, keyGroup);
    c.UserID = store.getSetting(sysApp, idSection, keyUser);

    // The hand-over serves one start only.
    store.saveSettings(sysApp, idSection,
                       {{keyConnection, QString()}, {keyGroup, QString()}, {keyUser, QString()}});

    // Declared before the query, so the query goes first.
    ConnectionPtr menu;
    if (!ConnectADO(c.DAVERICNTSTR, menu)) {
        // The string may carry the menu database's password.
        pvMsg = ZEDOZ(QStringLiteral("Connect_DAVERI_Fail")) + QStringLiteral("\r\n") +
                db::maskPassword(c.DAVERICNTSTR);
        c.LastMsg = pvMsg;
        platform::messageBox(pvMsg, platform::MsgIcon::Critical);
        return false;
    }
    RightFlags flags;
    // c.GrpID is always passed, so the group from the settings is used as it is, even when empty,
    // and the GrpID in ID_User is not consulted.
    if (!ReadRightFlags(*menu, c.UserID, c.GrpID, pvProgID, &flags, &pvMsg))
        return false;
    // Only an exact "N" stops the run; an empty RFlag lets it run.
    if (flags.RFlag == QLatin1String("N")) {
        pvMsg = LocalMsg(QStringLiteral("ErrorNoRunRight"));
        return false;
    }
    applyRightFlags(flags, pForm);
    return true;
}
