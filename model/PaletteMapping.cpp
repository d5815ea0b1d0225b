#include "model/PaletteMapping.h"

#include "formats/BmpWriter.h"

void mapToColorTable(QImage& image, const QRect& area, const std::vector<std::uint32_t>& table) {
    // Drawings are mostly of a colour or two, so remembering the last mapping avoids most searches. The
    // search is the writer's, so a saved page stores the colours shown.
    QRgb lastIn = 0, lastOut = 0;
    bool known = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!known || row[x] != lastIn) {
                lastIn = row[x];
                lastOut = 0xFF000000u | table[formats::BmpWriter::nearestIndex(table, lastIn)];
                known = true;
            }
            row[x] = lastOut;
        }
    }
}
