#include "model/SaveLocation.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

// As many links as the system follows in one name before it reports a loop.
constexpr int mostLinks = 40;

std::deque<std::string> componentsOf(const std::string& name) {
    std::deque<std::string> components;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (slash > start)
            components.emplace_back(name, start, slash - start);
        start = slash + 1;
    }
    return components;
}

FileDescriptor openFolder(int at, const char* name) {
    return FileDescriptor(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The folder a link's target starts from, and the target's components put before those still to walk.
bool followLink(FileDescriptor& folder, int link, std::deque<std::string>& rest) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(link, "", target, sizeof target);
    if (length <= 0 || std::size_t(length) == sizeof target)
        return false;
    const std::string text(target, std::size_t(length));
    std::deque<std::string> components = componentsOf(text);
    rest.insert(rest.begin(), components.begin(), components.end());
    if (text.front() == '/')
        folder = openFolder(AT_FDCWD, "/");
    return folder.valid();
}

} // namespace

bool mayFollowLink(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::optional<SaveLocation> locateForSave(const std::string& name) {
    if (name.empty() || name.back() == '/')
        return std::nullopt;
    SaveLocation location;
    location.folder = openFolder(AT_FDCWD, name.front() == '/' ? "/" : ".");
    std::deque<std::string> rest = componentsOf(name);
    int links = 0;
    while (location.folder.valid() && !rest.empty()) {
        const std::string component = std::move(rest.front());
        rest.pop_front();
        if (component == ".")
            continue;
        FileDescriptor found(
            ::openat(location.folder.get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!found.valid() || ::fstat(found.get(), &status) != 0) {
            if (errno != ENOENT || !rest.empty())
                return std::nullopt;
            location.leaf = component; // a new file
            return location;
        }
        if (S_ISLNK(status.st_mode)) {
            struct stat folder {};
            if (++links > mostLinks || ::fstat(location.folder.get(), &folder) != 0 ||
                !mayFollowLink(folder, status) || !followLink(location.folder, found.get(), rest))
                return std::nullopt;
            location.throughLink = true;
            if (rest.empty())
                return std::nullopt; // a link to "/"
            continue;
        }
        if (rest.empty()) {
            location.leaf = component;
            return location;
        }
        if (!S_ISDIR(status.st_mode))
            return std::nullopt;
        location.folder = std::move(found);
    }
    return std::nullopt;
}
