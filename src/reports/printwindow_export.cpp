// frmPrint exports: cmdSaveDoc_Click (CSV), cmdSaveXLS_Click (workbook),
// cmdSavePDF_Click, suggestedName, exportRows, chooseFile.
#include "printwindow.h"

#include "base/errlog.h"
#include "platform/document/reportdocument.h"
#include "platform/grid/flexgrid.h"
#include "platform/platform.h"
#include "reports/xls/save2xls.h"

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
    const int cols = m_fgList->cols();
    for (int r = 0; r < m_fgList->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << m_fgList->textMatrix(r, c);
        rows << cells;
    }
    return rows;
}

// The file the person chose, or the empty text when the dialog was cancelled.
QString frmPrint::chooseFile(const QString &filter)
{
    const QString chosen = platform::current().saveFileName(windowTitle(), QDir::currentPath(),
                                                            filter, suggestedName());
    // A bare name is the suggestion coming back from a cancelled dialog.
    if (chosen.isEmpty() || !QDir::fromNativeSeparators(chosen).contains(u'/'))
        return {};
    return chosen;
}

void frmPrint::cmdSaveDoc_Click()
{
    const QString file = chooseFile(QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"));
    if (file.isEmpty())
        return;
    if (!m_fgList->saveCsv(file))
        WriteErrLog(QStringLiteral("frmPrint_cmdSaveDoc_Click"),
                    failure(QStringLiteral("無法寫入 ") + file));
}

void frmPrint::cmdSaveXLS_Click()
{
    const QString file = chooseFile(QStringLiteral("xls檔案(*.xls)|*.xls|所有檔案|*.*|"));
    if (file.isEmpty())
        return;
    const QString sample = platform::programFolder() + sampleWorkbook;
    const QList<QStringList> rows = exportRows();
    if (!QFile::exists(sample)) {
        Save2XLS(rows, m_fgList->cols(), file);
    } else {
        if (QFile::exists(file) && !QFile::remove(file)) {
            WriteErrLog(QStringLiteral("frmPrint_cmdSaveXLS_Click"),
                        failure(QStringLiteral("無法刪除 ") + file));
            return;
        }
        if (!QFile::copy(sample, file)) {
            WriteErrLog(
                QStringLiteral("frmPrint_cmdSaveXLS_Click"),
                failure(QStringLiteral("無法複製 ") + sample + QStringLiteral(" 到 ") + file));
            return;
        }
        // A read-only sample must not make the copy read-only.
        QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
        Save2SampleXLS(rows, m_fgList->cols(), file);
    }
    // The save dialog may have moved the current folder.
    QDir::setCurrent(platform::programFolder());
}

void frmPrint::cmdSavePDF_Click()
{
    const QString file = chooseFile(QStringLiteral("pdf檔案(*.pdf)|*.pdf|所有檔案|*.*|"));
    if (file.isEmpty())
        return;
    QString error;
    if (!m_vsp->writePdf(file, &error))
        WriteErrLog(QStringLiteral("frmPrint_cmdSavePDF_Click"), failure(error));
}
