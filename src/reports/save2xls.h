// Save2XLS, Save2SampleXLS, exportCellText, exportFailedText: spreadsheet export of the report
// preview.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Spreadsheet export of the report preview's export grid: pvRows are its rows
// top to bottom, pvCols its column count (a row is cut or padded with empty
// cells to that many). A file that cannot be opened is reported in the
// message window as "無法開啟輸出檔:" and the file name (also left in
// LastMsg); a failure while writing goes to the error trap under
// "frmVSPBlank_Save2XLS" (so do more rows or columns than a new sheet holds).
// Either way the file keeps what it held before. Refused samples: see
// xls::appendToWorkbook in xlsfile.h. A cell longer than a workbook cell
// holds (32,767 characters) is written cut to that length, and a box says
// which cells were cut once the file is written.

// A new workbook, replacing pvFile: worksheet "REPORT" with a first row of
// column names F0, F1, ... and then one row per export row, all text cells.
bool Save2XLS(const QList<QStringList> &pvRows, int pvCols, const QString &pvFile);

// pvFile is a copy of the site's sample workbook: the rows go below what its
// worksheet "REPORT" already holds, from its first column on. With pvSample,
// the sample is read from there and pvFile is replaced only once the whole
// workbook is written.
bool Save2SampleXLS(const QList<QStringList> &pvRows, int pvCols, const QString &pvFile,
                    const QString &pvSample = {});

// A cell text as it reaches the workbook: what the text becomes once written
// as an SQL text literal (QuotText) and read back, so trimmed.
QString exportCellText(const QString &text);

// The box text of an export that failed: the file, why, and that a file
// already there was kept as it was.
QString exportFailedText(const QString &file, const QString &why);
