#pragma once

#include <cstdint>
#include <span>
#include <sys/stat.h>
#include <sys/types.h>

// An open file descriptor that closes itself.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now: a close that fails (a network file system reporting a late write error) is a failure.
    bool close();

private:
    int m_fd = -1;
};

// Writes `bytes` at `offset`; the count of bytes written before a failure, or all of them.
std::size_t writeAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);

// Copies the first `size` bytes of `from` over the start of `to`; false when a read or a write fails.
bool copyStart(int from, int to, off_t size);

// Removes `name` from `folder` only while it still names the file `made` describes, so that a failure
// never removes what another process put in its place.
void removeIfStillIt(int folder, const char* name, const struct stat& made);
