#pragma once

#include <QRgb>
#include <cstddef>

// Copies of pixels too many to stay in the processor's caches. Stored past the caches (streaming stores,
// on x86-64): an ordinary store first reads each line it writes, which costs as much again when the
// destination is not cached. A copy the caches hold is left to memcpy, whose lines are then at hand.
class StreamingCopy {
public:
    // Whether a copy of `pixels` pixels in all is to stream.
    static bool pays(std::size_t pixels);

    // Copies `count` pixels, streaming them when `streaming`; call done() once all rows are copied.
    static void row(QRgb* to, const QRgb* from, std::size_t count, bool streaming);

    // Orders the streamed stores before what follows.
    static void done(bool streaming);
};
