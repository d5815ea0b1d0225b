#include "app/files/PictureDialog.h"
#include "metafile/CostlyFiles.h"
#include "model/BitmapFile.h"
#include "model/FileFixtures.h"
#include "support/FormDriver.h"
#include "toolkit/MessageBoxFlags.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace FileFixtures;

// Answers the next dialog with `file` (and the file type `type`), or cancels it for an empty name; the
// dialog answered is noted.
void answer(FormDriver& driver, const QString& file, int type = 0, QDialog** answered = nullptr) {
    driver.desktop.dialogAnswer = [file, type, answered](QDialog& shown) {
        auto& dialog = dynamic_cast<PictureDialog&>(shown);
        if (answered)
            *answered = &dialog;
        if (file.isEmpty())
            return false;
        // As the user types it, the full name.
        dialog.selectNameFilter(dialog.nameFilters().value(type));
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
        return true;
    };
}

QStringList boxTexts(const FormDriver& driver) {
    QStringList texts;
    for (const ScriptedDesktop::Box& box : driver.desktop.boxes)
        texts << box.text;
    return texts;
}

TEST(Open, ABitmapReplacesThePageAtItsSizeWithAFreshDrawingState) {
    FormDriver driver;
    TForm1& form = *driver.form;
    form.page.canvas().setPenColor(Qt::white); // as the eraser leaves it
    form.page.canvas().setCopyMode(CopyMode::And);
    const QPoint corner = form.pic->pos(); // stays where it is
    answer(driver, path("page-100x50.bmp"));
    form.comopen->click();
    EXPECT_EQ(boxTexts(driver), QStringList());
    EXPECT_EQ(driver.pageImage(), QImage(path("page-100x50.bmp")).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(form.pic->geometry(), QRect(corner, QSize(100, 50)));
    EXPECT_EQ(form.page.state().penColor, QColor(Qt::black));
    EXPECT_EQ(form.page.state().copyMode, CopyMode::SourceCopy);
    EXPECT_FALSE(form.page.holdsSnapshot()); // no snapshot taken
    EXPECT_FALSE(form.scroller->horizontalScrollBar()->isVisible());

    // Clearing now draws the frame in black again.
    form.comcls->click();
    EXPECT_EQ(driver.pageImage().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(driver.pageImage().pixel(50, 25), qRgb(255, 255, 255));
}

TEST(Open, APageLargerThanTheWindowMakesItScroll) {
    FormDriver driver;
    TForm1& form = *driver.form;
    const QPoint corner = form.pic->pos();
    answer(driver, path("page-2000x1500.bmp"));
    form.mnuouvrir->trigger();
    EXPECT_EQ(boxTexts(driver), QStringList());
    EXPECT_EQ(form.pic->geometry(), QRect(corner, QSize(2000, 1500)));
    QApplication::processEvents();
    EXPECT_TRUE(form.scroller->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(form.scroller->verticalScrollBar()->isVisible());
    // Scrolled to the end, the page's right and bottom edges show.
    EXPECT_EQ(form.scroller->horizontalScrollBar()->maximum(),
              corner.x() + 2000 - form.scroller->viewport()->width());
    EXPECT_EQ(form.scroller->verticalScrollBar()->maximum(),
              corner.y() + 1500 - form.scroller->viewport()->height());
}

TEST(Open, AnEmptyFileGivesAnEmptyPageThatKeepsTheControlsSize) {
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("vide.bmp"));
    writeContent(empty, {});
    FormDriver driver;
    TForm1& form = *driver.form;
    const QRect before = form.pic->geometry();
    ASSERT_EQ(before.size(), QSize(481, 505));
    answer(driver, empty);
    form.comopen->click();
    EXPECT_EQ(boxTexts(driver), QStringList());
    EXPECT_EQ(driver.pageImage().size(), QSize(0, 0));
    EXPECT_EQ(form.pic->geometry(), before);

    // Saved, it writes an empty file over the old one.
    const QString saved = folder.filePath(QStringLiteral("copie.bmp"));
    writeContent(saved, "ancien");
    answer(driver, saved);
    form.comsave->click();
    EXPECT_EQ(boxTexts(driver), QStringList());
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(contentOf(saved), QByteArray());
}

struct FailureCase {
    const char* name; // in a fresh folder, made with `content` unless it is "absent.bmp"
    QByteArray content;
    const char* box; // "%s" stands for the full path
};

TEST(Open, AFailureShowsItsTextAndLeavesThePageAsItWas) {
    const FailureCase cases[] = {
        {"notes.txt", contentOf("page-100x50.bmp"), "Extension de fichier graphique inconnue (.txt)"},
        {"sans-point", contentOf("page-100x50.bmp"), "Extension de fichier graphique inconnue (.)"},
        {"absent.bmp", {}, "Impossible d'ouvrir le fichier %s."},
        {"faux.bmp", QByteArray("XM") + QByteArray(60, '\0'), "Image bitmap incorrecte."},
        {"court.bmp", bytes({'B', 'M', 0x3A, 0, 0, 0}), "Erreur de lecture du flux."},
    };
    for (const FailureCase& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        if (std::string_view(c.name) != "absent.bmp")
            writeContent(file, c.content);
        FormDriver driver;
        TForm1& form = *driver.form;
        form.page.canvas().setPenColor(Qt::white);
        const QImage before = driver.pageImage();
        const QRect placed = form.pic->geometry();
        answer(driver, file);
        form.comopen->click();
        EXPECT_EQ(boxTexts(driver), QStringList(QString::fromUtf8(c.box).replace(
                                        QLatin1String("%s"), QDir::toNativeSeparators(file))))
            << c.name;
        EXPECT_EQ(driver.pageImage(), before) << c.name;
        EXPECT_EQ(form.pic->geometry(), placed) << c.name;
        EXPECT_EQ(form.page.state().penColor, QColor(Qt::white)) << c.name;
    }
}

TEST(OpenSave, ACancelledDialogChangesNothing) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("jamais.bmp"));
    FormDriver driver;
    TForm1& form = *driver.form;
    const QImage before = driver.pageImage();
    QDialog* answered = nullptr;
    for (QAction* command : {form.mnuouvrir, form.mnusauver}) {
        answered = nullptr;
        answer(driver, QString(), 0, &answered);
        command->trigger();
        EXPECT_TRUE(answered) << command->objectName().toStdString();
    }
    EXPECT_EQ(driver.pageImage(), before);
    EXPECT_EQ(boxTexts(driver), QStringList());
    EXPECT_EQ(entriesOf(folder.path()), QStringList());
    ASSERT_TRUE(form.openpic && form.savepic);
    EXPECT_EQ(form.openpic->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(form.savepic->acceptMode(), QFileDialog::AcceptSave);
}

TEST(OpenSave, EachCommandRemembersItsOwnNameAndType) {
    QTemporaryDir folder;
    const QString opened = path("palette-37x21.bmp");
    const QString saved = folder.filePath(QStringLiteral("copie.bmp"));
    FormDriver driver;
    TForm1& form = *driver.form;
    answer(driver, opened, 1);
    form.comopen->click();
    answer(driver, saved, 0);
    form.comsave->click();
    ASSERT_EQ(boxTexts(driver), QStringList());
    // The next uses propose them again, each its own.
    QStringList proposed;
    driver.desktop.dialogAnswer = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<PictureDialog&>(shown);
        proposed << dialog.selectedFiles().value(0) << dialog.selectedNameFilter();
        return false;
    };
    form.comopen->click();
    form.comsave->click();
    EXPECT_EQ(proposed, (QStringList{opened, QStringLiteral("Bitmaps (*.bmp)"), saved,
                                     QStringLiteral("Tout (*.bmp;*.ico;*.emf;*.wmf)")}));
}

TEST(Save, WritesTheBitmapInThePagesOwnKindWhateverTheName) {
    QTemporaryDir folder;
    FormDriver driver;
    TForm1& form = *driver.form;
    // A page the program made: the display's depth, 24 bits, as "dessin.wmf" too.
    for (const char* name : {"dessin.bmp", "dessin.wmf"}) {
        const QString file = folder.filePath(QString::fromLatin1(name));
        answer(driver, file, 4);
        form.comsave->click();
        const QByteArray written = contentOf(file);
        EXPECT_TRUE(written.startsWith("BM")) << name;
        EXPECT_EQ(field(written, 28, 2), 24u) << name;
        EXPECT_EQ(written, bitmapBytes(std::get<Bitmap>(form.page.picture()))) << name;
        EXPECT_EQ(QImage(file, "BMP").convertToFormat(QImage::Format_RGB32), driver.pageImage()) << name;
    }
    // A page opened from an 8-bit file keeps its depth and colour table.
    answer(driver, path("palette-37x21.bmp"));
    form.comopen->click();
    const QString copy = folder.filePath(QStringLiteral("copie-palette.bmp"));
    writeContent(copy, QByteArray(5000, 'z')); // replaced without a question
    answer(driver, copy);
    form.comsave->click();
    const QByteArray original = contentOf("palette-37x21.bmp"), written = contentOf(copy);
    EXPECT_EQ(field(written, 28, 2), 8u);
    EXPECT_EQ(written.mid(54, 6 * 4), original.mid(54, 6 * 4)); // the table
    EXPECT_EQ(QImage(copy).convertToFormat(QImage::Format_RGB32), driver.pageImage());
    EXPECT_EQ(boxTexts(driver), QStringList());
}

TEST(Save, AFileThatCannotBeMadeShowsItsTextAndChangesNothing) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("absent/dessin.bmp"));
    FormDriver driver;
    answer(driver, file);
    driver.form->comsave->click();
    EXPECT_EQ(boxTexts(driver), QStringList(QStringLiteral("Impossible de cr\u00e9er le fichier ") +
                                            QDir::toNativeSeparators(file) + u'.'));
    EXPECT_EQ(entriesOf(folder.path()), QStringList());
}

TEST(OpenSave, OpenStampSaveUnderANewNameAndImageMagickReadsTheSamePixels) {
    QTemporaryDir folder;
    FormDriver driver;
    TForm1& form = *driver.form;
    answer(driver, path("page-2000x1500.bmp"));
    form.comopen->click();
    driver.dragFragment(20, QPoint(10, 10), QPoint(300, 200)); // a benzene ring
    ASSERT_EQ(boxTexts(driver), QStringList());
    const QImage page = driver.pageImage();
    ASSERT_NE(page, QImage(path("page-2000x1500.bmp")).convertToFormat(QImage::Format_RGB32)); // stamped
    const QString file = folder.filePath(QStringLiteral("nouveau.bmp"));
    answer(driver, file);
    form.comsave->click();
    const QImage theirs = decodedByImageMagick(file);
    if (theirs.isNull())
#ifdef _WIN32
        GTEST_SKIP() << "ImageMagick is a Linux program here, which a Windows program cannot start";
#else
        GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
#endif
    EXPECT_EQ(theirs, page);
}

} // namespace

namespace {

// 200 rectangles over a frame of 1024 pixels combined with the screen by XOR: past the work of a picture
// of that size, which draws 85 of them. Two of them draw in full.
QByteArray xorRectangles(int count) {
    const CostlyFiles::Bytes bytes = CostlyFiles::xorRectangles(1024, count);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

TEST(Open, AMetafileDrawnInPartIsShownWithABoxThatSaysSoAndSavedWhole) {
    struct Row {
        int rectangles;
        QStringList boxes;
    } const rows[] = {
        {2, {}},
        {200,
         {QStringLiteral("MetaFichier trop long \u00e0 dessiner : seule une partie en est affich\u00e9e")}},
    };
    for (const Row& row : rows) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("croisements.emf"));
        writeContent(file, xorRectangles(row.rectangles));
        FormDriver driver;
        TForm1& form = *driver.form;
        answer(driver, file);
        form.comopen->click();
        EXPECT_EQ(boxTexts(driver), row.boxes) << row.rectangles;
        for (const ScriptedDesktop::Box& box : driver.desktop.boxes) {
            EXPECT_EQ(box.caption, QStringLiteral("Valdrine"));
            EXPECT_EQ(box.flags, MessageBoxFlags::ok | MessageBoxFlags::iconInformation);
        }
        const auto* shown = std::get_if<MetafilePicture>(&form.page.picture());
        ASSERT_NE(shown, nullptr) << row.rectangles;
        EXPECT_EQ(shown->shown.size(), QSize(1024, 1024)) << row.rectangles;

        // Saving writes every record, drawn or not.
        const QString saved = folder.filePath(QStringLiteral("copie.emf"));
        answer(driver, saved);
        form.comsave->click();
        EXPECT_EQ(contentOf(saved), contentOf(file)) << row.rectangles;
    }
}

} // namespace
