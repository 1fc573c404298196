// Bitmap objects of the graphics stand-in: pictures read from files, kept as
// packed DIBs, their handles their addresses in a table of the live ones.
#include "platform/gdi/bitmapfile.h"
#include "platform/gdi/bitmapobjects_internal.h"
#include "platform/gdi/gdi.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

namespace platform
{
namespace
{

// Keeps the bitmap objects that LoadImageW creates and lets other code measure, describe and
// delete them by handle. A handle is the object's address, and setLive decides whether it may be
// followed: it is looked up under oLock before the cast, so a stale or foreign handle is refused
// without being read. LoadImageW adds an entry, DeleteBitmap removes it, and GetObjectW works
// through GetBitmapSize.
struct Bitmap
{
    PackedDib oDib;
};

struct Bitmaps
{
    std::mutex oLock;
    std::set<void*> setLive;
};

Bitmaps& LiveBitmaps()
{
    static Bitmaps* s_po = new Bitmaps;  // lives to the process end
    return *s_po;
}

}  // namespace

namespace gdiinternal
{

bool GetBitmapSize(HGDIOBJ hObject, LONG& riWidth, LONG& riHeight, WORD& rwBitCount)
{
    Bitmaps& o = LiveBitmaps();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    if (o.setLive.count(hObject) == 0)
        return false;
    const BITMAPINFOHEADER& oHeader = static_cast<const Bitmap*>(hObject)->oDib.oHeader;
    riWidth = oHeader.biWidth;
    // A negative biHeight marks a top-down DIB, so callers get the row count without the sign.
    riHeight = std::abs(oHeader.biHeight);
    rwBitCount = oHeader.biBitCount;
    return true;
}

bool DeleteBitmap(HGDIOBJ hObject)
{
    Bitmaps& o = LiveBitmaps();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    // The erase is both the check and the claim: of two calls for one handle, only one reaches the
    // delete.
    if (o.setLive.erase(hObject) == 0)
        return false;
    delete static_cast<Bitmap*>(hObject);
    return true;
}

}  // namespace gdiinternal

HBITMAP LoadImageW(HINSTANCE, const WCHAR* pszName, UINT uiType, int cx, int cy, UINT uiFlags)
{
    if (pszName == nullptr || uiType != IMAGE_BITMAP || (uiFlags & LR_LOADFROMFILE) == 0 ||
        cx != 0 || cy != 0)
        return nullptr;
    auto poBitmap = std::make_unique<Bitmap>();
    // On failure the unique_ptr frees the half-made bitmap, which has not entered the table yet.
    if (!LoadPictureFile(std::u16string_view(pszName), poBitmap->oDib))
        return nullptr;
    Bitmaps& o = LiveBitmaps();
    std::lock_guard<std::mutex> oGuard(o.oLock);
    Bitmap* poRaw = poBitmap.release();
    o.setLive.insert(poRaw);
    return poRaw;
}

int GetObjectW(HGDIOBJ hObject, int cb, void* pv)
{
    LONG iWidth = 0;
    LONG iHeight = 0;
    WORD wBits = 0;
    if (!gdiinternal::GetBitmapSize(hObject, iWidth, iHeight, wBits))
        return 0;
    // A null buffer asks for the size needed, but only after the handle has passed as live.
    if (pv == nullptr)
        return static_cast<int>(sizeof(BITMAP));
    if (cb < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP oBitmap{};
    oBitmap.bmWidth = iWidth;
    oBitmap.bmHeight = iHeight;
    // Rows round up to whole 16-bit words: 5 pixels of 24 bits are 120 bits, (120 + 15) / 16 = 8
    // words, 16 bytes.
    oBitmap.bmWidthBytes = static_cast<LONG>(((iWidth * wBits + 15) / 16) * 2);
    oBitmap.bmPlanes = 1;
    oBitmap.bmBitsPixel = wBits;
    *static_cast<BITMAP*>(pv) = oBitmap;
    return static_cast<int>(sizeof(BITMAP));
}

}  // namespace platform
