// CTxtWaterMark: a text watermark record: the text, its font, colour and
// time stamp, and the drawing state of one print-time drawing.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/gditypes.h"
#include "renderingutilities/watermark/cwatermark.h"
#include "utilities/utilitiesdll/bytebuffer.h"

/// A text watermark. Made without loading (the defaults of a new store
/// entry) or for an identifier (loaded from the store). Closes the output
/// file handle of a drawing in its destructor.
class QDRENDER_API CTxtWaterMark final : public CWaterMark
{
public:
    /// Identifier -2, colour device, grey 128, 128, 128, an all-zero font,
    /// paper code 1, 2159 x 2794, portrait.
    CTxtWaterMark();
    /// Loads watermark `iId` of the store `sStorePath`; a colour device only
    /// when `iColourRequest` is not 0 and the printer is one.
    CTxtWaterMark(int iId, const CVString& sStorePath, HANDLE hPrinter, int iColourRequest);
    ~CTxtWaterMark() override;
    CTxtWaterMark(const CTxtWaterMark&) = delete;
    CTxtWaterMark& operator=(const CTxtWaterMark&) = delete;

    int Save() override;
    /// The loader: the defaults, then the stored keys of `iId`.
    void Reset(int iId) override;

    void SetRed(int iValue) { m_byRed = static_cast<BYTE>(iValue); }
    BYTE GetRed() const { return m_byRed; }
    void SetGreen(int iValue) { m_byGreen = static_cast<BYTE>(iValue); }
    BYTE GetGreen() const { return m_byGreen; }
    void SetBlue(int iValue) { m_byBlue = static_cast<BYTE>(iValue); }
    BYTE GetBlue() const { return m_byBlue; }
    void SetText(const CVString& sText) { m_sText = sText; }
    CVString GetText() const { return m_sText; }
    void SetFont(const LOGFONTW& oFont) { m_oFont = oFont; }
    /// Reduces the stored escapement modulo 3600 first, then returns a copy.
    LOGFONTW GetFont();
    /// The font as loaded, escapement unchanged (drawing uses it).
    const LOGFONTW& GetStoredFont() const { return m_oFont; }
    /// Values other than 0 and 1 are stored as 0.
    void SetAutoTimeStamp(int iValue) { m_byAutoTimeStamp = (iValue == 1) ? 1 : 0; }
    BYTE GetAutoTimeStamp();
    void SetTimeStampFormat(int iValue) { m_byTimeStampFormat = static_cast<BYTE>(iValue); }
    BYTE GetTimeStampFormat() const { return m_byTimeStampFormat; }

    DWORD IsColourDevice() const { return m_dwColourDevice; }
    void SetJobTime(const FILETIME& oTime) { m_oJobTime = oTime; }
    void SetStyleFlags(DWORD dwFlags);

    /// Draws the watermark for printing into the output file in the printer
    /// language (PostScript with flag 0x4 and not 0x1, else PCL XL with
    /// language bit 0x40, else HP-GL/2 in PCL 5). 1 when drawn, 0 when the
    /// font cannot be made. `iPaperWidth` and `iPaperLength` are the stored
    /// page's, in tenths of a millimetre.
    int DrawForPrinting(HDC hdc, DWORD dwFlags, int iColor, int iPaperWidth, int iPaperLength,
                        int iResolution, int iScale, HANDLE hFile, DWORD dwLanguageBits,
                        SIZE oHalftone, const ByteBuffer& thresholds, const ByteBuffer& tones);
    /// Draws on a screen or preview context with path painting; with the
    /// PostScript flags (0x4 without 0x1) writes PostScript into `hFile`
    /// instead, with all page placement values 0.
    int DrawOnScreen(HDC hdc, DWORD dwFlags, int iPaperWidth, int iPaperLength, int iResolution,
                     int iScale, HANDLE hFile = INVALID_HANDLE_VALUE);
    /// The time stamp of "TimeStampFormat" for the job time.
    CVString MakeTimeStamp() const;

    /// HP-GL/2 encoder state: coordinates written so far and the last point.
    int m_iHpglCount = 0;
    int m_iHpglLastX = 0;
    int m_iHpglLastY = 0;

private:
    FILETIME m_oJobTime{};
    BYTE m_byTimeStampFormat = 0;  ///< 0 to 7
    BYTE m_byAutoTimeStamp = 0;    ///< 0 or 1
    BYTE m_byRed = 128;
    BYTE m_byGreen = 128;
    BYTE m_byBlue = 128;
    DWORD m_dwColourDevice = 1;
    CVString m_sText;
    LOGFONTW m_oFont{};
    DWORD m_dwOutline = 0;
    DWORD m_dwOpaque = 0;
    DWORD m_dwPattern = 0;
    HANDLE m_hOutputFile = INVALID_HANDLE_VALUE;  ///< written, never closed, by the record
};
