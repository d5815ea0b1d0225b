#pragma once

#include "formats/WmfReader.h"
#include "metafile/MetafileInterpreter.h"
#include "metafile/RenderOnWhite.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

// Plays a placeable Windows metafile's records onto a MetafileTarget. The placeable bounds, or the window
// that the records set, fill the output rectangle (0, 0)-(size), as a program placing the picture maps
// it; the records' own viewport and mapping-mode settings are therefore not followed. Records it does
// not know, and records too short for their kind, are skipped.
class WmfPlayer : MetafileInterpreter {
public:
    // The picture's size in pixels at 96 per inch: its bounds at its own units per inch.
    static QSize pictureSize(const formats::WmfPlaceableHeader& placeable);
    // The picture on white at pictureSize(), drawn onto `frame`, an RGB32 image of that size whose
    // pixels are not yet set (see renderOnWhite).
    static MetafileRender render(const formats::WmfReader& wmf, QImage frame);

    WmfPlayer(const formats::WmfReader& wmf, MetafileTarget& target, QSize size);
    void play();

private:
    void playRecord(const formats::MetafileRecord& r);
    bool playState(const formats::MetafileRecord& r);
    bool playObject(const formats::MetafileRecord& r);
    bool playShape(const formats::MetafileRecord& r);
    bool playBitmap(const formats::MetafileRecord& r);
    void playText(const formats::MetafileRecord& r);
    // Takes the object in its own type, so that its slot's variant is built from it rather than moved
    // from another variant, where GCC 12 warns of reading alternatives that the variant never holds.
    template <typename Object> void addObject(Object object);

    const formats::WmfReader& m_wmf;
    // Object slots: a new object takes the lowest free one.
    std::vector<std::optional<MetafileObject>> m_objects;
    std::uint64_t m_pixelBudget;
};
