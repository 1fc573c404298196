/*
 * Binds the general XML translator to one settings store: imports write into the store's root list
 * of attributes, and exports walk that same list into a document started from a fixed template.
 * The overrides supply what the base class asks for on the way, namely the import state, the
 * context of a child attribute, the template bytes, the validation choice and the kind of document
 * object.
 */
#include "datamodel/cbrs/cbrtranslator.h"

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/vcaptranslator.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/xmlparser/xmldomdocument.h"

namespace
{

// An array, not a pointer, so that `sizeof` in GetXmlTemplate gives the length of the text.
constexpr char c_szTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" version=\"2.0\" "
    "xml:lang=\"en-US\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"> "
    "</GetPrintContextBasedRestrictionsResponse>";

}  // namespace

CbrTranslator::CbrTranslator(Settings& oSettings, std::unique_ptr<AttributeFilter> poFilter,
                             IAttributeFilterCreator* poFilterCreator,
                             const FeaturePolicies& oPolicies, UpgradeServices* poUpgradeServices)
    : AttributeTranslatorForXml(std::move(poFilter), poFilterCreator, oPolicies, poUpgradeServices,
                                nullptr, true),
      m_oSettings(oSettings)
{
}

CbrTranslator::~CbrTranslator() = default;

const char* CbrTranslator::GetTemplateText()
{
    return c_szTemplate;
}

std::unique_ptr<ImportState> CbrTranslator::CreateImportState(
    std::unique_ptr<AttributeFilter> poFilter)
{
    return std::make_unique<SingleSettingsImportState>(std::move(poFilter), this, m_oSettings,
                                                       m_oSettings.GetRootListOfAttributes());
}

// The store works out the child's context; the last flag has no influence on the result.
std::unique_ptr<SettingIdWithContext> CbrTranslator::GetUpdatedContextForAttribute(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool)
{
    return m_oSettings.GetSettingIdWithContextForChild(oParent, oChild, f1);
}

void CbrTranslator::ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const
{
    // The walk starts at the root list with an empty context, so the whole store is offered to the
    // filter.
    QD_OPEN_EXECUTION_CONTEXT(ECIE_CBR_TRANSLATOR, u"CbrTranslator::ExportToDomDocument");
    ExportAttributeList(m_oSettings, m_oSettings.GetRootListOfAttributes(), GetFilter(),
                        FeatureIdWithContext(), oDocument, oRoot,
                        E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS,
                        E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, true, true);
}

void CbrTranslator::GetXmlValidationDetails(bool& fValidate, CVString& sDtdPath) const
{
    fValidate = false;
    sDtdPath = CVString();
}

void CbrTranslator::GetXmlTemplate(ByteBuffer& oTemplate) const
{
    // One byte less than the array, so that the terminating null does not end up in the XML.
    oTemplate.setWithLpbyte(reinterpret_cast<const BYTE*>(c_szTemplate),
                            static_cast<DWORD>(sizeof(c_szTemplate) - 1));
}

std::unique_ptr<VelkorDomDocument> CbrTranslator::CreateVelkorDomDocument(
    std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const
{
    return std::make_unique<VcapDomDocument>(std::move(poDocument), fPrettyPrint);
}
