#include "toolkit/EventBinding.h"

#include "base/Failure.h"
#include "base/Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QMouseEvent>
#include <QWidget>
#include <new>

EventBinding::EventBinding(FailureReporter report, QObject* parent)
    : QObject(parent)
    , m_report(std::move(report)) {}

void EventBinding::bind(QAbstractButton* button, std::function<void()> handler) {
    connect(button, &QAbstractButton::clicked, this, [this, handler = std::move(handler)] { run(handler); });
}

void EventBinding::bind(QAction* action, std::function<void()> handler) {
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { run(handler); });
}

void EventBinding::bind(QWidget* control, MouseEvent event, std::function<void(const MouseArgs&)> handler) {
    MouseHandlers& handlers = m_mouse[control];
    if (!handlers.press && !handlers.move && !handlers.release) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this, control] { m_mouse.erase(control); });
    }
    switch (event) {
    case MouseEvent::Press:
        handlers.press = std::move(handler);
        break;
    case MouseEvent::Move:
        handlers.move = std::move(handler);
        break;
    case MouseEvent::Release:
        handlers.release = std::move(handler);
        break;
    }
}

void EventBinding::run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Failure& failure) {
        report(failure.what());
    } catch (const std::bad_alloc&) {
        // Memory refused to a handler ends it like any failure: what it held is freed on the way here.
        report(std::string(Messages::outOfMemory));
    }
}

void EventBinding::report(const std::string& text) {
    // A control that was following a held button lets it go before the box takes the input.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    m_report(text);
}

bool EventBinding::eventFilter(QObject* watched, QEvent* event) {
    const auto found = m_mouse.find(watched);
    if (found == m_mouse.end())
        return false;
    const std::function<void(const MouseArgs&)>* handler = nullptr;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        handler = &found->second.press;
        break;
    case QEvent::MouseMove:
        handler = &found->second.move;
        break;
    case QEvent::MouseButtonRelease:
        handler = &found->second.release;
        break;
    default:
        return false;
    }
    if (!*handler)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const MouseArgs args{mouse->button(), mouse->buttons(), mouse->modifiers(), at.x(), at.y()};
    run([&] { (*handler)(args); });
    return false;
}
