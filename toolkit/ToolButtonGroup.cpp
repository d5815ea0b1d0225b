#include "toolkit/ToolButtonGroup.h"

#include "toolkit/AccessibleControl.h"

#include <QToolButton>

void ToolButtonGroup::add(QToolButton* button) {
    button->setCheckable(true);
    // Read as the two-state button it is; a screen reader's toggle clicks it, so its handler runs.
    AccessibleControl::describe(button, QAccessible::CheckBox);
    m_buttons.push_back(button);
    // toggled comes before clicked, so the group is settled when a click handler reads it.
    connect(button, &QToolButton::toggled, this, [this, button](bool down) {
        if (!down)
            return;
        for (QToolButton* other : m_buttons)
            if (other != button)
                other->setChecked(false);
    });
}
