#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A 32-bit Windows resource file (.res) as resource compilers write it: a run of entries, each a header that
// names the type and the name (a number or a UTF-16 string) followed by the data, both padded to four bytes.
// Read independently of the compiler so that the test checks what it wrote, not what it says it wrote.
class ResourceFile {
public:
    struct Id {
        std::uint16_t number = 0; // meaningful when text is empty
        std::u16string text;
        bool operator==(const Id&) const = default;
    };
    struct Entry {
        Id type;
        Id name;
        std::uint16_t language = 0;
        std::vector<std::uint8_t> data;
    };

    static constexpr std::uint16_t icon = 3;
    static constexpr std::uint16_t groupIcon = 14;
    static constexpr std::uint16_t version = 16;

    // Throws std::runtime_error on a truncated or inconsistent file.
    static ResourceFile parse(std::span<const std::uint8_t> bytes);

    std::vector<const Entry*> find(const Id& type, const Id& name) const;
    std::vector<const Entry*> ofType(const Id& type) const;

    std::vector<Entry> entries;
};
