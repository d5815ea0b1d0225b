#pragma once

#include <QApplication>
#include <QElapsedTimer>

// Waits until `condition` holds, the event loop running, for at most 5 s; returns whether it holds.
template <typename Condition> bool eventually(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}
