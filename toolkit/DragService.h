#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <unordered_map>
#include <unordered_set>

class EventBinding;
class QWidget;

// Dragging a control onto another control of the same window: no operating-system drag. Begun from a
// press handler, it takes the mouse (no control gets mouse events of its own until it ends), becomes
// active at the first movement that reaches its threshold, asks the topmost visible control under the
// pointer whether it takes the drop, shows the drag or no-drop pointer, and ends on a left or right
// release (a drop when active and accepted), on Escape, or when the program loses the mouse.
class DragService : public QObject {
public:
    using OverHandler = std::function<bool(QWidget* source, QPoint at)>;
    using DropHandler = std::function<void(QWidget* source, QPoint at)>;

    DragService(EventBinding& binding, QWidget* window);

    // A control that takes drops: asked while a drag passes over it, told of the drop; positions are
    // in the target's own pixels.
    void addTarget(QWidget* target, OverHandler over, DropHandler drop);

    // A control lying over a target that lets drags through to what is below it.
    void addOverlay(QWidget* overlay) { m_overlays.insert(overlay); }

    // Begins a drag of `source` pressed at `pressAt` (its own pixels); `ended` is told when the drag is
    // over, dropped or not.
    void begin(QWidget* source, QPoint pressAt, int threshold, std::function<void()> ended = {});

    bool isBegun() const { return m_source != nullptr; }
    bool isActive() const { return m_active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        OverHandler over;
        DropHandler drop;
    };
    EventBinding& m_binding;
    QWidget* m_window;
    std::unordered_map<QWidget*, Target> m_targets;
    std::unordered_set<QWidget*> m_overlays;
    QWidget* m_source = nullptr;
    QPoint m_pressAt;
    int m_threshold = 0;
    bool m_active = false;
    std::function<void()> m_ended;

    QWidget* targetAt(QPoint global) const;
    QWidget* topmostAt(QWidget* parent, QPoint local) const;
    bool accepts(QWidget* target, QPoint global);
    void move(QPoint global);
    void release(QPoint global);
    void end(const std::function<void()>& drop = {});
};
