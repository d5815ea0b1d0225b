#include "files/FileSave.h"

#include "base/Failure.h"
#include "base/Messages.h"

#include <QDir>
#include <algorithm>
#include <optional>
#include <string>

#ifdef Q_OS_UNIX
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#else
#include <QSaveFile>
#endif

namespace {

[[noreturn]] void cannotCreate(const QString& path) {
    throw Failure(Messages::cannotCreateFile(QDir::toNativeSeparators(path).toStdString()));
}

[[noreturn]] void writeFailed() {
    throw Failure(std::string(Messages::streamWrite));
}

#ifdef Q_OS_UNIX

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

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now: a close that fails (a network file system reporting a late write error) is a failure.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Writes `bytes` at `offset`; the count of bytes written before a failure, or all of them.
std::size_t writeAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

bool readAt(int fd, std::vector<std::uint8_t>& into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(fd, into.data() + done, into.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

bool hasExtendedAttributes(const std::string& name) {
#ifdef Q_OS_LINUX
    const ssize_t size = ::listxattr(name.c_str(), nullptr, 0);
    return size > 0 || (size < 0 && errno != ENOTSUP);
#else
    (void)name;
    return false;
#endif
}

// Whether a new file renamed over `name` would look to the user like the old one: the same owner and
// group, mode and attributes, the only name of its file, in a folder that may be written.
bool renameKeepsTheFile(const std::string& name, const struct stat& status) {
    const std::string folder = folderOf(name);
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0)
        return false;
    const gid_t newGroup = (folderStatus.st_mode & S_ISGID) ? folderStatus.st_gid : ::getegid();
    return status.st_nlink == 1 && (status.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0 &&
           status.st_uid == ::geteuid() && status.st_gid == newGroup && !hasExtendedAttributes(name) &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A new file in the folder of `name`, to be renamed over it once complete. Unnamed where the file system
// allows it, so that nothing is ever seen beside the file; else under a name of its own that `temporary`
// receives.
int newFileBeside(const std::string& name, std::string& temporary) {
#ifdef O_TMPFILE
    const int unnamed = ::open(folderOf(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return unnamed;
#endif
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = name + '.' + std::to_string(QRandomGenerator::global()->bounded(100000000u));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes a complete new file and renames it over `name`; `mode` is the old file's, or none for a new one.
void replaceByRename(const QString& path, const std::string& name, std::span<const std::uint8_t> content,
                     std::optional<mode_t> mode) {
    std::string temporary;
    Descriptor file(newFileBeside(name, temporary));
    if (file.get() < 0)
        cannotCreate(path);
    const auto removeTemporary = [&] {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
    };
    // The old file's mode before a byte is written: a named new file of a private picture is never
    // readable by others, even while it is written.
    if (mode && ::fchmod(file.get(), *mode & 07777) != 0) {
        removeTemporary();
        cannotCreate(path);
    }
    if (writeAt(file.get(), content, 0) != content.size() || ::fdatasync(file.get()) != 0) {
        removeTemporary();
        writeFailed();
    }
#ifdef O_TMPFILE
    if (temporary.empty()) {
        // The unnamed file gets a name of its own first: a link cannot replace an existing name.
        const std::string handle = "/proc/self/fd/" + std::to_string(file.get());
        for (int attempt = 0; attempt < 16 && temporary.empty(); ++attempt) {
            const std::string candidate =
                name + '.' + std::to_string(QRandomGenerator::global()->bounded(100000000u));
            if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temporary = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (temporary.empty())
            cannotCreate(path);
    }
#endif
    if (!file.close()) {
        removeTemporary();
        writeFailed();
    }
    if (::rename(temporary.c_str(), name.c_str()) != 0) {
        removeTemporary();
        cannotCreate(path);
    }
}

// Writes `content` into the file itself, keeping its identity. The old bytes that the new ones will cover
// are held first, and a write that fails puts them back with the old size. `created`: the file is new (the
// target of a link that pointed nowhere), and is removed again on failure.
void writeInPlace(const QString& path, const std::string& name, std::span<const std::uint8_t> content,
                  bool created) {
    // O_NONBLOCK: a pipe put in the file's place since it was looked at is not waited on, then refused.
    Descriptor file(
        ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (created ? O_CREAT : 0), 0666));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        cannotCreate(path);
    const auto oldSize = off_t(status.st_size);
    std::vector<std::uint8_t> covered(std::min(std::size_t(oldSize), content.size()));
    if (!readAt(file.get(), covered))
        cannotCreate(path);

    const auto putBack = [&](std::size_t overwritten) {
        writeAt(file.get(), std::span(covered).first(std::min(overwritten, covered.size())), 0);
        if (::ftruncate(file.get(), oldSize) == 0)
            ::fdatasync(file.get());
        if (created) {
            char target[PATH_MAX];
            if (::realpath(name.c_str(), target))
                ::unlink(target);
        }
    };
#ifdef Q_OS_LINUX
    // The space for the whole picture is taken before a byte is overwritten, so that a full disk, a quota
    // or a size limit fails here with the old bytes untouched; where the file system cannot, the write
    // goes on and a failure puts the old bytes back.
    if (content.size() > std::size_t(oldSize) && ::fallocate(file.get(), 0, 0, off_t(content.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        putBack(0);
        writeFailed();
    }
#endif
    const std::size_t written = writeAt(file.get(), content, 0);
    if (written != content.size() || ::fdatasync(file.get()) != 0 ||
        (content.size() < std::size_t(oldSize) && ::ftruncate(file.get(), off_t(content.size())) != 0)) {
        putBack(written);
        writeFailed();
    }
    // The old bytes past the new end go with the cut, the last step, once the new ones are on disk; only
    // the cut is left to sync.
    if ((content.size() < std::size_t(oldSize) && ::fdatasync(file.get()) != 0) || !file.close())
        writeFailed();
}

#endif

} // namespace

void saveFileContent(const QString& path, std::span<const std::uint8_t> content) {
#ifdef Q_OS_UNIX
    const SizeLimitSignalIgnored sizeLimitReported;
    const std::string name = QFile::encodeName(path).toStdString();
    struct stat link {};
    if (::lstat(name.c_str(), &link) != 0) {
        if (errno != ENOENT)
            cannotCreate(path);
        replaceByRename(path, name, content, std::nullopt);
        return;
    }
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        // A link that points nowhere: its target is made, as a shell's redirection makes it.
        if (errno == ENOENT && S_ISLNK(link.st_mode))
            writeInPlace(path, name, content, true);
        else
            cannotCreate(path); // a loop of links, a folder that may not be searched
        return;
    }
    if (!S_ISREG(status.st_mode) || ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
        cannotCreate(path);
    if (!S_ISLNK(link.st_mode) && renameKeepsTheFile(name, status))
        replaceByRename(path, name, content, status.st_mode);
    else
        writeInPlace(path, name, content, false);
#else
    QSaveFile file(path);
    // Unbuffered, so that a write cut short (a full disk) is seen by write() itself: Qt's commit() does
    // not notice when the flush of a buffered file falls short, and would put a truncated file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(path);
    const auto size = qint64(content.size());
    if (file.write(reinterpret_cast<const char*>(content.data()), size) != size || !file.commit())
        writeFailed(); // the temporary file is removed with `file`
#endif
}
