// Links that another user planted in a shared folder (sticky, writable by all, as the system's temporary
// folder is) never steer a save, whether or not the system's own protection of such links is on: the save
// follows a link there only when it belongs to the saver or to the folder's owner.
#ifndef _WIN32
#include "AsUser.h"
#endif
#include "SaveSupport.h"
#include "model/PictureFile.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace SaveSupport;

#ifndef _WIN32
const Account root{};
const Account daemonUser{1, 1};

struct LinkCase {
    const char* row;
    As saver;
    mode_t sharedMode; // of the folder that holds the link, root's
    Account linkOwner;
    bool targetExists;   // the link leads to the saver's file, else to a name with no file
    bool folderOnTheWay; // the link names a folder on the way to the file, not the file
    bool followed;
};

std::vector<LinkCase> linkCases() {
    const Account user = nobody();
    return {
        {"another user's link to root's file", As::Root, 01777, user, true, false, false},
        {"another user's link to nowhere", As::Root, 01777, user, false, false, false},
        {"another user's link to a folder on the way", As::Root, 01777, user, true, true, false},
        {"a third user's link, saved by a user", As::Nobody, 01777, daemonUser, true, false, false},
        {"a third user's link to nowhere, saved by a user", As::Nobody, 01777, daemonUser, false, false,
         false},
        {"root's own link", As::Root, 01777, root, true, false, true},
        {"root's own link to nowhere", As::Root, 01777, root, false, false, true},
        {"one's own link", As::Nobody, 01777, user, true, false, true},
        {"the folder owner's link", As::Nobody, 01777, root, true, false, true},
        {"the folder owner's link to a folder on the way", As::Nobody, 01777, root, true, true, true},
        {"another user's link in a folder without the sticky bit", As::Root, 0777, user, true, false, true},
        {"another user's link in a sticky folder that others may not write", As::Root, 01775, user, true,
         false, true},
    };
}

QImage picture() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, x * 3 / 4, qRgb(0, 0, 0));
    return image;
}
#endif

TEST(SharedFolderLinks, ALinkPlantedByAnotherUserIsNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "sticky shared folders and other users' symbolic links: POSIX; Windows has neither";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make other users' links and to act as another user";
    const Bitmap page{picture(), {}};
    for (const LinkCase& c : linkCases()) {
        SCOPED_TRACE(std::string(c.row) + " (saved by " + nameOf(c.saver) + ")");
        QTemporaryDir temporary;
        ASSERT_EQ(chmod(name(temporary.path()), 0755), 0);
        const Account saver = c.saver == As::Root ? root : nobody();
        // The saver's own folder and file, which the link leads to.
        const QString own = temporary.filePath(QStringLiteral("propre"));
        const QString target = own + QStringLiteral("/dessin.bmp");
        ASSERT_TRUE(QDir().mkdir(own));
        ASSERT_EQ(chown(name(own), saver.uid, saver.gid), 0);
        if (c.targetExists) {
            ASSERT_TRUE(writeContent(target, oldBytes()));
            ASSERT_EQ(chown(name(target), saver.uid, saver.gid), 0);
        }
        const QString shared = temporary.filePath(QStringLiteral("partage"));
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(chmod(name(shared), c.sharedMode), 0);
        const QString link =
            shared + (c.folderOnTheWay ? QStringLiteral("/sous") : QStringLiteral("/dessin.bmp"));
        ASSERT_EQ(symlink(name(c.folderOnTheWay ? own : target), name(link)), 0);
        ASSERT_EQ(lchown(name(link), c.linkOwner.uid, c.linkOwner.gid), 0);
        const QString saved = c.folderOnTheWay ? link + QStringLiteral("/dessin.bmp") : link;
        const QByteArray newBytes = PictureFile::bytes(page, saved);

        const std::string outcome =
            runAs(c.saver, [&] { return outcomeOf([&] { PictureFile::write(page, saved); }); });

        EXPECT_EQ(outcome,
                  c.followed ? "done" : "Impossible de cr\u00e9er le fichier " + saved.toStdString());
        if (c.followed)
            EXPECT_EQ(contentOf(target), newBytes);
        else if (c.targetExists)
            EXPECT_EQ(contentOf(target), oldBytes());
        else
            EXPECT_FALSE(QFileInfo::exists(target)) << "a file was made where the link pointed";
        struct stat status {};
        ASSERT_EQ(lstat(name(link), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
        EXPECT_EQ(entriesOf(own),
                  c.followed || c.targetExists ? QStringList{QStringLiteral("dessin.bmp")} : QStringList());
        EXPECT_EQ(entriesOf(shared), QStringList{link.section(u'/', -1)});
    }
#endif
}

} // namespace
