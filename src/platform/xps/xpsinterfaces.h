// The COM-style interfaces through which the print system's XPS filter
// pipeline and its XML reader meet the print filters: byte streams, parts and
// the SAX content events, over the counted identity of platform/com. The
// system's own stand-ins; implementations live with the code that provides
// them.
#pragma once

#include "platform/com/unknown.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>

/// A stream that bytes are read from and written to in order.
class ISequentialStream : public IUnknown
{
public:
    /// Reads up to `cb` bytes; `*pcbRead` (when given) gets the count; S_FALSE
    /// at the end.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    /// Writes `cb` bytes; `*pcbWritten` (when given) gets the count.
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

/// The pipeline's write stream of one part or of the output.
class IPrintWriteStream : public IUnknown
{
public:
    virtual HRESULT WriteBytes(const void* pvBuffer, ULONG cbBuffer, ULONG* pcbWritten) = 0;
    virtual void Close() = 0;
};

/// The state of a stream as `IStream::Stat` reports it.
struct STATSTG
{
    WCHAR* pwcsName;  ///< allocated with new[] for the caller, who deletes it; null when not asked
    DWORD type;       ///< 2 for a stream
    std::uint64_t cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    GUID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

/// A seekable byte stream, as XML readers load from.
class IStream : public ISequentialStream
{
public:
    /// Moves to `llMove` from `dwOrigin` (0 start, 1 current, 2 end).
    virtual HRESULT Seek(std::int64_t llMove, DWORD dwOrigin, std::uint64_t* pullNewPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t ullSize) = 0;
    virtual HRESULT CopyTo(IStream* poTarget, std::uint64_t ullCount, std::uint64_t* pullRead,
                           std::uint64_t* pullWritten) = 0;
    virtual HRESULT Commit(DWORD dwFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(std::uint64_t ullOffset, std::uint64_t ullCount, DWORD dwType) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t ullOffset, std::uint64_t ullCount, DWORD dwType) = 0;
    /// The stream's state; flag 1 leaves the name out.
    virtual HRESULT Stat(STATSTG* poStat, DWORD dwFlags) = 0;
    virtual HRESULT Clone(IStream** ppoClone) = 0;
};

class ISAXAttributes;
class ISAXLocator;

/// The content events of the SAX reader, in document order. Texts are
/// UTF-16 with their length in characters and need not be terminated.
class ISAXContentHandler : public IUnknown
{
public:
    virtual HRESULT putDocumentLocator(ISAXLocator* poLocator) = 0;
    virtual HRESULT startDocument() = 0;
    virtual HRESULT endDocument() = 0;
    virtual HRESULT startPrefixMapping(const WCHAR* pwchPrefix, int cchPrefix, const WCHAR* pwchUri,
                                       int cchUri) = 0;
    virtual HRESULT endPrefixMapping(const WCHAR* pwchPrefix, int cchPrefix) = 0;
    virtual HRESULT startElement(const WCHAR* pwchNamespaceUri, int cchNamespaceUri,
                                 const WCHAR* pwchLocalName, int cchLocalName,
                                 const WCHAR* pwchQName, int cchQName,
                                 ISAXAttributes* poAttributes) = 0;
    virtual HRESULT endElement(const WCHAR* pwchNamespaceUri, int cchNamespaceUri,
                               const WCHAR* pwchLocalName, int cchLocalName, const WCHAR* pwchQName,
                               int cchQName) = 0;
    virtual HRESULT characters(const WCHAR* pwchChars, int cchChars) = 0;
    virtual HRESULT ignorableWhitespace(const WCHAR* pwchChars, int cchChars) = 0;
    virtual HRESULT processingInstruction(const WCHAR* pwchTarget, int cchTarget,
                                          const WCHAR* pwchData, int cchData) = 0;
    virtual HRESULT skippedEntity(const WCHAR* pwchName, int cchName) = 0;
};

/// The pipeline's read stream of one part or of the spooled input.
class IPrintReadStream : public IUnknown
{
public:
    /// Moves to `llOffset` from `dwOrigin` (0 start, 1 current, 2 end);
    /// `*pullPosition` (when given) gets the new position.
    virtual HRESULT Seek(std::int64_t llOffset, DWORD dwOrigin, std::uint64_t* pullPosition) = 0;
    /// Reads up to `cbBuffer` bytes; `*pbEndOfFile` becomes TRUE at the end.
    virtual HRESULT ReadBytes(void* pvBuffer, ULONG cbBuffer, ULONG* pcbRead,
                              BOOL* pbEndOfFile) = 0;
};

/// A part of an XPS package that holds bytes: a print ticket, a font, an
/// image or any other resource.
class IPartBase : public IUnknown
{
public:
    /// The part's name in the package.
    virtual HRESULT GetUri(std::u16string* psUri) = 0;
    /// A read stream over the part's bytes (a reference for the caller).
    virtual HRESULT GetStream(IPrintReadStream** ppoStream) = 0;
};

/// The print ticket part of an XPS document part.
class IPartPrintTicket : public IPartBase
{
};

/// The resource parts a page refers to.
class IPartFont : public IPartBase
{
};

class IPartImage : public IPartBase
{
};

/// A part of an XPS document that may carry a print ticket: its ticket (a
/// reference for the caller), or HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when it
/// carries none.
class IXpsPartWithPrintTicket : public IUnknown
{
public:
    virtual HRESULT GetPrintTicket(IPartPrintTicket** ppoTicket) = 0;
    /// Makes `poTicket` the part's ticket (a reference is taken; null removes
    /// it).
    virtual HRESULT SetPrintTicket(IPartPrintTicket* poTicket) = 0;
};

/// The first part of an XPS document; it carries nothing the filters read.
class IXpsDocument : public IUnknown
{
};

class IFixedDocumentSequence : public IXpsPartWithPrintTicket
{
};

class IFixedDocument : public IXpsPartWithPrintTicket
{
};

/// Walks the resource parts of a page in the order they were attached.
class IXpsPartIterator : public IUnknown
{
public:
    virtual void Reset() = 0;
    /// The current part's URI and the part (a reference for the caller).
    virtual HRESULT Current(std::u16string* psUri, IPartBase** ppoPart) = 0;
    virtual BOOL IsDone() = 0;
    virtual void Next() = 0;
};

class IFixedPage : public IXpsPartWithPrintTicket
{
public:
    /// Attaches a resource part to the page (a reference is taken); a part
    /// already attached stays once.
    virtual HRESULT SetPagePart(IPartBase* poPart) = 0;
    /// An iterator over the page's resource parts (a reference for the caller).
    virtual HRESULT GetXpsPartIterator(IXpsPartIterator** ppoIterator) = 0;
};

/// Hands a filter the parts of an XPS document one after the other: S_OK and
/// a part (a reference for the caller), or S_FALSE and null when no part is
/// left.
class IXpsDocumentProvider : public IUnknown
{
public:
    virtual HRESULT GetXpsPart(IUnknown** ppoPart) = 0;
};

/// Takes the parts a filter sends on, in order, and makes new parts.
class IXpsDocumentConsumer : public IUnknown
{
public:
    virtual HRESULT SendXpsUnknown(IUnknown* poUnknown) = 0;
    virtual HRESULT SendXpsDocument(IXpsDocument* poDocument) = 0;
    virtual HRESULT SendFixedDocumentSequence(IFixedDocumentSequence* poSequence) = 0;
    virtual HRESULT SendFixedDocument(IFixedDocument* poDocument) = 0;
    virtual HRESULT SendFixedPage(IFixedPage* poPage) = 0;
    /// Ends the sending side; nothing may be sent afterwards.
    virtual HRESULT CloseSender() = 0;
    /// A new empty part named `sUri` answering `riid` and the stream its
    /// bytes go to (references for the caller).
    virtual HRESULT GetNewEmptyPart(const std::u16string& sUri, const GUID& riid,
                                    void** ppvNewObject, IPrintWriteStream** ppoWriteStream) = 0;
};

/// A value of the pipeline's property bag. `vt` says which member holds it;
/// a `punkVal` handed out holds a reference for the receiver (`VariantClear`
/// releases it).
struct VARIANT
{
    WORD vt = 0;
    DWORD ulVal = 0;              ///< VT_UI4
    void* byref = nullptr;        ///< VT_BYREF: handles and other pointer-sized values
    std::u16string bstrVal;       ///< VT_BSTR
    IUnknown* punkVal = nullptr;  ///< VT_UNKNOWN
};
inline constexpr WORD VT_EMPTY = 0;
inline constexpr WORD VT_BSTR = 8;
inline constexpr WORD VT_UNKNOWN = 13;
inline constexpr WORD VT_UI4 = 19;
inline constexpr WORD VT_BYREF = 0x4000;

/// Releases what the value holds and makes it empty.
inline void VariantClear(VARIANT* poValue)
{
    if (poValue == nullptr)
        return;
    if (poValue->vt == VT_UNKNOWN && poValue->punkVal != nullptr)
        poValue->punkVal->Release();
    *poValue = VARIANT{};
}

/// The named values the pipeline gives its filters ("PrinterName",
/// "PrinterHandle", "PrintJobId", "UserSecurityToken", "PerUserPrintTicket",
/// "PrintOutputFileName").
class IPrintPipelinePropertyBag : public IUnknown
{
public:
    /// Adds or replaces the value (a reference is taken on an IUnknown).
    virtual HRESULT AddProperty(const WCHAR* pszName, const VARIANT* poValue) = 0;
    /// A copy of the value; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a name
    /// that is not there, E_POINTER for null arguments.
    virtual HRESULT GetProperty(const WCHAR* pszName, VARIANT* poValue) = 0;
    virtual BOOL DeleteProperty(const WCHAR* pszName) = 0;
};

/// What a filter tells the pipeline about its end.
class IPrintPipelineManagerControl : public IUnknown
{
public:
    /// Asks the pipeline to stop the job with `hrReason`.
    virtual HRESULT RequestShutdown(HRESULT hrReason, IUnknown* poReason) = 0;
    /// The filter has done its work.
    virtual HRESULT FilterFinished() = 0;
};

/// The filter's ends of the pipeline: the object it reads from and the one it
/// writes to (references for the caller), each asked for the interface the
/// filter works with.
class IInterFilterCommunicator : public IUnknown
{
public:
    virtual HRESULT RequestReader(void** ppvReader) = 0;
    virtual HRESULT RequestWriter(void** ppvWriter) = 0;
};

/// A filter as the pipeline drives it: initialised once, then started on the
/// filter's own thread; shut down at any time.
class IPrintPipelineFilter : public IUnknown
{
public:
    virtual HRESULT InitializeFilter(IInterFilterCommunicator* poCommunicator,
                                     IPrintPipelinePropertyBag* poPropertyBag,
                                     IPrintPipelineManagerControl* poManagerControl) = 0;
    virtual HRESULT ShutdownOperation() = 0;
    virtual HRESULT StartOperation() = 0;
};

/// Gives a read stream over the object's bytes (the per-user ticket).
class IPrintReadStreamFactory : public IUnknown
{
public:
    virtual HRESULT GetStream(IPrintReadStream** ppoStream) = 0;
};

// Interface identifiers of this system.
inline constexpr GUID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3A}};
inline constexpr GUID IID_ISAXContentHandler = {
    0x1545CDFA, 0x9E4E, 0x4497, {0xA8, 0xA4, 0x2B, 0xF7, 0xD0, 0x11, 0x2C, 0x44}};
inline constexpr GUID IID_IPrintReadStream = {
    0x4D47A67C, 0x66CC, 0x4430, {0x85, 0x0E, 0xDA, 0xF4, 0x66, 0xFE, 0x54, 0x36}};
inline constexpr GUID IID_IPartPrintTicket = {
    0x4A0F50F6, 0xF9A2, 0x41F0, {0x99, 0xE7, 0x5A, 0xE9, 0x55, 0xBE, 0x8E, 0x9E}};
inline constexpr GUID IID_IStream = {
    0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IPrintWriteStream = {
    0x65BB7F1B, 0x371E, 0x4571, {0x8A, 0xC7, 0x91, 0x2F, 0x51, 0x0C, 0x1A, 0x38}};
inline constexpr GUID IID_IPartBase = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x01}};
inline constexpr GUID IID_IPartFont = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x02}};
inline constexpr GUID IID_IPartImage = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x03}};
inline constexpr GUID IID_IXpsDocument = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x04}};
inline constexpr GUID IID_IFixedDocumentSequence = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x05}};
inline constexpr GUID IID_IFixedDocument = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x06}};
inline constexpr GUID IID_IFixedPage = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x07}};
inline constexpr GUID IID_IXpsPartIterator = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x08}};
inline constexpr GUID IID_IXpsDocumentProvider = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x09}};
inline constexpr GUID IID_IXpsDocumentConsumer = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x0A}};
inline constexpr GUID IID_IPrintPipelinePropertyBag = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x0B}};
inline constexpr GUID IID_IPrintPipelineManagerControl = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x0C}};
inline constexpr GUID IID_IInterFilterCommunicator = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x0D}};
inline constexpr GUID IID_IPrintPipelineFilter = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x0E}};
inline constexpr GUID IID_IPrintReadStreamFactory = {
    0x3C2B7D10, 0x51A4, 0x4E6B, {0x9A, 0x01, 0x6F, 0x2D, 0x11, 0x80, 0x4B, 0x0F}};

namespace platform
{

// Concurrency models of CoInitializeEx (the flag 0x2 chooses the apartment).
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

/// The kinds of apartment CoGetApartmentType answers (the system's numbers).
inline constexpr int APTTYPE_STA = 0;
inline constexpr int APTTYPE_MTA = 1;
/// The qualifier of an apartment that is what it says.
inline constexpr int APTTYPEQUALIFIER_NONE = 0;

/// The thread's apartment was entered with the other concurrency model.
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106);
/// The thread has entered no apartment.
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

/// Makes the calling thread enter an apartment of the model `dwCoInit` asks
/// for (single-threaded with COINIT_APARTMENTTHREADED, else multithreaded):
/// S_OK the first time, S_FALSE when it is already in one of that model (each
/// success needs its `CoUninitialize`); RPC_E_CHANGED_MODE, nothing changed,
/// when it is in one of the other model. The state is the thread's own; no
/// object here depends on apartments, the state only keeps the calls paired.
QDPLATFORM_API HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
/// Ends one successful CoInitializeEx of the thread; the thread leaves its
/// apartment with the last. Nothing when it has none.
QDPLATFORM_API void CoUninitialize();
/// How many successful `CoInitializeEx` calls the thread has not ended.
QDPLATFORM_API int GetApartmentDepth();
/// The calling thread's apartment: APTTYPE_STA or APTTYPE_MTA and
/// APTTYPEQUALIFIER_NONE; CO_E_NOTINITIALIZED (outputs unchanged) when it is
/// in none, E_INVALIDARG for a null output.
QDPLATFORM_API HRESULT CoGetApartmentType(int* piType, int* piQualifier);

}  // namespace platform
