#include "toolkit/DragService.h"

#include "toolkit/EventBinding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// One window with a source to drag, a target that takes drops, one that refuses them, and bare ground.
struct DragWindow {
    QWidget window;
    QWidget* source = new QWidget(&window);
    QWidget* accepting = new QWidget(&window);
    QWidget* refusing = new QWidget(&window);
    EventBinding binding{[this](const std::string& text) { failures.push_back(text); }, &window};
    DragService drag{binding, &window};
    std::vector<std::string> failures;
    std::optional<QPoint> droppedAt; // in the accepting target's pixels
    QWidget* droppedSource = nullptr;
    int ended = 0;
    bool droppedBeforeEnd = false;

    DragWindow() {
        window.setGeometry(100, 60, 400, 200);
        source->setGeometry(10, 10, 40, 40);
        accepting->setGeometry(150, 10, 100, 100);
        refusing->setGeometry(270, 10, 100, 100);
        drag.addTarget(
            accepting, [](QWidget*, QPoint) { return true; },
            [this](QWidget* from, QPoint at) {
                droppedSource = from;
                droppedAt = at;
                droppedBeforeEnd = ended == 0;
            });
        drag.addTarget(
            refusing, [](QWidget*, QPoint) { return false; },
            [](QWidget*, QPoint) { ADD_FAILURE() << "a refusing target was dropped on"; });
        window.show();
        QApplication::processEvents();
    }

    // Events after the press go to the pressed source, wherever the pointer is, as under a mouse grab.
    void send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(source->mapFromGlobal(global)), QPointF(global), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(source, &event);
    }
};

enum class Step { Move, ReleaseLeft, ReleaseRight, Escape, Deactivate };
enum class Place { Source, Accepting, Refusing, Ground };

struct Action {
    Step step;
    Place place = Place::Source;
    QPoint offset; // from the place's top-left corner
};

struct DragCase {
    const char* name;
    int threshold;
    std::vector<Action> actions;
    bool dropped;
};

QPoint globalOf(DragWindow& w, const Action& action) {
    QWidget* place = action.place == Place::Source      ? w.source
                     : action.place == Place::Accepting ? w.accepting
                     : action.place == Place::Refusing  ? w.refusing
                                                        : &w.window;
    const QPoint ground(10, 150); // below every control
    return place->mapToGlobal(action.place == Place::Ground ? ground + action.offset : action.offset);
}

void run(DragWindow& w, const Action& action) {
    const QPoint at = globalOf(w, action);
    switch (action.step) {
    case Step::Move:
        w.send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        break;
    case Step::ReleaseLeft:
        w.send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    case Step::ReleaseRight:
        w.send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        break;
    case Step::Escape: {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.source, &key);
        break;
    }
    case Step::Deactivate: {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        break;
    }
    }
}

// The source is pressed at (5, 5) of its own pixels in every case.
const QPoint press(5, 5);
const Action nudge4{Step::Move, Place::Source, press + QPoint(4, 4)};
const Action nudge5{Step::Move, Place::Source, press + QPoint(5, 0)};
const Action nudgeUp5{Step::Move, Place::Source, press + QPoint(0, -5)};
const Action overAccepting{Step::Move, Place::Accepting, {30, 40}};
const Action onAccepting{Step::ReleaseLeft, Place::Accepting, {30, 40}};

const std::vector<DragCase> cases = {
    {"releasedWithoutMoving", 0, {{Step::ReleaseLeft, Place::Source, press}}, false},
    {"releasedOnTheTargetWithoutMoving", 0, {onAccepting}, false},
    {"movedBelowTheThresholdThenReleasedOnTheTarget", 5, {nudge4, onAccepting}, false},
    {"movedToTheThresholdThenReleasedOnTheTarget", 5, {nudge5, onAccepting}, true},
    {"movedUpToTheThresholdThenReleasedOnTheTarget", 5, {nudgeUp5, onAccepting}, true},
    {"anyMovementPassesAThresholdOfNought", 0, {overAccepting, onAccepting}, true},
    {"releasedWithTheRightButtonOnTheTarget",
     0,
     {overAccepting, {Step::ReleaseRight, Place::Accepting, {30, 40}}},
     true},
    {"releasedOffEveryTarget", 0, {overAccepting, {Step::ReleaseLeft, Place::Ground, {}}}, false},
    {"releasedOnATargetThatRefuses",
     0,
     {overAccepting, {Step::ReleaseLeft, Place::Refusing, {30, 40}}},
     false},
    {"escapeThenReleaseOnTheTarget",
     0,
     {overAccepting, {Step::Escape, Place::Source, {}}, onAccepting},
     false},
    {"activationLostThenReleaseOnTheTarget",
     0,
     {overAccepting, {Step::Deactivate, Place::Source, {}}, onAccepting},
     false},
};

TEST(DragService, EndsOnceDroppingOnlyWhenActiveAndAccepted) {
    for (const DragCase& c : cases) {
        DragWindow w;
        w.drag.begin(w.source, press, c.threshold, [&w] { ++w.ended; });
        ASSERT_TRUE(w.drag.isBegun()) << c.name;
        EXPECT_FALSE(w.drag.isActive()) << c.name;
        for (const Action& action : c.actions)
            run(w, action);
        EXPECT_FALSE(w.drag.isBegun()) << c.name;
        EXPECT_EQ(w.droppedAt.has_value(), c.dropped) << c.name;
        if (c.dropped && w.droppedAt) {
            EXPECT_EQ(*w.droppedAt, QPoint(30, 40)) << c.name;
            EXPECT_EQ(w.droppedSource, w.source) << c.name;
            EXPECT_TRUE(w.droppedBeforeEnd) << c.name;
        }
        EXPECT_EQ(w.ended, 1) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
        EXPECT_TRUE(w.failures.empty()) << c.name;
    }
}

TEST(DragService, ShowsTheDragPointerOnlyOverATargetThatAccepts) {
    DragWindow w;
    w.drag.begin(w.source, press, 0);
    const struct {
        Place place;
        Qt::CursorShape shape;
    } rows[] = {{Place::Accepting, Qt::DragMoveCursor},
                {Place::Refusing, Qt::ForbiddenCursor},
                {Place::Ground, Qt::ForbiddenCursor},
                {Place::Accepting, Qt::DragMoveCursor}};
    for (const auto& row : rows) {
        run(w, {Step::Move, row.place, {30, 40}});
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), row.shape) << int(row.place);
    }
    run(w, {Step::Escape, Place::Source, {}});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
