// ScreenFixture: a scripted start with the ticket issue screen, shared by the screen tests.
#pragma once

#include "base/appcontext.h"
#include "base/catalog.h"
#include "dialogs/messagebar.h"
#include "fixture.h"
#include "platform/dbconnection.h"
#include "query/querywindow.h"
#include "ticketfixture.h"
#include "issue/issuescreen.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

// A batch that passes every rule, as the data page holds it before a test
// changes one field.
struct Entry
{
    QString type = QStringLiteral("CG"), dscp = QStringLiteral("折價券"),
            store = QStringLiteral("A01"), date = QStringLiteral("2024/03/05"),
            valid = QStringLiteral("2024/06/04"), first = QStringLiteral("00001"),
            last = QStringLiteral("00010"), remark;
};

// The catalog, a main database of the given kind (with the standard batches
// and the standard ticket types and stores when asked), the demo user at
// store A01, and the issue screen shown offscreen on request, with the
// helpers that drive it.
struct ScreenFixture : DatabaseFixture
{
    std::unique_ptr<fmQV310> form;
    QString error;

    ScreenFixture(const QString &kind, bool fill, bool codes = false)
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
        if (codes && !ticketfixture::insertCodes(ticketfixture::standardTypes,
                                                 ticketfixture::standardStores, &error))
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

    template <typename T = QWidget> T *get(const QString &name) const
    {
        return form->findChild<T *>(name);
    }
    QLineEdit *field(const QString &name) const { return get<QLineEdit>(name); }
    QString text(const QString &name) const { return field(name)->text(); }
    QString message() const { return form->elaMsg()->text(); }

    // Lists every batch.
    void query()
    {
        platform.onDialog = [](QDialog &dialog) {
            if (auto *query = qobject_cast<fmQuery *>(&dialog))
                query->cmdOK_Click();
        };
        form->cmdQuery_Click();
        platform.onDialog = nullptr;
        platform.dialogs.clear();
    }

    void fill(const Entry &e)
    {
        const std::pair<const char *, QString> texts[] = {
            {"txtTKType", e.type}, {"txtTKDscp", e.dscp},       {"txtStoreID", e.store},
            {"txtTKDate", e.date}, {"txtTKValidDate", e.valid}, {"txtTKNoB", e.first},
            {"txtTKNoE", e.last},  {"txtRemark", e.remark}};
        for (const auto &[name, value] : texts)
            field(QString::fromLatin1(name))->setText(value);
    }

    // Types into the field key by key, as a person would, replacing its text.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *f = field(name);
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        for (char32_t cp : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString::fromUcs4(&cp, 1),
                                Qt::NoModifier);
    }

    // A key to the focused widget, or to the screen when nothing has the focus.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : form.get(), Qt::Key(key), modifiers);
    }

    // Every column of every batch, for before-and-after comparisons.
    QStringList batches() { return rows(QStringLiteral("SELECT * FROM TK_C ORDER BY RNo")); }

    // Rows as texts, one line per row with the columns joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery query;
        if (!app().MainConnection->select(sql, query))
            return {QStringLiteral("query failed: ") + sql};
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            out << columns.join(u'|');
        }
        return out;
    }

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
