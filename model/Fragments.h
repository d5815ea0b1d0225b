#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <span>

// One fragment of the palette: its number (the thumbnail's Tag, the thumbnail being "mol" + number),
// the name of its stamp picture, its size, the depth it is stored at, and the thumbnail's place in the
// palette panel.
struct Fragment {
    int number;
    const char* stampName;
    QSize size;
    int storedBits;
    QPoint position;
};

namespace Fragments {

// The 26 fragments in number order.
std::span<const Fragment> all();

// The fragment of a thumbnail's number, or null for a number without one.
const Fragment* find(int number);

// A fresh copy of the stamp picture of this name (letter case does not matter), as the palette shows it.
QImage loadStamp(const char* name);

} // namespace Fragments
