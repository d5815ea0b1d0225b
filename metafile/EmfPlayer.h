#pragma once

#include "formats/EmfReader.h"
#include "metafile/MetafileInterpreter.h"
#include "metafile/RenderOnWhite.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <unordered_map>

// Plays an enhanced metafile's records onto a MetafileTarget, the picture frame filling the output
// rectangle (0, 0)-(size). Records it does not know, and records too short for their kind, are skipped.
class EmfPlayer : MetafileInterpreter {
public:
    // The picture's size in pixels at 96 per inch: its frame, or its bounds when the frame is empty.
    // Sides are clamped to 0 and 2^20.
    static QSize pictureSize(const formats::EmfHeader& header);
    // The picture on white at pictureSize(), drawn onto `frame`, an RGB32 image of that size whose
    // pixels are not yet set (see renderOnWhite).
    static MetafileRender render(const formats::EmfReader& emf, QImage frame);

    EmfPlayer(const formats::EmfReader& emf, MetafileTarget& target, QSize size);
    void play();

private:
    void playRecord(const formats::MetafileRecord& r);
    bool playState(const formats::MetafileRecord& r);
    bool playObject(const formats::MetafileRecord& r);
    bool playShape(const formats::MetafileRecord& r);
    bool playBitmap(const formats::MetafileRecord& r);
    void playText(const formats::MetafileRecord& r, std::size_t at, bool wide);
    void playSmallText(const formats::MetafileRecord& r);
    // A handle's object: a stock one when its high bit is set, else one the records made.
    std::optional<MetafileObject> object(std::uint32_t handle) const;
    void select(std::uint32_t handle);
    // The hatch or pattern that an EMR_EXTCREATEPEN of brush style `style` paints with.
    MetafileBrush penBrush(const formats::MetafileRecord& r, std::uint32_t style, const QColor& color);
    QImage recordImage(const formats::MetafileRecord& r, std::size_t infoAt, std::size_t bitsAt,
                       bool keepAlpha = false);

    const formats::EmfReader& m_emf;
    std::unordered_map<std::uint32_t, MetafileObject> m_objects;
    std::uint64_t m_pixelBudget;
};
