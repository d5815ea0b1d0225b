#include "model/MetafileFile.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/EmfReader.h"
#include "formats/WmfReader.h"
#include "formats/WmfWriter.h"
#include "metafile/EmfPlayer.h"
#include "metafile/EmfToWmf.h"
#include "metafile/WmfPlayer.h"
#include "model/PageImage.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace {

void checkSize(QSize size) {
    const bool tooLarge = size.width() > maxMetafileSide || size.height() > maxMetafileSide ||
                          std::int64_t{size.width()} * size.height() > maxMetafilePixels;
    if (tooLarge)
        throw Failure(std::string(Messages::invalidMetafile));
}

} // namespace

MetafilePicture readMetafile(std::span<const std::uint8_t> file) {
    MetafilePicture picture;
    if (formats::EmfReader::isEnhanced(file)) {
        const formats::EmfReader emf(file);
        const QSize size = EmfPlayer::pictureSize(emf.header());
        checkSize(size);
        picture.enhanced = true;
        picture.fileBytes.assign(emf.bytes().begin(), emf.bytes().end());
        MetafileRender drawn = EmfPlayer::render(emf, newPageImage(size));
        picture.shown = std::move(drawn.image);
        picture.complete = drawn.complete;
    } else {
        const formats::WmfReader wmf(file);
        const QSize size = WmfPlayer::pictureSize(wmf.placeable());
        checkSize(size);
        picture.enhanced = false;
        picture.fileBytes.assign(file.begin(), file.end());
        MetafileRender drawn = WmfPlayer::render(wmf, newPageImage(size));
        picture.shown = std::move(drawn.image);
        picture.complete = drawn.complete;
    }
    return picture;
}

std::optional<formats::BytesNeeded> metafileBytesNeeded(std::span<const std::uint8_t> file) {
    // Past an enhanced metafile's test and its header's fields, and a placeable one's headers and the
    // header of its first record.
    constexpr std::uint64_t detection = 128;
    if (file.size() < detection)
        return formats::BytesNeeded::asFarAsThere(detection);
    return formats::EmfReader::isEnhanced(file) ? formats::EmfReader::bytesNeeded(file)
                                                : formats::WmfReader::bytesNeeded(file);
}

std::vector<std::uint8_t> metafileBytes(const MetafilePicture& picture, bool asPlaceableWmf) {
    if (picture.enhanced) {
        const formats::EmfReader emf(picture.fileBytes);
        if (!asPlaceableWmf)
            return picture.fileBytes;
        return EmfToWmf::translate(emf);
    }
    const formats::WmfReader wmf(picture.fileBytes);
    formats::WmfPlaceableHeader header = wmf.placeable();
    if (header.unitsPerInch == 0)
        header.unitsPerInch = 96;
    return formats::WmfWriter::placeableFile(header, wmf.metafile());
}

bool savesAsPlaceableWmf(std::string_view fileName) {
    constexpr std::string_view extension = ".wmf";
    if (fileName.size() < extension.size())
        return false;
    const std::string_view tail = fileName.substr(fileName.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
