// Workbooks we write, read back cell by cell by readers we did not write;
// samples to append to, made by writers we did not write.

#include "xlstools.h"

#include "workbook/cfb.h"
#include "reports/save2xls.h"
#include "workbook/xlsfile.h"

#include "base/appcontext.h"
#include "db/sqlvalues.h"
#include "scriptedplatform.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace xlstools;

using Rows = QList<QStringList>;

namespace {

const QString cannotOpen = QStringLiteral("無法開啟輸出檔:");

// What the message window showed.
QStringList notices(const ScriptedPlatform &platform)
{
    QStringList shown;
    for (const ScriptedPlatform::Dialog &dialog : platform.dialogs) {
        if (dialog.objectName == QLatin1String("frmSure"))
            shown.append(dialog.text(QStringLiteral("elaMsg")));
    }
    return shown;
}

// Rows as Save2XLS writes them: the column names, then the texts.
Rows withColumnNames(const Rows &rows, int columns)
{
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names.append(u'F' + QString::number(i));
    return Rows{names} + rows;
}

// A structure check's problems with the stream positions in them left out,
// so that problems of a sample can be told apart from ones an append made.
QStringList withoutPositions(const QJsonValue &problems)
{
    static const QRegularExpression position(QStringLiteral("( at| position) \\d+"));
    QStringList out;
    const QJsonArray list = problems.toArray();
    for (const QJsonValue &p : list)
        out.append(p.toString().replace(position, QStringLiteral("\\1 _")));
    return out;
}

QString astral(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Long texts of every width: Latin, CJK, characters outside the basic plane
// and line breaks, so that strings cross many CONTINUE records at every kind
// of boundary.
Rows mixedTexts(int count, int maxLength)
{
    QRandomGenerator rng(20240305);
    Rows rows;
    for (int i = 0; i < count; ++i) {
        QString s;
        const int length = 1 + int(rng.bounded(maxLength));
        const int kind = int(rng.bounded(3));
        while (s.size() < length) {
            const quint32 pick = rng.bounded(10);
            if (kind == 0 || pick == 0)
                s.append(QChar(u'a' + rng.bounded(26)));
            else if (pick < 4)
                s.append(astral(char32_t(0x20000 + rng.bounded(0xA000))));
            else if (pick == 4)
                s.append(u'\n');
            else
                s.append(QChar(char16_t(0x4E00 + rng.bounded(0x5000))));
        }
        rows.append({s});
    }
    return rows;
}

// Rows for a report export: repeated and new texts, a multi-line cell, texts
// with blanks to trim, and enough rows for several row blocks.
Rows exportRows(int count)
{
    Rows rows;
    for (int i = 0; i < count; ++i) {
        rows.append({QStringLiteral("禮券"), QStringLiteral("台北店%1").arg(i % 7),
                     QStringLiteral("A%1->A%2\r\nB%1->B%2").arg(i).arg(i + 9),
                     astral(0x20000 + char32_t(i)) + QStringLiteral("票"),
                     QStringLiteral("  O'Neil %1 ").arg(i)});
    }
    return rows;
}

Rows trimmed(const Rows &rows)
{
    Rows out;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &c : row)
            cells.append(c.trimmed());
        out.append(cells);
    }
    return out;
}

} // namespace

class TestXls : public QObject
{
    Q_OBJECT

private slots:
    void cellTextIsTheQuotedLiteralReadBack_data();
    void cellTextIsTheQuotedLiteralReadBack();
    void newWorkbook_data();
    void newWorkbook();
    void newWorkbookReplacesOrRefuses();
    void appendToSample_data();
    void appendToSample();
    void refusedSample_data();
    void refusedSample();
    void overlongCellsAreSaid_data();
    void overlongCellsAreSaid();
    void sectorChainsAreOwnedOnce_data();
    void sectorChainsAreOwnedOnce();

private:
    struct ReadBack
    {
        QJsonObject xlrd, perl, check;
    };
    // Both readers agree with the expected rows, cell by cell, and the
    // record structure holds; what they read is left in *read.
    // Structure problems in tolerated (positions aside) were there before.
    void verifyReadBack(const QString &file, const Rows &expected, int firstRow,
                        ReadBack *read = nullptr, const QStringList &tolerated = {});
};

void TestXls::cellTextIsTheQuotedLiteralReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("outer blanks") << QStringLiteral(" O'Neil ");
    QTest::newRow("tabs and line breaks") << QStringLiteral("\t甲\r\n乙\n");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000票券\u3000");
    QTest::newRow("only apostrophes") << QStringLiteral("''");
    QTest::newRow("empty") << QString();
}

void TestXls::cellTextIsTheQuotedLiteralReadBack()
{
    QFETCH(QString, text);
    // The driver read each literal back: outer apostrophes off, doubled ones single.
    QString literal = QuotText(text);
    literal = literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    QCOMPARE(exportCellText(text), literal);
}

void TestXls::verifyReadBack(const QString &file, const Rows &expected, int firstRow,
                             ReadBack *read, const QStringList &tolerated)
{
    const QString sheetName = QStringLiteral("REPORT");
    const QJsonObject xlrd = readWithXlrd(file);
    QVERIFY2(!xlrd.contains(QStringLiteral("error")),
             qPrintable(xlrd.value(QStringLiteral("error")).toString()));
    const QJsonObject xlrdSheet = sheet(xlrd, sheetName);
    QVERIFY2(!xlrdSheet.isEmpty(), "xlrd finds no sheet");
    QString diff = compareTextRows(xlrdSheet, expected, firstRow);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("xlrd: ") + diff));
    // A multi-line cell is shown as lines: its format wraps; others do not.
    const QJsonArray cells = xlrdSheet.value(QStringLiteral("cells")).toArray();
    for (const QJsonValue &v : cells) {
        const QJsonArray c = v.toArray();
        if (c.at(0).toInt() < firstRow)
            continue;
        const bool multiLine = c.at(3).toString().contains(u'\n');
        QVERIFY2(
            c.at(5).toInt() == (multiLine ? 1 : 0),
            qPrintable(
                QStringLiteral("wrap of cell (%1,%2)").arg(c.at(0).toInt()).arg(c.at(1).toInt())));
    }

    const QJsonObject perl = readWithParseExcel(file);
    QVERIFY2(!perl.contains(QStringLiteral("error")),
             qPrintable(perl.value(QStringLiteral("error")).toString()));
    diff = compareTextRows(sheet(perl, sheetName), expected, firstRow);
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("ParseExcel: ") + diff));

    const QJsonObject check = checkStructure(file);
    QVERIFY2(!check.contains(QStringLiteral("error")),
             qPrintable(check.value(QStringLiteral("error")).toString()));
    const QStringList problems = withoutPositions(check.value(QStringLiteral("problems")));
    for (const QString &problem : problems)
        QVERIFY2(tolerated.contains(problem), qPrintable(problem));
    if (read)
        *read = {xlrd, perl, check};
}

void TestXls::newWorkbook_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Rows>("expected"); // the cells after the column names

    const Rows chinese{
        {QStringLiteral("票券發行作業"), QStringLiteral("台北店"), QStringLiteral("A00001")},
        {QStringLiteral("禮券"), QStringLiteral("新竹店"), QStringLiteral("B00001")}};
    QTest::newRow("traditional chinese") << chinese << 3 << chinese;

    const Rows outside{{astral(0x20000) + astral(0x2A6A5), astral(0x1F600) + QStringLiteral("票")}};
    QTest::newRow("outside the basic plane") << outside << 2 << outside;

    const Rows lines{{QStringLiteral("A00003->A00004\r\nA00007->A00008\r\nA00010->A00010"),
                      QStringLiteral("單行")}};
    QTest::newRow("line breaks") << lines << 2 << lines;

    QTest::newRow("trimmed, one apostrophe")
        << Rows{{QStringLiteral(" O'Neil "), QStringLiteral("\t甲\n"), QStringLiteral("''")}} << 3
        << Rows{{QStringLiteral("O'Neil"), QStringLiteral("甲"), QStringLiteral("''")}};

    // The stock report: 15 export columns of which 12 are used.
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(QStringLiteral("欄%1").arg(i));
    QTest::newRow("short rows padded")
        << Rows{twelve, twelve} << 15 << Rows{twelve + QStringList(3), twelve + QStringList(3)};

    const QString longest(32767, QChar(u'票'));
    const QString pairAtTheEnd = QString(32766, u'a') + astral(0x20000);
    QTest::newRow("longest cells")
        << Rows{{longest}, {QString(40000, u'x')}, {pairAtTheEnd}} << 1
        << Rows{{longest}, {QString(32767, u'x')}, {QString(32766, u'a')}};

    // After "F0" and "abc" the first record has room for one more UTF-16 unit
    // and the next character is a surrogate pair: it must move whole.
    const Rows boundary{{QStringLiteral("abc")},
                        {QString(4100, QChar(u'票')) + astral(0x20BB7) + QStringLiteral("尾")}};
    QTest::newRow("pair at a record boundary") << boundary << 1 << boundary;

    const Rows mixed = mixedTexts(300, 2500);
    QTest::newRow("strings across many records") << mixed << 1 << trimmed(mixed);

    // Enough cells that they go to the file in several pieces, in 63 row blocks.
    Rows many;
    for (int r = 0; r < 2000; ++r) {
        QStringList row;
        for (int c = 0; c < 10; ++c)
            row.append(c % 2 ? QStringLiteral("門市%1").arg(c)
                             : QStringLiteral("票%1-%2").arg(r).arg(c));
        many.append(row);
    }
    QTest::newRow("many rows") << many << 10 << many;

    QTest::newRow("no rows") << Rows{} << 3 << Rows{};
}

void TestXls::newWorkbook()
{
    QFETCH(Rows, rows);
    QFETCH(int, columns);
    QFETCH(Rows, expected);
    ScriptedPlatform platform;
    const QString file = platform.tempPath() + QStringLiteral("/報表.xls");

    QVERIFY(Save2XLS(rows, columns, file));
    // Cells cut to a workbook cell's length are said in a box.
    const bool cut = std::any_of(rows.cbegin(), rows.cend(), [](const QStringList &row) {
        return std::any_of(row.cbegin(), row.cend(),
                           [](const QString &cell) { return cell.trimmed().size() > 32767; });
    });
    QCOMPARE(platform.boxes.size(), cut ? 1 : 0);
    QVERIFY(platform.dialogs.isEmpty());
    verifyReadBack(file, withColumnNames(expected, columns), 0);
}

void TestXls::newWorkbookReplacesOrRefuses()
{
    ScriptedPlatform platform;
    const QString file = platform.tempPath() + QStringLiteral("/out.xls");
    const Rows rows{{QStringLiteral("甲"), QStringLiteral("乙")}};

    QVERIFY(writeFile(file, "not a workbook"));
    QVERIFY(Save2XLS(rows, 2, file));
    verifyReadBack(file, withColumnNames(rows, 2), 0);
    if (QTest::currentTestFailed())
        return;
    const QByteArray written = readFile(file);

    // A file that cannot be created: the notice, and nothing written.
    const QString nowhere = platform.tempPath() + QStringLiteral("/no such folder/out.xls");
    QVERIFY(!Save2XLS(rows, 2, nowhere));
    QCOMPARE(notices(platform), QStringList{cannotOpen + nowhere});
    QCOMPARE(app().LastMsg, cannotOpen + nowhere);
    QVERIFY(!QFile::exists(nowhere));

    // More columns than a sheet has: a failure for the error trap; the
    // earlier workbook stays as it was and no temporary file is left.
    QVERIFY(!Save2XLS(rows, 257, file));
    QCOMPARE(platform.boxes.size(), 1);
    QVERIFY(platform.boxes.last().text.contains(QStringLiteral("frmVSPBlank_Save2XLS")));
    QCOMPARE(readFile(file), written);
    QCOMPARE(QDir(platform.tempPath()).entryList({QStringLiteral("out.xls*")}, QDir::Files),
             QStringList{QStringLiteral("out.xls")});
}

void TestXls::appendToSample_data()
{
    QTest::addColumn<QString>("tool"); // xlwt, writeexcel, or ours (a Save2XLS workbook)
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("twice");

    const Rows rows = exportRows(70);
    QTest::newRow("xlwt, three sheets") << "xlwt"
                                        << "multi" << 4 << rows << 5 << false;
    QTest::newRow("xlwt, shared strings in CONTINUE records, twice")
        << "xlwt"
        << "bigsst" << 150 << rows << 5 << true;
    QTest::newRow("xlwt, empty REPORT") << "xlwt"
                                        << "emptyreport" << 0 << rows << 5 << false;
    QTest::newRow("xlwt, numbers only, no shared strings")
        << "xlwt"
        << "numbers-nosst" << 40 << rows << 5 << false;
    QTest::newRow("xlwt, up to the last row")
        << "xlwt"
        << "nearlimit" << 65531 << rows.mid(0, 5) << 5 << false;
    QTest::newRow("writeexcel, properties, comment, chart sheet")
        << "writeexcel"
        << "multi" << 3 << rows << 5 << false;
    QTest::newRow("writeexcel, shared strings in CONTINUE records")
        << "writeexcel"
        << "bigsst" << 200 << rows << 5 << false;
    // A Workbook stream with a BIFF5 copy in Book, which ParseExcel reads first.
    QTest::newRow("ssconvert, dual format") << "ssconvert"
                                            << "multi" << 4 << rows << 5 << false;
    QTest::newRow("ours, INDEX and DBCELL, twice") << "ours"
                                                   << "" << 41 << rows << 5 << true;
    QStringList wide;
    for (int i = 0; i < 256; ++i)
        wide.append(QStringLiteral("第%1欄").arg(i));
    QTest::newRow("256 columns") << "xlwt"
                                 << "emptyreport" << 0 << Rows{wide, wide} << 256 << false;
}

void TestXls::appendToSample()
{
    QFETCH(QString, tool);
    QFETCH(QString, variant);
    QFETCH(int, firstRow);
    QFETCH(Rows, rows);
    QFETCH(int, columns);
    QFETCH(bool, twice);
    ScriptedPlatform platform;
    const QString sample = platform.tempPath() + QStringLiteral("/Report.xls");
    const QString file = platform.tempPath() + QStringLiteral("/匯出.xls");
    if (tool == QLatin1String("ours")) {
        QVERIFY(Save2XLS(exportRows(40), 5, sample));
    } else {
        QString error;
        const bool noStrings = variant.endsWith(QLatin1String("-nosst"));
        QVERIFY2(makeSample(tool, noStrings ? variant.chopped(6) : variant, sample, &error),
                 qPrintable(error));
        if (noStrings)
            QVERIFY(dropSharedStrings(sample));
    }
    QVERIFY(QFile::copy(sample, file));
    const QJsonObject before = readWithXlrd(sample);
    const QJsonObject beforePerl = readWithParseExcel(sample);
    const QJsonObject beforeCheck = checkStructure(sample);
    QVERIFY(!before.contains(QStringLiteral("error")));
    QVERIFY(!beforePerl.contains(QStringLiteral("error")));
    // gnumeric's own row blocks do not pass the structure check; the append
    // must add no problem of its own.
    const bool dual = tool == QLatin1String("ssconvert");
    const QStringList tolerated =
        dual ? withoutPositions(beforeCheck.value(QStringLiteral("problems"))) : QStringList();
    if (dual)
        QVERIFY(beforePerl[QStringLiteral("streams")].toObject().contains(QStringLiteral("Book")));

    QVERIFY(Save2SampleXLS(rows, columns, file));
    if (twice)
        QVERIFY(Save2SampleXLS(rows, columns, file));
    QVERIFY(platform.boxes.isEmpty());
    QVERIFY(platform.dialogs.isEmpty());

    const Rows expected = trimmed(twice ? rows + rows : rows);
    ReadBack read;
    verifyReadBack(file, expected, firstRow, &read, tolerated);
    if (QTest::currentTestFailed())
        return;

    // Everything that was there is still there, cell by cell with its format.
    // (ParseExcel read a dual-format sample from its stale BIFF5 copy.)
    const QJsonObject &after = read.xlrd;
    const QJsonObject &afterPerl = read.perl;
    QList<std::pair<QJsonObject, QJsonObject>> readings{{before, after}};
    if (!dual)
        readings.append({beforePerl, afterPerl});
    for (const auto &[old, now] : std::as_const(readings)) {
        const QJsonArray oldSheets = old.value(QStringLiteral("sheets")).toArray();
        const QJsonArray newSheets = now.value(QStringLiteral("sheets")).toArray();
        QCOMPARE(newSheets.size(), oldSheets.size());
        for (qsizetype s = 0; s < oldSheets.size(); ++s) {
            const QJsonObject o = oldSheets.at(s).toObject();
            const QJsonObject n = newSheets.at(s).toObject();
            const QString name = o.value(QStringLiteral("name")).toString();
            QCOMPARE(n.value(QStringLiteral("name")).toString(), name);
            const auto oldCells = cellsByPosition(o);
            const auto newCells = cellsByPosition(n);
            for (auto it = oldCells.cbegin(); it != oldCells.cend(); ++it)
                QVERIFY2(newCells.value(it.key()) == it.value(),
                         qPrintable(name + QStringLiteral(" cell ") + it.key()));
            if (name != QLatin1String("REPORT"))
                QCOMPARE(newCells.size(), oldCells.size());
        }
    }
    // Streams other than the workbook's records come out byte for byte.
    QJsonObject oldStreams = beforePerl.value(QStringLiteral("streams")).toObject();
    QJsonObject newStreams = afterPerl.value(QStringLiteral("streams")).toObject();
    QVERIFY(oldStreams.contains(QStringLiteral("Workbook")));
    oldStreams.remove(QStringLiteral("Workbook"));
    newStreams.remove(QStringLiteral("Workbook"));
    // The stale BIFF5 copy of a dual-format sample is gone.
    oldStreams.remove(QStringLiteral("Book"));
    QCOMPARE(newStreams, oldStreams);
    // Each new cell is one more reference to the shared strings.
    const QJsonObject &afterCheck = read.check;
    const int cellsAdded = int(expected.size()) * columns;
    QCOMPARE(afterCheck[QStringLiteral("sst")][QStringLiteral("total")].toInt(),
             beforeCheck[QStringLiteral("sst")][QStringLiteral("total")].toInt() + cellsAdded);
}

void TestXls::refusedSample_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("columns");
    QTest::addColumn<xls::Status>("status");

    QTest::newRow("truncated") << "truncated" << 3 << 3 << xls::Status::Damaged;
    QTest::newRow("not a workbook") << "text" << 3 << 3 << xls::Status::Damaged;
    QTest::newRow("missing") << "missing" << 3 << 3 << xls::Status::Unreadable;
    QTest::newRow("encrypted") << "encrypted" << 3 << 3 << xls::Status::Encrypted;
    QTest::newRow("no REPORT") << "noreport" << 3 << 3 << xls::Status::NoSheet;
    QTest::newRow("BIFF5 Book stream") << "biff5book" << 3 << 3 << xls::Status::OlderThanBiff8;
    QTest::newRow("BIFF5 records in a Workbook stream")
        << "biff5workbook" << 3 << 3 << xls::Status::OlderThanBiff8;
    QTest::newRow("past row 65536") << "nearlimit" << 6 << 3 << xls::Status::TooManyRows;
    QTest::newRow("257 columns") << "multi" << 1 << 257 << xls::Status::TooManyColumns;
}

void TestXls::refusedSample()
{
    QFETCH(QString, kind);
    QFETCH(int, rowCount);
    QFETCH(int, columns);
    QFETCH(xls::Status, status);
    ScriptedPlatform platform;
    const QString file = platform.tempPath() + QStringLiteral("/Report.xls");
    QString error;
    if (kind == QLatin1String("truncated")) {
        QVERIFY(makeSample(QStringLiteral("xlwt"), QStringLiteral("multi"), file, &error));
        QByteArray bytes = readFile(file);
        bytes.truncate(bytes.size() / 2);
        QVERIFY(writeFile(file, bytes));
    } else if (kind == QLatin1String("text")) {
        QVERIFY(writeFile(file, QByteArray("F0,F1\r\n甲,乙\r\n").repeated(100)));
    } else if (kind == QLatin1String("encrypted")) {
        QVERIFY(makeSample(QStringLiteral("xlwt"), QStringLiteral("multi"), file, &error));
        QVERIFY(encryptFile(file));
        QVERIFY(readWithXlrd(file)
                    .value(QStringLiteral("error"))
                    .toString()
                    .contains(QStringLiteral("encrypted")));
    } else if (kind.startsWith(QLatin1String("biff5"))) {
        QVERIFY(writeFile(file, biff5File(kind == QLatin1String("biff5book")
                                              ? QStringLiteral("Book")
                                              : QStringLiteral("Workbook"))));
        const QJsonObject read = readWithXlrd(file, false);
        const int biff = read.value(QStringLiteral("biff")).toInt();
        QVERIFY2(biff == 50 || biff == 70, qPrintable(QString::number(biff)));
        QCOMPARE(
            compareTextRows(sheet(read, QStringLiteral("REPORT")), {{QStringLiteral("BIFF5")}}, 0),
            QString());
    } else if (kind != QLatin1String("missing")) {
        QVERIFY2(makeSample(QStringLiteral("xlwt"), kind, file, &error), qPrintable(error));
    }
    const QByteArray original = readFile(file);
    Rows rows;
    for (int i = 0; i < rowCount; ++i)
        rows.append(QStringList(columns, QStringLiteral("列%1").arg(i)));

    QCOMPARE(xls::appendToWorkbook(file, QStringLiteral("REPORT"), rows, columns).status, status);

    QVERIFY(!Save2SampleXLS(rows, columns, file));
    QCOMPARE(notices(platform), QStringList{cannotOpen + file});
    QVERIFY(platform.boxes.isEmpty());
    QCOMPARE(app().LastMsg, cannotOpen + file);
    QCOMPARE(readFile(file), original);
    QCOMPARE(QDir(platform.tempPath()).entryList({QStringLiteral("Report.xls*")}, QDir::Files),
             kind == QLatin1String("missing") ? QStringList()
                                              : QStringList{QStringLiteral("Report.xls")});
}

void TestXls::overlongCellsAreSaid_data()
{
    QTest::addColumn<bool>("sample");
    QTest::newRow("new workbook") << false;
    QTest::newRow("copy of the sample") << true;
}

// Written cut to 32,767 characters, and a box says how many cells, where the
// first one is and where the whole texts can be kept.
void TestXls::overlongCellsAreSaid()
{
    QFETCH(bool, sample);
    ScriptedPlatform platform;
    const QString file = platform.tempPath() + QStringLiteral("/匯出.xls");
    const Rows rows{{QStringLiteral("短"), QStringLiteral("短")},
                    {QStringLiteral("甲"), QString(40000, u'x')},
                    {QString(32767, u'y') + QStringLiteral("   "), QString(32768, u'z')}};
    if (sample) {
        const QString sampleFile = platform.tempPath() + QStringLiteral("/Report.xls");
        QString error;
        QVERIFY2(makeSample(QStringLiteral("xlwt"), QStringLiteral("multi"), sampleFile, &error),
                 qPrintable(error));
        QVERIFY(Save2SampleXLS(rows, 2, file, sampleFile));
    } else {
        QVERIFY(Save2XLS(rows, 2, file));
    }
    QCOMPARE(platform.boxes.size(), 1);
    const QString text = platform.boxes[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("2 個儲存格")) &&
                 text.contains(QStringLiteral("32,767")) &&
                 text.contains(QStringLiteral("第 2 行第 2 欄")) && text.contains(file),
             qPrintable(text));
    QVERIFY(platform.errorLog().isEmpty());
    QVERIFY(!readWithXlrd(file, false).contains(QStringLiteral("error")));
}

void TestXls::sectorChainsAreOwnedOnce_data()
{
    QTest::addColumn<QString>("corpusFile");
    // 63 stream entries on one chain of 8 sectors: 258 KB from a file of 13 KB.
    QTest::newRow("streams share sectors") << QStringLiteral("streams-share-sectors.xls");
    QTest::newRow("chain loops") << QStringLiteral("looping-chain.xls");
}

// A crafted sample whose streams point at the same sectors would read as far
// more data than the file holds; it is refused as damaged, and left alone.
void TestXls::sectorChainsAreOwnedOnce()
{
    QFETCH(QString, corpusFile);
    const QByteArray bytes =
        readFile(QStringLiteral(WORKBOOK_CORPUS) + QStringLiteral("/") + corpusFile);
    QVERIFY(!bytes.isEmpty());
    xls::cfb::Document doc;
    QString reason;
    QVERIFY(!xls::cfb::read(bytes, doc, &reason));
    QCOMPARE(reason, QStringLiteral("sector chains overlap or loop"));

    ScriptedPlatform platform;
    const QString sample = platform.tempPath() + QStringLiteral("/Report.xls");
    const QString file = platform.tempPath() + QStringLiteral("/匯出.xls");
    QVERIFY(writeFile(sample, bytes));
    QVERIFY(!Save2SampleXLS({{QStringLiteral("甲")}}, 1, file, sample));
    QCOMPARE(notices(platform), QStringList{cannotOpen + file});
    QVERIFY(!QFile::exists(file));
    QCOMPARE(readFile(sample), bytes);
}

QTEST_MAIN(TestXls)
#include "tst_xls.moc"
