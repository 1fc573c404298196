// The COM-style interfaces through which the print system's XPS filter
// pipeline and its XML reader meet the print filters: the counted identity,
// byte streams, and the SAX content events. The system's own stand-ins;
// implementations live with the code that provides them.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>

/// The counted identity every interface below starts with.
class IUnknown
{
public:
    /// The object as the interface `riid` with a reference added, or
    /// E_NOINTERFACE (and null); E_POINTER for a null out-pointer.
    virtual HRESULT QueryInterface(const GUID& riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    /// The new count; the object deletes itself at 0.
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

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

/// The print ticket part of an XPS document part.
class IPartPrintTicket : public IUnknown
{
public:
    /// The part's name in the package.
    virtual HRESULT GetUri(std::u16string* psUri) = 0;
    /// A read stream over the ticket's XML (a reference for the caller).
    virtual HRESULT GetStream(IPrintReadStream** ppoStream) = 0;
};

/// A part of an XPS document that may carry a print ticket: its ticket (a
/// reference for the caller), or HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when it
/// carries none.
class IXpsPartWithPrintTicket : public IUnknown
{
public:
    virtual HRESULT GetPrintTicket(IPartPrintTicket** ppoTicket) = 0;
};

class IFixedDocumentSequence : public IXpsPartWithPrintTicket
{
};

class IFixedDocument : public IXpsPartWithPrintTicket
{
};

class IFixedPage : public IXpsPartWithPrintTicket
{
};

// Interface identifiers of this system.
inline constexpr GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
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
