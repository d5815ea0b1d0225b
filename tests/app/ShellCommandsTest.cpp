#include "app/Maker.h"
#include "support/FormDriver.h"
#include "toolkit/MessageBoxFlags.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(Quit, OkEndsTheProgramAndCancelLeavesEverything) {
    FormDriver driver;
    driver.desktop.answers = {MessageBoxFlags::answerCancel};
    driver.form->comquit->click();
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_EQ(driver.desktop.boxes[0].text, QStringLiteral("Voulez-vous vraiment partir?"));
    EXPECT_EQ(driver.desktop.boxes[0].caption, QStringLiteral("Fin d'utilisation"));
    EXPECT_EQ(driver.desktop.boxes[0].flags, 0x21u);
    EXPECT_TRUE(driver.form->isVisible());

    driver.desktop.answers = {MessageBoxFlags::answerOk};
    driver.form->mnuquit->trigger();
    EXPECT_EQ(driver.desktop.boxes.size(), 2u);
    EXPECT_FALSE(driver.form->isVisible());
}

TEST(About, ShowsTheNoticeUnderCopyrightWithOnlyOk) {
    FormDriver driver;
    driver.form->comabout->click();
    ASSERT_EQ(driver.desktop.boxes.size(), 1u);
    EXPECT_EQ(driver.desktop.boxes[0].text, QString::fromUtf8(Maker::abouttext));
    EXPECT_EQ(driver.desktop.boxes[0].caption, QStringLiteral("Copyright"));
    EXPECT_EQ(driver.desktop.boxes[0].flags, 0x40u);
}

struct LinkCase {
    const char* address;
    const char* opened; // null: refused
};

TEST(WebLink, PutsTheSchemeInFrontOnlyWhenNoneIsThere) {
    FormDriver driver;
    const QString tooLong = QStringLiteral("www.example.org/") + QString(240, u'a');
    const LinkCase cases[] = {
        {"www.valdrine.example/logiciel/", "http://www.valdrine.example/logiciel/"},
        {"http://www.example.org/", "http://www.example.org/"},
        {"HTTP://WWW.EXAMPLE.ORG/", "HTTP://WWW.EXAMPLE.ORG/"},
        {"voir hTtP://ici", "voir hTtP://ici"},
        {"https://www.example.org/", "http://https://www.example.org/"},
    };
    for (const LinkCase& c : cases) {
        driver.desktop.openedUrls.clear();
        EXPECT_TRUE(driver.form->openlink(QString::fromUtf8(c.address)));
        EXPECT_EQ(driver.desktop.openedUrls, QStringList{QString::fromUtf8(c.opened)}) << c.address;
    }
    driver.desktop.openedUrls.clear();
    EXPECT_FALSE(driver.form->openlink(tooLong));
    EXPECT_TRUE(driver.desktop.openedUrls.isEmpty());
    driver.desktop.urlAccepted = false;
    EXPECT_FALSE(driver.form->openlink(QStringLiteral("a")));
}

TEST(WebLink, AClickOnTheLogoOpensTheMakersPageAndShowsNothing) {
    FormDriver driver;
    driver.desktop.urlAccepted = false; // no browser
    FormDriver::press(driver.form->Image1, {50, 50});
    FormDriver::release(driver.form->Image1, {50, 50});
    EXPECT_EQ(driver.desktop.openedUrls,
              QStringList{QStringLiteral("http://www.valdrine.example/logiciel/")});
    EXPECT_TRUE(driver.desktop.boxes.empty());
}

TEST(Clear, RedrawsTheFrameUntilTheEraserTurnsThePenWhite) {
    FormDriver driver;
    TForm1& form = *driver.form;
    Canvas canvas = form.page.canvas();
    canvas.setCopyMode(CopyMode::SourceCopy);
    QImage grey(481, 505, QImage::Format_RGB32);
    grey.fill(0xFF808080);
    canvas.draw(0, 0, grey);
    form.mnucls->trigger();
    EXPECT_EQ(driver.pageImage().pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(driver.pageImage().pixel(480, 504), 0xFF000000u);
    EXPECT_EQ(driver.pageImage().pixel(240, 250), 0xFFFFFFFFu);

    form.comgomme->click();
    FormDriver::press(form.pic, {100, 100});
    FormDriver::move(form.pic, {100, 100});
    FormDriver::release(form.pic, {100, 100});
    form.comcls->click();
    EXPECT_EQ(driver.pageImage().pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(driver.pageImage().pixel(480, 504), 0xFFFFFFFFu);
}

} // namespace
