// fdMZ7_InitMZ7, ChkPortOpen, ResetComPort, ShellWait: store parameters at start-up.
#include "storeparams.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "base/settings.h"
#include "db/params.h"
#include "db/sqlvalues.h"
#include "dialogs/messagewindow.h"
#include "platform/platform.h"
#include "platform/serialport.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

using platform::current;

namespace {

// Line break used to put the two parts of a warning text on separate lines.
const QString crlf = QStringLiteral("\r\n");
const QString mz7 = QStringLiteral("MZ7");

bool isPostgres()
{
    // Only this value selects the PostgreSQL statements in checkPayType and upgradeSchema; any
    // other value gets the other dialect.
    return app().DatabaseKind == QLatin1String("PG_SQL");
}

// The parameter's text; whenMissing only when its row does not exist.
QString param(const QString &id, const QString &whenMissing = {})
{
    QString value = whenMissing;
    // The found flag is dropped here; readLogoFile calls getParamValue itself when it needs to
    // know whether the row exists.
    getParamValue(id, value);
    return value;
}

QString upperParam(const QString &id, const QString &whenMissing = {})
{
    return param(id, whenMissing).toUpper();
}

QString flagParam(const QString &id)
{
    // A missing row reads as "N"; an existing row is upper-cased, so "y" becomes "Y".
    return upperParam(id, QStringLiteral("N"));
}

double numberOf(const QString &text)
{
    // Takes only the leading number, after any blanks: " 12.5kg" gives 12.5, ".5" gives 0.5 and
    // "5." gives 5, while "abc" or an empty text gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

double numberParam(const QString &id, double whenMissing = 0)
{
    // The default goes through the same parsing as stored text, so a missing KPFontSize reads "14"
    // and yields 14.
    return numberOf(param(id, QString::number(whenMissing)));
}

QString setting(const QString &section, const QString &key, const QString &application = mz7)
{
    return current().settings().getSetting(application, section, key);
}

void notice(const QString &text, const QString &title = {})
{
    // Both notice and warning record the text in LastMsg before showing it.
    app().LastMsg = text;
    SHOWMSG(text, title);
}

void warning(const QString &text)
{
    app().LastMsg = text;
    platform::messageBox(text, platform::MsgIcon::Exclamation);
}

bool selectMain(const QString &sql, QSqlQuery &q, ErrInfo &err)
{
    AppContext &c = app();
    // Without a main connection no select is tried, and err reports the missing connection, which
    // makes loadStoreParams stop.
    if (!c.MainConnection) {
        err = db::notConnected();
        return false;
    }
    return c.MainConnection->select(sql, q, &err);
}

void readEInvoiceMode(StoreParams &p)
{
    // A value of "N" in any letter case counts as none, so InvE ends empty.
    p.InvE = setting(QStringLiteral("SYS"), QStringLiteral("InvE")).toUpper();
    if (p.InvE == QLatin1String("N"))
        p.InvE.clear();
    p.InvEFolder = QStringLiteral("C:\\551inv\\green_inv_tran\\InvoiceData\\Receiver");
    p.InvPrintType = setting(QStringLiteral("IP"), QStringLiteral("InvPrintType"));
    // This print type replaces whatever InvE held with "ML"; the folder is only checked and
    // reported, and loading goes on when it is missing.
    if (p.InvPrintType == QLatin1String("ML01")) {
        p.InvE = QStringLiteral("ML");
        if (!ExistDir(p.InvEFolder)) {
            notice(QStringLiteral("盟立電子發票資料夾") + p.InvEFolder + QStringLiteral("找不到!"),
                   QStringLiteral("訊息視窗"));
        }
    }
    // With e-invoicing on, UseInvE is forced to "Y". It is written to xxPARAM only when the value
    // loaded earlier differs, so loadStoreParams must read UseInvE before calling here.
    if (p.InvE == QLatin1String("Y") || p.InvE == QLatin1String("ML")) {
        p.InvELog.clear();
        if (p.UseInvE != QLatin1String("Y")) {
            SetParamValue(QStringLiteral("UseInvE"), QStringLiteral("Y"));
            p.UseInvE = QStringLiteral("Y");
        }
    }
}

bool readHelpDeskCode(StoreParams &p, ErrInfo &err)
{
    // This default stays when the row is missing; only a failing select is an error.
    p.HelpDeskCode = QStringLiteral("N41");
    QSqlQuery q;
    if (!selectMain(QStringLiteral("Select * ") + QStringLiteral(" from xxPARAM") +
                        QStringLiteral(" WHERE ParamID = '.HelpDesk0800'"),
                    q, err))
        return false;
    if (q.next())
        p.HelpDeskCode = q.value(QStringLiteral("Remark")).toString().left(4);
    return true;
}

void readCustomerDisplay(StoreParams &p)
{
    p.CDtype = setting(QStringLiteral("CD"), QStringLiteral("CDtype")).trimmed();
    p.CDport = setting(QStringLiteral("CD"), QStringLiteral("CDport")).trimmed();
    // After these steps type and port are either both set or both empty; a SCREEN display gets the
    // port name SCREEN and is never opened below.
    if (p.CDtype == QLatin1String("SCREEN"))
        p.CDport = QStringLiteral("SCREEN");
    if (p.CDport.isEmpty())
        p.CDtype.clear();
    if (p.CDtype.isEmpty())
        p.CDport.clear();
    // Only COM ports are opened and reset; SCREEN and any other name stop here.
    if (!p.CDport.startsWith(QLatin1String("COM")))
        return;
    if (!ChkPortOpen(p.CDport)) {
        WriteLog(QStringLiteral("CD連接埠:") + p.CDport + QStringLiteral("無法開啟"));
        return;
    }
    // LED8N runs at 2400 baud; every other type passes no rate, which ResetComPort turns into
    // 9600.
    if (p.CDtype == QLatin1String("LED8N"))
        ResetComPort(p.CDport, 2400);
    else
        ResetComPort(p.CDport);
}

void readOperationDate(StoreParams &p)
{
    QDate day;
    // A missing row, an unreadable value or an invalid date all leave day invalid, and the load
    // falls back to today.
    if (const auto stored = readDateValue(param(QStringLiteral("OPDATE"))))
        day = stored->date();
    if (!day.isValid()) {
        day = current().now().date();
        const QString text = day.toString(QStringLiteral("yyyy/MM/dd"));
        // A database that refuses the write has already shown its error; the
        // day is used for this run only and the warning must not claim more.
        if (SetParamValue(QStringLiteral("OPDATE"), text))
            warning(QStringLiteral("營業日期設定錯誤") + crlf + QStringLiteral("重設為: ") + text);
        else
            warning(QStringLiteral("營業日期設定錯誤") + crlf + QStringLiteral("本次使用: ") +
                    text + crlf + QStringLiteral("無法存入資料庫!"));
    }
    // The same day is kept in two forms, with slashes and without.
    p.OPDATE = day.toString(QStringLiteral("yyyy/MM/dd"));
    p.OpDateYMD = day.toString(QStringLiteral("yyyyMMdd"));
}

void readPosID(StoreParams &p)
{
    p.POSID = setting(QStringLiteral("SYS"), QStringLiteral("POSID"));
    // An empty POSID is replaced by WS01 and saved to the settings store, so later starts read the
    // saved value.
    if (p.POSID.isEmpty()) {
        p.POSID = QStringLiteral("WS01");
        current().settings().saveSetting(mz7, QStringLiteral("SYS"), QStringLiteral("POSID"),
                                         p.POSID);
    }
}

void readLogoFile()
{
    QString value;
    // Without the row, LogoFile keeps whatever it already held.
    if (!getParamValue(QStringLiteral("LogoFile"), value))
        return;
    const QString sep = QDir::separator();
    // The file is looked up in the DAT folder beside the program's folder, joined with the
    // platform's separator.
    app().LogoFile = platform::programFolder() + sep + QStringLiteral("..") + sep +
                     QStringLiteral("DAT") + sep + value;
}

bool checkPayType(ErrInfo &err)
{
    QSqlQuery q;
    // PostgreSQL compares the upper-cased column to 'PAYTYPE'; the other dialect compares it to
    // 'PayType' as written.
    const QString where = isPostgres() ? QStringLiteral(" WHERE upper(CodeType) = 'PAYTYPE' ")
                                       : QStringLiteral(" WHERE CodeType = 'PayType' ");
    if (!selectMain(QStringLiteral(" Select * From xxCode ") + where +
                        QStringLiteral(" And Dscp = '悠遊卡' "),
                    q, err))
        return false;
    // Only the first matching row counts; with no row the code is empty, which is accepted.
    const QString code = q.next() ? q.value(QStringLiteral("Code")).toString() : QString();
    static const QStringList accepted{QString(), QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("3"), QStringLiteral("4")};
    // Any other code gets a notice, yet the check still returns true: only a failing select stops
    // the load.
    if (!accepted.contains(code)) {
        notice(QStringLiteral("悠遊卡付款別設定錯誤!") + crlf +
               QStringLiteral("需設為1/2/3/4(主要付款別)"));
    }
    return true;
}

void readDeductCaption(StoreParams &p)
{
    p.UseNatecCard = flagParam(QStringLiteral("UseNatecCard"));
    // FLM gets a notice but still sets a caption, which the CustCheckType cases below may replace.
    if (p.UseNatecCard == QLatin1String("FLM")) {
        notice(QStringLiteral("UseNatecCard參數已不再支援!"));
        p.DeductCaption = QStringLiteral("Ｖ卡抵扣");
    } else {
        p.DeductCaption.clear();
    }

    p.CustCheckType = param(QStringLiteral("CustCheckType"));
    // CustCheckType is compared as stored, not upper-cased, so "hgo" matches no case; an unmatched
    // value keeps the caption set above.
    const QString &type = p.CustCheckType;
    if (type == QLatin1String("2"))
        p.DeductCaption = QStringLiteral("紅利抵扣");
    else if (type == QLatin1String("3"))
        p.DeductCaption = QStringLiteral("寄款抵扣");
    else if (type == QLatin1String("4"))
        p.DeductCaption = QStringLiteral("會員抵扣");
    else if (type == QLatin1String("8") || type == QLatin1String("9"))
        p.DeductCaption = QStringLiteral("IC卡抵扣");
    else if (type == QLatin1String("HGO"))
        p.DeductCaption = QStringLiteral("點數抵扣");
}

// The parameters read after the pay types, in the suite's order.
void readLateOptions(StoreParams &p)
{
    p.CheckTblTime = upperParam(QStringLiteral("CheckTblTime"));
    p.InputServID = flagParam(QStringLiteral("InputServID"));
    p.S2ItemDeductAmt = numberParam(QStringLiteral("S2ItemDeductAmt"));
    p.InputCardType = flagParam(QStringLiteral("InputCardType"));
    p.InputCardNo = flagParam(QStringLiteral("InputCardNo"));
    p.PrintOrderNoAmt = flagParam(QStringLiteral("PrintOrderNoAmt"));
    p.KPPrintItemCode = flagParam(QStringLiteral("KPPrintItemCode"));
    p.CashDrawerPassword = param(QStringLiteral("CashDrawerPassword"));
    p.InputSignID = flagParam(QStringLiteral("InputSignID"));
    p.InputCustCheck = flagParam(QStringLiteral("InputCustCheck"));
    p.KPFontSize = numberParam(QStringLiteral("KPFontSize"), 14);
    p.TakeOutPriceType = param(QStringLiteral("TakeOutPriceType"));
    // Anything but 2 or 3, a missing row included, becomes 1.
    if (p.TakeOutPriceType != QLatin1String("2") && p.TakeOutPriceType != QLatin1String("3"))
        p.TakeOutPriceType = QStringLiteral("1");
    p.BatchKey = param(QStringLiteral("BatchKey"));
    p.TakeOutNS = flagParam(QStringLiteral("TakeOutNS"));
    p.TakeOutND = flagParam(QStringLiteral("TakeOutND"));
    p.UseXPay = flagParam(QStringLiteral("UseXPay"));
    p.InvNoPrintS2 = flagParam(QStringLiteral("InvNoPrintS2"));
    p.CheckSetS2 = flagParam(QStringLiteral("CheckSetS2"));
    p.CheckLastOrderTime = numberParam(QStringLiteral("CheckLastOrderTime"));
    p.UseItemReturn = flagParam(QStringLiteral("UseItemReturn"));
    p.CalcWeekDayNS = flagParam(QStringLiteral("CalcWeekDayNS"));
    p.CustApp = upperParam(QStringLiteral("CustApp"));
    p.AutoAddS2item = upperParam(QStringLiteral("AutoAddS2item"));
    p.AutoSet = upperParam(QStringLiteral("AutoSet"));
    p.BakPath = param(QStringLiteral("BakPath"), QStringLiteral("C:\\MZ75_SD"));
}

// Every parameter loadStoreParams reads, in its order, read with one
// statement before it starts; one missing here is read on its own.
QStringList storeParamIDs()
{
    // The text is split on single spaces. InvE, InvPrintType, POSID, CDtype, CDport and
    // DAVERITITLE come from the settings store, and the .HelpDesk0800 row comes from its own
    // select, so none of them is listed.
    return QStringLiteral(
               "ICType PrintPackALL FreeDrinkSet CalAmtMode PrintOrderIN InvE_Type InvELog "
               "UseInvE InvE_D HideCheckNo VIPPointRate ICPointRate KPPrintPrice "
               "ReturnPassword CheckLOITEM InvAdjustIA SetOrderItemCode PrintCheckSort "
               "OpenTableFirst HideTimeMark CasherNeedCard CalcCashDrawerAmt OPDATE StoreID "
               "InputCustCount ShowTableTime SlipRemark ImgFilePath LogoFile PrintRptSum "
               "ProdAPP HolidayCheck KPSplitS1item KPSplitS2item UseNatecCard CustCheckType "
               "CheckTblTime InputServID S2ItemDeductAmt InputCardType InputCardNo "
               "PrintOrderNoAmt KPPrintItemCode CashDrawerPassword InputSignID InputCustCheck "
               "KPFontSize TakeOutPriceType BatchKey TakeOutNS TakeOutND UseXPay InvNoPrintS2 "
               "CheckSetS2 CheckLastOrderTime UseItemReturn CalcWeekDayNS CustApp "
               "AutoAddS2item AutoSet BakPath")
        .split(u' ');
}

// The order of reading is the suite's: a failure part way leaves the rest empty.
bool loadStoreParams(ErrInfo &err)
{
    AppContext &c = app();
    StoreParams &p = c.store;
    // Declared first and alive until the function returns, so it covers every read below,
    // including those inside the helpers.
    const ParamPrefetch prefetch(storeParamIDs());

    p.ICType = upperParam(QStringLiteral("ICType"));
    p.PrintPackALL = upperParam(QStringLiteral("PrintPackALL"));
    p.FreeDrinkSet = numberParam(QStringLiteral("FreeDrinkSet"));
    p.CalAmtMode = param(QStringLiteral("CalAmtMode"), QStringLiteral("1"));
    p.PrintOrderIN = upperParam(QStringLiteral("PrintOrderIN"));
    p.InvE_Type = upperParam(QStringLiteral("InvE_Type"));
    p.InvELog = upperParam(QStringLiteral("InvELog"));
    // InvE_D is empty while readEInvoiceMode runs and is read only after it.
    p.InvE_D.clear();
    p.UseInvE = upperParam(QStringLiteral("UseInvE"));

    // Needs UseInvE already loaded, and may write UseInvE back as "Y".
    readEInvoiceMode(p);

    p.InvE_D = upperParam(QStringLiteral("InvE_D"));
    p.HideCheckNo = upperParam(QStringLiteral("HideCheckNo"));
    p.DAVERITITLE =
        setting(QStringLiteral("ID"), QStringLiteral("DAVERITITLE"), QStringLiteral("SYS"));
    p.VIPPointRate = numberParam(QStringLiteral("VIPPointRate"));
    p.ICPointRate = numberParam(QStringLiteral("ICPointRate"));
    p.KPPrintPrice = upperParam(QStringLiteral("KPPrintPrice"));
    p.ReturnPassword = param(QStringLiteral("ReturnPassword")).trimmed();
    p.CheckLOITEM = flagParam(QStringLiteral("CheckLOITEM"));
    p.InvAdjustIA = flagParam(QStringLiteral("InvAdjustIA"));
    p.SetOrderItemCode = flagParam(QStringLiteral("SetOrderItemCode"));
    p.PrintCheckSort = flagParam(QStringLiteral("PrintCheckSort"));
    p.OpenTableFirst = flagParam(QStringLiteral("OpenTableFirst"));
    p.HideTimeMark = flagParam(QStringLiteral("HideTimeMark"));
    p.CasherNeedCard = flagParam(QStringLiteral("CasherNeedCard"));
    p.CalcCashDrawerAmt = numberParam(QStringLiteral("CalcCashDrawerAmt"));

    // This is one of the two ways the load fails. Fields read before it keep their new values;
    // those after it stay as they were.
    if (!readHelpDeskCode(p, err))
        return false;
    readCustomerDisplay(p);
    readOperationDate(p);

    // When their rows are missing, StoreID falls back to the customer name and SlipRemark to the
    // company name.
    p.StoreID = param(QStringLiteral("StoreID"), c.CustName);
    p.InputCustCount = param(QStringLiteral("InputCustCount"), QStringLiteral("N"));
    p.ShowTableTime = param(QStringLiteral("ShowTableTime"), QStringLiteral("N"));
    p.SlipRemark = param(QStringLiteral("SlipRemark"), c.CorpName);
    readPosID(p);
    p.ImgFilePath = param(QStringLiteral("ImgFilePath"), QStringLiteral(".\\ImgFile"));
    readLogoFile();
    p.PrintRptSum = flagParam(QStringLiteral("PrintRptSum"));
    p.ProdAPP = flagParam(QStringLiteral("ProdAPP"));
    p.HolidayCheck = flagParam(QStringLiteral("HolidayCheck"));
    p.KPSplitS1item = flagParam(QStringLiteral("KPSplitS1item"));
    p.KPSplitS2item = flagParam(QStringLiteral("KPSplitS2item"));

    // This is the second way the load fails: only when the select itself fails, not when the code
    // is refused.
    if (!checkPayType(err))
        return false;
    readDeductCaption(p);

    readLateOptions(p);
    return true;
}

// Both statements fail harmlessly on databases that already have the change
// or lack the table, so their failures are not errors.
void upgradeSchema()
{
    db::Connection *conn = app().MainConnection.get();
    if (!conn)
        return;
    // Each dialect widens MatType to 20 characters; the result is not checked.
    conn->execute(
        isPostgres()
            ? QStringLiteral("Alter Table MATLIST Alter Column MatType TYPE Varchar(20) ")
            : QStringLiteral("Alter Table MATLIST Alter Column MatType NVarchar(20) NULL "));

    // This condition is never true, so the selects return no rows and only show whether the table
    // and the column exist.
    const QString none = QStringLiteral(" Where 1 <> 1 ");
    // Without a vippointi table there is nothing to add.
    if (!conn->execute(QStringLiteral("Select * from vippointi ") + none))
        return;
    // The column is already there.
    if (conn->execute(QStringLiteral("Select oldvipno from vippointi ") + none))
        return;
    conn->execute(isPostgres()
                      ? QStringLiteral("ALTER TABLE vippointi ADD COLUMN oldvipno varchar(15) NULL")
                      : QStringLiteral("ALTER TABLE VIPPointI ADD OldVIPNo nvarChar(15) NULL "));
}

bool isDevicePath(const QString &name)
{
    // The path must already be in clean form: "/dev/ttyS0" passes, while "/dev/../etc/x" and
    // "/dev//ttyS0" fail because cleaning changes them.
    return name.startsWith(QLatin1String("/dev/")) && QDir::cleanPath(name) == name;
}

} // namespace

void fdMZ7_InitMZ7()
{
    ErrInfo err;
    // The schema upgrade runs only after every parameter has loaded; a failure is logged under
    // this function's name and start-up goes on.
    if (!loadStoreParams(err)) {
        WriteErrLog(QStringLiteral("fdMZ7_InitMZ7"), err);
        return;
    }
    upgradeSchema();
}

bool ChkPortOpen(const QString &portName)
{
    // Upper-cased so "com3" counts as a port. Any name not starting with COM or LPT, SCREEN
    // included, passes without opening anything.
    const QString name = portName.toUpper();
    if (!name.startsWith(QLatin1String("COM")) && !name.startsWith(QLatin1String("LPT")))
        return true;
    return platform::canOpenDevice(current().portDevice(name));
}

bool ResetComPort(const QString &portName, const QVariant &baudRate)
{
    const bool devicePath = isDevicePath(portName);
    // Unlike ChkPortOpen, the COM test here is case-sensitive, so "com3" gets the warning.
    if (!portName.startsWith(QLatin1String("COM")) && !devicePath) {
        warning(QStringLiteral("(ResetComPort)只能重設COM通訊埠"));
        return false;
    }
    bool numeric = false;
    // A missing QVariant gives empty text and so 9600. "2400" gives 2400, while "0", "-5" and
    // anything over 4000000 give 0.
    const double rate = baudRate.toString().trimmed().toDouble(&numeric);
    // A rate with a fraction is numeric but no line speed, so it fails below.
    const int speed = !numeric                                                     ? 9600
                      : (rate >= 1 && rate <= 4000000 && rate == std::floor(rate)) ? int(rate)
                                                                                   : 0;
    // A COM name is turned into its device by the platform; a /dev path is used as given.
    const QString device = devicePath ? portName : current().portDevice(portName);
    if (device.isEmpty() || !platform::setSerialMode(device, speed)) {
        WriteLog(QStringLiteral("(ResetComPort)重設通訊埠失敗:") + portName);
        return false;
    }
    return true;
}

int ShellWait(const QString &commandLine, std::optional<int> windowStyle)
{
    Q_UNUSED(windowStyle);
    // Quoted parts stay whole: the line "my tool" -x "a b" (with those quotes) gives the program
    // my tool and the two arguments -x and a b.
    const QStringList parts = QProcess::splitCommand(commandLine);
    // A line that is empty or only blanks runs nothing and returns -1.
    if (parts.isEmpty())
        return -1;
    return platform::runAndWait(parts.first(), parts.mid(1), 100);
}
