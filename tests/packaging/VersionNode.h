#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One block of a version resource: a length, a key, a binary or text value, then child blocks, each part
// starting on a four-byte boundary of the resource. The root is VS_VERSION_INFO with the fixed record as
// its value; StringFileInfo holds a table per language of named texts, VarFileInfo the languages.
class VersionNode {
public:
    std::u16string key;
    bool isText = false;
    std::vector<std::uint8_t> value; // the bytes of a binary value
    std::u16string text;             // a text value, without its terminating zero
    std::vector<VersionNode> children;

    // Throws std::runtime_error when a block's lengths disagree with the bytes.
    static VersionNode parse(std::span<const std::uint8_t> resource);

    // The child with this key; throws when there is none.
    const VersionNode& child(std::u16string_view childKey) const;

private:
    static VersionNode parseAt(std::span<const std::uint8_t> resource, std::size_t begin, std::size_t end);
};
