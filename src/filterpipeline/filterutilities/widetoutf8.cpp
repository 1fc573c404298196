// UTF-8 conversion and writing of a bound string.
#include "filterpipeline/filterutilities/widetoutf8.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstring>
#include <new>

// Converts a string to UTF-8, into a buffer the converter owns or on into a print stream. It only
// points at the source, which must outlive it, and each GetBuffer call encodes the text as it then
// stands. The pointer handed out lasts until the next GetBuffer or write, an assignment, or the
// end of the converter. A null source is refused here, so the other methods use it unchecked.
CWideToUTF8::CWideToUTF8(const CVString* psSource) : m_psSource(psSource)
{
    if (psSource == nullptr)
        QD_THROW_COM(E_POINTER);
}

// Copies the binding but not the buffer, so two converters never own the same bytes.
CWideToUTF8::CWideToUTF8(const CWideToUTF8& oOther) : m_psSource(oOther.m_psSource) {}

CWideToUTF8& CWideToUTF8::operator=(const CWideToUTF8& oOther)
{
    if (this != &oOther)
    {
        FreeBuffer();
        m_psSource = oOther.m_psSource;
    }
    return *this;
}

CWideToUTF8::~CWideToUTF8() = default;

void CWideToUTF8::FreeBuffer()
{
    m_pbBuffer.reset();
    m_cbBuffer = 0;
}

HRESULT CWideToUTF8::GetBuffer(const BYTE** ppbBuffer, ULONG* pcbBuffer)
{
    if (ppbBuffer == nullptr || pcbBuffer == nullptr)
        return E_POINTER;
    // Happens before the source is examined, so a failed call also ends the life of the previous
    // buffer; the caller's two outputs then stay as they were.
    FreeBuffer();
    if (m_psSource->IsEmpty())
        return E_FAIL;
    const ByteBuffer oUtf8 = VelkorUtilities::UTF8_Encode(
        m_psSource->GetString(), static_cast<DWORD>(m_psSource->GetLength()));
    if (oUtf8.empty())
        return E_FAIL;
    m_pbBuffer.reset(new (std::nothrow) BYTE[oUtf8.size()]);
    if (!m_pbBuffer)
        return E_OUTOFMEMORY;
    std::memcpy(m_pbBuffer.get(), oUtf8.data(), oUtf8.size());
    m_cbBuffer = static_cast<ULONG>(oUtf8.size());
    *ppbBuffer = m_pbBuffer.get();
    *pcbBuffer = m_cbBuffer;
    return S_OK;
}

HRESULT CWideToUTF8::WriteToPrintStream(IPrintWriteStream* poStream)
{
    if (poStream == nullptr)
        return E_POINTER;
    try
    {
        const BYTE* pbBuffer = nullptr;
        ULONG cbBuffer = 0;
        const HRESULT hr = GetBuffer(&pbBuffer, &cbBuffer);
        if (FAILED(hr))
            return hr;
        ULONG cbWritten = 0;
        return poStream->WriteBytes(pbBuffer, cbBuffer, &cbWritten);
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

HRESULT CWideToUTF8::WriteToPrintStream(const CVString* psSource, IPrintWriteStream* poStream)
{
    // Stands outside a try block: a null psSource leaves as an exception, while a null stream is
    // returned as E_POINTER.
    CWideToUTF8 oConverter(psSource);
    return oConverter.WriteToPrintStream(poStream);
}
