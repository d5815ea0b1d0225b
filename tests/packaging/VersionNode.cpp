#include "VersionNode.h"

#include "LittleEndian.h"

#include <stdexcept>

namespace {

std::size_t alignedToFour(std::size_t offset) {
    return (offset + 3) & ~std::size_t(3);
}

} // namespace

VersionNode VersionNode::parse(std::span<const std::uint8_t> resource) {
    const std::size_t length = LittleEndian::u16(resource, 0);
    if (length > resource.size())
        throw std::runtime_error("version block longer than its resource");
    return parseAt(resource, 0, length);
}

VersionNode VersionNode::parseAt(std::span<const std::uint8_t> resource, std::size_t begin, std::size_t end) {
    VersionNode node;
    const std::uint16_t valueLength = LittleEndian::u16(resource, begin + 2);
    const std::uint16_t type = LittleEndian::u16(resource, begin + 4);
    if (type > 1)
        throw std::runtime_error("version block of an unknown type");
    node.isText = type == 1;
    std::size_t offset = begin + 6;
    for (;;) {
        if (offset >= end)
            throw std::runtime_error("version block key runs past its block");
        const std::uint16_t unit = LittleEndian::u16(resource, offset);
        offset += 2;
        if (unit == 0)
            break;
        node.key.push_back(char16_t(unit));
    }
    offset = alignedToFour(offset);

    // A text value's length counts UTF-16 units, a binary one's bytes.
    const std::size_t valueBytes = node.isText ? std::size_t(valueLength) * 2 : valueLength;
    if (valueBytes > end - std::min(end, offset))
        throw std::runtime_error("version block value runs past its block");
    if (node.isText) {
        for (std::size_t i = 0; i < valueBytes; i += 2) {
            const std::uint16_t unit = LittleEndian::u16(resource, offset + i);
            if (unit == 0)
                break;
            node.text.push_back(char16_t(unit));
        }
    } else {
        node.value.assign(resource.begin() + std::ptrdiff_t(offset),
                          resource.begin() + std::ptrdiff_t(offset + valueBytes));
    }
    offset = alignedToFour(offset + valueBytes);

    while (offset < end) {
        const std::size_t childLength = LittleEndian::u16(resource, offset);
        if (childLength < 6 || childLength > end - offset)
            throw std::runtime_error("version child block does not fit its parent");
        node.children.push_back(parseAt(resource, offset, offset + childLength));
        offset = alignedToFour(offset + childLength);
    }
    return node;
}

const VersionNode& VersionNode::child(std::u16string_view childKey) const {
    for (const VersionNode& node : children)
        if (node.key == childKey)
            return node;
    throw std::runtime_error("version block has no child of the key looked for");
}
