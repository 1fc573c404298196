// The bitmap objects of the graphics stand-in, as the device contexts reach
// them: a bitmap's handle is its address, checked against the live ones.
#pragma once

#include "platform/gdi/gdi.h"

namespace platform::gdiinternal
{

/// The size and depth of a live bitmap object; false for any other handle.
bool GetBitmapSize(HGDIOBJ hObject, LONG& riWidth, LONG& riHeight, WORD& rwBitCount);
/// Frees a live bitmap object; false (nothing done) for any other handle.
bool DeleteBitmap(HGDIOBJ hObject);

}  // namespace platform::gdiinternal
