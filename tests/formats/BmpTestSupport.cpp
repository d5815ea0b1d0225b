#include "BmpTestSupport.h"

#include "base/Failure.h"
#include "formats/BmpReader.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace bmptest {

Picture decode(const Bytes& file) {
    const auto header = formats::BmpReader::readHeader(file);
    Picture p;
    p.width = header.width();
    p.height = header.height();
    p.format = header.dib.format;
    // Filled with a colour no decode writes, so a pixel left untouched shows.
    p.pixels.assign(std::size_t(p.width) * std::size_t(p.height), 0x12345678u);
    formats::PixelBuffer out{p.pixels.data(), p.width, p.height, std::ptrdiff_t(p.width) * 4};
    formats::BmpReader::decode(header, file, out);
    return p;
}

std::string failureOf(const Bytes& file) {
    try {
        decode(file);
    } catch (const Failure& failure) {
        return failure.what();
    }
    return {};
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Picture readPpm(const std::string& path) {
    const Bytes bytes = readFile(path);
    std::size_t pos = 0;
    // Header fields are separated by white space; comments start with '#'.
    const auto token = [&] {
        std::string t;
        while (pos < bytes.size()) {
            const char c = char(bytes[pos]);
            if (c == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                if (!t.empty())
                    break;
                ++pos;
            } else {
                t += c;
                ++pos;
            }
        }
        return t;
    };
    if (token() != "P6")
        throw std::runtime_error(path + ": not a binary PPM");
    Picture p;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    if (std::stoi(token()) != 255)
        throw std::runtime_error(path + ": maxval is not 255");
    ++pos; // the single white-space byte before the samples
    const std::size_t count = std::size_t(p.width) * std::size_t(p.height);
    if (bytes.size() < pos + count * 3)
        throw std::runtime_error(path + ": short samples");
    p.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = bytes.data() + pos + 3 * i;
        p.pixels[i] = 0xFF000000u | (std::uint32_t(s[0]) << 16) | (std::uint32_t(s[1]) << 8) | s[2];
    }
    return p;
}

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes fileHeader(std::uint32_t fileSize, std::uint32_t offBits) {
    Bytes b{'B', 'M'};
    put32(b, fileSize);
    put32(b, 0);
    put32(b, offBits);
    return b;
}

Bytes infoHeader(const InfoHeader& h) {
    Bytes b;
    put32(b, h.size);
    put32(b, std::uint32_t(h.width));
    put32(b, std::uint32_t(h.height));
    put16(b, h.planes);
    put16(b, h.bitCount);
    put32(b, h.compression);
    put32(b, h.imageSize);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, h.colorsUsed);
    put32(b, 0);
    for (std::uint32_t m : h.inHeaderMasks)
        put32(b, m);
    b.resize(std::max<std::size_t>(b.size(), h.size), 0);
    return b;
}

Bytes bmpFile(const InfoHeader& h, const std::vector<std::uint32_t>& masksAfter,
              const std::vector<std::uint32_t>& table, const Bytes& data) {
    Bytes middle = infoHeader(h);
    for (std::uint32_t m : masksAfter)
        put32(middle, m);
    for (std::uint32_t c : table)
        put32(middle, c);
    const auto offBits = std::uint32_t(14 + middle.size());
    return concat({fileHeader(std::uint32_t(offBits + data.size()), offBits), middle, data});
}

} // namespace bmptest
