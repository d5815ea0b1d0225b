#include "model/FileSave.h"

#include "model/SaveFailures.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include "model/FileDescriptor.h"
#include "model/InPlaceSave.h"
#include "model/SaveLocation.h"

#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace {

#ifdef Q_OS_LINUX

// SIGXFSZ ignored for as long as the object lives: a write past the file-size limit then fails with
// EFBIG, which is reported, instead of ending the program with the file half written.
class SizeLimitSignalIgnored {
public:
    SizeLimitSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &m_old);
    }
    ~SizeLimitSignalIgnored() { sigaction(SIGXFSZ, &m_old, nullptr); }
    SizeLimitSignalIgnored(const SizeLimitSignalIgnored&) = delete;
    SizeLimitSignalIgnored& operator=(const SizeLimitSignalIgnored&) = delete;

private:
    struct sigaction m_old {};
};

bool hasExtendedAttributes(int file) {
    const ssize_t size = ::flistxattr(file, nullptr, 0);
    return size > 0 || (size < 0 && errno != ENOTSUP);
}

// Whether a new file renamed over the old one would look to the user like it: the same owner and group,
// mode and attributes, the only name of its file, in a folder that may be written, reached by no link.
bool renameKeepsTheFile(const SaveLocation& location, int file, const struct stat& status) {
    struct stat folder {};
    if (location.throughLink || ::fstat(location.folder.get(), &folder) != 0)
        return false;
    const gid_t newGroup = (folder.st_mode & S_ISGID) ? folder.st_gid : ::getegid();
    return status.st_nlink == 1 && (status.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0 &&
           status.st_uid == ::geteuid() && status.st_gid == newGroup && !hasExtendedAttributes(file) &&
           ::faccessat(location.folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

// A short name of its own in the folder, so that a name of up to 255 bytes can still be saved.
std::string temporaryName() {
    return ".valdrine-" + std::to_string(QRandomGenerator::global()->bounded(100000000u));
}

// Writes a complete new file in the folder and renames it over the old one, whose mode it takes. The new
// file has no name while it is written where the file system allows it, so that nothing is seen beside
// the file and a crash leaves nothing; else a short name of its own.
void replaceByRename(const QString& path, const SaveLocation& location, std::span<const std::uint8_t> content,
                     mode_t mode) {
    const int folder = location.folder.get();
    std::string temporary;
    FileDescriptor file = newPrivateFile(folder, temporaryName, temporary);
    const bool unnamed = temporary.empty();
    struct stat made {};
    if (!file.valid() || ::fstat(file.get(), &made) != 0)
        cannotCreate(path);
    const auto removeTemporary = [&] {
        if (!temporary.empty())
            removeIfStillIt(folder, temporary.c_str(), made);
    };
    // The old file's mode before a byte is written: a private picture is never readable by others.
    if (::fchmod(file.get(), mode & 07777) != 0) {
        removeTemporary();
        cannotCreate(path);
    }
    if (writeAt(file.get(), content, 0) != content.size() || ::fdatasync(file.get()) != 0) {
        removeTemporary();
        writeFailed();
    }
    // The unnamed file gets a name first: a link cannot replace an existing name.
    if (unnamed && !nameUnnamedFile(file.get(), folder, temporaryName, temporary))
        cannotCreate(path);
    if (!file.close()) {
        removeTemporary();
        writeFailed();
    }
    if (::renameat(folder, temporary.c_str(), folder, location.leaf.c_str()) != 0) {
        removeTemporary();
        cannotCreate(path);
    }
}

// Makes the file that did not exist: created only if no file of that name has appeared meanwhile, and
// removed again on failure only while the name is still the file this save made.
void createFile(const QString& path, const SaveLocation& location, std::span<const std::uint8_t> content) {
    const int folder = location.folder.get();
    const char* leaf = location.leaf.c_str();
    FileDescriptor file(::openat(folder, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666));
    struct stat made {};
    if (!file.valid() || ::fstat(file.get(), &made) != 0)
        cannotCreate(path);
    if (writeAt(file.get(), content, 0) != content.size() || ::fdatasync(file.get()) != 0 || !file.close()) {
        removeIfStillIt(folder, leaf, made);
        writeFailed();
    }
}

#endif

} // namespace

void saveFileContent(const QString& path, std::span<const std::uint8_t> content) {
#ifdef Q_OS_LINUX
    const SizeLimitSignalIgnored sizeLimitReported;
    std::optional<SaveLocation> location = locateForSave(QFile::encodeName(path).toStdString());
    if (!location)
        cannotCreate(path);
    // O_NOFOLLOW: a link put in the file's place since it was looked at is refused, not followed;
    // O_NONBLOCK: a pipe is not waited on, then refused.
    FileDescriptor file(::openat(location->folder.get(), location->leaf.c_str(),
                                 O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid() && errno == ENOENT) {
        createFile(path, *location, content);
        return;
    }
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        cannotCreate(path);
    if (renameKeepsTheFile(*location, file.get(), status))
        replaceByRename(path, *location, content, status.st_mode);
    else
        writeInPlace(path, *location, std::move(file), content);
#else
    QSaveFile file(path);
    // Unbuffered, so that a write cut short (a full disk) is seen by write() itself: Qt's commit() does
    // not notice when the flush of a buffered file falls short, and would put a truncated file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(path);
    const auto size = qint64(content.size());
    // The temporary file is removed with `file` on either failure.
    if (file.write(reinterpret_cast<const char*>(content.data()), size) != size)
        writeFailed();
    // A file that cannot be replaced (another program holds it open) keeps its bytes, as when Linux
    // refuses the rename.
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            cannotCreate(path);
        writeFailed();
    }
#endif
}
