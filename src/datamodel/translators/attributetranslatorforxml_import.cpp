// Import of the attribute XML form into settings.
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featuredictionary.h"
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
#include "datamodel/attributes/valuedictionary.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/observermanager/eventobservermanager.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/attributetranslatorforxml.h"
#include "datamodel/translators/attributetranslatorforxml_internal.h"
#include "datamodel/translators/attributexmlwriter.h"
#include "datamodel/translators/velkordomdocument.h"
#include "datamodel/translators/xmloutputescapedvcptbuffercallback.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/asciitext.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/utctime.h"
#include "utilities/xmlparser/blockxmlparser.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

using namespace DataModelIds;
using namespace attributexml;

namespace
{

CVString Trimmed(CVString s)
{
    s.TrimLeft();
    s.TrimRight();
    return s;
}

bool IsSpaceUnit(char ch)
{
    // The white space that CVString's trims take away.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

/// UTF-8 text without the leading and trailing white space of `Trimmed`.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsSpaceUnit(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpaceUnit(s.back()))
        s.remove_suffix(1);
    return s;
}

/// An element name (UTF-8) as UTF-16 for the vocabulary's look-ups. The
/// names are nearly always short and ASCII: those are widened unit for unit
/// into `achShort`; any other goes through `sLong`.
std::u16string_view WidenName(std::string_view sName, char16_t (&achShort)[64], CVString& sLong)
{
    if (sName.size() <= std::size(achShort) &&
        std::all_of(sName.begin(), sName.end(),
                    [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
    {
        std::copy(sName.begin(), sName.end(), achShort);
        return std::u16string_view(achShort, sName.size());
    }
    sLong = CVString::FromUtf8(sName);
    return sLong.GetView();
}

/// The vocabulary's entries for the element names of the document being
/// read. A document names the same few features again and again (every
/// restriction, slot and value), and the parser keeps one copy of each name:
/// an entry is filed under the address of the name and confirmed by its
/// text, so that a name met before needs neither its widening nor a hash of
/// the vocabulary. Only names found are kept (a name the vocabulary lacks is
/// asked again, as a feature made meanwhile may take it). Emptied at the
/// start of every import: the entries of a thread's own features live no
/// longer than its dictionary.
class ElementNameEntries
{
public:
    struct Entries
    {
        const FeatureDictionaryEntry* poFeature = nullptr;
        /// Whether `poFeature` names a deprecated feature.
        bool fFeatureDeprecated = false;
        const CapabilityDictionaryEntry* poCapability = nullptr;
    };

    static ElementNameEntries& ForThread()
    {
        static thread_local ElementNameEntries t_oEntries;
        return t_oEntries;
    }

    void Clear()
    {
        for (Slot& oSlot : m_aSlots)
        {
            oSlot.pchName = nullptr;
            oSlot.oEntries = Entries();
        }
    }

    /// The entries kept for `sName`, made empty when none are kept for it.
    Entries& Find(std::string_view sName)
    {
        const auto uHash = reinterpret_cast<std::uintptr_t>(sName.data());
        Slot& oSlot = m_aSlots[((uHash >> 3) ^ (uHash >> 12)) % m_aSlots.size()];
        if (oSlot.pchName != sName.data() || oSlot.sName != sName)
        {
            oSlot.pchName = sName.data();
            oSlot.sName.assign(sName);
            oSlot.oEntries = Entries();
        }
        return oSlot.oEntries;
    }

private:
    struct Slot
    {
        const char* pchName = nullptr;
        std::string sName;
        Entries oEntries;
    };
    std::array<Slot, 512> m_aSlots;
};

/// The vocabulary's entries for one element name, looked up at most once per
/// document through `ElementNameEntries` and widened only when asked.
class KeptNameLookup
{
public:
    explicit KeptNameLookup(std::string_view sName)
        : m_sName(sName), m_oKept(ElementNameEntries::ForThread().Find(sName))
    {
    }

    /// The feature the name gives, null when none or when it is deprecated.
    const FeatureDictionaryEntry* Feature()
    {
        if (m_oKept.poFeature == nullptr)
        {
            m_oKept.poFeature = FeatureDictionary::FindCallingThreadEntryByName(Wide());
            m_oKept.fFeatureDeprecated =
                m_oKept.poFeature != nullptr &&
                FeatureId::IsDeprecatedFeature(m_oKept.poFeature->GetFeatureEnum());
        }
        return m_oKept.fFeatureDeprecated ? nullptr : m_oKept.poFeature;
    }

    const CapabilityDictionaryEntry* Capability()
    {
        if (m_oKept.poCapability == nullptr)
            m_oKept.poCapability = CapabilityDictionary::FindCallingThreadEntryByName(Wide());
        return m_oKept.poCapability;
    }

private:
    std::u16string_view Wide()
    {
        if (m_sWide.empty())
            m_sWide = WidenName(m_sName, m_achShort, m_sLong);
        return m_sWide;
    }

    std::string_view m_sName;
    ElementNameEntries::Entries& m_oKept;
    char16_t m_achShort[64];
    CVString m_sLong;
    std::u16string_view m_sWide;
};

/// Decimal reading of bounds and resolutions: leading white space and one
/// sign, up to the first other character; 0 without digits; held to 32 bits.
/// Read from the document's UTF-8, where the digits, signs and white space
/// are the same single units as in the converted text.
std::int32_t ReadDecimal(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    bool fNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        fNegative = s[i++] == '-';
    std::int64_t ll = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    {
        ll = ll * 10 + (s[i] - '0');
        if (ll > 0x80000000LL)
            ll = 0x80000000LL;
    }
    if (fNegative)
        ll = -ll;
    if (ll > 0x7FFFFFFFLL)
        ll = 0x7FFFFFFFLL;
    return static_cast<std::int32_t>(ll);
}

void RemoveParentToUnspecify(SingleSettingsImportState& oState, const SettingIdWithContext& oPath)
{
    for (auto it = oState.m_oParentsToUnspecify.begin(); it != oState.m_oParentsToUnspecify.end();
         ++it)
    {
        if ((*it)->IsEqual(oPath))
        {
            oState.m_oParentsToUnspecify.erase(it);
            return;
        }
    }
}

/// Whether a child adds nothing to its element: a comment, a processing
/// instruction, or a reference to an entity the tree does not know.
bool AddsNothing(const XmlDomNode& oNode)
{
    if (oNode.isElement() || oNode.isText())
        return false;
    std::string sScratch;
    return oNode.GetNodeNameUtf8(sScratch) != "#cdata-section";
}

/// Whether an entry of "media-col-database" already holds nothing but its
/// "media-col" wrapper, followed by the entry's own "vdrv-effective-col".
bool IsWrappedEntry(const XmlDomNode& oEntry)
{
    bool fWrapper = false;
    for (std::unique_ptr<XmlDomNode> poChild = oEntry.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (AddsNothing(*poChild))
            continue;
        if (!poChild->isElement())
            return false;
        const CVString sName = Trimmed(poChild->getNodeName());
        if (!fWrapper)
        {
            if (sName != FeatureId(FEAT_MEDIA_COL).GetUniqueName())
                return false;
            fWrapper = true;
        }
        else if (sName != FeatureId(FEAT_VDRV_EFFECTIVE_COL).GetUniqueName())
            return false;
    }
    return fWrapper;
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
        ElementNameEntries::ForThread().Clear();
        bool fValidate = false;
        CVString sDtdPath;
        std::unique_ptr<VelkorXmlParser> poParser;
        try
        {
            GetXmlValidationDetails(fValidate, sDtdPath);
            if (fValidate || !m_fReadsIntoBlockTree)
                poParser = std::make_unique<MicrosoftXmlParser>(sDtdPath, fValidate);
            else
                poParser = std::make_unique<BlockXmlParser>(sDtdPath);
        }
        catch (const VpifParseException&)
        {
            throw;
        }
        catch (...)
        {
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_DURING_VPXML_INITIALIZATION);
        }
        // Both parsers only read the bytes they are given: the caller's
        // buffer is parsed where it stands, without a copy of the document.
        poParser->parse(const_cast<unsigned char*>(oIn.data()), static_cast<ULONG>(oIn.size()));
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
    EventObserverManager oEvents(CVString(u"AttributeTranslatorForXml EventOM for Version Info"),
                                 true);
    Settings oTemporary(SettingsContext(
        SETTINGS_TEMP, &oFeatureChanges, &oEvents, m_poFilterCreator, nullptr, nullptr,
        &m_oPolicies, m_poUpgradeServices, true, IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE));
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
            const FeatureId oTarget(FEAT_VDRV_UNSUPPORTED_REQUESTED_ATTRIBUTES);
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
    // The built-in filter of the version features, inclusive, refuses every
    // top-level element whose path holds no version feature: such elements
    // are known by their names alone. Any other filter judges each path.
    const AttributeFilter& oVersionFilter = oState.GetFilter();
    struct VersionElementsOnly
    {
        bool& f;
        ~VersionElementsOnly() { f = false; }
    } oOnly{m_fVersionElementsOnly};
    m_fVersionElementsOnly = typeid(oVersionFilter) == typeid(DriverVersionAttributeFilter) &&
                             !oVersionFilter.IsPassAll() &&
                             oVersionFilter.GetFeaturesFilter() == IOEFE_INCLUSIVE;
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
    // Only a merge asks whether the source holds one item: the children of
    // an element of a large list are not counted for any other import.
    const bool fOneChild = eAction == E_ACTION_MERGE && oNode.getNumberOfChildNodes() == 1;
    const bool fVersionElementsOnly = m_fVersionElementsOnly && oContext.GetPath().empty();
    std::string sScratch;
    for (std::unique_ptr<XmlDomNode> po = oNode.getFirstChild(); po->isValid();
         XmlDomNode::StepToNextSibling(po))
    {
        if (!po->isElement())
            continue;
        if (IsDocumentCategory(*po))
        {
            ImportDomTree(oFilter, eSource, eAction, eBehaviour, oState, oContext, oDocument, *po,
                          oList, fImportedSpecified, fParentWasUnspecified, fParentIsUnspecified);
            continue;
        }
        if (fVersionElementsOnly &&
            !MayHoldVersionInformation(oList, Trimmed(po->GetNodeNameUtf8(sScratch))))
            continue;
        std::string_view sSyntax;
        if (!po->GetAsciiNamedAttributeUtf8("syntax", sSyntax, sScratch))
            continue;
        // The element's syntax is read once, here, for the element's import
        // too; a copy, as the repairs of the element may change the tree's.
        const std::string sSyntaxCopy(Trimmed(sSyntax));
        ImportDomNodeInstance(oFilter, eSource, eAction, eBehaviour, oState, oContext, oDocument,
                              *po, sSyntaxCopy, oList, uElements, fOneChild, fWasUnspecified,
                              fIsUnspecified);
    }
    RemoveParentToUnspecify(oState, oContext);
}

namespace
{

/// The texts, trimmed, of the named children of a range or resolution
/// element as UTF-8 views, one scratch string per name (a view lasts while
/// the tree and its scratch string do); a name given twice keeps its last
/// text. A child's text is the whole text of its element.
void GetIntegerNameValueViews(const XmlDomNode& oElement, const char* const* ppszNames,
                              std::string_view* psTexts, std::string* psScratch, std::size_t cNames)
{
    std::string sNameScratch;
    for (std::unique_ptr<XmlDomNode> po = oElement.getFirstChild(); po->isValid();
         XmlDomNode::StepToNextSibling(po))
    {
        if (!po->isElement())
            continue;
        const std::string_view sName = Trimmed(po->GetNodeNameUtf8(sNameScratch));
        for (std::size_t i = 0; i < cNames; ++i)
        {
            if (sName != ppszNames[i])
                continue;
            // A child that holds no text gives no text.
            if (std::string_view sText; po->GetElementTextUtf8(sText, psScratch[i]))
                psTexts[i] = Trimmed(sText);
        }
    }
}

/// The same texts converted, for the readers that take text.
template <std::size_t cNames>
void GetIntegerNameValuePairs(const XmlDomNode& oElement, const char* const (&apszNames)[cNames],
                              CVString (&asTexts)[cNames])
{
    std::string_view asViews[cNames];
    std::string asScratch[cNames];
    GetIntegerNameValueViews(oElement, apszNames, asViews, asScratch, cNames);
    for (std::size_t i = 0; i < cNames; ++i)
        if (asViews[i].data() != nullptr)
            asTexts[i] = CVString::FromUtf8(asViews[i]);
}

}  // namespace

std::unique_ptr<AttributeId> AttributeTranslatorForXml::ResolveImportedElement(
    const ListValue& oList, const SettingIdWithContext& oContext, const XmlDomNode& oElement,
    CpssContextConversionBehaviorEnum eBehaviour, std::unique_ptr<SettingIdWithContext>& poChild)
{
    std::string sScratch;
    std::string_view sName = Trimmed(oElement.GetNodeNameUtf8(sScratch));
    const bool fInInputTrays =
        !oContext.IsFeatJob() &&
        oContext.GetElement(0).GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        static_cast<const FeatureId&>(oContext.GetElement(0)).GetFeatureEnum() ==
            FEAT_INPUT_TRAYS_COL;
    if (fInInputTrays && sName == "tray-feed-supported")
        sName = "tray-feed-allowable";
    else if (fInInputTrays && sName == "input-tray-supported")
        sName = "input-tray-allowable";
    std::unique_ptr<AttributeId> poId = ConvertToAttributeId(oList, sName, eBehaviour);
    if (poId == nullptr)
        return nullptr;
    poChild = GetUpdatedContextForAttribute(oContext, *poId, true, false);
    if (poChild == nullptr)
        return nullptr;
    return poId;
}

void AttributeTranslatorForXml::RepairImportedElement(XmlDomDocument& oDocument,
                                                      XmlDomNode& oElement, const AttributeId& oId,
                                                      const SettingIdWithContext& oChild,
                                                      std::string_view& sSyntax)
{
    // Repairs: a single collection of a list feature is a 1setOf of one
    // collection; an entry of "media-col-database" gets its "media-col".
    // The tree is read twice (version information, then the settings), so
    // each repair leaves a tree that it does not repair again: the element
    // says "1setOf" from then on, and an entry already wrapped is kept.
    if (sSyntax == "collection" && oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        static_cast<const FeatureId&>(oId).GetUniqueSyntax() == AVTE_LISTOFVALUES)
    {
        sSyntax = "1setOf";
        const std::unique_ptr<XmlDomElement> poValue = oDocument.createElement(u"value");
        poValue->setAttribute(u"syntax", u"collection");
        const std::unique_ptr<XmlDomNode> poNode = poValue->getAsNode();
        oElement.insertNodeBetweenThisAndItsChildren(*poNode);
        oElement.getAttributes()->getNamedItem(u"syntax")->setNodeValue(u"1setOf");
        return;
    }
    if (oId.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM ||
        oChild.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_CAPABILITY ||
        oChild.GetSetting().GetFeatureEnum() != FEAT_MEDIA_COL_DATABASE || IsWrappedEntry(oElement))
        return;
    const std::unique_ptr<XmlDomElement> poMediaCol =
        oDocument.createElement(FeatureId(FEAT_MEDIA_COL).GetUniqueName());
    poMediaCol->setAttribute(u"syntax", u"collection");
    const std::unique_ptr<XmlDomNode> poNode = poMediaCol->getAsNode();
    oElement.insertNodeBetweenThisAndItsChildren(*poNode);
    // The entry's effective media is written beside its members and stays at
    // the entry's level.
    const CVString sEffective = FeatureId(FEAT_VDRV_EFFECTIVE_COL).GetUniqueName();
    for (std::unique_ptr<XmlDomNode> poEffective = poNode->FindNamedChildElementNode(sEffective);
         poEffective->isValid(); poEffective = poNode->FindNamedChildElementNode(sEffective))
        oElement.appendChild(*poEffective);
}

bool AttributeTranslatorForXml::HasTrimmedNameIn(const XmlDomNode& oNode,
                                                 const char16_t* const* ppszNames,
                                                 std::size_t cNames)
{
    std::string sScratch;
    const std::string_view sName = Trimmed(oNode.GetNodeNameUtf8(sScratch));
    // The names asked for are ASCII.
    for (std::size_t i = 0; i < cNames; ++i)
        if (IsAsciiText(sName, ppszNames[i]))
            return true;
    return false;
}

CVString AttributeTranslatorForXml::ReadElementText(const XmlDomNode& oElement)
{
    // The value is the element's whole text: its text and CDATA pieces,
    // whatever comments or processing instructions stand between them.
    std::string sScratch;
    std::string_view sText;
    if (!oElement.GetElementTextUtf8(sText, sScratch))
        return CVString();
    const std::string_view sTrimmed = Trimmed(sText);
    // "xml:space" decides only for a text with white space at an end.
    if (sTrimmed.size() == sText.size())
        return CVString::FromUtf8(sText);
    std::string sSpaceScratch;
    std::string_view sSpace;
    const bool fPreserve =
        oElement.GetAsciiNamedAttributeUtf8("xml:space", sSpace, sSpaceScratch) &&
        sSpace == "preserve";
    return CVString::FromUtf8(fPreserve ? sText : sTrimmed);
}

std::unique_ptr<AttributeValue> AttributeTranslatorForXml::ConvertElementToValue(
    const XmlDomNode& oElement, const SettingId& oSetting, std::string_view sSyntax,
    AttributeValueEnum& eKind)
{
    switch (eKind)
    {
        case AVTE_RANGEOFINTEGER:
        {
            static const char* const s_apszNames[] = {"lower-bound", "upper-bound"};
            std::string_view asTexts[2];
            std::string asScratch[2];
            GetIntegerNameValueViews(oElement, s_apszNames, asTexts, asScratch, 2);
            std::int32_t iLower = ReadDecimal(asTexts[0]);
            std::int32_t iUpper = ReadDecimal(asTexts[1]);
            if (iUpper < iLower)
                std::swap(iLower, iUpper);
            return std::make_unique<RangeOfIntegerValue>(iLower, iUpper);
        }
        case AVTE_RANGEOFDIMENSION:
        {
            static const char* const s_apszNames[] = {"lower-bound", "upper-bound"};
            CVString asTexts[2];
            GetIntegerNameValuePairs(oElement, s_apszNames, asTexts);
            // The value orders its bounds when made.
            return std::make_unique<RangeOfDimensionValue>(
                Dimension(asTexts[0], Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS),
                Dimension(asTexts[1], Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
        }
        case AVTE_RESOLUTION:
        {
            static const char* const s_apszNames[] = {"cross-feed", "feed-direction", "units"};
            std::string_view asTexts[3];
            std::string asScratch[3];
            GetIntegerNameValueViews(oElement, s_apszNames, asTexts, asScratch, 3);
            const std::int32_t iUnits = ReadDecimal(asTexts[2]) == 4 ? 4 : 3;
            return std::make_unique<ResolutionValue>(ReadDecimal(asTexts[0]),
                                                     ReadDecimal(asTexts[1]), iUnits);
        }
        default:
            break;
    }
    CVString sText = ReadElementText(oElement);
    if (eKind == AVTE_OPTION && sSyntax == "rangeOfInteger")
    {
        static const char* const s_apszNames[] = {"lower-bound"};
        CVString asTexts[1];
        GetIntegerNameValuePairs(oElement, s_apszNames, asTexts);
        sText = asTexts[0];
    }
    const CpssSyntax::CpssSyntaxEnum eSimple =
        CpssSyntax::GetSimpleSyntax(CpssSyntax::ParseUtf8SyntaxString(sSyntax), true);
    if (eSimple == CpssSyntax::ECPSS_INTEGER || eSimple == CpssSyntax::ECPSS_ENUM ||
        eSimple == CpssSyntax::ECPSS_RANGE || eSimple == CpssSyntax::ECPSS_DIMENSION ||
        eSimple == CpssSyntax::ECPSS_RANGEOFDIMENSION)
        sText = RoundedNumberText(sText);
    return ConvertToAttributeValue(oSetting, eKind, sText);
}

void AttributeTranslatorForXml::ImportListElement(
    AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, CpssContextConversionBehaviorEnum eBehaviour,
    SingleSettingsImportState& oState, const SettingIdWithContext& oContext,
    XmlDomDocument& oDocument, XmlDomNode& oElement, ListValue& oList, std::uint32_t uElements,
    bool fSourceHasOneItem, bool fParentWasUnspecified, bool fParentIsUnspecified,
    std::unique_ptr<AttributeId> poId, AttributeValueEnum eKind, const SettingIdWithContext& oChild)
{
    bool fFound = false;
    std::unique_ptr<ListValue> poCreated;
    ListValue* poChildList = GetOrCreateChildAttributeList(
        oList, uElements, *poId, eKind, eAction, fSourceHasOneItem, fFound, poCreated, true);
    if (poChildList == nullptr)
        return;
    // A list of features remembers what it held, so that the report names
    // the features that became supported (or required, or user-definable)
    // and those that went.
    const bool fListOfFeatures = PrepareToImportListOfFeatures(oState, oChild, *poChildList);
    if (fFound)
    {
        if (poChildList->GetAttributeValueType() == AVTE_LISTOFVALUES &&
            eAction == E_ACTION_REPLACE)
            PrepareToReplaceListOfValues(oState, oChild, *poChildList);
        if (oFilter.IsParticipatingContextParentSetting(oChild))
            PrepareAttributeListForImport(oFilter, eSource, eAction, oState, oChild, *poChildList,
                                          false, true);
    }
    ImportDomTree(oFilter, eSource, eAction, eBehaviour, oState, oChild, oDocument, oElement,
                  *poChildList, true, fParentWasUnspecified, fParentIsUnspecified);
    if (fFound)
    {
        if (!poChildList->IsSpecified())
        {
            poChildList->SetIsSpecified(true);
            if (ContextRecords(oState.GetSettings(), oChild))
            {
                oState.m_oValueChanged.InsertSetting(oChild);
                if (!fParentIsUnspecified)
                    oState.m_oParentSpecified.InsertSetting(oChild);
            }
        }
        if (fListOfFeatures)
            DoPostProcessingForImportOfListOfFeatures(oState, oChild, *poChildList);
        return;
    }
    const bool fParentIsValues = oList.GetAttributeValueType() == AVTE_LISTOFVALUES;
    if (!fParentIsUnspecified && poChildList->IsSpecified() &&
        ContextRecords(oState.GetSettings(), oChild))
    {
        if (!fParentIsValues)
            oState.m_oValueChanged.InsertSetting(oChild);
        oState.m_oParentSpecified.InsertSetting(oChild);
    }
    oList.AddAttribute(std::make_unique<Attribute>(std::move(poId), std::move(poCreated)));
    if (fParentIsValues && ContextRecords(oState.GetSettings(), oContext))
        oState.m_oValueChanged.InsertSetting(oContext);
    if (fListOfFeatures)
        DoPostProcessingForImportOfListOfFeatures(oState, oChild, *poChildList);
}

void AttributeTranslatorForXml::ImportDomNodeInstance(
    AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, CpssContextConversionBehaviorEnum eBehaviour,
    SingleSettingsImportState& oState, const SettingIdWithContext& oContext,
    XmlDomDocument& oDocument, XmlDomNode& oElement, std::string_view sSyntaxRead, ListValue& oList,
    std::uint32_t uElements, bool fSourceHasOneItem, bool fParentWasUnspecified,
    bool fParentIsUnspecified)
{
    try
    {
        // The element's attribute id, syntax and path; repaired where the
        // source wrote a shape of older writers.
        std::string_view sSyntax = sSyntaxRead;
        std::unique_ptr<SettingIdWithContext> poChild;
        std::unique_ptr<AttributeId> poId =
            ResolveImportedElement(oList, oContext, oElement, eBehaviour, poChild);
        if (poId == nullptr)
            return;
        const SettingId& oSetting = poChild->GetSetting();
        RepairImportedElement(oDocument, oElement, *poId, *poChild, sSyntax);

        // The kind of value it holds, which the setting must be able to
        // hold: a value of another kind would be misread by the typed
        // readers later, and is skipped like an unknown element.
        AttributeValueEnum eKind = ConvertToAttributeValueSyntax(oSetting, sSyntax);
        if (eKind == AVTE_UNSPECIFIED || !KindFitsSetting(oSetting, eKind))
            return;
        const bool fIsList = eKind == AVTE_LISTOFVALUES || eKind == AVTE_LISTOFATTRIBUTES;
        if (!oFilter.IsPassAll() && !oFilter.DoesSettingParticipateInImport(*poChild, fIsList))
            return;
        if (eSource == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION)
            oState.RecordImported(*poChild);

        if (fIsList)
        {
            ImportListElement(oFilter, eSource, eAction, eBehaviour, oState, oContext, oDocument,
                              oElement, oList, uElements, fSourceHasOneItem, fParentWasUnspecified,
                              fParentIsUnspecified, std::move(poId), eKind, *poChild);
            return;
        }
        std::unique_ptr<AttributeValue> poValue =
            ConvertElementToValue(oElement, oSetting, sSyntax, eKind);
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
    const ListValue& oList, std::string_view sName,
    CpssContextConversionBehaviorEnum eBehaviour) const
{
    if (sName == "value")
    {
        if (oList.GetAttributeValueType() != AVTE_LISTOFVALUES)
            return nullptr;
        return std::make_unique<ListOfValuesItemId>(oList.GetNumberOfAttributes());
    }
    KeptNameLookup oLookup(sName);
    const auto Feature = [&]() -> std::unique_ptr<AttributeId>
    {
        // One look-up gives the feature (a name may also be that of the
        // feature's default).
        const FeatureDictionaryEntry* poEntry = oLookup.Feature();
        if (poEntry == nullptr)
            return nullptr;
        FeatureId oFeature(poEntry->GetFeatureEnum());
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
        const CapabilityDictionaryEntry* poEntry = oLookup.Capability();
        if (poEntry == nullptr)
            return nullptr;
        return std::make_unique<CapabilityId>(poEntry->GetFeatureEnum(),
                                              poEntry->GetCapabilityTypeEnum());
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

bool AttributeTranslatorForXml::MayHoldVersionInformation(const ListValue& oList,
                                                          std::string_view sName) const
{
    // The feature that `ConvertToAttributeId` would name (the version pass
    // converts no context features), from the same kept look-ups, which the
    // settings pass then finds. A capability at the top level, or an item of
    // a list of values, has no feature in its path.
    if (sName == "value")
        return oList.GetAttributeValueType() == AVTE_LISTOFVALUES;
    KeptNameLookup oLookup(sName);
    if (!m_fFeaturesBeforeCapabilities && oLookup.Capability() != nullptr)
        return false;
    const FeatureDictionaryEntry* poEntry = oLookup.Feature();
    if (poEntry == nullptr)
        return false;
    const FeatureId oFeature(poEntry->GetFeatureEnum());
    return DriverVersionAttributes::IsDriverVersionAttributeFeature(oFeature,
                                                                    KIND_OF_DRIVER_DATA_ANY) ||
           oFeature.IsCpssContextFeature();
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
    // One look-up of the keyword: the value it names, if any.
    if (const ValueDictionaryEntry* poEntry =
            ValueDictionary::FindCallingThreadEntry(oFeature.GetFeatureEnum(), sText))
        return std::make_unique<ValueId>(poEntry->GetValueEnum());
    if (sText.GetLength() == 0)
        return nullptr;
    return std::make_unique<ValueId>(ValueId::CreateNewValue(oFeature, sText, VAL_UNSPECIFIED));
}

AttributeValueEnum AttributeTranslatorForXml::ConvertToAttributeValueSyntax(
    const SettingId& oSetting, std::string_view sName)
{
    const AttributeValueEnum eOwn = oSetting.GetSyntax();
    if (sName == "integer")
        return eOwn == AVTE_INTEGER  ? AVTE_INTEGER
               : eOwn == AVTE_OPTION ? AVTE_OPTION
                                     : AVTE_DIMENSION;
    if (sName == "boolean")
        return AVTE_BOOLEAN;
    if (sName == "keyword" || sName == "name" || sName == "uri")
        return eOwn == AVTE_OPTION ? AVTE_OPTION : AVTE_STRING;
    if (sName == "enum" || sName == "mimeMediaType")
        return AVTE_OPTION;
    if (sName == "text")
        return AVTE_STRING;
    if (sName == "rangeOfInteger")
        return eOwn == AVTE_RANGEOFINTEGER ? AVTE_RANGEOFINTEGER
               : eOwn == AVTE_OPTION       ? AVTE_OPTION
                                           : AVTE_RANGEOFDIMENSION;
    if (sName == "resolution")
        return AVTE_RESOLUTION;
    if (sName == "octetString")
        return AVTE_BYTES;
    if (sName == "dateTime")
        return AVTE_DATETIME;
    if (sName == "collection")
        return AVTE_LISTOFATTRIBUTES;
    if (sName == "1setOf")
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
            if (const ValueDictionaryEntry* poEntry =
                    ValueDictionary::FindCallingThreadEntry(oSetting.GetFeatureEnum(), sText))
            {
                eKind = AVTE_OPTION;
                return std::make_unique<OptionValue>(
                    std::make_unique<ValueId>(poEntry->GetValueEnum()));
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
            // The text's moment; the clock is read only for a text that
            // holds none, which takes the current time as before.
            const UtcTime oTime(sText);
            auto po = std::make_unique<DateTimeValue>(oTime);
            po->SetIsSpecified(true);
            return po;
        }
        default:
            return nullptr;
    }
}
