// The tickets of an XPS job per scope, their merge through the provider, and
// the print-time conversion of a ticket text to the DEVMODE.
#include "filterpipeline/filterutilities/printticketmanager.h"

#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/cprintreadstreamtoistream.h"
#include "filterpipeline/filterutilities/iprintticketprovider.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace
{

// A part without a ticket may answer with this code; InitializeWithPart then copies from the wider
// scope instead of failing.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
constexpr DWORD kSchemaVersion = 1;
constexpr DWORD kSeekFromStart = 0;
/// Ticket streams beyond this size are refused rather than read whole.
constexpr std::size_t kMaxTicketBytes = std::size_t{64} * 1024 * 1024;

// Gives null for text that does not parse; SetPTFromDOMDoc and GetMergedTicket turn that into
// E_FAIL.
std::shared_ptr<PrintSchemaDom> LoadText(const std::string& sText)
{
    return PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sText.data()), sText.size());
}

}  // namespace

PrintTicketManager::PrintTicketManager() = default;

// Each map entry owns one reference, taken in AddUpdatedPrintTicketToMap and given back here.
PrintTicketManager::~PrintTicketManager()
{
    CloseProvider();
    for (auto& oEntry : m_oUpdatedTickets)
        oEntry.second->Release();
}

// The result points into the manager itself, so it is valid as long as the manager lives.
PrintTicketManager::ScopeSlots* PrintTicketManager::Slots(EPrintTicketScope eScope)
{
    switch (eScope)
    {
        case kPTPageScope:
            return &m_oPage;
        case kPTDocumentScope:
            return &m_oDocument;
        case kPTJobScope:
            return &m_oJob;
    }
    return nullptr;
}

HRESULT PrintTicketManager::Initialise(IPrintReadStream* poUserTicket, const CVString& sPrinterName,
                                       HANDLE hUserToken)
{
    // Token and name are stored and the old provider is closed before the arguments are checked. A
    // refused call therefore changes these already, while the tickets of an earlier call stay
    // until InitialisePrintTickets runs.
    m_hUserToken = hUserToken;
    m_sPrinterName = sPrinterName;
    CloseProvider();
    if (poUserTicket == nullptr)
        return E_POINTER;
    if (sPrinterName.IsEmpty())
        return E_INVALIDARG;
    // Lives to the end of the function, so it spans both the opening of the provider and the
    // reading of the user's stream.
    const SetThreadTokenWrapper oImpersonation(hUserToken);
    if (m_bUsePrintTicketProvider)
    {
        IPrintTicketProvider* poApi = IPrintTicketProvider::Get();
        if (poApi == nullptr)
            return E_NOTIMPL;
        HANDLE hProvider = nullptr;
        const HRESULT hr = poApi->OpenProvider(sPrinterName, kSchemaVersion, &hProvider);
        if (FAILED(hr))
            return hr;
        // Stored after a successful open only, so a non-null handle means an open provider. If the
        // ticket then fails to parse, the handle stays open until the next Initialise or the
        // destructor closes it.
        m_hProvider = hProvider;
    }
    // The per-user ticket stream is read as a seekable stream.
    CPrintReadStreamToIStream* poAdapter = nullptr;
    // A null stream, for which the adapter's constructor throws VelkorComException, has been
    // refused above; this handler covers the failed allocation alone.
    try
    {
        poAdapter = new CPrintReadStreamToIStream(poUserTicket);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = InitialisePrintTickets(poAdapter);
    poAdapter->Release();
    return hr;
}

HRESULT PrintTicketManager::InitialisePrintTickets(IStream* poStream)
{
    // The old default and the slots of all three scopes go before anything is read. After a failed
    // parse no ticket of the previous job is left, and GetTicket fails instead of handing out a
    // stale one.
    m_poDefaultTicket.reset();
    FreePrintTickets(kPTJobScope);
    if (poStream == nullptr)
        return E_POINTER;
    return SetPTFromStream(poStream, &m_poDefaultTicket);
}

HRESULT PrintTicketManager::SetPTFromStream(IStream* poStream,
                                            std::shared_ptr<PrintSchemaDom>* ppoDom)
{
    if (poStream == nullptr || ppoDom == nullptr)
        return E_POINTER;
    ppoDom->reset();
    // Rewinds first, so a stream that was partly read still gives the whole ticket. Part tickets
    // arrive as sequential streams, which cannot seek, and go to LoadTicket directly.
    const HRESULT hr = poStream->Seek(0, kSeekFromStart, nullptr);
    if (FAILED(hr))
        return hr;
    return LoadTicket(poStream, ppoDom);
}

HRESULT PrintTicketManager::LoadTicket(ISequentialStream* poStream,
                                       std::shared_ptr<PrintSchemaDom>* ppoDom)
{
    if (poStream == nullptr || ppoDom == nullptr)
        return E_POINTER;
    ppoDom->reset();
    std::vector<BYTE> vbText;
    BYTE abChunk[16384];
    // A short read is no end of data: the loop goes on until a read succeeds with zero bytes. A
    // ticket of 20,000 bytes takes at least two reads with data and one without.
    for (;;)
    {
        ULONG cbRead = 0;
        const HRESULT hr = poStream->Read(abChunk, sizeof abChunk, &cbRead);
        if (FAILED(hr))
            return hr;
        if (cbRead == 0)
            break;
        // The count is capped at the buffer size, so a stream that reports more than it was asked
        // for cannot make the copy run past abChunk.
        vbText.insert(vbText.end(), abChunk, abChunk + std::min<ULONG>(cbRead, sizeof abChunk));
        // Checked after each chunk: exactly 67,108,864 bytes still pass, and the buffer exceeds
        // the limit by at most one chunk before the read is given up.
        if (vbText.size() > kMaxTicketBytes)
            return E_FAIL;
    }
    std::shared_ptr<PrintSchemaDom> poDom = PrintSchemaDom::Load(vbText.data(), vbText.size());
    if (!poDom)
        return E_FAIL;
    *ppoDom = std::move(poDom);
    return S_OK;
}

// Copies by writing the source out as UTF-8 and parsing it again, which gives the slot a DOM of
// its own. The target is cleared before the source is read, so both arguments must not be the same
// pointer object.
HRESULT PrintTicketManager::SetPTFromDOMDoc(const std::shared_ptr<PrintSchemaDom>& poSource,
                                            std::shared_ptr<PrintSchemaDom>* ppoCopy)
{
    if (!poSource || ppoCopy == nullptr)
        return E_POINTER;
    ppoCopy->reset();
    std::shared_ptr<PrintSchemaDom> poCopy = LoadText(poSource->GetXmlUtf8());
    if (!poCopy)
        return E_FAIL;
    *ppoCopy = std::move(poCopy);
    return S_OK;
}

// Fills empty slots only, from wide to narrow: default to job, job to document, document to page.
// A slot that already holds a ticket is kept, so GetTicket can call this each time without losing
// a part's own ticket. To refresh a scope, free it first.
HRESULT PrintTicketManager::UpdateDefaultPTs(EPrintTicketScope eScope)
{
    if (!m_poDefaultTicket)
        return E_PENDING;
    HRESULT hr = S_OK;
    if (!m_oJob.poTicket)
        hr = SetPTFromDOMDoc(m_poDefaultTicket, &m_oJob.poTicket);
    if (SUCCEEDED(hr) && (eScope == kPTDocumentScope || eScope == kPTPageScope) &&
        !m_oDocument.poTicket)
        hr = SetPTFromDOMDoc(m_oJob.poTicket, &m_oDocument.poTicket);
    if (SUCCEEDED(hr) && eScope == kPTPageScope && !m_oPage.poTicket)
        hr = SetPTFromDOMDoc(m_oDocument.poTicket, &m_oPage.poTicket);
    // Outside merge mode the effective tickets stay empty, and the scope's plain ticket is all
    // there is.
    if (!m_bUsePrintTicketProvider)
        return hr;
    if (!m_oJob.poMerged)
    {
        hr = SetPTFromDOMDoc(m_poDefaultTicket, &m_oJob.poMerged);
        if (FAILED(hr))
            return hr;
    }
    // A scope without a merge of its own inherits the wider scope's effective ticket as it stands;
    // the provider is not called for that.
    if ((eScope == kPTDocumentScope || eScope == kPTPageScope) && !m_oDocument.poMerged)
        hr = SetPTFromDOMDoc(m_oJob.poMerged, &m_oDocument.poMerged);
    if (FAILED(hr) || eScope == kPTJobScope)
        return hr;
    if (eScope == kPTPageScope && !m_oPage.poMerged)
        hr = SetPTFromDOMDoc(m_oDocument.poMerged, &m_oPage.poMerged);
    return hr;
}

// Frees the scope and the narrower ones, since their tickets may be copies of it or merged over
// it: the page goes in every case, the job for the job scope alone. The filter tickets handed out
// by GetTicket are not touched.
void PrintTicketManager::FreePrintTickets(EPrintTicketScope eScope)
{
    m_oPage.poMerged.reset();
    m_oPage.poTicket.reset();
    if (eScope == kPTDocumentScope || eScope == kPTJobScope)
    {
        m_oDocument.poMerged.reset();
        m_oDocument.poTicket.reset();
    }
    if (eScope == kPTJobScope)
    {
        m_oJob.poMerged.reset();
        m_oJob.poTicket.reset();
    }
}

// A part's own ticket goes straight to MergeTicket, without filling the wider scopes. In merge
// mode these must be filled already, so sequence, document and page are to be initialised in this
// order; otherwise the result is E_PENDING.
HRESULT PrintTicketManager::InitializeWithPart(EPrintTicketScope eScope,
                                               IXpsPartWithPrintTicket* poPart)
{
    if (poPart == nullptr)
        return E_POINTER;
    IPartPrintTicket* poTicket = nullptr;
    HRESULT hr = poPart->GetPrintTicket(&poTicket);
    if (SUCCEEDED(hr) && poTicket != nullptr)
    {
        hr = MergeTicket(eScope, poTicket);
        poTicket->Release();
        return hr;
    }
    // Having no ticket is reported in two ways, by the not-found code or by success with a null
    // pointer. Other failures leave the slots as they were.
    if (hr == kNotFound || (SUCCEEDED(hr) && poTicket == nullptr))
    {
        // Without this the fill would find the page slot taken, and a page without a ticket would
        // print with the settings of the page before it.
        FreePrintTickets(eScope);
        return UpdateDefaultPTs(eScope);
    }
    return hr;
}

HRESULT PrintTicketManager::InitializeWithPrintTicket(IFixedDocumentSequence* poSequence)
{
    return InitializeWithPart(kPTJobScope, poSequence);
}

HRESULT PrintTicketManager::InitializeWithPrintTicket(IFixedDocument* poDocument)
{
    return InitializeWithPart(kPTDocumentScope, poDocument);
}

HRESULT PrintTicketManager::InitializeWithPrintTicket(IFixedPage* poPage)
{
    return InitializeWithPart(kPTPageScope, poPage);
}

HRESULT PrintTicketManager::InitializeWithPrintTicket(
    EPrintTicketScope eScope, const std::shared_ptr<PrintSchemaDom>& poTicket)
{
    FreePrintTickets(eScope);
    // Filling before merging supplies the base that the merge needs, so this overload works even
    // when the wider scopes have not been initialised yet.
    const HRESULT hr = UpdateDefaultPTs(eScope);
    if (FAILED(hr) || !poTicket)
        return hr;
    return MergeTicket(eScope, poTicket);
}

HRESULT PrintTicketManager::MergeTicket(EPrintTicketScope eScope, IPartPrintTicket* poTicket)
{
    if (poTicket == nullptr)
        return E_POINTER;
    IPrintReadStream* poStream = nullptr;
    HRESULT hr = poTicket->GetStream(&poStream);
    if (FAILED(hr))
        return hr;
    if (poStream == nullptr)
        return E_POINTER;
    // The part's ticket is read as a sequential stream.
    pfp::PrintReadStreamToSeqStream* poAdapter = nullptr;
    try
    {
        poAdapter = new pfp::PrintReadStreamToSeqStream(poStream);
    }
    catch (const std::bad_alloc&)
    {
        poStream->Release();
        return E_OUTOFMEMORY;
    }
    // The adapter holds its own reference to the stream by now, so the one from GetStream can go.
    // In the handler above no adapter exists and the stream is released there.
    poStream->Release();
    std::shared_ptr<PrintSchemaDom> poDom;
    hr = LoadTicket(poAdapter, &poDom);
    poAdapter->Release();
    if (FAILED(hr))
        return hr;
    return MergeTicket(eScope, poDom);
}

HRESULT PrintTicketManager::MergeTicket(EPrintTicketScope eScope,
                                        const std::shared_ptr<PrintSchemaDom>& poTicket)
{
    HRESULT hr = S_OK;
    ScopeSlots* poSlots = Slots(eScope);
    if (poSlots != nullptr)
        hr = SetPTFromDOMDoc(poTicket, &poSlots->poTicket);
    if (!m_bUsePrintTicketProvider)
        return hr;
    if (!poTicket)
        return E_POINTER;
    std::shared_ptr<PrintSchemaDom> poBase;
    // The base is the effective ticket of the next wider scope, not its plain one, so settings add
    // up: the page is merged over a document that was itself merged over the job.
    switch (eScope)
    {
        case kPTPageScope:
            poBase = m_oDocument.poMerged;
            break;
        case kPTDocumentScope:
            poBase = m_oJob.poMerged;
            break;
        case kPTJobScope:
            poBase = m_poDefaultTicket;
            break;
        default:
            return E_INVALIDARG;
    }
    if (!poBase)
        return E_PENDING;
    std::shared_ptr<PrintSchemaDom> poMerged;
    // The effective ticket is replaced on success only; after a failed merge the scope keeps its
    // previous one.
    hr = GetMergedTicket(eScope, poTicket, poBase, &poMerged);
    if (SUCCEEDED(hr))
        poSlots->poMerged = std::move(poMerged);
    return hr;
}

HRESULT PrintTicketManager::GetMergedTicket(EPrintTicketScope eScope,
                                            const std::shared_ptr<PrintSchemaDom>& poDelta,
                                            const std::shared_ptr<PrintSchemaDom>& poBase,
                                            std::shared_ptr<PrintSchemaDom>* ppoMerged)
{
    IPrintTicketProvider* poApi = IPrintTicketProvider::Get();
    // The handle comes from Initialise, so switching merge mode on afterwards ends here with
    // E_PENDING.
    if (m_hProvider == nullptr || poApi == nullptr)
        return E_PENDING;
    if (ppoMerged == nullptr || !poDelta || !poBase)
        return E_POINTER;
    ppoMerged->reset();
    // The wrapper is inside the try block, so impersonation ends with it, and a VelkorComException
    // from these calls leaves as its HRESULT. The provider's error text is dropped.
    try
    {
        const SetThreadTokenWrapper oImpersonation(m_hUserToken);
        std::string sResult;
        CVString sError;
        const HRESULT hr = poApi->MergeAndValidate(m_hProvider, poBase->GetXmlUtf8(),
                                                   poDelta->GetXmlUtf8(), eScope, sResult, sError);
        if (FAILED(hr))
            return hr;
        std::shared_ptr<PrintSchemaDom> poMerged = LoadText(sResult);
        if (!poMerged)
            return E_FAIL;
        *ppoMerged = std::move(poMerged);
        return S_OK;
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

HRESULT PrintTicketManager::CloseProvider()
{
    if (m_hProvider == nullptr)
        return S_OK;
    IPrintTicketProvider* poApi = IPrintTicketProvider::Get();
    const HRESULT hr = poApi != nullptr ? poApi->CloseProvider(m_hProvider) : S_OK;
    // Cleared even when closing failed, so the same handle is not closed twice.
    m_hProvider = nullptr;
    return hr;
}

HRESULT PrintTicketManager::GetTicket(EPrintTicketScope eScope, XpsFilterPrintTicket** ppoTicket)
{
    if (ppoTicket == nullptr)
        return E_POINTER;
    // On failure the caller's pointer is read, not written: null gives E_FAIL, anything else gives
    // the code itself, such as E_PENDING before Initialise. The caller must therefore set the
    // pointer before the call.
    const HRESULT hr = UpdateDefaultPTs(eScope);
    if (FAILED(hr))
        return *ppoTicket == nullptr ? E_FAIL : hr;
    *ppoTicket = nullptr;
    ScopeSlots* poSlots = Slots(eScope);
    if (poSlots == nullptr)
        return E_FAIL;
    if (m_bUsePrintTicketProvider && !poSlots->poMerged)
        return E_FAIL;
    try
    {
        // The object belongs to the slot and is initialised again by each call for the scope, so
        // pointers from earlier calls see the new state. Tickets of narrower scopes may still be
        // null here.
        poSlots->oFilterTicket.Initialize(
            eScope, m_poDefaultTicket, m_oJob.poTicket, m_oDocument.poTicket, m_oPage.poTicket,
            m_bUsePrintTicketProvider ? poSlots->poMerged : nullptr, m_sPrinterName, m_hUserToken);
    }
    catch (const VelkorComException& oError)
    {
        // A slot that holds XML but no print ticket (the root missing, code
        // 1, or its prefixes undeclared).
        return FAILED(oError.GetHresult()) ? oError.GetHresult() : E_FAIL;
    }
    *ppoTicket = &poSlots->oFilterTicket;
    return S_OK;
}

HRESULT PrintTicketManager::AddUpdatedPrintTicketToMap(IPartPrintTicket* poTicket)
{
    if (poTicket == nullptr)
        return E_POINTER;
    std::u16string sUri;
    // When the URI cannot be read, the ticket is still kept, under an empty URI, and the failure
    // is returned.
    const HRESULT hr = poTicket->GetUri(&sUri);
    if (FAILED(hr))
        sUri.clear();
    // The reference is taken only when the entry is new; a duplicate URI adds nothing, so the
    // destructor's one Release per entry balances.
    if (m_oUpdatedTickets.emplace(sUri, poTicket).second)
        poTicket->AddRef();
    return hr;
}

HRESULT PrintTicketManager::GetUpdatedPrintTicketFromMap(const CVString& sUri,
                                                         IPartPrintTicket** ppoTicket)
{
    if (ppoTicket == nullptr)
        return E_POINTER;
    const auto it = m_oUpdatedTickets.find(std::u16string(sUri.GetView()));
    *ppoTicket = it != m_oUpdatedTickets.end() ? it->second : nullptr;
    // S_FALSE passes a SUCCEEDED test, so callers must compare with S_OK or check the pointer. The
    // map keeps its reference; a caller that outlives the manager needs its own.
    return *ppoTicket != nullptr ? S_OK : S_FALSE;
}

HRESULT PrintTicketManager::GetDevmodeFromPrintTicketString(const char16_t* pszTicket,
                                                            ByteBuffer& oDevmode)
{
    oDevmode.clear();
    if (pszTicket == nullptr)
        return E_POINTER;
    return GetDevmodeFromPrintTicketString(CVString(pszTicket), oDevmode);
}

HRESULT PrintTicketManager::GetDevmodeFromPrintTicketString(const CVString& sTicket,
                                                            ByteBuffer& oDevmode)
{
    oDevmode.clear();
    return GetDevmodeFromTicketDom(PrintSchemaDom::LoadXml(sTicket), oDevmode);
}

HRESULT PrintTicketManager::GetDevmodeFromPrintTicketBytes(const BYTE* pbTicket,
                                                           std::size_t cbTicket,
                                                           ByteBuffer& oDevmode)
{
    oDevmode.clear();
    if (pbTicket == nullptr)
        return E_POINTER;
    return GetDevmodeFromTicketDom(PrintSchemaDom::Load(pbTicket, cbTicket), oDevmode);
}

HRESULT PrintTicketManager::GetDevmodeFromTicketDom(const std::shared_ptr<PrintSchemaDom>& poDom,
                                                    ByteBuffer& oDevmode)
{
    // "no ticket" ends here, as it does not parse; "<a/>" parses and gets S_FALSE from the
    // exception below instead. Unlike GetTicket, this method passes that success code on.
    if (!poDom)
        return S_FALSE;
    try
    {
        PrintTicketXmlDocument oTicket(poDom);
        return oTicket.GetDevmodeFromPrintTicket(oDevmode);
    }
    catch (const VelkorComException& oError)
    {
        // A document that is no print ticket gives the code of its binding:
        // S_FALSE for a missing root, a failure for undeclared prefixes.
        oDevmode.clear();
        return oError.GetHresult();
    }
}
