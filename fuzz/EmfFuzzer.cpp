// Fuzz target of the enhanced-metafile reader and player: reads a file as "Ouvrir" does, plays its
// records onto a small picture and onto its frame (see fuzz::framedSize), and translates it into the Windows
// metafile that saving as ".wmf" writes, which must read and play again.
#include "base/Messages.h"
#include "formats/EmfReader.h"
#include "formats/WmfReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GuiApplication.h"
#include "fuzz/MetafileFuzzing.h"
#include "metafile/EmfPlayer.h"
#include "metafile/EmfToWmf.h"
#include "metafile/WmfPlayer.h"
#include "model/MetafileFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::startGuiApplication(argc, argv);
    fuzz::loadFallbackFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    // Any other file is read as a placeable Windows metafile: the WMF target's part.
    if (!formats::EmfReader::isEnhanced(file))
        return 0;
    // Opening reads the file in stages, as far as the reader asks: the same metafile, or the same failure.
    const std::span<const std::uint8_t> staged = fuzz::stagedBytes(file, metafileBytesNeeded);
    std::optional<formats::EmfReader> emf;
    try {
        emf.emplace(file);
    } catch (const Failure& failure) {
        fuzz::expectFailure(failure, {Messages::invalidMetafile, Messages::streamRead});
        fuzz::require(fuzz::failureOf([&] { formats::EmfReader{staged}; }) == failure.what(),
                      "the bytes that opening reads fail as the whole file does");
        return 0;
    }
    fuzz::require(std::ranges::equal(formats::EmfReader(staged).bytes(), emf->bytes()),
                  "the bytes that opening reads hold the whole file's metafile");
    const QSize frame = EmfPlayer::pictureSize(emf->header());
    fuzz::require(frame.width() >= 0 && frame.height() >= 0, "picture size not negative");
    fuzz::playSmall<EmfPlayer>(*emf);

    // Only a picture that opens can be saved: the frame within the limits that opening checks.
    const bool opens = frame.width() <= maxMetafileSide && frame.height() <= maxMetafileSide &&
                       std::int64_t{frame.width()} * frame.height() <= maxMetafilePixels;
    if (!opens)
        return 0;
    fuzz::playFramed<EmfPlayer>(*emf, frame);
    // What the program writes it must read back: a failure here escapes and counts as a crash.
    const std::vector<std::uint8_t> wmfBytes = EmfToWmf::translate(*emf);
    const formats::WmfReader wmf(wmfBytes);
    fuzz::playSmall<WmfPlayer>(wmf);
    return 0;
}
