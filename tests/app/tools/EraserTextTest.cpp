#include "support/FormDriver.h"
#include "toolkit/ShapeControl.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF;

void blacken(TForm1& form) {
    Canvas canvas = form.page.canvas();
    canvas.setCopyMode(CopyMode::SourceCopy);
    QImage dark(form.page.controlSize(), QImage::Format_RGB32);
    dark.fill(black);
    canvas.draw(0, 0, dark);
}

std::vector<QPoint> whitePixels(const QImage& image) {
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == white)
                found.emplace_back(x, y);
    return found;
}

struct ToolStep {
    const char* click; // "eraser" or "text"
    bool eraserDown, textDown;
    int gommemode, textmode;
    bool markerShown;
};

TEST(ToolButtons, FollowTheStateAndTransitionTables) {
    const std::vector<std::vector<ToolStep>> walks = {
        {{"eraser", true, false, 1, -1, true}, {"eraser", false, false, -1, -1, false}},
        {{"text", false, true, -1, 1, false}, {"text", false, false, -1, -1, false}},
        {{"eraser", true, false, 1, -1, true},
         {"text", false, true, -1, 1, true}, // the marker stays
         {"text", false, false, -1, -1, true},
         {"eraser", true, false, 1, -1, true},
         {"eraser", false, false, -1, -1, false}},
        {{"text", false, true, -1, 1, false}, {"eraser", true, false, 1, -1, true}},
    };
    for (const auto& walk : walks) {
        FormDriver driver;
        TForm1& form = *driver.form;
        int step = 0;
        for (const ToolStep& s : walk) {
            (std::string_view(s.click) == "eraser" ? form.comgomme : form.SpeedButton1)->click();
            EXPECT_EQ(form.comgomme->isChecked(), s.eraserDown) << "step " << step;
            EXPECT_EQ(form.SpeedButton1->isChecked(), s.textDown) << "step " << step;
            EXPECT_EQ(form.state.gommemode, s.gommemode) << "step " << step;
            EXPECT_EQ(form.state.textmode, s.textmode) << "step " << step;
            EXPECT_EQ(form.gommecursor->isVisible(), s.markerShown) << "step " << step;
            ++step;
        }
    }
}

TEST(ToolButtons, TheRightButtonDoesNothingToThem) {
    FormDriver driver;
    FormDriver::press(driver.form->comgomme, {5, 5}, Qt::RightButton);
    FormDriver::release(driver.form->comgomme, {5, 5}, Qt::RightButton);
    EXPECT_FALSE(driver.form->comgomme->isChecked());
    EXPECT_EQ(driver.form->state.gommemode, -1);
}

TEST(Eraser, OneMoveWhitensTheTenByTenSquareUnderTheMarker) {
    FormDriver driver;
    TForm1& form = *driver.form;
    blacken(form);
    form.comgomme->click();
    EXPECT_EQ(form.gommecursor->geometry(), QRect(288, 40, 10, 10)); // shown at once, at its first place
    FormDriver::press(form.pic, {100, 100});
    EXPECT_TRUE(whitePixels(driver.pageImage()).empty()); // the press draws nothing
    FormDriver::move(form.pic, {100, 100});
    std::vector<QPoint> expected;
    for (int y = 95; y <= 104; ++y)
        for (int x = 95; x <= 104; ++x)
            expected.emplace_back(x, y);
    EXPECT_EQ(whitePixels(driver.pageImage()), expected);
    EXPECT_EQ(form.gommecursor->geometry(), QRect(223, 103, 10, 10));
    EXPECT_EQ(form.page.state().penColor, QColor(Qt::white));
}

TEST(Eraser, IsClippedAtEveryEdgeAndTheMarkerMayStandOutside) {
    struct Case {
        QPoint at;
        QRect whitened;
    };
    const Case cases[] = {{{2, 200}, QRect(0, 195, 7, 10)},
                          {{200, 1}, QRect(195, 0, 10, 6)},
                          {{479, 200}, QRect(474, 195, 7, 10)},
                          {{200, 504}, QRect(195, 499, 10, 6)},
                          {{-20, -20}, QRect()}};
    for (const Case& c : cases) {
        FormDriver driver;
        TForm1& form = *driver.form;
        blacken(form);
        form.comgomme->click();
        FormDriver::press(form.pic, {10, 10});
        FormDriver::move(form.pic, c.at);
        const QImage& page = driver.pageImage();
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                ASSERT_EQ(page.pixel(x, y), c.whitened.contains(x, y) ? white : black) << x << "," << y;
        EXPECT_EQ(form.gommecursor->geometry().topLeft(), QPoint(128 + c.at.x() - 5, 8 + c.at.y() - 5));
    }
}

TEST(Eraser, AFastStrokeLeavesSeparateSquares) {
    FormDriver driver;
    TForm1& form = *driver.form;
    blacken(form);
    form.comgomme->click();
    FormDriver::press(form.pic, {50, 50});
    FormDriver::move(form.pic, {50, 50});
    FormDriver::move(form.pic, {80, 50});
    const QImage& page = driver.pageImage();
    EXPECT_EQ(page.pixel(54, 50), white);
    EXPECT_EQ(page.pixel(60, 50), black); // nothing between the two positions
    EXPECT_EQ(page.pixel(75, 50), white);
    EXPECT_EQ(whitePixels(page).size(), 200u);
}

TEST(Eraser, MovesWithoutTheLeftButtonDoNothing) {
    for (Qt::MouseButtons held : {Qt::MouseButtons(Qt::NoButton), Qt::MouseButtons(Qt::RightButton),
                                  Qt::MouseButtons(Qt::MiddleButton)}) {
        FormDriver driver;
        TForm1& form = *driver.form;
        form.comgomme->click();
        const QImage before = driver.pageImage().copy();
        FormDriver::move(form.pic, {0, 0}, held);
        EXPECT_EQ(driver.pageImage(), before);
        EXPECT_EQ(form.gommecursor->geometry(), QRect(288, 40, 10, 10));
        form.comgomme->click();
        FormDriver::move(form.pic, {300, 300}, held);
        EXPECT_EQ(form.rectselect->geometry(), QRect(256, 40, 1, 1));
    }
}

TEST(Eraser, APressOnTheVisibleMarkerErasesNothingAndMovesNoAnchor) {
    FormDriver driver;
    TForm1& form = *driver.form;
    blacken(form);
    form.comgomme->click();
    const QPoint inMarker = form.gommecursor->geometry().center();
    QWidget* pressed = driver.controlAt(inMarker);
    EXPECT_EQ(pressed, form.gommecursor);
    FormDriver::press(pressed, pressed->mapFrom(form.client, inMarker));
    FormDriver::move(pressed, pressed->mapFrom(form.client, inMarker + QPoint(20, 20)));
    FormDriver::release(pressed, pressed->mapFrom(form.client, inMarker + QPoint(20, 20)));
    EXPECT_TRUE(whitePixels(driver.pageImage()).empty());
    EXPECT_EQ(form.state.selx, 0);
    // Just outside the marker a press starts a stroke.
    const QPoint outside = form.gommecursor->geometry().bottomRight() + QPoint(2, 2);
    QWidget* page = driver.controlAt(outside);
    EXPECT_EQ(page, form.pic);
}

TEST(Eraser, OnAnIconPageTheMarkerMovesAndTheMoveFails) {
    FormDriver driver;
    TForm1& form = *driver.form;
    form.comgomme->click();
    form.page.replace(IconPicture{{0, 0, 1, 0}, QImage(16, 16, QImage::Format_ARGB32_Premultiplied)});
    FormDriver::press(form.pic, {8, 8});
    FormDriver::move(form.pic, {8, 8});
    EXPECT_EQ(form.gommecursor->geometry(), QRect(131, 11, 10, 10));
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_EQ(driver.desktop.boxes[0].text,
              QStringLiteral("Ne peut modifier une image que si elle contient un bitmap."));
    EXPECT_EQ(form.state.gommemode, 1);
}

TEST(Text, AReleaseStampsTheBoxWithItsTopLeftCornerThere) {
    FormDriver driver;
    TForm1& form = *driver.form;
    blacken(form);
    form.SpeedButton1->click();
    FormDriver::press(form.pic, {40, 60});
    FormDriver::release(form.pic, {40, 60});
    const std::vector<QPoint> whites = whitePixels(driver.pageImage());
    ASSERT_FALSE(whites.empty());
    QRect box;
    for (QPoint p : whites)
        box = box.united(QRect(p, QSize(1, 1)));
    EXPECT_EQ(box.topLeft(), QPoint(40, 60));
    EXPECT_GE(box.height(), 16);
    EXPECT_EQ(form.page.state().fontName, QStringLiteral("Times"));
    EXPECT_EQ(form.page.state().fontPointSize, 12);
}

TEST(Text, TheTextOfTheBoxAtEachReleaseIsStampedAndAnEmptyOneIsNot) {
    FormDriver driver;
    TForm1& form = *driver.form;
    form.SpeedButton1->click();
    form.sup->setText(QStringLiteral("CH3"));
    FormDriver::release(form.pic, {10, 10});
    const QImage once = driver.pageImage().copy();
    form.sup->setText(QStringLiteral("OH"));
    FormDriver::release(form.pic, {10, 100});
    const QImage twice = driver.pageImage().copy();
    EXPECT_NE(once, twice);
    EXPECT_NE(once.copy(10, 10, 40, 20), twice.copy(10, 100, 40, 20));
    form.sup->clear();
    FormDriver::release(form.pic, {200, 200});
    EXPECT_EQ(driver.pageImage(), twice);
    EXPECT_TRUE(driver.desktop.boxes.empty());
}

TEST(Text, OnAnIconPageTheReleaseFailsBeforeDrawing) {
    FormDriver driver;
    TForm1& form = *driver.form;
    form.SpeedButton1->click();
    form.page.replace(IconPicture{{0, 0, 1, 0}, QImage(16, 16, QImage::Format_ARGB32_Premultiplied)});
    FormDriver::release(form.pic, {4, 4});
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<IconPicture>(form.page.picture()));
}

} // namespace
