// InitGCNT: the main connection at start-up.
#include "mainconnection.h"

#include "base/appcontext.h"
#include "db/connection.h"
#include "dialogs/messagewindow.h"
#include "platform/inifile.h"
#include "platform/platform.h"
#include "platform/settingsstore.h"

using platform::current;

namespace {

// The line break used between message lines.
const QString crlf = QStringLiteral("\r\n");

} // namespace

bool InitGCNT(const std::optional<QString> &appId, const std::optional<int> &commandTimeout)
{
    AppContext &c = app();
    SettingsStore &store = current().settings();

    // In a development run the connection string from PARAM/GCNT of the ini file is used as it is,
    // without the stored password, and APID is fixed to "MZ".
    if (ChkDevRun()) {
        c.GCNT = IniGetString(c.IniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
        if (!ConnectADO(c.GCNT, c.MainConnection)) {
            // The failure message masks the password in the connection string.
            platform::messageBox(QStringLiteral("連線失敗!") + crlf + db::maskPassword(c.GCNT));
            current().endProcess(1);
            return false;
        }
        SetDBType(c.MainConnection.get(), c.GCNT);
        c.APID = QStringLiteral("MZ");
        return true;
    }

    // A given appId overrides the one stored in the settings.
    const QString id = appId ? *appId
                             : store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                                QStringLiteral("APID"));
    c.APID = id;
    c.GCNT = store.getSetting(QStringLiteral("DU_VEZ"), QStringLiteral("ADOCntStr"), id);
    // The stored password goes through Encrypt with passwordKey before it completes the connection
    // string below.
    c.DBPWD = Encrypt(store.getSetting(QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"), id),
                      passwordKey());

    if (c.GCNT.isEmpty()) {
        c.LastMsg = QStringLiteral("未設定連線字串!") + crlf +
                    QStringLiteral("請系統管理人員檢查主選單系統設定");
        platform::messageBox(c.LastMsg, platform::MsgIcon::Critical);
        current().endProcess(1);
        return false;
    }

    c.GCNT = completeConnectionString(c.GCNT, c.DBPWD);
    // Without a given timeout, 0 is passed; its meaning is left to ConnectADO.
    const int timeout = commandTimeout ? *commandTimeout : 0;
    if (ConnectADO(c.GCNT, c.MainConnection, timeout)) {
        SetDBType(c.MainConnection.get(), c.GCNT);
        return true;
    }

    // The message depends on the network: with it up, the masked connection string is shown; with
    // it down, advice on the network is shown instead.
    if (current().isNetworkAlive()) {
        c.LastMsg = QStringLiteral("連線失敗!") + crlf + db::maskPassword(c.GCNT) + crlf;
        platform::messageBox(c.LastMsg, platform::MsgIcon::Critical);
    } else {
        c.LastMsg = QStringLiteral("連線失敗!") + crlf +
                    QStringLiteral("[原因]網路已斷線, 請檢查集線器/路由器!!");
        SHOWMSG(c.LastMsg, QString());
    }
    current().endProcess(1);
    return false;
}
