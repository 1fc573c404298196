// Stream adapters over the pipeline's read stream.
#include "filterpipeline/filterutilities/cprintreadstreamtoistream.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

#include <chrono>
#include <cstring>
#include <new>

namespace
{

constexpr DWORD kStatNoName = 1;
constexpr DWORD kStreamType = 2;
constexpr DWORD kModeShareExclusive = 0x20;
constexpr DWORD kSeekFromStart = 0;
constexpr DWORD kSeekFromCurrent = 1;
constexpr DWORD kSeekFromEnd = 2;

FILETIME Now()
{
    // 100-ns intervals between 1601-01-01 and 1970-01-01.
    constexpr std::uint64_t kEpochDifference = 116444736000000000ULL;
    const auto oSince1970 = std::chrono::system_clock::now().time_since_epoch();
    const std::uint64_t ullTicks =
        kEpochDifference +
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(oSince1970).count() / 100);
    return FILETIME{static_cast<DWORD>(ullTicks), static_cast<DWORD>(ullTicks >> 32)};
}

HRESULT ReadFrom(IPrintReadStream* poStream, void* pv, ULONG cb, ULONG* pcbRead)
{
    BOOL bEndOfFile = FALSE;  // the pipeline's end-of-file flag is not passed on
    return poStream->ReadBytes(pv, cb, pcbRead, &bEndOfFile);
}

}  // namespace

CPrintReadStreamToIStream::CPrintReadStreamToIStream(IPrintReadStream* poStream)
    : CUnknown<IStream>(IID_IStream), m_poStream(poStream)
{
    if (poStream == nullptr)
        QD_THROW_COM(E_POINTER);
    m_poStream->AddRef();
    m_oModified = m_oCreated = m_oAccessed = Now();
}

CPrintReadStreamToIStream::~CPrintReadStreamToIStream()
{
    m_poStream->Release();
}

HRESULT CPrintReadStreamToIStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    if (pv == nullptr || pcbRead == nullptr)
        return E_POINTER;
    m_oAccessed = Now();
    if (cb == 0)
    {
        *pcbRead = 0;
        return S_OK;
    }
    return ReadFrom(m_poStream, pv, cb, pcbRead);
}

HRESULT CPrintReadStreamToIStream::Seek(std::int64_t llMove, DWORD dwOrigin,
                                        std::uint64_t* pullNewPosition)
{
    std::uint64_t ullPosition = 0;
    const HRESULT hr = m_poStream->Seek(llMove, dwOrigin, &ullPosition);
    if (SUCCEEDED(hr) && pullNewPosition != nullptr)
        *pullNewPosition = ullPosition;
    return hr;
}

HRESULT CPrintReadStreamToIStream::Stat(STATSTG* poStat, DWORD dwFlags)
{
    if (poStat == nullptr)
        return E_POINTER;
    if (m_ullSize == 0)
    {
        std::uint64_t ullCurrent = 0;
        HRESULT hr = m_poStream->Seek(0, kSeekFromCurrent, &ullCurrent);
        if (FAILED(hr))
            return hr;
        std::uint64_t ullSize = 0;
        hr = m_poStream->Seek(0, kSeekFromEnd, &ullSize);
        if (FAILED(hr))
            return hr;
        hr = m_poStream->Seek(static_cast<std::int64_t>(ullCurrent), kSeekFromStart, nullptr);
        if (FAILED(hr))
            return hr;
        m_ullSize = ullSize;
    }
    std::memset(poStat, 0, sizeof *poStat);
    if ((dwFlags & kStatNoName) == 0)
    {
        static constexpr char16_t s_szName[] = u"PrintReadStream";
        poStat->pwcsName = new (std::nothrow) WCHAR[std::size(s_szName)];
        if (poStat->pwcsName == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(poStat->pwcsName, s_szName, sizeof s_szName);
    }
    poStat->type = kStreamType;
    poStat->cbSize = m_ullSize;
    poStat->mtime = m_oModified;
    poStat->ctime = m_oCreated;
    poStat->atime = m_oAccessed;
    poStat->grfMode = kModeShareExclusive;
    poStat->grfLocksSupported = 1;
    return S_OK;
}

HRESULT CPrintReadStreamToIStream::Write(const void*, ULONG, ULONG*)
{
    return E_NOTIMPL;
}

HRESULT CPrintReadStreamToIStream::SetSize(std::uint64_t)
{
    return E_NOTIMPL;
}

HRESULT CPrintReadStreamToIStream::CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*)
{
    return E_NOTIMPL;
}

HRESULT CPrintReadStreamToIStream::Commit(DWORD)
{
    return E_NOTIMPL;
}

HRESULT CPrintReadStreamToIStream::Revert()
{
    return E_NOTIMPL;
}

HRESULT CPrintReadStreamToIStream::LockRegion(std::uint64_t, std::uint64_t, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CPrintReadStreamToIStream::UnlockRegion(std::uint64_t, std::uint64_t, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CPrintReadStreamToIStream::Clone(IStream**)
{
    return E_NOTIMPL;
}

namespace pfp
{

PrintReadStreamToSeqStream::PrintReadStreamToSeqStream(IPrintReadStream* poStream)
    : m_poStream(poStream)
{
    m_poStream->AddRef();
}

PrintReadStreamToSeqStream::~PrintReadStreamToSeqStream()
{
    m_poStream->Release();
}

HRESULT PrintReadStreamToSeqStream::QueryInterface(const GUID& riid, void** ppvObject)
{
    if (ppvObject == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISequentialStream)
    {
        *ppvObject = static_cast<ISequentialStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG PrintReadStreamToSeqStream::AddRef()
{
    return static_cast<ULONG>(++m_iReferences);
}

ULONG PrintReadStreamToSeqStream::Release()
{
    const int iCount = --m_iReferences;
    if (iCount == 0)
        delete this;
    return static_cast<ULONG>(iCount);
}

HRESULT PrintReadStreamToSeqStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    ULONG cbRead = 0;
    const HRESULT hr = ReadFrom(m_poStream, pv, cb, &cbRead);
    if (pcbRead != nullptr)
        *pcbRead = cbRead;
    return hr;
}

HRESULT PrintReadStreamToSeqStream::Write(const void*, ULONG, ULONG*)
{
    return E_NOTIMPL;
}

}  // namespace pfp
