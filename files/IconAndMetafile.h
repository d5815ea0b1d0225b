#pragma once

// The icon and metafile kinds: one reader each and the metafile writer (an icon is written back as its
// file's bytes). When the icon and metafile files are part of the program, these are theirs; until then
// both kinds refuse every file with their own message, so the callers never change.
#if __has_include("files/IconFile.h") && __has_include("files/MetafileFile.h")
#include "files/IconFile.h"
#include "files/MetafileFile.h"
#define VALDRINE_ICON_AND_METAFILE_READERS 1
#else
#include "page/Picture.h"

#include <cstdint>
#include <span>
#include <vector>

IconPicture readIcon(std::span<const std::uint8_t> file);
MetafilePicture readMetafile(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> metafileBytes(const MetafilePicture& picture, bool asPlaceableWmf);
#endif
