#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

// Keeps a page that has a colour table within it: each pixel of `area` becomes the nearest table colour
// (`table` is not empty).
void mapToColorTable(QImage& image, const QRect& area, const std::vector<std::uint32_t>& table);
