// CWaterMark: the watermark record loaded from the store, drawn and
// discarded; the base of the text and bitmap records. Also the drawing flags
// that every drawing function receives.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Drawing flags (one unsigned 32-bit word set by the UI plug-in from the job).
namespace WmDrawFlags
{
inline constexpr DWORD s_dwScreen = 0x1;          ///< screen or preview drawing
inline constexpr DWORD s_dwTransparent = 0x2;     ///< combine with the page
inline constexpr DWORD s_dwPostScript = 0x4;      ///< PostScript output
inline constexpr DWORD s_dwOffsetOrigin = 0x8;    ///< text: offset the viewport origin
inline constexpr DWORD s_dwNupStartProc = 0x10;   ///< PostScript N-up start procedure
inline constexpr DWORD s_dwDriverNup = 0x40;      ///< PostScript page set-up variant
inline constexpr DWORD s_dwNup = 0x80;            ///< several pages per sheet
inline constexpr DWORD s_dwRaw = 0x100;           ///< spooled as RAW data
inline constexpr DWORD s_dwPortrait = 0x800;      ///< orientation group: portrait
inline constexpr DWORD s_dwLandscape = 0x1000;    ///< orientation group: landscape
inline constexpr DWORD s_dwLandscape2 = 0x2000;   ///< orientation group: the other landscape
inline constexpr DWORD s_dwFax = 0x4000;          ///< fax cover sheet
inline constexpr DWORD s_dwOutline = 0x10000000;  ///< text outline
inline constexpr DWORD s_dwPattern = 0x20000000;  ///< text filled with a pattern
inline constexpr DWORD s_dwOpaque = 0x40000000;   ///< text outlined and filled
}  // namespace WmDrawFlags

/// A stored watermark in memory. Owned by the caller that made it; one
/// thread at a time. Loading and saving go through the store
/// (WatermarkStore) and never throw except the standard out-of-memory
/// exception.
class QDRENDER_API CWaterMark
{
public:
    /// The record's kind; never renumber.
    enum KindEnum : DWORD
    {
        KIND_TEXT = 0,
        KIND_BITMAP = 1,
    };

    virtual ~CWaterMark();
    CWaterMark(const CWaterMark&) = default;
    CWaterMark& operator=(const CWaterMark&) = default;

    virtual void SetId(int iId) { m_iId = iId; }
    virtual int GetId() const { return m_iId; }
    virtual void SetXOffset(int iOffset) { m_sXOffset = static_cast<std::int16_t>(iOffset); }
    virtual std::int16_t GetXOffset() const { return m_sXOffset; }
    virtual void SetYOffset(int iOffset) { m_sYOffset = static_cast<std::int16_t>(iOffset); }
    virtual std::int16_t GetYOffset() const { return m_sYOffset; }
    virtual void SetName(const CVString& sName) { m_sName = sName; }
    virtual CVString GetName() const { return m_sName; }

    /// Writes the record into the store: nothing (0) for identifier -2; a new
    /// identifier for -1 (0 when the store is full); the section of the other
    /// kind is removed first. 1 when written.
    virtual int Save() = 0;

    /// Sets the identifier and the default page (code 1, 2159 x 2794,
    /// portrait); for -1 also offsets 0 and density 100; clears the printer.
    virtual void Reset(int iId);

    KindEnum GetKind() const { return m_eKind; }
    BYTE GetDensity() const { return m_byDensity; }
    void SetDensity(int iDensity) { m_byDensity = static_cast<BYTE>(iDensity); }
    WORD GetVersion() const { return m_wVersion; }
    void SetStorePath(const CVString& sPath) { m_sStorePath = sPath; }
    DWORD GetPaperWidth() const { return m_dwPaperWidth; }
    DWORD GetPaperHeight() const { return m_dwPaperHeight; }
    BYTE GetPaperId() const { return m_byPaperId; }
    int GetPortrait() const { return m_iPortrait; }
    void SetPaper(BYTE byPaperId, DWORD dwWidth, DWORD dwHeight, int iPortrait);
    HANDLE GetPrinter() const { return m_hPrinter; }

    /// Sets paper code 1 with 2159 x 2794 where the user's country uses
    /// Letter-based sizes, else code 9 with 2100 x 2970.
    void SetPaperDefaultByLocale();

    /// True when colour was asked, the printer handle is usable and the
    /// driver reports a colour device.
    static bool QueryColourDevice(int iColourRequest, HANDLE hPrinter);

protected:
    CWaterMark(KindEnum eKind, HANDLE hPrinter, const CVString& sStorePath);

    /// Loads "XOffset" .. "Version" with their widths.
    void LoadCommonKeys();
    /// Adds "XOffset" .. "Portrait" and "Version" = 4 to a save's keys.
    void SaveCommonKeys(WatermarkStore::Keys& oKeys) const;
    /// The start of saving: a new record gets its id, a stored one of the
    /// other kind is removed; false when nothing may be written.
    bool PrepareSave(bool bTextRecord);

    KindEnum m_eKind;
    HANDLE m_hPrinter;            ///< for the colour query; may be null or -1
    BYTE m_byDensity = 0;         ///< percent, 0 to 100
    std::int16_t m_sYOffset = 0;  ///< hundredths of an inch, positive upwards
    std::int16_t m_sXOffset = 0;  ///< hundredths of an inch, positive to the right
    int m_iId = -2;               ///< section number; -1 new, -2 invalid
    WORD m_wVersion = 0;          ///< "Version" as loaded
    CVString m_sName;
    CVString m_sStorePath;         ///< full path of the store file
    DWORD m_dwPaperHeight = 2794;  ///< tenths of a millimetre
    DWORD m_dwPaperWidth = 2159;   ///< tenths of a millimetre
    BYTE m_byPaperId = 1;          ///< DEVMODE paper-size code
    int m_iPortrait = 1;
};
