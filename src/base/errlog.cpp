// WriteErrLog, WriteErrLogResult, WriteErrLogQuiet, WriteLog, LimitLogFileSize, LimitErrFileSize:
// the error trap and the log files.
#include "errlog.h"

#include "appcontext.h"
#include "platform/platform.h"
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>

using platform::current;

namespace {

const QString crlf = QStringLiteral("\r\n");

void appendRecord(const QString &label, const ErrInfo &error)
{
    const QString record = errorRecordTimeLine(current().now()) + errorRecordBody(label, error);
    platform::appendTextFile(app().ErrFile, record);
}

} // namespace

// yy gives the last two digits of the year and HH the 24-hour clock; a blank comes before the
// closing CRLF.
QString errorRecordTimeLine(const QDateTime &when)
{
    return QStringLiteral("**記錄時間 - ") + when.toString(QStringLiteral("yy/MM/dd, HH:mm:ss")) +
           u' ' + crlf;
}

// Error 75 thus reads " 75" and error -1 reads "-1". The body ends in a blank line, which keeps
// records in ErrFile apart.
QString errorRecordBody(const QString &label, const ErrInfo &error)
{
    // The number is written as a signed number would be: a blank for its sign
    // when not negative.
    const QString number =
        error.number < 0 ? QString::number(error.number) : u' ' + QString::number(error.number);
    return QStringLiteral("處理程序: (") + label + u')' + crlf +
           QStringLiteral("執行錯誤, 代碼: ") + number + crlf + QStringLiteral("訊息: ") + crlf +
           QStringLiteral("     ") + error.description + crlf + crlf;
}

void WriteErrLog(const QString &label, const ErrInfo &error)
{
    WriteErrLogResult(label, error);
}

// The beep and the file record come first, so the record is already written while the box waits.
// The mouse pointer is reset only after the box closes.
int WriteErrLogResult(const QString &label, const ErrInfo &error)
{
    current().beep();
    appendRecord(label, error);
    const auto answer =
        platform::messageBox(errorRecordBody(label, error), platform::MsgIcon::Exclamation);
    current().setMousePointer(platform::MousePointer::Default);
    return static_cast<int>(answer);
}

void WriteErrLogQuiet(const QString &label, const ErrInfo &error)
{
    appendRecord(label, error);
}

void WriteLog(const QString &text, const QString &file)
{
    // An empty file argument means the default LogFile.
    const QString path = file.isEmpty() ? app().LogFile : file;
    const QString line = current().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral(" => ") + text + crlf;
    // A failed append goes only to ErrFile, with label WriteLog and number 75, so logging never
    // shows a box.
    if (!platform::appendTextFile(path, line))
        WriteErrLogQuiet(QStringLiteral("WriteLog"),
                         {75, QStringLiteral("無法寫入記錄檔: ") + path});
}

void LimitLogFileSize(int limitKB)
{
    const QString path = app().LogFile;
    const QFileInfo info(path);
    // A file exactly at the limit is kept. The limit is computed in 64 bits, so a large limitKB
    // cannot overflow int; 100 gives 102400 bytes.
    if (!info.isFile() || info.size() <= qint64(limitKB) * 1024)
        return;
    const QString backup = path + QStringLiteral(".Bak");
    // QFile::copy will not overwrite, so the old backup is removed first. The log is removed only
    // when the copy succeeded.
    QFile::remove(backup);
    if (QFile::copy(path, backup))
        QFile::remove(path);
}

void LimitErrFileSize(int limitKB)
{
    const QString path = app().ErrFile;
    const QFileInfo info(path);
    // Unlike the action log, no backup is kept.
    if (info.isFile() && info.size() > qint64(limitKB) * 1024)
        QFile::remove(path);
}
