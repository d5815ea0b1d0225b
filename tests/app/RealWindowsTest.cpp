#include "app/Form1.h"
#include "app/Maker.h"
#include "app/files/PicturePreview.h"
#include "support/PreviewRead.h"
#include "toolkit/MessageBoxFlags.h"
#include "toolkit/QtDesktop.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Readable texts in the failure reports.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The program's real boxes, dialogs and windows in the X server, as the window manager sees them.
namespace {

// The title of a window's platform window, read by another program.
QString platformTitle(const QWidget& window) {
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // the title as it is
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_NAME")});
    xprop.waitForFinished(10000);
    const QString said = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = said.indexOf(u'"'), last = said.lastIndexOf(u'"');
    return first >= 0 && last > first ? said.mid(first + 1, last - first - 1) : QString();
}

// Runs `show`, which shows a modal window and waits until it closes; once the window shows, gives it to
// `look` and closes it. Returns its platform window's title.
QString titleOfModal(const std::function<void()>& show, const std::function<void(QWidget&)>& look = {}) {
    QString title;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible())
            return;
        title = platformTitle(*shown);
        if (title.isEmpty())
            return;
        poll.stop();
        if (look)
            look(*shown);
        shown->close();
    });
    poll.start();
    show();
    return title;
}

class RealWindows : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            GTEST_SKIP() << "xprop is not installed";
        form = std::make_unique<TForm1>(desktop);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QApplication::processEvents();
    }

    QtDesktop desktop;
    std::unique_ptr<TForm1> form;
};

TEST_F(RealWindows, EachWindowShowsExactlyItsOwnCaption) {
    EXPECT_EQ(platformTitle(*form), QStringLiteral("Valdrine"));
    EXPECT_EQ(titleOfModal([&] { form->comquitClick(); }), QStringLiteral("Fin d'utilisation"));
    EXPECT_TRUE(form->isVisible()); // closing the question is no answer
    EXPECT_EQ(titleOfModal([&] { form->comaboutClick(); }), QStringLiteral("Copyright"));
    EXPECT_EQ(titleOfModal([&] { form->showFailure("Image bitmap incorrecte"); }),
              QStringLiteral("Valdrine"));
    EXPECT_EQ(titleOfModal([&] { form->comopenClick(); }), QStringLiteral("Ouvrir"));
    EXPECT_EQ(titleOfModal([&] { form->comsaveClick(); }), QStringLiteral("Enregistrer sous"));

    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("rouge.bmp"));
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    PicturePreview preview(desktop, form.get());
    showRead(preview, picture);
    EXPECT_EQ(titleOfModal([&] { preview.openEnlarged(); }), QStringLiteral("Pr\u00e9visualiser"));
}

TEST_F(RealWindows, TheAboutBoxShowsItsOneLineOnOneLine) {
    const QString notice = QString::fromUtf8(Maker::abouttext);
    int lines = 0;
    titleOfModal([&] { form->comaboutClick(); },
                 [&](QWidget& box) {
                     const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                     ASSERT_TRUE(label);
                     EXPECT_EQ(QString(label->text()).replace(QChar::Nbsp, u' '), notice);
                     lines = label->height() / label->fontMetrics().lineSpacing();
                 });
    EXPECT_EQ(lines, 1);
}

} // namespace
