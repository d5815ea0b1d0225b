#include "model/Fragments.h"
#include "support/FormDriver.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF;

QImage stamp(int number) {
    return Fragments::loadStamp(Fragments::find(number)->stampName).convertToFormat(QImage::Format_RGB32);
}

// What a page of `before` becomes when `picture` is stamped with AND at `at`, clipped.
QImage stamped(QImage before, const QImage& picture, QPoint at) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (before.rect().contains(p))
                before.setPixel(p, before.pixel(p) & picture.pixel(x, y));
        }
    return before;
}

struct DropCase {
    const char* name;
    int fragment;
    QPoint grip; // in the thumbnail
    QPoint drop; // on the page
};

TEST(Stamping, TheGrippedPixelLandsUnderThePointerAndTheStampIsCutAtTheEdges) {
    const DropCase cases[] = {
        {"benzene inside", 20, {10, 12}, {200, 150}}, {"CH3 inside", 27, {0, 0}, {30, 40}},
        {"off the left", 20, {30, 20}, {5, 100}},     {"off the top", 10, {25, 40}, {100, 3}},
        {"off the right", 34, {2, 2}, {475, 300}},    {"off the bottom", 9, {20, 1}, {60, 503}},
        {"off a corner", 30, {60, 35}, {1, 1}},
    };
    for (const DropCase& c : cases) {
        FormDriver driver;
        const QImage before = driver.pageImage().copy();
        driver.dragFragment(c.fragment, c.grip, c.drop);
        EXPECT_EQ(driver.pageImage(), stamped(before, stamp(c.fragment), c.drop - c.grip)) << c.name;
        EXPECT_EQ(driver.form->page.state().copyMode, CopyMode::And) << c.name;
        EXPECT_FALSE(driver.form->state.stampbmp) << c.name;
    }
}

TEST(Stamping, ANonLeftPressOnAThumbnailDoesNothingAtAll) {
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        FormDriver driver;
        TForm1& form = *driver.form;
        driver.dragFragment(20, {5, 5}, {100, 100});
        const QImage withRing = driver.pageImage().copy();
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        FormDriver::press(form.mol.at(27), {3, 3}, button);
        EXPECT_FALSE(form.drag.isBegun());
        EXPECT_EQ(QDir::currentPath(), elsewhere.path());
        form.comcls->click();
        form.comannul->click(); // the snapshot is still the one taken before the ring
        EXPECT_EQ(driver.pageImage().pixel(100, 100), white);
        EXPECT_NE(driver.pageImage(), withRing);
        QDir::setCurrent(form.state.startdir);
    }
}

TEST(Stamping, APickUpReturnsToTheStartDirectory) {
    FormDriver driver;
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    FormDriver::press(driver.form->mol.at(1), {2, 2});
    EXPECT_EQ(QDir::currentPath(), driver.form->state.startdir);
    FormDriver::release(driver.form->mol.at(1), {2, 2});
}

TEST(Stamping, AClickWithoutMovingStampsNothingButRetakesTheSnapshot) {
    FormDriver driver;
    TForm1& form = *driver.form;
    driver.dragFragment(20, {25, 25}, {100, 100});
    const QImage withRing = driver.pageImage().copy();
    FormDriver::press(form.mol.at(27), {4, 4});
    FormDriver::release(form.mol.at(27), {4, 4});
    EXPECT_EQ(driver.pageImage(), withRing);
    EXPECT_EQ(form.page.state().copyMode, CopyMode::SourceCopy);
    EXPECT_TRUE(form.state.stampbmp); // kept until the next handler puts a bitmap there
    form.comcls->click();
    form.comannul->click();
    EXPECT_EQ(driver.pageImage(), withRing); // undo no longer removes the ring
}

TEST(Stamping, OnePixelOfMovementStartsTheDrag) {
    FormDriver driver;
    ImageControl* thumbnail = driver.form->mol.at(5);
    FormDriver::press(thumbnail, {3, 3});
    EXPECT_TRUE(driver.form->drag.isBegun());
    EXPECT_FALSE(driver.form->drag.isActive());
    FormDriver::move(thumbnail, {4, 3});
    EXPECT_TRUE(driver.form->drag.isActive());
    FormDriver::release(thumbnail, {4, 3});
    EXPECT_FALSE(driver.form->drag.isBegun());
}

TEST(Stamping, EscapeOrAReleaseOffThePageStampsNothing) {
    for (const char* ending : {"escape", "palette", "button", "outside"}) {
        FormDriver driver;
        TForm1& form = *driver.form;
        const QImage before = driver.pageImage().copy();
        ImageControl* thumbnail = form.mol.at(20);
        FormDriver::press(thumbnail, {10, 10});
        FormDriver::move(thumbnail, driver.pagePointIn(thumbnail, {200, 200}));
        const std::string how = ending;
        if (how == "escape") {
            FormDriver::key(thumbnail, Qt::Key_Escape);
            EXPECT_FALSE(form.drag.isBegun());
            FormDriver::release(thumbnail, driver.pagePointIn(thumbnail, {200, 200}));
        } else {
            QPoint to = thumbnail->mapFrom(form.client, QPoint(50, 100)); // the palette
            if (how == "button")
                to = thumbnail->mapFrom(form.client, form.comcls->geometry().center());
            if (how == "outside")
                to = thumbnail->mapFromGlobal(form.mapToGlobal(QPoint(-300, -300)));
            FormDriver::move(thumbnail, to);
            FormDriver::release(thumbnail, to);
        }
        EXPECT_EQ(driver.pageImage(), before) << ending;
        EXPECT_TRUE(form.state.stampbmp) << ending;
        EXPECT_EQ(form.page.state().copyMode, CopyMode::SourceCopy) << ending;
    }
}

TEST(Stamping, TwoStampsThenUndoRemovesOnlyTheSecondAndUndoTwiceIsUndoOnce) {
    FormDriver driver;
    TForm1& form = *driver.form;
    driver.dragFragment(20, {0, 0}, {50, 50});
    const QImage first = driver.pageImage().copy();
    driver.dragFragment(27, {0, 0}, {60, 60});
    ASSERT_NE(driver.pageImage(), first);
    form.comannul->click();
    EXPECT_EQ(driver.pageImage(), first);
    form.mnuannuler->trigger();
    EXPECT_EQ(driver.pageImage(), first);
}

TEST(Stamping, UndoBeforeAnyPickUpChangesNothing) {
    FormDriver driver;
    const QImage before = driver.pageImage().copy();
    driver.form->comannul->click();
    EXPECT_EQ(driver.pageImage(), before);
    EXPECT_TRUE(driver.desktop.boxes.empty());
}

TEST(Stamping, ThePageShowsTheCrossHairForGoodAfterTheFirstDragOverIt) {
    FormDriver driver;
    TForm1& form = *driver.form;
    EXPECT_EQ(form.pic->cursor().shape(), Qt::ArrowCursor);
    ImageControl* thumbnail = form.mol.at(1);
    FormDriver::press(thumbnail, {1, 1});
    FormDriver::move(thumbnail, driver.pagePointIn(thumbnail, {30, 30}));
    FormDriver::move(thumbnail, thumbnail->mapFrom(form.client, QPoint(50, 100)));
    FormDriver::release(thumbnail, thumbnail->mapFrom(form.client, QPoint(50, 100)));
    EXPECT_EQ(form.pic->cursor().shape(), Qt::CrossCursor);
}

TEST(Stamping, ADropOverTheSelectionRectangleReachesThePageBelow) {
    FormDriver driver;
    const QImage before = driver.pageImage().copy();
    // The 1 x 1 rectangle stands at page point (128, 32); the ring's gripped pixel lands there.
    driver.dragFragment(20, {13, 3}, {128, 32});
    EXPECT_EQ(driver.pageImage(), stamped(before, stamp(20), QPoint(115, 29)));
}

TEST(Stamping, OnAnIconPageThePickUpAndTheDropFailAndNothingIsStamped) {
    FormDriver driver;
    TForm1& form = *driver.form;
    QImage shown(32, 32, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    form.page.replace(IconPicture{{0, 0, 1, 0}, shown});
    ImageControl* thumbnail = form.mol.at(20);
    FormDriver::press(thumbnail, {5, 5});
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_EQ(driver.desktop.boxes[0].text,
              QStringLiteral("Ne peut modifier une image que si elle contient un bitmap."));
    EXPECT_TRUE(form.drag.isBegun());
    EXPECT_TRUE(form.state.stampbmp);
    EXPECT_FALSE(form.page.holdsSnapshot());
    FormDriver::move(thumbnail, driver.pagePointIn(thumbnail, {10, 10}));
    FormDriver::release(thumbnail, driver.pagePointIn(thumbnail, {10, 10}));
    EXPECT_EQ(driver.desktop.boxes.size(), 2u);
    EXPECT_TRUE(form.state.stampbmp);
    EXPECT_TRUE(std::holds_alternative<IconPicture>(form.page.picture()));
    form.comannul->click(); // no snapshot of a page: nothing changes
    EXPECT_TRUE(std::holds_alternative<IconPicture>(form.page.picture()));
}

} // namespace
