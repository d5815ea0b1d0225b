// After any failure the program goes on as before: one broken file of each kind, a missing file, an
// unknown extension and an empty clipboard each fail with their message and leave the page as it was;
// then, in the same run, stamping, erasing, copying, saving and opening again all work.
#include "SaveSupport.h"
#include "model/Fragments.h"
#include "model/PictureFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace SaveSupport;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// What the page becomes when `stamp` is stamped with AND at `at`.
QImage stamped(QImage page, const QImage& stamp, QPoint at) {
    for (int y = 0; y < stamp.height(); ++y)
        for (int x = 0; x < stamp.width(); ++x)
            if (page.rect().contains(at + QPoint(x, y)))
                page.setPixel(at + QPoint(x, y), page.pixel(at + QPoint(x, y)) & stamp.pixel(x, y));
    return page;
}

TEST(KeepsWorking, AfterAFailureOfEachKindStampingErasingCopyingAndSavingWork) {
    const QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray content; // empty: the file is not made
        QString message;    // as the box shows it; %1 is the file's full path
    } const cases[] = {
        {"broken.bmp", bytes({'B', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}),
         QStringLiteral("Image bitmap incorrecte.")},
        {"cut.bmp", bytes({'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}),
         QStringLiteral("Erreur de lecture du flux.")},
        {"broken.ico", bytes({0, 0, 2, 0, 1, 0}), QStringLiteral("Image ic\u00f4ne incorrecte.")},
        {"cut.ico", bytes({0, 0, 1}), QStringLiteral("Erreur de lecture du flux.")},
        {"broken.emf", QByteArray("not a metafile"), QStringLiteral("MetaFichier incorrect.")},
        // A placeable header whose checksum does not match.
        {"broken.wmf", bytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 100, 0, 100, 0, 96, 0, 0, 0, 0, 0,
                              0x12, 0x34, 1,    0,    9, 0, 0, 3, 0, 0, 0,   0, 0,   0, 0,  0, 0, 0, 0, 0}),
         QStringLiteral("MetaFichier incorrect.")},
        {"absent.bmp", QByteArray(), QStringLiteral("Impossible d'ouvrir le fichier %1.")},
        {"notes.txt", QByteArray("text"), QStringLiteral("Extension de fichier graphique inconnue (.txt)")},
    };

    FormDriver driver;
    TForm1& form = *driver.form;
    const QImage start = driver.pageImage().copy();
    const QRect control = form.pic->geometry();
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(writeContent(path, c.content));
        }
        answer(driver, path);
        form.comopen->click();
        const QString message =
            c.message.contains(u'%') ? c.message.arg(QDir::toNativeSeparators(path)) : c.message;
        EXPECT_EQ(takeBoxes(driver), QStringList{message}) << c.name;
        EXPECT_EQ(driver.pageImage(), start) << c.name;
        EXPECT_EQ(form.pic->geometry(), control) << c.name;
    }
    // A paste with nothing on the clipboard.
    driver.desktop.clipboard.reset();
    form.compast->click();
    EXPECT_EQ(takeBoxes(driver), QStringList{QStringLiteral("Format de Presse-papiers non support\u00e9.")});
    EXPECT_EQ(driver.pageImage(), start);

    // Stamping: the benzene ring, gripped at (10, 12), dropped at (200, 150).
    const QImage ring =
        Fragments::loadStamp(Fragments::find(20)->stampName).convertToFormat(QImage::Format_RGB32);
    driver.dragFragment(20, {10, 12}, {200, 150});
    const QImage afterStamp = stamped(start, ring, {190, 138});
    ASSERT_NE(afterStamp, start);
    EXPECT_EQ(driver.pageImage(), afterStamp);

    // Erasing: one move whitens the 10 x 10 square under the marker, across the ring.
    form.comgomme->click();
    FormDriver::press(form.pic, {200, 150});
    FormDriver::move(form.pic, {200, 150});
    FormDriver::release(form.pic, {200, 150});
    form.comgomme->click();
    QImage afterErase = afterStamp;
    for (int y = 145; y < 155; ++y)
        for (int x = 195; x < 205; ++x)
            afterErase.setPixel(x, y, 0xFFFFFFFF);
    ASSERT_NE(afterErase, afterStamp);
    EXPECT_EQ(driver.pageImage(), afterErase);

    // Copying the selection around the ring.
    FormDriver::press(form.pic, {180, 130});
    FormDriver::move(form.pic, {260, 200});
    FormDriver::release(form.pic, {260, 200});
    form.comcopy->click();
    ASSERT_TRUE(driver.desktop.clipboard);
    EXPECT_EQ(*driver.desktop.clipboard, afterErase.copy(180, 130, 80, 70));

    // Saving, then opening what was saved.
    const QString saved = folder.filePath(QStringLiteral("dessin.bmp"));
    answer(driver, saved);
    form.comsave->click();
    EXPECT_EQ(takeBoxes(driver), QStringList());
    EXPECT_EQ(contentOf(saved), PictureFile::bytes(form.page.picture(), saved));
    form.comcls->click();
    ASSERT_NE(driver.pageImage(), afterErase);
    form.comopen->click();
    EXPECT_EQ(takeBoxes(driver), QStringList());
    EXPECT_EQ(driver.pageImage(), afterErase);
    EXPECT_EQ(driver.desktop.boxes.size(), 0u);
}

} // namespace
