#include "model/Fragments.h"

#include "model/BitmapFile.h"

#include <algorithm>

namespace {

constexpr Fragment catalogue[] = {
    {1, "c", {13, 15}, 1, {8, 32}},           {2, "h", {16, 18}, 1, {32, 30}},
    {3, "o", {14, 15}, 1, {56, 32}},          {4, "n", {16, 15}, 1, {80, 32}},
    {5, "simphor", {19, 7}, 1, {12, 224}},    {6, "simpver", {7, 19}, 1, {41, 218}},
    {7, "simpinc1", {16, 16}, 24, {63, 219}}, {8, "simpinc2", {16, 16}, 24, {92, 219}},
    {9, "doubhor", {26, 11}, 1, {4, 251}},    {10, "cychex", {51, 51}, 4, {4, 275}},
    {11, "cychex2", {51, 51}, 4, {60, 275}},  {20, "benz", {51, 51}, 4, {4, 339}},
    {21, "benz2", {51, 51}, 4, {60, 339}},    {22, "cycpent2", {51, 51}, 4, {4, 403}},
    {23, "cycpent", {51, 51}, 4, {60, 403}},  {25, "trip", {26, 13}, 1, {60, 251}},
    {26, "trip2", {13, 26}, 1, {92, 243}},    {27, "ch3", {34, 25}, 1, {12, 56}},
    {28, "ch2", {37, 26}, 24, {60, 55}},      {29, "ch", {27, 17}, 1, {12, 107}},
    {30, "co", {64, 39}, 1, {44, 96}},        {31, "oh", {29, 17}, 1, {12, 151}},
    {32, "nh", {29, 17}, 1, {76, 184}},       {33, "nh2", {39, 26}, 1, {12, 179}},
    {34, "co2", {69, 41}, 1, {40, 139}},      {35, "doubver", {10, 25}, 1, {41, 243}},
};

} // namespace

std::span<const Fragment> Fragments::all() {
    return catalogue;
}

const Fragment* Fragments::find(int number) {
    const auto* it = std::find_if(std::begin(catalogue), std::end(catalogue),
                                  [number](const Fragment& f) { return f.number == number; });
    return it == std::end(catalogue) ? nullptr : it;
}

QImage Fragments::loadStamp(const char* name) {
    // The pictures are embedded under the upper-case forms of their names.
    return readEmbeddedBitmap(QStringLiteral(":/stamps/%1.bmp").arg(QString::fromLatin1(name).toUpper()));
}
