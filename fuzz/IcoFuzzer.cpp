// Fuzz target of the icon reader: reads a file as "Ouvrir" does (the directory, then the image shown, a
// DIB with its AND mask or a PNG stream) and checks what saving would write back.
#include "base/Messages.h"
#include "formats/IcoReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GuiApplication.h"
#include "model/IconFile.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::startGuiApplication(argc, argv); // Qt's PNG reader wants one
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    IconPicture icon;
    try {
        icon = readIcon(file);
    } catch (const Failure& failure) {
        fuzz::expectFailure(failure, {Messages::invalidIcon, Messages::streamRead});
        // Opening reads the file in stages, as far as the reader asks, and fails as the whole file does.
        const std::span<const std::uint8_t> staged = fuzz::stagedBytes(file, formats::IcoReader::bytesNeeded);
        fuzz::require(fuzz::failureOf([&] { readIcon(staged); }) == failure.what(),
                      "the bytes that opening reads fail as the whole file does");
        return 0;
    }
    // What opening reads shows the same image.
    const std::span<const std::uint8_t> staged = fuzz::stagedBytes(file, formats::IcoReader::bytesNeeded);
    fuzz::require(readIcon(staged).shown == icon.shown,
                  "the bytes that opening reads show the whole file's image");
    fuzz::require(!icon.shown.isNull() && icon.shown.format() == QImage::Format_ARGB32_Premultiplied,
                  "an icon read shows a premultiplied image");
    // Saving an icon page writes back the file it was read from, byte for byte.
    fuzz::require(icon.fileBytes.size() == size &&
                      std::equal(file.begin(), file.end(), icon.fileBytes.begin()),
                  "the icon keeps the bytes it was read from");
    return 0;
}
