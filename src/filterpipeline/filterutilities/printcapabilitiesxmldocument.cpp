// Capability elements of a print capabilities document.
#include "filterpipeline/filterutilities/printcapabilitiesxmldocument.h"

#include "filterpipeline/filterutilities/printschemahelpers_internal.h"
#include "filterpipeline/filterutilities/printticketquerybuilder.h"

#include <vector>

using PrintSchema::MS_PT_NAMESPACE_FRAMEWORK;
using PrintSchema::MS_PT_NAMESPACE_KEYWORDS;

namespace
{

// Builds the Feature, Option and ParameterDef elements of a Print Schema capabilities document and
// finds, edits or deletes those already in it. A builder creates an element through the base
// class, fills it with Property children from two small helpers and hands it back for the caller
// to attach. The lookups turn a prefix and a name into query text with PrintTicketQueryBuilder and
// run it below a given node or through GetNode. Rejected arguments throw, while an absent Option
// or ParameterDef is reported as a status, so callers compare with S_OK; the scored property
// getters throw for absence as well.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

CVString Integer(int i)
{
    return CVString::Format(u"%i", i);
}

// The text is rounded to two places, so 2.5 becomes "2.50" and 1.234 becomes "1.23"; finer steps
// are lost in the document.
CVString Decimal(float f)
{
    return CVString::Format(u"%.2f", static_cast<double>(f));
}

}  // namespace

// The root element name is fixed here and handed to the base class together with shared ownership
// of the DOM.
PrintCapabilitiesXmlDocument::PrintCapabilitiesXmlDocument(std::shared_ptr<PrintSchemaDom> poDom)
    : PrintSchemaXmlDocument(u"PrintCapabilities", std::move(poDom))
{
}

PrintCapabilitiesXmlDocument::PrintCapabilitiesXmlDocument(
    const PrintCapabilitiesXmlDocument& oOther) = default;

PrintCapabilitiesXmlDocument& PrintCapabilitiesXmlDocument::operator=(
    const PrintCapabilitiesXmlDocument& oOther)
{
    // This class adds no data members of its own, so assigning the base part copies the whole
    // state.
    PrintSchemaXmlDocument::operator=(oOther);
    return *this;
}

PrintCapabilitiesXmlDocument::~PrintCapabilitiesXmlDocument() = default;

void PrintCapabilitiesXmlDocument::DebugDumpXmlToFileInTempDirectory(CVString sName)
{
    PrintSchemaXmlDocument::DebugDumpXmlToFileInTempDirectory(u"PrintCapabilities_", sName);
}

PrintSchemaDomNode PrintCapabilitiesXmlDocument::MakeProperty(const CVString& sName,
                                                              const CVString& sType,
                                                              const CVString& sValue)
{
    PrintSchemaDomNode oProperty;
    // The name goes into the framework namespace here; a name from the keywords namespace has to
    // go through MakeDisplayName instead.
    CreateProperty(MS_PT_NAMESPACE_FRAMEWORK, sName, sType, sValue, &oProperty);
    return oProperty;
}

PrintSchemaDomNode PrintCapabilitiesXmlDocument::MakeDisplayName(const CVString& sDisplayName)
{
    PrintSchemaDomNode oProperty;
    // DisplayName belongs to the keywords namespace although the Property element around it is a
    // framework element, which is why MakeProperty cannot build it.
    CreateProperty(MS_PT_NAMESPACE_KEYWORDS, u"DisplayName", u"string", sDisplayName, &oProperty);
    return oProperty;
}

HRESULT PrintCapabilitiesXmlDocument::CreateFeature(const CVString& sFeature,
                                                    const CVString& sDisplayName,
                                                    PrintSchemaDomNode* poElement)
{
    // Both checks run before anything is created, and the output is assigned last, so a throw
    // leaves the caller's node as it was.
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sFeature.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    // The caller passes the bare name: "JobDuplex" is stored as "psk:JobDuplex" when the keywords
    // prefix is "psk:". A name that already carries a prefix would get a second one.
    const PrintSchemaDomNode oFeature =
        CreateNamedElement(u"Feature", m_bstrKeywordsPrefix + sFeature);
    // An empty display name means no property at all, not a property with an empty value.
    if (!sDisplayName.IsEmpty())
        AppendChild(oFeature, MakeDisplayName(sDisplayName));
    *poElement = oFeature;
    return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreatePickOneFeature(const CVString& sFeature,
                                                           const CVString& sDisplayName,
                                                           PrintSchemaDomNode* poElement)
{
    PrintSchemaDomNode oFeature;
    // CreateFeature has already appended the DisplayName when it returns, so SelectionType always
    // follows it in the element.
    CreateFeature(sFeature, sDisplayName, &oFeature);
    AppendChild(oFeature,
                MakeProperty(u"SelectionType", u"QName", m_bstrKeywordsPrefix + u"PickOne"));
    *poElement = oFeature;
    return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreateOption(const CVString& sOption, const CVString& sPrefix,
                                                   const CVString& sDisplayName,
                                                   const CVString& sConstraint,
                                                   PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    // The prefix is required even when the option name is empty and the prefix ends up unused.
    if (sPrefix.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oOption;
    CreateXMLElement(m_bstrFrameworkPrefix + u"Option", PrintSchema::FrameworkNamespaceUri,
                     &oOption);
    // An Option without a name is allowed and simply has no name attribute. The prefix comes from
    // the caller, so an option can live in a vendor namespace, as in "vk:" + "Left".
    if (!sOption.IsEmpty())
        AppendXMLAttribute(oOption, u"name", CVString(), sPrefix + sOption);
    if (!sDisplayName.IsEmpty())
        AppendChild(oOption, MakeDisplayName(sDisplayName));
    // Unlike the name, the constraint keyword takes the keywords prefix whatever sPrefix is:
    // option "vk:Left" with "DeviceSettings" gets constrained="psk:DeviceSettings".
    if (!sConstraint.IsEmpty())
    {
        // The constraint marker is optional: a failure to set it is ignored.
        oOption.GetDom()->SetAttribute(oOption, u"constrained", CVString(),
                                       m_bstrKeywordsPrefix + sConstraint);
    }
    *poElement = oOption;
    return S_OK;
}

void PrintCapabilitiesXmlDocument::CreateAndAppendOption(const CVString& sOption,
                                                         const CVString& sPrefix,
                                                         const CVString& sDisplayName,
                                                         const CVString& sConstraint,
                                                         const PrintSchemaDomNode& oParent)
{
    PrintSchemaDomNode oOption;
    // sOption comes before sPrefix in the argument list, the reverse of the ParameterDef builders
    // and the lookups. All are strings, so the compiler does not catch a swap.
    CreateOption(sOption, sPrefix, sDisplayName, sConstraint, &oOption);
    AppendChild(oParent, oOption);
}

HRESULT PrintCapabilitiesXmlDocument::CreateIntegerParameterDef(
    const CVString& sPrefix, const CVString& sName, const CVString& sMandatory,
    const CVString& sDisplayName, int iDefault, int iMinimum, int iMaximum, int iMultiple,
    const CVString& sUnitType, PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    const PrintSchemaDomNode oDefinition = CreateNamedElement(u"ParameterDef", sPrefix + sName);
    // The order of this list is the order of the children in the document. MaxValue is written
    // before MinValue although the parameters arrive as minimum, then maximum.
    std::vector<PrintSchemaDomNode> voProperties = {
        MakeProperty(u"DataType", u"QName", m_bstrXsdPrefix + u"integer"),
        MakeProperty(u"DefaultValue", u"integer", Integer(iDefault)),
        MakeProperty(u"MaxValue", u"integer", Integer(iMaximum)),
        MakeProperty(u"MinValue", u"integer", Integer(iMinimum)),
        MakeProperty(u"Mandatory", u"QName", m_bstrKeywordsPrefix + sMandatory),
        MakeProperty(u"UnitType", u"string", sUnitType),
    };
    // Zero or a negative step means the parameter has no step, and the property is left out; 1 is
    // the smallest value written.
    if (iMultiple >= 1)
        voProperties.push_back(MakeProperty(u"Multiple", u"integer", Integer(iMultiple)));
    if (!sDisplayName.IsEmpty())
        voProperties.push_back(MakeDisplayName(sDisplayName));
    for (const PrintSchemaDomNode& oProperty : voProperties)
        AppendChild(oDefinition, oProperty);
    *poElement = oDefinition;
    return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreateStringParameterDef(
    const CVString& sPrefix, const CVString& sName, const CVString& sMandatory,
    const CVString& sDisplayName, const CVString& sDefault, int iMinimumLength, int iMaximumLength,
    const CVString& sUnitType, PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    const PrintSchemaDomNode oDefinition = CreateNamedElement(u"ParameterDef", sPrefix + sName);
    // Limits here are text lengths, so they are written as integers although the parameter itself
    // is a string. DefaultValue is held back from this list because it goes in last.
    std::vector<PrintSchemaDomNode> voProperties = {
        MakeProperty(u"DataType", u"QName", m_bstrXsdPrefix + u"string"),
        MakeProperty(u"MaxLength", u"integer", Integer(iMaximumLength)),
        MakeProperty(u"MinLength", u"integer", Integer(iMinimumLength)),
        MakeProperty(u"Mandatory", u"QName", m_bstrKeywordsPrefix + sMandatory),
        MakeProperty(u"UnitType", u"string", sUnitType),
    };
    if (!sDisplayName.IsEmpty())
        voProperties.push_back(MakeDisplayName(sDisplayName));
    // Appended after the optional DisplayName to keep it the final child, and without an emptiness
    // test, so an empty default still yields a DefaultValue property.
    voProperties.push_back(MakeProperty(u"DefaultValue", u"string", sDefault));
    for (const PrintSchemaDomNode& oProperty : voProperties)
        AppendChild(oDefinition, oProperty);
    *poElement = oDefinition;
    return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::CreateRealParameterDef(
    const CVString& sPrefix, const CVString& sName, const CVString& sMandatory,
    const CVString& sDisplayName, float fDefault, float fMinimum, float fMaximum, float fMultiple,
    const CVString& sUnitType, PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    const PrintSchemaDomNode oDefinition = CreateNamedElement(u"ParameterDef", sPrefix + sName);
    // DefaultValue is typed as string while the limits are typed as decimal; all three are
    // formatted the same way, for example 10 as "10.00".
    std::vector<PrintSchemaDomNode> voProperties = {
        MakeProperty(u"DataType", u"QName", m_bstrXsdPrefix + u"decimal"),
        MakeProperty(u"DefaultValue", u"string", Decimal(fDefault)),
        MakeProperty(u"MaxValue", u"decimal", Decimal(fMaximum)),
        MakeProperty(u"MinValue", u"decimal", Decimal(fMinimum)),
        MakeProperty(u"Mandatory", u"QName", m_bstrKeywordsPrefix + sMandatory),
        MakeProperty(u"UnitType", u"string", sUnitType),
    };
    // As with the integer kind, a step of zero or less leaves the property out, but here fractions
    // below 1 are valid steps.
    if (fMultiple > 0.0f)
        voProperties.push_back(MakeProperty(u"Multiple", u"decimal", Decimal(fMultiple)));
    if (!sDisplayName.IsEmpty())
        voProperties.push_back(MakeDisplayName(sDisplayName));
    for (const PrintSchemaDomNode& oProperty : voProperties)
        AppendChild(oDefinition, oProperty);
    *poElement = oDefinition;
    return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::ReplaceDisplayNamePropertyValue(
    const PrintSchemaDomNode& oNode, const CVString& sDisplayName)
{
    if (oNode.IsNull())
        QD_THROW_COM(E_INVALIDARG);
    // The "." start makes the query relative to oNode, so a DisplayName elsewhere in the document
    // is not picked up.
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix, u".");
    // The query selects the Value inside the property, not the property itself, because SetText
    // below has to replace the text of the Value.
    oQuery.AddChildPropertyValue(m_bstrKeywordsPrefix, u"DisplayName");
    const PrintSchemaDomNode oValue = SelectChild(oNode, oQuery.GetQueryText());
    if (oValue.IsNull())
        return kNotFound;
    QD_THROW_IF_FAILED(oValue.GetDom()->SetText(oValue, sDisplayName));
    return S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::ReplaceOptionDisplayNamePropertyValue(
    const PrintSchemaDomNode& oFeature, const CVString& sPrefix, const CVString& sOption,
    const CVString& sDisplayName)
{
    // An empty display name is refused here, while ReplaceDisplayNamePropertyValue accepts one.
    // This check comes first, so empty text together with a null feature reports E_INVALIDARG.
    if (sOption.IsEmpty() || sPrefix.IsEmpty() || sDisplayName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    if (oFeature.IsNull())
        QD_THROW_COM(E_POINTER);
    PrintSchemaDomNode oOption;
    // The comparison must be with S_OK: S_FALSE counts as success for the SUCCEEDED macro, and a
    // missing Option would slip through as a null node.
    if (GetChildOptionNodeIfExists(oFeature, sPrefix, sOption, &oOption) != S_OK)
        return S_FALSE;
    ReplaceDisplayNamePropertyValue(oOption, sDisplayName);
    return S_OK;
}

PrintSchemaDomNodeList PrintCapabilitiesXmlDocument::GetChildOptionNodes(
    const PrintSchemaDomNode& oNode)
{
    if (oNode.IsNull())
        QD_THROW_COM(E_POINTER);
    PrintSchemaDomNodeList vOptions;
    // The path has a single step, such as "./psf:Option", so it matches direct children and skips
    // Options nested deeper.
    QD_THROW_IF_FAILED(oNode.GetDom()->SelectNodes(
        CVString::Format(u"./%sOption", m_bstrFrameworkPrefix), oNode, vOptions));
    return vOptions;
}

CVString PrintCapabilitiesXmlDocument::GetChildScoredPropertyValueAsString(
    const PrintSchemaDomNode& oNode, const CVString& sProperty)
{
    if (oNode.IsNull())
        QD_THROW_COM(E_POINTER);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix, u".");
    oQuery.AddScoredProperty(m_bstrKeywordsPrefix, sProperty);
    const PrintSchemaDomNode oProperty = SelectChild(oNode, oQuery.GetQueryText());
    if (oProperty.IsNull())
        QD_THROW_COM(E_FAIL);
    CVString sText = oProperty.GetDom()->GetText(oProperty);
    // Empty text is treated like a missing property, so a caller that gets a string back can rely
    // on it having content.
    if (sText.IsEmpty())
        QD_THROW_COM(E_FAIL);
    return sText;
}

int PrintCapabilitiesXmlDocument::GetChildScoredPropertyValueAsInteger(
    const PrintSchemaDomNode& oNode, const CVString& sProperty)
{
    // Absence and bad content differ: a missing or empty property throws in the call below, while
    // text such as "wide" converts to 0 and looks the same as a real zero.
    return printschemahelpers::WideTextToInt(GetChildScoredPropertyValueAsString(oNode, sProperty));
}

HRESULT PrintCapabilitiesXmlDocument::GetChildOptionNodeIfExists(const PrintSchemaDomNode& oNode,
                                                                 const CVString& sPrefix,
                                                                 const CVString& sOption,
                                                                 PrintSchemaDomNode* poOption)
{
    if (oNode.IsNull() || poOption == nullptr)
        QD_THROW_COM(E_POINTER);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix, u".");
    oQuery.AddChildOptionName(sPrefix, sOption);
    *poOption = SelectChild(oNode, oQuery.GetQueryText());
    // The output is written in both cases, so after S_FALSE the caller's previous node has been
    // replaced by a null one.
    return poOption->IsNull() ? S_FALSE : S_OK;
}

HRESULT PrintCapabilitiesXmlDocument::GetParameterDefNodeIfExists(const CVString& sPrefix,
                                                                  const CVString& sName,
                                                                  PrintSchemaDomNode* poNode)
{
    // No "." start is given here, since the lookup takes no node to begin from; GetNode runs the
    // query for the document.
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddParameterDef(sPrefix, sName);
    return GetNode(oQuery.GetQueryText(), poNode);
}

HRESULT PrintCapabilitiesXmlDocument::DeleteParameterDefNodeIfExists(const CVString& sPrefix,
                                                                     const CVString& sName)
{
    PrintSchemaDomNode oDefinition;
    // A missing definition ends here with S_FALSE, which makes repeated deletion harmless.
    // Otherwise the caller receives the result of DeleteNode.
    if (GetParameterDefNodeIfExists(sPrefix, sName, &oDefinition) != S_OK)
        return S_FALSE;
    return DeleteNode(oDefinition);
}
