// The drawing entry points: argument and version checks, the orientation
// change of N-up inside a RAW stream, the record of the right kind, and the
// preview's scaling.
#include "renderingutilities/watermark/watermarkdrawing.h"

#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/cbmpwatermark.h"
#include "renderingutilities/watermark/ctxtwatermark.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <algorithm>
#include <chrono>

namespace
{

// Checks the arguments, builds a picture or a text record for the watermark's section and returns
// that record's drawing result. vWmDraw and UIvWmDraw share one gate and one page turn; the turn
// rewrites both the caller's DEVMODE and the local flags, so it runs before either reaches a
// record. The preview makes a DEVMODE of its own, puts a clip and a scaling transform on the
// context and draws through UIvWmDraw. A watermark failure thrown by a record ends as the result
// 0.
bool Has(DWORD dwFlags, DWORD dwBits)
{
    return (dwFlags & dwBits) == dwBits;
}

// The version is cut to its low 16 bits before the comparison, so 4 passes, 5 fails and -1, read
// as 65535, fails too. The null checks come first because the store is read with pszStore and iId.
bool Acceptable(HDC hdc, int iId, const DEVMODEW* pDevMode, const WCHAR* pszStore)
{
    if (iId < 1 || hdc == nullptr || pDevMode == nullptr || pszStore == nullptr)
        return false;
    return static_cast<WORD>(WatermarkStore::ReadInt(pszStore, iId, u"Version")) <= 4;
}

// N-up inside a RAW stream turns the page: portrait becomes landscape.
bool TurnForRawNup(DEVMODEW* pDevMode, DWORD& dwFlags)
{
    if (!(Has(dwFlags, 0x80) && Has(dwFlags, 0x100) && !Has(dwFlags, 0x1)))
        return false;
    // The direction comes from the flags, not from dmOrientation, so a repeated call with the same
    // flags gives the same page. 0x980 becomes 0x1180 with orientation 2; 0x1180 becomes 0x980
    // with orientation 1.
    if (Has(dwFlags, 0x800))
    {
        pDevMode->dmOrientation = 2;
        dwFlags = (dwFlags & ~0x800u) | 0x1000u;
    }
    else
    {
        pDevMode->dmOrientation = 1;
        dwFlags = (dwFlags & ~0x3000u) | 0x800u;
    }
    return true;
}

// Counts in FILETIME ticks of 100 ns, ten to the microsecond, and uses the constant to move from
// the Unix epoch of 1970 to the FILETIME epoch of 1601.
FILETIME Now()
{
    const auto llNow = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::uint64_t ull = static_cast<std::uint64_t>(llNow) * 10 + 116444736000000000ull;
    return {static_cast<DWORD>(ull), static_cast<DWORD>(ull >> 32)};
}

/// Closes the output file of a drawing for printing when the drawing ends,
/// whether it drew or not: the one place where that handle is closed, so no
/// later close can hit a handle that another thread has opened since.
class OutputFileCloser final
{
public:
    explicit OutputFileCloser(HANDLE hFile) : m_hFile(hFile) {}
    ~OutputFileCloser()
    {
        if (m_hFile != nullptr && m_hFile != INVALID_HANDLE_VALUE)
            platform::CloseFileHandle(m_hFile);
    }
    OutputFileCloser(const OutputFileCloser&) = delete;
    OutputFileCloser& operator=(const OutputFileCloser&) = delete;

private:
    HANDLE m_hFile;
};

}  // namespace

int vWmDraw(HANDLE hPrinter, HDC hdc, int iId, DWORD dwFlags, FILETIME oJobTime, DEVMODEW* pDevMode,
            int iScale, const WCHAR* pszStore, HANDLE hFile, DWORD dwLanguageBits, SIZE oHalftone,
            ByteBuffer& thresholds, ByteBuffer& tones, int iLast)
{
    // Built ahead of the argument check and outside the try block, so the early return closes the
    // file too, and a record is destroyed before its file is closed.
    const OutputFileCloser oClose(hFile);
    if (!Acceptable(hdc, iId, pDevMode, pszStore))
        return 0;
    // dmPrintQuality may hold a negative quality code instead of a dpi figure; a dpi figure in
    // dmYResolution then wins.
    const int iResolution = std::max<int>(pDevMode->dmYResolution, pDevMode->dmPrintQuality);
    TurnForRawNup(pDevMode, dwFlags);
    try
    {
        if (WatermarkStore::IsBitmap(pszStore, iId))
        {
            CBmpWaterMark oRecord(iId, pszStore, hPrinter, pDevMode->dmColor == 2 ? 1 : 0);
            return oRecord.DrawForPrinting(hdc, dwFlags, pDevMode->dmPrintQuality,
                                           pDevMode->dmOrientation, iScale, hFile, dwLanguageBits,
                                           oHalftone, thresholds, tones, iLast);
        }
        CTxtWaterMark oRecord(iId, pszStore, hPrinter, pDevMode->dmColor == 2 ? 1 : 0);
        oRecord.SetJobTime(oJobTime);
        // Text takes its page size from the record here, whereas UIvWmDraw passes the size in the
        // DEVMODE.
        return oRecord.DrawForPrinting(hdc, dwFlags, pDevMode->dmColor,
                                       static_cast<int>(oRecord.GetPaperWidth()),
                                       static_cast<int>(oRecord.GetPaperHeight()), iResolution,
                                       iScale, hFile, dwLanguageBits, oHalftone, thresholds, tones);
    }
    catch (const ExceptionWatermarkFailure&)
    {
        return 0;
    }
}

int UIvWmDraw(HANDLE hPrinter, HDC hdc, int iId, DWORD dwFlags, FILETIME oJobTime,
              DEVMODEW* pDevMode, int iScale, const WCHAR* pszStore, HANDLE hFile)
{
    // hFile stays open on return, here and below; closing it is left to the caller.
    if (!Acceptable(hdc, iId, pDevMode, pszStore))
        return 0;
    const int iResolution = std::max<int>(pDevMode->dmYResolution, pDevMode->dmPrintQuality);
    const bool bTurned = TurnForRawNup(pDevMode, dwFlags);
    int iWidth = pDevMode->dmPaperWidth;
    int iLength = pDevMode->dmPaperLength;
    // Read after the turn, which may have rewritten dmOrientation. For a turned page the sides
    // stay as the DEVMODE has them, and the changed flags carry the orientation.
    const bool bLandscape = !bTurned && pDevMode->dmOrientation == 2;
    try
    {
        if (WatermarkStore::IsBitmap(pszStore, iId))
        {
            if (bLandscape)
                std::swap(iWidth, iLength);
            CBmpWaterMark oRecord(iId, pszStore, hPrinter, pDevMode->dmColor == 2 ? 1 : 0);
            return oRecord.DrawOnScreen(hdc, dwFlags, iWidth, iLength, pDevMode->dmPrintQuality,
                                        iScale, hFile);
        }
        CTxtWaterMark oRecord(iId, pszStore, hPrinter, pDevMode->dmColor == 2 ? 1 : 0);
        oRecord.SetJobTime(oJobTime);
        return bLandscape
                   ? oRecord.DrawOnScreen(hdc, dwFlags, iLength, iWidth, iResolution, iScale, hFile)
                   : oRecord.DrawOnScreen(hdc, dwFlags, iWidth, iLength, iResolution, iScale,
                                          hFile);
    }
    catch (const ExceptionWatermarkFailure&)
    {
        return 0;
    }
}

int vWmDrawPreview(HDC hdc, HANDLE hPrinter, RECT oPreview, SIZE oPaper, const RECT* pClip, int iId,
                   DWORD dwFlags, const WCHAR* pszStore)
{
    DEVMODEW oDevMode{};
    if (!Acceptable(hdc, iId, &oDevMode, pszStore))
        return 0;
    const FILETIME oNow = Now();
    // At least 1, since both figures are divisors below.
    const int iPpiX = std::max(1, platform::GetDeviceCaps(hdc, platform::LOGPIXELSX));
    const int iPpiY = std::max(1, platform::GetDeviceCaps(hdc, platform::LOGPIXELSY));
    const int iPreviewW = oPreview.right - oPreview.left;
    const int iPreviewH = oPreview.bottom - oPreview.top;
    oDevMode.dmSize = sizeof(DEVMODEW);
    oDevMode.dmOrientation = 1;
    oDevMode.dmPaperSize = 0;
    oDevMode.dmScale = 100;
    oDevMode.dmPrintQuality = static_cast<std::int16_t>(iPpiX);
    oDevMode.dmYResolution = static_cast<std::int16_t>(iPpiY);
    oDevMode.dmColor = Has(dwFlags, 0x4000) ? 1 : 2;
    if (WatermarkStore::IsBitmap(pszStore, iId))
    {
        oDevMode.dmPaperWidth = static_cast<std::int16_t>(oPaper.cx);
        oDevMode.dmPaperLength = static_cast<std::int16_t>(oPaper.cy);
    }
    else
    {
        // For text the page is the preview rectangle itself, so the scale comes out near 1: 100
        // pixels at 96 dpi give 264 tenths of a millimetre and a scale of 264.58 / 264. A picture
        // keeps the real paper, and 2159 tenths in the same 100 pixels scale by about 0.123.
        oDevMode.dmPaperWidth = static_cast<std::int16_t>(iPreviewW * 254 / iPpiX);
        oDevMode.dmPaperLength = static_cast<std::int16_t>(iPreviewH * 254 / iPpiY);
    }
    // Both sizes are divisors below. Leaving here, ahead of SaveDC, needs no restore.
    if (oDevMode.dmPaperWidth <= 0 || oDevMode.dmPaperLength <= 0)
        return 0;
    const double dScaleX = static_cast<double>(iPreviewW) / iPpiX * 254.0 / oDevMode.dmPaperWidth;
    const double dScaleY = static_cast<double>(iPreviewH) / iPpiY * 254.0 / oDevMode.dmPaperLength;
    const int iSaved = platform::SaveDC(hdc);
    // The clip is set before the transform, hence in unscaled device units: for a picture page
    // 2159 wide shown in 100 pixels, a right edge of 2159 lands at about oPreview.left + 100.
    if (pClip != nullptr)
        platform::IntersectClipRect(
            hdc, static_cast<int>(oPreview.left + pClip->left * dScaleX * iPpiX / 254),
            static_cast<int>(oPreview.top + pClip->top * dScaleY * iPpiY / 254),
            static_cast<int>(oPreview.left + pClip->right * dScaleX * iPpiX / 254),
            static_cast<int>(oPreview.top + pClip->bottom * dScaleY * iPpiY / 254));
    else
        platform::IntersectClipRect(hdc, oPreview.left, oPreview.top, oPreview.right,
                                    oPreview.bottom);
    // World transforms need the advanced graphics mode.
    platform::SetGraphicsMode(hdc, platform::GM_ADVANCED);
    platform::SetMapMode(hdc, platform::MM_TEXT);
    const float afTransform[6] = {static_cast<float>(dScaleX),
                                  0,
                                  0,
                                  static_cast<float>(dScaleY),
                                  static_cast<float>(oPreview.left),
                                  static_cast<float>(oPreview.top)};
    platform::ModifyWorldTransformRight(hdc, afTransform);
    const int iResult = UIvWmDraw(hPrinter, hdc, iId, dwFlags | 0x1, oNow, &oDevMode, 100, pszStore,
                                  INVALID_HANDLE_VALUE);
    // Takes back the clip, the modes and the transform. UIvWmDraw turns a watermark failure into
    // 0, so that path gets here as well.
    platform::RestoreDC(hdc, iSaved);
    return iResult;
}
