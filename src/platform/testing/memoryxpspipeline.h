// An XPS print pipeline held in memory: the property bag, the manager
// control, the communicator, read and write streams, parts, pages,
// documents and the document provider and consumer, for tests and for hosts
// that run a filter without the print system.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform
{

/// The counted identity of the objects below: the count starts at 1;
/// `QueryInterface` answers IUnknown and the identifiers the object lists.
/// Not copyable.
template <typename Interface>
class MemoryXpsObject : public Interface
{
public:
    MemoryXpsObject() = default;
    MemoryXpsObject(const MemoryXpsObject&) = delete;
    MemoryXpsObject& operator=(const MemoryXpsObject&) = delete;

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        void* pv = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : Answer(riid);
        *ppvObject = pv;
        if (pv == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_iReferences); }
    ULONG Release() override
    {
        const int iCount = --m_iReferences;
        if (iCount == 0)
            delete this;
        return static_cast<ULONG>(iCount);
    }
    /// The current count (tests).
    int GetReferenceCount() const { return m_iReferences.load(); }

protected:
    ~MemoryXpsObject() override = default;
    /// The object as `riid`, or null.
    virtual void* Answer(const GUID& riid) = 0;

private:
    std::atomic<int> m_iReferences{1};
};

/// A read stream over bytes given at construction. A read may be limited to
/// `SetReadLimit` bytes, and a read that answers 0 bytes without the end of
/// the data can be asked for, to drive a reader's edge cases.
class QDPLATFORM_API MemoryReadStream final : public MemoryXpsObject<IPrintReadStream>
{
public:
    explicit MemoryReadStream(std::string sBytes);
    HRESULT Seek(std::int64_t llOffset, DWORD dwOrigin, std::uint64_t* pullPosition) override;
    HRESULT ReadBytes(void* pvBuffer, ULONG cbBuffer, ULONG* pcbRead, BOOL* pbEndOfFile) override;

    void SetReadLimit(ULONG cbLimit) { m_cbLimit = cbLimit; }
    /// The next read answers 0 bytes, S_OK and no end of file.
    void StallNextRead() { m_bStall = true; }
    void FailReadsWith(HRESULT hr) { m_hrFailure = hr; }

private:
    void* Answer(const GUID& riid) override;

    std::string m_sBytes;
    std::size_t m_iPosition = 0;
    ULONG m_cbLimit = 0xFFFFFFFF;
    bool m_bStall = false;
    HRESULT m_hrFailure = S_OK;
};

/// A write stream that keeps what is written; writes after `Close` fail.
class QDPLATFORM_API MemoryWriteStream final : public MemoryXpsObject<IPrintWriteStream>
{
public:
    MemoryWriteStream() = default;
    HRESULT WriteBytes(const void* pvBuffer, ULONG cbBuffer, ULONG* pcbWritten) override;
    void Close() override { m_bClosed = true; }

    const std::string& GetBytes() const { return m_sBytes; }
    bool IsClosed() const { return m_bClosed; }
    /// The number of WriteBytes calls that wrote something.
    int GetWriteCount() const { return m_iWrites; }
    void FailWritesWith(HRESULT hr) { m_hrFailure = hr; }

private:
    void* Answer(const GUID& riid) override;

    std::string m_sBytes;
    bool m_bClosed = false;
    int m_iWrites = 0;
    HRESULT m_hrFailure = S_OK;
};

/// A part of bytes named by a URI, answering one part interface (IPartBase,
/// and IPartPrintTicket, IPartFont or IPartImage by `riid`). Its bytes are
/// those given, or those written into `GetWriteStream` once it is closed.
class QDPLATFORM_API MemoryPart final : public MemoryXpsObject<IPartPrintTicket>
{
public:
    MemoryPart(std::u16string sUri, const GUID& riid, std::string sBytes = {});
    HRESULT GetUri(std::u16string* psUri) override;
    HRESULT GetStream(IPrintReadStream** ppoStream) override;

    /// The stream the part's bytes are written to (not a reference).
    MemoryWriteStream* GetWriteStream() const { return m_poWriteStream; }
    const GUID& GetPartIid() const { return m_oIid; }
    std::string GetBytes() const;

private:
    ~MemoryPart() override;
    void* Answer(const GUID& riid) override;

    std::u16string m_sUri;
    GUID m_oIid;
    std::string m_sBytes;
    MemoryWriteStream* m_poWriteStream;
};

/// A part that carries a print ticket: a fixed document sequence
/// (`Interface` IFixedDocumentSequence), a fixed document or a fixed page.
/// The ticket may be null; a reference is held.
template <typename Interface>
class MemoryTicketPart : public MemoryXpsObject<Interface>
{
public:
    MemoryTicketPart(const GUID& oIid, IPartPrintTicket* poTicket)
        : m_oIid(oIid), m_poTicket(poTicket)
    {
        if (m_poTicket != nullptr)
            m_poTicket->AddRef();
    }
    HRESULT GetPrintTicket(IPartPrintTicket** ppoTicket) override
    {
        if (ppoTicket == nullptr)
            return E_POINTER;
        *ppoTicket = m_poTicket;
        if (m_poTicket == nullptr)
            return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        m_poTicket->AddRef();
        return S_OK;
    }
    HRESULT SetPrintTicket(IPartPrintTicket* poTicket) override
    {
        if (poTicket != nullptr)
            poTicket->AddRef();
        if (m_poTicket != nullptr)
            m_poTicket->Release();
        m_poTicket = poTicket;
        ++m_iTicketsSet;
        return S_OK;
    }
    /// The ticket now set (not a reference); null when none.
    IPartPrintTicket* GetTicket() const { return m_poTicket; }
    int GetSetPrintTicketCount() const { return m_iTicketsSet; }

protected:
    ~MemoryTicketPart() override
    {
        if (m_poTicket != nullptr)
            m_poTicket->Release();
    }
    void* Answer(const GUID& riid) override
    {
        return riid == m_oIid ? static_cast<Interface*>(this) : nullptr;
    }

private:
    GUID m_oIid;
    IPartPrintTicket* m_poTicket;
    int m_iTicketsSet = 0;
};

class QDPLATFORM_API MemoryFixedDocumentSequence final
    : public MemoryTicketPart<IFixedDocumentSequence>
{
public:
    explicit MemoryFixedDocumentSequence(IPartPrintTicket* poTicket = nullptr)
        : MemoryTicketPart(IID_IFixedDocumentSequence, poTicket)
    {
    }
};

class QDPLATFORM_API MemoryFixedDocument final : public MemoryTicketPart<IFixedDocument>
{
public:
    explicit MemoryFixedDocument(IPartPrintTicket* poTicket = nullptr)
        : MemoryTicketPart(IID_IFixedDocument, poTicket)
    {
    }
};

/// A page with its ticket and its resource parts in the order attached.
class QDPLATFORM_API MemoryFixedPage final : public MemoryTicketPart<IFixedPage>
{
public:
    explicit MemoryFixedPage(IPartPrintTicket* poTicket = nullptr)
        : MemoryTicketPart(IID_IFixedPage, poTicket)
    {
    }
    HRESULT SetPagePart(IPartBase* poPart) override;
    HRESULT GetXpsPartIterator(IXpsPartIterator** ppoIterator) override;

    const std::vector<IPartBase*>& GetPageParts() const { return m_vpoParts; }
    int GetSetPagePartCount() const { return m_iPartsSet; }

private:
    ~MemoryFixedPage() override;

    std::vector<IPartBase*> m_vpoParts;
    int m_iPartsSet = 0;
};

/// The first part of an XPS document.
class QDPLATFORM_API MemoryXpsDocument final : public MemoryXpsObject<IXpsDocument>
{
private:
    void* Answer(const GUID& riid) override;
};

/// A part of a kind the filters do not know (answers IUnknown only).
class QDPLATFORM_API MemoryUnknownPart final : public MemoryXpsObject<IUnknown>
{
private:
    void* Answer(const GUID& riid) override;
};

/// Hands out the parts added, in order (each added part's reference is
/// handed over to the provider).
class QDPLATFORM_API MemoryDocumentProvider final : public MemoryXpsObject<IXpsDocumentProvider>
{
public:
    /// Takes the caller's reference.
    void AddPart(IUnknown* poPart) { m_vpoParts.push_back(poPart); }
    HRESULT GetXpsPart(IUnknown** ppoPart) override;
    void FailAfter(std::size_t nParts, HRESULT hr)
    {
        m_nFailAfter = nParts;
        m_hrFailure = hr;
    }

private:
    ~MemoryDocumentProvider() override;
    void* Answer(const GUID& riid) override;

    std::vector<IUnknown*> m_vpoParts;
    std::size_t m_nNext = 0;
    std::size_t m_nFailAfter = SIZE_MAX;
    HRESULT m_hrFailure = S_OK;
};

/// Records what a filter sends, in order, as (kind, object) with the kinds
/// "unknown", "document", "sequence", "fixeddocument", "page", and the new
/// parts it asks for.
class QDPLATFORM_API MemoryDocumentConsumer final : public MemoryXpsObject<IXpsDocumentConsumer>
{
public:
    struct Sent
    {
        std::string sKind;
        IUnknown* poPart;  ///< a reference held by the consumer; null when sent null
    };

    HRESULT SendXpsUnknown(IUnknown* poUnknown) override;
    HRESULT SendXpsDocument(IXpsDocument* poDocument) override;
    HRESULT SendFixedDocumentSequence(IFixedDocumentSequence* poSequence) override;
    HRESULT SendFixedDocument(IFixedDocument* poDocument) override;
    HRESULT SendFixedPage(IFixedPage* poPage) override;
    HRESULT CloseSender() override;
    /// Makes a `MemoryPart` (the URI must be absolute: "/" first, no ".."
    /// segment, E_INVALIDARG otherwise).
    HRESULT GetNewEmptyPart(const std::u16string& sUri, const GUID& riid, void** ppvNewObject,
                            IPrintWriteStream** ppoWriteStream) override;

    const std::vector<Sent>& GetSent() const { return m_voSent; }
    /// The parts made so far (references held by the consumer).
    const std::vector<MemoryPart*>& GetNewParts() const { return m_vpoNewParts; }
    bool IsClosed() const { return m_bClosed; }

private:
    ~MemoryDocumentConsumer() override;
    void* Answer(const GUID& riid) override;
    HRESULT Record(const char* pszKind, IUnknown* poPart);

    std::vector<Sent> m_voSent;
    std::vector<MemoryPart*> m_vpoNewParts;
    bool m_bClosed = false;
};

/// Named values; GetProperty copies, adding a reference to an IUnknown.
class QDPLATFORM_API MemoryPropertyBag final : public MemoryXpsObject<IPrintPipelinePropertyBag>
{
public:
    HRESULT AddProperty(const WCHAR* pszName, const VARIANT* poValue) override;
    HRESULT GetProperty(const WCHAR* pszName, VARIANT* poValue) override;
    BOOL DeleteProperty(const WCHAR* pszName) override;

    // Shorthands.
    void SetString(const WCHAR* pszName, const std::u16string& sValue);
    void SetHandle(const WCHAR* pszName, void* pvValue);
    void SetUInt32(const WCHAR* pszName, DWORD dwValue);
    /// Takes a reference of its own.
    void SetUnknown(const WCHAR* pszName, IUnknown* poValue);
    /// How often each name was asked for.
    int GetReadCount(const std::u16string& sName) const;

private:
    ~MemoryPropertyBag() override;
    void* Answer(const GUID& riid) override;

    std::map<std::u16string, VARIANT> m_oValues;
    std::map<std::u16string, int> m_oReads;
};

/// Records the shutdown requests and finish reports of a filter.
class QDPLATFORM_API MemoryManagerControl final
    : public MemoryXpsObject<IPrintPipelineManagerControl>
{
public:
    HRESULT RequestShutdown(HRESULT hrReason, IUnknown* poReason) override;
    HRESULT FilterFinished() override;

    const std::vector<HRESULT>& GetShutdownRequests() const { return m_vhrShutdowns; }
    int GetFinishedCount() const { return m_iFinished.load(); }

private:
    void* Answer(const GUID& riid) override;

    std::vector<HRESULT> m_vhrShutdowns;
    std::atomic<int> m_iFinished{0};
};

/// Gives the reader and writer set (either may be null: the request then
/// fails with E_FAIL), each asked for the interface the filter wants through
/// `QueryInterface` of the iid set by `SetReaderIid` and `SetWriterIid`.
class QDPLATFORM_API MemoryCommunicator final : public MemoryXpsObject<IInterFilterCommunicator>
{
public:
    /// Takes references of its own.
    MemoryCommunicator(IUnknown* poReader, const GUID& oReaderIid, IUnknown* poWriter,
                       const GUID& oWriterIid);
    HRESULT RequestReader(void** ppvReader) override;
    HRESULT RequestWriter(void** ppvWriter) override;

private:
    ~MemoryCommunicator() override;
    void* Answer(const GUID& riid) override;

    IUnknown* m_poReader;
    GUID m_oReaderIid;
    IUnknown* m_poWriter;
    GUID m_oWriterIid;
};

/// A per-user ticket object: a read stream factory over bytes.
class QDPLATFORM_API MemoryReadStreamFactory final : public MemoryXpsObject<IPrintReadStreamFactory>
{
public:
    explicit MemoryReadStreamFactory(std::string sBytes) : m_sBytes(std::move(sBytes)) {}
    HRESULT GetStream(IPrintReadStream** ppoStream) override;

private:
    void* Answer(const GUID& riid) override;

    std::string m_sBytes;
};

}  // namespace platform
