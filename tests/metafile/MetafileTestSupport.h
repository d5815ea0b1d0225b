#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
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

} // namespace testsupport
