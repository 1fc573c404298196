// Watermark capture: the stored watermark drawn once per job into a capture
// device context and packed, in the printer's language, as a printer macro
// that the renderer defines at the start of the job, invokes on every page
// and removes at the end.
//
// PDLMACRO (all integers unsigned 32-bit little-endian):
//   0  total size, header included      16 offset of the end-of-job part
//   4  drawing flags                    20 length of the end-of-job part
//   8  offset of the per-page part (32) 24 offset of the start-of-job part
//   12 length of the per-page part      28 length of the start-of-job part
//   32 the parts' bytes: per-page, end-of-job, start-of-job
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>
#include <vector>

class ProductData;

/// The header of a captured watermark; the parts follow it.
struct PDLMACRO
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwPerPageOffset;
    DWORD dwPerPageLength;
    DWORD dwEndOfJobOffset;
    DWORD dwEndOfJobLength;
    DWORD dwStartOfJobOffset;
    DWORD dwStartOfJobLength;
};
static_assert(sizeof(PDLMACRO) == 32, "PDLMACRO is the renderer's 32-byte header");

/// The escape that carries a PDLMACRO to the renderer.
inline constexpr int s_iPdlMacroEscape = static_cast<int>(0xF4357504u);
/// The escape that sends one job-data block to the renderer.
inline constexpr int s_iJobDataEscape = static_cast<int>(0xF43574AAu);

/// One form of the driver's forms list (the 152-byte record of the private
/// device-capability index 65525): paper code, size in tenths of a millimetre,
/// form name.
struct WatermarkFormRecord
{
    WORD wPaperCode;
    LONG lWidth;
    LONG lHeight;
    std::u16string sName;
};

/// The driver's forms list, answered by the user-interface plug-in's
/// device-capability handler; the capture asks it for the paper size when the
/// DEVMODE carries none.
class IWatermarkFormsSource
{
public:
    virtual ~IWatermarkFormsSource() = default;
    /// The forms for the printer and DEVMODE; empty when none.
    virtual std::vector<WatermarkFormRecord> GetForms(const WCHAR* pszPrinter,
                                                      const DEVMODEW* pDevMode) = 0;
    /// Installs the source (null: none, every size falls back to the locale's).
    QDRENDER_API static void SetSource(IWatermarkFormsSource* poSource);
    static IWatermarkFormsSource* GetSource();
};

/// Captures watermark `iId` of the store `pszStore` as a printer macro for
/// the printer `pszPrinter` and the job's DEVMODE (public and private part).
/// The driver language bits choose the packaging: 0x200 PostScript, 0x80 PCL
/// 5, 0x40 PCL XL. Returns a new record (free it with
/// Gen5vGenerateWmPDLCleanup), or null on any failure. `poProductData` gives
/// the PCL XL stream header's protocol values; null gives "2" and "0".
QDRENDER_API PDLMACRO* Gen5vGenerateWmPDL(HDC hdc, const DEVMODEW* pDevMode,
                                          const WCHAR* pszPrinter, const WCHAR* pszStore, int iId,
                                          int iScale, DWORD dwFlags, DWORD dwLanguageBits,
                                          SIZE oHalftone, ByteBuffer& thresholds, ByteBuffer& tones,
                                          ProductData* poProductData, int iLast);

/// Frees a record of Gen5vGenerateWmPDL (null is allowed); returns null.
QDRENDER_API PDLMACRO* Gen5vGenerateWmPDLCleanup(PDLMACRO* pMacro);

/// The 64-byte marker record sent to a capture context of a driver that is
/// not a PostScript driver.
QDRENDER_API std::vector<BYTE> MakeWatermarkMarkerRecord();
