#pragma once

#include "model/SaveLocation.h"

#include <QString>
#include <cstdint>
#include <span>

// Writes `content` into `file` (a regular file, open for reading and writing, which `location` names),
// keeping its identity: owner, group, mode, links and attributes. While it writes it holds the file's
// lock, so that two saves of one file never mix, and a copy of the old bytes, on disk before the first
// byte is overwritten and removed once the file holds either picture whole: beside the file, or in the
// temporary folder when its folder refuses it, named after the file with a dot, six random letters and a
// tilde. A write that fails puts the old bytes back. Throws Failure as saveFileContent does; `path` is the
// name the user gave.
void writeInPlace(const QString& path, const SaveLocation& location, FileDescriptor file,
                  std::span<const std::uint8_t> content);
