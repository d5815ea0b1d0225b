#include "formats/ByteReader.h"

#include "base/Failure.h"
#include "base/Messages.h"

#include <string>

namespace formats {

void ByteReader::fail() {
    throw Failure(std::string(Messages::streamRead));
}

} // namespace formats
