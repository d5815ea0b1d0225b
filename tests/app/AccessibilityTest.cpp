#include "app/Layout.h"
#include "model/Fragments.h"
#include "support/FormDriver.h"
#include "toolkit/ShapeControl.h"

#include <QAccessible>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QAccessibleInterface* accessible(QWidget* control) {
    return QAccessible::queryAccessibleInterface(control);
}

QString spoken(const ControlRow& row) {
    const std::string_view name = spokenName(row);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Runs the action a screen reader asks for, and what it posts.
void act(QWidget* control, const QString& action) {
    QAccessibleActionInterface* actions = accessible(control)->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(action)) << actions->actionNames().join(u',').toStdString();
    actions->doAction(action);
    QApplication::processEvents();
}

} // namespace

TEST(Accessibility, EveryControlOfTheLayoutSaysItsOwnName) {
    FormDriver driver;
    QSet<QString> names;
    for (const auto& rows : {Layout::window(), Layout::panel()})
        for (const ControlRow& row : rows) {
            auto* control = driver.form->findChild<QWidget*>(QString::fromLatin1(row.name));
            ASSERT_TRUE(control) << row.name;
            QAccessibleInterface* face = accessible(control);
            ASSERT_TRUE(face) << row.name;
            EXPECT_FALSE(spoken(row).isEmpty()) << row.name;
            EXPECT_EQ(face->text(QAccessible::Name), spoken(row)) << row.name;
            EXPECT_NE(face->role(), QAccessible::Client) << row.name << " reads as a bare filler";
            names.insert(spoken(row));
        }
    EXPECT_EQ(names.size(), qsizetype(Layout::window().size() + Layout::panel().size()));
}

TEST(Accessibility, PiecesAndTheLogoArePressableAndTheToolButtonsToggle) {
    FormDriver driver;
    TForm1& form = *driver.form;
    const struct {
        QWidget* control;
        QAccessible::Role role;
    } roles[] = {
        {form.pic, QAccessible::Canvas},
        {form.rectselect, QAccessible::Graphic},
        {form.pic2, QAccessible::Graphic},
        {form.gommecursor, QAccessible::Graphic},
        {form.Image1, QAccessible::Button},
        {form.comgomme, QAccessible::CheckBox},
        {form.SpeedButton1, QAccessible::CheckBox},
    };
    for (const auto& [control, role] : roles)
        EXPECT_EQ(accessible(control)->role(), role) << control->objectName().toStdString();
    for (const auto& [number, thumbnail] : form.mol)
        EXPECT_EQ(accessible(thumbnail)->role(), QAccessible::Button) << number;
    EXPECT_EQ(accessible(form.Image1)->text(QAccessible::Description),
              QStringLiteral("www.valdrine.example/logiciel/"));
}

TEST(Accessibility, TheLogosPressOpensTheMakersPage) {
    FormDriver driver;
    act(driver.form->Image1, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(driver.desktop.openedUrls,
              QStringList{QStringLiteral("http://www.valdrine.example/logiciel/")});
}

TEST(Accessibility, APiecesPressPicksItsFragmentUp) {
    FormDriver driver;
    act(driver.form->mol.at(20), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(driver.form->state.stampbmp);
    EXPECT_EQ(*driver.form->state.stampbmp, Fragments::loadStamp(Fragments::find(20)->stampName));
}

// A toggle asked by a screen reader is the button's click: its handler runs and the group follows.
TEST(Accessibility, AToolButtonsToggleRunsItsClick) {
    FormDriver driver;
    TForm1& form = *driver.form;
    act(form.comgomme, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(form.comgomme->isChecked());
    EXPECT_TRUE(accessible(form.comgomme)->state().checked);
    EXPECT_EQ(form.state.gommemode, 1);
    EXPECT_TRUE(form.gommecursor->isVisible());

    act(form.SpeedButton1, QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(accessible(form.comgomme)->state().checked);
    EXPECT_TRUE(accessible(form.SpeedButton1)->state().checked);
    EXPECT_EQ(form.state.textmode, 1);
    EXPECT_EQ(form.state.gommemode, -1);
}

TEST(Accessibility, ThePagesDescriptionFollowsItsSize) {
    FormDriver driver;
    TForm1& form = *driver.form;
    EXPECT_EQ(accessible(form.pic)->text(QAccessible::Name), QStringLiteral("Page de dessin"));
    EXPECT_EQ(accessible(form.pic)->text(QAccessible::Description), QStringLiteral("481 x 505 pixels"));
    QImage larger(640, 700, QImage::Format_RGB32);
    larger.fill(Qt::white);
    form.page.replace(Bitmap{larger, {}});
    EXPECT_EQ(accessible(form.pic)->text(QAccessible::Description), QStringLiteral("640 x 700 pixels"));
}
