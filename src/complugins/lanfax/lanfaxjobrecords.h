// The records of a fax job as the fax feature hands them to the renderer:
// the 104-byte job settings record, the 584-byte cover-sheet record and the
// four escapes on the job's device context. All integers are little-endian;
// texts are UTF-16 unless said otherwise; every record starts zero-filled,
// and a text longer than its field is cut so that its terminator stays.
//
// Job settings record (104 bytes):
//   0   4  option 334, cover sheet (8211 on, 8210 off)
//   4   4  option 335, recipient information (8360 show, 8361 hide, 8362 custom)
//   8   4  option 336, sender information (8370 show, 8371 hide)
//   12  4  zero
//   16  4  option 337, confirmation sheet
//   20  4  option 348, output quality
//   24  4  option 347, send speed
//   28  1  1 when the send time (827) is present in the sender collection
//   29  1  zero
//   30  10 dial prefix, 5 characters (345); "," becomes "-" for family 8433
//   40  34 charge number, 17 characters (346 of sender collection 823)
//   74  30 send time, 15 characters: "YYYYMMDDhhmm00" in local time, or
//          "hh:mm" for family 8433
//
// Cover-sheet record (584 bytes):
//   0   64  sender name, 32 characters (366)
//   64  94  sender fax number, 47 characters (369)
//   158 120 sender organisation, 60 characters (367)
//   278 94  sender voice number, 47 characters (368)
//   372 120 sender e-mail, 60 characters (370)
//   492 64  custom recipient text, 32 characters (364)
//   556 10  watermark choice as text, 5 characters (the value name of 365)
//   566 2   zero
//   568 4   watermark id (0 when none)
//   572 4   draw mode, option 372 (7170 background, 7171 foreground, 7172
//           blended; 7172 when absent)
//   576 4   page width (375), tenths of a millimetre
//   580 4   page length (376), tenths of a millimetre
//
// Escapes (input only, one output byte):
//   0xF43575CC recipient numbers: int32 count at 0, then from offset 4 per
//              recipient 102 bytes: the fax number, 47 characters (94
//              bytes), then the mailbox number as decimal text, 4
//              characters (8 bytes); count x 102 + 108 bytes in all.
//   0xF43575CF the job settings record from offset 16: 88 bytes.
//   0xF43575D0 the confirmation e-mail addresses in the ANSI code page,
//              without terminator; not sent when empty.
//   0xF43575CD the cover sheet: the page cut out of the printer's stream
//              joined with the parts of its watermark.
#pragma once

#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lanfax
{

inline constexpr int kEscapeRecipientNumbers = static_cast<int>(0xF43575CCu);
inline constexpr int kEscapeCoverSheet = static_cast<int>(0xF43575CDu);
inline constexpr int kEscapeJobSettings = static_cast<int>(0xF43575CFu);
inline constexpr int kEscapeConfirmationEmail = static_cast<int>(0xF43575D0u);

inline constexpr std::size_t kJobSettingsSize = 104;
inline constexpr std::size_t kJobSettingsEscapeOffset = 16;
inline constexpr std::size_t kJobSettingsEscapeSize = 88;
inline constexpr std::size_t kCoverSheetSize = 584;
inline constexpr std::size_t kRecipientEntrySize = 102;
inline constexpr std::size_t kRecipientNumberChars = 47;
inline constexpr std::size_t kRecipientMailboxChars = 4;
inline constexpr std::size_t kRecipientNumbersExtra = 108;

/// Offsets of the job settings record.
namespace settings
{
inline constexpr std::size_t kCoverSheet = 0;
inline constexpr std::size_t kRecipientInfo = 4;
inline constexpr std::size_t kSenderInfo = 8;
inline constexpr std::size_t kConfirmationSheet = 16;
inline constexpr std::size_t kOutputQuality = 20;
inline constexpr std::size_t kSendSpeed = 24;
inline constexpr std::size_t kHasSendTime = 28;
inline constexpr std::size_t kPrefix = 30;
inline constexpr std::size_t kPrefixChars = 5;
inline constexpr std::size_t kChargeNumber = 40;
inline constexpr std::size_t kChargeNumberChars = 17;
inline constexpr std::size_t kSendTime = 74;
inline constexpr std::size_t kSendTimeChars = 15;
}  // namespace settings

/// Offsets of the cover-sheet record.
namespace coversheet
{
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameChars = 32;
inline constexpr std::size_t kFaxNumber = 64;
inline constexpr std::size_t kFaxNumberChars = 47;
inline constexpr std::size_t kOrganisation = 158;
inline constexpr std::size_t kOrganisationChars = 60;
inline constexpr std::size_t kVoiceNumber = 278;
inline constexpr std::size_t kVoiceNumberChars = 47;
inline constexpr std::size_t kEmail = 372;
inline constexpr std::size_t kEmailChars = 60;
inline constexpr std::size_t kRecipientText = 492;
inline constexpr std::size_t kRecipientTextChars = 32;
inline constexpr std::size_t kWatermarkChoice = 556;
inline constexpr std::size_t kWatermarkChoiceChars = 5;
inline constexpr std::size_t kWatermarkId = 568;
inline constexpr std::size_t kDrawMode = 572;
inline constexpr std::size_t kWidth = 576;
inline constexpr std::size_t kLength = 580;
}  // namespace coversheet

using JobSettingsRecord = std::array<BYTE, kJobSettingsSize>;
using CoverSheetRecord = std::array<BYTE, kCoverSheetSize>;

/// Little-endian fields of a record; out-of-range writes are ignored and
/// out-of-range reads give 0. Inline, so that tools decode the records too.
inline void PutUint32(BYTE* pb, std::size_t cb, std::size_t iOffset, std::uint32_t u)
{
    if (iOffset > cb || cb - iOffset < 4)
        return;
    for (std::size_t i = 0; i < 4; ++i)
        pb[iOffset + i] = static_cast<BYTE>((u >> (8 * i)) & 0xFF);
}

inline std::uint32_t GetUint32(const BYTE* pb, std::size_t cb, std::size_t iOffset)
{
    if (iOffset > cb || cb - iOffset < 4)
        return 0;
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(pb[iOffset + i]) << (8 * i);
    return u;
}

/// Writes `s` as UTF-16 into a field of `cChars` characters, cut to
/// `cChars - 1` so that the terminator stays; the rest of the field is zero.
inline void PutText(BYTE* pb, std::size_t cb, std::size_t iOffset, std::size_t cChars,
                    std::u16string_view s)
{
    if (cChars == 0 || iOffset > cb || (cb - iOffset) / 2 < cChars)
        return;
    std::memset(pb + iOffset, 0, cChars * 2);
    const std::size_t n = std::min(s.size(), cChars - 1);
    for (std::size_t i = 0; i < n; ++i)
    {
        pb[iOffset + 2 * i] = static_cast<BYTE>(s[i] & 0xFF);
        pb[iOffset + 2 * i + 1] = static_cast<BYTE>(s[i] >> 8);
    }
}

/// The text of a field, up to its terminator or its end.
inline CVString GetText(const BYTE* pb, std::size_t cb, std::size_t iOffset, std::size_t cChars)
{
    std::u16string s;
    for (std::size_t i = 0; i < cChars && iOffset + 2 * i + 1 < cb; ++i)
    {
        const auto c = static_cast<char16_t>(pb[iOffset + 2 * i] | (pb[iOffset + 2 * i + 1] << 8));
        if (c == 0)
            break;
        s.push_back(c);
    }
    return CVString(std::u16string_view(s));
}

template <std::size_t N>
void PutUint32(std::array<BYTE, N>& ab, std::size_t iOffset, std::uint32_t u)
{
    PutUint32(ab.data(), N, iOffset, u);
}
template <std::size_t N>
std::uint32_t GetUint32(const std::array<BYTE, N>& ab, std::size_t iOffset)
{
    return GetUint32(ab.data(), N, iOffset);
}
template <std::size_t N>
void PutText(std::array<BYTE, N>& ab, std::size_t iOffset, std::size_t cChars,
             std::u16string_view s)
{
    PutText(ab.data(), N, iOffset, cChars, s);
}
template <std::size_t N>
CVString GetText(const std::array<BYTE, N>& ab, std::size_t iOffset, std::size_t cChars)
{
    return GetText(ab.data(), N, iOffset, cChars);
}

/// One recipient of the numbers escape.
struct RecipientNumber
{
    CVString sNumber;
    int iMailbox = 0;
};

/// The buffer of escape 0xF43575CC.
std::vector<BYTE> BuildRecipientNumbersEscape(const std::vector<RecipientNumber>& vo);
/// The 88 bytes of escape 0xF43575CF.
std::vector<BYTE> BuildJobSettingsEscape(const JobSettingsRecord& ab);
/// The bytes of escape 0xF43575D0: the addresses in the ANSI code page.
std::vector<BYTE> BuildConfirmationEmailEscape(const CVString& sAddresses);

/// The dial prefix as the record holds it ("," as "-" for family 8433).
CVString FaxPrefixForFamily(const CVString& sPrefix, int iFamily);
/// The send time text of the record for a local time.
CVString FormatSendTime(const SYSTEMTIME& oLocal, int iFamily);

}  // namespace lanfax
