// DatabaseFixture: the scripted start on a fresh test database.
#pragma once

#include "scriptedplatform.h"
#include "testdb.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The start most database tests share: a scripted platform (a fresh
// AppContext with its suite folder) and a fresh test database of the kind,
// with helpers that run statements on MainConnection once it is open.
// Tests that need more derive from it.
struct DatabaseFixture
{
    ScriptedPlatform platform;
    TestDatabase database;

    explicit DatabaseFixture(const QString &kind,
                             const QStringList &schemas = QStringList{QStringLiteral("system")});

    // Opens MainConnection on the database and sets the database kind; use as
    // QVERIFY2(f.open(), qPrintable(f.openError())).
    bool open();
    QString openError() const;

    // Statements on MainConnection.
    bool exec(const QString &sql);
    // The first field of the first row: as a number (-1 when there is no
    // row) or as it is (null when there is none).
    int count(const QString &sql);
    QVariant value(const QString &sql);

    QString errors() const { return platform.errorLog(); }
    QString log() const { return platform.actionLog(); }
};
