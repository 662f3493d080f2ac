// frmPrint exports: cmdSaveDoc_Click (CSV), cmdSaveXLS_Click (workbook),
// cmdSavePDF_Click, suggestedName, exportRows, saveCsv, chooseFile.
#include "printwindow.h"

#include "base/errlog.h"
#include "document/reportdocument.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"
#include "reports/save2xls.h"

#include <QDir>
#include <QFile>

namespace {

const QString sampleWorkbook = QStringLiteral("/Report.xls");

ErrInfo failure(const QString &description)
{
    return ErrInfo{-1, description};
}

} // namespace

QString frmPrint::suggestedName() const
{
    return fvHeader.isEmpty() ? platform::programCode() + QStringLiteral("報表輸出") : fvHeader;
}

QList<QStringList> frmPrint::exportRows() const
{
    QList<QStringList> rows;
    rows.reserve(m_exportLines.rowCount());
    for (qsizetype r = 0; r < m_exportLines.rowCount(); ++r)
        rows << m_exportLines.row(r);
    return rows;
}

bool frmPrint::saveCsv(const QString &fileName, QString *error) const
{
    return FlexGrid::saveCsvRows(
        fileName, m_exportLines.rowCount(), m_exportLines.columns(),
        [this](qsizetype r) { return m_exportLines.row(r); }, error);
}

// The file the person chose, or the empty text when the dialog was cancelled.
// The dialog is titled by what it saves, as a screen reader announces it.
QString frmPrint::chooseFile(const QString &title, const QString &filter)
{
    const QString chosen =
        platform::current().saveFileName(title, QDir::currentPath(), filter, suggestedName());
    // A bare name is the suggestion coming back from a cancelled dialog.
    if (chosen.isEmpty() || !QDir::fromNativeSeparators(chosen).contains(u'/'))
        return {};
    return chosen;
}

void frmPrint::cmdSaveDoc_Click()
{
    const QString file =
        chooseFile(QStringLiteral("存檔CSV"), QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"));
    if (file.isEmpty())
        return;
    QString error;
    if (!saveCsv(file, &error))
        WriteErrLog(QStringLiteral("frmPrint_cmdSaveDoc_Click"),
                    failure(exportFailedText(file, error)));
}

void frmPrint::cmdSaveXLS_Click()
{
    const QString file =
        chooseFile(QStringLiteral("存檔XLS"), QStringLiteral("xls檔案(*.xls)|*.xls|所有檔案|*.*|"));
    if (file.isEmpty())
        return;
    const QString sample = platform::programFolder() + sampleWorkbook;
    const QList<QStringList> rows = exportRows();
    // The sample is read where it lies and the result replaces the file only
    // once it is complete; a failure keeps the file that was there.
    if (!QFile::exists(sample))
        Save2XLS(rows, exportColumns(), file);
    else
        Save2SampleXLS(rows, exportColumns(), file, sample);
    // The save dialog may have moved the current folder.
    QDir::setCurrent(platform::programFolder());
}

void frmPrint::cmdSavePDF_Click()
{
    const QString file =
        chooseFile(QStringLiteral("存檔PDF"), QStringLiteral("pdf檔案(*.pdf)|*.pdf|所有檔案|*.*|"));
    if (file.isEmpty())
        return;
    QString error;
    if (!ui.vsp->writePdf(file, &error))
        WriteErrLog(QStringLiteral("frmPrint_cmdSavePDF_Click"),
                    failure(exportFailedText(file, error)));
}
