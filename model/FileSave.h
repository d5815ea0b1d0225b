#pragma once

#include <QString>
#include <cstdint>
#include <span>

// Puts `content` into the file `path`, creating it when there is none, and keeps the file the user named:
// its owner, group, mode, links and attributes stay as they were. A regular file with one link, owned as
// a new file would be, without special mode bits or extended attributes, in a folder that may be written,
// is replaced by a complete new file renamed over it; any other is written in place, its old bytes held so
// that a failed write puts them back. A symbolic link is written through to its target. Either way a
// failure leaves the old bytes, owner, mode and links, and no other file beside it. A write past the
// file-size limit fails and is reported like any other (the limit's signal is ignored while writing).
// Throws Failure: "Impossible de créer le fichier <path>" when nothing could be written (missing folder,
// no access, a read-only file system, a link loop, a folder, a pipe or a device of that name);
// "Erreur d'écriture dans le flux" when writing fails part way (disk full, a size limit).
void saveFileContent(const QString& path, std::span<const std::uint8_t> content);
