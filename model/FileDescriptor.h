#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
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

// A new file in `folder`, open for reading and writing, readable by its maker only: unnamed where the file
// system allows it (`name` is left empty), so that a crash leaves nothing; else under a fresh name from
// `freshName` that no file had. Invalid when neither can be made.
FileDescriptor newPrivateFile(int folder, const std::function<std::string()>& freshName, std::string& name);

// Gives the unnamed `file` a fresh name from `freshName` in `folder` (a link never replaces a name that
// exists); false when none could be given.
bool nameUnnamedFile(int file, int folder, const std::function<std::string()>& freshName, std::string& name);
