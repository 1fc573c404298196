// Fuzz target over the readers of outside bytes and text. The first byte picks
// the reader; the rest is its input. Decoders are also checked for stability:
// what they produce, encoded again and decoded, reads back the same.
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// Walks the bytes as a record: each step reads a selector byte, then the field
/// it names. Ends at the first field that does not fit.
void WalkRecord(const BYTE* pbData, DWORD dwSize)
{
    const BYTE* pbCursor = pbData;
    DWORD dwRemaining = dwSize;
    try
    {
        for (;;)
        {
            const DWORD dwBefore = dwRemaining;
            const BYTE bySelector = ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining);
            ByteBuffer oBytes;
            switch (bySelector % 11)
            {
                case 0:
                    ByteBuffer::WalkBufferToGetLong(pbCursor, dwRemaining);
                    break;
                case 1:
                    ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
                    break;
                case 2:
                    ByteBuffer::WalkBufferToGetLong64(pbCursor, dwRemaining);
                    break;
                case 3:
                    ByteBuffer::WalkBufferToGetShort(pbCursor, dwRemaining);
                    break;
                case 4:
                    ByteBuffer::WalkBufferToGetWord(pbCursor, dwRemaining);
                    break;
                case 5:
                    ByteBuffer::WalkBufferToGetBool(pbCursor, dwRemaining);
                    break;
                case 6:
                    ByteBuffer::WalkBufferToGetTime64(pbCursor, dwRemaining);
                    break;
                case 7:
                {
                    const CVString s =
                        ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining);
                    // What was read writes back to the same bytes.
                    const ByteBuffer oForm = ByteBuffer::createCountedStringFormatFromString(s);
                    Check(oForm.size() == 2 + 2 * static_cast<std::size_t>(s.GetLength()));
                    break;
                }
                case 8:
                    ByteBuffer::WalkBufferToGetCountedBytes(pbCursor, dwRemaining, oBytes);
                    Check(ByteBuffer::createCountedBytesFormat(oBytes).size() == 4 + oBytes.size());
                    break;
                case 9:
                    oBytes.initializeFromByteStream(pbCursor, dwRemaining);
                    break;
                default:
                    ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining);
                    break;
            }
            Check(dwRemaining < dwBefore);
            Check(pbCursor == pbData + (dwSize - dwRemaining));
        }
    }
    catch (const ExceptionNotEnoughBytesForDesiredDataType&)
    {
        Check(dwRemaining <= dwSize && pbCursor == pbData + (dwSize - dwRemaining));
    }
}

void DecodeUtf8(const char* pch, DWORD dwSize)
{
    const ByteBuffer oUnits = VelkorUtilities::UTF8_Decode(pch, dwSize);
    Check(oUnits.size() % 2 == 0);
    const CVString sText = oUnits.getAsStringValue();
    // Well-formed UTF-16 out, so encoding and decoding again is the identity.
    const std::string sUtf8 = sText.ToUtf8();
    Check(CVString::FromUtf8(sUtf8).GetView() == sText.GetView());
}

void DecodeBase64(const BYTE* pb, DWORD dwSize)
{
    // The bytes as UTF-16 units, and widened one by one.
    std::u16string sUnits;
    for (DWORD i = 0; i + 1 < dwSize; i += 2)
        sUnits.push_back(static_cast<char16_t>(pb[i] | (pb[i + 1] << 8)));
    const std::u16string sWide(pb, pb + dwSize);
    const std::u16string* const apTexts[] = {&sUnits, &sWide};
    for (const std::u16string* ps : apTexts)
    {
        int iLength = VelkorUtilities::Base64DecodeGetRequiredLength(static_cast<int>(ps->size()));
        ByteBuffer oOut(static_cast<std::size_t>(iLength) + 1);
        const int iRoom = iLength;
        VelkorUtilities::Base64Decode(ps->c_str(), static_cast<int>(ps->size()), oOut.data(),
                                      &iLength);
        Check(iLength <= iRoom);
        oOut.resize(static_cast<std::size_t>(iLength));
        // A short area reports the same count.
        int iShort = iLength / 2;
        ByteBuffer oShort(static_cast<std::size_t>(iShort) + 1);
        VelkorUtilities::Base64Decode(ps->c_str(), static_cast<int>(ps->size()), oShort.data(),
                                      &iShort);
        Check(iShort == iLength);
        // Encoding the bytes and decoding them again gives them back.
        const CVString sEncoded = CVString::Base64EncodeBinaryData(oOut);
        Check(sEncoded.Base64DecodeAsBinaryData() == oOut);
    }
}

void ReadTexts(const BYTE* pb, DWORD dwSize)
{
    const ByteBuffer oBytes(pb, dwSize);
    const CVString sHex = oBytes.getAsHexBinaryString();
    ByteBuffer oBack;
    Check(ByteBuffer::ConvertHexBinaryStringToByteBuffer(sHex, oBack) && oBack == oBytes);
    ByteBuffer::ConvertHexBinaryStringToByteBuffer(oBytes.getAsStringValueFromAnsiBuffer(), oBack);
    const CVString sAnsi = oBytes.getAsStringValueFromAnsiBuffer();
    Check(sAnsi.GetLength() == static_cast<int>(dwSize));
    oBytes.getAsStringValue();
}

void FormatOutsideFormat(const BYTE* pb, DWORD dwSize)
{
    // A format from outside, at most 64 units, against a fixed set of arguments.
    std::u16string sFormat;
    for (DWORD i = 0; i + 1 < dwSize && sFormat.size() < 64; i += 2)
        sFormat.push_back(static_cast<char16_t>(pb[i] | (pb[i + 1] << 8)));
    const CVString s = CVString::Format(sFormat.c_str(), 42, u"text", "ansi", 2.5, -7LL, 'c',
                                        static_cast<const void*>(pb), 3, 5u);
    VelkorUtilities::SafeFormatString(sFormat.c_str(), s, 1);
    CVString sMessage;
    try
    {
        sMessage.FormatMessageW(sFormat.c_str(), u"one", 2, 3.0);
    }
    catch (const char*)
    {
        // A message whose inserts name a missing argument is refused.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData == 0 || cbData > 1 << 16)
        return 0;
    const BYTE* pb = pbData + 1;
    const auto dwSize = static_cast<DWORD>(cbData - 1);
    switch (pbData[0] % 5)
    {
        case 0:
            WalkRecord(pb, dwSize);
            break;
        case 1:
            DecodeUtf8(reinterpret_cast<const char*>(pb), dwSize);
            break;
        case 2:
            DecodeBase64(pb, dwSize);
            break;
        case 3:
            ReadTexts(pb, dwSize);
            break;
        default:
            FormatOutsideFormat(pb, dwSize);
            break;
    }
    return 0;
}
