#pragma once

#include <QObject>
#include <vector>

class QToolButton;

// Two-state tool buttons of which at most one is down and all may be up: a click flips the clicked
// button, a button going down raises the others, a down button clicked goes up. The buttons have
// changed before their click handlers run.
class ToolButtonGroup : public QObject {
public:
    explicit ToolButtonGroup(QObject* parent = nullptr)
        : QObject(parent) {}
    void add(QToolButton* button);

private:
    std::vector<QToolButton*> m_buttons;
};
