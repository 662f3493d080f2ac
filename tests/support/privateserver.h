// PrivateServer: a PostgreSQL server of the test's own, to stop and start.
#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server on loopback that only this test uses, so it may stop it
// while other tests run against the shared one. Made with initdb in a
// temporary folder on a free port; stopped and removed on destruction.
class PrivateServer
{
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    bool start();
    // "fast" ends the sessions politely, "immediate" drops them.
    bool stop(const QString &mode = QStringLiteral("fast"));

    // "Server=...;Port=...;Uid=...;Pwd=..." as QV310_TEST_PG holds it.
    QString serverPart() const;

private:
    bool run(const QStringList &command, QString *output = nullptr);

    QTemporaryDir m_folder;
    QString m_bin;
    int m_port = 0;
    QString m_error;
};
