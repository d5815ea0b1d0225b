#include "app/FailureBox.h"
#include "app/Layout.h"
#include "model/Fragments.h"
#include "support/FormDriver.h"
#include "toolkit/MessageBoxFlags.h"
#include "toolkit/ShapeControl.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF;

struct PlacedControl {
    const char* name;
    QRect geometry; // in the parent's client area
    const char* caption;
    const char* hint;
};

// The window's controls as the layout places them.
const PlacedControl windowControls[] = {
    {"pic", {128, 8, 481, 505}, nullptr, nullptr},
    {"rectselect", {256, 40, 1, 1}, nullptr, nullptr},
    {"Image1", {632, 456, 57, 57}, nullptr, nullptr},
    {"Panel1", {0, 8, 113, 505}, nullptr, nullptr},
    {"comcopy", {624, 8, 57, 25}, "Copier", "Copier dans le presse-papier"},
    {"comannul", {624, 72, 57, 25}, "Annuler", ""},
    {"comsave", {624, 104, 57, 25}, "Sauver", ""},
    {"comopen", {624, 136, 57, 25}, "Ouvrir", ""},
    {"comcls", {624, 168, 57, 25}, "Effacer", "Effacer la page"},
    {"comquit", {624, 200, 57, 25}, "Quitter", ""},
    {"compast", {624, 40, 57, 25}, "Coller", ""},
    {"comabout", {624, 240, 57, 25}, "A propos...", ""},
    {"comgomme", {8, 472, 25, 25}, nullptr, "Gomme"},
    {"SpeedButton1", {40, 472, 25, 25}, nullptr, "Ajouter du texte"},
    {"sup", {72, 472, 33, 27}, nullptr, nullptr},
};

TEST(Startup, ControlsStandWhereTheLayoutPutsThem) {
    FormDriver driver;
    for (const PlacedControl& row : windowControls) {
        auto* control = driver.form->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_TRUE(control) << row.name;
        EXPECT_EQ(control->geometry(), row.geometry) << row.name;
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(row.caption)) << row.name;
        }
        if (row.hint) {
            EXPECT_EQ(control->toolTip(), QString::fromUtf8(row.hint)) << row.name;
        }
    }
    EXPECT_EQ(driver.form->Label2->text(), QStringLiteral("Morceaux"));
    EXPECT_EQ(driver.form->Label2->toolTip(), QStringLiteral("Bouts de mol\u00e9cules..."));
    EXPECT_EQ(driver.form->Label2->pos(), QPoint(24, 8));
}

TEST(Startup, ThumbnailsShowTheirStampsAtTheirSizeAndPlace) {
    FormDriver driver;
    ASSERT_EQ(driver.form->mol.size(), 26u);
    for (const Fragment& fragment : Fragments::all()) {
        ImageControl* thumbnail = driver.form->mol.at(fragment.number);
        EXPECT_EQ(thumbnail->objectName(), QStringLiteral("mol%1").arg(fragment.number));
        EXPECT_EQ(thumbnail->property("Tag").toInt(), fragment.number);
        EXPECT_EQ(thumbnail->geometry(), QRect(fragment.position, fragment.size)) << fragment.stampName;
        EXPECT_EQ(thumbnail->picture(), Fragments::loadStamp(fragment.stampName)) << fragment.stampName;
    }
    // The pixels shared with its neighbours belong to the carbonyl O=C, created after them.
    QWidget* panel = driver.form->Panel1;
    EXPECT_EQ(panel->childAt(40, 160), driver.form->mol.at(34)); // column shared with mol31
    EXPECT_EQ(panel->childAt(45, 179), driver.form->mol.at(34)); // row shared with mol33
    EXPECT_EQ(driver.form->mol.at(2)->cursor().shape(), Qt::DragMoveCursor);
    EXPECT_EQ(driver.form->mol.at(1)->cursor().shape(), Qt::ArrowCursor);
}

TEST(Startup, TheEditorStateAndThePageAreAsFormCreateLeavesThem) {
    FormDriver driver;
    TForm1& form = *driver.form;
    EXPECT_EQ(form.state.selmove, -1);
    EXPECT_EQ(form.state.gommemode, -1);
    EXPECT_EQ(form.state.textmode, -1);
    EXPECT_EQ(form.state.startdir, QDir::currentPath());
    EXPECT_FALSE(form.page.holdsSnapshot());
    EXPECT_FALSE(form.gommecursor->isVisible());
    EXPECT_TRUE(form.rectselect->isVisible());
    EXPECT_EQ(form.rectselect->geometry(), QRect(256, 40, 1, 1));
    EXPECT_FALSE(form.comgomme->isChecked());
    EXPECT_FALSE(form.SpeedButton1->isChecked());
    EXPECT_EQ(form.sup->text(), QStringLiteral("Fe"));
    EXPECT_TRUE(driver.desktop.boxes.empty());

    const QImage& page = driver.pageImage();
    ASSERT_EQ(page.size(), QSize(481, 505));
    for (int y = 0; y < 505; y += 4)
        for (int x = 0; x < 481; ++x)
            ASSERT_EQ(page.pixel(x, y), (x == 0 || x == 480 || y == 0 || y == 504) ? black : white)
                << x << "," << y;
    for (int x = 0; x < 481; ++x)
        ASSERT_EQ(page.pixel(x, 504), black);
}

TEST(Startup, TheLogoShowsNoWhiteAndItsMarginsAreWhite) {
    FormDriver driver;
    const QImage& logo = driver.form->Image1->picture();
    ASSERT_EQ(logo.size(), QSize(57, 57));
    EXPECT_EQ(logo.pixel(56, 0), white); // the 11-pixel right margin
    EXPECT_EQ(logo.pixel(0, 56), white); // the 12-pixel bottom margin, and the see-through colour
    EXPECT_EQ(logo.pixel(0, 0), qRgb(212, 208, 200));
    EXPECT_EQ(driver.form->Image1->cursor().shape(), Qt::PointingHandCursor);
}

// The window's icon is the program's icon as Qt's own reader shows it, clear where its mask is set.
TEST(Startup, TheWindowIconIsTheProgramIcon) {
    FormDriver driver;
    const QIcon icon = driver.form->windowIcon();
    ASSERT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    const QImage expected = QImage(QStringLiteral(":/MAINICON.ico")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(expected.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), expected);
}

TEST(Startup, EveryControlFitsTheClientAreaWithoutScrollBars) {
    FormDriver driver;
    EXPECT_EQ(driver.form->client->size(), QSize(689, 513));
    EXPECT_FALSE(driver.form->scroller->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(driver.form->scroller->verticalScrollBar()->isVisible());
    EXPECT_FALSE(driver.form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(driver.form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(driver.form->windowTitle(), QStringLiteral("Valdrine"));
}

TEST(Startup, TheScrollRangeFollowsEveryVisibleControl) {
    FormDriver driver;
    TForm1& form = *driver.form;
    // A selection rectangle dragged below the client area.
    FormDriver::press(form.pic, {100, 100});
    FormDriver::move(form.pic, {100, 600});
    EXPECT_EQ(form.client->size(), QSize(689, 608));
    QApplication::processEvents();
    EXPECT_TRUE(form.scroller->verticalScrollBar()->isVisible());
    FormDriver::move(form.pic, {700, 120});
    EXPECT_EQ(form.client->size(), QSize(828, 513));
    FormDriver::release(form.pic, {700, 120});
    FormDriver::press(form.pic, {10, 10});
    FormDriver::move(form.pic, {20, 20});
    FormDriver::release(form.pic, {20, 20});
    EXPECT_EQ(form.client->size(), QSize(689, 513));
    // The eraser marker at the page's bottom edge reaches 3 pixels below it.
    form.comgomme->click();
    FormDriver::press(form.pic, {240, 503});
    FormDriver::move(form.pic, {240, 503});
    FormDriver::release(form.pic, {240, 503});
    EXPECT_EQ(form.client->size(), QSize(689, 516));
    form.comgomme->click(); // the marker hides
    EXPECT_EQ(form.client->size(), QSize(689, 513));
}

TEST(Startup, EnterPressesTheFocusedButtonAndNoOther) {
    FormDriver driver;
    TForm1& form = *driver.form;
    driver.desktop.answers.assign(8, MessageBoxFlags::answerCancel); // "Quitter" asks
    const std::vector<QPushButton*> buttons = {form.comcopy, form.comannul, form.comsave, form.comopen,
                                               form.comcls,  form.comquit,  form.compast, form.comabout};
    std::map<QPushButton*, int> pressed;
    for (QPushButton* button : buttons) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        QObject::connect(button, &QPushButton::clicked, [&pressed, button] { ++pressed[button]; });
    }
    for (QPushButton* button : buttons) {
        for (auto [key, modifiers] :
             {std::pair{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(button, &press);
        }
        for (QPushButton* other : buttons)
            EXPECT_EQ(pressed[other], other == button ? 2 : 0)
                << "Enter on " << button->objectName().toStdString() << ": "
                << other->objectName().toStdString();
        pressed.clear();
    }
    // Enter in the edit box presses nothing.
    FormDriver::key(form.sup, Qt::Key_Return);
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(form.isVisible());
}

TEST(Startup, TabMovesTheFocusInTheLayoutsOrder) {
    FormDriver driver;
    TForm1& form = *driver.form;
    const std::vector<QWidget*> expected = {form.sup,      form.comcopy, form.comannul, form.comsave,
                                            form.comopen,  form.comcls,  form.comquit,  form.compast,
                                            form.comabout, form.sup};
    QWidget* w = form.sup;
    for (std::size_t i = 1; i < expected.size(); ++i) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
            w = w->nextInFocusChain();
        EXPECT_EQ(w, expected[i]) << "step " << i << ": " << w->objectName().toStdString();
    }
}

struct PeriodCase {
    const char* failure;
    const char* shown;
};

TEST(FailureBox, AddsAPeriodOnlyAfterACharacterThatSortsAfterIt) {
    const PeriodCase cases[] = {
        {"Image bitmap incorrecte", "Image bitmap incorrecte."},
        {"Extension de fichier graphique inconnue (.txt)", "Extension de fichier graphique inconnue (.txt)"},
        {"Erreur de lecture du flux", "Erreur de lecture du flux."},
        {"Impossible d'ouvrir le fichier /tmp/a.bmp", "Impossible d'ouvrir le fichier /tmp/a.bmp."},
        {"D\u00e9j\u00e0 fini.", "D\u00e9j\u00e0 fini."},
        {"a-", "a-"},
        {"a/", "a/."},
        {"", ""},
    };
    for (const PeriodCase& c : cases)
        EXPECT_EQ(failureBoxText(QString::fromUtf8(c.failure)), QString::fromUtf8(c.shown)) << c.failure;
}

TEST(FailureBox, AFailingHandlerShowsTheStopBoxUnderTheTitle) {
    FormDriver driver;
    driver.form->page.replace(IconPicture{{0, 0, 1, 0}, QImage(16, 16, QImage::Format_ARGB32_Premultiplied)});
    driver.form->comcls->click();
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_EQ(driver.desktop.boxes[0].text,
              QStringLiteral("Ne peut modifier une image que si elle contient un bitmap."));
    EXPECT_EQ(driver.desktop.boxes[0].caption, QStringLiteral("Valdrine"));
    EXPECT_EQ(driver.desktop.boxes[0].flags, MessageBoxFlags::iconStop | MessageBoxFlags::ok);
}

} // namespace
