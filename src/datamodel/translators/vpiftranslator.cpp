// The job ticket: its template, groups and destination.
#include "datamodel/translators/vpiftranslator.h"

#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/vpifdomdocument.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace DataModelIds;

namespace
{

constexpr auto FEAT_CLIENT_DEFAULTS = FEAT_CLIENT_DEFAULT_ATTRIBUTES_COL;
// The export creates elements under these names and IsDocumentCategory recognises the same ones on
// import, so a changed spelling affects both directions.
constexpr const char16_t* c_pszJobTemplate = u"job-template-attributes";
constexpr const char16_t* c_pszOperation = u"vpif-operation-attributes";
constexpr const char16_t* c_pszClientDefaults = u"client-default-attributes-col";

/// The ticket's template; the line ends are CR LF.
constexpr const char c_szTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!DOCTYPE vpif SYSTEM \"vpif-v02082.dtd\">\r\n"
    "<vpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\"></vpif>";
// Counts the bytes without the terminating NUL, so a line end changed from CR LF to LF would stop
// the build.
static_assert(sizeof(c_szTemplate) - 1 == 146);

struct CategoryRow
{
    // Points at a string literal, which lives as long as the program; the views used as keys of
    // the index rely on that.
    const char16_t* pszName;
    eVpifCategory eCategory;
};

/// Features whose values are secrets of the job: not written to ticket files.
bool IsSecretFeature(tagFeatureEnum e)
{
    // The decision goes by feature number and the default is false: a new secret feature is
    // written to ticket files until its number is added here.
    switch (static_cast<std::int32_t>(e))
    {
        case 638:   // job-password
        case 640:   // save-password
        case 847:   // job-accounting-user-passcode
        case 853:   // job-billing-passcode
        case 1019:  // job-originating-user-password
        case 1068:  // encrypted-passphrase
            return true;
        default:
            return false;
    }
}

}  // namespace

VpifTranslator::VpifTranslator(const ICapabilitiesIntegrator* poIntegrator,
                               IAttributeFilterCreator* poFilterCreator,
                               const FeaturePolicies& oPolicies, UpgradeServices* poUpgradeServices,
                               SpecialPagesServices* poSpecialPages,
                               const CVString& sDataFilesRootFolder,
                               std::unique_ptr<AttributeFilter> poFilter, Settings& oSettings)
    : AttributeTranslatorForXml(std::move(poFilter), poFilterCreator, oPolicies, poUpgradeServices,
                                poSpecialPages, true),
      m_sDtdFolder(sDataFilesRootFolder + u"\\" + u"DTDs" + u"\\"),
      m_oSettings(oSettings)
{
    // GetFilter is used because poFilter was moved into the base and is null by now. If the filter
    // is of another class, the cast gives null and nothing is withheld.
    const auto* poVpifFilter = dynamic_cast<const VpifAttributeFilter*>(&GetFilter());
    m_fWithholdSecrets =
        poVpifFilter != nullptr && poVpifFilter->GetChannel() == FPE_VPIF_FILE_FEATURES;
    if (poIntegrator != nullptr)
    {
        const FeatureIdWithContext oCollection{FeatureId(FEAT_CLIENT_DEFAULTS)};
        // Asked only once, here: if the integrator starts or stops supporting the collection
        // later, this translator does not notice. The feature sets may be null even when the
        // collection is supported, which is why their users test both members.
        if (poIntegrator->IsFeatureSupported(oCollection, true, true))
        {
            m_fClientDefaultsSupported = true;
            m_poClientDefaultFeatures = poIntegrator->GetSupportedFeatureSets(oCollection, true);
        }
    }
}

VpifTranslator::~VpifTranslator() = default;

const char* VpifTranslator::GetTemplateText()
{
    return c_szTemplate;
}

eVpifCategory VpifTranslator::GetVPIFCategory(const CVString& sName)
{
    // The table is filled by including the row file with this macro defined. The empty u"" in
    // front joins with the row's literal and turns it into UTF-16.
    static constexpr CategoryRow s_aRows[] = {
#define QD_VPIF_CATEGORY_ROW(name, category) {u"" name, static_cast<eVpifCategory>(category)},
#include "datamodel/translators/vpifcategoryrows.def"
#undef QD_VPIF_CATEGORY_ROW
    };
    // Built once: every top-level attribute of an export is looked up.
    static const std::unordered_map<std::u16string_view, eVpifCategory> s_oIndex = []
    {
        // Runs on the first call only, and the language makes that initialisation thread-safe.
        // emplace keeps the first row if a name occurs twice.
        std::unordered_map<std::u16string_view, eVpifCategory> o;
        for (const CategoryRow& oRow : s_aRows)
            o.emplace(oRow.pszName, oRow.eCategory);
        return o;
    }();
    const auto it = s_oIndex.find(sName.GetView());
    return it == s_oIndex.end() ? VPIF_CATEGORY_NONE : it->second;
}

namespace
{

/// The category of a feature, by its name.
eVpifCategory CategoryOfFeature(const FeatureId& oFeature)
{
    // Each top-level attribute of an export asks; the answers are kept per
    // feature number while every dictionary reads the compiled-in vocabulary,
    // whose names and numbers never change (one table per thread, as the
    // dictionaries are). 0: not asked yet.
    thread_local std::vector<std::int8_t> t_viCategories;
    // Keeps the table to at most 65536 entries, whatever number a feature has. A negative number
    // becomes a huge size_t and fails the same test, so it is looked up by name each time.
    constexpr std::size_t c_uMaxKept = 1u << 16;
    const auto u = static_cast<std::size_t>(oFeature.GetFeatureEnum());
    const bool fKept = FeatureDictionary::NoDictionaryHasOwnEntries() && u < c_uMaxKept;
    // VPIF_CATEGORY_NONE is 1, so "no group" is a kept answer too and cannot be confused with the
    // 0 of an entry not asked yet.
    if (fKept && u < t_viCategories.size() && t_viCategories[u] != 0)
        return static_cast<eVpifCategory>(t_viCategories[u]);
    const eVpifCategory e = VpifTranslator::GetVPIFCategory(oFeature.GetUniqueName());
    if (fKept)
    {
        // Grows just far enough: if feature 638 is the first one asked, the table gets 639 entries
        // and the other 638 stay 0.
        if (u >= t_viCategories.size())
            t_viCategories.resize(u + 1, 0);
        t_viCategories[u] = static_cast<std::int8_t>(e);
    }
    return e;
}

}  // namespace

std::unique_ptr<ImportState> VpifTranslator::CreateImportState(
    std::unique_ptr<AttributeFilter> poFilter)
{
    return std::make_unique<SingleSettingsImportState>(std::move(poFilter), this, m_oSettings,
                                                       m_oSettings.GetRootListOfAttributes());
}

std::unique_ptr<SettingIdWithContext> VpifTranslator::GetUpdatedContextForAttribute(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool)
{
    // Refuses features without a group, but only directly below the job and only while the
    // settings are being filled. A media-key at the top gives null, while the same feature inside
    // media-col has another parent and passes. With the flag off, each child gets its usual
    // context.
    if (m_fReadingDestination && oParent.IsFeatJob() &&
        oChild.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        !HasGroup(static_cast<const FeatureId&>(oChild)))
        return nullptr;
    return m_oSettings.GetSettingIdWithContextForChild(oParent, oChild, f1);
}

void VpifTranslator::ImportDomTreeIntoDestinations(XmlDomDocument& oDocument, XmlDomNode& oRoot,
                                                   const DriverVersionAttributes& oVersion,
                                                   SourceOfTranslatorDataEnum eSource,
                                                   ImportListOfValuesActionEnum eAction,
                                                   ImportState& oState)
{
    // The destructor clears the flag even when the import throws; a flag left set would make later
    // context lookups refuse features. It sets false instead of restoring the former value, so
    // these calls must not nest.
    struct Reading
    {
        bool& f;
        explicit Reading(bool& fFlag) : f(fFlag) { f = true; }
        ~Reading() { f = false; }
    } oReading(m_fReadingDestination);
    AttributeTranslatorForXml::ImportDomTreeIntoDestinations(oDocument, oRoot, oVersion, eSource,
                                                             eAction, oState);
}

bool VpifTranslator::HasGroup(const FeatureId& oFeature) const
{
    // Must accept the same features as GetParentNode, in the same way. If this let in a feature
    // that GetParentNode has no place for, a ticket could be read from which none can be written.
    if (m_fClientDefaultsSupported && m_poClientDefaultFeatures.Get() != nullptr &&
        m_poClientDefaultFeatures->IsFeatureIdInAnySet(oFeature))
        return true;
    return CategoryOfFeature(oFeature) != VPIF_CATEGORY_NONE;
}

void VpifTranslator::ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_VPIF_TRANSLATOR, u"VpifTranslator::ExportToDomDocument");
    ExportAttributeList(m_oSettings, m_oSettings.GetRootListOfAttributes(), GetFilter(),
                        FeatureIdWithContext(), oDocument, oRoot,
                        E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
                        E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS, true, true);
}

void VpifTranslator::GetXmlValidationDetails(bool& fValidate, CVString& sDtdPath) const
{
    fValidate = false;
    // The folder already ends in a backslash: with the root C:\Data the path is
    // C:\Data\DTDs\vpif-v02082.dtd. It is filled in although validation is off.
    sDtdPath = m_sDtdFolder + u"vpif-v02082.dtd";
}

void VpifTranslator::GetXmlTemplate(ByteBuffer& oTemplate) const
{
    oTemplate.setWithLpbyte(reinterpret_cast<const BYTE*>(c_szTemplate),
                            static_cast<DWORD>(sizeof(c_szTemplate) - 1));
}

bool VpifTranslator::IsDocumentCategory(const XmlDomNode& oNode) const
{
    // The client-default collection is listed whether or not the printer supports it, so a ticket
    // that has the group is also recognised by a translator without client defaults.
    static const char16_t* const s_apszCategories[] = {c_pszOperation, c_pszJobTemplate,
                                                       c_pszClientDefaults};
    return HasTrimmedNameIn(oNode, s_apszCategories, std::size(s_apszCategories));
}

std::unique_ptr<VelkorDomDocument> VpifTranslator::CreateVelkorDomDocument(
    std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const
{
    if (!m_fClientDefaultsSupported)
        return std::make_unique<VpifDomDocument>(std::move(poDocument), fPrettyPrint);
    const FeatureId oCollection(FEAT_CLIENT_DEFAULTS);
    CpssSyntax oSyntax(CpssSyntax::ECPSS_UNDEFINED);
    PreparedCategoryMap oPrepared;
    // Has to happen before the document is moved on the return line. Building the group like an
    // attribute element gives it the syntax attribute that a group made on demand would lack.
    oPrepared.emplace(CVString(c_pszClientDefaults),
                      std::shared_ptr<XmlDomElement>(CreateElementNodeForAttribute(
                          *poDocument, oCollection, oCollection, ListOfAttributes(), oSyntax)));
    return std::make_unique<VpifDomDocument>(std::move(poDocument), fPrettyPrint, oPrepared);
}

XmlDomElement& VpifTranslator::GetParentNode(VelkorDomDocument& oDocument, XmlDomElement& oParent,
                                             bool fTopLevel, const AttributeId& oId) const
{
    // Members of a collection and elements that are not features stay under the parent they came
    // with; groups exist at the top level only.
    if (!fTopLevel || oId.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return oParent;
    const auto& oFeature = static_cast<const FeatureId&>(oId);
    // Tested before the category, so membership in the collection wins: job-name is an operation
    // attribute, yet it goes into the collection when the printer lists it there.
    if (m_fClientDefaultsSupported && m_poClientDefaultFeatures.Get() != nullptr &&
        m_poClientDefaultFeatures->IsFeatureIdInAnySet(oFeature))
    {
        XmlDomElement& oTemplate = oDocument.GetCategoryElement(oParent, c_pszJobTemplate, 1);
        return oDocument.GetCategoryElement(oTemplate, c_pszClientDefaults, 2);
    }
    switch (CategoryOfFeature(oFeature))
    {
        case VPIF_CATEGORY_JOB_TEMPLATE:
            return oDocument.GetCategoryElement(oParent, c_pszJobTemplate, 1);
        case VPIF_CATEGORY_OPERATION:
            return oDocument.GetCategoryElement(oParent, c_pszOperation, 1);
        default:
            // The whole export fails here; the value is not silently left out of the ticket.
            QD_THROW_VPIF_PARSE(VpifParseException::NO_CATEGORY_FOR_VPIF_ATTRIBUTE);
    }
}

bool VpifTranslator::IsWithheldFromExport(const SettingIdWithContext& oPath) const
{
    if (!m_fWithholdSecrets)
        return false;
    // The whole path is searched, not just its last element, so a secret inside a collection is
    // withheld, and so is anything below a secret feature.
    for (std::size_t u = 0; u < oPath.GetNumberOfElements(); ++u)
    {
        const AttributeId& oElement = oPath.GetElement(u);
        if (oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            IsSecretFeature(static_cast<const FeatureId&>(oElement).GetFeatureEnum()))
            return true;
    }
    return false;
}
