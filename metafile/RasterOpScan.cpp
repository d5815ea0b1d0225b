#include "metafile/RasterOpScan.h"

#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"

namespace emr = formats::emr;
namespace wmr = formats::wmr;

bool RasterOpScan::combines(int rop2) {
    // R2_BLACK 1, R2_NOP 11, R2_COPYPEN 13, R2_WHITE 16
    return rop2 != 1 && rop2 != 11 && rop2 != 13 && rop2 != 16;
}

bool RasterOpScan::combinesRop(std::uint32_t rop) {
    // The operation's index (bits 16-23): BLACKNESS 0x00, NOP 0xAA, SRCCOPY 0xCC, PATCOPY 0xF0,
    // WHITENESS 0xFF.
    switch ((rop >> 16) & 0xFF) {
    case 0x00:
    case 0xAA:
    case 0xCC:
    case 0xF0:
    case 0xFF:
        return false;
    default:
        return true;
    }
}

bool RasterOpScan::combinesPixels(const formats::EmfReader& emf) {
    bool found = false;
    emf.forEachRecord([&](const formats::MetafileRecord& r) {
        switch (r.type) {
        case emr::SetRop2:
            found = combines(static_cast<int>(r.u32(0)));
            break;
        case emr::BitBlt:
        case emr::StretchBlt:
            found = combinesRop(r.u32(32));
            break;
        case emr::StretchDiBits:
            found = combinesRop(r.u32(60));
            break;
        default:
            break;
        }
        return !found;
    });
    return found;
}

bool RasterOpScan::combinesPixels(const formats::WmfReader& wmf) {
    bool found = false;
    wmf.forEachRecord([&](const formats::MetafileRecord& r) {
        switch (r.type) {
        case wmr::SetRop2:
            found = combines(r.u16(0));
            break;
        case wmr::PatBlt:
        case wmr::BitBlt:
        case wmr::StretchBlt:
        case wmr::DibBitBlt:
        case wmr::DibStretchBlt:
        case wmr::StretchDib:
            found = combinesRop(r.u32(0));
            break;
        default:
            break;
        }
        return !found;
    });
    return found;
}
