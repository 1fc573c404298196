// The capabilities document: its destinations, groups and import rules.
#include "datamodel/translators/vcaptranslator.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/capabilitiestransformer.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <iterator>

using namespace DataModelIds;

namespace
{

// PrescanDomTreeToTailorImport branches on these two operations; with another one the filters and
// active flags stay as they were.
constexpr auto VAL_OPERATION_GET_JOBS = VAL_10;
constexpr auto VAL_OPERATION_GET_PRINTER_ATTRIBUTES = VAL_11;

/// The document's template: the declaration, then the root with one blank.
constexpr const char c_szTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<vcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\"> </vcap>";
// Pins the length without the terminating null, the same count that GetXmlTemplate hands out. An
// edit to the template has to change this number too.
static_assert(sizeof(c_szTemplate) - 1 == 103);

/// The group elements, in destination order; the current category of
/// destination u is u + 2.
constexpr const char16_t* c_apszGroups[VcapImportState::c_nDestinations] = {
    u"capabilities-attributes", u"default-settings-attributes", u"supplemental-defaults",
    u"printer-defaults", u"current-settings"};

// These index c_apszGroups, the columns of c_aafUses, the import states and m_voDestinations
// alike, so they must agree with the order in which the constructor adds the destinations.
constexpr std::size_t c_uCapabilities = 0;
constexpr std::size_t c_uCurrent = 4;

/// Which destinations each content uses (export and import alike).
constexpr bool c_aafUses[5][VcapImportState::c_nDestinations] = {
    {true, true, true, false, false},    // driver
    {true, false, false, true, false},   // printer
    {false, false, false, false, true},  // printer stocks
    {false, false, false, false, true},  // user stocks
    {true, false, false, false, true},   // device description
};

}  // namespace

// ---- The document and the import state

VcapDomDocument::VcapDomDocument(std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint)
    : VelkorDomDocument(std::move(poDocument), CVString(u"  "), fPrettyPrint)
{
}

VcapDomDocument::~VcapDomDocument() = default;

VcapImportState::VcapImportState(const ValueId& oOperation,
                                 const std::vector<CVString>& vsRequested)
    : m_oOperation(oOperation), m_vsRequested(vsRequested)
{
}

// Releases the states from the last destination to the first. The test comes before the decrement,
// so the body sees 4, 3, 2, 1, 0 and the unsigned index never wraps inside it.
VcapImportState::~VcapImportState()
{
    for (std::size_t u = c_nDestinations; u-- > 0;)
        m_apoStates[u].reset();
}

// ---- The translator

VcapTranslator::VcapTranslator(VcapContentsOfInterestEnum eContents,
                               const std::vector<CVString>& vsRequested, const ValueId& oOperation,
                               VcapFullyPopulateOnImportEnum ePopulate,
                               TranslatorUpgradeServices* poUpgradeServices,
                               SpecialPagesServices* poSpecialPages,
                               IAttributeFilterCreator& oFilterCreator,
                               const FeaturePolicies& oPolicies, Settings& oCapabilities,
                               Settings& oDefaults, Settings& oSupplementalDefaults,
                               Settings& oPrinterDefaults, Settings& oCurrentSettings)
    : AttributeTranslatorForXml(oFilterCreator.CreateAttributeFilter(
                                    FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
                                &oFilterCreator, oPolicies, poUpgradeServices, poSpecialPages,
                                false),
      m_eContents(eContents),
      m_vsRequested(vsRequested),
      m_oOperation(oOperation),
      m_ePopulate(ePopulate),
      m_oFilterCreator(oFilterCreator)
{
    // The two stock contents share the current-settings destination and differ in the feature
    // channel of its filter; the other contents let all features through there.
    FeaturesParticipatingInFormatEnum eCurrentChannel = FPE_ALL_FEATURES;
    if (eContents == EVCAP_PRINTER_STOCKS)
        eCurrentChannel = FPE_PRINTER_STOCK_LIST_FEATURES;
    else if (eContents == EVCAP_USER_STOCKS)
        eCurrentChannel = FPE_USER_STOCK_LIST_FEATURES;
    // The order of these additions is the destination index used everywhere else: capabilities,
    // defaults, supplemental defaults, printer defaults, current settings. All five are added
    // whatever the contents; UsesDestination picks among them later.
    m_voDestinations.reserve(VcapImportState::c_nDestinations);
    m_voDestinations.push_back(
        {MakeFilter(FPE_DEVCAP_FEATURES, IOECONTEXT_INCLUSIVE), oCapabilities});
    m_voDestinations.push_back(
        {MakeFilter(FPE_DEVDEFAULTS_FEATURES, IOECONTEXT_INCLUSIVE), oDefaults});
    m_voDestinations.push_back(
        {MakeFilter(FPE_DEVDEFAULTS_FEATURES, IOECONTEXT_INCLUSIVE), oSupplementalDefaults});
    m_voDestinations.push_back(
        {MakeFilter(FPE_DEVDEFAULTS_FEATURES, IOECONTEXT_INCLUSIVE), oPrinterDefaults});
    // The current settings are the one destination whose filter is made with the exclusive context
    // mode.
    m_voDestinations.push_back(
        {MakeFilter(eCurrentChannel, IOECONTEXT_EXCLUSIVE), oCurrentSettings});
}

// Pops from the back so that destinations go in reverse order of their creation; the vector's own
// destructor does not promise an order.
VcapTranslator::~VcapTranslator()
{
    while (!m_voDestinations.empty())
        m_voDestinations.pop_back();
}

// Every destination filter, and each one that the prescan puts in its place, is made here, so all
// of them pass specified values only. Never returns null: a creator that gives none leads to an
// exception, so callers use the result unchecked.
std::unique_ptr<AttributeFilter> VcapTranslator::MakeFilter(
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts)
{
    std::unique_ptr<AttributeFilter> po =
        m_oFilterCreator.CreateAttributeFilter(eChannel, eContexts, IOEFE_INCLUSIVE);
    if (po == nullptr)
        QD_THROW(ExceptionOutOfMemory);
    po->SetSpecifiedValuesMode(SPECIFIED_VALUES_ONLY);
    return po;
}

const char* VcapTranslator::GetTemplateText()
{
    return c_szTemplate;
}

// For log text: a value outside the enum gives a fixed string and does not throw.
CVString VcapTranslator::GetDebugDisplayString(VcapContentsOfInterestEnum e)
{
    switch (e)
    {
        case EVCAP_DRIVER:
            return u"EVCAP_DRIVER";
        case EVCAP_PRINTER:
            return u"EVCAP_PRINTER";
        case EVCAP_PRINTER_STOCKS:
            return u"EVCAP_PRINTER_STOCKS";
        case EVCAP_USER_STOCKS:
            return u"EVCAP_USER_STOCKS";
        case EVCAP_VSDF:
            return u"EVCAP_VSDF";
        default:
            return u"UNKNOWN!";
    }
}

CVString VcapTranslator::GetDebugDisplayStringForFullyPopulatePolicy(
    VcapFullyPopulateOnImportEnum e)
{
    switch (e)
    {
        case EVCAP_FULLY_POPULATE_ON_IMPORT:
            return u"EVCAP_FULLY_POPULATE_ON_IMPORT";
        case EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT:
            return u"EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT";
        default:
            return u"UNKNOWN!";
    }
}

// Looks up the row of the contents and the column of the destination. The range check comes first
// because the contents value starts at 1 and the rows at 0: a value of 2 reads row 1, which uses
// destinations 0 and 3. Contents outside the range use no destination. The index u is not checked
// and must be below 5.
bool VcapTranslator::UsesDestination(std::size_t u) const
{
    const auto i = static_cast<std::int32_t>(m_eContents);
    return i >= EVCAP_DRIVER && i <= EVCAP_VSDF && c_aafUses[i - 1][u];
}

// Works on the capabilities store itself and not on an import state, so it must run after the
// capabilities group has been imported; ImportDomTreeIntoDestinations calls it at that point.
void VcapTranslator::FullyPopulateCapabilities()
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_FULLY_POPULATE_CAPABILITIES,
                              u"VcapTranslator::FullyPopulateCapabilities");
    CapabilitiesTransformer oTransformer(GetFeaturePolicies(),
                                         m_voDestinations[c_uCapabilities].oSettings);
    oTransformer.FullyPopulateCapabilities();
}

// ---- Export

void VcapTranslator::ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_VCAP_TRANSLATOR, u"VcapTranslator::ExportToDomDocument");
    // The category is kept on the derived document, the type that CreateVelkorDomDocument makes.
    // Another kind of document is left unchanged.
    auto* poDocument = dynamic_cast<VcapDomDocument*>(&oDocument);
    if (poDocument == nullptr)
        return;
    bool fAnyGroup = false;
    for (std::size_t u = 0; u < m_voDestinations.size(); ++u)
    {
        if (!UsesDestination(u))
            continue;
        QD_OPEN_EXECUTION_CONTEXT(ECIE_VCAP_TRANSLATOR, u"%s", CVString(c_apszGroups[u]));
        // Set before any attribute is written, because GetParentNode throws for a top-level
        // attribute while the category lies outside 2 to 6.
        poDocument->SetCurrentCategory(static_cast<std::int32_t>(u) + 2);
        // Each destination is written into its group element, which joins the
        // root only when it received an attribute; the group's content is one
        // level deeper than the group.
        const std::unique_ptr<XmlDomElement> poGroup =
            oDocument.GetDocument().createElement(CVString(c_apszGroups[u]));
        const Destination& oDestination = m_voDestinations[u];
        const bool fCapabilities = u == c_uCapabilities;
        // True for the three groups of defaults, indexes 1 to 3; capabilities and current settings
        // are written without expanding inserts and exceptions.
        const bool fExpand = u >= 1 && u <= 3;
        oDocument.BeginList(oRoot);
        ExportAttributeList(
            oDestination.oSettings, oDestination.oSettings.GetRootListOfAttributes(),
            *oDestination.poFilter, FeatureIdWithContext(), oDocument, *poGroup,
            fCapabilities ? E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT
                          : E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
            fExpand ? E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS
                    : E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION,
            true, u >= 2);
        // Closes the list before the check for an empty group, so that BeginList and EndList stay
        // paired on the path that skips the group.
        oDocument.EndList(oRoot, false);
        // An empty group is dropped here: it was never attached to the root, and no line break has
        // been written for it.
        if (poGroup->getAsNode()->getNumberOfChildNodes() == 0)
            continue;
        oDocument.AppendLineBreak(oRoot, oDocument.GetIndentation() + u"  ");
        oRoot.appendElement(*poGroup);
        fAnyGroup = true;
    }
    // Puts the root's end tag on a line of its own. With no group written, the root keeps just
    // what the template gave it.
    if (fAnyGroup)
        oDocument.AppendLineBreak(oRoot, oDocument.GetIndentation());
}

// Chooses no new parent: the export has already passed the right group element, so this acts as a
// check that a top-level attribute is written under a known category. Nested attributes, and
// documents of another type, skip the check.
XmlDomElement& VcapTranslator::GetParentNode(VelkorDomDocument& oDocument, XmlDomElement& oParent,
                                             bool fTopLevel, const AttributeId&) const
{
    auto* poDocument = dynamic_cast<VcapDomDocument*>(&oDocument);
    if (!fTopLevel || poDocument == nullptr)
        return oParent;
    // The export hands the current category's group element as the parent
    // of the top-level attributes.
    const std::int32_t i = poDocument->GetCurrentCategory();
    // The bounds are the five destinations shifted by 2: index 0 gives category 2 and index 4
    // gives 6.
    if (i < 2 || i > 6)
        QD_THROW_VPIF_PARSE(VpifParseException::NO_CATEGORY_FOR_VCAP_ATTRIBUTE);
    return oParent;
}

// Turns validation off for this format and clears the path, so a caller does not keep a value from
// before the call.
void VcapTranslator::GetXmlValidationDetails(bool& fValidate, CVString& sDtdPath) const
{
    fValidate = false;
    sDtdPath = CVString();
}

void VcapTranslator::GetXmlTemplate(ByteBuffer& oTemplate) const
{
    // The length leaves out the terminating null, since a zero byte after the root element would
    // make the text malformed XML.
    oTemplate.setWithLpbyte(reinterpret_cast<const BYTE*>(c_szTemplate),
                            static_cast<DWORD>(sizeof(c_szTemplate) - 1));
}

// Accepts the names of all five groups, whichever contents this translator was made for.
bool VcapTranslator::IsDocumentCategory(const XmlDomNode& oNode) const
{
    return HasTrimmedNameIn(oNode, c_apszGroups, std::size(c_apszGroups));
}

std::unique_ptr<VelkorDomDocument> VcapTranslator::CreateVelkorDomDocument(
    std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const
{
    // The derived type is required: the export and GetParentNode find the current category through
    // a dynamic_cast to it.
    return std::make_unique<VcapDomDocument>(std::move(poDocument), fPrettyPrint);
}

// ---- Import

std::unique_ptr<ImportState> VcapTranslator::CreateImportState(
    std::unique_ptr<AttributeFilter> /*poFilter*/)
{
    // The filter handed in is not used, because each destination brings its own.
    auto poState = std::make_unique<VcapImportState>(m_oOperation, m_vsRequested);
    // States are built for all five destinations, even those that the contents do not use, since
    // the prescan may switch on the current settings for contents whose row leaves them out.
    for (std::size_t u = 0; u < m_voDestinations.size(); ++u)
    {
        // The state gets a clone, so the prescan can replace a filter for this one import while
        // the translator's own filters stay as the constructor made them.
        ReplaceStateFilter(*poState, u, m_voDestinations[u].poFilter->Clone());
        poState->m_afActive[u] = UsesDestination(u);
    }
    return poState;
}

// Takes ownership of the filter and rebuilds the whole state of destination u around it; whatever
// the old state held is lost. The active flag is not touched, so callers set it themselves.
void VcapTranslator::ReplaceStateFilter(VcapImportState& oState, std::size_t u,
                                        std::unique_ptr<AttributeFilter> poFilter)
{
    Settings& oSettings = m_voDestinations[u].oSettings;
    // The old state is released first, so that two states never exist for the same store. Without
    // this line the new one would be built before the assignment destroyed the old.
    oState.m_apoStates[u].reset();
    oState.m_apoStates[u] = std::make_unique<SingleSettingsImportState>(
        std::move(poFilter), this, oSettings, oSettings.GetRootListOfAttributes());
}

// The context is resolved through the current-settings store, whichever destination the attribute
// is bound for.
std::unique_ptr<SettingIdWithContext> VcapTranslator::GetUpdatedContextForAttribute(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool, bool f2)
{
    return m_voDestinations[c_uCurrent].oSettings.GetSettingIdWithContextForChild(oParent, oChild,
                                                                                  f2);
}

// Narrows the import to what the document holds and what the operation asked for, by changing the
// active flags and filters of the state. The later steps go by those flags, so a destination
// switched off here is neither prepared, imported nor reported.
void VcapTranslator::PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode& oRoot,
                                                  const DriverVersionAttributes& oVersion,
                                                  ImportState& oState)
{
    auto* poState = dynamic_cast<VcapImportState*>(&oState);
    if (poState == nullptr)
        return;
    VcapImportState& o = *poState;

    // A group that the document lacks is neither prepared nor imported: its
    // store keeps what it holds, and nobody is told of a change.
    if (m_eContents != EVCAP_VSDF)
        for (std::size_t u = 0; u < VcapImportState::c_nDestinations; ++u)
            if (o.m_afActive[u] && !oRoot.FindNamedChildElementNode(c_apszGroups[u])->isValid())
                o.m_afActive[u] = false;

    // The operation given to the translator wins; only when it is unspecified does the one
    // recorded in the document's version attributes count.
    const ValueId oOperation = o.m_oOperation.GetValueEnum() == VAL_UNSPECIFIED
                                   ? oVersion.GetOperationId()
                                   : o.m_oOperation;
    // The same precedence holds for the requested attributes, with an empty list meaning that the
    // caller named none.
    std::vector<CVString> vsRequested =
        o.m_vsRequested.empty() ? oVersion.GetRequestedAttributesAsStrings() : o.m_vsRequested;
    const std::vector<SharedAttributeIdPtr> vpoIds =
        DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(
            vsRequested, oVersion.GetUnsupportedRequestedAttributesAsStrings());

    if (oOperation.GetValueEnum() == VAL_OPERATION_GET_JOBS)
    {
        std::unique_ptr<AttributeFilter> poFilter =
            MakeFilter(FPE_GET_JOBS_FEATURES, IOECONTEXT_INCLUSIVE);
        // If the creator returns another type of filter, it is used as it is, without the
        // additions below.
        if (auto* poJobs = dynamic_cast<GetJobsAttributeFilter*>(poFilter.get()))
        {
            poJobs->AddImportTopLevelFeature(FEAT_PRINTER_URI);
            // Requested features are added as children on both the export and import side; ids of
            // any other kind are passed over for this operation.
            for (const SharedAttributeIdPtr& po : vpoIds)
                if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
                {
                    const tagFeatureEnum e = static_cast<const FeatureId&>(*po).GetFeatureEnum();
                    poJobs->AddExportChildFeature(e);
                    poJobs->AddImportChildFeature(e);
                }
        }
        ReplaceStateFilter(o, c_uCurrent, std::move(poFilter));
        // Jobs go into the current settings alone, so the other four destinations are switched
        // off.
        for (std::size_t u = 0; u < VcapImportState::c_nDestinations; ++u)
            o.m_afActive[u] = u == c_uCurrent;
        return;
    }
    if (oOperation.GetValueEnum() != VAL_OPERATION_GET_PRINTER_ATTRIBUTES)
        return;

    // The pointers are borrowed from vpoIds, which keeps the ids alive until this function
    // returns.
    std::vector<const SettingId*> vpoFeatures;
    std::vector<const SettingId*> vpoCapabilities;
    // Splits the request by kind, because features are matched against the current settings and
    // capabilities against the capabilities store. Ids of another kind are dropped.
    for (const SharedAttributeIdPtr& po : vpoIds)
    {
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            vpoFeatures.push_back(static_cast<const SettingId*>(po.Get()));
        else if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
            vpoCapabilities.push_back(static_cast<const SettingId*>(po.Get()));
    }
    // Makes a filter that matches by the root of the listed ids, with the same list for import and
    // export.
    const auto Custom = [this](const std::vector<const SettingId*>& vpo)
    {
        std::unique_ptr<AttributeFilter> poFilter =
            MakeFilter(FPE_CUSTOM_FEATURES, IOECONTEXT_INCLUSIVE);
        if (auto* poCustom = dynamic_cast<CustomAttributeFilter*>(poFilter.get()))
        {
            poCustom->SetImportSettings(vpo, CUSTOM_MATCH_ROOT, true, true);
            poCustom->SetExportSettings(vpo, CUSTOM_MATCH_ROOT, true, true);
        }
        return poFilter;
    };
    // A destination is active only if the request names something for it. Two features and no
    // capability, for example, leave index 4 as the only active one; a request without usable ids
    // leaves none, and the import writes nothing.
    o.m_afActive[c_uCurrent] = !vpoFeatures.empty();
    if (!vpoFeatures.empty())
        ReplaceStateFilter(o, c_uCurrent, Custom(vpoFeatures));
    o.m_afActive[c_uCapabilities] = !vpoCapabilities.empty();
    if (!vpoCapabilities.empty())
        ReplaceStateFilter(o, c_uCapabilities, Custom(vpoCapabilities));
    // The three groups of defaults are never filled by this operation.
    for (std::size_t u = 1; u <= 3; ++u)
        o.m_afActive[u] = false;
}

// Readies each active store using the filter of its import state, which may be the narrower one
// from the prescan, so the preparation covers the same attributes as the import that follows.
void VcapTranslator::PrepareDestinationForImport(SourceOfTranslatorDataEnum eSource,
                                                 ImportListOfValuesActionEnum eAction,
                                                 ImportState& oState)
{
    auto* poState = dynamic_cast<VcapImportState*>(&oState);
    if (poState == nullptr)
        return;
    for (std::size_t u = 0; u < VcapImportState::c_nDestinations; ++u)
    {
        if (!poState->m_afActive[u])
            continue;
        SingleSettingsImportState& oSingle = *poState->m_apoStates[u];
        // With full population, the notifier of the capabilities store is reset before the list is
        // prepared, and ReportImportChanges resets it again after the import.
        if (u == c_uCapabilities && m_ePopulate == EVCAP_FULLY_POPULATE_ON_IMPORT)
            if (IListOfFeaturesNotifier* po =
                    oSingle.GetSettings().GetSettingsContext().GetListOfFeaturesNotifier())
                po->Reset();
        PrepareAttributeListForImport(oSingle.GetFilter(), eSource, eAction, oSingle,
                                      FeatureIdWithContext(), oSingle.GetDestinationList(), false,
                                      false);
    }
}

// Goes through the active destinations in index order, so the capabilities are imported, and
// completed where the policy asks for it, before any settings group is read.
void VcapTranslator::ImportDomTreeIntoDestinations(XmlDomDocument& oDocument, XmlDomNode& oRoot,
                                                   const DriverVersionAttributes& oVersion,
                                                   SourceOfTranslatorDataEnum eSource,
                                                   ImportListOfValuesActionEnum eAction,
                                                   ImportState& oState)
{
    auto* poState = dynamic_cast<VcapImportState*>(&oState);
    if (poState == nullptr)
        return;
    QD_OPEN_EXECUTION_CONTEXT(ECIE_VCAP_TRANSLATOR,
                              u"VcapTranslator::ImportDomTreeIntoDestinations");
    for (std::size_t u = 0; u < VcapImportState::c_nDestinations; ++u)
    {
        if (!poState->m_afActive[u])
            continue;
        QD_OPEN_EXECUTION_CONTEXT(ECIE_VCAP_TRANSLATOR, u"%s", CVString(c_apszGroups[u]));
        // A device description has no group elements here: the empty name makes the root itself
        // the source. Its two destinations then read the same nodes, and their filters decide
        // which attributes each one takes.
        const CVString sGroup = m_eContents == EVCAP_VSDF ? CVString() : CVString(c_apszGroups[u]);
        // Capabilities differ from the other destinations twice: they use the special context
        // conversion, and their parents are not unspecified afterwards.
        TryToImportDomTreeIntoAnAttributeList(
            sGroup, oDocument, oRoot, oVersion, eSource, eAction,
            u == c_uCapabilities ? E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT
                                 : E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
            *poState->m_apoStates[u], u != c_uCapabilities);
        // Must follow the import of the capabilities, since it completes what that import has just
        // stored.
        if (u == c_uCapabilities && m_ePopulate == EVCAP_FULLY_POPULATE_ON_IMPORT)
            FullyPopulateCapabilities();
    }
}

// Imports one group, or the root when the name is empty, into the list of one state. A missing
// group ends the call before the store, its version attributes or the closing steps are touched.
void VcapTranslator::TryToImportDomTreeIntoAnAttributeList(
    const CVString& sGroup, XmlDomDocument& oDocument, XmlDomNode& oRoot,
    const DriverVersionAttributes& oVersion, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, CpssContextConversionBehaviorEnum eBehaviour,
    SingleSettingsImportState& oState, bool fUnspecifyParents)
{
    // Declared outside the block because it owns the group node that poNode points to; the node
    // has to live until the import is done.
    std::unique_ptr<XmlDomNode> poGroup;
    XmlDomNode* poNode = &oRoot;
    if (!sGroup.IsEmpty())
    {
        poGroup = oRoot.FindNamedChildElementNode(sGroup);
        if (!poGroup->isValid())
            return;
        poNode = poGroup.get();
    }
    // The document's version attributes are recorded before the attributes are read. A store whose
    // context has no upgrade services of this type skips the step.
    if (auto* poUpgrade = dynamic_cast<TranslatorUpgradeServices*>(
            oState.GetSettings().GetSettingsContext().GetUpgradeServices()))
        poUpgrade->EnsureImportedDriverVersionAttributes(GetKindOfDriverData()) = oVersion;
    // Has to be read before ImportDomTree, which writes to the destination and could change the
    // answer. The one result serves both arguments.
    const bool fUnspecified = oState.DestinationCountsAsUnspecified();
    ImportDomTree(oState.GetFilter(), eSource, eAction, eBehaviour, oState, oState.GetContext(),
                  oDocument, *poNode, oState.GetDestinationList(), true, fUnspecified,
                  fUnspecified);
    // Runs after the values are in, and before FinishImport closes the work on this state.
    if (fUnspecifyParents)
        UnspecifyTheseParents(eSource, eAction, oState);
    FinishImport(oState);
}

// Reports for each active destination separately, after the import. Inactive ones are skipped, so
// observers of a store that took no part hear nothing.
void VcapTranslator::ReportImportChanges(ImportState& oState)
{
    auto* poState = dynamic_cast<VcapImportState*>(&oState);
    if (poState == nullptr)
        return;
    for (std::size_t u = 0; u < VcapImportState::c_nDestinations; ++u)
    {
        if (!poState->m_afActive[u])
            continue;
        SingleSettingsImportState& oSingle = *poState->m_apoStates[u];
        // Answers given before the import (an absent capability, say) must
        // not outlive it, whatever the population policy.
        if (u == c_uCapabilities)
            if (IListOfFeaturesNotifier* po =
                    oSingle.GetSettings().GetSettingsContext().GetListOfFeaturesNotifier())
                po->Reset();
        // The class name in front is needed: a plain call would come back to this override, which
        // expects the state that holds all five destinations and returns without a report for a
        // single one.
        AttributeTranslatorForXml::ReportImportChanges(oSingle);
    }
}
