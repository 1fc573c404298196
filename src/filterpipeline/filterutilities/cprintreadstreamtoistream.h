// The pipeline's read stream presented as a seekable stream, and as a
// sequential stream, for readers that take those.
#pragma once

#include "filterpipeline/filterutilities/cunknown.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"

#include <atomic>

/// Holds a reference to the read stream; reads and seeks go to it, the size
/// is measured once (the position is kept), the times are those of
/// construction and of the last read. Writing and the other stream
/// operations answer E_NOTIMPL. Created with a count of 1.
class QDTICKET_API CPrintReadStreamToIStream final : public CUnknown<IStream>
{
public:
    /// Throws `VelkorComException` E_POINTER for a null stream.
    explicit CPrintReadStreamToIStream(IPrintReadStream* poStream);

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Seek(std::int64_t llMove, DWORD dwOrigin, std::uint64_t* pullNewPosition) override;
    HRESULT SetSize(std::uint64_t ullSize) override;
    HRESULT CopyTo(IStream* poTarget, std::uint64_t ullCount, std::uint64_t* pullRead,
                   std::uint64_t* pullWritten) override;
    HRESULT Commit(DWORD dwFlags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(std::uint64_t ullOffset, std::uint64_t ullCount, DWORD dwType) override;
    HRESULT UnlockRegion(std::uint64_t ullOffset, std::uint64_t ullCount, DWORD dwType) override;
    /// Name "PrintReadStream" (null with flag 1), type 2, the size, the three
    /// times, mode 0x20, locks 1, a zero class id.
    HRESULT Stat(STATSTG* poStat, DWORD dwFlags) override;
    HRESULT Clone(IStream** ppoClone) override;

private:
    ~CPrintReadStreamToIStream() override;

    IPrintReadStream* m_poStream;
    std::uint64_t m_ullSize = 0;  ///< 0 until measured
    FILETIME m_oModified;
    FILETIME m_oCreated;
    FILETIME m_oAccessed;
};

namespace pfp
{

/// The read stream as a sequential stream: reads only; a count of its own
/// starting at 1, the last `Release` releasing the read stream.
class QDTICKET_API PrintReadStreamToSeqStream final : public ISequentialStream
{
public:
    /// Takes a reference to `poStream` (not null).
    explicit PrintReadStreamToSeqStream(IPrintReadStream* poStream);

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;

private:
    ~PrintReadStreamToSeqStream() override;

    std::atomic<int> m_iReferences{1};
    IPrintReadStream* m_poStream;
};

}  // namespace pfp
