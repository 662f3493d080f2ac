#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The independent tools the workbook tests lean on: readers (xlrd,
// Spreadsheet::ParseExcel with OLE::Storage_Lite), writers of samples (xlwt,
// Spreadsheet::WriteExcel, gnumeric's ssconvert), and a record-structure
// check, all from Debian.
namespace xlstools {

// JSON printed by a tool, or {"error": ...} when it could not run.
QJsonObject readWithXlrd(const QString &file, bool withFormats = true);
QJsonObject readWithParseExcel(const QString &file);
QJsonObject checkStructure(const QString &file);
// tool: "xlwt", "writeexcel", or "ssconvert" (an xlwt sample saved again by
// gnumeric in the dual format, with a BIFF5 "Book" stream beside "Workbook");
// false with the tool's output in *error.
bool makeSample(const QString &tool, const QString &variant, const QString &file, QString *error);

// The sheet of that name in a reader's output, or an empty object.
QJsonObject sheet(const QJsonObject &book, const QString &name);
// Cells of a reader's sheet keyed "row,col", each [kind, value, ...].
QMap<QString, QJsonArray> cellsByPosition(const QJsonObject &sheet);

// The first difference between a sheet's cells and text rows that start at
// firstRow, column 0; empty when every expected cell is there as text and no
// other cell is. Rows before firstRow are ignored.
QString compareTextRows(const QJsonObject &sheet, const QList<QStringList> &rows, int firstRow);

// Hand-made inputs the writers cannot make.
QByteArray biff5File(const QString &streamName);
// Inserts a FILEPASS record after the workbook's first BOF, as an encrypted
// workbook has.
bool encryptFile(const QString &file);
// Drops the shared-string table (SST, its CONTINUE records, EXTSST) of a
// workbook whose cells use none of it.
bool dropSharedStrings(const QString &file);

QByteArray readFile(const QString &file);
bool writeFile(const QString &file, const QByteArray &bytes);

} // namespace xlstools
