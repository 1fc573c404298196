// The text watermark record: its loader, its save and its field rules.
#include "renderingutilities/watermark/ctxtwatermark.h"

#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/watermarkstore.h"

#include <algorithm>

namespace
{

/// The tallest text a watermark can have, in points: the largest size the
/// filter pipeline's watermark reader takes from a ticket too.
constexpr int kMaxFontPoints = 1638;

}  // namespace

CTxtWaterMark::CTxtWaterMark() : CWaterMark(KIND_TEXT, nullptr, CVString()) {}

CTxtWaterMark::CTxtWaterMark(int iId, const CVString& sStorePath, HANDLE hPrinter,
                             int iColourRequest)
    : CWaterMark(KIND_TEXT, hPrinter, sStorePath)
{
    m_dwColourDevice = QueryColourDevice(iColourRequest, hPrinter) ? 1 : 0;
    Reset(iId);
}

// The output file belongs to the drawing call that handed it in, which
// closes it once; the record only writes into it.
CTxtWaterMark::~CTxtWaterMark() = default;

void CTxtWaterMark::Reset(int iId)
{
    m_iId = iId;
    m_iPortrait = 1;
    SetPaperDefaultByLocale();
    if (iId == WatermarkStore::s_iNewId)
    {
        m_sXOffset = 0;
        m_sYOffset = 0;
        m_byDensity = 100;
        return;
    }
    if (!m_sStorePath.IsEmpty() && WatermarkStore::IsBitmap(m_sStorePath, iId))
        return;
    if (iId == WatermarkStore::s_iInvalidId)
        return;

    LoadCommonKeys();
    const CVString& sFile = m_sStorePath;
    m_sText = WatermarkStore::ReadText(sFile, iId, u"Text").Left(255);
    // Every figure is bounded by what it can mean; one out of its range reads
    // as a missing key.
    m_byRed = static_cast<BYTE>(WatermarkStore::ReadBoundedInt(sFile, iId, u"Red", 0, 255));
    m_byGreen = static_cast<BYTE>(WatermarkStore::ReadBoundedInt(sFile, iId, u"Green", 0, 255));
    m_byBlue = static_cast<BYTE>(WatermarkStore::ReadBoundedInt(sFile, iId, u"Blue", 0, 255));
    m_oFont = LOGFONTW{};
    m_oFont.lfHeight =
        WatermarkStore::ReadBoundedInt(sFile, iId, u"FontHeight", -kMaxFontPoints, kMaxFontPoints);
    // An angle of any size means the same angle within one turn.
    m_oFont.lfEscapement = WatermarkStore::ReadInt(sFile, iId, u"FontEscapement") % 3600;
    m_oFont.lfWeight = WatermarkStore::ReadBoundedInt(sFile, iId, u"FontWeight", 0, 1000);
    m_oFont.lfItalic =
        static_cast<BYTE>(WatermarkStore::ReadBoundedInt(sFile, iId, u"FontItalic", 0, 255));
    m_oFont.lfUnderline =
        static_cast<BYTE>(WatermarkStore::ReadBoundedInt(sFile, iId, u"FontUnderline", 0, 255));
    m_oFont.lfStrikeOut =
        static_cast<BYTE>(WatermarkStore::ReadBoundedInt(sFile, iId, u"FontStrikeOut", 0, 255));
    m_oFont.lfCharSet =
        static_cast<BYTE>(WatermarkStore::ReadBoundedInt(sFile, iId, u"FontCharSet", 0, 255));
    const CVString sFace =
        WatermarkStore::ReadText(sFile, iId, u"FontFaceName").Left(LF_FACESIZE - 1);
    std::copy_n(sFace.GetString(), sFace.GetLength(), m_oFont.lfFaceName);
    SetAutoTimeStamp(WatermarkStore::ReadInt(sFile, iId, u"DateTimeAutoUpdate"));
    const auto byFormat =
        static_cast<BYTE>(WatermarkStore::ReadInt(sFile, iId, u"TimeStampFormat"));
    m_byTimeStampFormat = byFormat > 7 ? 0 : byFormat;
}

int CTxtWaterMark::Save()
{
    if (!PrepareSave(true))
        return 0;
    WatermarkStore::Keys oKeys;
    SaveCommonKeys(oKeys);
    oKeys.Text(u"Text", m_sText);
    oKeys.Int(u"Red", m_byRed);
    oKeys.Int(u"Blue", m_byBlue);
    oKeys.Int(u"Green", m_byGreen);
    oKeys.Int(u"FontHeight", m_oFont.lfHeight);
    oKeys.Int(u"FontEscapement", m_oFont.lfEscapement);
    oKeys.Int(u"FontWeight", m_oFont.lfWeight);
    oKeys.Int(u"FontItalic", m_oFont.lfItalic);
    oKeys.Int(u"FontUnderline", m_oFont.lfUnderline);
    oKeys.Int(u"FontStrikeOut", m_oFont.lfStrikeOut);
    oKeys.Int(u"FontCharSet", m_oFont.lfCharSet);
    // The face name field may hold no terminator after a raw copy: take at
    // most its 31 characters.
    const std::u16string_view sFace(
        m_oFont.lfFaceName,
        std::find(m_oFont.lfFaceName, m_oFont.lfFaceName + LF_FACESIZE - 1, u'\0') -
            m_oFont.lfFaceName);
    oKeys.Text(u"FontFaceName", CVString(sFace));
    oKeys.Int(u"DateTimeAutoUpdate", m_byAutoTimeStamp);
    oKeys.Int(u"TimeStampFormat", m_byTimeStampFormat);
    WatermarkStore::WriteKeys(m_sStorePath, m_iId, oKeys);
    return 1;
}

LOGFONTW CTxtWaterMark::GetFont()
{
    m_oFont.lfEscapement %= 3600;
    return m_oFont;
}

BYTE CTxtWaterMark::GetAutoTimeStamp()
{
    if (m_byAutoTimeStamp > 1)
        m_byAutoTimeStamp = 0;
    return m_byAutoTimeStamp;
}

void CTxtWaterMark::SetStyleFlags(DWORD dwFlags)
{
    m_dwOutline = (dwFlags & WmDrawFlags::s_dwOutline) != 0 ? 1 : 0;
    m_dwPattern = (dwFlags & WmDrawFlags::s_dwPattern) != 0 ? 1 : 0;
    m_dwOpaque = (dwFlags & WmDrawFlags::s_dwOpaque) != 0 ? 1 : 0;
}
