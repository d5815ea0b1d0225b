#pragma once

#include "formats/MetafileRecord.h"
#include "metafile/MetafileDc.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The compound fields of enhanced-metafile records, read at a byte offset of the record's parameters.
// Counts are checked against the record: what does not fit gives an empty result.
class EmfFields {
public:
    static QPointF point(const formats::MetafileRecord& r, std::size_t at);
    // A RECTL (left, top, right, bottom).
    static QRectF rect(const formats::MetafileRecord& r, std::size_t at);
    // `count` points from `at`, of 16-bit (`small`) or 32-bit coordinates.
    static QPolygonF points(const formats::MetafileRecord& r, std::size_t at, std::uint64_t count,
                            bool small);
    // The polygons of a poly-poly record: the polygon and point counts at 16, the counts from 24, the points.
    static std::vector<QPolygonF> polyPolygons(const formats::MetafileRecord& r, bool small);
    // The rectangles of region data (RGNDATA) of `dataSize` bytes at `at`, in device pixels.
    static std::vector<QRectF> regionRects(const formats::MetafileRecord& r, std::size_t at,
                                           std::uint32_t dataSize);
    // A face name of up to 32 characters, wide or ANSI.
    static QString faceName(const formats::MetafileRecord& r, std::size_t at, bool wide);
    // A LOGFONTW.
    static MetafileFont logFont(const formats::MetafileRecord& r, std::size_t at);
    // GDI's stock objects, selected by handle 0x80000000 + their number.
    static std::optional<MetafileObject> stockObject(std::uint32_t number);
    // An XFORM of six floats.
    static QTransform xform(const formats::MetafileRecord& r, std::size_t at);
};
