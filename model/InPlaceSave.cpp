#include "model/InPlaceSave.h"

#include "model/SaveFailures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a save waits for another save of the same file to finish before it gives up.
constexpr auto lockWait = std::chrono::seconds(5);

// Waits for the file's lock; false when another save still holds it after the wait. A file system that
// has no locks is written without.
bool lockFile(int file) {
    const auto until = std::chrono::steady_clock::now() + lockWait;
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == ENOLCK || errno == EOPNOTSUPP)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// `leaf` with a dot, six random letters and a tilde, cut short where needed (never inside a character)
// so that it stays within a name's 255 bytes.
std::string backupNameOf(const std::string& leaf) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i)
        suffix += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    suffix += '~';
    std::size_t keep = std::min(leaf.size(), std::size_t(NAME_MAX) - suffix.size());
    while (keep > 0 && keep < leaf.size() && (static_cast<unsigned char>(leaf[keep]) & 0xc0) == 0x80)
        --keep;
    return leaf.substr(0, keep) + suffix;
}

// The old bytes, kept on disk.
struct Backup {
    FileDescriptor folder;
    std::string name;
    FileDescriptor file;
    struct stat made {};

    void remove() const { removeIfStillIt(folder.get(), name.c_str(), made); }
};

enum class BackupFault { None, CannotCreate, CannotWrite };

// A copy of the first `size` bytes of `file` in `folder`, synced, readable by its maker only. It is
// written unnamed and named once complete, where the file system allows it, so that a copy seen after a
// crash is always whole.
std::optional<Backup> copyInto(FileDescriptor folder, const std::string& leaf, int file, off_t size,
                               BackupFault& fault) {
    Backup backup;
    backup.folder = std::move(folder);
    const auto freshName = [&leaf] { return backupNameOf(leaf); };
    backup.file = newPrivateFile(backup.folder.get(), freshName, backup.name);
    const bool unnamed = backup.name.empty();
    if (!backup.file.valid() || ::fstat(backup.file.get(), &backup.made) != 0) {
        fault = std::max(fault, BackupFault::CannotCreate);
        return std::nullopt;
    }
    if (!copyStart(file, backup.file.get(), size) || ::fdatasync(backup.file.get()) != 0) {
        if (!unnamed)
            backup.remove();
        fault = BackupFault::CannotWrite;
        return std::nullopt;
    }
    if (unnamed && !nameUnnamedFile(backup.file.get(), backup.folder.get(), freshName, backup.name)) {
        fault = std::max(fault, BackupFault::CannotCreate);
        return std::nullopt;
    }
    return backup;
}

// The old bytes kept beside the file, else in the temporary folder.
Backup keepOldBytes(const QString& path, const SaveLocation& location, int file, off_t size) {
    BackupFault fault = BackupFault::None;
    FileDescriptor beside(::fcntl(location.folder.get(), F_DUPFD_CLOEXEC, 0));
    if (auto backup = copyInto(std::move(beside), location.leaf, file, size, fault))
        return std::move(*backup);
    const QByteArray temporary = QFile::encodeName(QDir::tempPath());
    FileDescriptor elsewhere(::open(temporary.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (auto backup = copyInto(std::move(elsewhere), location.leaf, file, size, fault))
        return std::move(*backup);
    if (fault == BackupFault::CannotWrite)
        writeFailed();
    cannotCreate(path);
}

} // namespace

void writeInPlace(const QString& path, const SaveLocation& location, FileDescriptor file,
                  std::span<const std::uint8_t> content) {
    struct stat status {};
    if (!lockFile(file.get()) || ::fstat(file.get(), &status) != 0)
        cannotCreate(path);
    const auto oldSize = off_t(status.st_size);
    const Backup backup = keepOldBytes(path, location, file.get(), oldSize);

    // Once the old bytes are back in the file, their copy may go; while they are not, it stays.
    const auto putBackAndFail = [&] {
        if (copyStart(backup.file.get(), file.get(), oldSize) && ::ftruncate(file.get(), oldSize) == 0 &&
            ::fdatasync(file.get()) == 0)
            backup.remove();
        writeFailed();
    };
    // The space for the whole picture is taken before a byte is overwritten, so that a full disk, a quota
    // or a size limit fails here with the old bytes untouched; where the file system cannot, the write
    // goes on and a failure puts the old bytes back.
    if (content.size() > std::size_t(oldSize) && ::fallocate(file.get(), 0, 0, off_t(content.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        putBackAndFail();
    if (writeAt(file.get(), content, 0) != content.size() ||
        (content.size() < std::size_t(oldSize) && ::ftruncate(file.get(), off_t(content.size())) != 0) ||
        ::fdatasync(file.get()) != 0)
        putBackAndFail();
    if (!file.close())
        writeFailed(); // the copy of the old bytes stays: the file's state is not known
    backup.remove();
}
