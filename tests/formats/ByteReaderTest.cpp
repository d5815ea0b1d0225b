#include "formats/ByteReader.h"

#include "base/Failure.h"
#include "base/Messages.h"

#include <gtest/gtest.h>
#include <string>

using formats::ByteReader;

TEST(ByteReader, ReadsLittleEndianFields) {
    const std::uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
    ByteReader in(bytes);
    EXPECT_EQ(in.u8(), 0x01);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.u32(), 0x12345678u);
    EXPECT_EQ(in.remaining(), 4u);
    EXPECT_EQ(in.i32(), -2);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ByteReader, ReadPastTheEndFailsAndKeepsThePosition) {
    const std::uint8_t bytes[] = {1, 2, 3};
    const auto expectStreamRead = [](auto read) {
        try {
            read();
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(std::string(failure.what()), std::string(Messages::streamRead));
        }
    };
    ByteReader in(bytes);
    in.u16();
    expectStreamRead([&] { in.u16(); });
    expectStreamRead([&] { in.u32(); });
    expectStreamRead([&] { in.bytes(2); });
    expectStreamRead([&] { in.skip(2); });
    expectStreamRead([&] { in.seek(4); });
    EXPECT_EQ(in.position(), 2u);
    EXPECT_EQ(in.u8(), 3);
    expectStreamRead([&] { in.u8(); });
    in.seek(0);
    EXPECT_EQ(in.bytes(3).size(), 3u);
}
