// The watermark and fax data of the filter print ticket.
#include "filterpipeline/filterutilities/xpsfilterprintticketwatermarkimpl.h"

#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "filterpipeline/filterutilities/ixpsfiltertextmeasurer.h"
#include "filterpipeline/filterutilities/saxhandler.h"
#include "platform/clock/localeformats.h"
#include "platform/core/lasterror.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/utf8ini.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <vector>

namespace
{

// Feature and value numbers of the core library's vocabulary.
constexpr std::int32_t kFeatureDrawMode = DataModelIds::FEAT_VDRV_WATERMARK_DRAWMODE;
constexpr std::int32_t kFeatureFirstPage = DataModelIds::FEAT_VDRV_WATERMARK_FIRSTPAGE;
constexpr std::int32_t kFeatureLayoutOutlines = DataModelIds::FEAT_VDRV_PAGE_LAYOUT_OUTLINES;
constexpr std::int32_t kFeatureMargins = DataModelIds::FEAT_VDRV_MARGINS;
constexpr std::int32_t kFeatureJobIdentification = DataModelIds::FEAT_VDRV_JOB_IDENTIFICATION;
constexpr std::int32_t kValueBackground = DataModelIds::VAL_BACKGROUND;
constexpr std::int32_t kValueForeground = DataModelIds::VAL_FOREGROUND;
constexpr std::int32_t kValueBlended = DataModelIds::VAL_BLENDED;
constexpr std::int32_t kValueFirstPageOnly = DataModelIds::VAL_WM_FIRST_PAGE_ONLY_ON;
constexpr std::int32_t kValueOutlinesOn = DataModelIds::VAL_VDRV_PAGE_LAYOUT_OUTLINES_ON;
constexpr std::int32_t kValueMarginsNone = DataModelIds::VAL_VDRV_MARGINS_NONE;
constexpr std::int32_t kValuePrintIdFirstPage = DataModelIds::VAL_PRINT_ID_FIRST_PAGE;

constexpr int kIniDataTypeCached = 37;
constexpr int kIniDataTypeDrawModeTag = 38;
constexpr int kIniBufferUnits = 512;
constexpr std::size_t kRecipientRecordSize = 504;
constexpr std::size_t kRecipientNameOffset = 4;
constexpr std::size_t kRecipientNumberOffset = 68;

/// MulDiv as the system rounds it: the product over the divisor, to the
/// nearest whole number.
int MulDiv(int iNumber, int iNumerator, int iDenominator)
{
    return static_cast<int>(std::lround(static_cast<double>(iNumber) * iNumerator / iDenominator));
}

/// The draw mode of a draw-mode value; -1 for another value.
int DrawModeOf(std::int32_t iValue)
{
    switch (iValue)
    {
        case kValueBackground:
            return 0;
        case kValueForeground:
            return 2;
        case kValueBlended:
            return 1;
        default:
            return -1;
    }
}

/// A UTF-16 text of at most `nUnits` units at `pbData` (cut at its first
/// NUL).
CVString TextAt(const BYTE* pbData, std::size_t nUnits)
{
    std::u16string s;
    for (std::size_t i = 0; i < nUnits; ++i)
    {
        const char16_t ch = static_cast<char16_t>(pbData[2 * i] | (pbData[2 * i + 1] << 8));
        if (ch == u'\0')
            break;
        s.push_back(ch);
    }
    return CVString(s.c_str());
}

/// A length in 1/96 inch taken to hundredths of an inch and back, as the
/// layout of the job identification rounds it.
double RoundedDiu(double dDiu)
{
    const Dimension oLength(dDiu, Dimension::UnitsEnum(12));
    return oLength.GetDoubleValue(Dimension::UnitsEnum(0), 2, 0.499999) * 96.0;
}

/// Opens the printer into the object, which owns and closes the handle;
/// false when it does not open.
bool OpenOwned(Printer& oPrinter, const CVString& sName)
{
    return oPrinter.TryToCreateHandle(sName.GetString(), nullptr) != INVALID_HANDLE_VALUE;
}

}  // namespace

XpsFilterPrintTicketWatermarkImpl::XpsFilterPrintTicketWatermarkImpl() = default;

XpsFilterPrintTicketWatermarkImpl::~XpsFilterPrintTicketWatermarkImpl() = default;

bool XpsFilterPrintTicketWatermarkImpl::GetClientJobDataAsString(std::uint32_t uJobId,
                                                                 int iParameter, CVString* psValue)
{
    if (psValue == nullptr)
        return false;
    SetThreadTokenWrapper oImpersonation(m_hUserToken);
    Printer oPrinter;
    if (!OpenOwned(oPrinter, m_sPrinterName))
        return false;
    return ClientJobDataReaderWriter(oPrinter.GetPrinterHandle(), uJobId)
        .GetStringFromParameterList(iParameter, *psValue);
}

bool XpsFilterPrintTicketWatermarkImpl::GetClientJobDataAsByteBuffer(std::uint32_t uJobId,
                                                                     int iParameter,
                                                                     ByteBuffer* poValue)
{
    if (poValue == nullptr)
        return false;
    SetThreadTokenWrapper oImpersonation(m_hUserToken);
    if (!SetThreadTokenWrapper::IsThisThreadImpersonating())
        return false;
    Printer oPrinter;
    if (!OpenOwned(oPrinter, m_sPrinterName))
        return false;
    return ClientJobDataReaderWriter(oPrinter.GetPrinterHandle(), uJobId)
        .GetByteBufferFromParameterList(iParameter, *poValue);
}

CVString XpsFilterPrintTicketWatermarkImpl::ParseStringValue(const CVString& sText,
                                                             const CVString& sTag)
{
    const CVString sOpen = CVString(u"<") + sTag + u">";
    const CVString sClose = CVString(u"</") + sTag + u">";
    const int iOpen = sText.Find(sOpen.GetString());
    const int iClose = sText.Find(sClose.GetString());
    if (iOpen < 0 || iClose < 0)
        return CVString();
    const int iStart = iOpen + sOpen.GetLength();
    if (iClose - iStart <= 0)
        return CVString();
    // The writer escapes the texts it tags (a watermark's text is the user's).
    return CSaxHandler::UnescapeEntities(sText.Mid(iStart, iClose - iStart));
}

bool XpsFilterPrintTicketWatermarkImpl::ReadNumber(const CVString& sText, const char16_t* pszTag,
                                                   int iMin, int iMax, int& iValue)
{
    const CVString sValue = ParseStringValue(sText, pszTag);
    if (sValue.IsEmpty())
        return false;
    const double dValue = Number(sValue, false).GetDoubleValue();
    // Held to the field's range before it is taken to a whole number, so that
    // no text can overflow it.
    const double dHeld = std::isnan(dValue) ? 0.0 : std::clamp(dValue, double(iMin), double(iMax));
    iValue = Number(dHeld).GetIntValue(0.499999);
    return true;
}

void XpsFilterPrintTicketWatermarkImpl::ReadOffsets(const CVString& sText,
                                                    PrintSchema::Watermark::WatermarkData& oRecord)
{
    // Hundredths of an inch, at most 100 inches either way.
    int iOffset = 0;
    if (ReadNumber(sText, u"XOffset", -10000, 10000, iOffset))
        oRecord.dOffsetX = iOffset / 100.0 * 96.0;
    if (ReadNumber(sText, u"YOffset", -10000, 10000, iOffset))
        oRecord.dOffsetY = iOffset / 100.0 * -96.0;
}

bool XpsFilterPrintTicketWatermarkImpl::CanOpenPrinter() const
{
    Printer oPrinter;
    return OpenOwned(oPrinter, m_sPrinterName);
}

HRESULT XpsFilterPrintTicketWatermarkImpl::ParseWatermark(const CVString* psText, int& iIniDataType)
{
    if (psText == nullptr)
        return E_POINTER;
    if (psText->GetLength() > kMaxDescriptionLength)
        return E_INVALIDARG;
    const CVString& sText = *psText;
    SetThreadTokenWrapper oImpersonation(m_hUserToken);
    if (!SetThreadTokenWrapper::IsThisThreadImpersonating())
    {
        const DWORD dwError = platform::GetLastError();
        return dwError != 0 ? HRESULT_FROM_WIN32(dwError) : E_ACCESSDENIED;
    }
    PrintSchema::Watermark::WatermarkData& oRecord = m_oWatermark;
    oRecord.hUserToken = m_hUserToken;
    oRecord.iKind = PrintSchema::Watermark::WatermarkData::kNone;
    if (!CanOpenPrinter())
        return S_OK;

    ReadNumber(sText, u"IniDataType", 0, 1000, iIniDataType);
    int iDrawMode = -1;
    if (iIniDataType == kIniDataTypeDrawModeTag)
    {
        // Without a DrawMode value the draw mode stays as it was.
        int iValue = 0;
        if (ReadNumber(sText, u"DrawMode", 0, 100000, iValue))
            iDrawMode = DrawModeOf(iValue);
    }
    else
    {
        iDrawMode =
            DrawModeOf(GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kFeatureDrawMode)));
    }
    if (iDrawMode >= 0)
        oRecord.iDrawMode = iDrawMode;
    if (GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kFeatureFirstPage)) ==
        kValueFirstPageOnly)
        oRecord.bFirstPageOnly = true;

    int iKind = PrintSchema::Watermark::WatermarkData::kNone;
    if (ReadNumber(sText, u"Type", -1, 100, iKind) && iKind == -1)
        iKind = PrintSchema::Watermark::WatermarkData::kText;
    oRecord.iKind = iKind;

    if (iKind == PrintSchema::Watermark::WatermarkData::kText ||
        iKind == PrintSchema::Watermark::WatermarkData::kTimeStamp)
    {
        LOGFONTW& oFont = oRecord.oText.oFont;
        ReadOffsets(sText, oRecord);
        int iValue = 0;
        if (ReadNumber(sText, u"FontHeight", 1, 1638, iValue))
        {
            oRecord.oText.iFontSizeInPoints = iValue;
            oFont.lfHeight = -MulDiv(iValue, 96, 72);
        }
        ReadNumber(sText, u"Density", 0, 100, oRecord.iDensity);
        if (ReadNumber(sText, u"FontEsc", -3600, 3600, iValue))
        {
            oFont.lfEscapement = iValue;
            oFont.lfOrientation = iValue;
        }
        if (ReadNumber(sText, u"FontWeight", 0, 1000, iValue))
            oFont.lfWeight = iValue;
        if (ReadNumber(sText, u"FontItalic", 0, 255, iValue))
            oFont.lfItalic = static_cast<BYTE>(iValue);
        if (ReadNumber(sText, u"FontUnderline", 0, 255, iValue))
            oFont.lfUnderline = static_cast<BYTE>(iValue);
        if (ReadNumber(sText, u"FontStrikeOut", 0, 255, iValue))
            oFont.lfStrikeOut = static_cast<BYTE>(iValue);
        if (ReadNumber(sText, u"FontCharSet", 0, 255, iValue))
            oFont.lfCharSet = static_cast<BYTE>(iValue);
        const CVString sFace = ParseStringValue(sText, u"FontFace");
        if (!sFace.IsEmpty())
        {
            std::memset(oFont.lfFaceName, 0, sizeof oFont.lfFaceName);
            const int iUnits = std::min(sFace.GetLength(), LF_FACESIZE - 1);
            for (int i = 0; i < iUnits; ++i)
                oFont.lfFaceName[i] = sFace[i];
        }
        int iRed = 0;
        int iGreen = 0;
        int iBlue = 0;
        ReadNumber(sText, u"Red", 0, 255, iRed);
        ReadNumber(sText, u"Green", 0, 255, iGreen);
        ReadNumber(sText, u"Blue", 0, 255, iBlue);
        const COLORREF crColour = static_cast<COLORREF>(iRed | (iGreen << 8) | (iBlue << 16));
        oRecord.oText.sColour = Number::ConvertColorRefToHexString(crColour);
        oRecord.iRotation = oFont.lfEscapement / -10;

        const CVString sValue = ParseStringValue(sText, u"VlkWmText");
        if (iKind == PrintSchema::Watermark::WatermarkData::kText)
        {
            if (!sValue.IsEmpty())
                oRecord.oText.sText = sValue;
        }
        else
        {
            int iFormat = 0;
            ReadNumber(sText, u"VlkWmText", 0, 100, iFormat);
            oRecord.oText.sText = GetDateTime(iFormat >= 1 && iFormat <= 7 ? iFormat : 0);
        }

        SIZE oExtent{};
        LONG lDescent = 0;
        if (MeasureWatermarkText(oFont, oRecord.oText.sText, oExtent, lDescent))
        {
            oRecord.fTextX = static_cast<float>((oRecord.dPageWidth - oExtent.cx) * 0.5);
            oRecord.fTextY =
                static_cast<float>((oRecord.dPageHeight + oExtent.cy) * 0.5) - lDescent;
            oRecord.fTextWidth = static_cast<float>(oExtent.cx);
            oRecord.fTextHeight = static_cast<float>(oExtent.cy);
        }
    }
    else if (iKind == PrintSchema::Watermark::WatermarkData::kImage)
    {
        const CVString sImage = ParseStringValue(sText, u"ImageFile");
        if (!sImage.IsEmpty())
            oRecord.oImage.sImageFile = sImage;
        ReadNumber(sText, u"Density", 0, 100, oRecord.iDensity);
        int iScale = 0;
        if (ReadNumber(sText, u"Scale", 0, 100000, iScale))
            oRecord.fImageScale = static_cast<float>(iScale / 254.0);
        if (oRecord.fImageScale == 0)
            oRecord.fImageScale = 1.0f;
        ReadOffsets(sText, oRecord);
    }
    return S_OK;
}

bool XpsFilterPrintTicketWatermarkImpl::MeasureWatermarkText(const LOGFONTW& oFont,
                                                             const CVString& sText, SIZE& oExtent,
                                                             LONG& lDescent)
{
    if (m_poJobAnswers != nullptr &&
        m_poJobAnswers->FindTextExtent(m_sPrinterName, oFont, sText, oExtent, lDescent))
        return true;
    if (!IXpsFilterTextMeasurer::Get().MeasureText(m_sPrinterName, oFont, sText, oExtent, lDescent))
        return false;
    if (m_poJobAnswers != nullptr)
        m_poJobAnswers->KeepTextExtent(m_sPrinterName, oFont, sText, oExtent, lDescent);
    return true;
}

const PrintSchema::Watermark::WatermarkData& XpsFilterPrintTicketWatermarkImpl::ParseWatermarkData(
    const CVString* psText, bool* pbOk, HRESULT* phrStatus)
{
    if (m_oTicketGeneration.Get() != -1 && m_oTicketGeneration.Get() == m_iParsedGeneration)
    {
        FinishGetter(S_OK, pbOk, phrStatus);
        return m_oWatermark;
    }
    int iIniDataType = 0;
    const HRESULT hr = ParseWatermark(psText, iIniDataType);
    if (SUCCEEDED(hr) && iIniDataType == kIniDataTypeCached)
        m_iParsedGeneration = m_oTicketGeneration.Get();
    FinishGetter(hr, pbOk, phrStatus);
    return m_oWatermark;
}

HRESULT XpsFilterPrintTicketWatermarkImpl::ParseAnnotation(
    const CVString* psText, const BYTE* pbBuffer,
    PrintSchema::PageOrientation::EOrientationOption eOrientation, const bool* pbUpsideDown,
    bool bFlip)
{
    if (psText == nullptr || pbBuffer == nullptr)
        return E_POINTER;
    if (psText->GetLength() > kMaxDescriptionLength)
        return E_INVALIDARG;
    SetThreadTokenWrapper oImpersonation(m_hUserToken);
    if (!SetThreadTokenWrapper::IsThisThreadImpersonating())
    {
        const DWORD dwError = platform::GetLastError();
        return dwError != 0 ? HRESULT_FROM_WIN32(dwError) : E_ACCESSDENIED;
    }
    PrintSchema::Watermark::WatermarkData& oRecord = m_oAnnotation;
    m_eAnnotationOrientation = eOrientation;
    oRecord.hUserToken = m_hUserToken;
    oRecord.iKind = PrintSchema::Watermark::WatermarkData::kText;
    if (!CanOpenPrinter())
        return S_OK;

    oRecord.bFirstPageOnly =
        GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kFeatureJobIdentification)) ==
        kValuePrintIdFirstPage;
    oRecord.oText.sText = *psText;
    oRecord.iDensity = 100;
    oRecord.oText.iFontSizeInPoints = 9;
    LOGFONTW& oFont = oRecord.oText.oFont;
    oFont.lfHeight = -MulDiv(9, 96, 72);

    if (bFlip)
        m_eAnnotationOrientation =
            m_eAnnotationOrientation == PrintSchema::PageOrientation::Landscape
                ? PrintSchema::PageOrientation::Portrait
                : PrintSchema::PageOrientation::Landscape;
    const bool bLandscape = m_eAnnotationOrientation == PrintSchema::PageOrientation::Landscape;
    LONG lEscapement = bLandscape ? 900 : 0;
    if (pbUpsideDown != nullptr && *pbUpsideDown)
        lEscapement = 1800;
    oFont.lfEscapement = lEscapement;
    oFont.lfOrientation = lEscapement;
    std::memset(oFont.lfFaceName, 0, sizeof oFont.lfFaceName);
    const char16_t* pszFace = u"Helvetica";
    for (int i = 0; pszFace[i] != u'\0'; ++i)
        oFont.lfFaceName[i] = pszFace[i];
    oRecord.iRotation = lEscapement / -10;

    // Without a context to measure in, the text counts as having no extent.
    SIZE oExtent{};
    LONG lDescent = 0;
    if (!IXpsFilterTextMeasurer::Get().MeasureText(m_sPrinterName, oFont, oRecord.oText.sText,
                                                   oExtent, lDescent))
        oExtent = SIZE{};
    if (bFlip && bLandscape)
        std::swap(oRecord.dPageWidth, oRecord.dPageHeight);

    const double dW = oRecord.dPageWidth;
    double dH = oRecord.dPageHeight;
    const bool bNoMargins = GetOptionValueFromAttributeBytes(
                                AttributeBytesFeatureId(kFeatureMargins)) == kValueMarginsNone;
    dH -= (bNoMargins ? 2.0 : 1.0) * 96.0 / 25.4;
    const double dWRounded = RoundedDiu(dW);
    const double dHRounded = RoundedDiu(dH);
    const double dOriginWidth = RoundedDiu(oRecord.oImageableArea.iOriginWidth * 96.0 / 25400.0);
    const double dOriginHeight = RoundedDiu(oRecord.oImageableArea.iOriginHeight * 96.0 / 25400.0);
    if (m_eAnnotationOrientation == PrintSchema::PageOrientation::Portrait)
    {
        oRecord.fTextX = static_cast<float>(dOriginWidth);
        if (GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kFeatureLayoutOutlines)) ==
            kValueOutlinesOn)
            oRecord.fTextY = static_cast<float>(dOriginHeight + (oExtent.cy & ~1L));
        else
        {
            const LONG lHalfHeight = oExtent.cy / 2;  // whole, before the 1.5
            oRecord.fTextY = static_cast<float>(dOriginHeight + lHalfHeight * 1.5);
        }
    }
    else
    {
        oRecord.fTextX = static_cast<float>(dOriginWidth + std::fabs(dWRounded - dHRounded) * 0.5);
        oRecord.fTextY = static_cast<float>(dOriginHeight + (oExtent.cy & ~1L));
    }
    oRecord.dOffsetX = bLandscape ? (dHRounded - dWRounded) * 0.5 : 0.0;
    oRecord.fTextWidth = static_cast<float>(oExtent.cx);
    oRecord.fTextHeight = static_cast<float>(oExtent.cy);
    return S_OK;
}

const PrintSchema::Watermark::WatermarkData&
XpsFilterPrintTicketWatermarkImpl::ParseAnnotationWatermarkData(
    const CVString* psText, const BYTE* pbBuffer, bool* pbOk, HRESULT* phrStatus,
    PrintSchema::PageOrientation::EOrientationOption eOrientation, const bool* pbUpsideDown,
    bool bFlip)
{
    const HRESULT hr = ParseAnnotation(psText, pbBuffer, eOrientation, pbUpsideDown, bFlip);
    FinishGetter(hr, pbOk, phrStatus);
    return m_oAnnotation;
}

void XpsFilterPrintTicketWatermarkImpl::SetPageSize(
    double dWidth, double dHeight, const PrintSchema::PageImageableSize::PageImageableData& oArea)
{
    for (PrintSchema::Watermark::WatermarkData* poRecord : {&m_oWatermark, &m_oAnnotation})
    {
        poRecord->dPageWidth = dWidth;
        poRecord->dPageHeight = dHeight;
        poRecord->oImageableArea = oArea;
    }
}

CVString XpsFilterPrintTicketWatermarkImpl::GetDateTime(int iFormat)
{
    const std::time_t tNow = std::time(nullptr);
    std::tm oLocal{};
    localtime_r(&tNow, &oLocal);
    // The user's short date, time format and abbreviated weekday.
    const platform::UserTimeTexts oTexts = platform::FormatUserTime(oLocal);
    const CVString sDate = CVString::FromUtf8(oTexts.sShortDate);
    const CVString sTime = CVString::FromUtf8(oTexts.sTime);
    const CVString sDay = CVString::FromUtf8(oTexts.sAbbreviatedDay);
    const CVString sZone(oLocal.tm_zone != nullptr ? oLocal.tm_zone : "");

    std::vector<CVString> vParts;
    switch (iFormat)
    {
        case 1:
            vParts = {sDate};
            break;
        case 2:
            vParts = {sTime};
            break;
        case 3:
            vParts = {sDay, sDate, sTime};
            break;
        case 4:
            vParts = {sDay, sDate};
            break;
        case 5:
            vParts = {sDate, sTime, sZone};
            break;
        case 6:
            vParts = {sTime, sZone};
            break;
        case 7:
            vParts = {sDay, sDate, sTime, sZone};
            break;
        default:
            vParts = {sDate, sTime};
            break;
    }
    CVString sResult;
    for (const CVString& sPart : vParts)
    {
        if (sPart.IsEmpty())
            continue;
        if (!sResult.IsEmpty())
            sResult += u" ";
        sResult += sPart;
    }
    return sResult;
}

CVString XpsFilterPrintTicketWatermarkImpl::WmIniSectionName(int iId)
{
    return CVString::Format(u"%d", iId);
}

CVString XpsFilterPrintTicketWatermarkImpl::GetWatermarkINIPath()
{
    if (m_sWatermarkIniPath.IsEmpty())
    {
        try
        {
            m_sWatermarkIniPath = CVString::Format(
                u"%s\\Velkor\\VlkWmV5.ini", User(u"PrinterDriver").GetUserApplicationDirectory());
        }
        catch (const ExceptionUserFailure&)
        {
            m_sWatermarkIniPath.Empty();
        }
    }
    if (!m_sWatermarkIniPath.IsEmpty() && OperatingSystem::FileExists(m_sWatermarkIniPath))
        return m_sWatermarkIniPath;
    return CVString();
}

CVString XpsFilterPrintTicketWatermarkImpl::GetWmIniString(int iId, const CVString& sKey,
                                                           bool /*bUnused*/)
{
    const CVString sPath = GetWatermarkINIPath();
    if (sPath.IsEmpty() || sKey.IsEmpty())
        return m_sMissingKeyMarker;
    std::vector<WCHAR> vBuffer(kIniBufferUnits, u'\0');
    UTF8Ini().GetPrivateProfileStringW(WmIniSectionName(iId).GetString(), sKey.GetString(),
                                       m_sMissingKeyMarker.GetString(), vBuffer.data(),
                                       kIniBufferUnits, sPath.GetString());
    vBuffer.back() = u'\0';
    return CVString(vBuffer.data());
}

int XpsFilterPrintTicketWatermarkImpl::GetWmIniInt(int iId, const CVString& sKey, bool bUnused)
{
    const CVString sValue = GetWmIniString(iId, sKey, bUnused);
    if (sValue == m_sMissingKeyMarker)
        return -1;
    // _wtoi: blanks, a sign, then digits; held to the 32-bit range.
    long long llValue = 0;
    int i = 0;
    while (i < sValue.GetLength() && (sValue[i] == u' ' || sValue[i] == u'\t'))
        ++i;
    bool bNegative = false;
    if (i < sValue.GetLength() && (sValue[i] == u'-' || sValue[i] == u'+'))
        bNegative = sValue[i++] == u'-';
    for (; i < sValue.GetLength() && sValue[i] >= u'0' && sValue[i] <= u'9'; ++i)
        llValue = std::min<long long>(llValue * 10 + (sValue[i] - u'0'), 1LL << 31);
    if (bNegative)
        llValue = -llValue;
    return static_cast<int>(std::clamp<long long>(llValue, INT32_MIN, INT32_MAX));
}

CVString XpsFilterPrintTicketWatermarkImpl::GetLanfaxDataINIPath()
{
    if (m_sLanfaxDataPath.IsEmpty())
    {
        std::vector<BYTE> vbName;
        for (int i = 0; i < m_sPrinterName.GetLength(); ++i)
        {
            vbName.push_back(static_cast<BYTE>(m_sPrinterName[i] & 0xFF));
            vbName.push_back(static_cast<BYTE>(m_sPrinterName[i] >> 8));
        }
        const DWORD dwCrc = Crc32::GetCrc(vbName.data(), static_cast<DWORD>(vbName.size()));
        try
        {
            const CVString sFolder = CVString::Format(
                u"%s\\Velkor", User(u"PrinterDriver").GetUserApplicationDirectory());
            OperatingSystem::CreateDirectoryW(sFolder);
            m_sLanfaxDataPath = CVString::Format(u"%s\\vfd%u.fax", sFolder, dwCrc);
        }
        catch (const ExceptionUserFailure&)
        {
            m_sLanfaxDataPath = CVString::Format(
                u"%s\\vfd%u.fax", User(u"PrinterDriver").GetUserProfileDirectory(), dwCrc);
        }
    }
    return m_sLanfaxDataPath;
}

bool XpsFilterPrintTicketWatermarkImpl::ImportDataFile(CVString* psRecipients, CVString* psNote)
{
    bool bResult = false;
    try
    {
        const CVString sPath = GetLanfaxDataINIPath();
        const UTF8Ini oIni;
        if (sPath.IsEmpty() || !OperatingSystem::FileExists(sPath) ||
            static_cast<int>(
                oIni.GetPrivateProfileIntW(u"General", u"Version", -1, sPath.GetString())) <= 4)
            return false;
        bResult = true;

        const int iNoteBytes = static_cast<int>(
            oIni.GetPrivateProfileIntW(u"Cover Sheet Note", u"Size", 0, sPath.GetString()));
        if (iNoteBytes != 0 && psNote != nullptr)
        {
            // A size outside what a note can be is not read.
            if (iNoteBytes > 0 && iNoteBytes <= kMaxNoteBytes)
            {
                std::vector<BYTE> vbNote(static_cast<std::size_t>(iNoteBytes), 0);
                if (oIni.GetPrivateProfileStructW(u"Cover Sheet Note", u"Text", vbNote.data(),
                                                  static_cast<UINT>(vbNote.size()),
                                                  sPath.GetString()))
                    *psNote = TextAt(vbNote.data(), vbNote.size() / 2);
            }
        }

        const int iRecipients = std::clamp(static_cast<int>(oIni.GetPrivateProfileIntW(
                                               u"General", u"Recipients", 0, sPath.GetString())),
                                           0, kMaxRecipients);
        CVString sNames;
        std::vector<BYTE> vbRecord(kRecipientRecordSize, 0);
        for (int i = 1; i <= iRecipients; ++i)
        {
            const CVString sKey = CVString::Format(u"Recipient_%d", i);
            if (!oIni.GetPrivateProfileStructW(u"Recipients", sKey.GetString(), vbRecord.data(),
                                               static_cast<UINT>(vbRecord.size()),
                                               sPath.GetString()))
                continue;
            const CVString sName = TextAt(vbRecord.data() + kRecipientNameOffset,
                                          (kRecipientNumberOffset - kRecipientNameOffset) / 2);
            const CVString sNumber = TextAt(vbRecord.data() + kRecipientNumberOffset,
                                            (kRecipientRecordSize - kRecipientNumberOffset) / 2);
            if (sName.IsEmpty() || sNumber.IsEmpty())
                continue;
            sNames = CVString::Format(u"%s%s; ", sNames, sName);
        }
        sNames.TrimRight();
        if (psRecipients != nullptr)
            *psRecipients = sNames;
    }
    catch (const std::exception& oError)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &oError, CVString(u"" __FILE__), __LINE__,
            CVString(u"XpsFilterPrintTicketWatermarkImpl::ImportDataFile"),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
    }
    return bResult;
}
