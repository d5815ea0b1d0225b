#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QAbstractButton;
class QAction;
class QWidget;

// What a mouse handler is told: the button that changed, the shift state (modifier keys and the
// buttons held) and the pointer in the client coordinates of the control that raised the event.
struct MouseArgs {
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    int x = 0;
    int y = 0;
};

enum class MouseEvent { Press, Move, Release };

// Binds control events to handlers and runs every handler through run(), the one place where a Failure
// is caught: there the mouse capture is let go and the failure is reported. Memory refused to a handler
// (std::bad_alloc) is reported the same way, as "Mémoire insuffisante". No exception crosses a Qt frame.
class EventBinding : public QObject {
public:
    using FailureReporter = std::function<void(const std::string& text)>;

    explicit EventBinding(FailureReporter report, QObject* parent = nullptr);

    void bind(QAbstractButton* button, std::function<void()> handler);
    void bind(QAction* action, std::function<void()> handler);
    void bind(QWidget* control, MouseEvent event, std::function<void(const MouseArgs&)> handler);

    // Runs a handler; a Failure or std::bad_alloc it throws ends it there and is reported.
    void run(const std::function<void()>& handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MouseHandlers {
        std::function<void(const MouseArgs&)> press, move, release;
    };
    void report(const std::string& text);

    FailureReporter m_report;
    std::unordered_map<QObject*, MouseHandlers> m_mouse;
};
