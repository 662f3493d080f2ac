// Tests of the rules a batch passes before it is written.
#include "tickets/batchcheck.h"

#include "ticketdb.h"

#include <QTest>

// Registers both enums as metatypes, so they can be column types of the data tables and targets of
// QFETCH in rules().
Q_DECLARE_METATYPE(BatchField)
Q_DECLARE_METATYPE(FieldAction)

class TestBatchCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rules_data();
    void rules();
    void codes_data();
    void codes();
    void codeListsMissing_data();
    void codeListsMissing();
    void overlapStatement();
    // The helper supplies the "kind" column that failingQuery() fetches, one row per database
    // kind.
    void failingQuery_data() { addDatabaseKindRows(); }
    void failingQuery();

private:
    // Made once in initTestCase() and shared by every row; each test hands its row's kind to
    // USE_DATABASE with these databases, so any table a test renames must be put back before the
    // test can fail.
    std::unique_ptr<TicketDatabases> m_dbs;
};

void TestBatchCheck::initTestCase()
{
    m_dbs = std::make_unique<TicketDatabases>();
}

void TestBatchCheck::rules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("store");
    // The third argument of checkBatch() and checkBatchFields(); the row "10999 to 11001 with
    // SeqLens 3" shows its effect on the count.
    QTest::addColumn<int>("seqLens");
    QTest::addColumn<bool>("rewrite"); // the batch is the existing CG 00100-00199
    // 0 means the batch passed; otherwise it is the first rule that failed, so a row with several
    // bad fields expects the lowest rule.
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<BatchField>("field");
    QTest::addColumn<FieldAction>("action");
    // Tickets in the batch as the check works them out; the rows expect 52 for 00199 to 00250,
    // since 250 - 199 + 1 = 52.
    QTest::addColumn<qint64>("count");

    using F = BatchField;
    using A = FieldAction;
    // The valid issue date and store that most rows share.
    const char16_t *d = u"2024/03/05";
    const char16_t *s = u"A01";
    struct Case
    {
        const char *name;
        const char16_t *type, *first, *last, *date, *store;
        int seqLens;
        bool rewrite;
        int rule;
        const char16_t *message;
        F field;
        A action;
        qint64 count;
    };
    // Existing batches: CG 00100-00199 and GT 00100-00199.
    const Case cases[] = {
        {"passes", u"CG", u"00300", u"00399", d, s, 5, false, 0, u"", F::None, A::None, 100},
        {"0001 to 0100 with SeqLens 5", u"XX", u"0001", u"0100", d, s, 5, false, 0, u"", F::None,
         A::None, 100},
        {"no type", u" ", u"00300", u"00399", d, s, 5, false, 1, u"請指定票券類型", F::TKType,
         A::Select, 0},
        {"several empty fields", u"", u"", u"", u"", u"", 5, false, 1, u"請指定票券類型", F::TKType,
         A::Select, 0},
        {"no first number", u"CG", u"  ", u"00399", u"", u"", 5, false, 2, u"請輸入票券起號",
         F::TKNoB, A::Select, 0},
        {"no last number", u"CG", u"00300", u"", u"", s, 5, false, 3, u"請輸入票券迄號", F::TKNoE,
         A::Select, 0},
        {"A0001 to A001", u"CG", u"A0001", u"A001", d, s, 5, false, 4, u"迄號和起號的長度不同",
         F::TKNoE, A::Focus, 0},
        {"lengths differ by a blank", u"CG", u"A001 ", u"A002", d, s, 5, false, 4,
         u"迄號和起號的長度不同", F::TKNoE, A::Focus, 0},
        {"B0001 to A0009", u"CG", u"B0001", u"A0009", d, s, 5, false, 5,
         u"票券起號不可大於票券迄號", F::TKNoB, A::Select, 0},
        {"no issue date", u"CG", u"00300", u"00399", u" ", s, 5, false, 6, u"發行日期一定要輸入",
         F::TKDate, A::Select, 0},
        {"no store", u"CG", u"00300", u"00399", d, u"", 5, false, 7, u"分店別一定要輸入",
         F::StoreID, A::Select, 0},
        {"10999 to 11001 with SeqLens 3", u"CG", u"10999", u"11001", d, s, 3, false, 8,
         u"發行張數計算錯誤", F::TKNoB, A::Select, -997},
        {"A99990 to B00009", u"CG", u"A99990", u"B00009", d, s, 5, false, 8, u"發行張數計算錯誤",
         F::TKNoB, A::Select, -99980},
        {"overlaps the same type", u"CG", u"00050", u"00149", d, s, 5, false, 9, u"票券重複發行",
         F::None, A::None, 100},
        {"same range of another type", u"XX", u"00050", u"00149", d, s, 5, false, 0, u"", F::None,
         A::None, 100},
        {"touches the end of a range", u"CG", u"00199", u"00250", d, s, 5, false, 9,
         u"票券重複發行", F::None, A::None, 52},
        {"touches the start of a range", u"CG", u"00001", u"00100", d, s, 5, false, 9,
         u"票券重複發行", F::None, A::None, 100},
        {"right after a range", u"CG", u"00200", u"00299", d, s, 5, false, 0, u"", F::None, A::None,
         100},
        {"rewrite of its own range", u"CG", u"00100", u"00199", d, s, 5, true, 0, u"", F::None,
         A::None, 100},
        {"rewrite into the other type's range", u"GT", u"00150", u"00160", d, s, 5, true, 9,
         u"票券重複發行", F::None, A::None, 11},
        {"apostrophe in the type", u"C'G", u"00100", u"00199", d, s, 5, false, 0, u"", F::None,
         A::None, 100},
        {"SQL in the numbers", u"CG", u"0' OR '1'='1", u"0' OR '1'='1", d, s, 5, false, 0, u"",
         F::None, A::None, 1},
        {"letters only", u"CG", u"ABCDE", u"ABCDF", d, s, 5, false, 0, u"", F::None, A::None, 1},
        {"full-width digits", u"CG", u"０００１", u"０１００", d, s, 5, false, 0, u"", F::None,
         A::None, 1},
        {"30-character numbers", u"CG", u"A00000000000000000000000000001",
         u"A00000000000000000000000000100", d, s, 5, false, 0, u"", F::None, A::None, 100},
    };
    // Every case runs once per database kind, with the kind in front of the row name.
    for (const char *kind : {"sqlite", "postgresql"}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", kind, c.name)
                << QString::fromLatin1(kind) << QString::fromUtf16(c.type)
                << QString::fromUtf16(c.first) << QString::fromUtf16(c.last)
                << QString::fromUtf16(c.date) << QString::fromUtf16(c.store) << c.seqLens
                << c.rewrite << c.rule << QString::fromUtf16(c.message) << c.field << c.action
                << c.count;
        }
    }
}

void TestBatchCheck::rules()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, date);
    QFETCH(QString, store);
    QFETCH(int, seqLens);
    QFETCH(bool, rewrite);
    QFETCH(int, rule);
    QFETCH(QString, message);
    QFETCH(BatchField, field);
    QFETCH(FieldAction, action);
    QFETCH(qint64, count);
    USE_DATABASE(*m_dbs, kind);
    // insertBatch() returns the new record number; a "rewrite" row passes it as the batch's own
    // number, so the overlap test leaves that record out.
    const qint64 own =
        TicketDatabases::insertBatch(QStringLiteral("20240301-001"), QStringLiteral("CG"),
                                     QStringLiteral("00100"), QStringLiteral("00199"));
    TicketDatabases::insertBatch(QStringLiteral("20240301-002"), QStringLiteral("GT"),
                                 QStringLiteral("00100"), QStringLiteral("00199"));
    QVERIFY(own > 0);
    // Adds XX and C'G as known ticket types, so rows using them can get past the type-code check.
    QVERIFY(ticketfixture::insertCodes({QStringLiteral("XX"), QStringLiteral("C'G")}, {}));

    // The last field is the batch's record number as text, empty for a new batch.
    const BatchFields fields{type, first, last,
                             date, store, rewrite ? QString::number(own) : QString()};
    const BatchCheckResult r = checkBatch(*app().MainConnection, fields, seqLens);
    QCOMPARE(r.rule, rule);
    QCOMPARE(r.message, message);
    QCOMPARE(r.field, field);
    QCOMPARE(r.action, action);
    QCOMPARE(r.count, count);
    // passed() must be true exactly when no rule failed.
    QCOMPARE(r.passed(), rule == 0);
    // The rules without the database agree up to rule 8.
    if (rule < 9)
        QCOMPARE(checkBatchFields(fields, seqLens).rule, rule);
    // The check reports only through its result: no message box and nothing in the error log.
    QVERIFY(m_dbs->platform.boxes.isEmpty());
    QCOMPARE(m_dbs->platform.errorLog(), QString());
}

void TestBatchCheck::codes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("apid");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedStore");
    struct Case
    {
        const char *name;
        const char16_t *type, *store, *apid, *first;
        int rule;
        const char16_t *message, *storedType, *storedName, *storedStore;
    };
    // The lists hold GT 禮券, CG 折價券, a lower-case code "vt", stores A01, A02
    // and B01; GT 00100-00199 is issued.
    const char16_t *none = u"";
    // " gt " and " a02 " pass and come back as GT and A02, so codes are matched after trimming and
    // without regard to case, and the result carries the list's spelling. A lower-case "gt" over
    // 00150 still meets the issued GT range. With APID MZ, the unknown store Z99 is accepted.
    const Case cases[] = {
        {"as the list writes it", u"GT", u"A01", none, u"00300", 0, none, u"GT", u"禮券", u"A01"},
        {"other case and blanks", u" gt ", u" a02 ", none, u"00300", 0, none, u"GT", u"禮券",
         u"A02"},
        {"a lower-case code", u"vt", u"A01", none, u"00300", 0, none, u"vt", u"vt券", u"A01"},
        {"lower-case over an issued range", u"gt", u"A01", none, u"00150", 9, u"票券重複發行", none,
         none, none},
        {"unknown type", u"ZZ", u"A01", none, u"00300", 10, u"票券類型不存在,請按[F8]選取", none,
         none, none},
        {"unknown store", u"GT", u"Z99", none, u"00300", 11, u"分店別不存在,請按[F8]選取", none,
         none, none},
        {"the store's own back office", u"GT", u"Z99", u"MZ", u"00300", 0, none, u"GT", u"禮券",
         u"Z99"},
    };
    for (const char *kind : {"sqlite", "postgresql"}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", kind, c.name)
                << QString::fromLatin1(kind) << QString::fromUtf16(c.type)
                << QString::fromUtf16(c.store) << QString::fromUtf16(c.apid)
                << QString::fromUtf16(c.first) << c.rule << QString::fromUtf16(c.message)
                << QString::fromUtf16(c.storedType) << QString::fromUtf16(c.storedName)
                << QString::fromUtf16(c.storedStore);
        }
    }
}

void TestBatchCheck::codes()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QString, store);
    QFETCH(QString, apid);
    QFETCH(QString, first);
    QFETCH(int, rule);
    QFETCH(QString, message);
    QFETCH(QString, storedType);
    QFETCH(QString, storedName);
    QFETCH(QString, storedStore);
    USE_DATABASE(*m_dbs, kind);
    QVERIFY(ticketfixture::insertCodes({QStringLiteral("vt")}, {}));
    TicketDatabases::insertBatch(QStringLiteral("20240301-001"), QStringLiteral("GT"),
                                 QStringLiteral("00100"), QStringLiteral("00199"));
    // APID is global application state, so it is set for this check alone.
    app().APID = apid;
    // The last number is the first number's first three characters followed by 99: 00300 gives
    // 00399, and 00150 gives 00199.
    const BatchFields fields{
        type,  first,    first.left(3) + QStringLiteral("99"), QStringLiteral("2024/03/05"),
        store, QString()};
    const BatchCheckResult r = checkBatch(*app().MainConnection, fields, 5);
    // Cleared before any QCOMPARE, because a failing compare returns at once and would leave APID
    // set for the next row.
    app().APID.clear();
    QCOMPARE(r.rule, rule);
    QCOMPARE(r.message, message);
    // Refusals for an unknown code point at the field to pick from, type or store, and select it.
    if (rule == 10 || rule == 11) {
        QCOMPARE(r.field, rule == 10 ? BatchField::TKType : BatchField::StoreID);
        QCOMPARE(r.action, FieldAction::Select);
    }
    // The codes and name the check looked up; the rows expect them empty when the batch is
    // refused.
    QCOMPARE(r.TKType, storedType);
    QCOMPARE(r.TKDscp, storedName);
    QCOMPARE(r.StoreID, storedStore);
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

void TestBatchCheck::codeListsMissing_data()
{
    addDatabaseKindRows();
}

// An empty code list, or one that cannot be read, refuses with its own words
// rather than calling every code unknown.
void TestBatchCheck::codeListsMissing()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    const BatchFields fields{QStringLiteral("GT"),    QStringLiteral("00001"),
                             QStringLiteral("00010"), QStringLiteral("2024/03/05"),
                             QStringLiteral("A01"),   QString()};
    const auto check = [&] { return checkBatch(*app().MainConnection, fields, 5); };

    // An empty store table gives its own message instead of calling A01 unknown.
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM store")));
    QCOMPARE(check().message, QStringLiteral("分店資料沒有分店,無法發行票券"));
    // Renaming the table makes the store read fail.
    QVERIFY(TicketDatabases::exec(QStringLiteral("ALTER TABLE store RENAME TO store_away")));
    BatchCheckResult r = check();
    // Restored before the comparisons, so a failing compare cannot leave the shared database
    // without its store table.
    QVERIFY(TicketDatabases::exec(QStringLiteral("ALTER TABLE store_away RENAME TO store")));
    QCOMPARE(r.rule, int(StoreCodeRule));
    QCOMPARE(r.message, QStringLiteral("無法讀取分店資料"));
    // A failed read carries its database error, and is not only a message.
    QVERIFY(r.error.isSet());

    // The store table is still empty here, so the TypeCodeRule refusal expected next means the
    // type list's refusal wins when both lists are empty.
    QVERIFY(TicketDatabases::exec(QStringLiteral("DELETE FROM xxCODE")));
    r = check();
    QCOMPARE(r.rule, int(TypeCodeRule));
    QCOMPARE(r.message, QStringLiteral("代碼表沒有票券類型,無法發行票券"));
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

void TestBatchCheck::overlapStatement()
{
    // The date and store stay empty: the statement uses only the type, the two numbers and the
    // record number.
    BatchFields f{QStringLiteral(" CG "),
                  QStringLiteral("A'001"),
                  QStringLiteral("A'009"),
                  {},
                  {},
                  QString()};
    // Literals as MainConnection's server reads them: plain, or E'' on PostgreSQL.
    app().TextQuote = db::TextQuoting::PostgresEscape;
    // The type is trimmed, and each apostrophe in a number is doubled inside the literal.
    QCOMPARE(overlapSQL(f), QStringLiteral("Select count(*) as TRec from TK_C  Where TKNob <= "
                                           "E'A''009'   and TKNoE >= E'A''001'   and TKType = "
                                           "E'CG'"));
    // Plain quoting is set back for the rest of the test.
    app().TextQuote = db::TextQuoting::Plain;
    QCOMPARE(overlapSQL(f), QStringLiteral("Select count(*) as TRec from TK_C  Where TKNob <= "
                                           "'A''009'   and TKNoE >= 'A''001'   and TKType = 'CG'"));
    // A record number adds a clause that leaves the batch's own record out of the count.
    f.RNo = QStringLiteral("42");
    QCOMPARE(overlapSQL(f), QStringLiteral("Select count(*) as TRec from TK_C  Where TKNob <= "
                                           "'A''009'   and TKNoE >= 'A''001'   and TKType = 'CG'"
                                           " and rno <> 42"));
    // Only a record number goes into the statement unquoted.
    f.RNo = QStringLiteral("0 or 1=1");
    // Only the leading number of the text is used, and a leading 0 adds no clause, the same as an
    // empty record number.
    QVERIFY(!overlapSQL(f).contains(QStringLiteral("rno")));
    f.RNo = QStringLiteral("7 or 1=1");
    QVERIFY(overlapSQL(f).endsWith(QStringLiteral(" and rno <> 7")));
}

void TestBatchCheck::failingQuery()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    // With TK_C gone, the overlap query fails after the field rules have passed.
    QVERIFY(TicketDatabases::exec(QStringLiteral("ALTER TABLE TK_C RENAME TO TK_C_away")));
    const BatchFields fields{QStringLiteral("CG"),    QStringLiteral("00001"),
                             QStringLiteral("00010"), QStringLiteral("2024/03/05"),
                             QStringLiteral("A01"),   QString()};
    const BatchCheckResult r = checkBatch(*app().MainConnection, fields, 5);
    // Put back before the comparisons, for the same reason as in codeListsMissing().
    QVERIFY(TicketDatabases::exec(QStringLiteral("ALTER TABLE TK_C_away RENAME TO TK_C")));
    // -1 marks a query failure rather than a refusal, and comes with an empty message.
    QCOMPARE(r.rule, -1);
    QVERIFY(!r.passed());
    QCOMPARE(r.message, QString());
    // The count of 00001 to 00010 was already worked out before the query failed.
    QCOMPARE(r.count, qint64(10));
    // The caller traps it.
    QVERIFY(r.error.isSet());
    QVERIFY(m_dbs->platform.boxes.isEmpty());
}

// The check needs no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestBatchCheck)
#include "tst_batchcheck.moc"
