// The in-memory XPS pipeline objects.
#include "platform/testing/memoryxpspipeline.h"

#include <algorithm>
#include <cstring>

namespace platform
{

// Read and write streams.

MemoryReadStream::MemoryReadStream(std::string sBytes) : m_sBytes(std::move(sBytes)) {}

// Accepts origin 0 (start), 1 (current position) or 2 (end); another origin, or a target before
// the start, gives E_INVALIDARG and leaves the position alone. A target past the end is accepted,
// and ReadBytes then finds nothing left. With 10 bytes, origin 2 and offset -4 move to position 6.
HRESULT MemoryReadStream::Seek(std::int64_t llOffset, DWORD dwOrigin, std::uint64_t* pullPosition)
{
    std::int64_t llBase = 0;
    if (dwOrigin == 1)
        llBase = static_cast<std::int64_t>(m_iPosition);
    else if (dwOrigin == 2)
        llBase = static_cast<std::int64_t>(m_sBytes.size());
    else if (dwOrigin != 0)
        return E_INVALIDARG;
    const std::int64_t llTarget = llBase + llOffset;
    if (llTarget < 0)
        return E_INVALIDARG;
    m_iPosition = static_cast<std::size_t>(llTarget);
    if (pullPosition != nullptr)
        *pullPosition = m_iPosition;
    return S_OK;
}

// Copies the least of three amounts: what is left, what the buffer holds and m_cbLimit. The end is
// reported together with the last bytes, not by a further empty read: 10 bytes under a limit of 4
// come as 4, 4 and 2, with *pbEndOfFile TRUE on the third call.
HRESULT MemoryReadStream::ReadBytes(void* pvBuffer, ULONG cbBuffer, ULONG* pcbRead,
                                    BOOL* pbEndOfFile)
{
    if (pvBuffer == nullptr || pcbRead == nullptr || pbEndOfFile == nullptr)
        return E_POINTER;
    *pcbRead = 0;
    *pbEndOfFile = FALSE;
    // Tested before the stall, so a set failure does not use the stall up.
    if (FAILED(m_hrFailure))
        return m_hrFailure;
    // A stall lasts for one call: S_OK with no bytes and no end-of-file. A reader must therefore
    // not take zero bytes alone as the end.
    if (m_bStall)
    {
        m_bStall = false;
        return S_OK;
    }
    // The comparison keeps the unsigned subtraction from wrapping when Seek has moved past the
    // end.
    const std::size_t cbLeft = m_iPosition < m_sBytes.size() ? m_sBytes.size() - m_iPosition : 0;
    const std::size_t cb = std::min<std::size_t>({cbLeft, cbBuffer, m_cbLimit});
    if (cb > 0)
        std::memcpy(pvBuffer, m_sBytes.data() + m_iPosition, cb);
    m_iPosition += cb;
    *pcbRead = static_cast<ULONG>(cb);
    *pbEndOfFile = m_iPosition >= m_sBytes.size() ? TRUE : FALSE;
    return S_OK;
}

void* MemoryReadStream::Answer(const GUID& riid)
{
    return riid == IID_IPrintReadStream ? static_cast<IPrintReadStream*>(this) : nullptr;
}

// Appends the whole buffer or nothing. *pcbWritten is zeroed first, so the error returns below
// leave it at 0; callers that do not want the count may pass null.
HRESULT MemoryWriteStream::WriteBytes(const void* pvBuffer, ULONG cbBuffer, ULONG* pcbWritten)
{
    if (pcbWritten != nullptr)
        *pcbWritten = 0;
    if (FAILED(m_hrFailure))
        return m_hrFailure;
    if (m_bClosed)
        return E_FAIL;
    // An empty write may come with a null buffer. It succeeds but is not counted in m_iWrites.
    if (cbBuffer > 0 && pvBuffer == nullptr)
        return E_POINTER;
    if (cbBuffer > 0)
    {
        m_sBytes.append(static_cast<const char*>(pvBuffer), cbBuffer);
        ++m_iWrites;
    }
    if (pcbWritten != nullptr)
        *pcbWritten = cbBuffer;
    return S_OK;
}

void* MemoryWriteStream::Answer(const GUID& riid)
{
    return riid == IID_IPrintWriteStream ? static_cast<IPrintWriteStream*>(this) : nullptr;
}

// Parts.

MemoryPart::MemoryPart(std::u16string sUri, const GUID& riid, std::string sBytes)
    : m_sUri(std::move(sUri)),
      m_oIid(riid),
      m_sBytes(std::move(sBytes)),
      m_poWriteStream(new MemoryWriteStream())
{
}

MemoryPart::~MemoryPart()
{
    // Drops the part's own reference. A caller that took one through GetNewEmptyPart can keep
    // using the stream after the part is gone.
    m_poWriteStream->Release();
}

HRESULT MemoryPart::GetUri(std::u16string* psUri)
{
    if (psUri == nullptr)
        return E_POINTER;
    *psUri = m_sUri;
    return S_OK;
}

// Builds a new stream from the bytes as they are now, so readers do not share a position and later
// writes do not reach a stream already handed out. The caller owns the returned reference.
HRESULT MemoryPart::GetStream(IPrintReadStream** ppoStream)
{
    if (ppoStream == nullptr)
        return E_POINTER;
    *ppoStream = new MemoryReadStream(GetBytes());
    return S_OK;
}

// Written content counts once the write stream is closed; until then the bytes given at
// construction are returned. Closing without a write therefore yields empty content, even if the
// part started with some.
std::string MemoryPart::GetBytes() const
{
    return m_poWriteStream->IsClosed() ? m_poWriteStream->GetBytes() : m_sBytes;
}

void* MemoryPart::Answer(const GUID& riid)
{
    // Besides the common part id, the id given at construction is answered, which lets one class
    // serve for different kinds of part.
    if (riid == IID_IPartBase || riid == m_oIid)
        return static_cast<IPartPrintTicket*>(this);
    return nullptr;
}

// Pages.

MemoryFixedPage::~MemoryFixedPage()
{
    for (IPartBase* poPart : m_vpoParts)
        poPart->Release();
}

HRESULT MemoryFixedPage::SetPagePart(IPartBase* poPart)
{
    if (poPart == nullptr)
        return E_POINTER;
    // Counts repeated calls with the same part too, so this number can exceed the size of
    // m_vpoParts.
    ++m_iPartsSet;
    // Duplicates are found by pointer, not by URI. A part is held once and so referenced once,
    // which matches the single Release in the destructor.
    if (std::find(m_vpoParts.begin(), m_vpoParts.end(), poPart) != m_vpoParts.end())
        return S_OK;
    poPart->AddRef();
    m_vpoParts.push_back(poPart);
    return S_OK;
}

namespace
{

/// Walks a snapshot of the page's parts, holding a reference to each.
class MemoryPartIterator final : public MemoryXpsObject<IXpsPartIterator>
{
public:
    explicit MemoryPartIterator(const std::vector<IPartBase*>& vpoParts) : m_vpoParts(vpoParts)
    {
        // The copied vector holds bare pointers. These references keep the parts alive even if the
        // page is destroyed before the iterator.
        for (IPartBase* poPart : m_vpoParts)
            poPart->AddRef();
    }
    void Reset() override { m_nCurrent = 0; }
    HRESULT Current(std::u16string* psUri, IPartBase** ppoPart) override
    {
        if (psUri == nullptr || ppoPart == nullptr)
            return E_POINTER;
        // Past the last part, or with no parts at all, the outputs are left untouched.
        if (m_nCurrent >= m_vpoParts.size())
            return E_FAIL;
        *ppoPart = m_vpoParts[m_nCurrent];
        (*ppoPart)->AddRef();
        return m_vpoParts[m_nCurrent]->GetUri(psUri);
    }
    BOOL IsDone() override { return m_nCurrent >= m_vpoParts.size() ? TRUE : FALSE; }
    void Next() override
    {
        // Stops at the end, so extra calls do no harm and IsDone stays TRUE until Reset.
        if (m_nCurrent < m_vpoParts.size())
            ++m_nCurrent;
    }

private:
    // Private, so an iterator cannot live on the stack or be deleted through this type; its life
    // is governed by its reference count.
    ~MemoryPartIterator() override
    {
        for (IPartBase* poPart : m_vpoParts)
            poPart->Release();
    }
    void* Answer(const GUID& riid) override
    {
        return riid == IID_IXpsPartIterator ? static_cast<IXpsPartIterator*>(this) : nullptr;
    }

    std::vector<IPartBase*> m_vpoParts;
    std::size_t m_nCurrent = 0;
};

}  // namespace

// Parts set on the page after this call do not show up in the iterator, which works on its own
// copy of the list.
HRESULT MemoryFixedPage::GetXpsPartIterator(IXpsPartIterator** ppoIterator)
{
    if (ppoIterator == nullptr)
        return E_POINTER;
    *ppoIterator = new MemoryPartIterator(m_vpoParts);
    return S_OK;
}

void* MemoryXpsDocument::Answer(const GUID& riid)
{
    return riid == IID_IXpsDocument ? static_cast<IXpsDocument*>(this) : nullptr;
}

// Claims no interface for any id, which gives tests a part that the code under test cannot
// recognise.
void* MemoryUnknownPart::Answer(const GUID& /*riid*/)
{
    return nullptr;
}

// Provider and consumer.

MemoryDocumentProvider::~MemoryDocumentProvider()
{
    for (IUnknown* poPart : m_vpoParts)
        poPart->Release();
}

// Hands out the parts in order, with a reference for the caller. The end is S_FALSE with a null
// part; since that is a success code, FAILED() does not detect it.
HRESULT MemoryDocumentProvider::GetXpsPart(IUnknown** ppoPart)
{
    if (ppoPart == nullptr)
        return E_POINTER;
    *ppoPart = nullptr;
    // Tested before the end of the list, so a failure can also take the place of the end: with 2
    // parts and m_nFailAfter 2, the third call returns m_hrFailure instead of S_FALSE. m_nNext
    // does not advance here, so further calls meet the same test.
    if (m_nNext >= m_nFailAfter)
        return m_hrFailure;
    if (m_nNext >= m_vpoParts.size())
        return S_FALSE;
    *ppoPart = m_vpoParts[m_nNext++];
    (*ppoPart)->AddRef();
    return S_OK;
}

void* MemoryDocumentProvider::Answer(const GUID& riid)
{
    return riid == IID_IXpsDocumentProvider ? static_cast<IXpsDocumentProvider*>(this) : nullptr;
}

MemoryDocumentConsumer::~MemoryDocumentConsumer()
{
    // A null part can be in the record, because Record accepts one.
    for (const Sent& oSent : m_voSent)
        if (oSent.poPart != nullptr)
            oSent.poPart->Release();
    for (MemoryPart* poPart : m_vpoNewParts)
        poPart->Release();
}

// Shared by the Send methods: keeps the order of sending and holds a reference, so tests can
// inspect a part after its sender released it. Once CloseSender has run, a send fails and leaves
// no entry.
HRESULT MemoryDocumentConsumer::Record(const char* pszKind, IUnknown* poPart)
{
    if (m_bClosed)
        return E_FAIL;
    if (poPart != nullptr)
        poPart->AddRef();
    m_voSent.push_back({pszKind, poPart});
    return S_OK;
}

HRESULT MemoryDocumentConsumer::SendXpsUnknown(IUnknown* poUnknown)
{
    return Record("unknown", poUnknown);
}

HRESULT MemoryDocumentConsumer::SendXpsDocument(IXpsDocument* poDocument)
{
    return Record("document", poDocument);
}

HRESULT MemoryDocumentConsumer::SendFixedDocumentSequence(IFixedDocumentSequence* poSequence)
{
    return Record("sequence", poSequence);
}

HRESULT MemoryDocumentConsumer::SendFixedDocument(IFixedDocument* poDocument)
{
    return Record("fixeddocument", poDocument);
}

HRESULT MemoryDocumentConsumer::SendFixedPage(IFixedPage* poPage)
{
    return Record("page", poPage);
}

HRESULT MemoryDocumentConsumer::CloseSender()
{
    m_bClosed = true;
    return S_OK;
}

HRESULT MemoryDocumentConsumer::GetNewEmptyPart(const std::u16string& sUri, const GUID& riid,
                                                void** ppvNewObject,
                                                IPrintWriteStream** ppoWriteStream)
{
    if (ppvNewObject == nullptr || ppoWriteStream == nullptr)
        return E_POINTER;
    *ppvNewObject = nullptr;
    *ppoWriteStream = nullptr;
    // The name must start with a slash and have no ".." segment: "/a/../b" and "/a/.." are
    // refused, "/a/..b" passes. The size test keeps size() - 3 from wrapping on short names.
    if (sUri.empty() || sUri.front() != u'/' || sUri.find(u"/../") != std::u16string::npos ||
        (sUri.size() >= 3 && sUri.compare(sUri.size() - 3, 3, u"/..") == 0))
        return E_INVALIDARG;
    auto* poPart = new MemoryPart(sUri, riid);
    const HRESULT hr = poPart->QueryInterface(riid, ppvNewObject);
    if (FAILED(hr))
    {
        // The part is not in m_vpoNewParts yet, so its creation reference has to be dropped here.
        poPart->Release();
        return hr;
    }
    // The part keeps its own reference to the stream; this one belongs to the caller.
    poPart->GetWriteStream()->AddRef();
    *ppoWriteStream = poPart->GetWriteStream();
    // The creation reference passes to the list and is released in the destructor. The caller's
    // reference is the one from QueryInterface.
    m_vpoNewParts.push_back(poPart);
    return S_OK;
}

void* MemoryDocumentConsumer::Answer(const GUID& riid)
{
    return riid == IID_IXpsDocumentConsumer ? static_cast<IXpsDocumentConsumer*>(this) : nullptr;
}

// Property bag, manager control, communicator, stream factory.

MemoryPropertyBag::~MemoryPropertyBag()
{
    for (auto& oEntry : m_oValues)
        VariantClear(&oEntry.second);
}

// Adds a property or replaces the one of that name. Clearing the old value first releases an
// interface it may hold, and the bag then takes its own reference to a new VT_UNKNOWN value.
HRESULT MemoryPropertyBag::AddProperty(const WCHAR* pszName, const VARIANT* poValue)
{
    if (pszName == nullptr || poValue == nullptr)
        return E_POINTER;
    VARIANT& oStored = m_oValues[pszName];
    VariantClear(&oStored);
    oStored = *poValue;
    if (oStored.vt == VT_UNKNOWN && oStored.punkVal != nullptr)
        oStored.punkVal->AddRef();
    return S_OK;
}

HRESULT MemoryPropertyBag::GetProperty(const WCHAR* pszName, VARIANT* poValue)
{
    if (pszName == nullptr || poValue == nullptr)
        return E_POINTER;
    // Counted before the lookup, so asking for a property that does not exist is counted as well.
    ++m_oReads[pszName];
    const auto it = m_oValues.find(pszName);
    if (it == m_oValues.end())
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    *poValue = it->second;
    // The caller gets its own reference and must release it, for instance with VariantClear.
    if (poValue->vt == VT_UNKNOWN && poValue->punkVal != nullptr)
        poValue->punkVal->AddRef();
    return S_OK;
}

BOOL MemoryPropertyBag::DeleteProperty(const WCHAR* pszName)
{
    if (pszName == nullptr)
        return FALSE;
    const auto it = m_oValues.find(pszName);
    if (it == m_oValues.end())
        return FALSE;
    // Releases a held interface before the entry goes. The read count of the name stays.
    VariantClear(&it->second);
    m_oValues.erase(it);
    return TRUE;
}

void MemoryPropertyBag::SetString(const WCHAR* pszName, const std::u16string& sValue)
{
    VARIANT oValue;
    oValue.vt = VT_BSTR;
    oValue.bstrVal = sValue;
    AddProperty(pszName, &oValue);
}

// Stores the bare pointer as VT_BYREF. The bag takes no ownership, so the target must outlive its
// use by readers.
void MemoryPropertyBag::SetHandle(const WCHAR* pszName, void* pvValue)
{
    VARIANT oValue;
    oValue.vt = VT_BYREF;
    oValue.byref = pvValue;
    AddProperty(pszName, &oValue);
}

void MemoryPropertyBag::SetUInt32(const WCHAR* pszName, DWORD dwValue)
{
    VARIANT oValue;
    oValue.vt = VT_UI4;
    oValue.ulVal = dwValue;
    AddProperty(pszName, &oValue);
}

void MemoryPropertyBag::SetUnknown(const WCHAR* pszName, IUnknown* poValue)
{
    VARIANT oValue;
    oValue.vt = VT_UNKNOWN;
    // Borrowed from the caller: AddProperty takes the bag's reference, and the local variant is
    // not cleared, so the caller's count is unaffected.
    oValue.punkVal = poValue;
    AddProperty(pszName, &oValue);
}

int MemoryPropertyBag::GetReadCount(const std::u16string& sName) const
{
    const auto it = m_oReads.find(sName);
    // Looks up with find, so asking about a name that was never read adds no entry.
    return it == m_oReads.end() ? 0 : it->second;
}

void* MemoryPropertyBag::Answer(const GUID& riid)
{
    return riid == IID_IPrintPipelinePropertyBag ? static_cast<IPrintPipelinePropertyBag*>(this)
                                                 : nullptr;
}

// Records the reason codes in order of arrival and shuts nothing down; repeated requests stay
// visible to a test.
HRESULT MemoryManagerControl::RequestShutdown(HRESULT hrReason, IUnknown* /*poReason*/)
{
    m_vhrShutdowns.push_back(hrReason);
    return S_OK;
}

HRESULT MemoryManagerControl::FilterFinished()
{
    ++m_iFinished;
    return S_OK;
}

void* MemoryManagerControl::Answer(const GUID& riid)
{
    return riid == IID_IPrintPipelineManagerControl
               ? static_cast<IPrintPipelineManagerControl*>(this)
               : nullptr;
}

// Either end may be null, for a filter that has only a reader or only a writer; requesting the
// absent end gives E_FAIL.
MemoryCommunicator::MemoryCommunicator(IUnknown* poReader, const GUID& oReaderIid,
                                       IUnknown* poWriter, const GUID& oWriterIid)
    : m_poReader(poReader), m_oReaderIid(oReaderIid), m_poWriter(poWriter), m_oWriterIid(oWriterIid)
{
    if (m_poReader != nullptr)
        m_poReader->AddRef();
    if (m_poWriter != nullptr)
        m_poWriter->AddRef();
}

MemoryCommunicator::~MemoryCommunicator()
{
    if (m_poReader != nullptr)
        m_poReader->Release();
    if (m_poWriter != nullptr)
        m_poWriter->Release();
}

HRESULT MemoryCommunicator::RequestReader(void** ppvReader)
{
    if (ppvReader == nullptr)
        return E_POINTER;
    *ppvReader = nullptr;
    // Asks for the interface id fixed at construction, so the void pointer is of that interface.
    // QueryInterface supplies the caller's reference.
    return m_poReader == nullptr ? E_FAIL : m_poReader->QueryInterface(m_oReaderIid, ppvReader);
}

HRESULT MemoryCommunicator::RequestWriter(void** ppvWriter)
{
    if (ppvWriter == nullptr)
        return E_POINTER;
    *ppvWriter = nullptr;
    return m_poWriter == nullptr ? E_FAIL : m_poWriter->QueryInterface(m_oWriterIid, ppvWriter);
}

void* MemoryCommunicator::Answer(const GUID& riid)
{
    return riid == IID_IInterFilterCommunicator ? static_cast<IInterFilterCommunicator*>(this)
                                                : nullptr;
}

// Successive calls give separate streams over the same bytes, so reading one does not advance
// another.
HRESULT MemoryReadStreamFactory::GetStream(IPrintReadStream** ppoStream)
{
    if (ppoStream == nullptr)
        return E_POINTER;
    *ppoStream = new MemoryReadStream(m_sBytes);
    return S_OK;
}

void* MemoryReadStreamFactory::Answer(const GUID& riid)
{
    return riid == IID_IPrintReadStreamFactory ? static_cast<IPrintReadStreamFactory*>(this)
                                               : nullptr;
}

}  // namespace platform
