// Export of settings to the attribute XML form and import back.
#include "datamodel/translators/attributetranslatorforxml.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueiterator.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/attributexmlwriter.h"
#include "datamodel/translators/velkordomdocument.h"
#include "datamodel/translators/xmloutputescapedvcptbuffercallback.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/utctime.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include <algorithm>
#include <vector>

using namespace DataModelIds;

namespace
{

// The names of the attributes read from every element of an import, made
// once instead of for each element.
const CVString& SyntaxAttributeName()
{
    static const CVString s_sName(u"syntax");
    return s_sName;
}
const CVString& SpaceAttributeName()
{
    static const CVString s_sName(u"xml:space");
    return s_sName;
}

constexpr auto FEAT_JOB = FEAT_VDRV_JOB;
constexpr auto FEAT_MEDIA_COL_LOCAL = FEAT_MEDIA_COL;
constexpr auto FEAT_EFFECTIVE_COL_LOCAL = FEAT_VDRV_EFFECTIVE_COL;
constexpr auto FEAT_PAGES_LOCAL = FEAT_PAGES;
constexpr auto FEAT_INSERT_AFTER_PAGE_NUMBER_LOCAL = FEAT_INSERT_AFTER_PAGE_NUMBER;
constexpr auto FEAT_INSERT_COUNT_LOCAL = FEAT_INSERT_COUNT;
constexpr auto FEAT_PAGE_OVERRIDES_LOCAL = FEAT_PAGE_OVERRIDES;
constexpr auto FEAT_INSERT_SHEET_LOCAL = FEAT_INSERT_SHEET;
constexpr auto FEAT_UNSUPPORTED_REQUESTED = FEAT_VDRV_UNSUPPORTED_REQUESTED_ATTRIBUTES;
constexpr double c_dRounding = 0.499999;

/// The text of a number read from `sText` and written back with whole units.
CVString RoundedNumberText(const CVString& sText)
{
    return Number(sText, false).GetStringValue(0, c_dRounding, false, true, false);
}

CVString DecimalText(std::int32_t i)
{
    return CVString::Format(u"%d", i);
}

/// A dimension in hundredths of a millimetre, whole.
CVString DimensionText(const Dimension& oDimension)
{
    return DecimalText(
        oDimension.GetValue(Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS).GetIntValue(c_dRounding));
}

CVString Trimmed(CVString s)
{
    s.TrimLeft();
    s.TrimRight();
    return s;
}

/// Decimal reading of bounds and resolutions: leading white space and one
/// sign, up to the first other character; 0 without digits; held to 32 bits.
std::int32_t ReadDecimal(const CVString& sText)
{
    const std::u16string_view s = sText.GetView();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n'))
        ++i;
    bool fNegative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        fNegative = s[i++] == u'-';
    std::int64_t ll = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
    {
        ll = ll * 10 + (s[i] - u'0');
        if (ll > 0x80000000LL)
            ll = 0x80000000LL;
    }
    if (fNegative)
        ll = -ll;
    if (ll > 0x7FFFFFFFLL)
        ll = 0x7FFFFFFFLL;
    return static_cast<std::int32_t>(ll);
}

bool IsListOfFeaturesCapability(const SettingId& oSetting)
{
    const auto* poCapability = dynamic_cast<const CapabilityId*>(&oSetting);
    if (poCapability == nullptr)
        return false;
    const CapabilityTypeEnum eType = poCapability->GetCapabilityTypeEnum();
    return eType == static_cast<CapabilityTypeEnum>(24004) ||
           eType == static_cast<CapabilityTypeEnum>(24007) ||
           eType == static_cast<CapabilityTypeEnum>(24008);
}

/// Whether a value's CPSS string is read as a number for ordering.
bool IsNumericValue(const ValueId& oValue)
{
    const FeatureIdList& oFeatures = oValue.GetValueDictionaryEntry().GetAssociatedFeatures();
    const auto IsNumeric = [](const FeatureId& o)
    {
        const CpssSyntax::CpssSyntaxEnum e = o.GetCpssSyntax().GetLeafSyntax().GetSyntaxEnum();
        return e == CpssSyntax::ECPSS_INTEGER || e == CpssSyntax::ECPSS_ENUM;
    };
    for (const FeatureId& o : oFeatures.GetFeatures())
        if (IsNumeric(o))
            return true;
    return false;
}

int CompareCpss(const CVString& s1, const CVString& s2)
{
    return s1.Compare(s2);
}

/// The rank of a capability type among the capabilities of one feature.
std::int64_t CapabilityRank(CapabilityTypeEnum e)
{
    switch (static_cast<std::int32_t>(e))
    {
        case 24004:
            return 0;
        case 24007:
            return 1;
        case 24008:
            return 2;
        default:
            return 3 + static_cast<std::int64_t>(e);
    }
}

/// The feature number of a feature or capability id.
tagFeatureEnum FeatureOf(const AttributeId& oId)
{
    if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return static_cast<const CapabilityId&>(oId).GetFeatureEnum();
    return static_cast<const FeatureId&>(oId).GetFeatureEnum();
}

/// Rule 1 of the ordering.
bool CpssStringLess(const AttributeId& oA, const AttributeId& oB)
{
    return CompareCpss(oA.GetAsCpssString(), oB.GetAsCpssString()) < 0;
}

/// Rule 2, with the CPSS strings of the two features given.
bool SettingIdLess(const AttributeId& oA, const CVString& sNameA, const AttributeId& oB,
                   const CVString& sNameB)
{
    const tagFeatureEnum eA = FeatureOf(oA);
    const tagFeatureEnum eB = FeatureOf(oB);
    if (eA != eB)
    {
        if (eA == FEAT_JOB)
            return true;
        if (eB == FEAT_JOB)
            return false;
        return CompareCpss(sNameA, sNameB) < 0;
    }
    const bool fCapA = oA.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
    const bool fCapB = oB.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
    if (fCapA && !fCapB)
        return true;
    if (!fCapA)
        return false;
    return CapabilityRank(static_cast<const CapabilityId&>(oA).GetCapabilityTypeEnum()) <
           CapabilityRank(static_cast<const CapabilityId&>(oB).GetCapabilityTypeEnum());
}

bool IsSettingKind(AttributeId::AttributeIdEnum e)
{
    return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY;
}

/// The CPSS string of the feature of a setting id; empty for other ids.
CVString FeatureNameOf(const AttributeId& oId)
{
    if (!IsSettingKind(oId.GetAttributeIdEnum()))
        return CVString();
    return FeatureId(FeatureOf(oId)).GetAsCpssString();
}

bool OptionItemLess(const AttributeId& oItemA, const AttributeId& oItemB, const OptionValue& oA,
                    const OptionValue& oB)
{
    const AttributeId& oHeldA = oA.GetValue();
    const AttributeId& oHeldB = oB.GetValue();
    const auto eKindA = oHeldA.GetAttributeIdEnum();
    const auto eKindB = oHeldB.GetAttributeIdEnum();
    const auto IsSetting = [](AttributeId::AttributeIdEnum e)
    { return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY; };
    if (eKindA != eKindB && !(IsSetting(eKindA) && IsSetting(eKindB)))
        return CpssStringLess(oItemA, oItemB);
    if (IsSetting(eKindA))
    {
        const tagFeatureEnum eA = FeatureOf(oHeldA);
        const tagFeatureEnum eB = FeatureOf(oHeldB);
        if (eA == eB)
            return false;
        return CompareCpss(FeatureId(eA).GetAsCpssString(), FeatureId(eB).GetAsCpssString()) < 0;
    }
    if (eKindA != AttributeId::ATTRIBUTE_ID_VALUE)
        QD_THROW(ExceptionInappropriateAttributeId);
    const auto& oValueA = static_cast<const ValueId&>(oHeldA);
    const auto& oValueB = static_cast<const ValueId&>(oHeldB);
    if (oValueA.GetValueEnum() == oValueB.GetValueEnum())
        return false;
    if (oValueA.GetValueEnum() == VAL_UNSPECIFIED)
        return true;
    if (oValueB.GetValueEnum() == VAL_UNSPECIFIED)
        return false;
    const CVString sA = oValueA.GetAsCpssString();
    const CVString sB = oValueB.GetAsCpssString();
    if (IsNumericValue(oValueA) || IsNumericValue(oValueB))
    {
        const Number oNa(sA, false);
        const Number oNb(sB, false);
        if (oNa != oNb)
            return oNa < oNb;
    }
    return CompareCpss(sA, sB) < 0;
}

/// A member of a list being sorted, with its feature's name read once.
struct SortEntry
{
    const Attribute* poAttribute;
    CVString sFeatureName;  ///< for feature and capability ids
};

/// `AttributeTranslatorForXml::LessThan` over sort entries.
bool EntryLess(const SortEntry& oA, const SortEntry& oB)
{
    const AttributeId& oIdA = oA.poAttribute->GetAttributeId();
    const AttributeId& oIdB = oB.poAttribute->GetAttributeId();
    if (IsSettingKind(oIdA.GetAttributeIdEnum()) && IsSettingKind(oIdB.GetAttributeIdEnum()))
        return SettingIdLess(oIdA, oA.sFeatureName, oIdB, oB.sFeatureName);
    return AttributeTranslatorForXml::LessThan(*oA.poAttribute, *oB.poAttribute);
}

void RemoveParentToUnspecify(SingleSettingsImportState& oState, const SettingIdWithContext& oPath)
{
    for (auto it = oState.m_oParentsToUnspecify.begin(); it != oState.m_oParentsToUnspecify.end();
         ++it)
    {
        if (it->first->IsEqual(oPath))
        {
            oState.m_oParentsToUnspecify.erase(it);
            return;
        }
    }
}

/// Whether an entry of "media-col-database" already holds nothing but its
/// "media-col" wrapper, followed by the entry's own "vdrv-effective-col".
bool IsWrappedEntry(const XmlDomNode& oEntry)
{
    std::unique_ptr<XmlDomNode> poChild = oEntry.getFirstChild();
    if (!poChild->isValid() || !poChild->isElement() ||
        Trimmed(poChild->getNodeName()) != FeatureId(FEAT_MEDIA_COL_LOCAL).GetUniqueName())
        return false;
    for (poChild = poChild->getNextSibling(); poChild->isValid();
         poChild = poChild->getNextSibling())
        if (!poChild->isElement() ||
            Trimmed(poChild->getNodeName()) != FeatureId(FEAT_EFFECTIVE_COL_LOCAL).GetUniqueName())
            return false;
    return true;
}

/// Whether a value of kind `eKind` fits the setting: its own kinds, or an
/// option of an integer or range setting (a keyword of the feature).
bool KindFitsSetting(const SettingId& oSetting, AttributeValueEnum eKind)
{
    const AttributeValueEnum eOwn = oSetting.GetSyntax();
    if (eKind == eOwn || eKind == oSetting.GetUniqueSyntax())
        return true;
    return eKind == AVTE_OPTION && (eOwn == AVTE_INTEGER || eOwn == AVTE_RANGEOFINTEGER);
}

}  // namespace

AttributeTranslatorForXml::AttributeTranslatorForXml(std::unique_ptr<AttributeFilter> poFilter,
                                                     IAttributeFilterCreator* poFilterCreator,
                                                     const FeaturePolicies& oPolicies,
                                                     UpgradeServices* poUpgradeServices,
                                                     SpecialPagesServices* poSpecialPages,
                                                     bool fFeaturesBeforeCapabilities)
    : AttributeTranslator(std::move(poFilter)),
      m_poFilterCreator(poFilterCreator),
      m_oPolicies(oPolicies),
      m_poUpgradeServices(poUpgradeServices),
      m_poSpecialPages(poSpecialPages),
      m_fFeaturesBeforeCapabilities(fFeaturesBeforeCapabilities)
{
}

AttributeTranslatorForXml::~AttributeTranslatorForXml() = default;

CVString AttributeTranslatorForXml::GetDebugDisplayString(XmlEncodingEnum e)
{
    switch (e)
    {
        case E_RAW_XML_OUTPUT:
            return u"E_RAW_XML_OUTPUT";
        case E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT:
            return u"E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT";
    }
    return u"UNKNOWN!";
}

CVString AttributeTranslatorForXml::GetDebugDisplayString(ExpandInsertsAndExceptionsEnum e)
{
    switch (e)
    {
        case E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION:
            return u"E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION";
        case E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS:
            return u"E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS";
    }
    return u"UNKNOWN!";
}

CVString AttributeTranslatorForXml::GetDebugDisplayStringForCpssContextConversionBehavior(
    CpssContextConversionBehaviorEnum e)
{
    switch (e)
    {
        case E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS:
            return u"E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS";
        case E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT:
            return u"E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT";
        case E_CONVERT_XXX_CONTEXT_ON_IMPORT:
            return u"E_CONVERT_XXX_CONTEXT_ON_IMPORT";
        case E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT:
            return u"E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT";
    }
    return u"UNKNOWN!";
}

// ---- Ordering

bool AttributeTranslatorForXml::LessThan(const Attribute& oA, const Attribute& oB)
{
    const AttributeId& oIdA = oA.GetAttributeId();
    const AttributeId& oIdB = oB.GetAttributeId();
    const auto eA = oIdA.GetAttributeIdEnum();
    const auto eB = oIdB.GetAttributeIdEnum();
    const auto IsSetting = [](AttributeId::AttributeIdEnum e)
    { return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY; };
    if (eA != eB && !(IsSetting(eA) && IsSetting(eB)))
        return CpssStringLess(oIdA, oIdB);
    if (IsSetting(eA))
        return SettingIdLess(oIdA, FeatureNameOf(oIdA), oIdB, FeatureNameOf(oIdB));
    if (eA != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        QD_THROW(ExceptionInappropriateAttributeId);
    const AttributeValue* poA = oA.GetAttributeValuePtr();
    const AttributeValue* poB = oB.GetAttributeValuePtr();
    const AttributeValueEnum eKindA = poA->GetAttributeValueType();
    const AttributeValueEnum eKindB = poB->GetAttributeValueType();
    if (eKindA == AVTE_OPTION && eKindB == AVTE_OPTION)
        return OptionItemLess(oIdA, oIdB, static_cast<const OptionValue&>(*poA),
                              static_cast<const OptionValue&>(*poB));
    const bool fBothInOwnOrder =
        eKindA == eKindB &&
        (eKindA == AVTE_STRING || eKindA == AVTE_RANGEOFINTEGER || eKindA == AVTE_RANGEOFDIMENSION);
    if (fBothInOwnOrder || (poA->IsList() && poB->IsList()))
        return static_cast<const ListOfValuesItemId&>(oIdA).GetItemIndex() <
               static_cast<const ListOfValuesItemId&>(oIdB).GetItemIndex();
    if (eKindA == eKindB &&
        (eKindA == AVTE_RESOLUTION || eKindA == AVTE_INTEGER || eKindA == AVTE_DIMENSION))
        return poA->LessThan(*poB);
    return CompareCpss(poA->GetAsCpssString(), poB->GetAsCpssString()) < 0;
}

// ---- Export

void AttributeTranslatorForXml::ExportToBuffer(ByteBuffer& oOut, XmlEncodingEnum eEncoding,
                                               bool fPrettyPrint) const
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML,
                              u"AttributeTranslatorForXml::ExportToBuffer");
    try
    {
        ByteBuffer oTemplate;
        GetXmlTemplate(oTemplate);
        std::unique_ptr<MicrosoftXmlParser> poParser;
        try
        {
            poParser = std::make_unique<MicrosoftXmlParser>(CVString(), false);
        }
        catch (const VpifParseException&)
        {
            throw;
        }
        catch (...)
        {
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_DURING_VPXML_INITIALIZATION);
        }
        poParser->parse(oTemplate.data(), static_cast<ULONG>(oTemplate.size()));
        std::unique_ptr<XmlDomDocument> poDocument = poParser->getDocument();
        std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
        if (!poRoot->isValid())
            QD_THROW_VPIF_PARSE(VpifParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT);
        std::unique_ptr<VelkorDomDocument> poWrapper =
            CreateVelkorDomDocument(std::move(poDocument), fPrettyPrint);
        ExportToDomDocument(*poWrapper, *poRoot);

        const std::string sProlog = AttributeXmlWriter::PrologOfTemplate(oTemplate);
        const std::unique_ptr<XmlDomNode> poRootNode = poRoot->getAsNode();
        if (eEncoding == E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT)
        {
            XmlOutputEscapedVcptBufferCallback oCallback(oOut);
            AttributeXmlWriter::Write(sProlog, *poRootNode, oCallback);
        }
        else
        {
            XmlOutputByteBufferCallback oCallback(oOut);
            AttributeXmlWriter::Write(sProlog, *poRootNode, oCallback);
        }
    }
    catch (const VpifParseException&)
    {
        throw;
    }
    catch (...)
    {
        QD_THROW_VPIF_PARSE(VpifParseException::DOMEXCEPTION_DURING_NODE_CREATION);
    }
}

void AttributeTranslatorForXml::ExportFile(const CVString& sPath, XmlEncodingEnum eEncoding,
                                           bool fPrettyPrint) const
{
    ByteBuffer oBuffer;
    ExportToBuffer(oBuffer, eEncoding, fPrettyPrint);
    SimpleFile oFile(sPath, static_cast<_CharacterEncodingMode>(0));
    oFile.WriteTheFile(oBuffer, static_cast<FileAttributeActionEnum>(1));
}

void AttributeTranslatorForXml::ExportAttributeList(
    const Settings& oSettings, const ListValue& oList, const AttributeFilter& oFilter,
    const SettingIdWithContext& oContext, VelkorDomDocument& oDocument, XmlDomElement& oParent,
    CpssContextConversionBehaviorEnum eBehaviour, ExpandInsertsAndExceptionsEnum eExpansion,
    bool fTopLevel, bool fFinishCategories) const
{
    // Exceptions and inserts are written as the special pages see them: one
    // entry per page range or per page, in page order.
    if (eExpansion == E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS && m_poSpecialPages != nullptr &&
        !oContext.IsFeatJob() &&
        oContext.GetSetting().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        (oContext.GetSetting().GetFeatureEnum() == FEAT_PAGE_OVERRIDES_LOCAL ||
         oContext.GetSetting().GetFeatureEnum() == FEAT_INSERT_SHEET_LOCAL) &&
        !oList.IsEmpty())
    {
        ExportExceptionsOrInserts(oSettings, oList, oFilter, oContext, oDocument, oParent,
                                  eBehaviour,
                                  oContext.GetSetting().GetFeatureEnum() == FEAT_INSERT_SHEET_LOCAL,
                                  fTopLevel, fFinishCategories);
        return;
    }
    std::vector<SortEntry> voSorted;
    const bool fInMediaColDatabase =
        !oContext.IsFeatJob() && oContext.GetSetting().GetFeatureEnum() == FEAT_MEDIA_COL_DATABASE;
    for (const std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poAttribute = oList.GetAttribute(*poIt);
        const AttributeValue* poValue = poAttribute->GetAttributeValuePtr();
        const AttributeId& oId = poAttribute->GetAttributeId();
        if (fInMediaColDatabase && poValue != nullptr && poValue->IsList() &&
            oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            static_cast<const FeatureId&>(oId).GetFeatureEnum() == FEAT_MEDIA_COL_LOCAL)
        {
            // An entry of the database is written without its "media-col"
            // wrapper; reading puts the wrapper back.
            const ListValue& oMembers = poValue->GetListValue();
            for (const std::unique_ptr<ListValueIterator> poMember = oMembers.GetIterator();
                 oMembers.IsValid(*poMember); oMembers.Increment(*poMember))
            {
                const Attribute* poMember2 = oMembers.GetAttribute(*poMember);
                voSorted.push_back({poMember2, FeatureNameOf(poMember2->GetAttributeId())});
            }
            continue;
        }
        voSorted.push_back({poAttribute, FeatureNameOf(oId)});
    }
    oDocument.BeginList(oParent);
    // Sorted with equal members in list order; of members that compare
    // equal only the first is written.
    std::stable_sort(voSorted.begin(), voSorted.end(), EntryLess);
    voSorted.erase(std::unique(voSorted.begin(), voSorted.end(),
                               [](const SortEntry& oA, const SortEntry& oB)
                               { return !EntryLess(oA, oB) && !EntryLess(oB, oA); }),
                   voSorted.end());
    for (const SortEntry& oEntry : voSorted)
    {
        const Attribute* poAttribute = oEntry.poAttribute;
        const AttributeId& oId = poAttribute->GetAttributeId();
        if ((eBehaviour == E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT ||
             eBehaviour == E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT) &&
            oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
        {
            const auto& oFeature = static_cast<const FeatureId&>(oId);
            const std::unique_ptr<FeatureId> poContextFeature =
                oFeature.TryToGetCorrespondingContextFeature();
            const AttributeValue* poValue = poAttribute->GetAttributeValuePtr();
            if (poContextFeature != nullptr)
            {
                std::unique_ptr<AttributeValue> poConverted;
                if (oFeature.GetUniqueSyntax() != AVTE_LISTOFVALUES)
                {
                    poConverted = poValue->Clone();
                }
                else if (poValue->IsList() && poValue->GetListValue().GetNumberOfAttributes() == 1)
                {
                    const Attribute* poItem = poValue->GetListValue().GetAttributeByIndex(0);
                    if (poItem != nullptr && poItem->GetAttributeValuePtr() != nullptr)
                        poConverted = poItem->GetAttributeValuePtr()->Clone();
                }
                if (poConverted != nullptr)
                {
                    const Attribute oConverted(*poContextFeature, std::move(poConverted));
                    ExportAttributeInstance(oSettings, oConverted, oFilter, oContext, oDocument,
                                            oParent, eBehaviour, eExpansion, fTopLevel,
                                            fFinishCategories);
                    continue;
                }
            }
        }
        ExportAttributeInstance(oSettings, *poAttribute, oFilter, oContext, oDocument, oParent,
                                eBehaviour, eExpansion, fTopLevel, fFinishCategories);
    }
    oDocument.EndList(oParent, fFinishCategories);
}

bool AttributeTranslatorForXml::IsWithheldFromExport(const SettingIdWithContext&) const
{
    return false;
}

XmlDomElement& AttributeTranslatorForXml::GetParentNode(VelkorDomDocument&, XmlDomElement& oParent,
                                                        bool, const AttributeId&) const
{
    return oParent;
}

void AttributeTranslatorForXml::ExportExceptionsOrInserts(
    const Settings& oSettings, const ListValue& oList, const AttributeFilter& oFilter,
    const SettingIdWithContext& oContext, VelkorDomDocument& oDocument, XmlDomElement& oParent,
    CpssContextConversionBehaviorEnum eBehaviour, bool fInserts, bool fTopLevel,
    bool fFinishCategories) const
{
    // The facade only reads the store it is made on.
    SpecialPagesSummaryItemList oSummary;
    const std::unique_ptr<SpecialPagesServices> poFacade =
        SpecialPagesServices::PopulateSummaryList(
            *m_poSpecialPages, const_cast<Settings&>(oSettings),
            fInserts ? SpecialPageSummaryItem::ORDER_INSERT
                     : SpecialPageSummaryItem::ORDER_EXCEPTION,
            oSummary);
    const std::unique_ptr<AttributeValue> poEntries = oList.Clone();
    const ListValue& oEntries = poEntries->GetListValue();
    oDocument.BeginList(oParent);
    oSummary.ResetIndex();
    while (const SpecialPageSummaryItem* poLine = oSummary.GetNextItem())
    {
        const std::uint32_t uIndex = poLine->GetSpecialPageItem().GetIndexInSettings();
        if (uIndex >= oEntries.GetNumberOfAttributes())
            continue;
        const Attribute* poEntry = oEntries.GetAttributeByIndex(uIndex);
        if (poEntry == nullptr || poEntry->GetAttributeValuePtr() == nullptr ||
            poEntry->GetAttributeValuePtr()->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
            continue;
        // Each line writes its own copy of the entry: an entry of several
        // ranges or pages is written once per range or page.
        Attribute oLine(*poEntry);
        auto& oMembers =
            static_cast<ListOfAttributes&>(oLine.GetAttributeValuePtr()->GetListValue());
        if (fInserts)
        {
            const auto& oInsert = static_cast<const InsertSummaryItem&>(*poLine);
            oMembers.SetAttributeValue(
                FeatureId(FEAT_INSERT_AFTER_PAGE_NUMBER_LOCAL),
                std::make_unique<IntegerValue>(static_cast<std::int32_t>(oInsert.GetAfterPage())));
            oMembers.SetAttributeValue(
                FeatureId(FEAT_INSERT_COUNT_LOCAL),
                std::make_unique<IntegerValue>(static_cast<std::int32_t>(oInsert.GetQuantity())));
        }
        else
        {
            const PageRange& oRange =
                static_cast<const ExceptionSummaryItem&>(*poLine).GetPageRange();
            auto poPages = std::make_unique<ListOfValues>();
            poPages->AddAttributeValue(
                std::make_unique<RangeOfIntegerValue>(static_cast<std::int32_t>(oRange.GetFrom()),
                                                      static_cast<std::int32_t>(oRange.GetTo())));
            oMembers.SetAttributeValue(FeatureId(FEAT_PAGES_LOCAL), std::move(poPages));
        }
        ExportAttributeInstance(oSettings, oLine, oFilter, oContext, oDocument, oParent, eBehaviour,
                                E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, fTopLevel,
                                fFinishCategories);
    }
    oDocument.EndList(oParent, fFinishCategories);
}

void AttributeTranslatorForXml::ExportAttributeInstance(
    const Settings& oSettings, const Attribute& oAttribute, const AttributeFilter& oFilter,
    const SettingIdWithContext& oContext, VelkorDomDocument& oDocument, XmlDomElement& oParent,
    CpssContextConversionBehaviorEnum eBehaviour, ExpandInsertsAndExceptionsEnum eExpansion,
    bool fTopLevel, bool) const
{
    const AttributeValue* poValue = oAttribute.GetAttributeValuePtr();
    if (poValue == nullptr)
        return;
    if (!poValue->IsSpecified() && !oFilter.IsPassAll() &&
        !oFilter.ShouldExportUnspecifiedAttribute(oSettings, oAttribute))
        return;
    const AttributeId& oId = oAttribute.GetAttributeId();
    const std::unique_ptr<SettingIdWithContext> poChild =
        const_cast<AttributeTranslatorForXml*>(this)->GetUpdatedContextForAttribute(oContext, oId,
                                                                                    true, false);
    if (poChild == nullptr)
        return;
    if (!oFilter.IsPassAll() &&
        !oFilter.DoesSettingParticipateInExport(*poChild, poValue->IsList()))
        return;
    if (IsWithheldFromExport(*poChild))
        return;
    XmlDomElement& oTarget = GetParentNode(oDocument, oParent, fTopLevel, oId);
    XmlDomDocument& oDom = oDocument.GetDocument();
    CpssSyntax oSyntax(CpssSyntax::ECPSS_UNDEFINED);
    const std::unique_ptr<XmlDomElement> poElement =
        CreateElementNodeForAttribute(oDom, oId, poChild->GetSetting(), *poValue, oSyntax);

    bool fKeep = true;
    const AttributeValueEnum eKind = poValue->GetAttributeValueType();
    if (poValue->IsList())
    {
        ExportAttributeList(oSettings, poValue->GetListValue(), oFilter, *poChild, oDocument,
                            *poElement, eBehaviour, eExpansion, false, false);
        fKeep =
            poElement->getAsNode()->getNumberOfChildNodes() > 0 || AllowEmptyListsToBeExported();
    }
    else if (eKind == AVTE_RANGEOFINTEGER)
    {
        const auto& o = static_cast<const RangeOfIntegerValue&>(*poValue);
        CreateAndAddRangeElements(oDocument, *poElement, DecimalText(o.GetLowerBound()),
                                  DecimalText(o.GetUpperBound()));
    }
    else if (eKind == AVTE_RANGEOFDIMENSION)
    {
        const auto& o = static_cast<const RangeOfDimensionValue&>(*poValue);
        CreateAndAddRangeElements(oDocument, *poElement, DimensionText(o.GetLowerBound()),
                                  DimensionText(o.GetUpperBound()));
    }
    else if (eKind == AVTE_RESOLUTION)
    {
        const auto& o = static_cast<const ResolutionValue&>(*poValue);
        CreateAndAddResolutionElements(oDocument, *poElement, o.GetCrossFeed(),
                                       o.GetFeedDirection(), o.GetUnits());
    }
    else
    {
        CVString sText = poValue->GetAsCpssString();
        if (oSyntax.GetLeafSyntax().GetSyntaxEnum() == CpssSyntax::ECPSS_RANGE)
        {
            sText = RoundedNumberText(sText);
            if (sText.GetLength() > 0)
                CreateAndAddRangeElements(oDocument, *poElement, sText, sText);
            else
                fKeep = false;
        }
        // Each branch that leaves the value out has its own reason.
        else if (eKind == AVTE_STRING && sText.GetLength() == 0 &&
                 !AllowEmptyStringValuesToBeExported())
        // NOLINTNEXTLINE(bugprone-branch-clone)
        {
            fKeep = false;
        }
        else if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM &&
                 eKind == AVTE_OPTION &&
                 static_cast<const OptionValue&>(*poValue).GetValue().GetAttributeIdEnum() ==
                     AttributeId::ATTRIBUTE_ID_FEATURE &&
                 oFilter.FiltersFeaturesNamedInLists() &&
                 !oFilter.DoesNamedFeatureParticipateInExport(
                     oContext, *poChild,
                     static_cast<const FeatureId&>(
                         static_cast<const OptionValue&>(*poValue).GetValue())))
        {
            fKeep = false;
        }
        else
        {
            const std::unique_ptr<XmlDomText> poText = oDom.createTextNode(sText);
            poElement->appendText(*poText);
        }
    }
    if (!fKeep)
        return;
    oDocument.MarkListNotEmpty();
    oDocument.AppendLineBreak(oTarget, oDocument.GetIndentation());
    oTarget.appendElement(*poElement);
}

CVString AttributeTranslatorForXml::ConvertToElementName(const AttributeId& oId)
{
    switch (oId.GetAttributeIdEnum())
    {
        case AttributeId::ATTRIBUTE_ID_FEATURE:
        {
            CVString sName = static_cast<const FeatureId&>(oId).GetUniqueName();
            if (sName == u"tray-feed-allowable")
                return u"tray-feed-supported";
            if (sName == u"input-tray-allowable")
                return u"input-tray-supported";
            return sName;
        }
        case AttributeId::ATTRIBUTE_ID_CAPABILITY:
            return static_cast<const CapabilityId&>(oId).GetUniqueName();
        case AttributeId::ATTRIBUTE_ID_LIST_ITEM:
            return u"value";
        default:
            QD_THROW(ExceptionInappropriateAttributeId);
    }
}

CpssSyntax AttributeTranslatorForXml::ConvertToCpssSyntax(const SettingId& oSetting,
                                                          const AttributeValue& oValue)
{
    switch (oValue.GetAttributeValueType())
    {
        case AVTE_OPTION:
        {
            if (IsListOfFeaturesCapability(oSetting))
                return CpssSyntax(CpssSyntax::ECPSS_KEYWORD);
            const bool fRunTime = static_cast<const OptionValue&>(oValue)
                                      .GetValue()
                                      .IsDynamicallyGeneratedAttributeId();
            return oSetting.GetCpssSyntax().GetSimpleSyntax(fRunTime);
        }
        case AVTE_INTEGER:
            return CpssSyntax(CpssSyntax::ECPSS_INTEGER);
        case AVTE_DIMENSION:
            return CpssSyntax(CpssSyntax::ECPSS_DIMENSION);
        case AVTE_STRING:
            return oSetting.GetCpssSyntax().GetLeafSyntax().GetSimpleSyntax(true);
        case AVTE_BOOLEAN:
            return CpssSyntax(CpssSyntax::ECPSS_BOOLEAN);
        case AVTE_RANGEOFINTEGER:
            return CpssSyntax(CpssSyntax::ECPSS_RANGE);
        case AVTE_RANGEOFDIMENSION:
            return CpssSyntax(CpssSyntax::ECPSS_RANGEOFDIMENSION);
        case AVTE_RESOLUTION:
            return CpssSyntax(CpssSyntax::ECPSS_RESOLUTION);
        case AVTE_LISTOFVALUES:
            return CpssSyntax(CpssSyntax::ECPSS_1SETOF);
        case AVTE_LISTOFATTRIBUTES:
            return CpssSyntax(CpssSyntax::ECPSS_COLLECTION);
        case AVTE_BYTES:
            return CpssSyntax(CpssSyntax::ECPSS_OCTETSTRING);
        case AVTE_DATETIME:
            return CpssSyntax(CpssSyntax::ECPSS_DATETIME);
        default:
            QD_THROW(ExceptionUnhandledSyntax);
    }
}

std::unique_ptr<XmlDomElement> AttributeTranslatorForXml::CreateElementNodeForAttribute(
    XmlDomDocument& oDocument, const AttributeId& oId, const SettingId& oSetting,
    const AttributeValue& oValue, CpssSyntax& oSyntax)
{
    std::unique_ptr<XmlDomElement> poElement = oDocument.createElement(ConvertToElementName(oId));
    oSyntax = ConvertToCpssSyntax(oSetting, oValue);
    poElement->setAttribute(u"syntax", oSyntax.GetSyntaxString());
    if (oSyntax.RequiresCpssSpacePreserve())
        poElement->setAttribute(u"xml:space", u"preserve");
    return poElement;
}

void AttributeTranslatorForXml::CreateAndAddRangeElements(VelkorDomDocument& oDocument,
                                                          XmlDomElement& oElement,
                                                          const CVString& sLower,
                                                          const CVString& sUpper)
{
    oDocument.BeginList(oElement);
    const CpssSyntax oInteger(CpssSyntax::ECPSS_INTEGER);
    oDocument.MarkListNotEmpty();
    oDocument.AppendLineBreak(oElement, oDocument.GetIndentation());
    CreateAndAddSimpleElement(oDocument.GetDocument(), oElement, u"lower-bound", oInteger, sLower);
    oDocument.MarkListNotEmpty();
    oDocument.AppendLineBreak(oElement, oDocument.GetIndentation());
    CreateAndAddSimpleElement(oDocument.GetDocument(), oElement, u"upper-bound", oInteger, sUpper);
    oDocument.EndList(oElement, false);
}

void AttributeTranslatorForXml::CreateAndAddResolutionElements(VelkorDomDocument& oDocument,
                                                               XmlDomElement& oElement,
                                                               std::int32_t iCrossFeed,
                                                               std::int32_t iFeedDirection,
                                                               std::int32_t iUnits)
{
    oDocument.BeginList(oElement);
    const CpssSyntax oInteger(CpssSyntax::ECPSS_INTEGER);
    const std::pair<const char16_t*, std::int32_t> aChildren[] = {
        {u"cross-feed", iCrossFeed}, {u"feed-direction", iFeedDirection}, {u"units", iUnits}};
    for (const auto& [pszName, iValue] : aChildren)
    {
        oDocument.MarkListNotEmpty();
        oDocument.AppendLineBreak(oElement, oDocument.GetIndentation());
        CreateAndAddSimpleElement(oDocument.GetDocument(), oElement, pszName, oInteger,
                                  DecimalText(iValue));
    }
    oDocument.EndList(oElement, false);
}

void AttributeTranslatorForXml::CreateAndAddSimpleElement(XmlDomDocument& oDocument,
                                                          XmlDomElement& oParent,
                                                          const CVString& sName, CpssSyntax oSyntax,
                                                          const CVString& sText)
{
    const std::unique_ptr<XmlDomElement> poElement = oDocument.createElement(sName);
    poElement->setAttribute(u"syntax", oSyntax.GetSyntaxString());
    if (oSyntax.RequiresCpssSpacePreserve())
        poElement->setAttribute(u"xml:space", u"preserve");
    const std::unique_ptr<XmlDomText> poText = oDocument.createTextNode(sText);
    poElement->appendText(*poText);
    oParent.appendElement(*poElement);
}

// ---- Import

void AttributeTranslatorForXml::ImportFile(const CVString& sPath,
                                           SourceOfTranslatorDataEnum eSource,
                                           ImportListOfValuesActionEnum eAction)
{
    ByteBuffer oBuffer;
    SimpleFile oFile(sPath, static_cast<_CharacterEncodingMode>(0));
    oFile.ReadTheFile(oBuffer, 0);
    ImportFromBuffer(oBuffer, eSource, eAction);
}

void AttributeTranslatorForXml::ImportFromBuffer(const ByteBuffer& oIn,
                                                 SourceOfTranslatorDataEnum eSource,
                                                 ImportListOfValuesActionEnum eAction)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML,
                              u"AttributeTranslatorForXml::ImportFromBuffer");
    std::unique_ptr<ImportState> poState;
    try
    {
        poState = CreateImportState(m_poFilter->Clone());
        bool fValidate = false;
        CVString sDtdPath;
        std::unique_ptr<MicrosoftXmlParser> poParser;
        try
        {
            GetXmlValidationDetails(fValidate, sDtdPath);
            poParser = std::make_unique<MicrosoftXmlParser>(sDtdPath, fValidate);
        }
        catch (const VpifParseException&)
        {
            throw;
        }
        catch (...)
        {
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_DURING_VPXML_INITIALIZATION);
        }
        // The parser reads a copy: the caller's buffer is never changed.
        ByteBuffer oCopy(oIn);
        poParser->parse(oCopy.data(), static_cast<ULONG>(oCopy.size()));
        std::unique_ptr<XmlDomDocument> poDocument = poParser->getDocument();
        const std::unique_ptr<XmlDomElement> poRootElement = poDocument->getDocumentElement();
        if (!poRootElement->isValid())
            QD_THROW_VPIF_PARSE(VpifParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT);
        const std::unique_ptr<XmlDomNode> poRoot = poRootElement->getAsNode();
        const std::unique_ptr<DriverVersionAttributes> poVersion =
            CollectVersionInformationFromDomTree(eSource, *poDocument, *poRoot);
        {
            QD_OPEN_EXECUTION_CONTEXT(
                ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML_PARSING,
                poVersion->GetMultiLineDisplayString(static_cast<DisplayStringOutputEnum>(2),
                                                     KIND_OF_DRIVER_DATA_ANY));
            PrescanDomTreeToTailorImport(*poDocument, *poRoot, *poVersion, *poState);
            PrepareDestinationForImport(eSource, eAction, *poState);
            ImportDomTreeIntoDestinations(*poDocument, *poRoot, *poVersion, eSource, eAction,
                                          *poState);
        }
    }
    catch (const VpifParseException&)
    {
        throw;
    }
    catch (...)
    {
        QD_THROW_VPIF_PARSE(VpifParseException::ERROR_REPORTED_DURING_PARSE);
    }
    ReportImportChanges(*poState);
}

void AttributeTranslatorForXml::PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode&,
                                                             const DriverVersionAttributes&,
                                                             ImportState&)
{
}

std::unique_ptr<DriverVersionAttributes>
AttributeTranslatorForXml::CollectVersionInformationFromDomTree(SourceOfTranslatorDataEnum eSource,
                                                                XmlDomDocument& oDocument,
                                                                XmlDomNode& oRoot)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_DRIVER_VERSION_ATTRIBUTES_FROM_XML);
    const KindOfDriverDataEnum eKind = GetKindOfDriverData();
    std::unique_ptr<AttributeFilter> poFilter;
    if (m_poFilterCreator != nullptr)
    {
        std::unique_ptr<AttributeFilter> poMade = m_poFilterCreator->CreateAttributeFilter(
            FPE_DRIVER_VERSION_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        if (auto* po = dynamic_cast<AttributeFilter*>(poMade.get()))
        {
            poMade.release();  // NOLINT(bugprone-unused-return-value): owned by poFilter
            poFilter.reset(po);
        }
    }
    if (poFilter == nullptr)
        poFilter = CreateChannelAttributeFilter(m_oPolicies, m_oPolicies.GetMode(),
                                                FPE_DRIVER_VERSION_FEATURES, IOECONTEXT_INCLUSIVE,
                                                IOEFE_INCLUSIVE);

    FeatureChangeObserverManager oFeatureChanges(
        CVString(u"AttributeTranslatorForXml FCOM for Version Info"), true);
    Settings oTemporary(SettingsContext(SETTINGS_TEMP, &oFeatureChanges, nullptr, m_poFilterCreator,
                                        nullptr, nullptr, &m_oPolicies, m_poUpgradeServices, true,
                                        IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE));
    SingleSettingsImportState oState(std::move(poFilter), this, oTemporary,
                                     oTemporary.GetRootListOfAttributes());

    // Requested attributes that the printer did not support are read as
    // "vdrv-unsupported-requested-attributes".
    const std::unique_ptr<XmlDomNode> poUnsupported =
        oRoot.FindNamedChildElementNodeRecursive(u"unsupported-attributes", 0);
    if (poUnsupported->isValid())
    {
        const std::unique_ptr<XmlDomNode> poRequested = poUnsupported->FindNamedChildElementNode(
            FeatureId(FEAT_REQUESTED_ATTRIBUTES).GetUniqueName());
        if (poRequested->isValid() && poRequested->getNumberOfChildNodes() > 0)
        {
            const FeatureId oTarget(FEAT_UNSUPPORTED_REQUESTED);
            CpssSyntax oSyntax(CpssSyntax::ECPSS_UNDEFINED);
            const std::unique_ptr<XmlDomElement> poElement =
                CreateElementNodeForAttribute(oDocument, oTarget, oTarget, ListOfValues(), oSyntax);
            const std::unique_ptr<XmlDomNode> poNew = poElement->getAsNode();
            for (std::unique_ptr<XmlDomNode> po = poRequested->getFirstChild(); po->isValid();
                 po = po->getNextSibling())
            {
                if (!po->isElement())
                    continue;
                const std::unique_ptr<XmlDomNode> poCopy = po->cloneNode(true);
                poNew->appendChild(*poCopy);
            }
            oRoot.appendChild(*poNew);
        }
    }
    ImportDomTree(oState.GetFilter(), eSource, E_ACTION_REPLACE,
                  E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS, oState, FeatureIdWithContext(), oDocument,
                  oRoot, oTemporary.GetRootListOfAttributes(), true, false, false);
    return std::make_unique<DriverVersionAttributes>(oTemporary, eKind);
}

void AttributeTranslatorForXml::ImportDomTreeIntoDestinations(
    XmlDomDocument& oDocument, XmlDomNode& oRoot, const DriverVersionAttributes& oVersion,
    SourceOfTranslatorDataEnum eSource, ImportListOfValuesActionEnum eAction, ImportState& oState)
{
    auto* poSingle = dynamic_cast<SingleSettingsImportState*>(&oState);
    if (poSingle == nullptr)
        return;
    // The upgrade handlers judge the imported settings by the version
    // information of the document they came in.
    if (auto* poUpgrade = dynamic_cast<TranslatorUpgradeServices*>(
            poSingle->GetSettings().GetSettingsContext().GetUpgradeServices()))
        poUpgrade->EnsureImportedDriverVersionAttributes(GetKindOfDriverData()) = oVersion;
    const bool fUnspecified = poSingle->DestinationCountsAsUnspecified();
    ImportDomTree(poSingle->GetFilter(), eSource, eAction, E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
                  *poSingle, poSingle->GetContext(), oDocument, oRoot,
                  poSingle->GetDestinationList(), true, fUnspecified, fUnspecified);
    UnspecifyTheseParents(eSource, eAction, *poSingle);
    FinishImport(*poSingle);
}

void AttributeTranslatorForXml::ImportDomTree(
    AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, CpssContextConversionBehaviorEnum eBehaviour,
    SingleSettingsImportState& oState, const SettingIdWithContext& oContext,
    XmlDomDocument& oDocument, XmlDomNode& oNode, ListValue& oList, bool fImportedSpecified,
    bool fParentWasUnspecified, bool fParentIsUnspecified)
{
    bool fWasUnspecified = false;
    bool fIsUnspecified = false;
    ProcessListValueSpecifiedState(oState, oContext, oList, fImportedSpecified,
                                   fParentWasUnspecified, fParentIsUnspecified, fWasUnspecified,
                                   fIsUnspecified);
    const std::uint32_t uElements = oList.GetNumberOfAttributes();
    const bool fOneChild = oNode.getNumberOfChildNodes() == 1;
    for (std::unique_ptr<XmlDomNode> po = oNode.getFirstChild(); po->isValid();
         po = po->getNextSibling())
    {
        if (!po->isElement())
            continue;
        if (IsDocumentCategory(*po))
        {
            ImportDomTree(oFilter, eSource, eAction, eBehaviour, oState, oContext, oDocument, *po,
                          oList, fImportedSpecified, fParentWasUnspecified, fParentIsUnspecified);
            continue;
        }
        CVString sSyntax;
        if (!po->GetAttribute(SyntaxAttributeName(), sSyntax))
            continue;
        ImportDomNodeInstance(oFilter, eSource, eAction, eBehaviour, oState, oContext, oDocument,
                              *po, oList, uElements, fOneChild, fWasUnspecified, fIsUnspecified);
    }
    RemoveParentToUnspecify(oState, oContext);
}

namespace
{

/// The texts of the named children of a range or resolution element.
void GetIntegerNameValuePairs(const XmlDomNode& oElement, const char16_t* const* ppszNames,
                              CVString* psTexts, std::size_t cNames)
{
    for (std::unique_ptr<XmlDomNode> po = oElement.getFirstChild(); po->isValid();
         po = po->getNextSibling())
    {
        if (!po->isElement())
            continue;
        const std::unique_ptr<XmlDomNode> poFirst = po->getFirstChild();
        if (!poFirst->isValid())
            continue;
        const CVString sName = Trimmed(po->getNodeName());
        for (std::size_t i = 0; i < cNames; ++i)
            if (sName == ppszNames[i])
                psTexts[i] = Trimmed(poFirst->getNodeValue());
    }
}

}  // namespace

void AttributeTranslatorForXml::ImportDomNodeInstance(
    AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, CpssContextConversionBehaviorEnum eBehaviour,
    SingleSettingsImportState& oState, const SettingIdWithContext& oContext,
    XmlDomDocument& oDocument, XmlDomNode& oElement, ListValue& oList, std::uint32_t uElements,
    bool fSourceHasOneItem, bool fParentWasUnspecified, bool fParentIsUnspecified)
{
    try
    {
        CVString sName = Trimmed(oElement.getNodeName());
        const bool fInInputTrays =
            !oContext.IsFeatJob() &&
            oContext.GetElement(0).GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            static_cast<const FeatureId&>(oContext.GetElement(0)).GetFeatureEnum() ==
                FEAT_INPUT_TRAYS_COL;
        if (fInInputTrays && sName == u"tray-feed-supported")
            sName = u"tray-feed-allowable";
        else if (fInInputTrays && sName == u"input-tray-supported")
            sName = u"input-tray-allowable";
        std::unique_ptr<AttributeId> poId = ConvertToAttributeId(oList, sName, eBehaviour);
        if (poId == nullptr)
            return;
        CVString sSyntax;
        oElement.GetAttribute(SyntaxAttributeName(), sSyntax);
        sSyntax = Trimmed(sSyntax);
        const std::unique_ptr<SettingIdWithContext> poChild =
            GetUpdatedContextForAttribute(oContext, *poId, true, false);
        if (poChild == nullptr)
            return;
        const SettingId& oSetting = poChild->GetSetting();

        // Repairs: a single collection of a list feature is a 1setOf of one
        // collection; an entry of "media-col-database" gets its "media-col".
        // The tree is read twice (version information, then the settings), so
        // each repair leaves a tree that it does not repair again: the element
        // says "1setOf" from then on, and an entry already wrapped is kept.
        if (sSyntax == u"collection" &&
            poId->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            static_cast<const FeatureId&>(*poId).GetUniqueSyntax() == AVTE_LISTOFVALUES)
        {
            sSyntax = u"1setOf";
            const std::unique_ptr<XmlDomElement> poValue = oDocument.createElement(u"value");
            poValue->setAttribute(u"syntax", u"collection");
            const std::unique_ptr<XmlDomNode> poNode = poValue->getAsNode();
            oElement.insertNodeBetweenThisAndItsChildren(*poNode);
            oElement.getAttributes()->getNamedItem(u"syntax")->setNodeValue(sSyntax);
        }
        else if (poId->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM &&
                 poChild->GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_CAPABILITY &&
                 oSetting.GetFeatureEnum() == FEAT_MEDIA_COL_DATABASE && !IsWrappedEntry(oElement))
        {
            const std::unique_ptr<XmlDomElement> poMediaCol =
                oDocument.createElement(FeatureId(FEAT_MEDIA_COL_LOCAL).GetUniqueName());
            poMediaCol->setAttribute(u"syntax", u"collection");
            const std::unique_ptr<XmlDomNode> poNode = poMediaCol->getAsNode();
            oElement.insertNodeBetweenThisAndItsChildren(*poNode);
            // The entry's effective media is written beside its members and
            // stays at the entry's level.
            const CVString sEffective = FeatureId(FEAT_EFFECTIVE_COL_LOCAL).GetUniqueName();
            for (std::unique_ptr<XmlDomNode> poEffective =
                     poNode->FindNamedChildElementNode(sEffective);
                 poEffective->isValid();
                 poEffective = poNode->FindNamedChildElementNode(sEffective))
                oElement.appendChild(*poEffective);
        }

        AttributeValueEnum eKind = ConvertToAttributeValueSyntax(oSetting, sSyntax);
        if (eKind == AVTE_UNSPECIFIED)
            return;
        // A value of a kind the setting cannot hold would be misread by the
        // typed readers later: it is skipped like an unknown element.
        if (!KindFitsSetting(oSetting, eKind))
            return;
        const bool fIsList = eKind == AVTE_LISTOFVALUES || eKind == AVTE_LISTOFATTRIBUTES;
        if (!oFilter.IsPassAll() && !oFilter.DoesSettingParticipateInImport(*poChild, fIsList))
            return;
        if (eSource == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION &&
            oState.GetSettings().GetSettingsContext().GetUpgradeServices() != nullptr)
            oState.m_oImported.InsertSetting(*poChild);

        CVString sText;
        {
            CVString sSpace;
            const bool fPreserve =
                oElement.GetAttribute(SpaceAttributeName(), sSpace) && sSpace == u"preserve";
            const std::unique_ptr<XmlDomNode> poFirst = oElement.getFirstChild();
            if (poFirst->isValid())
                sText = fPreserve ? poFirst->getNodeValue() : Trimmed(poFirst->getNodeValue());
        }

        std::unique_ptr<AttributeValue> poValue;
        switch (eKind)
        {
            case AVTE_RANGEOFINTEGER:
            {
                static const char16_t* const s_apszNames[] = {u"lower-bound", u"upper-bound"};
                CVString asTexts[2];
                GetIntegerNameValuePairs(oElement, s_apszNames, asTexts, 2);
                std::int32_t iLower = ReadDecimal(asTexts[0]);
                std::int32_t iUpper = ReadDecimal(asTexts[1]);
                if (iUpper < iLower)
                    std::swap(iLower, iUpper);
                poValue = std::make_unique<RangeOfIntegerValue>(iLower, iUpper);
                break;
            }
            case AVTE_RANGEOFDIMENSION:
            {
                static const char16_t* const s_apszNames[] = {u"lower-bound", u"upper-bound"};
                CVString asTexts[2];
                GetIntegerNameValuePairs(oElement, s_apszNames, asTexts, 2);
                // The value orders its bounds when made.
                poValue = std::make_unique<RangeOfDimensionValue>(
                    Dimension(asTexts[0], Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS),
                    Dimension(asTexts[1], Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
                break;
            }
            case AVTE_RESOLUTION:
            {
                static const char16_t* const s_apszNames[] = {u"cross-feed", u"feed-direction",
                                                              u"units"};
                CVString asTexts[3];
                GetIntegerNameValuePairs(oElement, s_apszNames, asTexts, 3);
                const std::int32_t iUnits = ReadDecimal(asTexts[2]) == 4 ? 4 : 3;
                poValue = std::make_unique<ResolutionValue>(ReadDecimal(asTexts[0]),
                                                            ReadDecimal(asTexts[1]), iUnits);
                break;
            }
            case AVTE_LISTOFVALUES:
            case AVTE_LISTOFATTRIBUTES:
            {
                bool fFound = false;
                std::unique_ptr<ListValue> poCreated;
                ListValue* poChildList =
                    GetOrCreateChildAttributeList(oList, uElements, *poId, eKind, eAction,
                                                  fSourceHasOneItem, fFound, poCreated, true);
                if (poChildList == nullptr)
                    return;
                // A list of features remembers what it held, so that the
                // report names the features that became supported (or
                // required, or user-definable) and those that went.
                const bool fListOfFeatures =
                    PrepareToImportListOfFeatures(oState, *poChild, *poChildList);
                if (fFound)
                {
                    if (poChildList->GetAttributeValueType() == AVTE_LISTOFVALUES &&
                        eAction == E_ACTION_REPLACE)
                        PrepareToReplaceListOfValues(oState, *poChild, *poChildList);
                    if (oFilter.IsParticipatingContextParentSetting(*poChild))
                        PrepareAttributeListForImport(oFilter, eSource, eAction, oState, *poChild,
                                                      *poChildList, false, true);
                }
                ImportDomTree(oFilter, eSource, eAction, eBehaviour, oState, *poChild, oDocument,
                              oElement, *poChildList, true, fParentWasUnspecified,
                              fParentIsUnspecified);
                if (fFound)
                {
                    if (!poChildList->IsSpecified())
                    {
                        poChildList->SetIsSpecified(true);
                        if (ContextRecords(oState.GetSettings(), *poChild))
                        {
                            oState.m_oValueChanged.InsertSetting(*poChild);
                            if (!fParentIsUnspecified)
                                oState.m_oParentSpecified.InsertSetting(*poChild);
                        }
                    }
                    if (fListOfFeatures)
                        DoPostProcessingForImportOfListOfFeatures(oState, *poChild, *poChildList);
                    return;
                }
                const bool fParentIsValues = oList.GetAttributeValueType() == AVTE_LISTOFVALUES;
                if (!fParentIsUnspecified && poChildList->IsSpecified() &&
                    ContextRecords(oState.GetSettings(), *poChild))
                {
                    if (!fParentIsValues)
                        oState.m_oValueChanged.InsertSetting(*poChild);
                    oState.m_oParentSpecified.InsertSetting(*poChild);
                }
                oList.AddAttribute(
                    std::make_unique<Attribute>(std::move(poId), std::move(poCreated)));
                if (fParentIsValues && ContextRecords(oState.GetSettings(), oContext))
                    oState.m_oValueChanged.InsertSetting(oContext);
                if (fListOfFeatures)
                    DoPostProcessingForImportOfListOfFeatures(oState, *poChild, *poChildList);
                return;
            }
            default:
            {
                if (eKind == AVTE_OPTION && sSyntax == u"rangeOfInteger")
                {
                    static const char16_t* const s_apszNames[] = {u"lower-bound"};
                    CVString asTexts[1];
                    GetIntegerNameValuePairs(oElement, s_apszNames, asTexts, 1);
                    sText = asTexts[0];
                }
                const CpssSyntax::CpssSyntaxEnum eSimple =
                    CpssSyntax(sSyntax).GetSimpleSyntax(true).GetSyntaxEnum();
                if (eSimple == CpssSyntax::ECPSS_INTEGER || eSimple == CpssSyntax::ECPSS_ENUM ||
                    eSimple == CpssSyntax::ECPSS_RANGE || eSimple == CpssSyntax::ECPSS_DIMENSION ||
                    eSimple == CpssSyntax::ECPSS_RANGEOFDIMENSION)
                    sText = RoundedNumberText(sText);
                poValue = ConvertToAttributeValue(oSetting, eKind, sText);
                break;
            }
        }
        if (poValue == nullptr)
            return;
        ImportNewAttribute(eAction, oState, oContext, oList, *poChild, fParentWasUnspecified,
                           fParentIsUnspecified, std::move(poId), std::move(poValue));
    }
    catch (const VpifParseException&)
    {
        throw;
    }
    catch (...)
    {
        QD_THROW_VPIF_PARSE(VpifParseException::DOMEXCEPTION_DURING_NODE_CONVERSION);
    }
}

std::unique_ptr<AttributeId> AttributeTranslatorForXml::ConvertToAttributeId(
    const ListValue& oList, const CVString& sName,
    CpssContextConversionBehaviorEnum eBehaviour) const
{
    if (sName == u"value")
    {
        if (oList.GetAttributeValueType() != AVTE_LISTOFVALUES)
            return nullptr;
        return std::make_unique<ListOfValuesItemId>(oList.GetNumberOfAttributes());
    }
    const auto Feature = [&]() -> std::unique_ptr<AttributeId>
    {
        if (!FeatureId::DoesFeatureIdExist(sName))
            return nullptr;
        FeatureId oFeature(sName);
        if (FeatureId::IsDeprecatedFeature(oFeature.GetFeatureEnum()))
            return nullptr;
        if (eBehaviour == E_CONVERT_XXX_CONTEXT_ON_IMPORT ||
            eBehaviour == E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT)
        {
            if (std::unique_ptr<FeatureId> poParent =
                    oFeature.TryToGetParentFeatureCorrespondingToThisContextFeature())
                return poParent;
        }
        return std::make_unique<FeatureId>(oFeature);
    };
    const auto Capability = [&]() -> std::unique_ptr<AttributeId>
    {
        if (!CapabilityId::DoesCapabilityIdExist(sName))
            return nullptr;
        return std::make_unique<CapabilityId>(sName);
    };
    if (m_fFeaturesBeforeCapabilities)
    {
        if (std::unique_ptr<AttributeId> po = Feature())
            return po;
        return Capability();
    }
    if (std::unique_ptr<AttributeId> po = Capability())
        return po;
    return Feature();
}

std::unique_ptr<AttributeId> AttributeTranslatorForXml::ConvertToOptionAttributeId(
    const SettingId& oSetting, const CVString& sText)
{
    if (IsListOfFeaturesCapability(oSetting))
    {
        if (!FeatureId::DoesFeatureIdExist(sText))
            return nullptr;
        return std::make_unique<FeatureId>(sText);
    }
    const FeatureId oFeature(oSetting.GetFeatureEnum());
    if (ValueId::DoesValueIdExist(oFeature, sText))
        return std::make_unique<ValueId>(oFeature, sText);
    if (sText.GetLength() == 0)
        return nullptr;
    return std::make_unique<ValueId>(ValueId::CreateNewValue(oFeature, sText, VAL_UNSPECIFIED));
}

AttributeValueEnum AttributeTranslatorForXml::ConvertToAttributeValueSyntax(
    const SettingId& oSetting, const CVString& sSyntax)
{
    const AttributeValueEnum eOwn = oSetting.GetSyntax();
    if (sSyntax == u"integer")
        return eOwn == AVTE_INTEGER  ? AVTE_INTEGER
               : eOwn == AVTE_OPTION ? AVTE_OPTION
                                     : AVTE_DIMENSION;
    if (sSyntax == u"boolean")
        return AVTE_BOOLEAN;
    if (sSyntax == u"keyword" || sSyntax == u"name" || sSyntax == u"uri")
        return eOwn == AVTE_OPTION ? AVTE_OPTION : AVTE_STRING;
    if (sSyntax == u"enum" || sSyntax == u"mimeMediaType")
        return AVTE_OPTION;
    if (sSyntax == u"text")
        return AVTE_STRING;
    if (sSyntax == u"rangeOfInteger")
        return eOwn == AVTE_RANGEOFINTEGER ? AVTE_RANGEOFINTEGER
               : eOwn == AVTE_OPTION       ? AVTE_OPTION
                                           : AVTE_RANGEOFDIMENSION;
    if (sSyntax == u"resolution")
        return AVTE_RESOLUTION;
    if (sSyntax == u"octetString")
        return AVTE_BYTES;
    if (sSyntax == u"dateTime")
        return AVTE_DATETIME;
    if (sSyntax == u"collection")
        return AVTE_LISTOFATTRIBUTES;
    if (sSyntax == u"1setOf")
        return AVTE_LISTOFVALUES;
    return AVTE_UNSPECIFIED;
}

std::unique_ptr<AttributeValue> AttributeTranslatorForXml::ConvertToAttributeValue(
    const SettingId& oSetting, AttributeValueEnum& eKind, const CVString& sText)
{
    switch (eKind)
    {
        case AVTE_OPTION:
        {
            std::unique_ptr<AttributeId> poId = ConvertToOptionAttributeId(oSetting, sText);
            if (poId == nullptr)
                return nullptr;
            return std::make_unique<OptionValue>(std::move(poId));
        }
        case AVTE_INTEGER:
        {
            const FeatureId oFeature(oSetting.GetFeatureEnum());
            if (ValueId::DoesValueIdExist(oFeature, sText))
            {
                eKind = AVTE_OPTION;
                return std::make_unique<OptionValue>(std::make_unique<ValueId>(oFeature, sText));
            }
            return std::make_unique<IntegerValue>(Number(sText, false).GetIntValue(c_dRounding));
        }
        case AVTE_DIMENSION:
            return std::make_unique<DimensionValue>(
                Dimension(sText, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
        case AVTE_STRING:
            return std::make_unique<StringValue>(sText);
        case AVTE_BOOLEAN:
            return std::make_unique<BooleanValue>(sText);
        case AVTE_BYTES:
        {
            ByteBuffer oBytes;
            ByteBuffer::ConvertHexBinaryStringToByteBuffer(sText, oBytes, true);
            return std::make_unique<BytesValue>(oBytes);
        }
        case AVTE_DATETIME:
        {
            UtcTime oTime;
            oTime.SetWithIso8601String(sText, true);
            auto po = std::make_unique<DateTimeValue>(oTime);
            po->SetIsSpecified(true);
            return po;
        }
        default:
            return nullptr;
    }
}
