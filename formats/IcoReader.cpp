#include "formats/IcoReader.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/BmpReader.h"
#include "formats/ByteReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace formats {

namespace {

constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t fileHeaderSize = 6;
constexpr std::size_t directoryEntrySize = 16;

[[noreturn]] void invalid() {
    throw Failure(std::string(Messages::invalidIcon));
}

std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Size and depth from a PNG's IHDR chunk, which must come first in the stream.
void fromPngHeader(std::span<const std::uint8_t> data, IcoEntry& entry) {
    if (data.size() < 29)
        return;
    const std::uint32_t width = bigEndian32(data, 16);
    const std::uint32_t height = bigEndian32(data, 20);
    if (width == 0 || height == 0 || width > 65536 || height > 65536)
        return;
    static constexpr std::array<int, 7> channels{1, 0, 3, 1, 2, 0, 4};
    const std::uint8_t colourType = data[25];
    entry.width = static_cast<int>(width);
    entry.height = static_cast<int>(height);
    if (colourType < channels.size() && channels[colourType] != 0)
        entry.bitCount = data[24] * channels[colourType];
}

// Size and depth from a DIB's information header (its stored height counts the AND mask too).
void fromDibHeader(std::span<const std::uint8_t> data, IcoEntry& entry) {
    if (data.size() < 16)
        return;
    ByteReader in(data);
    const std::uint32_t headerSize = in.u32();
    if (headerSize == 12) {
        entry.width = in.u16();
        entry.height = in.u16() / 2;
        in.skip(2); // planes
        entry.bitCount = in.u16();
    } else if (headerSize >= 40) {
        const std::int32_t width = in.i32();
        const std::int32_t height = in.i32();
        if (width > 0 && width <= 65536 && height > -131072 && height < 131072) {
            entry.width = width;
            entry.height = std::abs(height) / 2;
        }
        in.skip(2); // planes
        entry.bitCount = in.u16();
    }
}

// The file header: reserved, the type (1 for icons; 0 is taken too) and the number of images.
struct IconHeader {
    std::uint16_t type = 0;
    std::uint16_t count = 0;
};

IconHeader readIconHeader(ByteReader& in) {
    IconHeader header;
    in.skip(2);
    header.type = in.u16();
    header.count = in.u16();
    return header;
}

// One entry of the directory: the size (0 meaning 256), colour count, reserved byte and planes, the
// depth, and where the image's data lies.
IcoEntry readDirectoryEntry(ByteReader& in) {
    IcoEntry entry;
    const std::uint8_t width = in.u8();
    const std::uint8_t height = in.u8();
    entry.width = width == 0 ? 256 : width;
    entry.height = height == 0 ? 256 : height;
    in.skip(4);
    entry.bitCount = in.u16();
    entry.size = in.u32();
    entry.offset = in.u32();
    return entry;
}

} // namespace

std::optional<BytesNeeded> IcoReader::bytesNeeded(std::span<const std::uint8_t> file) {
    ByteReader in(file);
    if (!in.has(fileHeaderSize))
        return BytesNeeded::asFarAsThere(fileHeaderSize);
    const IconHeader header = readIconHeader(in);
    if (header.type > 1 || header.count == 0)
        return std::nullopt;
    const std::size_t directoryBytes = std::size_t{header.count} * directoryEntrySize;
    if (!in.has(directoryBytes))
        return BytesNeeded::asFarAsThere(fileHeaderSize + directoryBytes);
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < header.count; ++i) {
        const IcoEntry entry = readDirectoryEntry(in);
        end = std::max(end, std::uint64_t{entry.offset} + entry.size);
    }
    return BytesNeeded::whole(end);
}

IcoReader::IcoReader(std::span<const std::uint8_t> file)
    : m_file(file) {
    ByteReader in(file);
    const IconHeader header = readIconHeader(in);
    if (header.type > 1)
        invalid();
    // The directory is part of the header, read whole: a count the file cannot hold ends in the stream
    // text at once, before anything is allocated for it.
    ByteReader directory(in.bytes(std::size_t{header.count} * directoryEntrySize));
    if (header.count == 0)
        invalid();

    m_entries.reserve(header.count);
    for (std::size_t i = 0; i < header.count; ++i) {
        IcoEntry entry = readDirectoryEntry(directory);
        if (entry.offset > file.size() || entry.size > file.size() - entry.offset || entry.size < 12)
            invalid();
        const std::span<const std::uint8_t> data = file.subspan(entry.offset, entry.size);
        entry.png = data.size() >= pngSignature.size() &&
                    std::equal(pngSignature.begin(), pngSignature.end(), data.begin());
        if (entry.png)
            fromPngHeader(data, entry);
        else
            fromDibHeader(data, entry);
        m_entries.push_back(entry);
    }
}

std::span<const std::uint8_t> IcoReader::entryBytes(std::size_t index) const {
    const IcoEntry& entry = m_entries.at(index);
    return m_file.subspan(entry.offset, entry.size);
}

std::size_t IcoReader::shownIndex() const {
    std::size_t best = 0;
    auto distance = [](const IcoEntry& e) { return std::abs(e.width - 32) + std::abs(e.height - 32); };
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        const IcoEntry& candidate = m_entries[i];
        const IcoEntry& current = m_entries[best];
        const int dc = distance(candidate);
        const int db = distance(current);
        if (dc < db || (dc == db && candidate.bitCount > current.bitCount))
            best = i;
    }
    return best;
}

DibHeader IcoReader::readBmpEntry(std::span<const std::uint8_t> entry) {
    const DibHeader header = BmpReader::readDib(entry, DibUse::IconWithMask);
    // Unlike a bitmap file, an icon entry must hold all its colour pixels: otherwise a few bytes could
    // announce the largest picture, and the image shown would take gigabytes for nothing but white.
    const std::uint64_t colourBytes = std::uint64_t{header.rowBytes} * std::uint64_t(header.height);
    if (header.tableEnd > entry.size() || colourBytes > entry.size() - header.tableEnd)
        invalid();
    return header;
}

bool IcoReader::pngChunksFit(std::span<const std::uint8_t> entry) {
    // After the signature: length (4, big-endian), type (4), data, CRC (4), until IEND. The PNG reader acts
    // on a chunk's length as soon as it has read the length and type, so a chunk counts from 8 bytes on.
    std::size_t at = pngSignature.size();
    while (entry.size() - at >= 8) {
        const std::uint64_t length = bigEndian32(entry, at);
        const bool end = std::equal(entry.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                                    entry.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND");
        if (end)
            return true;
        if (length + 12 > entry.size() - at)
            return false;
        at += 12 + static_cast<std::size_t>(length);
    }
    return true; // what follows is too short to announce anything
}

void IcoReader::decodeBmpEntry(const DibHeader& header, std::span<const std::uint8_t> entry,
                               PixelBuffer out) {
    const std::span<const std::uint8_t> pixels = entry.subspan(std::min(header.tableEnd, entry.size()));
    const bool hasAlphaChannel = header.format.bitCount == 32;
    BmpReader::decodeDib(header, pixels, out, hasAlphaChannel);

    bool alphaUsed = false;
    if (hasAlphaChannel) {
        for (int y = 0; y < out.height && !alphaUsed; ++y) {
            const std::uint32_t* row = out.row(y);
            for (int x = 0; x < out.width; ++x)
                alphaUsed |= (row[x] >> 24) != 0;
        }
    }
    if (alphaUsed)
        return;

    const std::vector<std::uint8_t> mask = BmpReader::iconMask(header, pixels);
    for (int y = 0; y < out.height; ++y) {
        std::uint32_t* row = out.row(y);
        const std::uint8_t* maskRow = mask.data() + static_cast<std::size_t>(y) * out.width;
        // Branch-free: a set mask bit clears the whole pixel, an unset one makes it opaque.
        for (int x = 0; x < out.width; ++x)
            row[x] = (row[x] | 0xFF000000u) & (maskRow[x] ? 0u : 0xFFFFFFFFu);
    }
}

} // namespace formats
