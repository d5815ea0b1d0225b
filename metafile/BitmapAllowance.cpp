#include "metafile/BitmapAllowance.h"

#include "metafile/MetafileBitmap.h"

#include <algorithm>

namespace BitmapAllowance {

namespace {

template <typename Decode> QImage within(std::size_t dataBytes, std::uint64_t& budget, Decode decodeWith) {
    std::uint64_t allowance = std::min<std::uint64_t>(budget, std::uint64_t{dataBytes} * pixelsPerByte);
    const std::uint64_t given = allowance;
    QImage image = decodeWith(allowance);
    budget -= given - allowance;
    return image;
}

} // namespace

QImage decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, std::uint64_t& budget,
              bool keepAlpha) {
    return within(bits.size(), budget, [&](std::uint64_t& allowance) {
        return MetafileBitmap::decode(info, bits, allowance, keepAlpha);
    });
}

QImage decodePacked(std::span<const std::uint8_t> dib, std::uint64_t& budget) {
    return within(dib.size(), budget,
                  [&](std::uint64_t& allowance) { return MetafileBitmap::decodePacked(dib, allowance); });
}

} // namespace BitmapAllowance
