#pragma once

#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "support/ScriptedDesktop.h"
#include "toolkit/ImageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <memory>

// A shown main window with a scripted desktop, driven by real widget mouse events carrying the held
// buttons (QTest's moves carry none).
struct FormDriver {
    ScriptedDesktop desktop;
    std::unique_ptr<TForm1> form;

    FormDriver() {
        form = std::make_unique<TForm1>(desktop);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->move(100, 60);
        form->show();
        QApplication::processEvents();
    }

    static void send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    static void press(QWidget* to, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        send(to, QEvent::MouseButtonPress, at, button, button);
    }
    static void move(QWidget* to, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
        send(to, QEvent::MouseMove, at, Qt::NoButton, held);
    }
    static void release(QWidget* to, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        send(to, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }

    // A point of the page in the coordinates of another control (events after a press go to the
    // pressed control, wherever the pointer is).
    QPoint pagePointIn(QWidget* control, QPoint pagePoint) const {
        return control->mapFromGlobal(form->pic->mapToGlobal(pagePoint));
    }

    // Presses a thumbnail at `grip`, moves and releases over the page at `drop` (page pixels).
    void dragFragment(int number, QPoint grip, QPoint drop) {
        QWidget* thumbnail = form->mol.at(number);
        press(thumbnail, grip);
        move(thumbnail, pagePointIn(thumbnail, drop));
        release(thumbnail, pagePointIn(thumbnail, drop));
    }

    // The control a real pointer would reach at a point of the window's client area: the topmost one.
    QWidget* controlAt(QPoint clientPoint) const { return form->client->childAt(clientPoint); }

    // A press and release at a point of the window's client area, on whatever control lies there.
    QWidget* clickAt(QPoint clientPoint, Qt::MouseButton button = Qt::LeftButton) const {
        QWidget* target = controlAt(clientPoint);
        const QPoint local = target->mapFrom(form->client, clientPoint);
        press(target, local, button);
        release(target, local, button);
        return target;
    }

    static void key(QWidget* to, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }

    const QImage& pageImage() const { return std::get<Bitmap>(form->page.picture()).image; }
};
