// DesktopPlatform: the platform of a real run.
#include "desktopplatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <cstdlib>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

DesktopPlatform::DesktopPlatform() : m_settings(FileSettingsStore::defaultRootFolder()) {}

QString DesktopPlatform::executablePath() const
{
    return QCoreApplication::applicationFilePath();
}

QString DesktopPlatform::computerName() const
{
    return QSysInfo::machineHostName().left(255);
}

QDateTime DesktopPlatform::now() const
{
    return QDateTime::currentDateTime();
}

bool DesktopPlatform::isDevelopmentRun() const
{
#ifdef QV310_DEVELOPMENT_RUN
    return true;
#else
    return false;
#endif
}

bool DesktopPlatform::isNetworkAlive() const
{
    // Any interface besides loopback that is up (virtual ones report "unknown").
    const QDir net(QStringLiteral("/sys/class/net"));
    if (!net.exists())
        return true;
    const QStringList interfaces = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : interfaces) {
        if (name == QLatin1String("lo"))
            continue;
        QFile state(net.filePath(name + QStringLiteral("/operstate")));
        if (!state.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = state.readAll().trimmed();
        if (s == "up" || s == "unknown")
            return true;
    }
    return false;
}

void DesktopPlatform::beep()
{
    QApplication::beep();
}

void DesktopPlatform::sleepMs(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void DesktopPlatform::processEvents()
{
    QCoreApplication::processEvents();
}

void DesktopPlatform::setMousePointer(platform::MousePointer pointer)
{
    if (m_overrideCursor) {
        QApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    if (pointer == platform::MousePointer::Hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_overrideCursor = true;
    }
}

MsgAnswer DesktopPlatform::messageBox(const QString &text, MsgIcon icon, MsgButtons buttons,
                                      const QString &title)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::OK:
        set = QMessageBox::Ok;
        break;
    case MsgButtons::OKCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::AbortRetryIgnore:
        set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    case MsgButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case MsgButtons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(set);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return MsgAnswer::OK;
    }
}

int DesktopPlatform::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

QString DesktopPlatform::saveFileName(const QString &title, const QString &folder,
                                      const QString &filter, const QString &proposedName)
{
    // Filters come as "name|pattern|name|pattern|"; Qt wants "name;;name".
    const QStringList parts = filter.split(u'|');
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    const QString start = folder.isEmpty() ? proposedName : QDir(folder).filePath(proposedName);
    return QFileDialog::getSaveFileName(
        nullptr, title, start, names.isEmpty() ? filter : names.join(QStringLiteral(";;")));
}

QString DesktopPlatform::portDevice(const QString &portName) const
{
    // COM1 is the first serial line, as Linux numbers them from 0.
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch m = re.match(portName);
    if (!m.hasMatch())
        return {};
    const int index = m.captured(2).toInt() - 1;
    return (m.captured(1) == QLatin1String("COM") ? QStringLiteral("/dev/ttyS")
                                                  : QStringLiteral("/dev/lp")) +
           QString::number(index);
}

void DesktopPlatform::endProcess(int exitCode)
{
    std::exit(exitCode);
}
