// CGDIGeneric: the picture work of bitmap watermarks: the palette of an
// indexed picture lightened by the density (the object owns the palette
// memory of the last palette built), and a region of a DIB copied as a new
// DIB, cropped or scaled.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/bitmapfile.h"
#include "platform/gdi/gditypes.h"

#include <cstdint>
#include <vector>

/// Owned by a bitmap watermark record; one thread at a time. Never throws
/// except the standard out-of-memory exception.
class QDRENDER_API CGDIGeneric final
{
public:
    /// Lightens the picture towards white by the density in percent. An
    /// indexed picture gets a palette (version 0x300, PC_NOCOLLAPSE entries):
    /// for fax its greys, otherwise its lightened colours, which are written
    /// back into the DIB's colour table too; the palette is returned and kept
    /// (the one before it freed). Other pictures are changed in place, except
    /// on a colour device at density 100; null is returned for them.
    const LOGPALETTE* ApplyDensity(platform::PackedDib& oDib, int iDensity, bool bFax,
                                   bool bColourDevice);
    /// The last palette built, or null.
    const LOGPALETTE* GetPalette() const
    {
        return m_vbPalette.empty() ? nullptr
                                   : reinterpret_cast<const LOGPALETTE*>(m_vbPalette.data());
    }

    /// The region (left, top, width, height; top counted from the picture's
    /// top) as a new DIB of the same kind.
    static platform::PackedDib Crop(const platform::PackedDib& oDib, int iLeft, int iTop,
                                    int iWidth, int iHeight);
    /// The region scaled to cx x cy pixels (nearest neighbour).
    static platform::PackedDib Scale(const platform::PackedDib& oDib, int iLeft, int iTop,
                                     int iWidth, int iHeight, int cx, int cy);

private:
    std::vector<std::uint8_t> m_vbPalette;  ///< a LOGPALETTE
};
