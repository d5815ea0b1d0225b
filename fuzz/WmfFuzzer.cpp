// Fuzz target of the placeable Windows-metafile reader and player: reads a file as "Ouvrir" does, plays
// its records onto a small picture and onto its frame (see fuzz::framedSize) and through the
// Windows-metafile writer of the translation from enhanced metafiles, and writes it back as saving does,
// with its header made anew, which must read again with the same records.
#include "base/Messages.h"
#include "formats/EmfReader.h"
#include "formats/WmfReader.h"
#include "formats/WmfWriter.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GuiApplication.h"
#include "fuzz/MetafileFuzzing.h"
#include "metafile/EmfToWmf.h"
#include "metafile/WmfPlayer.h"
#include "model/MetafileFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace {

// The records of a metafile up to the end-of-file one, as their offsets, functions and parameters.
std::vector<std::tuple<std::size_t, std::uint32_t, std::vector<std::uint8_t>>>
records(const formats::WmfReader& wmf) {
    std::vector<std::tuple<std::size_t, std::uint32_t, std::vector<std::uint8_t>>> all;
    wmf.forEachRecord([&all](const formats::MetafileRecord& r) {
        all.emplace_back(r.offset, r.type, std::vector<std::uint8_t>(r.params.begin(), r.params.end()));
        return true;
    });
    return all;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::startGuiApplication(argc, argv);
    fuzz::loadFallbackFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    // An enhanced metafile is the EMF target's part.
    if (formats::EmfReader::isEnhanced(file))
        return 0;
    // Opening reads the file in stages, as far as the reader asks: the same records, or the same failure.
    const std::span<const std::uint8_t> staged = fuzz::stagedBytes(file, metafileBytesNeeded);
    std::optional<formats::WmfReader> wmf;
    try {
        wmf.emplace(file);
    } catch (const Failure& failure) {
        fuzz::expectFailure(failure, {Messages::invalidMetafile});
        fuzz::require(fuzz::failureOf([&] { formats::WmfReader{staged}; }) == failure.what(),
                      "the bytes that opening reads fail as the whole file does");
        return 0;
    }
    fuzz::require(records(formats::WmfReader(staged)) == records(*wmf),
                  "the bytes that opening reads hold the whole file's records");
    const QSize frame = WmfPlayer::pictureSize(wmf->placeable());
    fuzz::require(frame.width() >= 0 && frame.height() >= 0, "picture size not negative");
    fuzz::playSmall<WmfPlayer>(*wmf);
    // As the picture opens: the frame within the limits that opening checks.
    if (frame.width() <= maxMetafileSide && frame.height() <= maxMetafileSide &&
        std::int64_t{frame.width()} * frame.height() <= maxMetafilePixels) {
        fuzz::playFramed<WmfPlayer>(*wmf, frame);
        // The records through the writer that saving an enhanced metafile as ".wmf" translates with:
        // this player hands it shapes, text, bitmaps and clips as the enhanced one does. What it writes
        // must read and play again.
        const std::vector<std::uint8_t> written = EmfToWmf::translate(
            frame, 0, [&](MetafileTarget& target) { WmfPlayer(*wmf, target, frame).play(); });
        fuzz::playSmall<WmfPlayer>(formats::WmfReader(written));
    }

    // Saving: the same metafile behind a new placeable header (96 units per inch where it had none).
    formats::WmfPlaceableHeader header = wmf->placeable();
    if (header.unitsPerInch == 0)
        header.unitsPerInch = 96;
    const std::vector<std::uint8_t> saved = formats::WmfWriter::placeableFile(header, wmf->metafile());
    const formats::WmfReader again(saved);
    fuzz::require(again.recordCount() == wmf->recordCount() &&
                      std::ranges::equal(again.metafile(), wmf->metafile()),
                  "a saved metafile reads back with the same records");
    return 0;
}
