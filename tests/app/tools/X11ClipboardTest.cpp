#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "toolkit/QtDesktop.h"
#include "toolkit/ShapeControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Exchanges with another program through the real X clipboard: xclip reads what we copy and offers what
// we paste.
namespace {

// Runs a command while our event loop goes on serving the clipboard to it.
QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
    return process.readAllStandardOutput();
}

void send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

class X11Clipboard : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip is not installed";
        form = std::make_unique<TForm1>(desktop);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QApplication::processEvents();
        QImage colours(481, 505, QImage::Format_RGB32);
        for (int y = 0; y < 505; ++y)
            for (int x = 0; x < 481; ++x)
                colours.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        Canvas canvas = form->page.canvas();
        canvas.setCopyMode(CopyMode::SourceCopy);
        canvas.draw(0, 0, colours);
    }
    const QImage& page() const { return std::get<Bitmap>(form->page.picture()).image; }

    QtDesktop desktop;
    std::unique_ptr<TForm1> form;
};

TEST_F(X11Clipboard, AnotherProgramReadsTheCopiedPixels) {
    send(form->pic, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    send(form->pic, QEvent::MouseMove, {60, 50}, Qt::NoButton, Qt::LeftButton);
    send(form->pic, QEvent::MouseButtonRelease, {60, 50}, Qt::LeftButton, Qt::NoButton);
    form->comcopy->click();
    const QStringList targets =
        QString::fromLatin1(run(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "TARGETS", "-o"}))
            .split(u'\n');
    EXPECT_TRUE(targets.contains(QStringLiteral("image/png")));
    EXPECT_TRUE(targets.contains(QStringLiteral("image/bmp")));
    const QByteArray png = run(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    const QImage read = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(read, page().copy(10, 20, 50, 30));
}

TEST_F(X11Clipboard, TheCopyIsLetGoOnceAnotherProgramTakesTheClipboard) {
    send(form->pic, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    send(form->pic, QEvent::MouseMove, {60, 50}, Qt::NoButton, Qt::LeftButton);
    send(form->pic, QEvent::MouseButtonRelease, {60, 50}, Qt::LeftButton, Qt::NoButton);
    form->comcopy->click();
    ASSERT_FALSE(form->state.copied.isNull()); // kept while it is on the clipboard
    run(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", "/dev/null"}); // xclip takes it
    QElapsedTimer timer;
    timer.start();
    while (!form->state.copied.isNull() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(form->state.copied.isNull());
}

TEST_F(X11Clipboard, APictureAnotherProgramOffersPastesWithItsPixels) {
    QImage offered(30, 20, QImage::Format_ARGB32);
    offered.fill(qRgba(10, 200, 30, 255));
    offered.setPixel(3, 3, qRgba(0, 0, 0, 0)); // transparent: flattened onto white
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("offered.png"));
    offered.save(file);
    desktop.putClipboardImage(QImage()); // nothing of ours is left there
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-i", file});
    xclip.waitForStarted();
    // xclip serves the clipboard in the background once it owns it; wait until we see its picture.
    QElapsedTimer timer;
    timer.start();
    while ((!desktop.clipboardImage() || desktop.clipboardImage()->size() != offered.size()) &&
           timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    form->compast->click();
    EXPECT_EQ(page().pixel(0, 0), qRgb(10, 200, 30));
    EXPECT_EQ(page().pixel(29, 19), qRgb(10, 200, 30));
    EXPECT_EQ(page().pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(page().pixel(30, 0), qRgb(30, 0, 30)); // beyond the picture the page is as it was
    run(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", "/dev/null"}); // let xclip go
    xclip.waitForFinished(5000);
}

} // namespace
