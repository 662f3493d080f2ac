// ScreenFixture: a scripted start with the ticket issue screen, shared by the screen tests.
#pragma once

#include "base/appcontext.h"
#include "base/catalog.h"
#include "fixture.h"
#include "ticketfixture.h"
#include "tickets/issuescreen.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

// The catalog, a main database of the given kind (with the standard batches
// when asked), the demo user at store A01, and the issue screen shown
// offscreen on request.
struct ScreenFixture : DatabaseFixture
{
    std::unique_ptr<fmQV310> form;
    QString error;

    ScreenFixture(const QString &kind, bool fill)
        : DatabaseFixture(kind, {QStringLiteral("system"), QStringLiteral("tickets")})
    {
        QFile::copy(QStringLiteral(QV310_CATALOG),
                    QFileInfo(platform.exePath).absolutePath() + QStringLiteral("/ZEDOZ.MDB"));
        InitMsgDB();
        app().Calendar = QStringLiteral("YYYY/MM/DD");
        app().DateSep = QStringLiteral("/");
        if (!open()) {
            error = openError();
            return;
        }
        if (fill && !ticketfixture::fillStandard(&error))
            return;
        app().APID = QStringLiteral("MZ");
        app().UserID = QStringLiteral("ADMIN");
        app().store.StoreID = QStringLiteral("A01");
    }

    ~ScreenFixture()
    {
        form.reset();
        // The screen may have re-pointed the main connection.
        app().MainConnection.reset();
    }

    bool ok() const { return error.isEmpty(); }

    fmQV310 &openScreen()
    {
        form = std::make_unique<fmQV310>();
        form->resize(1200, 800);
        form->show();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the screen did not become active");
        return *form;
    }
};
