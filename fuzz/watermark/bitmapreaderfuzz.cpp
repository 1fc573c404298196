// Fuzz target of the picture file readers (bitmap, PNG, JPEG): any bytes as
// a picture file; a
// picture that is read must be whole (its rows fill the buffer exactly).
#include "platform/gdi/bitmapfile.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData)
{
    platform::PackedDib oDib;
    if (!platform::ReadPictureFile(std::span<const std::uint8_t>(pbData, cbData), oDib))
        return 0;
    const std::uint64_t cbExpected = static_cast<std::uint64_t>(oDib.Stride()) *
                                     static_cast<std::uint64_t>(oDib.oHeader.biHeight);
    if (oDib.vbBits.size() != cbExpected || oDib.oHeader.biWidth <= 0 ||
        oDib.oHeader.biHeight <= 0 ||
        (oDib.oHeader.biBitCount <= 8 && oDib.vPalette.size() > (1u << oDib.oHeader.biBitCount)))
        __builtin_trap();
    return 0;
}
