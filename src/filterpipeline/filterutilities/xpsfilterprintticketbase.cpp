// Scope walking and the DEVMODE of a filter's tickets.
#include "filterpipeline/filterutilities/xpsfilterprintticketbase.h"

#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

namespace
{

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

std::unique_ptr<PrintTicketXmlDocument> Wrap(const std::shared_ptr<PrintSchemaDom>& poDom)
{
    return poDom ? std::make_unique<PrintTicketXmlDocument>(poDom) : nullptr;
}

}  // namespace

XpsFilterPrintTicketBase::XpsFilterPrintTicketBase() = default;

XpsFilterPrintTicketBase::~XpsFilterPrintTicketBase() = default;

void XpsFilterPrintTicketBase::Initialize(EPrintTicketScope eScope,
                                          const std::shared_ptr<PrintSchemaDom>& poDefault,
                                          const std::shared_ptr<PrintSchemaDom>& poJob,
                                          const std::shared_ptr<PrintSchemaDom>& poDocument,
                                          const std::shared_ptr<PrintSchemaDom>& poPage,
                                          const std::shared_ptr<PrintSchemaDom>& poScope,
                                          const CVString& sPrinterName, HANDLE hUserToken)
{
    m_oTicketGeneration.Increment();
    SetScope(eScope);
    m_sPrinterName = sPrinterName;
    m_hUserToken = hUserToken;
    m_poScopeTicket = Wrap(poScope);
    m_apoTickets[kFilterPtDefault] = Wrap(poDefault);
    m_apoTickets[kFilterPtJob] = Wrap(poJob);
    m_apoTickets[kFilterPtDocument] = Wrap(poDocument);
    m_apoTickets[kFilterPtPage] = Wrap(poPage);
}

void XpsFilterPrintTicketBase::SetScope(EPrintTicketScope eScope)
{
    m_ePrintTicketScope = eScope;
    m_eFilterScope = MsEPrintTicketScopeToEFilterPtScope(eScope);
}

XpsFilterPrintTicketBase::EFilterPtScope
XpsFilterPrintTicketBase::MsEPrintTicketScopeToEFilterPtScope(EPrintTicketScope eScope)
{
    switch (eScope)
    {
        case kPTPageScope:
            return kFilterPtPage;
        case kPTDocumentScope:
            return kFilterPtDocument;
        case kPTJobScope:
            return kFilterPtJob;
    }
    return kFilterPtDefault;
}

XpsFilterPrintTicketBase::EFilterPtScope XpsFilterPrintTicketBase::GetFeatureScopeFromName(
    const CVString& sFeature)
{
    if (sFeature.Find(u"Page") == 0)
        return kFilterPtPage;
    if (sFeature.Find(u"Document") == 0)
        return kFilterPtDocument;
    return kFilterPtJob;
}

HRESULT XpsFilterPrintTicketBase::XpsFilterGetFeatureOption(const CVString& sFeature,
                                                            CVString* psOption, CVString* psPrefix)
{
    HRESULT hr = kNotFound;
    for (int iScope = GetFeatureScopeFromName(sFeature); iScope >= 0; --iScope)
    {
        if (!m_apoTickets[iScope])
            continue;
        hr = m_apoTickets[iScope]->GetFeatureOption(sFeature, psOption, psPrefix);
        if (SUCCEEDED(hr))
            return hr;
    }
    return hr;
}

HRESULT XpsFilterPrintTicketBase::XpsFilterGetScoredPropertyValue(const CVString& sFeature,
                                                                  const CVString& sProperty,
                                                                  int* piValue)
{
    HRESULT hr = kNotFound;
    for (int iScope = GetFeatureScopeFromName(sFeature); iScope >= 0; --iScope)
    {
        if (!m_apoTickets[iScope])
            continue;
        hr = m_apoTickets[iScope]->GetScoredPropertyValue(sFeature, sProperty, piValue);
        if (SUCCEEDED(hr))
            return hr;
    }
    return hr;
}

PrintTicketXmlDocument* XpsFilterPrintTicketBase::GetCopyOfOriginalPrintTicketXmlDocumentPtr(
    EFilterPtScope eScope)
{
    if (eScope < kFilterPtDefault || eScope > kFilterPtPage)
        return nullptr;
    return m_apoTickets[eScope].get();
}

AttributeBytesIndexedList& XpsFilterPrintTicketBase::GetAttributeBytesIndexedListRef()
{
    if (m_oTicketGeneration != m_oDevmodeGeneration)
    {
        // A new generation never reads the DEVMODE of the one before: without
        // a ticket that carries one, the settings are empty.
        ByteBuffer oChosen;
        for (int iScope = m_eFilterScope; iScope >= 0; --iScope)
        {
            if (!m_apoTickets[iScope])
                continue;
            ByteBuffer oDevmode;
            if (m_apoTickets[iScope]->GetDevmodeFromPrintTicket(oDevmode) == S_OK)
            {
                oChosen = oDevmode;
                break;
            }
        }
        SetDevmode(oChosen);
    }
    m_oDevmodeGeneration = m_oTicketGeneration;
    return PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef(
        PersistentAttributes::GetDataModelDocPropNameSpaceId());
}

bool XpsFilterPrintTicketBase::HasDriverSettings()
{
    return !GetAttributeBytesIndexedListRef().IsEmpty();
}

HRESULT XpsFilterPrintTicketBase::DoStandardStatusReturnProcessing(HRESULT hr, bool* pbFound,
                                                                   HRESULT* phrStatus)
{
    if (phrStatus != nullptr)
    {
        if (hr == kNotFound)
        {
            if (pbFound != nullptr)
                *pbFound = false;
            hr = S_FALSE;
        }
        else if (pbFound != nullptr)
        {
            *pbFound = SUCCEEDED(hr);
        }
        *phrStatus = hr;
        return S_OK;
    }
    if (hr == kNotFound)
    {
        if (pbFound != nullptr)
            *pbFound = false;
        return S_OK;
    }
    if (pbFound != nullptr)
        *pbFound = SUCCEEDED(hr);
    return hr;
}

void XpsFilterPrintTicketBase::FinishGetter(HRESULT hr, bool* pbFound, HRESULT* phrStatus)
{
    const HRESULT hrResult = DoStandardStatusReturnProcessing(hr, pbFound, phrStatus);
    if (FAILED(hrResult))
        QD_THROW_COM(hrResult);
}
