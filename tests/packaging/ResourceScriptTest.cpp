// The Windows resource script, compiled by the MinGW resource compiler into a .res file, carries the
// program icon exactly as MAINICON.ico holds it and a version record with the program's numbers and names.
#include "LittleEndian.h"
#include "ResourceFile.h"
#include "VersionNode.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const ResourceFile& compiled() {
    static const ResourceFile file = ResourceFile::parse(readFile(VALDRINE_COMPILED_RESOURCES));
    return file;
}

ResourceFile::Id number(std::uint16_t n) {
    return {n, {}};
}
ResourceFile::Id text(std::u16string s) {
    return {0, std::move(s)};
}

const VersionNode& versionRecord() {
    static const VersionNode root = [] {
        const auto found = compiled().find(number(ResourceFile::version), number(1));
        if (found.size() != 1)
            throw std::runtime_error("expected exactly one version record, numbered 1");
        return VersionNode::parse(found.front()->data);
    }();
    return root;
}

std::string narrow(const std::u16string& s) {
    return {s.begin(), s.end()};
}

} // namespace

// The group names each image of the icon file, in order, with its directory fields; each image is a
// resource of its own holding the same bytes as the file.
TEST(ResourceScript, CarriesTheProgramIconAsTheIconFileHoldsIt) {
    const std::vector<std::uint8_t> ico = readFile(VALDRINE_PROGRAM_ICON);
    ASSERT_EQ(LittleEndian::u16(ico, 0), 0);
    ASSERT_EQ(LittleEndian::u16(ico, 2), 1);
    const std::size_t count = LittleEndian::u16(ico, 4);
    ASSERT_GE(count, 1u);

    const auto groups = compiled().find(number(ResourceFile::groupIcon), text(u"MAINICON"));
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<std::uint8_t>& group = groups.front()->data;
    ASSERT_EQ(group.size(), 6 + 14 * count);
    EXPECT_EQ(LittleEndian::u16(group, 0), 0);
    EXPECT_EQ(LittleEndian::u16(group, 2), 1);
    ASSERT_EQ(LittleEndian::u16(group, 4), count);

    EXPECT_EQ(compiled().ofType(number(ResourceFile::icon)).size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const std::size_t fileEntry = 6 + 16 * i;
        const std::size_t groupEntry = 6 + 14 * i;
        // Width, height, colours, reserved, planes, bits per pixel and size are the same twelve bytes.
        EXPECT_TRUE(std::equal(ico.begin() + std::ptrdiff_t(fileEntry),
                               ico.begin() + std::ptrdiff_t(fileEntry + 12),
                               group.begin() + std::ptrdiff_t(groupEntry)));
        const std::uint32_t size = LittleEndian::u32(ico, fileEntry + 8);
        const std::uint32_t offset = LittleEndian::u32(ico, fileEntry + 12);
        ASSERT_LE(std::size_t(offset) + size, ico.size());
        const auto images =
            compiled().find(number(ResourceFile::icon), number(LittleEndian::u16(group, groupEntry + 12)));
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images.front()->data,
                  std::vector<std::uint8_t>(ico.begin() + offset, ico.begin() + offset + size));
    }
    // The program icon is 32 by 32 pixels in 16 colours.
    EXPECT_EQ(group[6], 32);
    EXPECT_EQ(group[7], 32);
    EXPECT_EQ(group[8], 16);
}

// The fixed part: signature, file and product version 1.0.0.0, a release build of a 32-bit Windows program.
TEST(ResourceScript, FixedVersionRecord) {
    const VersionNode& root = versionRecord();
    EXPECT_EQ(narrow(root.key), "VS_VERSION_INFO");
    ASSERT_FALSE(root.isText);
    ASSERT_EQ(root.value.size(), 52u);

    struct Field {
        const char* name;
        std::size_t offset;
        std::uint32_t expected;
    };
    const Field fields[] = {
        {"signature", 0, 0xFEEF04BD},
        {"file version, major and minor", 8, 0x00010000},
        {"file version, patch and build", 12, 0x00000000},
        {"product version, major and minor", 16, 0x00010000},
        {"product version, patch and build", 20, 0x00000000},
        {"flags (neither debug nor pre-release)", 28, 0},
        {"operating system (32-bit Windows)", 32, 0x00040004},
        {"file type (application)", 36, 1},
    };
    for (const Field& field : fields)
        EXPECT_EQ(LittleEndian::u32(root.value, field.offset), field.expected) << field.name;
}

// The texts: French (France) in UTF-16, as the language list says, with the names and rights filled.
TEST(ResourceScript, VersionTexts) {
    const VersionNode& root = versionRecord();
    const VersionNode& languages = root.child(u"VarFileInfo").child(u"Translation");
    ASSERT_EQ(languages.value.size(), 4u);
    EXPECT_EQ(LittleEndian::u16(languages.value, 0), 0x040C);
    EXPECT_EQ(LittleEndian::u16(languages.value, 2), 1200);

    const VersionNode& strings = root.child(u"StringFileInfo");
    ASSERT_EQ(strings.children.size(), 1u);
    const VersionNode& table = strings.child(u"040C04B0");

    const std::pair<std::u16string_view, std::u16string_view> rows[] = {
        {u"FileVersion", u"1.0.0.0"},
        {u"ProductVersion", u"1.0.0.0"},
        {u"CompanyName", u"Atelier Valdrine"},
        {u"LegalCopyright", u"\u00a9 2026 Atelier Valdrine, tous droits r\u00e9serv\u00e9s"},
        {u"ProductName", u"Valdrine"},
        {u"FileDescription", u"Valdrine"},
        {u"InternalName", u"valdrine"},
        {u"OriginalFilename", u"valdrine.exe"},
    };
    for (const auto& [key, expected] : rows) {
        const VersionNode& value = table.child(key);
        EXPECT_TRUE(value.isText) << narrow(std::u16string(key));
        EXPECT_EQ(value.text, expected) << narrow(std::u16string(key));
    }
    EXPECT_EQ(table.children.size(), std::size(rows));
}
