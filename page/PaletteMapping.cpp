#include "page/PaletteMapping.h"

namespace {

QRgb nearest(QRgb pixel, const std::vector<std::uint32_t>& table) {
    std::uint32_t best = table.front();
    int bestDistance = INT32_MAX;
    for (std::uint32_t entry : table) {
        const int dr = qRed(pixel) - int((entry >> 16) & 0xFF);
        const int dg = qGreen(pixel) - int((entry >> 8) & 0xFF);
        const int db = qBlue(pixel) - int(entry & 0xFF);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry;
        }
    }
    return 0xFF000000u | best;
}

} // namespace

void mapToColorTable(QImage& image, const QRect& area, const std::vector<std::uint32_t>& table) {
    // Drawings are mostly of a colour or two, so remembering the last mapping avoids most searches.
    QRgb lastIn = 0, lastOut = 0;
    bool known = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!known || row[x] != lastIn) {
                lastIn = row[x];
                lastOut = nearest(lastIn, table);
                known = true;
            }
            row[x] = lastOut;
        }
    }
}
