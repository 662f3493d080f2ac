// ModalScript, child: driving our own modal windows from a test.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Our own dialogs are real modal windows: a test arranges what to do once the
// named window is up, then makes the call that shows it. A window that never
// shows up is reported through missed, and any modal window then open is
// hidden so the call returns.
struct ModalScript
{
    bool missed = false;

    void when(const QString &objectName, std::function<void(QWidget *)> action)
    {
        auto *timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [=, this] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && w->isVisible() && w->objectName() == objectName) {
                timer->deleteLater();
                timer->stop();
                action(w);
            } else if (++*tries > 300) {
                timer->deleteLater();
                timer->stop();
                missed = true;
                if (w)
                    w->hide();
            }
        });
        timer->start(10);
    }
};

template <typename T> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}
