#include "toolkit/ToolButtonGroup.h"

#include <QToolButton>

void ToolButtonGroup::add(QToolButton* button) {
    button->setCheckable(true);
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
