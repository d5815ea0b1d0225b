#include "files/IconAndMetafile.h"

#ifndef VALDRINE_ICON_AND_METAFILE_READERS

#include "app/Failure.h"
#include "app/Messages.h"

IconPicture readIcon(std::span<const std::uint8_t>) {
    throw Failure(std::string(Messages::invalidIcon));
}

MetafilePicture readMetafile(std::span<const std::uint8_t>) {
    throw Failure(std::string(Messages::invalidMetafile));
}

std::vector<std::uint8_t> metafileBytes(const MetafilePicture& picture, bool) {
    // No metafile page can exist without its reader; written back as read, should one be made.
    return picture.fileBytes;
}

#endif
