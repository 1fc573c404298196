// "qdhost print": the fax escapes of a job decoded as the renderer gets
// them (layouts in complugins/lanfax/lanfaxjobrecords.h).
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "qdhost/qdhost.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace qdhost
{

namespace
{

// Turns one fax escape of a job into indented text lines appended to the caller's vector.
// DescribeFaxEscape picks a layout by the escape code, reads the fields from the raw bytes at
// fixed offsets and hands them through Utf8 to Line, which formats and stores them. The result
// tells whether the code is one of the four known fax escapes, not whether its data was complete:
// a short escape still gives true, with fewer lines.
std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

/// One line of the decoding, formatted as printf formats it.
[[gnu::format(printf, 2, 3)]] void Line(std::vector<std::string>& rvs, const char* pszFormat, ...)
{
    va_list oArguments;
    va_start(oArguments, pszFormat);
    // Measuring uses up an argument list, so the first pass runs on a copy and the original stays
    // usable for the second.
    va_list oCopy;
    va_copy(oCopy, oArguments);
    const int cch = std::vsnprintf(nullptr, 0, pszFormat, oCopy);
    va_end(oCopy);
    // The measured length leaves out the terminator and is negative when formatting fails; a
    // failure therefore adds an empty line instead of none.
    std::string sLine(cch > 0 ? static_cast<std::size_t>(cch) : 0, '\0');
    // The extra one is room for the terminator, which lands in the string's own closing slot. For
    // "abc" the length is 3 and the size passed 4; passing 3 would cut the "c".
    if (cch > 0)
        std::vsnprintf(sLine.data(), sLine.size() + 1, pszFormat, oArguments);
    va_end(oArguments);
    rvs.push_back(std::move(sLine));
}

}  // namespace

// False leaves rvsLines untouched.
bool DescribeFaxEscape(int iCode, const std::vector<BYTE>& vb, std::vector<std::string>& rvsLines)
{
    using namespace lanfax;
    const BYTE* pb = vb.data();
    const std::size_t cb = vb.size();
    if (iCode == kEscapeRecipientNumbers)
    {
        const std::uint32_t uiCount = GetUint32(pb, cb, 0);
        Line(rvsLines, "  fax recipient numbers, %zu bytes, %u recipients", cb,
             static_cast<unsigned>(uiCount));
        for (std::uint32_t u = 0; u < uiCount; ++u)
        {
            // The entries follow the 4-byte count without gaps: entry 0 starts at 4, entry 1 at 4
            // + kRecipientEntrySize.
            const std::size_t iAt = 4 + u * kRecipientEntrySize;
            // The count is read from the data and may promise more entries than there are bytes.
            // The loop ends at the first entry that does not fit whole, so the heading can name
            // more recipients than are listed.
            if (iAt + kRecipientEntrySize > cb)
                break;
            // The mailbox's four characters need not end with a terminator.
            std::string sMailbox;
            // The mailbox follows the number's two-byte characters. Only the first byte of each of
            // its characters is taken, and a zero byte is skipped rather than ending the text.
            for (std::size_t i = 0; i < kRecipientMailboxChars; ++i)
                if (const BYTE b = pb[iAt + kRecipientNumberChars * 2 + 2 * i]; b != 0)
                    sMailbox.push_back(static_cast<char>(b));
            Line(rvsLines, "    %u: number \"%s\", mailbox %s", static_cast<unsigned>(u + 1),
                 Utf8(GetText(pb, cb, iAt, kRecipientNumberChars)).c_str(), sMailbox.c_str());
        }
        return true;
    }
    if (iCode == kEscapeJobSettings)
    {
        Line(rvsLines, "  fax settings, %zu bytes", cb);
        // The fields are decoded only at the exact size. The direct read of the send time flag
        // below has no length check of its own and depends on this.
        if (cb != kJobSettingsEscapeSize)
            return true;
        // The escape is the record from its offset 16 on.
        const auto At = [](std::size_t i) { return i - kJobSettingsEscapeOffset; };
        // The settings offsets count from the start of the record, so a field at 20 there is read
        // at 4 here. An offset below 16 would wrap around, as the type is unsigned.
        Line(rvsLines, "    confirmation sheet %u, quality %u, speed %u, send time set %u",
             static_cast<unsigned>(GetUint32(pb, cb, At(settings::kConfirmationSheet))),
             static_cast<unsigned>(GetUint32(pb, cb, At(settings::kOutputQuality))),
             static_cast<unsigned>(GetUint32(pb, cb, At(settings::kSendSpeed))),
             static_cast<unsigned>(pb[At(settings::kHasSendTime)]));
        Line(rvsLines, "    prefix \"%s\", charge number \"%s\", send time \"%s\"",
             Utf8(GetText(pb, cb, At(settings::kPrefix), settings::kPrefixChars)).c_str(),
             Utf8(GetText(pb, cb, At(settings::kChargeNumber), settings::kChargeNumberChars))
                 .c_str(),
             Utf8(GetText(pb, cb, At(settings::kSendTime), settings::kSendTimeChars)).c_str());
        return true;
    }
    if (iCode == kEscapeConfirmationEmail)
    {
        // The address text is built from an explicit length, since the bytes need not end with a
        // terminator.
        Line(rvsLines, "  fax confirmation addresses, %zu bytes: \"%s\"", cb,
             Utf8(CVString(reinterpret_cast<const char*>(pb), static_cast<int>(cb))).c_str());
        return true;
    }
    if (iCode == kEscapeCoverSheet)
    {
        Line(rvsLines, "  fax cover sheet, %zu bytes", cb);
        return true;
    }
    return false;
}

}  // namespace qdhost
