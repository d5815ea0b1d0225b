#include "formats/MetafileRecord.h"

#include <bit>

namespace formats {

float MetafileRecord::f32(std::size_t at) const {
    return std::bit_cast<float>(u32(at));
}

} // namespace formats
