// Choosing the string id of a feature or value and loading its text.
#include "utilities/utilitiesdll/productstringloader.h"

#include "environment/productdata.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>

namespace
{

/// One row of the value table.
struct ValueRow
{
    std::int32_t iValue;
    std::uint32_t uiStringId;  ///< 0: the empty text
    std::uint32_t uiFeeder;    ///< with uiTray: a feeder text (string 4492)
    std::uint32_t uiTray;
};

constexpr ValueRow s_aValueRows[] = {
#define QD_PRODUCT_STRING_ROW(value, id, feeder, tray) {value, id, feeder, tray},
#include "utilities/utilitiesdll/productstringrows.def"
#undef QD_PRODUCT_STRING_ROW
};

constexpr unsigned int s_uiFeederTrayFormat = 4492;

// Controller families (values of the family feature).
constexpr int s_iQuorin = 8430;
constexpr int s_iMorvane = 8431;
constexpr int s_iPendrix = 8432;
constexpr int s_iTullis = 8433;
constexpr int s_iKestane = 8434;

// Values that the product rules name, by keyword.
enum : std::int32_t
{
    kFastColor = 5474,
    kPhotographicQuality = 5472,
    kPhotographicMedia = 6825,
    kPhotographicMediaName = 9238,
    kCenter = 6382,
    kRightMiddle = 6384,
    kSideBin = 6405,
    kSideMedia = 7150,
    k175Dpi = 5686,
    k200Dpi = 5688,
    kIsoA4Wide = 6458,
    kIsoA4WideName = 9188,
    kChoukei3 = 6508,
    kOficio = 6512,
    kPureBlack = 8411,
    kRichBlack = 8412,
    kEnvelope55Long = 6506,
    kEnvelope55Short = 6529,
    kChoukei4 = 6509,
    kKakugata2 = 6519,
};

/// True for a format whose conversions are exactly two of %d, %i and %u
/// (besides "%%").
bool IsFormatOfTwoNumbers(std::u16string_view sFormat)
{
    int cNumbers = 0;
    for (std::size_t i = 0; i < sFormat.size(); ++i)
    {
        if (sFormat[i] != u'%')
            continue;
        if (++i >= sFormat.size())
            return false;
        if (sFormat[i] == u'%')
            continue;
        if (sFormat[i] != u'd' && sFormat[i] != u'i' && sFormat[i] != u'u')
            return false;
        ++cNumbers;
    }
    return cNumbers == 2;
}

}  // namespace

ProductStringLoader::ProductStringLoader(ProductData& oProductData) : m_poProductData(&oProductData)
{
}

ProductStringLoader::~ProductStringLoader() = default;

ProductData* ProductStringLoader::GetProductDataPointer() const
{
    return m_poProductData != nullptr && m_poProductData->IsInitialized() ? m_poProductData
                                                                          : nullptr;
}

CVString ProductStringLoader::LoadStringW(unsigned int uiId) const
{
    return TextResourceLoader::LoadStringW(uiId);
}

CVString ProductStringLoader::GetStringForFeature(DataModelIds::tagFeatureEnum eFeature) const
{
    switch (static_cast<int>(eFeature))
    {
        case 36:   // vdrv-job-type
        case 332:  // fax-out-col
        case 635:  // save-context
            return LoadStringW(3066);
        case 46:  // sides
            return LoadStringW(3555);
        case 115:  // color-effects-type
        case 143:
            return LoadStringW(4041);
        case 193:  // input-tray
            return LoadStringW(3521);
        case 619:  // operations
            return LoadStringW(3025);
        case 1050:  // vdrv-image-compression
            return LoadStringW(4585);
        case 263:  // installable-output-delivery-unit-actual
            return LoadStringW(1874);
        case 756:  // installable-coil-punch-unit-actual
            return LoadStringW(3133);
        default:
            return CVString();
    }
}

unsigned int ProductStringLoader::GetProductRuleStringId(DataModelIds::tagValueEnum eValue) const
{
    ProductData* poProduct = GetProductDataPointer();
    if (poProduct == nullptr)
        return 0;
    int iFamily = 0;
    bool bVcpt = false;
    double dPlatform = 0.0;
    try
    {
        iFamily = poProduct->GetControllerFamily();
        bVcpt = poProduct->IsVCPTSupported();
        dPlatform = poProduct->GetPlatformVersion();
    }
    catch (const VelkorException&)
    {
        return 0;  // a product that cannot be asked has no rules
    }
    const std::int32_t iValue = static_cast<std::int32_t>(eValue);
    const bool bMorvaneOrTullis = iFamily == s_iMorvane || iFamily == s_iTullis;
    // In the order the rules are tried; the first that names the value wins.
    if (bMorvaneOrTullis && iValue == kFastColor)
        return 4022;
    if ((bMorvaneOrTullis || iFamily == s_iQuorin) &&
        (iValue == kPhotographicQuality || iValue == kPhotographicMedia ||
         iValue == kPhotographicMediaName))
        return 3256;
    if ((iFamily == s_iKestane && dPlatform <= 1.2) || iFamily == s_iMorvane)
    {
        if (iValue == kCenter && iFamily == s_iKestane)
            return 3733;
        if (iValue == kRightMiddle)
            return 1981;
        if (iValue == kSideBin || iValue == kSideMedia)
            return 2904;
    }
    if (iFamily == s_iPendrix && (iValue == k175Dpi || iValue == k200Dpi))
        return iValue == k175Dpi ? 1502 : 2992;
    if (iFamily == s_iTullis && bVcpt)
    {
        if (iValue == kIsoA4Wide || iValue == kIsoA4WideName)
            return 3356;
        if (iValue == kChoukei3)
            return 959;
        if (iValue == kOficio)
            return 3855;
    }
    if (iFamily == s_iQuorin && (iValue == kPureBlack || iValue == kRichBlack))
        return iValue == kPureBlack ? 4045 : 2621;
    if (iFamily == s_iKestane)
    {
        if (iValue == kPureBlack)
            return 2264;
        if (iValue == kRichBlack)
            return 3358;
        if (iValue == kEnvelope55Long || iValue == kEnvelope55Short)
            return 1395;
        if (iValue == kChoukei4)
            return 2795;
    }
    if (iFamily == s_iTullis && (iValue == kChoukei4 || iValue == kKakugata2))
        return iValue == kChoukei4 ? 2795 : 4566;
    return 0;
}

CVString ProductStringLoader::GetStringForValue(DataModelIds::tagValueEnum eValue) const
{
    const auto itOverride = m_mapOverrides.find(eValue);
    if (itOverride != m_mapOverrides.end())
        return itOverride->second;
    if (const unsigned int uiRuleId = GetProductRuleStringId(eValue); uiRuleId != 0)
        return LoadStringW(uiRuleId);
    const std::int32_t iValue = static_cast<std::int32_t>(eValue);
    const ValueRow* const pEnd = std::end(s_aValueRows);
    const ValueRow* pRow = std::lower_bound(std::begin(s_aValueRows), pEnd, iValue,
                                            [](const ValueRow& oRow, std::int32_t iKey)
                                            { return oRow.iValue < iKey; });
    if (pRow == pEnd || pRow->iValue != iValue || pRow->uiStringId == 0)
        return CVString();
    if (pRow->uiFeeder != 0)
        return GetFeederTrayString(pRow->uiFeeder, pRow->uiTray);
    return LoadStringW(pRow->uiStringId);
}

void ProductStringLoader::SetStringForValue(DataModelIds::tagValueEnum eValue,
                                            const CVString& sText)
{
    m_mapOverrides.emplace(eValue, sText);
}

CVString ProductStringLoader::GetFeederTrayString(unsigned int uiFeeder, unsigned int uiTray) const
{
    const CVString sFormat = LoadStringW(s_uiFeederTrayFormat);
    if (sFormat.IsEmpty())
        return CVString();
    // The format comes from a language library: it must hold exactly two
    // number conversions; one that does not fit gives the empty text.
    if (!IsFormatOfTwoNumbers(sFormat.GetView()))
        return CVString();
    return VelkorUtilities::SafeFormatString(sFormat.GetString(), uiFeeder, uiTray);
}
