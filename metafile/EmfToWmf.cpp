#include "metafile/EmfToWmf.h"

#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfWriter.h"
#include "metafile/EmfPlayer.h"
#include "metafile/WmfTarget.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The triangles that the picture's GRADIENTFILL records shade, as many as each record holds at most.
std::size_t shadedTriangles(const formats::EmfReader& emf) {
    std::size_t count = 0;
    emf.forEachRecord([&](const formats::MetafileRecord& r) {
        if (r.type == formats::emr::GradientFill && r.u32(24) == 2)
            count += std::min<std::size_t>(r.u32(20), r.params.size() / 12);
        return true;
    });
    return count;
}

} // namespace

std::vector<std::uint8_t> EmfToWmf::translate(const formats::EmfReader& emf) {
    const QSize size = EmfPlayer::pictureSize(emf.header());
    return translate(size, shadedTriangles(emf), [&](MetafileTarget& target) {
        EmfPlayer player(emf, target, size);
        player.play();
    });
}

std::vector<std::uint8_t> EmfToWmf::translate(QSize size, std::size_t shadedTriangleCount,
                                              const std::function<void(MetafileTarget&)>& play) {
    namespace wmr = formats::wmr;
    // Record units: up to 16 per pixel (1536 per inch), as long as the picture stays within 16-bit
    // coordinates. The placeable header uses the same units, so that every reader finds the picture's
    // size alike, whether it goes by the bounds or by the window the records set.
    const int largest = std::max({size.width(), size.height(), 1});
    const int unitsPerInch = std::clamp(96 * 32000 / largest, 1, 96 * 16);
    const double unitsPerPixel = unitsPerInch / 96.0;
    auto units = [&](int pixels) { return static_cast<int>(std::lround(pixels * unitsPerPixel)); };

    formats::WmfWriter writer;
    // The window maps onto the placed picture, as the program that places it sets the mapping. No
    // SETMAPMODE: in MM_ANISOTROPIC without a viewport of the file's own, libwmf stretches the picture
    // unevenly and draws its fonts eight times too high, crowded to their advances.
    writer.begin(wmr::SetWindowOrg).word(0).word(0).end();
    writer.begin(wmr::SetWindowExt).word(units(size.height())).word(units(size.width())).end();
    WmfTarget target(writer, size, unitsPerPixel, shadedTriangleCount);
    play(target);
    target.finish();
    writer.setObjectCount(target.objectCount());

    formats::WmfPlaceableHeader placeable;
    placeable.right = static_cast<std::int16_t>(units(size.width()));
    placeable.bottom = static_cast<std::int16_t>(units(size.height()));
    placeable.unitsPerInch = static_cast<std::uint16_t>(unitsPerInch);
    return writer.finish(placeable);
}
