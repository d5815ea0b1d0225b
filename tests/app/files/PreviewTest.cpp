#include "app/files/PictureDialog.h"
#include "app/files/PicturePreview.h"
#include "app/files/PreviewArea.h"
#include "app/files/PreviewWindow.h"
#include "model/FileFixtures.h"
#include "model/FileSave.h"
#include "support/Eventually.h"
#include "support/PreviewRead.h"
#include "support/ScriptedDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using namespace FileFixtures;

struct CaptionCase {
    const char* row;
    const char* name;   // in a fresh folder
    QByteArray content; // what the file holds
    bool make;
    const char* caption; // the caption line afterwards
    QSize picture;       // the preview's picture, or -1 x -1 for none
    bool enlargeable;    // the button enabled
};

TEST(Preview, ShowsTheSizeOfAPictureItCanLoadAndImageOtherwiseWithoutAnyMessage) {
    const QByteArray wrongSignature = QByteArray("XM") + QByteArray(60, '\0');
    const CaptionCase cases[] = {
        {"bitmap", "photo.BMP", contentOf("page-100x50.bmp"), true, " (100x50)", {100, 50}, true},
        {"palette bitmap", "p.bmp", contentOf("palette-37x21.bmp"), true, " (37x21)", {37, 21}, true},
        {"empty bitmap", "vide.bmp", {}, true, " (0x0)", {0, 0}, false}, // nothing to enlarge
        {"not a bitmap", "faux.bmp", wrongSignature, true, "Image :", {-1, -1}, false},
        {"cut short", "court.bmp", bytes({'B', 'M', 1}), true, "Image :", {-1, -1}, false},
        {"unknown extension", "notes.txt", contentOf("page-100x50.bmp"), true, "Image :", {-1, -1}, false},
        {"bad icon", "i.ico", bytes({0, 0, 7, 0}), true, "Image :", {-1, -1}, false},
        {"missing", "absent.bmp", {}, false, "Image :", {-1, -1}, false},
        {"folder", "dossier.bmp", {}, false, "Image :", {-1, -1}, false},
#ifndef _WIN32 // a Windows folder holds neither a named pipe nor a device
        {"named pipe", "tube.bmp", {}, false, "Image :", {-1, -1}, false},
        {"link to a device without end", "zero.bmp", {}, false, "Image :", {-1, -1}, false},
#endif
    };
    ScriptedDesktop desktop;
    PicturePreview preview(desktop, nullptr);
    EXPECT_EQ(preview.captionLine()->text(), QString());
    EXPECT_FALSE(preview.button()->isEnabled());
    for (const CaptionCase& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        if (c.make)
            writeContent(file, c.content);
        else if (std::string_view(c.row) == "folder")
            QDir().mkdir(file);
#ifndef _WIN32
        else if (std::string_view(c.row) == "named pipe")
            mkfifo(QFile::encodeName(file).constData(), 0600); // with no writer: a read would wait forever
        else if (std::string_view(c.row) == "link to a device without end")
            QFile::link(QStringLiteral("/dev/zero"), file);
#endif
        // Each case follows a good one, so that every change of state shows.
        showRead(preview, path("page-100x50.bmp"));
        showRead(preview, file);
        EXPECT_EQ(preview.captionLine()->text(), QString::fromLatin1(c.caption)) << c.row;
        const bool shown = c.picture.width() >= 0;
        EXPECT_EQ(preview.button()->isEnabled(), c.enlargeable) << c.row;
        ASSERT_EQ(preview.picture().has_value(), shown) << c.row;
        if (shown) {
            EXPECT_EQ(preview.picture()->size(), c.picture) << c.row;
        }
    }
    EXPECT_TRUE(desktop.boxes.empty());
}

// The file confirmed is read again by the opener: the hidden dialog keeps no copy of its picture, which
// would stay beside the page as large as it, nor its window's backing store.
TEST(Preview, AConfirmedChoiceLeavesNoPictureNorWindowInTheDialog) {
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("photo.bmp"));
    QFile::copy(path("page-100x50.bmp"), good);
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, nullptr);
    PicturePreview& preview = *dialog.preview();
    desktop.dialogAnswer = [&](QDialog&) {
        dialog.show();
        dialog.selectFile(good);
        QElapsedTimer timer;
        timer.start();
        while (!preview.picture() && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(preview.picture().has_value());
        dialog.hide();
        return true;
    };
    ASSERT_TRUE(dialog.run());
    EXPECT_EQ(dialog.fileName(), good);
    EXPECT_FALSE(preview.picture().has_value());
    EXPECT_EQ(dialog.windowHandle(), nullptr);
}

TEST(Preview, TheDialogsSelectionLoadsThePreviewAndEachShowingStartsEmpty) {
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("photo.bmp"));
    QFile::copy(path("page-100x50.bmp"), good);
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, nullptr);
    PicturePreview& preview = *dialog.preview();
    desktop.dialogAnswer = [&](QDialog&) {
        EXPECT_FALSE(preview.picture().has_value());
        dialog.show();
        dialog.selectFile(good);
        QElapsedTimer timer;
        timer.start();
        while (!preview.picture() && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(preview.captionLine()->text(), QStringLiteral(" (100x50)"));
        dialog.hide();
        return false;
    };
    dialog.run();
    ASSERT_TRUE(preview.picture().has_value());
    // Shown again: the picture is gone, the caption line and the button are as the selection left them.
    desktop.dialogAnswer = [&](QDialog&) {
        EXPECT_FALSE(preview.picture().has_value());
        EXPECT_EQ(preview.captionLine()->text(), QStringLiteral(" (100x50)"));
        EXPECT_TRUE(preview.button()->isEnabled());
        return false;
    };
    dialog.run();
}

// A 24-bit bitmap of `width` x `height` black pixels, the pixels a hole in the file: large to decode, yet
// quick to make and light on the disk.
void writeLargeBitmap(const QString& file, int width, int height) {
    const quint32 rowBytes = (quint32(width) * 3 + 3) & ~3u;
    QByteArray header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    qToLittleEndian<quint32>(54 + rowBytes * quint32(height), header.data() + 2);
    qToLittleEndian<quint32>(54, header.data() + 10);
    qToLittleEndian<quint32>(40, header.data() + 14);
    qToLittleEndian<qint32>(width, header.data() + 18);
    qToLittleEndian<qint32>(height, header.data() + 22);
    qToLittleEndian<quint16>(1, header.data() + 26);
    qToLittleEndian<quint16>(24, header.data() + 28);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(header), header.size());
    ASSERT_TRUE(out.resize(54 + qint64(rowBytes) * height));
}

// The bytes this process has read so far, by all its threads.
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// Three selections in a row: the first is being read when the others are made, the second is never read,
// and only the last one's picture and caption are ever shown.
TEST(Preview, OnlyThePictureOfTheLastSelectionIsShown) {
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("grand.bmp"));
    writeLargeBitmap(large, 6000, 4000);
    ScriptedDesktop desktop;
    PicturePreview preview(desktop, nullptr);
    // What the caption line says at each turn of the event loop.
    QStringList captions{preview.captionLine()->text()};
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (captions.constLast() != preview.captionLine()->text())
            captions << preview.captionLine()->text();
    });
    watch.start();
    const qint64 before = bytesReadSoFar();
    preview.showFile(path("page-100x50.bmp"));
    EXPECT_TRUE(preview.isReading());
    preview.showFile(large);
    preview.showFile(path("palette-37x21.bmp"));
    EXPECT_TRUE(eventually([&] { return !preview.isReading(); }));
    watch.stop();
    EXPECT_EQ(captions, QStringList({QString(), QStringLiteral(" (37x21)")}));
    ASSERT_TRUE(preview.picture().has_value());
    EXPECT_EQ(preview.picture()->size(), QSize(37, 21));
    EXPECT_LT(bytesReadSoFar() - before, 1 << 20); // not the 72 MB of the large one
    // Emptied while a picture is read: the picture stays empty, the caption as it was.
    preview.showFile(path("page-100x50.bmp"));
    preview.clearPicture();
    EXPECT_TRUE(eventually([&] { return !preview.isReading(); }));
    EXPECT_FALSE(preview.picture().has_value());
    EXPECT_EQ(preview.captionLine()->text(), QStringLiteral(" (37x21)"));
}

// A name confirmed while its preview is read is no longer open for it: on Windows a file open for reading
// cannot be replaced, so saving over it would fail.
TEST(Preview, AConfirmedFileIsSavedOverWhileItsPreviewWasBeingRead) {
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("grand.bmp"));
    writeLargeBitmap(large, 6000, 4000);
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Save, desktop, nullptr);
    bool confirmedWhileRead = false;
    desktop.dialogAnswer = [&](QDialog&) {
        dialog.show();
        dialog.selectFile(large);
        confirmedWhileRead = eventually([&] { return dialog.preview()->isReading(); });
        return true;
    };
    ASSERT_TRUE(dialog.run());
    EXPECT_TRUE(confirmedWhileRead);
    ASSERT_EQ(dialog.fileName(), large);
    const std::uint8_t content[] = {'B', 'M'};
    EXPECT_NO_THROW(saveFileContent(large, content));
    EXPECT_EQ(contentOf(large), QByteArray("BM"));
}

// Selecting a large picture in the dialog: its event loop goes on (a timer fires) while the picture is
// read, then the caption and the picture show.
TEST(Preview, TheDialogGoesOnWhileALargePictureIsRead) {
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("grand.bmp"));
    writeLargeBitmap(large, 6000, 4000);
    ScriptedDesktop desktop;
    PictureDialog dialog(PictureDialog::Purpose::Open, desktop, nullptr);
    PicturePreview& preview = *dialog.preview();
    int firedWhileReading = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { firedWhileReading += preview.isReading(); });
    desktop.dialogAnswer = [&](QDialog&) {
        dialog.show();
        timer.start();
        dialog.selectFile(large);
        EXPECT_TRUE(eventually([&] { return preview.picture().has_value(); }));
        timer.stop();
        dialog.hide();
        return false;
    };
    dialog.run();
    EXPECT_GT(firedWhileReading, 0);
    EXPECT_EQ(preview.captionLine()->text(), QStringLiteral(" (6000x4000)"));
    EXPECT_TRUE(preview.button()->isEnabled());
}

struct PlacementCase {
    QSize picture;
    QRect expected; // in an area of 150 x 100 at (2, 2)
};

TEST(PreviewArea, PlacesAPictureCentredWhenItFitsElseScaledFromTheCorner) {
    const QRect area(2, 2, 150, 100);
    const PlacementCase cases[] = {
        {{100, 50}, {27, 27, 100, 50}}, {{150, 100}, {2, 2, 150, 100}}, {{1, 1}, {76, 51, 1, 1}},
        {{151, 10}, {2, 2, 150, 10}},   // wider than tall: to the width, 9.93 rounds to 10
        {{300, 250}, {2, 2, 150, 125}}, // to the width even if it then reaches below
        {{40, 200}, {2, 2, 20, 100}},   // taller than wide: to the height
        {{200, 200}, {2, 2, 100, 100}}, // as wide as tall: to the height
        {{3, 1000}, {2, 2, 0, 100}},    // 0.3 rounds to 0
        {{7, 1000}, {2, 2, 1, 100}},    // 0.7 rounds to 1
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(PreviewArea::placement(c.picture, area), c.expected)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(PreviewArea, PaintsEmptyOrThePicture) {
    PreviewArea area;
    area.resize(120, 90);
    const QRgb background = area.palette().window().color().rgb();
    const auto inner = [&](const QImage& shot) {
        QList<QRgb> colours;
        for (int y = 10; y < 80; ++y)
            for (int x = 10; x < 110; ++x)
                if (!colours.contains(shot.pixel(x, y)))
                    colours << shot.pixel(x, y);
        return colours;
    };
    // "(vide)": text drawn in the middle of the background.
    QImage shot = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(15, 15), background);
    EXPECT_GT(inner(shot).size(), 1);
    // A picture that fits, centred at its natural size.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    area.setPicture(red);
    shot = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect placed = PreviewArea::placement(red.size(), area.contentsRect());
    EXPECT_EQ(shot.pixel(placed.center()), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(placed.left() - 1, placed.center().y()), background);
    EXPECT_EQ(inner(shot).size(), 2); // background and the picture: no "(vide)"
    // An empty bitmap shows "(vide)", as no picture does.
    area.setPicture(std::nullopt);
    const QImage none = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
    area.setPicture(QImage());
    EXPECT_EQ(area.grab().toImage().convertToFormat(QImage::Format_RGB32), none);
}

TEST(Preview, TheButtonAndADoubleClickOpenTheEnlargedViewAtNaturalSize) {
    ScriptedDesktop desktop;
    PicturePreview preview(desktop, nullptr);
    showRead(preview, path("page-100x50.bmp"));
    int opened = 0;
    desktop.dialogAnswer = [&](QDialog& shown) {
        ++opened;
        auto* window = dynamic_cast<PreviewWindow*>(&shown);
        EXPECT_TRUE(window);
        if (!window)
            return false;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Pr\u00e9visualiser"));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
        EXPECT_TRUE(window->isModal());
        window->show();
        QApplication::processEvents();
        EXPECT_EQ(window->pictureRect().size(), QSize(100, 50));
        const QRect outer = window->frameGeometry(), screen = window->screen()->availableGeometry();
        EXPECT_LE(std::abs(outer.center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(outer.center().y() - screen.center().y()), 1);
        // Stretched when resized.
        window->resize(312, 212);
        QApplication::processEvents();
        EXPECT_EQ(window->pictureRect(), QRect(6, 6, 300, 200));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &escape);
        EXPECT_FALSE(window->isVisible());
        return false;
    };
    preview.button()->click();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview.area(), &twice);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST(Preview, AnEmptyBitmapOpensNoEnlargedView) {
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("vide.bmp"));
    writeContent(empty, {});
    ScriptedDesktop desktop;
    PicturePreview preview(desktop, nullptr);
    int opened = 0;
    desktop.dialogAnswer = [&](QDialog&) {
        ++opened;
        return false;
    };
    showRead(preview, empty);
    preview.button()->click();
    preview.openEnlarged(); // a double click on the framed area
    // Shown again after a picture: the button is as that selection left it, the picture empty.
    showRead(preview, path("page-100x50.bmp"));
    preview.clearPicture();
    preview.openEnlarged();
    EXPECT_EQ(opened, 0);
}

} // namespace
