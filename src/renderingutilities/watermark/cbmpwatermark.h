// CBmpWaterMark: a bitmap watermark record: the picture file and its scale.
#pragma once

#include "platform/gdi/gdi.h"
#include "renderingutilities/watermark/cgdigeneric.h"
#include "renderingutilities/watermark/cwatermark.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <memory>
#include <vector>

/// A bitmap watermark, made for an identifier of a store. The palette memory
/// of the last palette built for drawing belongs to the record.
class QDRENDER_API CBmpWaterMark final : public CWaterMark
{
public:
    /// Identifier -1: offsets 0, density 100, scale 100. Otherwise the
    /// bitmap keys are loaded when the store path is empty or the section has
    /// no "Text" key.
    CBmpWaterMark(int iId, const CVString& sStorePath, HANDLE hPrinter, int iColourRequest);
    ~CBmpWaterMark() override;
    CBmpWaterMark(const CBmpWaterMark&) = delete;
    CBmpWaterMark& operator=(const CBmpWaterMark&) = delete;

    int Save() override;

    void SetScale(int iScale) { m_iScale = iScale; }
    /// The stored scale clamped into 1 to 1000.
    int GetScale();
    void SetPicturePath(const CVString& sPath) { m_sPicturePath = sPath; }
    const CVString& GetPicturePath() const { return m_sPicturePath; }
    DWORD IsColourDevice() const { return m_dwColourDevice; }

    /// Draws the picture for printing into the output file: PostScript with
    /// flag 0x4 and not 0x1, PCL XL with language bit 0x40, else PCL 5.
    /// `iResolution` is the DEVMODE's print quality. 1 when drawn; 0 when the
    /// picture cannot be read.
    int DrawForPrinting(HDC hdc, DWORD dwFlags, int iResolution, int iOrientation, int iScale,
                        HANDLE hFile, DWORD dwLanguageBits, SIZE oHalftone,
                        const ByteBuffer& thresholds, const ByteBuffer& tones, int iLast);
    /// Draws on a screen or preview context for a paper of the given size;
    /// with the PostScript flags writes the PostScript program into `hFile`
    /// with page margins 0.
    int DrawOnScreen(HDC hdc, DWORD dwFlags, int iPaperWidth, int iPaperLength, int iResolution,
                     int iScale, HANDLE hFile = INVALID_HANDLE_VALUE);

    /// The palette of the last drawing of an indexed picture, or null.
    const LOGPALETTE* GetPalette() const { return m_oGdi.GetPalette(); }

private:
    void LoadBitmapKeys();

    CVString m_sPicturePath;  ///< "BmpFile"
    int m_iScale = 0;         ///< percent
    DWORD m_dwColourDevice = 0;
    CGDIGeneric m_oGdi;  ///< owns the palette memory of the last palette built
};
