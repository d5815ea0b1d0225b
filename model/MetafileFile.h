#pragma once

#include "formats/BytesNeeded.h"
#include "model/Picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The largest metafile picture shown, in pixels at 96 per inch; a larger frame is refused as incorrect.
inline constexpr std::int64_t maxMetafilePixels = std::int64_t{1} << 26;
inline constexpr int maxMetafileSide = 32767;

// Reads a metafile held whole in memory: an enhanced metafile when the file passes its test (over 100
// bytes, record type 1, " EMF" at byte 40), else a placeable Windows metafile, and renders its picture
// frame, in a page image (newPageImage): past the work a picture may take, only its first records are drawn
// (MetafilePicture::complete false). Throws Failure(Messages::streamRead) for an enhanced metafile shorter
// than its header announces, and Failure(Messages::invalidMetafile) for anything else that is not a
// well-formed metafile of either kind (placeable key or checksum wrong, a record running past the end, a
// frame over maxMetafilePixels).
MetafilePicture readMetafile(std::span<const std::uint8_t> file);

// What readMetafile asks next of a file read in stages, from its first bytes: enough to tell the two kinds
// apart, then what the reader of its kind asks (formats::EmfReader::bytesNeeded and
// formats::WmfReader::bytesNeeded).
std::optional<formats::BytesNeeded> metafileBytesNeeded(std::span<const std::uint8_t> file);

// The bytes that saving writes: an enhanced metafile as it was read, unless `asPlaceableWmf`, then as a
// placeable Windows metafile translated from it; a Windows metafile always as a placeable one, its
// header written anew (key, bounds, units per inch, 96 where it had none, checksum).
std::vector<std::uint8_t> metafileBytes(const MetafilePicture& picture, bool asPlaceableWmf);

// Whether a picture saved under `fileName` is to be a placeable Windows metafile: the name ends in
// ".wmf", in any letter case.
bool savesAsPlaceableWmf(std::string_view fileName);
