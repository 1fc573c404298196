// The common part of the watermark records: defaults, the common keys and
// the first steps of saving.
#include "renderingutilities/watermark/cwatermark.h"

#include "renderingutilities/watermark/watermarkenvironment_internal.h"
#include "renderingutilities/watermark/watermarkstore.h"

CWaterMark::CWaterMark(KindEnum eKind, HANDLE hPrinter, const CVString& sStorePath)
    : m_eKind(eKind), m_hPrinter(hPrinter), m_sStorePath(sStorePath)
{
}

CWaterMark::~CWaterMark() = default;

void CWaterMark::Reset(int iId)
{
    m_iId = iId;
    SetPaper(1, 2159, 2794, 1);
    if (iId == WatermarkStore::s_iNewId)
    {
        m_sXOffset = 0;
        m_sYOffset = 0;
        m_byDensity = 100;
    }
    m_hPrinter = nullptr;
}

void CWaterMark::SetPaper(BYTE byPaperId, DWORD dwWidth, DWORD dwHeight, int iPortrait)
{
    m_byPaperId = byPaperId;
    m_dwPaperWidth = dwWidth;
    m_dwPaperHeight = dwHeight;
    m_iPortrait = iPortrait;
}

void CWaterMark::SetPaperDefaultByLocale()
{
    if (WatermarkEnvironment::UseEnglishPaperSizes())
        SetPaper(1, 2159, 2794, m_iPortrait);
    else
        SetPaper(9, 2100, 2970, m_iPortrait);
}

bool CWaterMark::QueryColourDevice(int iColourRequest, HANDLE hPrinter)
{
    return iColourRequest != 0 && hPrinter != nullptr && hPrinter != INVALID_HANDLE_VALUE &&
           (WatermarkEnvironment::GetDriverCapability(hPrinter, 0x1800) & 0x800) != 0;
}

void CWaterMark::LoadCommonKeys()
{
    // The store is the user's file: each figure is bounded by what it can
    // mean, and one outside its range reads as a missing key. A layout page
    // is at most 10 m on a side.
    constexpr int kMaxPaperTenthsMm = 100000;
    m_sName = WatermarkStore::ReadText(m_sStorePath, m_iId, u"Name").Left(255);
    m_byDensity =
        static_cast<BYTE>(WatermarkStore::ReadBoundedInt(m_sStorePath, m_iId, u"Density", 0, 100));
    m_byPaperId =
        static_cast<BYTE>(WatermarkStore::ReadBoundedInt(m_sStorePath, m_iId, u"PaperID", 0, 255));
    m_dwPaperWidth = static_cast<DWORD>(WatermarkStore::ReadBoundedInt(
        m_sStorePath, m_iId, u"PaperX_in10thMm", 0, kMaxPaperTenthsMm));
    m_dwPaperHeight = static_cast<DWORD>(WatermarkStore::ReadBoundedInt(
        m_sStorePath, m_iId, u"PaperY_in10thMm", 0, kMaxPaperTenthsMm));
    // Half the largest layout page in hundredths of an inch: the furthest an
    // offset can move the centre and keep it on a page.
    constexpr int kMaxOffset = kMaxPaperTenthsMm * 100 / 254 / 2;
    m_sXOffset = static_cast<std::int16_t>(
        WatermarkStore::ReadBoundedInt(m_sStorePath, m_iId, u"XOffset", -kMaxOffset, kMaxOffset));
    m_sYOffset = static_cast<std::int16_t>(
        WatermarkStore::ReadBoundedInt(m_sStorePath, m_iId, u"YOffset", -kMaxOffset, kMaxOffset));
    m_iPortrait = WatermarkStore::ReadInt(m_sStorePath, m_iId, u"Portrait");
    m_wVersion = static_cast<WORD>(WatermarkStore::ReadInt(m_sStorePath, m_iId, u"Version"));
}

void CWaterMark::SaveCommonKeys(WatermarkStore::Keys& oKeys) const
{
    oKeys.Int(u"XOffset", m_sXOffset);
    oKeys.Int(u"YOffset", m_sYOffset);
    oKeys.Text(u"Name", m_sName);
    oKeys.Int(u"Density", m_byDensity);
    oKeys.Int(u"PaperID", m_byPaperId);
    oKeys.Int(u"PaperX_in10thMm", static_cast<int>(m_dwPaperWidth));
    oKeys.Int(u"PaperY_in10thMm", static_cast<int>(m_dwPaperHeight));
    oKeys.Int(u"Portrait", m_iPortrait);
    oKeys.Int(u"Version", 4);
}

bool CWaterMark::PrepareSave(bool bTextRecord)
{
    if (m_iId == WatermarkStore::s_iInvalidId)
        return false;
    if (m_iId == WatermarkStore::s_iNewId)
    {
        m_iId = WatermarkStore::AllocateId(m_sStorePath);
        return m_iId != WatermarkStore::s_iInvalidId;
    }
    if (WatermarkStore::IsBitmap(m_sStorePath, m_iId) == bTextRecord)
        WatermarkStore::DeleteSection(m_sStorePath, m_iId);
    return true;
}
