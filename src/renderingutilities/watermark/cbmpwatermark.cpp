// The bitmap watermark record: construction with its loading, and its save.
#include "renderingutilities/watermark/cbmpwatermark.h"

#include "renderingutilities/watermark/watermarkstore.h"

#include <algorithm>

// Ties a bitmap record to its store section. LoadBitmapKeys and Save use the same two key names on
// top of the common keys, so a renamed key must change in both. An identifier that is not new and
// not loaded as a bitmap keeps scale 0.
CBmpWaterMark::CBmpWaterMark(int iId, const CVString& sStorePath, HANDLE hPrinter,
                             int iColourRequest)
    : CWaterMark(KIND_BITMAP, hPrinter, sStorePath)
{
    m_iId = iId;
    m_iPortrait = 1;
    SetPaperDefaultByLocale();
    if (iId == WatermarkStore::s_iNewId)
    {
        m_sXOffset = 0;
        m_sYOffset = 0;
        m_byDensity = 100;
        m_iScale = 100;
    }
    else if (sStorePath.IsEmpty() || WatermarkStore::IsBitmap(sStorePath, iId))
    {
        LoadBitmapKeys();
    }
    m_dwColourDevice = QueryColourDevice(iColourRequest, hPrinter) ? 1 : 0;
}

CBmpWaterMark::~CBmpWaterMark() = default;

void CBmpWaterMark::LoadBitmapKeys()
{
    // Stops the invalid identifier, which the constructor lets through when the store path is
    // empty.
    if (m_iId == WatermarkStore::s_iNewId || m_iId == WatermarkStore::s_iInvalidId)
        return;
    LoadCommonKeys();
    m_iScale = WatermarkStore::ReadInt(m_sStorePath, m_iId, u"Scale");
    m_sPicturePath = WatermarkStore::ReadText(m_sStorePath, m_iId, u"BmpFile");
}

int CBmpWaterMark::GetScale()
{
    // Writes the clamped value back, so a later Save stores it: 0 becomes 1, 5000 becomes 1000.
    m_iScale = std::clamp(m_iScale, 1, 1000);
    return m_iScale;
}

int CBmpWaterMark::Save()
{
    if (!PrepareSave(false))
        return 0;
    WatermarkStore::Keys oKeys;
    SaveCommonKeys(oKeys);
    oKeys.Int(u"Scale", m_iScale);
    oKeys.Text(u"BmpFile", m_sPicturePath);
    WatermarkStore::WriteKeys(m_sStorePath, m_iId, oKeys);
    return 1;
}
