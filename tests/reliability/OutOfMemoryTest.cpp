// Memory refused part way through a command: the failure box says "Mémoire insuffisante.", and a drawing
// whose undo copy cannot be made leaves the page as it was. The refusal is real: a child process whose
// address space is held a little above what it uses, so that one more page-sized block is refused.
#include "../metafile/EmfBuilder.h"
#ifndef _WIN32
#include "ChildProcess.h"
#endif
#include "SaveSupport.h"
#include "app/files/PicturePreview.h"
#include "support/PreviewRead.h"
#include "support/ScriptedDesktop.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using namespace SaveSupport;

// The process's address space now, from /proc/self/statm (its first field, in pages).
#ifndef _WIN32
rlim_t addressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Holds the address space to what is in use plus `headroom` bytes; false when that cannot be done.
bool limitAddressSpace(rlim_t headroom) {
    const rlim_t inUse = addressSpaceInUse();
    rlimit limit{};
    if (inUse == 0 || getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = inUse + headroom;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

bool liftAddressSpaceLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
#endif

TEST(OutOfMemory, AClearWhoseUndoCopyCannotBeMadeFailsAndLeavesThePage) {
#ifdef _WIN32
    GTEST_SKIP() << "an address-space limit (setrlimit) in a forked child: POSIX; Windows has neither";
#else
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space limit stops it";
#endif
    FormDriver driver;
    TForm1& form = *driver.form;
    // A 4096 x 4096 page (64 MiB) in red, held by the undo snapshot as a fragment pick-up does.
    QImage red(4096, 4096, QImage::Format_RGB32);
    red.fill(Qt::red);
    form.page.replace(Bitmap{red, {}});
    form.page.takeSnapshot();

    const std::string result = runInChild([&] {
        if (!limitAddressSpace(16 << 20))
            return std::string("no address-space limit");
        form.comcls->click(); // "Effacer" draws over the whole page: its copy is refused
        const QStringList refused = takeBoxes(driver);
        const bool unchanged = driver.pageImage() == red;
        if (!liftAddressSpaceLimit())
            return std::string("limit not lifted");
        form.comcls->click();
        const QStringList afterwards = takeBoxes(driver);
        const bool cleared = driver.pageImage().pixel(100, 100) == 0xFFFFFFFFu;
        form.comannul->click();
        const bool undone = driver.pageImage() == red;
        return refused.join(u'|').toStdString() + (unchanged ? " unchanged" : " changed") + " / " +
               afterwards.join(u'|').toStdString() + (cleared ? "cleared" : "not cleared") +
               (undone ? " undone" : " not undone");
    });
    EXPECT_EQ(result, "M\u00e9moire insuffisante. unchanged / cleared undone");
#endif
}

// A large paste keeps for undo the tiles it covers of more than one colour. It first asks for room for all
// of them, its pixels read once as it draws; where memory refuses that, it reads ahead for the room that
// those tiles need and pastes if memory gives that, else fails with "Mémoire insuffisante." and leaves the
// page. Either way undo gives back the page.
TEST(OutOfMemory, ALargePasteWhoseUndoRoomIsRefusedKeepsOnlyWhatItNeedsOrLeavesThePage) {
#ifdef _WIN32
    GTEST_SKIP() << "an address-space limit (setrlimit) in a forked child: POSIX; Windows has neither";
#else
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space limit stops it";
#endif
    const struct {
        const char* page;
        QRect mixed; // the part of the page of more than one colour: its tiles are kept
        const char* outcome;
    } rows[] = {{"white but for a corner", {0, 0, 300, 200}, " pasted undone"},
                {"all of many colours", {0, 0, 4096, 4096}, "M\u00e9moire insuffisante. unchanged"}};
    // 62 MiB to paste: room for all the tiles it covers is more than the 16 MiB left.
    QImage pasted(4000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < pasted.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(pasted.scanLine(y));
        for (int x = 0; x < pasted.width(); ++x)
            row[x] = 0xFF000000u | QRgb(x * 7 + y * 13);
    }
    for (const auto& row : rows) {
        FormDriver driver;
        TForm1& form = *driver.form;
        QImage page(4096, 4096, QImage::Format_RGB32); // 64 MiB, held by the undo snapshot
        page.fill(Qt::white);
        for (int y = row.mixed.top(); y <= row.mixed.bottom(); ++y)
            for (int x = row.mixed.left(); x <= row.mixed.right(); ++x)
                reinterpret_cast<QRgb*>(page.scanLine(y))[x] = 0xFF000000u | QRgb(x ^ (y << 8));
        form.page.replace(Bitmap{page.copy(), {}}); // its own pixels, which the paste need not copy first
        form.page.takeSnapshot();
        driver.desktop.clipboard = pasted;

        const std::string result = runInChild([&] {
            if (!limitAddressSpace(16 << 20))
                return std::string("no address-space limit");
            form.compast->click();
            const QStringList boxes = takeBoxes(driver);
            const bool unchanged = driver.pageImage() == page;
            bool drawn = true; // compared in place: the limit leaves no room for a copy
            for (int y = 0; y < pasted.height() && drawn; ++y)
                drawn = std::memcmp(driver.pageImage().constScanLine(y), pasted.constScanLine(y),
                                    std::size_t(pasted.width()) * sizeof(QRgb)) == 0;
            form.comannul->click();
            const bool undone = driver.pageImage() == page;
            return boxes.join(u'|').toStdString() + (unchanged ? " unchanged" : "") +
                   (drawn ? " pasted" : "") + (undone && !unchanged ? " undone" : "");
        });
        EXPECT_EQ(result, row.outcome) << row.page;
    }
#endif
}

// A picture of another format drawn on the page (a paste from another program, whose image is not the
// page's format) is converted first; where memory refuses the conversion, the drawing fails with
// "Mémoire insuffisante." and leaves the page, instead of reading through the null image Qt returns.
TEST(OutOfMemory, APictureWhoseConversionCannotBeMadeFailsAndLeavesThePage) {
#ifdef _WIN32
    GTEST_SKIP() << "an address-space limit (setrlimit) in a forked child: POSIX; Windows has neither";
#else
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space limit stops it";
#endif
    FormDriver driver;
    TForm1& form = *driver.form;
    const QImage before = driver.pageImage().copy();
    QImage pasted(4096, 4096, QImage::Format_ARGB32); // 64 MiB to convert
    pasted.fill(Qt::black);

    const std::string result = runInChild([&] {
        if (!limitAddressSpace(16 << 20))
            return std::string("no address-space limit");
        std::string outcome = "drawn";
        try {
            form.page.canvas().draw(0, 0, pasted);
        } catch (const std::bad_alloc&) {
            outcome = "refused";
        }
        return outcome + (driver.pageImage() == before ? " unchanged" : " changed");
    });
    EXPECT_EQ(result, "refused unchanged");
#endif
}

// Selecting a file whose picture memory refuses shows "Image :" and "(vide)" in the preview, as any
// file it cannot show, instead of ending the program from inside the dialog; and so does a selection for
// whose reading thread memory refuses a stack.
TEST(OutOfMemory, APreviewWhosePictureCannotBeMadeShowsNone) {
#ifdef _WIN32
    GTEST_SKIP() << "an address-space limit (setrlimit) in a forked child: POSIX; Windows has neither";
#else
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space limit stops it";
#endif
    const QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("grand.emf"));
    const std::vector<std::uint8_t> emf = EmfBuilder(8192, 8192).bytes(); // a 256 MiB picture
    ASSERT_TRUE(
        writeContent(large, QByteArray(reinterpret_cast<const char*>(emf.data()), qsizetype(emf.size()))));
    const struct {
        const char* refused;
        rlim_t headroom;
    } rows[] = {{"the picture", 64 << 20}, {"the thread's stack", 2 << 20}};
    for (const auto& row : rows) {
        ScriptedDesktop desktop;
        PicturePreview preview(desktop, nullptr);
        const std::string result = runInChild([&] {
            if (!limitAddressSpace(row.headroom))
                return std::string("no address-space limit");
            showRead(preview, large);
            return preview.captionLine()->text().toStdString() + (preview.picture() ? " picture" : " none");
        });
        EXPECT_EQ(result, "Image : none") << row.refused;
    }
#endif
}

} // namespace
