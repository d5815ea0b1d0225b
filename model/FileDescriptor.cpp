#include "model/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

bool FileDescriptor::close() {
    return ::close(release()) == 0;
}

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

namespace {

// The copy through memory, where the kernel cannot copy between the two files itself (another kind of
// file system, an older kernel).
bool copyThroughMemory(int from, int to, off_t start, off_t size) {
    std::vector<std::uint8_t> buffer(std::size_t(std::min<off_t>(size - start, off_t(1) << 20)));
    for (off_t at = start; at < size;) {
        const auto wanted = std::size_t(std::min<off_t>(size - at, off_t(buffer.size())));
        const ssize_t n = ::pread(from, buffer.data(), wanted, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        const auto got = std::span<const std::uint8_t>(buffer).first(std::size_t(n));
        if (writeAt(to, got, at) != got.size())
            return false;
        at += n;
    }
    return true;
}

} // namespace

bool copyStart(int from, int to, off_t size) {
    off_t at = 0;
    while (at < size) {
        off_t in = at;
        off_t out = at;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, std::size_t(size - at), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            return copyThroughMemory(from, to, at, size);
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

void removeIfStillIt(int folder, const char* name, const struct stat& made) {
    struct stat now {};
    if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
        now.st_ino == made.st_ino)
        ::unlinkat(folder, name, 0);
}

namespace {

// How many fresh names a new file tries before it gives up.
constexpr int attemptsAtAName = 16;

} // namespace

FileDescriptor newPrivateFile(int folder, const std::function<std::string()>& freshName, std::string& name) {
    name.clear();
    FileDescriptor file(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    for (int attempt = 0; attempt < attemptsAtAName && !file.valid() && (attempt == 0 || errno == EEXIST);
         ++attempt) {
        name = freshName();
        file = FileDescriptor(::openat(folder, name.c_str(),
                                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    }
    return file;
}

bool nameUnnamedFile(int file, int folder, const std::function<std::string()>& freshName, std::string& name) {
    const std::string handle = "/proc/self/fd/" + std::to_string(file);
    for (int attempt = 0; attempt < attemptsAtAName; ++attempt) {
        name = freshName();
        if (::linkat(AT_FDCWD, handle.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}
