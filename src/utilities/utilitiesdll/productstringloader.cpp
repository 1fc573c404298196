// Choosing the string id of a feature or value and loading its text.
#include "utilities/utilitiesdll/productstringloader.h"

#include "environment/productdata.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <utility>
#include <vector>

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

/// The tables of the model-specific rows.
enum class ModelRule
{
    Feature,          ///< feature texts by model code
    QuorinFamily,     ///< the family table of vdrv-quorin
    Wide,             ///< the wide product table of media types
    Narrow,           ///< the media-type rows of products outside the wide table
    ModelNumber,      ///< print-quality texts of a list of model numbers
    CodeBins,         ///< output-bin rows of two model codes
    OutputBinFamily,  ///< output bins of vdrv-tullis and vdrv-pendrix without job-ticket comments
    Resolution,       ///< the 175-dpi and 200-dpi halftones
    CodeRows,         ///< size rows of model codes
    ProductValue,     ///< the value table's rows that depend on the product
};

struct ModelRow
{
    ModelRule eRule;
    std::int32_t iValue;         ///< for Feature rows the feature number
    std::int32_t iFamily;        ///< 0: any family
    const char16_t* pszProduct;  ///< "": any; letters: model code; digits: model number
    std::uint32_t uiStringId;
};

constexpr ModelRow s_aModelRows[] = {
#define QD_PRODUCT_MODEL_ROW(rule, value, family, product, id) \
    {ModelRule::rule, value, family, product, id},
#include "utilities/utilitiesdll/productstringmodelrows.def"
#undef QD_PRODUCT_MODEL_ROW
};

/// The model codes that always take the wide product table, and those that
/// never take it.
constexpr const char16_t* s_apszWideTableCodes[] = {u"VT95", u"VT96"};
constexpr const char16_t* s_apszNarrowTableCodes[] = {u"VK20", u"VK25"};

bool IsDigits(std::u16string_view s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool IsBlank(std::u16string_view s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char16_t c)
                       { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

/// The model number of a model name: its last run of digits ("Velkor
/// Sample 4500" gives "4500"); empty when it has none.
CVString ModelNumberOf(std::u16string_view sName)
{
    std::size_t iEnd = sName.size();
    while (iEnd > 0 && !(sName[iEnd - 1] >= u'0' && sName[iEnd - 1] <= u'9'))
        --iEnd;
    std::size_t iStart = iEnd;
    while (iStart > 0 && sName[iStart - 1] >= u'0' && sName[iStart - 1] <= u'9')
        --iStart;
    return CVString(std::u16string(sName.substr(iStart, iEnd - iStart)).c_str());
}

template <std::size_t N>
bool IsListed(const char16_t* const (&apszCodes)[N], const CVString& sCode)
{
    return std::any_of(std::begin(apszCodes), std::end(apszCodes),
                       [&sCode](const char16_t* psz)
                       { return !sCode.IsEmpty() && sCode.CompareNoCase(psz) == 0; });
}

/// The rows of each rule and value in the order of the table: the table is
/// sorted once by rule and value, keeping the order of the rows of one value.
const std::vector<const ModelRow*>& ModelRowsByRuleAndValue()
{
    static const std::vector<const ModelRow*> s_vpoRows = []
    {
        std::vector<const ModelRow*> vpo;
        for (const ModelRow& o : s_aModelRows)
            vpo.push_back(&o);
        std::stable_sort(
            vpo.begin(), vpo.end(),
            [](const ModelRow* poA, const ModelRow* poB)
            { return std::pair(poA->eRule, poA->iValue) < std::pair(poB->eRule, poB->iValue); });
        return vpo;
    }();
    return s_vpoRows;
}

/// The string id of the first row of the rule that names the value and fits
/// the product; 0 for none.
unsigned int FindModelRow(ModelRule eRule, std::int32_t iValue, int iFamily, const CVString& sCode,
                          const CVString& sModelNumber)
{
    const std::vector<const ModelRow*>& vpoRows = ModelRowsByRuleAndValue();
    auto it = std::lower_bound(vpoRows.begin(), vpoRows.end(), std::pair(eRule, iValue),
                               [](const ModelRow* po, const std::pair<ModelRule, std::int32_t>& o)
                               { return std::pair(po->eRule, po->iValue) < o; });
    for (; it != vpoRows.end() && (*it)->eRule == eRule && (*it)->iValue == iValue; ++it)
    {
        const ModelRow& o = **it;
        if (o.iFamily != 0 && o.iFamily != iFamily)
            continue;
        const std::u16string_view sProduct(o.pszProduct);
        if (sProduct.empty())
            return o.uiStringId;
        const CVString& sOwn = IsDigits(sProduct) ? sModelNumber : sCode;
        if (!sOwn.IsEmpty() && sOwn.CompareNoCase(o.pszProduct) == 0)
            return o.uiStringId;
    }
    return 0;
}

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
        case 756:  // installable-coil-punch-unit-actual
        {
            const Product o = AskProduct();
            const unsigned int uiId = FindModelRow(ModelRule::Feature, static_cast<int>(eFeature),
                                                   o.iFamily, o.sCode, o.sModelNumber);
            return LoadStringW(uiId != 0                           ? uiId
                               : static_cast<int>(eFeature) == 263 ? 1874u
                                                                   : 3133u);
        }
        default:
            return CVString();
    }
}

ProductStringLoader::Product ProductStringLoader::AskProduct() const
{
    Product o;
    ProductData* poProduct = GetProductDataPointer();
    if (poProduct == nullptr)
        return o;
    try
    {
        o.iFamily = poProduct->GetControllerFamily();
        o.fVcpt = poProduct->IsVCPTSupported();
        o.dPlatform = poProduct->GetPlatformVersion();
        o.sCode = poProduct->GetPrinterProductUniqueId();
        o.sModelNumber = ModelNumberOf(poProduct->GetModelName().GetView());
        o.fVbdsBlank = IsBlank(poProduct->GetInfo(CVString(u"VBDS_SUPPORT")).GetView());
        o.fAsked = true;
    }
    catch (const VelkorException&)
    {
        o = Product();  // a product that cannot be asked has no rules
    }
    return o;
}

unsigned int ProductStringLoader::GetProductRuleStringId(DataModelIds::tagValueEnum eValue) const
{
    const Product o = AskProduct();
    if (!o.fAsked)
        return 0;
    const std::int32_t iValue = static_cast<std::int32_t>(eValue);
    auto Row = [&o, iValue](ModelRule eRule)
    { return FindModelRow(eRule, iValue, o.iFamily, o.sCode, o.sModelNumber); };

    // The family and product tables; what they name is final.
    if (o.iFamily == s_iQuorin)
    {
        if (const unsigned int uiId = Row(ModelRule::QuorinFamily); uiId != 0)
            return uiId;
    }
    else
    {
        const bool fWide = IsListed(s_apszWideTableCodes, o.sCode) ||
                           (o.fVbdsBlank && !IsListed(s_apszNarrowTableCodes, o.sCode));
        if (const unsigned int uiId = Row(fWide ? ModelRule::Wide : ModelRule::Narrow); uiId != 0)
            return uiId;
    }

    // The general rules, in the order they are tried; the first that names
    // the value wins.
    if (const unsigned int uiId = Row(ModelRule::ModelNumber); uiId != 0)
        return uiId;
    const bool bMorvaneOrTullis = o.iFamily == s_iMorvane || o.iFamily == s_iTullis;
    if (bMorvaneOrTullis && iValue == kFastColor)
        return 4022;
    if ((bMorvaneOrTullis || o.iFamily == s_iQuorin) &&
        (iValue == kPhotographicQuality || iValue == kPhotographicMedia ||
         iValue == kPhotographicMediaName))
        return 3256;
    if ((o.iFamily == s_iKestane && o.dPlatform <= 1.2) || o.iFamily == s_iMorvane)
    {
        if (iValue == kCenter && o.iFamily == s_iKestane)
            return 3733;
        if (iValue == kRightMiddle)
            return 1981;
        if (iValue == kSideBin || iValue == kSideMedia)
            return 2904;
    }
    if (const unsigned int uiId = Row(ModelRule::CodeBins); uiId != 0)
        return uiId;
    if ((o.iFamily == s_iTullis || o.iFamily == s_iPendrix) && !o.fVcpt)
    {
        if (const unsigned int uiId = Row(ModelRule::OutputBinFamily); uiId != 0)
            return uiId;
    }
    if (const unsigned int uiId = Row(ModelRule::Resolution); uiId != 0)
        return uiId;
    if (o.iFamily == s_iTullis && o.fVcpt)
    {
        if (iValue == kIsoA4Wide || iValue == kIsoA4WideName)
            return 3356;
        if (iValue == kChoukei3)
            return 959;
        if (iValue == kOficio)
            return 3855;
    }
    if (o.iFamily == s_iQuorin && (iValue == kPureBlack || iValue == kRichBlack))
        return iValue == kPureBlack ? 4045 : 2621;
    if (o.iFamily == s_iKestane)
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
    if (o.iFamily == s_iTullis && (iValue == kChoukei4 || iValue == kKakugata2))
        return iValue == kChoukei4 ? 2795 : 4566;
    if (const unsigned int uiId = Row(ModelRule::CodeRows); uiId != 0)
        return uiId;
    // The value table's rows that depend on the product come before its
    // fixed rows.
    return Row(ModelRule::ProductValue);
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
