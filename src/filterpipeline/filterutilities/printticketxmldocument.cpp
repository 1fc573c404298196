// Options, scored properties, parameters and the private parameters of a
// print ticket.
#include "filterpipeline/filterutilities/printticketxmldocument.h"

#include "filterpipeline/filterutilities/printschemahelpers_internal.h"
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"
#include "filterpipeline/filterutilities/printticketquerybuilder.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
constexpr const char16_t* kSnapshotName = u"PageDevmodeSnapshot";
constexpr const char16_t* kJobTicketName = u"JobVelkorVpifJobTicket";

}  // namespace

PrintTicketXmlDocument::PrintTicketXmlDocument(std::shared_ptr<PrintSchemaDom> poDom)
    : PrintSchemaXmlDocument(u"PrintTicket", std::move(poDom))
{
}

PrintTicketXmlDocument::PrintTicketXmlDocument(const PrintTicketXmlDocument& oOther) = default;

PrintTicketXmlDocument& PrintTicketXmlDocument::operator=(const PrintTicketXmlDocument& oOther)
{
    PrintSchemaXmlDocument::operator=(oOther);
    return *this;
}

PrintTicketXmlDocument::~PrintTicketXmlDocument() = default;

void PrintTicketXmlDocument::DebugDumpXmlToFileInTempDirectory(CVString sName)
{
    PrintSchemaXmlDocument::DebugDumpXmlToFileInTempDirectory(u"PrintTicket_", sName);
}

HRESULT PrintTicketXmlDocument::StripKeywordNamespace(CVString* psText)
{
    if (psText == nullptr)
        QD_THROW_COM(E_POINTER);
    if (psText->IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    if (m_bstrKeywordsPrefix.IsEmpty())
        return S_OK;
    const int iAt = psText->Find(m_bstrKeywordsPrefix);
    if (iAt >= 0)
        psText->Delete(iAt, m_bstrKeywordsPrefix.GetLength());
    return S_OK;
}

HRESULT PrintTicketXmlDocument::GetFeatureOption(const CVString& sFeature, CVString* psName,
                                                 CVString* psPrefix)
{
    if (psName == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sFeature.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddFeature(m_bstrKeywordsPrefix, sFeature);
    oQuery.AddOption(m_bstrKeywordsPrefix);
    PrintSchemaDomNode oNode;
    if (GetNode(oQuery.GetQueryText(), &oNode) != S_OK)
        return kNotFound;
    CVString sName;
    if (GetAttributeValue(oNode, u"name", &sName) != S_OK)
    {
        psName->Empty();
        if (psPrefix != nullptr)
            psPrefix->Empty();
        return S_OK;
    }
    const int iColon = sName.Find(u':');
    if (iColon < 0)
        QD_THROW_COM(E_FAIL);
    *psName = sName.Mid(iColon + 1);
    if (psPrefix != nullptr)
        *psPrefix = sName.Left(iColon + 1);
    return S_OK;
}

HRESULT PrintTicketXmlDocument::GetSubFeatureOption(const CVString& sFeature,
                                                    const CVString& sSubFeature, CVString* psName)
{
    if (psName == nullptr)
        QD_THROW_COM(E_POINTER);
    psName->Empty();
    if (sFeature.IsEmpty() || sSubFeature.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddFeature(m_bstrKeywordsPrefix, sFeature);
    oQuery.AddFeature(m_bstrKeywordsPrefix, sSubFeature);
    oQuery.AddOption(m_bstrKeywordsPrefix);
    PrintSchemaDomNode oNode;
    if (GetNode(oQuery.GetQueryText(), &oNode) != S_OK)
        return kNotFound;
    CVString sName;
    if (GetAttributeValue(oNode, u"name", &sName) != S_OK)
        return kNotFound;
    StripKeywordNamespace(&sName);
    *psName = sName;
    return S_OK;
}

HRESULT PrintTicketXmlDocument::QueryNodeOption(const CVString& sQuery, CVString* psName)
{
    if (psName == nullptr)
        QD_THROW_COM(E_POINTER);
    psName->Empty();
    if (sQuery.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oNode;
    if (GetNode(sQuery, &oNode) != S_OK)
        return kNotFound;
    CVString sName;
    if (GetAttributeValue(oNode, u"name", &sName) != S_OK)
        return kNotFound;
    StripKeywordNamespace(&sName);
    *psName = sName;
    return S_OK;
}

HRESULT PrintTicketXmlDocument::FeaturePresent(const CVString& sFeature, PrintSchemaDomNode* poNode)
{
    if (sFeature.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddFeature(m_bstrKeywordsPrefix, sFeature);
    PrintSchemaDomNode oNode;
    if (GetNode(oQuery.GetQueryText(), &oNode) != S_OK)
        return kNotFound;
    if (poNode != nullptr)
        *poNode = oNode;
    return S_OK;
}

HRESULT PrintTicketXmlDocument::GetScoredPropertyValue(const CVString& sFeature,
                                                       const CVString& sProperty, CVString* psValue)
{
    if (psValue == nullptr)
        QD_THROW_COM(E_POINTER);
    psValue->Empty();
    if (sFeature.IsEmpty() || sProperty.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddFeature(m_bstrKeywordsPrefix, sFeature);
    oQuery.AddScoredProperty(m_bstrKeywordsPrefix, sProperty);
    return GetNodeValue(oQuery.GetQueryText(), psValue) == S_OK ? S_OK : kNotFound;
}

HRESULT PrintTicketXmlDocument::GetScoredPropertyValue(const CVString& sFeature,
                                                       const CVString& sProperty, int* piValue)
{
    if (piValue == nullptr)
        QD_THROW_COM(E_POINTER);
    CVString sValue;
    const HRESULT hr = GetScoredPropertyValue(sFeature, sProperty, &sValue);
    if (hr == S_OK)
        *piValue = printschemahelpers::WideTextToInt(sValue);
    return hr;
}

HRESULT PrintTicketXmlDocument::GetScoredPropertyValue(const CVString& sFeature,
                                                       const CVString& sProperty, float* pfValue)
{
    if (pfValue == nullptr)
        QD_THROW_COM(E_POINTER);
    CVString sValue;
    const HRESULT hr = GetScoredPropertyValue(sFeature, sProperty, &sValue);
    if (hr == S_OK)
        *pfValue = static_cast<float>(Number(sValue, false).GetDoubleValue());
    return hr;
}

HRESULT PrintTicketXmlDocument::SetScoredPropertyValue(const CVString& sFeature,
                                                       bool bPublicFeature,
                                                       const CVString& sProperty, int iValue)
{
    if (sFeature.IsEmpty() || sProperty.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddFeature(bPublicFeature ? m_bstrKeywordsPrefix : m_bstrUserKeywordsPrefix, sFeature);
    oQuery.AddScoredProperty(m_bstrKeywordsPrefix, sProperty);
    const CVString sValue = CVString::Format(u"%u", static_cast<unsigned>(iValue));
    return SetNodeValue(oQuery.GetQueryText(), sValue) == S_OK ? S_OK : kNotFound;
}

HRESULT PrintTicketXmlDocument::CreateFeatureOptionPair(bool bPublicFeature,
                                                        const CVString& sFeature,
                                                        PrintSchemaDomNode* poFeature,
                                                        PrintSchemaDomNode* poOption)
{
    if (poFeature == nullptr || poOption == nullptr)
        QD_THROW_COM(E_POINTER);
    poFeature->Release();
    poOption->Release();
    if (sFeature.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    const PrintSchemaDomNode oFeature = CreateNamedElement(
        u"Feature", (bPublicFeature ? m_bstrKeywordsPrefix : m_bstrUserKeywordsPrefix) + sFeature);
    PrintSchemaDomNode oOption;
    CreateXMLElement(m_bstrFrameworkPrefix + u"Option", PrintSchema::FrameworkNamespaceUri,
                     &oOption);
    AppendChild(oFeature, oOption);
    *poFeature = oFeature;
    *poOption = oOption;
    return S_OK;
}

HRESULT PrintTicketXmlDocument::CreateFeatureOptionPair(bool bPublicFeature,
                                                        const CVString& sFeature,
                                                        bool bPublicOption, const CVString& sOption,
                                                        PrintSchemaDomNode* poFeature,
                                                        PrintSchemaDomNode* poOption)
{
    if (sFeature.IsEmpty() || sOption.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oFeature;
    PrintSchemaDomNode oOption;
    CreateFeatureOptionPair(bPublicFeature, sFeature, &oFeature, &oOption);
    AppendXMLAttribute(oOption, u"name", CVString(),
                       (bPublicOption ? m_bstrKeywordsPrefix : m_bstrUserKeywordsPrefix) + sOption);
    *poFeature = oFeature;
    *poOption = oOption;
    return S_OK;
}

PrintSchemaDomNode PrintTicketXmlDocument::CreateParameterInitElement(const CVString& sPrefix,
                                                                      const CVString& sName,
                                                                      const CVString* psType,
                                                                      const CVString& sValue)
{
    PrintSchemaDomNode oInit = CreateNamedElement(u"ParameterInit", sPrefix + sName);
    PrintSchemaDomNode oValue;
    if (psType != nullptr)
    {
        oValue = CreateTypedValue(*psType, sValue);
    }
    else
    {
        CreateXMLElement(m_bstrFrameworkPrefix + u"Value", PrintSchema::FrameworkNamespaceUri,
                         &oValue);
        QD_THROW_IF_FAILED(m_spDomDocument->SetText(oValue, sValue));
    }
    AppendChild(oInit, oValue);
    return oInit;
}

HRESULT PrintTicketXmlDocument::CreateParamRefInitPair(const CVString& sName, const CVString& sType,
                                                       const CVString& sValue,
                                                       PrintSchemaDomNode* poReference,
                                                       PrintSchemaDomNode* poInit)
{
    if (poReference == nullptr || poInit == nullptr)
        QD_THROW_COM(E_POINTER);
    poReference->Release();
    poInit->Release();
    if (sName.IsEmpty() || sType.IsEmpty() || sValue.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    const PrintSchemaDomNode oReference =
        CreateNamedElement(u"ParameterRef", m_bstrKeywordsPrefix + sName);
    const PrintSchemaDomNode oInit =
        CreateParameterInitElement(m_bstrKeywordsPrefix, sName, &sType, sValue);
    *poReference = oReference;
    *poInit = oInit;
    return S_OK;
}

HRESULT PrintTicketXmlDocument::CreateParamRefInitPair(const CVString& sName, int iValue,
                                                       PrintSchemaDomNode* poReference,
                                                       PrintSchemaDomNode* poInit)
{
    if (poReference == nullptr || poInit == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    return CreateParamRefInitPair(sName, u"integer", CVString::Format(u"%i", iValue), poReference,
                                  poInit);
}

void PrintTicketXmlDocument::CreateStringParameterInit(const CVString& sPrefix,
                                                       const CVString& sName,
                                                       const CVString& sValue,
                                                       PrintSchemaDomNode* poInit)
{
    if (poInit == nullptr)
        QD_THROW_COM(E_POINTER);
    poInit->Release();
    if (sPrefix.IsEmpty() || sName.IsEmpty() || sValue.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    const CVString sType(u"string");
    *poInit = CreateParameterInitElement(sPrefix, sName, &sType, sValue);
}

void PrintTicketXmlDocument::CreateIntegerParameterInit(const CVString& sPrefix,
                                                        const CVString& sName, int iValue,
                                                        PrintSchemaDomNode* poInit)
{
    if (poInit == nullptr)
        QD_THROW_COM(E_POINTER);
    poInit->Release();
    if (sPrefix.IsEmpty() || sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    const CVString sType(u"integer");
    *poInit = CreateParameterInitElement(sPrefix, sName, &sType,
                                         CVString::Format(u"%u", static_cast<unsigned>(iValue)));
}

void PrintTicketXmlDocument::CreateUntypedParameterInitFromString(const CVString& sPrefix,
                                                                  const CVString& sName,
                                                                  const CVString& sValue,
                                                                  PrintSchemaDomNode* poInit)
{
    if (poInit == nullptr)
        QD_THROW_COM(E_POINTER);
    poInit->Release();
    if (sPrefix.IsEmpty() || sName.IsEmpty() || sValue.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    *poInit = CreateParameterInitElement(sPrefix, sName, nullptr, sValue);
}

void PrintTicketXmlDocument::AppendStringParameterInit(const CVString& sPrefix,
                                                       const CVString& sName,
                                                       const CVString& sValue)
{
    PrintSchemaDomNode oInit;
    CreateStringParameterInit(sPrefix, sName, sValue, &oInit);
    AppendChildToRootNode(oInit);
}

void PrintTicketXmlDocument::AppendIntegerParameterInit(const CVString& sPrefix,
                                                        const CVString& sName, int iValue)
{
    PrintSchemaDomNode oInit;
    CreateIntegerParameterInit(sPrefix, sName, iValue, &oInit);
    AppendChildToRootNode(oInit);
}

HRESULT PrintTicketXmlDocument::AppendToElement(const CVString& sPath,
                                                const PrintSchemaDomNode& oNode)
{
    if (oNode.IsNull())
        QD_THROW_COM(E_POINTER);
    if (sPath.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oElement;
    if (GetNode(m_bstrFrameworkPrefix + sPath, &oElement) != S_OK)
        return kNotFound;
    AppendChild(oElement, oNode);
    return S_OK;
}

HRESULT PrintTicketXmlDocument::GetParameterInitNodeIfExists(const CVString& sPrefix,
                                                             const CVString& sName,
                                                             PrintSchemaDomNode* poNode)
{
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddParameterInit(sPrefix, sName);
    return GetNode(oQuery.GetQueryText(), poNode);
}

HRESULT PrintTicketXmlDocument::GetParameterInitValueNodeIfExists(const CVString& sPrefix,
                                                                  const CVString& sName,
                                                                  PrintSchemaDomNode* poNode)
{
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddParameterInit(sPrefix, sName);
    oQuery.AddValue();
    return GetNode(oQuery.GetQueryText(), poNode);
}

HRESULT PrintTicketXmlDocument::DeleteParameterInitNodeIfExists(const CVString& sPrefix,
                                                                const CVString& sName)
{
    PrintSchemaDomNode oInit;
    if (GetParameterInitNodeIfExists(sPrefix, sName, &oInit) != S_OK)
        return S_FALSE;
    return DeleteNode(oInit);
}

HRESULT PrintTicketXmlDocument::DeleteProperty(const CVString& sProperty)
{
    if (sProperty.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddProperty(m_bstrFrameworkPrefix, sProperty);
    PrintSchemaDomNode oProperty;
    if (GetNode(oQuery.GetQueryText(), &oProperty) != S_OK)
        return S_FALSE;
    return DeleteNode(oProperty);
}

HRESULT PrintTicketXmlDocument::DeleteNodeList(const PrintSchemaDomNodeList* pvNodes)
{
    if (pvNodes == nullptr)
        QD_THROW_COM(E_POINTER);
    for (const PrintSchemaDomNode& oNode : *pvNodes)
    {
        if (!oNode.IsNull())
            DeleteNode(oNode);
    }
    return S_OK;
}

HRESULT PrintTicketXmlDocument::DeleteParamInitOrphans(const PrintSchemaDomNodeList* pvReferences,
                                                       const PrintSchemaDomNodeList* pvInits)
{
    if (pvReferences == nullptr || pvInits == nullptr)
        QD_THROW_COM(E_POINTER);
    if (pvReferences->empty())
        return DeleteNodeList(pvInits);
    // The reference names are read first: nothing is removed when a read fails.
    std::vector<CVString> vsReferences;
    for (const PrintSchemaDomNode& oReference : *pvReferences)
    {
        CVString sName;
        if (GetAttributeValue(oReference, u"name", &sName) == S_OK)
            vsReferences.push_back(sName);
    }
    HRESULT hr = S_OK;
    for (const PrintSchemaDomNode& oInit : *pvInits)
    {
        CVString sName;
        if (GetAttributeValue(oInit, u"name", &sName) != S_OK)
            continue;
        bool bUsed = false;
        for (const CVString& sReference : vsReferences)
        {
            if (sReference.Compare(sName) == 0)
            {
                bUsed = true;
                break;
            }
        }
        if (!bUsed)
            hr = DeleteNode(oInit);
    }
    return hr;
}

// The private parameters.

HRESULT PrintTicketXmlDocument::AddOrReplacePageDevmodeSnapshotInPrintTicket(
    const DEVMODEW* poDevmode)
{
    if (poDevmode == nullptr)
        return E_POINTER;
    const int iBytes = static_cast<int>(poDevmode->dmSize) + poDevmode->dmDriverExtra;
    const DWORD dwFlags = VelkorUtilities::BASE64_FLAG_NOCRLF;
    const int iRequired = VelkorUtilities::Base64EncodeGetRequiredLength(iBytes, dwFlags);
    std::vector<char16_t> vchText(static_cast<std::size_t>(iRequired) + 1);
    int iWritten = iRequired;
    if (iBytes == 0 || !VelkorUtilities::Base64Encode(reinterpret_cast<const BYTE*>(poDevmode),
                                                      iBytes, vchText.data(), &iWritten, dwFlags))
        return E_FAIL;
    const CVString sText(vchText.data(), std::min(iWritten, iRequired));
    try
    {
        DeleteParameterInitNodeIfExists(m_bstrUserKeywordsPrefix, kSnapshotName);
        PrintSchemaDomNode oInit;
        CreateStringParameterInit(m_bstrUserKeywordsPrefix, kSnapshotName, sText, &oInit);
        AppendChildToRootNode(oInit);
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
    return S_OK;
}

void PrintTicketXmlDocument::GetPageDevmodeSnapshotFromPrintTicket(ByteBuffer& oDevmode)
{
    oDevmode.clear();
    PrintSchemaDomNode oValue;
    if (GetParameterInitValueNodeIfExists(m_bstrUserKeywordsPrefix, kSnapshotName, &oValue) != S_OK)
        return;
    const CVString sText = m_spDomDocument->GetText(oValue);
    if (sText.IsEmpty())
        return;
    int iCapacity = VelkorUtilities::Base64DecodeGetRequiredLength(sText.GetLength());
    oDevmode.resize(static_cast<std::size_t>(iCapacity));
    VelkorUtilities::Base64Decode(sText.GetString(), sText.GetLength(), oDevmode.data(),
                                  &iCapacity);
    oDevmode.resize(static_cast<std::size_t>(std::max(iCapacity, 0)));
}

namespace
{

/// Whether the snapshot's bytes hold the DEVMODE's size fields and every
/// byte they claim (dmSize + dmDriverExtra): the bytes written back from it
/// are the claimed ones.
bool HoldsItsOwnSize(const ByteBuffer& oDevmode)
{
    constexpr std::size_t kSizeFields = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (oDevmode.size() < kSizeFields)
        return false;
    WORD wSize = 0;
    WORD wExtra = 0;
    std::memcpy(&wSize, oDevmode.data() + offsetof(DEVMODEW, dmSize), sizeof wSize);
    std::memcpy(&wExtra, oDevmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof wExtra);
    return std::size_t{wSize} + wExtra <= oDevmode.size();
}

}  // namespace

HRESULT PrintTicketXmlDocument::GetDevmodeFromPrintTicket(ByteBuffer& oDevmode)
{
    HRESULT hr = S_OK;
    try
    {
        GetPageDevmodeSnapshotFromPrintTicket(oDevmode);
    }
    catch (const VelkorComException& oError)
    {
        hr = oError.GetHresult();
    }
    if (hr == S_OK)
    {
        if (oDevmode.empty())
            hr = S_FALSE;
        else if (!HoldsItsOwnSize(oDevmode) ||
                 !PrintTicketAttributeBytesReaderWriter::IsAcceptableDevmode(oDevmode.data(),
                                                                             oDevmode.size()))
            hr = E_FAIL;
    }
    if (hr != S_OK)
        oDevmode.clear();
    return hr;
}

void PrintTicketXmlDocument::CreateVelkorVpifParameterInit(const ByteBuffer& oJobTicket)
{
    std::size_t cbText = oJobTicket.size();
    if (const void* pvZero =
            oJobTicket.empty() ? nullptr : std::memchr(oJobTicket.data(), 0, oJobTicket.size()))
        cbText = static_cast<std::size_t>(static_cast<const BYTE*>(pvZero) - oJobTicket.data());
    CVString sText;
    if (cbText > 0)
        sText = VelkorUtilities::UTF8_Decode(reinterpret_cast<const char*>(oJobTicket.data()),
                                             static_cast<DWORD>(cbText))
                    .getAsStringValue();
    const CVString sValue = CVString::Format(u"<![CDATA[\n%s\n]]>", sText);
    PrintSchemaDomNode oInit;
    CreateStringParameterInit(m_bstrUserKeywordsPrefix, kJobTicketName, sValue, &oInit);
    const PrintSchemaDomNode oFirst = m_spDomDocument->GetFirstChild(m_spRootNode);
    QD_THROW_IF_FAILED(m_spDomDocument->InsertBefore(m_spRootNode, oInit, oFirst));
}
