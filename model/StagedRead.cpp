#include "model/StagedRead.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/BmpFormat.h"
#include "formats/EmfReader.h"
#include "formats/WmfFormat.h"

#include <algorithm>
#include <span>
#include <string>

namespace {

// The first bytes of a file, extended on request up to the end of the file or the cap.
class Stages {
public:
    explicit Stages(QFile& file)
        : m_file(file)
        , m_end(std::min<std::uint64_t>(std::uint64_t(std::max<qint64>(file.size(), 0)),
                                        maxPictureFileBytes)) {}

    // Makes the bytes held reach `count`, or the end of the file or the cap when nearer.
    void reach(std::uint64_t count) {
        const auto wanted = qsizetype(std::min(count, m_end));
        if (wanted <= m_bytes.size())
            return;
        const qsizetype held = m_bytes.size();
        m_bytes.resize(wanted);
        qsizetype at = held;
        while (at < wanted) {
            const qint64 got = m_file.read(m_bytes.data() + at, wanted - at);
            if (got < 0)
                throw Failure(std::string(Messages::streamRead));
            if (got == 0)
                break; // the file is shorter than it was when opened
            at += qsizetype(got);
        }
        m_bytes.resize(at);
    }

    // Little-endian fields of the bytes held; 0 past them.
    std::uint32_t u16(std::uint64_t at) const { return byte(at) | byte(at + 1) << 8; }
    std::uint32_t u32(std::uint64_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::uint64_t held() const { return std::uint64_t(m_bytes.size()); }
    // The most bytes ever held: the file's size, or the cap when nearer. Reading towards what ends past it
    // would be in vain: what the reader takes whole is then refused from what is held, and pixels that
    // begin past it are not there to show.
    std::uint64_t limit() const { return m_end; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(m_bytes.constData()), std::size_t(m_bytes.size())};
    }
    QByteArray take() { return std::move(m_bytes); }

private:
    std::uint32_t byte(std::uint64_t at) const {
        return at < held() ? std::uint8_t(m_bytes[qsizetype(at)]) : 0u;
    }

    QFile& m_file;
    std::uint64_t m_end;
    QByteArray m_bytes;
};

// A BMP file: its file header, its information header with the masks and the colour table that it may
// announce, then its pixel data.
void readBitmap(Stages& in) {
    using formats::BmpFormat;
    constexpr std::uint64_t fileHeader = 14;
    in.reach(fileHeader + 4);
    if (in.held() < fileHeader + 4 || in.u16(0) != ('B' | 'M' << 8))
        return;
    const std::uint64_t headerSize = in.u32(fileHeader);
    const bool core = headerSize == 12;
    // The reader refuses a header of another size, and takes the header whole.
    if ((!core && headerSize < 40) || fileHeader + headerSize > in.limit())
        return;
    in.reach(fileHeader + 40);

    const std::uint64_t width = core ? in.u16(fileHeader + 4) : in.u32(fileHeader + 4);
    std::uint64_t height = core ? in.u16(fileHeader + 6) : in.u32(fileHeader + 8);
    if (!core && height >= 0x80000000u)
        height = 0x100000000u - height; // stored top row first
    const std::uint32_t bitCount = in.u16(fileHeader + (core ? 10 : 14));
    const std::uint32_t compression = core ? 0 : in.u32(fileHeader + 16);
    const std::uint64_t colorsUsed = core ? 0 : in.u32(fileHeader + 32);
    if (width > 0x7FFFFFFFu || width * height > (std::uint64_t{1} << 28))
        return; // refused as too large by the reader, from its headers

    // After the header, the bit-field masks that it has no room for, then the colour table: up to 8 bits
    // as many entries as announced up to the depth's, all of them when none are; above, as many as
    // announced, a hint that the pixels follow.
    const std::uint64_t maskCount = compression == BmpFormat::alphaBitFields ? 4
                                    : compression == BmpFormat::bitFields    ? 3
                                                                             : 0;
    const std::uint64_t roomForMasks = core ? 0 : std::min<std::uint64_t>(4, (headerSize - 40) / 4);
    const std::uint64_t tableStart =
        fileHeader + headerSize + 4 * (maskCount - std::min(maskCount, roomForMasks));
    const std::uint64_t depthColors = std::uint64_t{1} << std::min<std::uint32_t>(bitCount, 8);
    const std::uint64_t entries =
        bitCount > 8 ? colorsUsed : (colorsUsed == 0 || colorsUsed > depthColors ? depthColors : colorsUsed);
    const std::uint64_t tableEnd = tableStart + entries * (core ? 3 : 4);
    in.reach(bitCount > 8 ? tableStart : tableEnd);

    // The pixels begin at the file header's offset, or after the colour table when that offset lies
    // inside the headers (unset). The reader shows white what lies past the bytes held.
    const std::uint64_t offset = in.u32(10);
    const std::uint64_t pixels = offset >= tableStart ? offset : tableEnd;
    if (pixels >= in.limit())
        return;
    // Run-length data takes at most 4 bytes a pixel (a delta over each) and an end of line a row;
    // other data its rows.
    const bool runLength = compression == BmpFormat::rle8 || compression == BmpFormat::rle4;
    const std::uint64_t rowBytes = (width * bitCount + 31) / 32 * 4;
    const std::uint64_t data = runLength ? 4 * width * height + 2 * height + 2 : rowBytes * height;
    in.reach(pixels + data);
}

// An icon file: its header and directory, then as far as the last image that the directory lists.
void readIcon(Stages& in) {
    in.reach(6);
    const std::uint64_t count = in.u16(4);
    constexpr std::uint64_t entrySize = 16;
    in.reach(6 + count * entrySize);
    std::uint64_t end = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 6 + i * entrySize;
        end = std::max<std::uint64_t>(end, std::uint64_t(in.u32(entry + 12)) + in.u32(entry + 8));
    }
    if (end <= in.limit()) // else an image lies outside what is held, and the icon is refused
        in.reach(end);
}

// A placeable metafile: the size its header gives in 16-bit words at once, and then its records up to the
// end-of-file record, wherever that lies: writers get the size wrong, and the reader takes every record
// up to that one, which is saved back with the picture. A size past the largest picture is wrong
// whatever the records say, and only they are read.
void readPlaceableRecords(Stages& in) {
    using formats::WmfHeader;
    using formats::WmfPlaceableHeader;
    const std::uint64_t announced =
        WmfPlaceableHeader::size + 2 * std::uint64_t{in.u32(WmfPlaceableHeader::size + 6)};
    if (announced <= maxPictureFileBytes)
        in.reach(announced);
    constexpr std::uint64_t recordHeader = 6; // its size in words, then its function
    // Past the announced size, at least as much again as is held is read at a time, not a record at a time.
    const auto reach = [&in](std::uint64_t count) {
        if (count > in.held())
            in.reach(std::max(count, 2 * in.held()));
    };
    std::uint64_t at = WmfPlaceableHeader::size + WmfHeader::size;
    for (;;) {
        reach(at + recordHeader);
        const std::uint64_t size = 2 * std::uint64_t{in.u32(at)};
        // A record that leaves what can be held, or is too short to be one, is refused by the reader from
        // here.
        if (in.held() < at + recordHeader || size < recordHeader || at + size > in.limit())
            return;
        reach(at + size);
        if (in.held() < at + size || in.u16(at + 4) == formats::wmr::Eof)
            return;
        at += size;
    }
}

// A metafile: an enhanced metafile's header record and the size it announces, or a placeable metafile's
// records.
void readMetafile(Stages& in) {
    constexpr std::uint64_t detection = 128; // past the header fields and the enhanced metafile's test
    in.reach(detection);
    if (formats::EmfReader::isEnhanced(in.bytes())) {
        const std::uint64_t announced = std::max(in.u32(4), in.u32(48));
        if (announced <= in.limit()) // else refused by the reader, which takes the announced size whole
            in.reach(announced);
        return;
    }
    if (in.u32(0) == formats::WmfPlaceableHeader::key)
        readPlaceableRecords(in);
}

} // namespace

QByteArray readUsableBytes(QFile& file, formats::PictureKind kind) {
    Stages in(file);
    switch (kind) {
    case formats::PictureKind::Bitmap:
        readBitmap(in);
        break;
    case formats::PictureKind::Icon:
        readIcon(in);
        break;
    case formats::PictureKind::Metafile:
        readMetafile(in);
        break;
    }
    return in.take();
}
