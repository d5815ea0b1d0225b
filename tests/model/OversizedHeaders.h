#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

// Headers that announce more than the largest picture accepted (model/StagedRead.h), each at the start
// of a sparse file of 2 GiB, so that what they announce lies inside the file: each kind's sizes and
// offsets that decide how far opening reads.
namespace OversizedHeaders {

inline constexpr qint64 fileSize = qint64{2} << 30;

struct Case {
    const char* row;
    const char* name;    // its extension gives its kind
    QByteArray header;   // the file's first bytes; zeros follow them up to fileSize
    const char* failure; // nullptr: opens, showing `shown`
    QImage shown;
};

std::vector<Case> cases();

// Writes `header` to `path` and extends the file to `size` bytes with zeros that take no room on disk.
bool makeSparse(const QString& path, const QByteArray& header, qint64 size);

} // namespace OversizedHeaders
