#pragma once

#include "formats/BmpHeader.h"
#include "formats/BytesNeeded.h"
#include "formats/DibHeader.h"
#include "formats/PictureLimits.h"
#include "formats/PixelBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

// Reads Windows bitmaps in stages: the header first (validated against the bytes that remain, nothing
// large allocated), then the pixels straight into a buffer that the caller allocated at the header's size.
//
// Accepted: the 12-byte core header and information headers of 40 bytes or more (52, 56, 108, 124...);
// 1, 4, 8, 16, 24 and 32 bits; uncompressed, bit fields (with or without an alpha mask), RLE8 and RLE4
// with every escape; rows bottom-up or top-down; colour tables shorter than the depth allows, or none
// announced (the full table of the depth). Pictures over maxPicturePixels are refused.
//
// Decoded pixels are 0xFFRRGGBB words. Pixels the data does not reach (data shorter than announced, or an
// offset past the end of the file) are white, 0xFFFFFFFF. In run-length data, the pixels that an escape
// skips (end of line, delta, end of bitmap) take colour index 0, as other readers show them.
class BmpReader {
public:
    // Reads and validates a whole BMP file's headers: the 14-byte file header, then the DIB header as
    // readDib(Plain) does (masks, colour table; a colour table that the pixel offset cuts short is taken
    // as far as that offset).
    // - A 0-byte file gives an empty bitmap (width and height 0), no failure.
    // - Throws Failure(Messages::streamRead) when the file ends inside the file header, the information
    //   header, the colour masks or the colour table.
    // - Throws Failure(Messages::invalidBitmap) when "BM" is missing, planes is not 1, or the header size,
    //   width, height, bit count or compression is not one of the accepted ones, or the picture has more
    //   than maxPicturePixels pixels.
    // For a run-length file the returned format's `original` holds a copy of the file.
    static BmpHeader readHeader(std::span<const std::uint8_t> file);

    // What readHeader and decode ask next of a file read in stages, from its first bytes, through the
    // same stages as readHeader: the file header, the information header (taken whole), the masks and the
    // colour table, then the pixel data, worth reading when it begins inside the file. Nothing more once
    // the headers are refused.
    static std::optional<BytesNeeded> bytesNeeded(std::span<const std::uint8_t> file);

    // The same stages for a caller that reads uncompressed rows in bands (decodeStoredRows) rather than
    // whole: nothing past the headers, but the run-length codes, which are decoded whole. Of the headers
    // that it asks for, bytesNeeded then asks the stored rows.
    static std::optional<BytesNeeded> headerBytesNeeded(std::span<const std::uint8_t> file);

    // Decodes the pixels of `file` (the same bytes given to readHeader) into `out`, which must be
    // header.width() x header.height(). Rows are written top row first whatever the stored order. Never
    // fails: data shorter than announced decodes as far as it goes and leaves the rest white.
    static void decode(const BmpHeader& header, std::span<const std::uint8_t> file, PixelBuffer out);

    // Reads and validates a device-independent bitmap's information header, stored masks and colour table
    // from the start of `dib` (as in a BMP file after its 14-byte file header, an icon entry, or a
    // metafile's bitmap record). `dib` may run on past the colour table (the pixels usually follow).
    // - IconWithMask: the stored height is halved (the AND mask rows are not part of the picture), and
    //   run-length data is refused.
    // - Throws Failure(Messages::streamRead) when `dib` ends inside the information header, the colour
    //   masks or the colour table.
    // - Throws Failure(Messages::invalidBitmap) (Messages::invalidIcon for IconWithMask) when planes is
    //   not 1 or the header size, width, height, bit count or compression is not accepted, or the picture
    //   has more than maxPicturePixels pixels.
    static DibHeader readDib(std::span<const std::uint8_t> dib, DibUse use);
    // The same checks without throwing, for a caller that passes over a bad bitmap (a metafile record):
    // the failure that readDib would throw, or none.
    static DibCheck checkDib(std::span<const std::uint8_t> dib, DibUse use);
    // The same for `info`, the information header and colour table alone (a metafile record that gives
    // them their own size, the pixels elsewhere): a colour table shorter than the header announces is
    // what `info` holds of it, as a BMP file's is what lies before its pixels.
    static DibCheck checkDibInfo(std::span<const std::uint8_t> info, DibUse use);

    // Decodes a DIB's pixels into `out` (header.width x header.height, top row first). `pixels` holds the
    // stored pixel data from its first byte on, as far as it is available: usually
    // dib.subspan(header.tableEnd), or a separate span when a record keeps the bits elsewhere. Never
    // fails; short data leaves the rest white.
    // keepAlpha: when true, 32-bit pixels keep their stored alpha in the top byte (unpremultiplied): the
    // fourth byte for uncompressed data, the alpha mask's bits for bit fields (0xFF when the mask is 0),
    // as icons use it. 16-bit bit fields with an alpha mask keep it too. Otherwise every pixel is opaque.
    static void decodeDib(const DibHeader& header, std::span<const std::uint8_t> pixels, PixelBuffer out,
                          bool keepAlpha = false);

    // Uncompressed or bit-field pixels a band at a time, as decodeDib decodes them whole: `rows` holds the
    // stored pixel data from the first byte of stored row `first` (counted in the stored order) on. Decodes
    // the whole rows it holds and the whole pixels of a part row at its end, the rest of that row white,
    // and returns the stored row that follows them; other rows are left as they are.
    static int decodeStoredRows(const DibHeader& header, std::span<const std::uint8_t> rows, int first,
                                PixelBuffer out, bool keepAlpha = false);
    // Makes the stored rows from `from` on white: the rows that the data does not reach.
    static void whiteStoredRows(const DibHeader& header, int from, PixelBuffer out);

    // The AND mask of an icon entry (header from readDib(IconWithMask)): width x height bytes, top row
    // first, 1 where the mask bit is set (the screen shows through), 0 where the colour pixel shows.
    // `pixels` is the same span as for decodeDib; mask rows past its end read as 0 (opaque).
    static std::vector<std::uint8_t> iconMask(const DibHeader& header, std::span<const std::uint8_t> pixels);
};

} // namespace formats
