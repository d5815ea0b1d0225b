#include "toolkit/DragService.h"

#include "toolkit/EventBinding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

DragService::DragService(EventBinding& binding, QWidget* window)
    : QObject(window)
    , m_binding(binding)
    , m_window(window) {}

void DragService::addTarget(QWidget* target, OverHandler over, DropHandler drop) {
    m_targets[target] = {std::move(over), std::move(drop)};
}

void DragService::begin(QWidget* source, QPoint pressAt, int threshold, std::function<void()> ended) {
    if (m_source)
        end();
    m_source = source;
    m_pressAt = source->mapToGlobal(pressAt);
    m_threshold = threshold;
    m_active = false;
    m_ended = std::move(ended);
    qApp->installEventFilter(this);
}

QWidget* DragService::topmostAt(QWidget* parent, QPoint local) const {
    const QObjectList& children = parent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isWindow() || !child->isVisible() || m_overlays.contains(child) ||
            child->testAttribute(Qt::WA_TransparentForMouseEvents) || !child->geometry().contains(local))
            continue;
        QWidget* deeper = topmostAt(child, local - child->pos());
        return deeper ? deeper : child;
    }
    return nullptr;
}

QWidget* DragService::targetAt(QPoint global) const {
    QWidget* top = QApplication::widgetAt(global);
    if (!top || top->window() != m_window)
        return nullptr;
    // Below the window's own decorations (a scroll area's viewport), find the topmost control.
    for (QWidget* w = top; w; w = w->parentWidget()) {
        if (m_targets.contains(w))
            return w;
        if (m_overlays.contains(w)) {
            QWidget* under = topmostAt(w->parentWidget(), w->parentWidget()->mapFromGlobal(global));
            return under && m_targets.contains(under) ? under : nullptr;
        }
    }
    return nullptr;
}

bool DragService::accepts(QWidget* target, QPoint global) {
    if (!target)
        return false;
    bool accepted = false;
    m_binding.run([&] { accepted = m_targets[target].over(m_source, target->mapFromGlobal(global)); });
    return accepted;
}

void DragService::move(QPoint global) {
    if (!m_active) {
        const QPoint distance = global - m_pressAt;
        if (std::abs(distance.x()) < m_threshold && std::abs(distance.y()) < m_threshold)
            return;
        m_active = true;
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    }
    const bool accepted = accepts(targetAt(global), global);
    QApplication::changeOverrideCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void DragService::release(QPoint global) {
    QWidget* source = m_source;
    QWidget* target = m_active ? targetAt(global) : nullptr;
    const bool drop = target && accepts(target, global);
    if (!drop) {
        end();
        return;
    }
    const DropHandler handler = m_targets[target].drop;
    const QPoint at = target->mapFromGlobal(global);
    end([&] { handler(source, at); });
}

void DragService::end(const std::function<void()>& drop) {
    qApp->removeEventFilter(this);
    if (m_active)
        QApplication::restoreOverrideCursor();
    m_source = nullptr;
    m_active = false;
    const std::function<void()> ended = std::exchange(m_ended, {});
    // The drop runs inside the drag's end, before the source hears that the drag is over.
    if (drop)
        m_binding.run(drop);
    if (ended)
        m_binding.run(ended);
}

bool DragService::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool ours = widget && widget->window() == m_window;
    switch (event->type()) {
    case QEvent::MouseMove:
        if (ours)
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return ours;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Seen at the window level first, then by the widget: act once, on the widget's.
        if (widget && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton))
            release(mouse->globalPosition().toPoint());
        return ours;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return ours;
    case QEvent::KeyPress:
        if (ours && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            end();
            return true;
        }
        return false;
    case QEvent::ApplicationDeactivate:
        end();
        return false;
    default:
        return false;
    }
}
