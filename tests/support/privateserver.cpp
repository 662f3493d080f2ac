// PrivateServer: a PostgreSQL server of the test's own, to stop and start.
#include "privateserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <unistd.h>

namespace {

const QString user = QStringLiteral("qv310");
const QString password = QStringLiteral("qv310-private");

// The newest server binaries Debian installed.
QString serverBin()
{
    // Version folders are sorted as numbers, so {"9", "16"} ends with "16", where a text sort
    // would put "9" last; no folder at all gives an empty path, which the constructor reports.
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? QString() : root.filePath(versions.last() + QStringLiteral("/bin"));
}

int freePort()
{
    // Listening on port 0 makes the system pick a free loopback port. The probe closes on return,
    // so the server can bind that port later. 0 means no port was found.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

PrivateServer::PrivateServer() : m_bin(serverBin()), m_port(freePort())
{
    // On this early return m_port may be 0, and then the destructor does not try to stop a server.
    if (m_bin.isEmpty() || m_port == 0 || !m_folder.isValid()) {
        m_error = QStringLiteral("no PostgreSQL server binaries or no free port");
        return;
    }
    // The server refuses to run as root: the folder goes to postgres then.
    QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
    const QString pwFile = m_folder.filePath(QStringLiteral("pw"));
    QFile pw(pwFile);
    // initdb reads the superuser's password from this file through --pwfile. It is left readable
    // by others so the postgres account can still read it after the chown.
    if (!pw.open(QIODevice::WriteOnly) || pw.write(password.toUtf8() + '\n') < 0) {
        m_error = QStringLiteral("cannot write the password file");
        return;
    }
    pw.close();
    pw.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther);
    // data holds the cluster; sock is the Unix socket folder that start() passes with -k.
    QDir(m_folder.path()).mkpath(QStringLiteral("data"));
    QDir(m_folder.path()).mkpath(QStringLiteral("sock"));
    // As root every tool runs as postgres (see run()), so that account must own the whole folder.
    if (geteuid() == 0) {
        run({QStringLiteral("chown"), QStringLiteral("-R"), QStringLiteral("postgres"),
             m_folder.path()});
    }
    QString output;
    // The output is merged stdout and stderr, kept only to explain a failure.
    if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"),
              m_folder.filePath(QStringLiteral("data")), QStringLiteral("-U"), user,
              QStringLiteral("--pwfile=") + pwFile, QStringLiteral("--auth=scram-sha-256"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
             &output)) {
        m_error = QStringLiteral("initdb failed: ") + output;
        return;
    }
    // A failed start keeps m_port set, so the destructor still tries an immediate stop.
    if (!start())
        m_error = QStringLiteral("the server did not start");
}

PrivateServer::~PrivateServer()
{
    // Sessions are dropped, not waited for. Then, as root, the files go back to uid 0 so
    // QTemporaryDir can remove what postgres owns.
    if (m_port)
        stop(QStringLiteral("immediate"));
    if (geteuid() == 0)
        run({QStringLiteral("chown"), QStringLiteral("-R"), QString::number(geteuid()),
             m_folder.path()});
}

bool PrivateServer::run(const QStringList &command, QString *output)
{
    QStringList args = command;
    QString program = args.takeFirst();
    // chown itself runs as we are; the server's tools as postgres.
    if (geteuid() == 0 && program != QLatin1String("chown")) {
        // Prepending in reverse builds "runuser -u postgres -- program args...", e.g. {initdb, -D,
        // x} becomes runuser -u postgres -- initdb -D x.
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("postgres"));
        args.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // After two minutes the process is killed and waited for, so QProcess is not destroyed while
    // the child still runs.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // Only a normal exit with code 0 counts; a crash or any other code is a failure.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PrivateServer::start()
{
    return run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                m_folder.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                m_folder.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                QStringLiteral("-o"),
                QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -k %2 -c fsync=off")
                    .arg(m_port)
                    .arg(m_folder.filePath(QStringLiteral("sock"))),
                QStringLiteral("start")});
}

bool PrivateServer::stop(const QString &mode)
{
    // -w waits until the server is down, so the port is closed when this returns true.
    return run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
                m_folder.filePath(QStringLiteral("data")), QStringLiteral("-m"), mode,
                QStringLiteral("-w"), QStringLiteral("stop")});
}

QString PrivateServer::serverPart() const
{
    // The user and password are the ones initdb was given, with the port picked by freePort().
    return QStringLiteral("Server=127.0.0.1;Port=%1;Uid=%2;Pwd=%3").arg(m_port).arg(user, password);
}
