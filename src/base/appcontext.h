// AppContext, StoreParams, app, resetAppContext: the process-wide record.
#pragma once

#include "platform/dbconnection.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

class QWidget;

// Store-wide settings loaded once at start-up from the parameter table, the
// per-user settings store and the code tables.
struct StoreParams
{
    // Upper-cased flags, "N" when missing.
    QString CheckLOITEM, InvAdjustIA, SetOrderItemCode, PrintCheckSort, OpenTableFirst,
        HideTimeMark, CasherNeedCard, PrintRptSum, ProdAPP, HolidayCheck, KPSplitS1item,
        KPSplitS2item, UseNatecCard, InputServID, InputCardType, InputCardNo, PrintOrderNoAmt,
        KPPrintItemCode, InputSignID, InputCustCheck, TakeOutNS, TakeOutND, UseXPay, InvNoPrintS2,
        CheckSetS2, UseItemReturn, CalcWeekDayNS;
    // Upper-cased, empty when missing.
    QString ICType, PrintPackALL, PrintOrderIN, InvE_Type, InvELog, UseInvE, InvE_D, HideCheckNo,
        KPPrintPrice, CheckTblTime, CustApp, AutoAddS2item, AutoSet;
    // Leading numbers.
    double FreeDrinkSet = 0, VIPPointRate = 0, ICPointRate = 0, CalcCashDrawerAmt = 0,
           S2ItemDeductAmt = 0, CheckLastOrderTime = 0, KPFontSize = 0;
    // As stored.
    QString InputCustCount, ShowTableTime, CashDrawerPassword, BatchKey, CustCheckType,
        ReturnPassword;
    // Parameters with rules of their own.
    QString CalAmtMode, TakeOutPriceType, StoreID, SlipRemark, ImgFilePath, BakPath, OPDATE,
        OpDateYMD, HelpDeskCode, InvE, InvPrintType, InvEFolder, DAVERITITLE, CDtype, CDport, POSID,
        DeductCaption;
};

// The one process-wide record of settings and state.
struct AppContext
{
    // Settings (InitGlobal).
    QString IniFile;
    QString LogFile;
    QString ErrFile;
    QString CustName;
    QString CorpName;
    QString Calendar;
    QString DateSep;
    QString LogoFile;
    QString LoginWS;
    // Seconds a statement keeps trying while the database is locked by
    // another workstation (settings key DBLockWait).
    int DBLockWait = db::DefaultLockWaitSeconds;
    // Seconds a statement waits on a database server that stopped answering
    // (settings key DBTimeout; 0: the system's own limits).
    int DBTimeout = db::DefaultServerTimeoutSeconds;

    // User hand-over (SetRight).
    QString UserID;
    QString GrpID;
    QString DAVERICNTSTR;

    // Main connection (InitGCNT, SetDBType).
    QString APID;
    QString GCNT;
    QString DBPWD;
    ConnectionPtr MainConnection;
    QString DatabaseKind;
    QString NowSQL;
    QString DateQuote;
    QString NewRNoSQL;
    // How QuotText writes text literals for MainConnection's server.
    db::TextQuoting TextQuote = db::TextQuoting::Plain;

    // Message catalog (InitMsgDB).
    ConnectionPtr MsgConnection;
    QSqlQuery MsgCommand;

    StoreParams store;

    QWidget *MainForm = nullptr;

    // The last message shown, for the log and the tests.
    QString LastMsg;
};

AppContext &app();

// Starts the process-wide record afresh; for tests, which run many starts in
// one process.
void resetAppContext();

// Closes the record's connections and frees it, before the application object
// ends. MainForm is the caller's to delete first.
void releaseAppContext();
