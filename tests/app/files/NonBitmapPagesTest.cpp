#include "app/files/PictureDialog.h"
#include "model/FileFixtures.h"
#include "support/FormDriver.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Icons and metafiles opened and saved through the window's own commands.
namespace {

using namespace FileFixtures;

// With its drive on Windows, as FileFixtures::path() gives it.
QString dataFile(const char* kindFolder, const char* name) {
    const QFileInfo file(QStringLiteral(VALDRINE_FILES_DATA "/../") + QString::fromLatin1(kindFolder) + u'/' +
                         QString::fromLatin1(name));
    return QDir::cleanPath(file.absoluteFilePath());
}

void answer(FormDriver& driver, const QString& file) {
    driver.desktop.dialogAnswer = [file](QDialog& shown) {
        // As a user picks it: the list's selection follows the name.
        dynamic_cast<PictureDialog&>(shown).selectFile(file);
        return true;
    };
}

const QString refused = QStringLiteral("Ne peut modifier une image que si elle contient un bitmap.");

TEST(NonBitmapPages, AnOpenedIconRefusesEveryDrawingToolAndIsSavedBackUnchanged) {
    FormDriver driver;
    TForm1& form = *driver.form;
    const QImage atPickUp = driver.pageImage().copy();
    driver.dragFragment(20, {0, 0}, {40, 40}); // the snapshot is the page before the ring
    ASSERT_NE(driver.pageImage(), atPickUp);
    const QString icon = dataFile("ico", "sizes.ico");
    answer(driver, icon);
    form.comopen->click();
    ASSERT_TRUE(driver.desktop.boxes.empty());
    ASSERT_TRUE(std::holds_alternative<IconPicture>(form.page.picture()));
    EXPECT_EQ(form.pic->size(), std::get<IconPicture>(form.page.picture()).shown.size());

    // Every tool that draws is refused, each with the same message.
    form.comcls->click();                  // Effacer
    form.comgomme->click();                // an erasing move
    FormDriver::press(form.pic, {5, 5});   //
    FormDriver::move(form.pic, {6, 6});    //
    FormDriver::release(form.pic, {6, 6}); //
    form.comgomme->click();                //
    form.SpeedButton1->click();            // a text release
    FormDriver::release(form.pic, {3, 3}); //
    form.SpeedButton1->click();            //
    form.comcopy->click();                 // copy
    driver.desktop.clipboard = QImage(4, 4, QImage::Format_RGB32);
    form.compast->click(); // paste
    ASSERT_EQ(driver.desktop.boxes.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<IconPicture>(form.page.picture()));

    // Saved, it is the file it came from, byte for byte.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copie.ico"));
    answer(driver, copy);
    form.comsave->click();
    EXPECT_EQ(driver.desktop.boxes.size(), 5u);
    EXPECT_EQ(contentOf(copy), contentOf(icon));

    // Undo turns it back into the snapshot.
    form.comannul->click();
    ASSERT_TRUE(form.page.holdsBitmap());
    EXPECT_EQ(driver.pageImage(), atPickUp);

    // A pick-up on an icon page is refused too, and leaves no snapshot of a page to go back to.
    answer(driver, icon);
    form.comopen->click();
    FormDriver::press(form.mol.at(27), {2, 2});
    FormDriver::release(form.mol.at(27), {2, 2});
    EXPECT_EQ(driver.desktop.boxes.size(), 6u);
    form.comannul->click();
    EXPECT_TRUE(std::holds_alternative<IconPicture>(form.page.picture()));
    for (const ScriptedDesktop::Box& box : driver.desktop.boxes)
        EXPECT_EQ(box.text, refused);
}

TEST(NonBitmapPages, AnEnhancedMetafileSavedAsWmfInAnyCaseReopensAsTheSamePicture) {
    FormDriver driver;
    TForm1& form = *driver.form;
    const QString emf = dataFile("emf", "benzene-lo.emf");
    answer(driver, emf);
    form.comopen->click();
    ASSERT_TRUE(driver.desktop.boxes.empty());
    ASSERT_TRUE(std::holds_alternative<MetafilePicture>(form.page.picture()));
    const QImage shown = std::get<MetafilePicture>(form.page.picture()).shown;

    QTemporaryDir folder;
    const QString asEmf = folder.filePath(QStringLiteral("copie.emf"));
    answer(driver, asEmf);
    form.comsave->click();
    EXPECT_EQ(contentOf(asEmf), contentOf(emf));

    const QString asWmf = folder.filePath(QStringLiteral("copie.WMF"));
    answer(driver, asWmf);
    form.comsave->click();
    const QByteArray wmf = contentOf(asWmf);
    ASSERT_GE(wmf.size(), 22);
    EXPECT_EQ(wmf.left(4), bytes({0xD7, 0xCD, 0xC6, 0x9A})); // the placeable key

    answer(driver, asWmf);
    form.comopen->click();
    ASSERT_TRUE(driver.desktop.boxes.empty());
    ASSERT_TRUE(std::holds_alternative<MetafilePicture>(form.page.picture()));
    const QImage reopened = std::get<MetafilePicture>(form.page.picture()).shown;
    ASSERT_EQ(reopened.size(), shown.size());
    int agreeing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            agreeing += (qGray(shown.pixel(x, y)) < 128) == (qGray(reopened.pixel(x, y)) < 128);
    EXPECT_GE(agreeing, shown.width() * shown.height() * 98 / 100);
}

} // namespace
