/*
 * Checks written workbook files against outside readers and builds special samples. runJson starts
 * a Python or Perl script from the test script folder and turns its JSON output into an object, or
 * into one that holds only an "error" text; the xlrd, ParseExcel and structure readers go through
 * it. sheet, cellsByPosition and compareTextRows then look into that JSON. biff5File builds a
 * one-cell BIFF5 workbook in a single-stream compound file. editGlobals reads a file's Workbook
 * stream, hands its global records to an edit, moves the sheet positions by the size change and
 * writes the file back; encryptFile and dropSharedStrings use it.
 */
#include "xlstools.h"

#include "workbook/biff.h"
#include "workbook/cfb.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <functional>

namespace xlstools {

using namespace xls::biff;

namespace {

// XLS_TEST_SCRIPTS is a build macro giving the folder of the helper scripts.
const QString scripts = QStringLiteral(XLS_TEST_SCRIPTS);
// Debian's modules are seen only by Debian's own interpreter.
const QString python = QStringLiteral("/usr/bin/python3");
const QString perl = QStringLiteral("/usr/bin/perl");

// Waits up to 120 s. A timeout, a crash or a nonzero exit becomes {"error": ...} with the last
// 2000 bytes of stderr. Output that is not a JSON object gives a "bad JSON" error, so callers test
// for the "error" key.
QJsonObject runJson(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return {{QStringLiteral("error"),
                 QStringLiteral("%1 %2 failed: %3 %4")
                     .arg(program, args.join(u' '), p.errorString(),
                          QString::fromUtf8(p.readAllStandardError().right(2000)))}};
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &err);
    if (!doc.isObject())
        return {{QStringLiteral("error"), QStringLiteral("bad JSON: ") + err.errorString()}};
    return doc.object();
}

QByteArray record(quint16 type, const QByteArray &data)
{
    QByteArray r;
    appendRecord(r, type, data);
    return r;
}

} // namespace

// --plain is passed only when formats are not wanted.
QJsonObject readWithXlrd(const QString &file, bool withFormats)
{
    QStringList args{scripts + QStringLiteral("/readback.py")};
    if (!withFormats)
        args.append(QStringLiteral("--plain"));
    args.append(file);
    return runJson(python, args);
}

QJsonObject readWithParseExcel(const QString &file)
{
    return runJson(perl, {scripts + QStringLiteral("/readback.pl"), file});
}

QJsonObject checkStructure(const QString &file)
{
    return runJson(python, {scripts + QStringLiteral("/biffcheck.py"), file});
}

// Any tool other than ssconvert or xlwt runs the Perl script.
bool makeSample(const QString &tool, const QString &variant, const QString &file, QString *error)
{
    QProcess p;
    if (tool == QLatin1String("ssconvert")) {
        // gnumeric writes the dual format: "Workbook" and a BIFF5 copy in "Book".
        const QString source = file + QStringLiteral(".source.xls");
        // ssconvert converts an xlwt sample, made first beside the target and removed again
        // whether or not the conversion works.
        if (!makeSample(QStringLiteral("xlwt"), variant, source, error))
            return false;
        p.start(QStringLiteral("ssconvert"),
                {QStringLiteral("--export-type=Gnumeric_Excel:excel_dsf"), source, file});
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0;
        QFile::remove(source);
        if (!ok && error)
            *error = p.errorString() + u' ' + QString::fromUtf8(p.readAllStandardError());
        return ok;
    }
    if (tool == QLatin1String("xlwt"))
        p.start(python, {scripts + QStringLiteral("/makesample.py"), variant, file});
    else
        p.start(perl, {scripts + QStringLiteral("/makesample.pl"), variant, file});
    const bool ok =
        p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = p.errorString() + u' ' + QString::fromUtf8(p.readAllStandardError());
    return ok;
}

// Returns the first sheet with that name, or an empty object.
QJsonObject sheet(const QJsonObject &book, const QString &name)
{
    const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
    for (const QJsonValue &s : sheets) {
        if (s.toObject().value(QStringLiteral("name")).toString() == name)
            return s.toObject();
    }
    return {};
}

// Keys look like "3,0" (row, column). Each value holds type and value plus the fifth and sixth
// entries, or nulls when a cell has fewer; a repeated position replaces the earlier one.
QMap<QString, QJsonArray> cellsByPosition(const QJsonObject &sheet)
{
    QMap<QString, QJsonArray> out;
    const QJsonArray cells = sheet.value(QStringLiteral("cells")).toArray();
    for (const QJsonValue &v : cells) {
        const QJsonArray c = v.toArray();
        out.insert(QStringLiteral("%1,%2").arg(c.at(0).toInt()).arg(c.at(1).toInt()),
                   QJsonArray{c.at(2), c.at(3), c.size() > 4 ? c.at(4) : QJsonValue(),
                              c.size() > 5 ? c.at(5) : QJsonValue()});
    }
    return out;
}

// Returns "" on a match, otherwise the first difference. Rows above firstRow are skipped. The type
// "text" is matched in any case. Texts are shown to 40 units with their full lengths. For rows
// {{"a","b"},{"c"}} three text cells must be read.
QString compareTextRows(const QJsonObject &sheet, const QList<QStringList> &rows, int firstRow)
{
    const QJsonArray cells = sheet.value(QStringLiteral("cells")).toArray();
    int seen = 0, expected = 0;
    for (const QStringList &row : rows)
        expected += int(row.size());
    for (const QJsonValue &v : cells) {
        const QJsonArray c = v.toArray();
        const int r = c.at(0).toInt() - firstRow;
        const int col = c.at(1).toInt();
        if (r < 0)
            continue;
        const QString where = QStringLiteral("cell (%1,%2)").arg(r + firstRow).arg(col);
        if (r >= rows.size() || col >= rows.at(r).size())
            return where + QStringLiteral(" should not be there");
        if (c.at(2).toString().compare(QLatin1String("text"), Qt::CaseInsensitive) != 0)
            return where + QStringLiteral(" is ") + c.at(2).toString() +
                   QStringLiteral(", not text");
        const QString got = c.at(3).toString();
        if (got != rows.at(r).at(col)) {
            return where + QStringLiteral(" reads \"%1\" (%2 units), expected \"%3\" (%4 units)")
                               .arg(got.left(40))
                               .arg(got.size())
                               .arg(rows.at(r).at(col).left(40))
                               .arg(rows.at(r).at(col).size());
        }
        ++seen;
    }
    if (seen != expected)
        return QStringLiteral("%1 cells read, %2 expected").arg(seen).arg(expected);
    return {};
}

// Globals are BOF, CODEPAGE 1252, BOUNDSHEET and EOF. The sheet is BOF, DIMENSIONS for one row and
// column, and a LABEL "BIFF5" at row 0, column 0 with length 5, then EOF.
QByteArray biff5File(const QString &streamName)
{
    // BIFF5: 8-byte BOF, byte strings with a 16-bit length in LABEL cells.
    auto bof = [](quint16 kind) {
        QByteArray d;
        append16(d, 0x0500);
        append16(d, kind);
        append16(d, 0x0DBB);
        append16(d, 0x07CC);
        return record(BOF, d);
    };
    QByteArray codepage;
    append16(codepage, 1252);
    QByteArray globals = bof(GlobalsSubstream) + record(CODEPAGE, codepage);
    QByteArray sheetEntry;
    append32(sheetEntry, 0);
    sheetEntry.append(char(0));
    sheetEntry.append(char(0));
    // 6 is the length of "REPORT".
    sheetEntry.append(char(6));
    sheetEntry.append("REPORT");
    // The sheet position is the BOUNDSHEET's first data word, 4 bytes past its header. It is known
    // only once the globals end, so it is written as 0 and patched with the globals' size, where
    // the worksheet BOF starts.
    const qsizetype entry = globals.size() + 4;
    globals += record(BOUNDSHEET, sheetEntry) + record(EOF_, {});
    put32(globals.data() + entry, quint32(globals.size()));
    QByteArray dims;
    append16(dims, 0);
    append16(dims, 1);
    append16(dims, 0);
    append16(dims, 1);
    append16(dims, 0);
    QByteArray label;
    append16(label, 0);
    append16(label, 0);
    append16(label, 0);
    append16(label, 5);
    label.append("BIFF5");
    const QByteArray stream = globals + bof(WorksheetSubstream) + record(DIMENSIONS, dims) +
                              record(LABEL, label) + record(EOF_, {});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    xls::cfb::write(xls::cfb::singleStreamDocument(streamName, stream), out);
    return out.data();
}

namespace {

// Rewrites the records of the workbook globals through edit, moving the
// sheets' positions by what the globals grew or shrank.
bool editGlobals(const QString &file,
                 const std::function<QList<QByteArray>(const QList<QByteArray> &)> &edit)
{
    xls::cfb::Document doc;
    if (!xls::cfb::read(readFile(file), doc, nullptr))
        return false;
    // Only a stream named "Workbook" is edited; an unreadable file or one without it returns
    // false.
    const int wb = xls::cfb::findRootStream(doc, QStringLiteral("Workbook"));
    if (wb < 0)
        return false;
    const QByteArray stream = doc.entries.at(wb).content;
    QList<QByteArray> globals;
    qsizetype pos = 0;
    // Splits records up to and including the first EOF, so pos ends just past the globals.
    while (pos + 4 <= stream.size()) {
        const quint16 type = u16(stream.constData() + pos);
        const qsizetype size = 4 + u16(stream.constData() + pos + 2);
        globals.append(stream.mid(pos, size));
        pos += size;
        if (type == EOF_)
            break;
    }
    QByteArray edited;
    for (const QByteArray &r : edit(globals))
        edited += r;
    // The sheets follow the globals, so each BOUNDSHEET position moves by the size change: adding
    // a 10-byte record adds 10.
    const qint64 shift = edited.size() - pos;
    for (qsizetype at = 0; at + 4 <= edited.size();) {
        if (u16(edited.constData() + at) == BOUNDSHEET) {
            char *p = edited.data() + at + 4;
            put32(p, quint32(u32(p) + shift));
        }
        at += 4 + u16(edited.constData() + at + 2);
    }
    doc.entries[wb].content = edited + stream.mid(pos);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    return xls::cfb::write(doc, out) && writeFile(file, out.data());
}

} // namespace

bool encryptFile(const QString &file)
{
    // FILEPASS goes at index 1, right after the globals' BOF: a 4-byte header plus three 16-bit
    // words, so every sheet moves by 10 bytes.
    return editGlobals(file, [](QList<QByteArray> records) {
        QByteArray filePass;
        append16(filePass, 0); // XOR obfuscation
        append16(filePass, 0x1234);
        append16(filePass, 0x5678);
        records.insert(1, record(FILEPASS, filePass));
        return records;
    });
}

bool dropSharedStrings(const QString &file)
{
    // Removes SST and EXTSST and the CONTINUE records directly after them; a CONTINUE after any
    // other record is kept.
    return editGlobals(file, [](const QList<QByteArray> &records) {
        QList<QByteArray> kept;
        bool inTable = false;
        for (const QByteArray &r : records) {
            const quint16 type = u16(r.constData());
            inTable = type == SST || type == EXTSST || (inTable && type == CONTINUE);
            if (!inTable)
                kept.append(r);
        }
        return kept;
    });
}

// A file that cannot be opened reads as an empty array.
QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if every byte was written.
bool writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace xlstools
