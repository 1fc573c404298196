// CompressedBuffer: the footer rules and the state's life.
#include "utilities/compression/compressedbuffer.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstring>

namespace
{

// Reads four bytes, most significant first, so 00 00 01 2C gives 300 and FF FF FF FF gives -1.
// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int. The caller makes sure that four bytes are there.
std::int32_t GetBigEndian(const BYTE* pb)
{
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(pb[0]) << 24) | (static_cast<std::uint32_t>(pb[1]) << 16) |
        (static_cast<std::uint32_t>(pb[2]) << 8) | static_cast<std::uint32_t>(pb[3]));
}

// Writes what GetBigEndian reads back. The value is shifted as unsigned, so a parameter of -1
// becomes FF FF FF FF.
void AppendBigEndian(ByteBuffer& oOut, std::int32_t iValue)
{
    const auto uValue = static_cast<std::uint32_t>(iValue);
    oOut.push_back(static_cast<BYTE>(uValue >> 24));
    oOut.push_back(static_cast<BYTE>(uValue >> 16));
    oOut.push_back(static_cast<BYTE>(uValue >> 8));
    oOut.push_back(static_cast<BYTE>(uValue));
}

// A zlib stream begins with CMF and FLG: compression method 8 (deflate),
// a window of at most 2^15, and a check that makes CMF*256+FLG a multiple of 31.
bool StartsLikeZlib(const ByteBuffer& oData)
{
    // The size test comes first, so shorter data is never indexed. 78 9C passes: the low half of
    // 78 is 8, the high half is 7, and 0x789C is 30876, or 31 * 996. A cabinet's 'M' (0x4D)
    // already fails on its low half, 13.
    return oData.size() >= 2 && (oData[0] & 0x0F) == 8 && (oData[0] >> 4) <= 7 &&
           ((oData[0] << 8) | oData[1]) % 31 == 0;
}

}  // namespace

CompressedBuffer::CompressedBuffer(CompressionFormatEnum eFormat, int iParameter)
    : m_iParameter(iParameter), m_eFormat(eFormat)
{
    // AddFooterInfo appends to the state, which is still empty here. Having a footer from the
    // start is what lets the other methods subtract its 13 bytes without a test.
    m_oState.reserve(GetSizeOfFooterInfo());
    AddFooterInfo(0, m_iParameter, m_eFormat);
}

CompressedBuffer::CompressedBuffer(const CompressedBuffer& oOther) = default;

CompressedBuffer& CompressedBuffer::operator=(const CompressedBuffer& oOther)
{
    if (this != &oOther)
    {
        // The state is the only member whose copy allocates, so it goes first: if that throws, the
        // three numbers still have their earlier values.
        m_oState = oOther.m_oState;
        m_iUncompressedSize = oOther.m_iUncompressedSize;
        m_iParameter = oOther.m_iParameter;
        m_eFormat = oOther.m_eFormat;
    }
    return *this;
}

CompressedBuffer::~CompressedBuffer() = default;

void CompressedBuffer::Dump() const {}

void CompressedBuffer::Store(const ByteBuffer& oData)
{
    // Tested before the cast, which would cut a length of 0x100000001 down to 1.
    if (oData.size() > 0x7FFFFFFFull)
        QD_THROW(ExceptionCompression);
    Store(oData.data(), static_cast<DWORD>(oData.size()));
}

void CompressedBuffer::Store(const BYTE* pbData, DWORD dwLength)
{
    // The footer and m_iUncompressedSize keep the length as a signed 32-bit number; anything
    // longer would turn negative.
    if (dwLength > 0x7FFFFFFFu)
        QD_THROW(ExceptionCompression);
    if (dwLength != 0)
    {
        // Compression goes to a local buffer, so an exception from CompressData leaves the earlier
        // state and its footer whole.
        ByteBuffer oState;
        CompressData(pbData, dwLength, oState, m_iParameter);
        m_oState.swap(oState);
        AddFooterInfo(static_cast<int>(dwLength), m_iParameter, m_eFormat);
        m_iUncompressedSize = static_cast<int>(dwLength);
    }
    else
    {
        // The footer is appended, so the old state must go first. CompressData is not called for
        // empty input, and ExpandState knows this footer-only form.
        m_oState.clear();
        AddFooterInfo(0, m_iParameter, m_eFormat);
        m_iUncompressedSize = 0;
    }
    Dump();
}

void CompressedBuffer::CheckRecordedSize(std::int64_t iUncompressedSize, std::size_t cbCompressed)
{
    // Four compressed bytes allow at most 4 * 1032 = 4128 bytes, and no compressed bytes allow
    // only a size of 0. The product is taken in 64 bits, as 32 would overflow from about 2 MiB of
    // data.
    if (iUncompressedSize < 0 || iUncompressedSize > kMaxUncompressedSize ||
        iUncompressedSize > kMaxExpansionRatio * static_cast<std::int64_t>(cbCompressed))
        QD_THROW(ExceptionCompression);
}

void CompressedBuffer::GetOriginalData(ByteBuffer& oOut) const
{
    Dump();
    ExpandState(m_oState, m_iUncompressedSize, oOut);
}

void CompressedBuffer::ExpandState(const ByteBuffer& oState, int iUncompressedSize,
                                   ByteBuffer& oOut) const
{
    // Unsigned subtraction: the state must hold at least the 13 footer bytes.
    const std::size_t cbData = oState.size() - GetSizeOfFooterInfo();
    // Both must be zero. A size of 0 over real data goes on to the expansion, and a size without
    // data fails in CheckRecordedSize.
    if (iUncompressedSize == 0 && cbData == 0)
    {
        oOut.clear();
        return;
    }
    CheckRecordedSize(iUncompressedSize, cbData);
    // The whole state goes to the expansion: the cabinet reader stops at the
    // cabinet's own length, before the footer.
    ByteBuffer oExpanded;
    UncompressData(oState, iUncompressedSize, oExpanded);
    // UncompressData limits the output from above only; this catches data that ends short of its
    // recorded size.
    if (oExpanded.size() != static_cast<std::size_t>(iUncompressedSize))
        QD_THROW(ExceptionCompression);
    oOut.swap(oExpanded);
}

bool CompressedBuffer::HasCurrentFooterOfFormat(const ByteBuffer& oState,
                                                CompressionFormatEnum eFormat,
                                                int& iUncompressedSize)
{
    const std::size_t n = oState.size();
    // The length is tested first, since the offsets below count back from the end. On false
    // `iUncompressedSize` is left alone; on true it is the raw number, not yet checked for range.
    if (n < GetSizeOfFooterInfo() ||
        std::memcmp(oState.data() + n - 4, m_skrchSignatureBytes, 4) != 0 ||
        oState[n - GetSizeOfFooterInfo()] != static_cast<BYTE>(eFormat))
        return false;
    iUncompressedSize = GetBigEndian(oState.data() + n - 8);
    return true;
}

void CompressedBuffer::GetCompressedData(ByteBuffer& oOut) const
{
    oOut.assign(m_oState.begin(),
                m_oState.end() - static_cast<std::ptrdiff_t>(GetSizeOfFooterInfo()));
}

void CompressedBuffer::AddFooterInfo(int iUncompressedSize, int iParameter,
                                     CompressionFormatEnum eFormat)
{
    // Expects m_oState to hold compressed bytes alone; a second call would stack a second footer.
    // The order of the fields fixes the distances from the end at which they are read: 13, 12, 8
    // and 4.
    m_oState.push_back(static_cast<BYTE>(eFormat));
    AppendBigEndian(m_oState, iParameter);
    AppendBigEndian(m_oState, iUncompressedSize);
    m_oState.insert(m_oState.end(), std::begin(m_skrchSignatureBytes),
                    std::end(m_skrchSignatureBytes));
}

bool CompressedBuffer::GetFooterInfo(const ByteBuffer& oState, int& iUncompressedSize,
                                     int& iParameter, int& iFormat, DWORD& dwFooterLength,
                                     bool fThrowOnFailure)
{
    const std::size_t n = oState.size();
    bool fCurrent = false;
    bool f40 = false;
    bool f37 = false;
    // Eight bytes is the smallest footer; with less, the signature could lie before the start of
    // the state.
    if (n >= GetSizeOf37FooterInfo())
    {
        const BYTE* pbSignature = oState.data() + n - 4;
        fCurrent = std::memcmp(pbSignature, m_skrchSignatureBytes, 4) == 0;
        f40 = std::memcmp(pbSignature, m_skrchSignatureBytes40, 4) == 0;
        f37 = std::memcmp(pbSignature, m_skrchSignatureBytes37, 4) == 0;
    }
    if (!fCurrent && !f40 && !f37)
    {
        if (fThrowOnFailure)
            QD_THROW(ExceptionMissingOrBadCompressedBufferFooter);
        return false;
    }
    const BYTE* pbEnd = oState.data() + n;
    // The size stands 8 bytes before the end in all three footers, so it is read before they are
    // told apart.
    iUncompressedSize = GetBigEndian(pbEnd - 8);
    // The signature alone does not decide: a state too short for the footer it names falls through
    // to the 8-byte form.
    if (fCurrent && n >= GetSizeOfFooterInfo())
    {
        iParameter = GetBigEndian(pbEnd - 12);
        // The raw byte, which may be no value of the enum; the conversion accepts or refuses it.
        iFormat = pbEnd[-13];
        dwFooterLength = GetSizeOfFooterInfo();
    }
    else if (f40 && n >= GetSizeOf40FooterInfo())
    {
        iParameter = GetBigEndian(pbEnd - 12);
        iFormat = kCompressionFormatZlib;
        dwFooterLength = GetSizeOf40FooterInfo();
    }
    else
    {
        iParameter = -1;
        iFormat = -1;  // not recorded
        dwFooterLength = GetSizeOf37FooterInfo();
    }
    return true;
}

bool CompressedBuffer::LoadState(const ByteBuffer& oState, bool fThrowOnFailure)
{
    int iFormat = -1;
    DWORD dwFooterLength = 0;
    if (!GetFooterInfo(oState, m_iUncompressedSize, m_iParameter, iFormat, dwFooterLength,
                       fThrowOnFailure))
        return false;
    // Room for the current footer too, so that appending it moves nothing.
    ByteBuffer oData;
    // Cannot wrap, as GetFooterInfo reports only a footer that fits in the state.
    oData.reserve(oState.size() - dwFooterLength + GetSizeOfFooterInfo());
    oData.assign(oState.begin(), oState.end() - static_cast<std::ptrdiff_t>(dwFooterLength));
    // The oldest footer records no format: its data is taken as a cabinet,
    // unless it begins as a zlib stream does (a cabinet begins "MSCF").
    if (iFormat == -1)
        iFormat = StartsLikeZlib(oData) ? kCompressionFormatZlib : kCompressionFormatCabinet;
    if (!ConvertCompressedDataToNativeFormat(static_cast<CompressionFormatEnum>(iFormat),
                                             m_iParameter, m_iUncompressedSize, oData,
                                             fThrowOnFailure))
        return false;
    m_oState.swap(oData);
    // Writes m_eFormat, not the format that was read, because the data is in this kind's form by
    // now. Size and parameter carry over from the old footer.
    AddFooterInfo(m_iUncompressedSize, m_iParameter, m_eFormat);
    return true;
}

void CompressedBuffer::InitializeWithCompressedBufferState(const ByteBuffer& oState)
{
    // The answer can be dropped: with true, a refusal arrives as an exception.
    LoadState(oState, true);
}

bool CompressedBuffer::TryToInitializeWithCompressedBufferState(const ByteBuffer& oState)
{
    return LoadState(oState, false);
}
