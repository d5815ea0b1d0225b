#pragma once

#include <QAccessibleWidget>

// What a screen reader is told of a control whose own description Qt lacks or gets wrong: the role
// given here instead of a bare filler, with the name and description set on the widget. A button's
// press action and a two-state button's toggle action click it with the left button at its centre,
// as the mouse would (so its click handler runs), after the screen reader's call has returned.
class AccessibleControl : public QAccessibleWidget {
public:
    // Gives the control its role: Button, CheckBox (a checkable button), or any other.
    static void describe(QWidget* control, QAccessible::Role role);

    explicit AccessibleControl(QWidget* control);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QString clickAction() const;
};
