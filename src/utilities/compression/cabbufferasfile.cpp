// CabBufferAsFile: reads, writes and seeks over bytes in memory.
#include "utilities/compression/cabbufferasfile.h"

#include "utilities/compression/cabopenbufferasfileinstance.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/codepageconversion.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace
{

// Buffer handles start far above any descriptor or disk-file handle.
constexpr std::int64_t kFirstBufferHandle = 0x40000000;

// The process's locally unique identifiers: a counter that starts at a random
// value, so names of temporary files differ between processes too.
std::uint64_t AllocateLocallyUniqueId()
{
    // The random value is shifted up by 20 bits, so processes that draw different values start at
    // least 1,048,576 numbers apart. The static is initialised once, and the atomic step gives
    // concurrent callers different numbers.
    static std::atomic<std::uint64_t> s_ullNext{
        (static_cast<std::uint64_t>(std::random_device()()) << 20) | 1};
    return s_ullNext.fetch_add(1);
}

}  // namespace

// m_fGrowable and m_poBuffer keep their defaults, false and null, which is what makes WriteCabFile
// and GetWriteBuffer refuse this file.
CabBufferAsFile::CabBufferAsFile(const CVString& sFullName, const BYTE* pb, std::int32_t cb)
    : CabAbstractFile(sFullName), m_pbReadOnly(pb), m_lCapacity(cb), m_lDataLength(cb)
{
}

// Bytes already in the caller's buffer count as data: they can be read at once, and writes from
// position 0 overwrite them instead of appending.
CabBufferAsFile::CabBufferAsFile(const CVString& sFullName, ByteBuffer& oBuffer)
    : CabAbstractFile(sFullName),
      m_fGrowable(true),
      m_poBuffer(&oBuffer),
      m_lCapacity(static_cast<std::int32_t>(oBuffer.size())),
      m_lDataLength(static_cast<std::int32_t>(oBuffer.size()))
{
}

// m_poBuffer points at a member of this same object, so it holds only while the object stays where
// it is.
CabBufferAsFile::CabBufferAsFile(const CVString& sFullName, CVString* psSharedErrorText)
    : CabAbstractFile(sFullName), m_fGrowable(true), m_poBuffer(&m_oOwnBuffer)
{
    SetSharedErrorText(psSharedErrorText);
}

CabBufferAsFile::~CabBufferAsFile() = default;

std::int64_t CabBufferAsFile::GetNextHandle()
{
    static std::atomic<std::int64_t> s_llLast{kFirstBufferHandle};
    // fetch_add returns the value before the addition, so the first handle is 0x40000001.
    return s_llLast.fetch_add(1) + 1;
}

// The cast gives null both for a handle without an open instance and for an instance of another
// type, so either one throws instead of yielding an error code. The position lives in the
// instance: two openings of one file move independently but share its bytes and lengths.
CabOpenBufferAsFileInstance& CabBufferAsFile::GetInstance(std::int64_t llHandle) const
{
    auto* poInstance = dynamic_cast<CabOpenBufferAsFileInstance*>(FindOpenInstance(llHandle));
    if (poInstance == nullptr)
        QD_THROW(ExceptionFileOperationCompression);
    return *poInstance;
}

std::int32_t CabBufferAsFile::ReadCabFile(std::int64_t llHandle, void* pv, std::uint32_t cb,
                                          int& /*iError*/)
{
    CabOpenBufferAsFileInstance& oInstance = GetInstance(llHandle);
    const std::int32_t lPosition = oInstance.GetPosition();
    // A seek may leave the position past the end; reading there is not an error but gives 0 bytes
    // and leaves the position alone.
    if (lPosition >= m_lDataLength)
        return 0;
    // The minimum is taken in 64 bits, so a huge cb cannot turn negative. With 4 bytes of data,
    // position 3 and cb 8, the result is 1.
    const auto cbRead = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(m_lDataLength) - lPosition, cb));
    const BYTE* pbData = m_pbReadOnly != nullptr ? m_pbReadOnly : m_poBuffer->data();
    std::memcpy(pv, pbData + lPosition, static_cast<std::size_t>(cbRead));
    oInstance.SetPosition(lPosition + cbRead);
    return cbRead;
}

std::int32_t CabBufferAsFile::WriteCabFile(std::int64_t llHandle, const void* pv, std::uint32_t cb,
                                           int& iError)
{
    CabOpenBufferAsFileInstance& oInstance = GetInstance(llHandle);
    // Read-only bytes are never written, not even within their length.
    if (!m_fGrowable || m_poBuffer == nullptr)
    {
        iError = EACCES;
        return -1;
    }
    // The sum is 64-bit so that it cannot wrap before it is compared. The limit applies to where
    // the write ends, not to its size: with limit 10 and position 8, 2 bytes pass and 3 fail.
    // These checks precede every change, so a refused write leaves bytes, position and lengths as
    // they were.
    const std::int64_t llEnd = static_cast<std::int64_t>(oInstance.GetPosition()) + cb;
    if (llEnd > 0x7FFFFFFF || (m_llWriteLimit >= 0 && llEnd > m_llWriteLimit))
    {
        iError = EFBIG;
        AppendErrorText(CVString::Format(
            u"CabBufferAsFile::WriteCabFile(0x%I64x, %lu bytes): the write would pass the "
            u"file's limit! ",
            llHandle, cb));
        return -1;
    }
    const auto* pbSource = static_cast<const BYTE*>(pv);
    const std::size_t uPosition = static_cast<std::size_t>(oInstance.GetPosition());
    if (llEnd > m_lCapacity)
    {
        m_lCapacity = static_cast<std::int32_t>(llEnd);
        if (uPosition == m_poBuffer->size())
        {
            // Appending, as expansions do: no zero bytes written first.
            m_poBuffer->insert(m_poBuffer->end(), pbSource, pbSource + cb);
            // The bytes are already in place, so the copy below must be skipped. This is why the
            // return value is worked out from llEnd and not from cb.
            cb = 0;
        }
        else
        {
            // The write overlaps the end or starts beyond it. With 5 bytes held, one byte written
            // at position 7 resizes the buffer to 8; positions 5 and 6 become zeros and the copy
            // below fills position 7.
            m_poBuffer->resize(static_cast<std::size_t>(llEnd));
        }
    }
    if (cb > 0)
        std::memcpy(m_poBuffer->data() + uPosition, pbSource, cb);
    oInstance.SetPosition(static_cast<std::int32_t>(llEnd));
    m_lDataLength = static_cast<std::int32_t>(llEnd);
    // Room from GetWriteBuffer that was never committed can leave the buffer longer than the
    // capacity; the surplus is cut off here.
    if (m_poBuffer->size() > static_cast<std::size_t>(m_lCapacity))
        m_poBuffer->resize(static_cast<std::size_t>(m_lCapacity));
    return static_cast<std::int32_t>(llEnd - static_cast<std::int64_t>(uPosition));
}

const void* CabBufferAsFile::GetReadBuffer(std::int64_t llHandle, std::uint32_t cb)
{
    CabOpenBufferAsFileInstance& oInstance = GetInstance(llHandle);
    const std::int32_t lPosition = oInstance.GetPosition();
    // Unlike ReadCabFile, this gives no partial result. The position has not moved yet, so the
    // caller can still read the remaining bytes with ReadCabFile.
    if (static_cast<std::int64_t>(lPosition) + cb > m_lDataLength)
        return nullptr;
    const BYTE* pbData = m_pbReadOnly != nullptr ? m_pbReadOnly : m_poBuffer->data();
    oInstance.SetPosition(lPosition + static_cast<std::int32_t>(cb));
    return pbData + lPosition;
}

void* CabBufferAsFile::GetWriteBuffer(std::int64_t llHandle, std::uint32_t cb)
{
    CabOpenBufferAsFileInstance& oInstance = GetInstance(llHandle);
    const std::int64_t llEnd = static_cast<std::int64_t>(oInstance.GetPosition()) + cb;
    if (!m_fGrowable || m_poBuffer == nullptr || llEnd > 0x7FFFFFFF ||
        (m_llWriteLimit >= 0 && llEnd > m_llWriteLimit))
        return nullptr;
    // CommitWriteBuffer needs this length to tell added room from bytes that were there before.
    // There is one such value per file, so a room must be committed before the next is asked for,
    // even through another handle. Position and data length stay put until then.
    m_cbSizeBeforeRoom = m_poBuffer->size();
    if (static_cast<std::size_t>(llEnd) > m_poBuffer->size())
        m_poBuffer->resize(static_cast<std::size_t>(llEnd));
    return m_poBuffer->data() + oInstance.GetPosition();
}

// Call this only after GetWriteBuffer returned room on the same handle, with cbUsed no larger than
// that room and the position unmoved in between. With 5 bytes held and room for 100 at position 5,
// the buffer is 105 long; committing 20 cuts it to 25.
std::int32_t CabBufferAsFile::CommitWriteBuffer(std::int64_t llHandle, std::uint32_t cbUsed,
                                                int& /*iError*/)
{
    CabOpenBufferAsFileInstance& oInstance = GetInstance(llHandle);
    const std::int64_t llEnd = static_cast<std::int64_t>(oInstance.GetPosition()) + cbUsed;
    // What the room added beyond the bytes kept goes again.
    const std::size_t cbKeep = std::max(m_cbSizeBeforeRoom, static_cast<std::size_t>(llEnd));
    if (m_poBuffer->size() > cbKeep)
        m_poBuffer->resize(cbKeep);
    // Nothing was kept: the room is already gone, and position and data length stay as if it had
    // never been asked for.
    if (cbUsed == 0)
        return 0;
    oInstance.SetPosition(static_cast<std::int32_t>(llEnd));
    m_lDataLength = static_cast<std::int32_t>(llEnd);
    if (llEnd > m_lCapacity)
        m_lCapacity = static_cast<std::int32_t>(llEnd);
    return static_cast<std::int32_t>(cbUsed);
}

std::int32_t CabBufferAsFile::SeekCabFile(std::int64_t llHandle, std::int32_t lOffset, int iOrigin,
                                          int& iError)
{
    CabOpenBufferAsFileInstance& oInstance = GetInstance(llHandle);
    std::int64_t llPosition = -1;
    switch (iOrigin)
    {
        case 0:
            llPosition = lOffset;
            break;
        case 1:
            llPosition = static_cast<std::int64_t>(oInstance.GetPosition()) + lOffset;
            break;
        case 2:
            // The end is the capacity, not the data length. With capacity 20, offset -4 gives 16.
            llPosition = static_cast<std::int64_t>(m_lCapacity) + lOffset;
            break;
        default:
            break;
    }
    // An unknown origin arrives here with llPosition still -1 and fails like a negative result. A
    // position past the end is accepted; a later write there fills the gap.
    if (llPosition < 0 || llPosition > 0x7FFFFFFF)
    {
        iError = EBADF;
        AppendErrorText(CVString::Format(
            u"CabBufferAsFile::SeekCabFile(0x%p, %ld, 0x%x): illegal seek position results! ",
            reinterpret_cast<const void*>(static_cast<std::intptr_t>(llHandle)), lOffset, iOrigin));
        return -1;
    }
    oInstance.SetPosition(static_cast<std::int32_t>(llPosition));
    return static_cast<std::int32_t>(llPosition);
}

int CabBufferAsFile::DeleteCabFile(int& /*iError*/)
{
    return 0;
}

std::unique_ptr<CabAbstractFile> CabBufferAsFile::GetTempCabFile(char* pszBuffer, int cbBuffer)
{
    const std::uint64_t ullId = AllocateLocallyUniqueId();
    const CVString sName = CVString::Format(u"cbaf0x%x0x%x", static_cast<DWORD>(ullId),
                                            static_cast<LONG>(ullId >> 32));
    const std::string sAnsi = CodePageConversion::Utf16ToAnsi(sName.GetView());
    // The comparison is >= because the terminating null needs a place too: a 20-character name
    // takes a buffer of 21.
    if (pszBuffer == nullptr || cbBuffer <= 0 || sAnsi.size() >= static_cast<std::size_t>(cbBuffer))
    {
        AppendErrorText(CVString::Format(
            u"CabBufferAsFile::GetTempCabFile(): Failed to copy the temporary file name ('%s', "
            u"size=%ld) into the buffer (size=%ld)! %s ",
            sName, sName.GetLength(), cbBuffer, u"The buffer is too small."));
        return nullptr;
    }
    std::memcpy(pszBuffer, sAnsi.c_str(), sAnsi.size() + 1);
    // The temporary file appends its failures to the same text as this one, so that text must
    // outlive both.
    CVString* psShared = GetSharedErrorText();
    return std::make_unique<CabBufferAsFile>(sName, psShared);
}

std::int64_t CabBufferAsFile::GetOpenInfo(WORD& wDate, WORD& wTime, WORD& wAttributes, int& iError)
{
    wDate = 0;
    wTime = 0;
    wAttributes = 0;
    return OpenCabFile(0, 0, iError);
}

std::unique_ptr<CabAbstractOpenFileInstance> CabBufferAsFile::DoOpenCabFile(int /*iFlags*/,
                                                                            int /*iMode*/,
                                                                            int& iError)
{
    // Of the three constructors, only the read-only one given a null pointer leads here. The
    // failure is reported as an instance with handle -1, not as a null pointer.
    if (m_poBuffer == nullptr && m_pbReadOnly == nullptr)
    {
        iError = ENOENT;
        AppendErrorText(
            u"CabBufferAsFile::DoOpenCabFile(): There's no buffer specified to serve as the "
            u"pseudo-file (all possible buffer pointers are NULL)! ");
        return std::make_unique<CabOpenBufferAsFileInstance>(-1, 0);
    }
    return std::make_unique<CabOpenBufferAsFileInstance>(GetNextHandle(), 0);
}

// An opening holds nothing to release; the bytes stay with the file or its caller and can be
// opened again.
int CabBufferAsFile::DoCloseCabFile(std::int64_t /*llHandle*/, int& /*iError*/)
{
    return 0;
}
