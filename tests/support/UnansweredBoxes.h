#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

// A message box nobody answers holds a widget test until ctest's time-out, minutes later, and the
// report then names no box. A box up far longer than any test takes to answer one fails the running
// test at once, with its text, and is closed with its safe answer so that the run goes on.
class TUnansweredBoxWatch : public QObject
{
public:
    explicit TUnansweredBoxWatch(int PatienceMs) : FPatienceMs(PatienceMs)
    {
        FClock.start();
        connect(&FTimer, &QTimer::timeout, this, &TUnansweredBoxWatch::Look);
        FTimer.start(250);
    }

private:
    void Look()
    {
        QHash<QMessageBox*, qint64> Up;
        for (QWidget* Window : QApplication::topLevelWidgets()) {
            auto* Box = qobject_cast<QMessageBox*>(Window);
            if (!Box || !Box->isVisible())
                continue;
            const qint64 Since = FSeen.value(Box, FClock.elapsed());
            if (FClock.elapsed() - Since < FPatienceMs) {
                Up.insert(Box, Since);
                continue;
            }
            ADD_FAILURE() << "a message box nobody answered: \"" << Box->windowTitle().toStdString() << "\" "
                          << Box->text().toStdString();
            Box->reject();
        }
        FSeen = Up;
    }

    const int FPatienceMs;
    QElapsedTimer FClock;
    QTimer FTimer;
    QHash<QMessageBox*, qint64> FSeen;
};
