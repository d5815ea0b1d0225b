#include "toolkit/AccessibleControl.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr const char* roleProperty = "accessibleRole";

QAccessibleInterface* describedControl(const QString&, QObject* object) {
    if (!object->isWidgetType() || !object->property(roleProperty).isValid())
        return nullptr;
    return new AccessibleControl(static_cast<QWidget*>(object));
}

} // namespace

void AccessibleControl::describe(QWidget* control, QAccessible::Role role) {
    QAccessible::installFactory(describedControl); // Qt keeps each factory once
    control->setProperty(roleProperty, int(role));
}

AccessibleControl::AccessibleControl(QWidget* control)
    : QAccessibleWidget(control) {}

// Read at each call: Qt may have made the interface before the role was given.
QAccessible::Role AccessibleControl::role() const {
    return QAccessible::Role(widget()->property(roleProperty).toInt());
}

QAccessible::State AccessibleControl::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget());
        button && button->isCheckable()) {
        state.checkable = true;
        state.checked = button->isChecked();
    }
    return state;
}

QString AccessibleControl::clickAction() const {
    switch (role()) {
    case QAccessible::Button:
        return pressAction();
    case QAccessible::CheckBox:
        return toggleAction();
    default:
        return {};
    }
}

QStringList AccessibleControl::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (const QString click = clickAction(); !click.isEmpty() && widget()->isEnabled())
        names.prepend(click);
    return names;
}

void AccessibleControl::doAction(const QString& actionName) {
    if (actionName.isEmpty() || actionName != clickAction() || !widget()->isEnabled()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // Posted, so that what the click starts (a box, a drag) does not hold up the screen reader's call.
    QWidget* control = widget();
    const QPointF centre(control->rect().center());
    const QPointF global = control->mapToGlobal(centre);
    QCoreApplication::postEvent(control, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(control, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}
