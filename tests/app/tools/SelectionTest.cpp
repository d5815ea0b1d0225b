#include "support/FormDriver.h"
#include "toolkit/ShapeControl.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF;

// A page of distinct colours, so that every copied pixel tells where it came from.
void paintGradient(TForm1& form) {
    QImage gradient(form.page.controlSize(), QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 16));
    Canvas canvas = form.page.canvas();
    canvas.setCopyMode(CopyMode::SourceCopy);
    canvas.draw(0, 0, gradient);
}

void select(TForm1& form, QPoint from, QPoint to) {
    FormDriver::press(form.pic, from);
    FormDriver::move(form.pic, to);
    FormDriver::release(form.pic, to);
}

QImage solid(QSize size, QRgb color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(Selection, ALeftDragStretchesTheRectangleFromThePressAndCopyTakesItsPixels) {
    FormDriver driver;
    TForm1& form = *driver.form;
    paintGradient(form);
    select(form, {10, 20}, {60, 50});
    EXPECT_EQ(form.rectselect->geometry(), QRect(138, 28, 50, 30));
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(*driver.desktop.clipboard, driver.pageImage().copy(10, 20, 50, 30));
    EXPECT_FALSE(form.state.stampbmp);
}

TEST(Selection, TheFirstRectangleCopiesThePagePixelItShows) {
    FormDriver driver;
    paintGradient(*driver.form);
    driver.form->mnucopier->trigger();
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(*driver.desktop.clipboard, driver.pageImage().copy(128, 32, 1, 1));
}

TEST(Selection, ACopyPastTheRightAndBottomEdgesIsWhiteThere) {
    FormDriver driver;
    TForm1& form = *driver.form;
    paintGradient(form);
    select(form, {470, 500}, {490, 520});
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    const QImage& copy = *driver.desktop.clipboard;
    ASSERT_EQ(copy.size(), QSize(20, 20));
    EXPECT_EQ(copy.pixel(10, 4), driver.pageImage().pixel(480, 504));
    EXPECT_EQ(copy.pixel(11, 4), white);
    EXPECT_EQ(copy.pixel(10, 5), white);
}

TEST(Selection, ARectangleDraggedUpAndLeftKeepsItsSignAndCopiesWhatItOutlines) {
    FormDriver driver;
    TForm1& form = *driver.form;
    paintGradient(form);
    select(form, {100, 100}, {70, 80});
    EXPECT_EQ(form.rectselect->signedWidth(), -30);
    EXPECT_EQ(form.rectselect->signedHeight(), -20);
    EXPECT_EQ(form.rectselect->geometry(), QRect(198, 88, 30, 20));
    EXPECT_TRUE(form.rectselect->testAttribute(Qt::WA_TransparentForMouseEvents)); // takes no presses
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(*driver.desktop.clipboard, driver.pageImage().copy(70, 80, 30, 20));
}

// A copy of a selection of the former copy's size takes its memory once the clipboard lets go of it, and
// never while something else holds it: a picture taken from the clipboard keeps its pixels.
TEST(Selection, ACopyReusesTheFormerCopysMemoryOnlyWhenNothingElseHoldsIt) {
    FormDriver driver;
    TForm1& form = *driver.form;
    paintGradient(form);
    select(form, {10, 20}, {60, 50});
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    const uchar* first = driver.desktop.clipboard->constBits();

    select(form, {200, 300}, {250, 330});
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(driver.desktop.clipboard->constBits(), first);
    EXPECT_EQ(*driver.desktop.clipboard, driver.pageImage().copy(200, 300, 50, 30));

    const QImage held = *driver.desktop.clipboard;
    select(form, {100, 100}, {150, 130});
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(held, driver.pageImage().copy(200, 300, 50, 30));
    EXPECT_EQ(*driver.desktop.clipboard, driver.pageImage().copy(100, 100, 50, 30));

    select(form, {100, 100}, {130, 150}); // another size: a new picture
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(*driver.desktop.clipboard, driver.pageImage().copy(100, 100, 30, 50));
}

TEST(Selection, TheCopyIsLetGoOnceAnotherProgramTakesTheClipboard) {
    FormDriver driver;
    TForm1& form = *driver.form;
    paintGradient(form);
    select(form, {10, 20}, {60, 50});
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    QImage ours = *driver.desktop.clipboard;
    EXPECT_FALSE(ours.isDetached()); // kept by the program too, for the next copy's memory

    driver.desktop.takeClipboard(solid({3, 3}, black));
    EXPECT_TRUE(ours.isDetached()); // nobody else holds it: its memory goes with this last reference
    EXPECT_EQ(ours, driver.pageImage().copy(10, 20, 50, 30));
}

// Moving a selection twice, the page drawn on between: the second press's copy takes the first's memory,
// and each drop is the selection as its own press found it.
TEST(Move, EachOfTwoMovesDropsTheSelectionAsItsPressFoundIt) {
    FormDriver driver;
    TForm1& form = *driver.form;
    paintGradient(form);
    select(form, {10, 20}, {60, 50});
    const auto moveTo = [&](QPoint drop) {
        FormDriver::press(form.rectselect, {5, 6});
        FormDriver::move(form.rectselect, driver.pagePointIn(form.rectselect, drop + QPoint(5, 6)));
        FormDriver::release(form.rectselect, driver.pagePointIn(form.rectselect, drop + QPoint(5, 6)));
    };
    const QImage first = driver.pageImage().copy(10, 20, 50, 30);
    moveTo({200, 300});
    form.page.canvas().rectangle(20, 25, 30, 35);
    const QImage second = driver.pageImage().copy(10, 20, 50, 30);
    ASSERT_NE(second, first);
    moveTo({300, 100});
    EXPECT_EQ(driver.pageImage().copy(200, 300, 50, 30), first);
    EXPECT_EQ(driver.pageImage().copy(300, 100, 50, 30), second);
}

TEST(Selection, AZeroSizedSelectionEmptiesTheClipboard) {
    FormDriver driver;
    TForm1& form = *driver.form;
    driver.desktop.clipboard = solid({3, 3}, black);
    select(form, {40, 40}, {40, 90});
    form.comcopy->click();
    EXPECT_FALSE(driver.desktop.clipboard);
    form.compast->click();
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_EQ(driver.desktop.boxes[0].text, QStringLiteral("Format de Presse-papiers non support\u00e9."));
}

TEST(Paste, CoversThePageBeforeAnyStampAndCombinesByAndAfterOne) {
    QImage picture = solid({40, 30}, white);
    for (int x = 0; x < 40; ++x)
        picture.setPixel(x, 15, black);
    {
        FormDriver driver;
        paintGradient(*driver.form);
        driver.desktop.clipboard = picture;
        driver.form->compast->click();
        EXPECT_EQ(driver.pageImage().copy(0, 0, 40, 30), picture);
        EXPECT_FALSE(driver.desktop.boxes.size());
    }
    {
        FormDriver driver;
        paintGradient(*driver.form);
        driver.dragFragment(1, {0, 0}, {300, 300});
        const QImage before = driver.pageImage().copy();
        driver.desktop.clipboard = picture;
        driver.form->mnucoller->trigger();
        EXPECT_EQ(driver.pageImage().pixel(5, 5), before.pixel(5, 5)); // white leaves the page
        EXPECT_EQ(driver.pageImage().pixel(5, 15), black);
    }
}

TEST(Paste, APictureLargerThanThePageIsCutAndThePageKeepsItsSize) {
    FormDriver driver;
    driver.desktop.clipboard = solid({900, 700}, 0xFF204060);
    driver.form->compast->click();
    EXPECT_EQ(driver.pageImage().size(), QSize(481, 505));
    EXPECT_EQ(driver.pageImage().pixel(480, 504), 0xFF204060u);
    EXPECT_EQ(driver.form->pic->size(), QSize(481, 505));
}

TEST(Paste, AClipboardWithoutAPictureFailsAndLeavesThePage) {
    FormDriver driver;
    const QImage before = driver.pageImage().copy();
    driver.form->compast->click();
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_EQ(driver.desktop.boxes[0].text, QStringLiteral("Format de Presse-papiers non support\u00e9."));
    EXPECT_EQ(driver.pageImage(), before);
}

struct MoveCase {
    const char* name;
    Qt::MouseButton button;
    const char* tool; // "", "eraser" or "text"
};

TEST(Move, DraggingTheRectangleCopiesTheRegionToTheDropAndLeavesTheSource) {
    const MoveCase cases[] = {{"left", Qt::LeftButton, ""},
                              {"right", Qt::RightButton, ""},
                              {"eraser on", Qt::LeftButton, "eraser"},
                              {"text on", Qt::LeftButton, "text"}};
    for (const MoveCase& c : cases) {
        FormDriver driver;
        TForm1& form = *driver.form;
        paintGradient(form);
        select(form, {10, 20}, {60, 50});
        if (std::string_view(c.tool) == "eraser")
            form.comgomme->click();
        if (std::string_view(c.tool) == "text")
            form.SpeedButton1->click();
        const QImage before = driver.pageImage().copy();
        // Press 5, 6 inside the rectangle, drop with the pointer at page (205, 306).
        QWidget* pressed = driver.controlAt(QPoint(138 + 5, 28 + 6));
        ASSERT_EQ(pressed, form.rectselect) << c.name;
        FormDriver::press(pressed, {5, 6}, c.button);
        EXPECT_EQ(form.state.selmove, 1);
        ASSERT_TRUE(driver.desktop.clipboard) << c.name;
        EXPECT_EQ(driver.desktop.boxes.size(), 0u);
        FormDriver::move(pressed, driver.pagePointIn(pressed, {205, 306}), c.button);
        FormDriver::release(pressed, driver.pagePointIn(pressed, {205, 306}), c.button);
        QImage expected = before;
        QPainter(&expected).drawImage(200, 300, before.copy(10, 20, 50, 30));
        EXPECT_EQ(driver.pageImage(), expected) << c.name;
        EXPECT_EQ(form.state.selmove, -1) << c.name;
        EXPECT_EQ(form.rectselect->geometry(), QRect(138, 28, 50, 30)) << c.name;
        EXPECT_TRUE(form.popmenu->isHidden()) << c.name;
    }
}

TEST(Move, AClickOnTheRectangleCopiesAndEndsTheMoveSoAFragmentStampsNormally) {
    FormDriver driver;
    TForm1& form = *driver.form;
    select(form, {10, 20}, {60, 50});
    FormDriver::press(form.rectselect, {3, 3});
    FormDriver::release(form.rectselect, {3, 3});
    EXPECT_EQ(form.state.selmove, -1);
    ASSERT_TRUE(driver.desktop.clipboard);
    const QImage before = driver.pageImage().copy();
    driver.dragFragment(1, {0, 0}, {200, 200});
    EXPECT_NE(driver.pageImage(), before);
    EXPECT_EQ(driver.pageImage().copy(200, 200, 13, 15).pixel(2, 2),
              before.pixel(202, 202)); // a stamp, not a paste
}

TEST(Move, EscapeCancelsItWithTheSelectionOnTheClipboardAllTheSame) {
    FormDriver driver;
    TForm1& form = *driver.form;
    paintGradient(form);
    select(form, {10, 20}, {60, 50});
    const QImage before = driver.pageImage().copy();
    FormDriver::press(form.rectselect, {3, 3});
    FormDriver::move(form.rectselect, driver.pagePointIn(form.rectselect, {300, 300}));
    FormDriver::key(form.rectselect, Qt::Key_Escape);
    FormDriver::release(form.rectselect, driver.pagePointIn(form.rectselect, {300, 300}));
    EXPECT_EQ(driver.pageImage(), before);
    EXPECT_EQ(form.state.selmove, -1);
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(*driver.desktop.clipboard, before.copy(10, 20, 50, 30));
}

TEST(ContextMenu, ARightPressOpensItAtThePointerAndLeavesTheSelection) {
    FormDriver driver;
    TForm1& form = *driver.form;
    select(form, {10, 20}, {60, 50});
    FormDriver::press(form.pic, {200, 150}, Qt::RightButton);
    EXPECT_TRUE(form.popmenu->isVisible());
    EXPECT_EQ(form.popmenu->pos(), form.pic->mapToGlobal(QPoint(200, 150)));
    EXPECT_EQ(form.state.selx, 10);
    EXPECT_EQ(form.state.sely, 20);
    QStringList captions;
    for (QAction* action : form.popmenu->actions())
        captions << action->text();
    EXPECT_EQ(captions,
              (QStringList{"Copier", "Coller", "Annuler", "Sauver", "Ouvrir", "Effacer", "Quitter"}));
    form.popmenu->close();
    // A middle press moves the anchor.
    FormDriver::press(form.pic, {77, 88}, Qt::MiddleButton);
    EXPECT_EQ(form.state.selx, 77);
    EXPECT_EQ(form.state.sely, 88);
}

TEST(ContextMenu, EachItemDoesWhatItsButtonDoes) {
    struct Pair {
        QAction* TForm1::*item;
        QPushButton* TForm1::*button;
    };
    const Pair pairs[] = {{&TForm1::mnucopier, &TForm1::comcopy},
                          {&TForm1::mnucoller, &TForm1::compast},
                          {&TForm1::mnuannuler, &TForm1::comannul},
                          {&TForm1::mnucls, &TForm1::comcls}};
    for (const Pair& pair : pairs) {
        QImage results[2];
        std::optional<QImage> clipboards[2];
        for (int way = 0; way < 2; ++way) {
            FormDriver driver;
            TForm1& form = *driver.form;
            paintGradient(form);
            driver.dragFragment(20, {0, 0}, {30, 30});
            select(form, {5, 5}, {50, 60});
            driver.desktop.clipboard = solid({20, 20}, 0xFF00FF00);
            if (way == 0)
                (form.*pair.item)->trigger();
            else
                (form.*pair.button)->click();
            results[way] = driver.pageImage().copy();
            clipboards[way] = driver.desktop.clipboard;
        }
        EXPECT_EQ(results[0], results[1])
            << (QObject::tr("item ") + QString::number(&pair - pairs)).toStdString();
        EXPECT_EQ(clipboards[0], clipboards[1]);
    }
}

TEST(Clipboard, OnAnIconPageCopyPasteAndTheMoveFailAndChangeNothing) {
    FormDriver driver;
    TForm1& form = *driver.form;
    select(form, {10, 20}, {60, 50});
    form.page.replace(IconPicture{{0, 0, 1, 0}, QImage(16, 16, QImage::Format_ARGB32_Premultiplied)});
    driver.desktop.clipboard = solid({4, 4}, black);
    form.comcopy->click();
    form.compast->click();
    ASSERT_EQ(driver.desktop.boxes.size(), 2u);
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(driver.desktop.clipboard->size(), QSize(4, 4));
    FormDriver::press(form.rectselect, {3, 3});
    EXPECT_TRUE(form.drag.isBegun()); // its copy failed, the move goes on
    FormDriver::move(form.rectselect, driver.pagePointIn(form.rectselect, {8, 8}));
    FormDriver::release(form.rectselect, driver.pagePointIn(form.rectselect, {8, 8}));
    EXPECT_EQ(driver.desktop.boxes.size(), 4u);
    EXPECT_EQ(form.state.selmove, -1);
    EXPECT_TRUE(std::holds_alternative<IconPicture>(form.page.picture()));
}

} // namespace
