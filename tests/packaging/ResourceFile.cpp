#include "ResourceFile.h"

#include "LittleEndian.h"

#include <stdexcept>

namespace {

std::size_t alignedToFour(std::size_t offset) {
    return (offset + 3) & ~std::size_t(3);
}

// A type or a name: 0xFFFF then a number, or a zero-terminated UTF-16 string.
ResourceFile::Id readId(std::span<const std::uint8_t> header, std::size_t& offset) {
    ResourceFile::Id id;
    if (LittleEndian::u16(header, offset) == 0xFFFF) {
        id.number = LittleEndian::u16(header, offset + 2);
        offset += 4;
        return id;
    }
    for (;;) {
        const std::uint16_t unit = LittleEndian::u16(header, offset);
        offset += 2;
        if (unit == 0)
            break;
        id.text.push_back(char16_t(unit));
    }
    if (id.text.empty())
        throw std::runtime_error("resource with an empty name");
    return id;
}

} // namespace

ResourceFile ResourceFile::parse(std::span<const std::uint8_t> bytes) {
    ResourceFile file;
    std::size_t offset = 0;
    bool first = true;
    while (offset < bytes.size()) {
        const std::uint32_t dataSize = LittleEndian::u32(bytes, offset);
        const std::uint32_t headerSize = LittleEndian::u32(bytes, offset + 4);
        if (headerSize < 32 || headerSize > bytes.size() - offset)
            throw std::runtime_error("resource header runs past the file");
        const auto header = bytes.subspan(offset, headerSize);
        std::size_t field = 8;
        Entry entry;
        // The first entry is the empty one that marks a 32-bit file: type and name number 0, no data.
        if (first) {
            if (dataSize != 0 || LittleEndian::u32(header, 8) != 0xFFFF ||
                LittleEndian::u32(header, 12) != 0xFFFF)
                throw std::runtime_error("not a 32-bit resource file");
            first = false;
            offset += headerSize;
            continue;
        }
        entry.type = readId(header, field);
        entry.name = readId(header, field);
        field = alignedToFour(field);
        // DataVersion (4), MemoryFlags (2), LanguageId (2), Version (4), Characteristics (4).
        if (field + 16 != headerSize)
            throw std::runtime_error("resource header of an unexpected size");
        entry.language = LittleEndian::u16(header, field + 6);
        offset += headerSize;
        if (dataSize > bytes.size() - offset)
            throw std::runtime_error("resource data runs past the file");
        entry.data.assign(bytes.begin() + std::ptrdiff_t(offset),
                          bytes.begin() + std::ptrdiff_t(offset + dataSize));
        offset = std::min(bytes.size(), alignedToFour(offset + dataSize));
        file.entries.push_back(std::move(entry));
    }
    if (first)
        throw std::runtime_error("empty resource file");
    return file;
}

std::vector<const ResourceFile::Entry*> ResourceFile::find(const Id& type, const Id& name) const {
    std::vector<const Entry*> found;
    for (const Entry& entry : entries)
        if (entry.type == type && entry.name == name)
            found.push_back(&entry);
    return found;
}

std::vector<const ResourceFile::Entry*> ResourceFile::ofType(const Id& type) const {
    std::vector<const Entry*> found;
    for (const Entry& entry : entries)
        if (entry.type == type)
            found.push_back(&entry);
    return found;
}
