#include "files/metafile/EmfToWmf.h"

#include "files/formats/WmfFormat.h"
#include "files/formats/WmfWriter.h"
#include "files/metafile/EmfPlayer.h"
#include "files/metafile/WmfTarget.h"

#include <algorithm>
#include <cmath>

std::vector<std::uint8_t> EmfToWmf::translate(const formats::EmfReader& emf) {
    namespace wmr = formats::wmr;
    const QSize size = EmfPlayer::pictureSize(emf.header());
    // Record units: up to 16 per pixel, as long as the picture stays within 16-bit coordinates.
    const double unitsPerPixel = std::min(16.0, 32000.0 / std::max({size.width(), size.height(), 1}));
    auto units = [&](int pixels) { return static_cast<int>(std::lround(pixels * unitsPerPixel)); };

    formats::WmfWriter writer;
    writer.begin(wmr::SetMapMode).word(8).end(); // MM_ANISOTROPIC: the window maps onto the placed picture
    writer.begin(wmr::SetWindowOrg).word(0).word(0).end();
    writer.begin(wmr::SetWindowExt).word(units(size.height())).word(units(size.width())).end();
    WmfTarget target(writer, size, unitsPerPixel);
    EmfPlayer player(emf, target, size);
    player.play();
    target.finish();
    writer.setObjectCount(target.objectCount());

    formats::WmfPlaceableHeader placeable;
    placeable.right = static_cast<std::int16_t>(size.width());
    placeable.bottom = static_cast<std::int16_t>(size.height());
    placeable.unitsPerInch = 96;
    return writer.finish(placeable);
}
