// Saving and opening files as the file system has them, through the program's own save and open, as root
// and as an unprivileged user: the outcome and its message, and what the user sees of the file afterwards
// (bytes, owner, group, mode, links, the folder's listing).
#ifndef _WIN32
#include "AsUser.h"
#endif
#include "SaveSupport.h"
#ifndef _WIN32
#include "SmallFileSystem.h"
#endif
#include "base/Failure.h"
#include "model/PictureFile.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#endif
#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

using namespace SaveSupport;

#ifndef _WIN32
std::string expand(const char* text, const QString& path) {
    std::string expanded = text;
    if (const auto at = expanded.find("%s"); at != std::string::npos)
        expanded.replace(at, 2, path.toStdString());
    return expanded;
}

// What the user can see of one name in a folder.
struct Seen {
    bool exists = false;
    bool link = false; // the name itself is a symbolic link
    mode_t type = 0;   // of what it names
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    ino_t inode = 0;
    off_t size = 0;
    QByteArray bytes; // of a regular file, unless it is large
    std::string attribute;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    if (!seen.exists) {
        *out << "(none)";
        return;
    }
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", unsigned(seen.mode));
    *out << (seen.link ? "link to " : "") << "type " << (seen.type >> 12) << ", mode " << mode << ", owner "
         << seen.owner << ':' << seen.group << ", " << seen.links << " links, " << seen.size << " bytes"
         << (seen.attribute.empty() ? "" : ", attribute " + seen.attribute);
}

Seen seenOf(const QString& path) {
    Seen seen;
    struct stat status {};
    if (lstat(name(path), &status) != 0)
        return seen;
    seen.link = S_ISLNK(status.st_mode);
    if (stat(name(path), &status) != 0) {
        seen.exists = true; // a link that leads nowhere
        return seen;
    }
    seen.exists = true;
    seen.type = status.st_mode & S_IFMT;
    seen.mode = status.st_mode & 07777;
    seen.owner = status.st_uid;
    seen.group = status.st_gid;
    seen.links = status.st_nlink;
    seen.inode = status.st_ino;
    seen.size = status.st_size;
    if (S_ISREG(status.st_mode)) {
        if (status.st_size < (1 << 20))
            seen.bytes = contentOf(path);
        char value[64] = {};
        if (getxattr(name(path), "user.valdrine", value, sizeof value - 1) > 0)
            seen.attribute = value;
    }
    return seen;
}

// Every name of a folder with what it shows.
std::map<QString, Seen> folderSeen(const QString& folder) {
    std::map<QString, Seen> all;
    for (const QString& entry : entriesOf(folder))
        all[entry] = seenOf(folder + u'/' + entry);
    return all;
}

bool makeFile(const QString& path, const QByteArray& bytes, mode_t mode, Account owner = {}) {
    // The mode after the owner: a change of owner clears the setgid bit.
    return writeContent(path, bytes) && chown(name(path), owner.uid, owner.gid) == 0 &&
           chmod(name(path), mode) == 0;
}

bool makeFolder(const QString& path, mode_t mode, Account owner = {}) {
    return mkdir(name(path), 0700) == 0 && chown(name(path), owner.uid, owner.gid) == 0 &&
           chmod(name(path), mode) == 0;
}

// The picture saved in every case: larger than the size limit and the small file system below.
QImage largePicture() {
    QImage image(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, x ^ y));
    return image;
}

struct SaveCase {
    const char* row;
    As as;
    // Makes the case's files in `folder` (which exists, root's, 0755) and answers the name saved to;
    // empty when the case cannot be made here.
    std::function<QString(const QString& folder)> prepare;
    const char* message; // nullptr: saved; "%s" is the full path
    rlim_t sizeLimit = RLIM_INFINITY;
    bool smallFileSystem = false;
};

const char* const cannotCreate = "Impossible de cr\u00e9er le fichier %s";
const char* const writeFailed = "Erreur d'\u00e9criture dans le flux";

// The longest name a file may have: 255 bytes.
const QString longestName = QString(251, u'a') + QStringLiteral(".bmp");

// A file of `owner`'s with `mode` named `leaf` in `folder`, which gets `folderMode` and `folderOwner`.
std::function<QString(const QString&)> fileIn(mode_t folderMode, Account folderOwner, mode_t mode,
                                              Account owner,
                                              const QString& leaf = QStringLiteral("dessin.bmp")) {
    return [=](const QString& folder) {
        const QString file = folder + u'/' + leaf;
        if (!makeFile(file, oldBytes(), mode, owner) ||
            chown(name(folder), folderOwner.uid, folderOwner.gid) != 0 ||
            chmod(name(folder), folderMode) != 0)
            return QString();
        return file;
    };
}

// `leaf` with a second name, autre.bmp, in a folder `owner` may write.
std::function<QString(const QString&)> hardLink(Account owner,
                                                const QString& leaf = QStringLiteral("dessin.bmp")) {
    return [=](const QString& folder) {
        const QString file = folder + u'/' + leaf;
        if (!makeFile(file, oldBytes(), 0644, owner) ||
            link(name(file), name(folder + QStringLiteral("/autre.bmp"))) != 0 ||
            chown(name(folder), owner.uid, owner.gid) != 0)
            return QString();
        return file;
    };
}

std::vector<SaveCase> saveCases() {
    const Account root{};
    const Account user = nobody();
    return {
        {"one's own file, replaced whole", As::Nobody, fileIn(0755, user, 0640, user), nullptr},
        {"root's own file, replaced whole", As::Root, fileIn(0755, root, 0600, root), nullptr},
        {"a read-only folder with a writable file", As::Nobody, fileIn(0555, root, 0666, root), nullptr},
        {"a read-only folder with one's own file", As::Nobody, fileIn(0555, user, 0644, user), nullptr},
        {"a sticky folder with another user's writable file", As::Nobody, fileIn(01777, root, 0666, root),
         nullptr},
        {"another user's file saved by root", As::Root, fileIn(0755, root, 0640, user), nullptr},
        {"another user's file that may not be written", As::Nobody, fileIn(01777, root, 0644, root),
         cannotCreate},
        {"one's own read-only file", As::Nobody, fileIn(0755, user, 0444, user), cannotCreate},
        {"a setgid file", As::Root, fileIn(0755, root, 02664, root), nullptr},
        {"a hard link, saved by root", As::Root, hardLink(root), nullptr},
        {"a hard link, saved by its owner", As::Nobody, hardLink(user), nullptr},
        {"a file with an extended attribute", As::Root,
         [](const QString& folder) {
             const QString file = folder + QStringLiteral("/dessin.bmp");
             if (!makeFile(file, oldBytes(), 0644) ||
                 setxattr(name(file), "user.valdrine", "garde", 5, 0) != 0)
                 return QString();
             return file;
         },
         nullptr},
        {"a symbolic link to a file", As::Nobody,
         [user](const QString& folder) {
             const QString target = folder + QStringLiteral("/cible.bmp");
             const QString link = folder + QStringLiteral("/lien.bmp");
             if (!makeFile(target, oldBytes(), 0644, user) || symlink("cible.bmp", name(link)) != 0)
                 return QString();
             return link;
         },
         nullptr},
        {"a symbolic link that leads nowhere", As::Root,
         [](const QString& folder) {
             const QString link = folder + QStringLiteral("/lien.bmp");
             return symlink("absente.bmp", name(link)) == 0 ? link : QString();
         },
         nullptr},
        {"a loop of links", As::Root,
         [](const QString& folder) {
             const QString link = folder + QStringLiteral("/boucle.bmp");
             return symlink("boucle.bmp", name(link)) == 0 ? link : QString();
         },
         cannotCreate},
        {"a named pipe, as root", As::Root,
         [](const QString& folder) {
             const QString pipe = folder + QStringLiteral("/tube.bmp");
             return mkfifo(name(pipe), 0666) == 0 ? pipe : QString();
         },
         cannotCreate},
        {"a named pipe, as its user", As::Nobody,
         [user](const QString& folder) {
             const QString pipe = folder + QStringLiteral("/tube.bmp");
             return mkfifo(name(pipe), 0666) == 0 && chown(name(pipe), user.uid, user.gid) == 0 ? pipe
                                                                                                : QString();
         },
         cannotCreate},
        {"a device", As::Root,
         [](const QString& folder) {
             const QString device = folder + QStringLiteral("/null.bmp");
             if (mknod(name(device), S_IFCHR | 0666, makedev(1, 3)) == 0)
                 return device;
             return symlink("/dev/null", name(device)) == 0 ? device : QString();
         },
         cannotCreate},
        {"a folder", As::Root,
         [](const QString& folder) {
             const QString inside = folder + QStringLiteral("/dossier.bmp");
             return makeFolder(inside, 0755) ? inside : QString();
         },
         cannotCreate},
        {"a new file in a read-only folder", As::Nobody,
         [user](const QString& folder) {
             return chown(name(folder), user.uid, user.gid) == 0 && chmod(name(folder), 0555) == 0
                        ? folder + QStringLiteral("/nouveau.bmp")
                        : QString();
         },
         cannotCreate},
        {"a new file", As::Nobody,
         [user](const QString& folder) {
             return chown(name(folder), user.uid, user.gid) == 0 ? folder + QStringLiteral("/nouveau.bmp")
                                                                 : QString();
         },
         nullptr},
        {"a new file of the longest name", As::Nobody,
         [user](const QString& folder) {
             return chown(name(folder), user.uid, user.gid) == 0 ? folder + u'/' + longestName : QString();
         },
         nullptr},
        {"one's own file of the longest name, replaced whole", As::Nobody,
         fileIn(0755, user, 0644, user, longestName), nullptr},
        {"a hard link of the longest name, written in place", As::Nobody, hardLink(user, longestName),
         nullptr},
        {"a file of the longest name in a read-only folder", As::Nobody,
         fileIn(0555, root, 0666, root, longestName), nullptr},
        {"a missing folder", As::Root,
         [](const QString& folder) { return folder + QStringLiteral("/absent/dessin.bmp"); }, cannotCreate},
        {"a file-size limit, replaced whole", As::Nobody, fileIn(0755, user, 0644, user), writeFailed,
         16 * 1024},
        {"a file-size limit, root", As::Root, fileIn(0755, root, 0644, root), writeFailed, 16 * 1024},
        {"a file-size limit, written in place", As::Nobody, hardLink(user), writeFailed, 16 * 1024},
        {"a file-size limit, through a link that leads nowhere", As::Root,
         [](const QString& folder) {
             const QString link = folder + QStringLiteral("/lien.bmp");
             return symlink("absente.bmp", name(link)) == 0 ? link : QString();
         },
         writeFailed, 16 * 1024},
        {"a file-size limit, nothing may be written", As::Root, hardLink(root), writeFailed, 0},
        {"a full file system, written in place", As::Root, hardLink(root), writeFailed, RLIM_INFINITY, true},
        {"a full file system, replaced whole", As::Root, fileIn(0755, root, 0644, root), writeFailed,
         RLIM_INFINITY, true},
        {"a full file system, another user's file", As::Nobody, fileIn(01777, root, 0666, root), writeFailed,
         RLIM_INFINITY, true},
    };
}
#endif

TEST(FilesOnDisk, SavingKeepsTheFileTheUserNamed) {
#ifdef _WIN32
    GTEST_SKIP() << "owners, modes, hard and symbolic links, extended attributes and other users: POSIX; "
                    "tests/model saves on Windows";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make other users' files and to act as another user";
    const Bitmap page{largePicture(), {}};
    const mode_t newFileMask = umask(0);
    umask(newFileMask);
    for (const SaveCase& c : saveCases()) {
        SCOPED_TRACE(std::string(c.row) + " (as " + nameOf(c.as) + ")");
        QTemporaryDir temporary;
        ASSERT_EQ(chmod(name(temporary.path()), 0755), 0);
        const QString folder = temporary.filePath(QStringLiteral("dossier"));
        ASSERT_TRUE(makeFolder(folder, 0755));
        std::optional<SmallFileSystem> small;
        if (c.smallFileSystem) {
            small.emplace(folder, 64);
            if (!small->mounted()) {
                std::printf("[ skipped: %s: %s ]\n", c.row, qPrintable(small->why()));
                continue;
            }
        }
        const QString path = c.prepare(folder);
        if (path.isEmpty()) {
            std::printf("[ skipped: %s: cannot be made here ]\n", c.row);
            continue;
        }
        const std::map<QString, Seen> before = folderSeen(folder);
        const Seen targetBefore = seenOf(path);
        const QByteArray newBytes = PictureFile::bytes(page, path);
        ASSERT_GT(newBytes.size(), 64 * 1024);

        const std::string outcome = runAs(c.as, [&] {
            if (c.sizeLimit != RLIM_INFINITY) {
                const rlimit limit{c.sizeLimit, c.sizeLimit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return std::string("setrlimit failed");
            }
            std::signal(SIGXFSZ, SIG_DFL); // as a shell leaves it: the program must not be ended by it
            return outcomeOf([&] { PictureFile::write(page, path); });
        });
        EXPECT_EQ(outcome, c.message ? expand(c.message, path) : "done");

        // The name saved to: its new bytes when saved, else as it was; its owner, group, mode and links
        // as they were (a new file is the saver's, with a new file's mode); a link stays a link.
        const Seen target = seenOf(path);
        Seen expected = targetBefore;
        if (!c.message && targetBefore.type == 0) {
            const Account saver = c.as == As::Root ? Account{} : nobody();
            expected.exists = true;
            expected.type = S_IFREG;
            expected.mode = 0666 & ~newFileMask;
            expected.owner = saver.uid;
            expected.group = saver.gid;
            expected.links = 1;
        }
        if (!c.message) {
            expected.bytes = newBytes;
            expected.size = newBytes.size();
        }
        expected.inode = target.inode; // replaced whole, a file takes a new number
        EXPECT_EQ(target, expected);

        // The rest of the folder: each other name as it was (a second name of the file shows its new
        // bytes), and no other name beside them.
        std::map<QString, Seen> after = folderSeen(folder);
        for (auto& [entry, seen] : after) {
            const auto old = before.find(entry);
            if (folder + u'/' + entry == path ||
                (old == before.end() && !c.message && seen.bytes == newBytes && targetBefore.link))
                continue; // the name saved to, or the file a link led to
            ASSERT_NE(old, before.end()) << "a new name " << entry.toStdString();
            Seen wanted = old->second;
            if (!c.message && targetBefore.exists && wanted.inode == targetBefore.inode) {
                wanted.bytes = newBytes;
                wanted.size = newBytes.size();
            }
            EXPECT_EQ(seen, wanted) << entry.toStdString();
        }
        for (const auto& [entry, seen] : before)
            EXPECT_TRUE(after.count(entry)) << entry.toStdString() << " is gone";
    }
#endif
}

// Bytes read by this process so far, as the kernel counts them.
#ifndef _WIN32
std::uint64_t bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toULongLong();
    return 0;
}

QByteArray dataFile(const char* relative) {
    QFile file(QStringLiteral(VALDRINE_TEST_DATA "/") + QString::fromLatin1(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `bytes` followed by `zeros` zero bytes that take no room on disk.
bool makeSparse(const QString& path, const QByteArray& bytes, off_t zeros) {
    return writeContent(path, bytes) && truncate(name(path), off_t(bytes.size()) + zeros) == 0;
}

struct OpenCase {
    const char* row;
    As as;
    std::function<QString(const QString& folder)> prepare;
    const char* message;    // nullptr: opens; "%s" is the full path
    std::uint64_t mostRead; // bytes the open may read
};

constexpr off_t twoGiB = off_t(2) << 30;

std::vector<OpenCase> openCases() {
    const auto sparse = [](const char* file, const char* fixture, off_t zeros) {
        return [=](const QString& folder) {
            const QString path = folder + u'/' + QString::fromLatin1(file);
            return makeSparse(path, fixture ? dataFile(fixture) : QByteArray(), zeros) ? path : QString();
        };
    };
    const auto linkTo = [](const char* file, const char* target) {
        return [=](const QString& folder) {
            const QString path = folder + u'/' + QString::fromLatin1(file);
            return symlink(target, name(path)) == 0 ? path : QString();
        };
    };
    const char* const cannotOpen = "Impossible d'ouvrir le fichier %s";
    return {
        {"a named pipe", As::Root,
         [](const QString& folder) {
             const QString pipe = folder + QStringLiteral("/tube.bmp");
             return mkfifo(name(pipe), 0666) == 0 ? pipe : QString();
         },
         cannotOpen, 4096},
        {"a link to a device without end", As::Nobody, linkTo("zero.bmp", "/dev/zero"), cannotOpen, 4096},
        {"a folder", As::Root,
         [](const QString& folder) {
             const QString inside = folder + QStringLiteral("/dossier.bmp");
             return makeFolder(inside, 0755) ? inside : QString();
         },
         cannotOpen, 4096},
        {"a loop of links", As::Root, linkTo("boucle.bmp", "boucle.bmp"), cannotOpen, 4096},
        {"another user's unreadable file", As::Nobody,
         [](const QString& folder) {
             const QString file = folder + QStringLiteral("/secret.bmp");
             return makeFile(file, dataFile("files/page-100x50.bmp"), 0600) ? file : QString();
         },
         cannotOpen, 4096},
        {"a link to a picture", As::Nobody,
         [](const QString& folder) {
             const QString target = folder + QStringLiteral("/cible.bmp");
             const QString link = folder + QStringLiteral("/lien.bmp");
             return makeFile(target, dataFile("files/page-100x50.bmp"), 0644) &&
                            symlink("cible.bmp", name(link)) == 0
                        ? link
                        : QString();
         },
         nullptr, 64 * 1024},
        {"2 GiB that are not a bitmap", As::Root, sparse("grand.bmp", nullptr, twoGiB),
         "Image bitmap incorrecte", 64 * 1024},
        {"2 GiB that are not an icon", As::Root, sparse("grand.ico", nullptr, twoGiB),
         "Image ic\u00f4ne incorrecte", 64 * 1024},
        {"2 GiB that are not a metafile", As::Root, sparse("grand.wmf", nullptr, twoGiB),
         "MetaFichier incorrect", 64 * 1024},
        {"a bitmap header longer than 2 GiB of file", As::Root,
         [](const QString& folder) {
             const QString file = folder + QStringLiteral("/entete.bmp");
             QByteArray start = dataFile("files/page-100x50.bmp").left(54);
             start[14] = start[15] = start[16] = start[17] = '\xff'; // an information header of 4 GiB
             return makeSparse(file, start, twoGiB) ? file : QString();
         },
         "Erreur de lecture du flux", 64 * 1024},
        {"an icon whose image lies past 2 GiB of file", As::Root,
         [](const QString& folder) {
             const QString file = folder + QStringLiteral("/loin.ico");
             QByteArray start = dataFile("ico/sizes.ico").left(22);
             start[6 + 15] = '\xf0'; // the first image's offset, at 4 GiB
             return makeSparse(file, start, twoGiB) ? file : QString();
         },
         "Image ic\u00f4ne incorrecte", 64 * 1024},
        {"a bitmap and 2 GiB after it", As::Root, sparse("suivi.bmp", "files/page-100x50.bmp", twoGiB),
         nullptr, 64 * 1024},
        {"an icon and 2 GiB after it", As::Root, sparse("suivi.ico", "ico/sizes.ico", twoGiB), nullptr,
         64 * 1024},
        {"an enhanced metafile and 2 GiB after it", As::Root,
         sparse("suivi.emf", "emf/shapes-lo.emf", twoGiB), nullptr, 64 * 1024},
        {"a placeable metafile and 2 GiB after it", As::Root,
         sparse("suivi.wmf", "wmf/shapes-ink.wmf", twoGiB), nullptr, 64 * 1024},
    };
}
#endif

TEST(FilesOnDisk, OpeningTakesOnlyWhatIsAPictureFile) {
#ifdef _WIN32
    GTEST_SKIP() << "pipes, devices and symbolic links opened by another user: POSIX; tests/model opens on "
                    "Windows";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make other users' files and to act as another user";
    for (const OpenCase& c : openCases()) {
        SCOPED_TRACE(std::string(c.row) + " (as " + nameOf(c.as) + ")");
        QTemporaryDir temporary;
        ASSERT_EQ(chmod(name(temporary.path()), 0755), 0);
        const QString path = c.prepare(temporary.path());
        ASSERT_FALSE(path.isEmpty());
        const std::map<QString, Seen> before = folderSeen(temporary.path());
        const std::string outcome = runAs(c.as, [&] {
            const std::uint64_t start = bytesRead();
            const std::string result = outcomeOf([&] { PictureFile::read(path); });
            const std::uint64_t read = bytesRead() - start;
            if (read > c.mostRead)
                return result + ", after reading " + std::to_string(read) + " bytes";
            return result;
        });
        EXPECT_EQ(outcome, c.message ? expand(c.message, path) : "done");
        EXPECT_EQ(folderSeen(temporary.path()), before);
    }
#endif
}

} // namespace
