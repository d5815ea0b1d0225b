#pragma once

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Helpers shared by the icon and metafile tests.
namespace testsupport {

std::vector<std::uint8_t> readFile(const QString& path);
QString dataPath(const QString& relative);
// The message of the Failure that `action` throws, or "" when it throws none.
std::string failureText(const std::function<void()>& action);
// The share of pixels, over the smaller of the two sizes, that are on the same side of mid-grey in both
// images (each composed over white first).
double blackWhiteAgreement(const QImage& ours, const QImage& reference);
// Pixels dark (below mid-grey) in `ours` where `reference` is white or nearly, and all around within
// `margin` pixels: ink outside what the reference draws, as past its clip.
int darkWhereWhite(const QImage& ours, const QImage& reference, int margin = 0);
// How many records of `function` the Windows metafile holds.
std::size_t countWmfRecords(const std::vector<std::uint8_t>& wmf, std::uint16_t function);
// The Windows metafile as libwmf's wmf2gd draws it, scaled to `size`; nullopt when wmf2gd (Debian's
// libwmf-bin) is not installed. libwmf sizes the picture to what the records draw, not to its header.
std::optional<QImage> drawnByLibwmf(const std::vector<std::uint8_t>& wmf, QSize size);
// The Windows metafile as Inkscape draws it at 96 pixels per inch; nullopt when Inkscape is not installed.
std::optional<QImage> drawnByInkscape(const std::vector<std::uint8_t>& wmf);
// Of the pixels darker than mid-grey in either image (over the smaller size, each over white first), the
// share dark in both: 1 when the ink is the same, whatever the blank around it.
double inkAgreement(const QImage& ours, const QImage& reference);

} // namespace testsupport
