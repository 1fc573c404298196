// The UTF-8 form of a UTF-16 string and its writing to a print stream.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

/// Converts one bound string (not owned; it must outlive the object) to UTF-8
/// over its stored length; characters outside the basic plane become
/// four-byte sequences, unpaired surrogates U+FFFD. The buffer is owned by
/// the object, exactly as long as the conversion (no terminator), and freed
/// by the next `GetBuffer` or the destructor. A copy binds the same string and
/// starts without a buffer. Used on one thread.
class QDTICKET_API CWideToUTF8
{
public:
    /// Throws `VelkorComException` E_POINTER for a null string.
    explicit CWideToUTF8(const CVString* psSource);
    CWideToUTF8(const CWideToUTF8& oOther);
    CWideToUTF8& operator=(const CWideToUTF8& oOther);
    virtual ~CWideToUTF8();

    /// The converted bytes and their count: S_OK; E_POINTER for null outs,
    /// E_FAIL for an empty string.
    HRESULT GetBuffer(const BYTE** ppbBuffer, ULONG* pcbBuffer);
    /// Converts and writes through WriteBytes: its result, or the failure of
    /// the conversion; E_POINTER for a null stream.
    HRESULT WriteToPrintStream(IPrintWriteStream* poStream);
    /// One-shot form; throws E_POINTER for a null string.
    static HRESULT WriteToPrintStream(const CVString* psSource, IPrintWriteStream* poStream);

private:
    void FreeBuffer();

    const CVString* m_psSource;
    std::unique_ptr<BYTE[]> m_pbBuffer;
    ULONG m_cbBuffer = 0;
};
