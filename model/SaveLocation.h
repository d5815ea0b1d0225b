#pragma once

#include "model/FileDescriptor.h"

#include <optional>
#include <string>

// Where a save's bytes go: the folder that holds the file, opened, and the file's name in it.
struct SaveLocation {
    FileDescriptor folder;
    std::string leaf;
    bool throughLink = false; // a symbolic link was followed to get there
};

// Finds the folder and name that `name` leads to, one component at a time on opened folders, following
// symbolic links as the system does, except where the system's own protection may be off: a link in a
// folder that has the sticky bit and that others may write (a shared temporary folder) is followed only
// when it belongs to the user or to the folder's owner, so that a link another user planted there never
// steers the save. The file itself may be missing. None when the name leads nowhere that may hold a
// file (a missing or unsearchable folder, a loop of links, such a planted link).
std::optional<SaveLocation> locateForSave(const std::string& name);

// Whether the link `link`, found in `folder`, may be followed under the rule above.
bool mayFollowLink(const struct stat& folder, const struct stat& link);
