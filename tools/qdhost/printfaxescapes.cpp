// "qdhost print": the fax escapes of a job decoded as the renderer gets
// them (layouts in complugins/lanfax/lanfaxjobrecords.h).
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "qdhost/qdhost.h"

#include <cstdio>
#include <string>

namespace qdhost
{

namespace
{

std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

}  // namespace

bool PrintFaxEscape(int iCode, const std::vector<BYTE>& vb)
{
    using namespace lanfax;
    const BYTE* pb = vb.data();
    const std::size_t cb = vb.size();
    if (iCode == kEscapeRecipientNumbers)
    {
        const std::uint32_t uiCount = GetUint32(pb, cb, 0);
        std::printf("  fax recipient numbers, %zu bytes, %u recipients\n", cb,
                    static_cast<unsigned>(uiCount));
        for (std::uint32_t u = 0; u < uiCount; ++u)
        {
            const std::size_t iAt = 4 + u * kRecipientEntrySize;
            if (iAt + kRecipientEntrySize > cb)
                break;
            // The mailbox's four characters need not end with a terminator.
            std::string sMailbox;
            for (std::size_t i = 0; i < kRecipientMailboxChars; ++i)
                if (const BYTE b = pb[iAt + kRecipientNumberChars * 2 + 2 * i]; b != 0)
                    sMailbox.push_back(static_cast<char>(b));
            std::printf("    %u: number \"%s\", mailbox %s\n", static_cast<unsigned>(u + 1),
                        Utf8(GetText(pb, cb, iAt, kRecipientNumberChars)).c_str(),
                        sMailbox.c_str());
        }
        return true;
    }
    if (iCode == kEscapeJobSettings)
    {
        std::printf("  fax settings, %zu bytes\n", cb);
        if (cb != kJobSettingsEscapeSize)
            return true;
        // The escape is the record from its offset 16 on.
        const auto At = [](std::size_t i) { return i - kJobSettingsEscapeOffset; };
        std::printf("    confirmation sheet %u, quality %u, speed %u, send time set %u\n",
                    static_cast<unsigned>(GetUint32(pb, cb, At(settings::kConfirmationSheet))),
                    static_cast<unsigned>(GetUint32(pb, cb, At(settings::kOutputQuality))),
                    static_cast<unsigned>(GetUint32(pb, cb, At(settings::kSendSpeed))),
                    static_cast<unsigned>(pb[At(settings::kHasSendTime)]));
        std::printf(
            "    prefix \"%s\", charge number \"%s\", send time \"%s\"\n",
            Utf8(GetText(pb, cb, At(settings::kPrefix), settings::kPrefixChars)).c_str(),
            Utf8(GetText(pb, cb, At(settings::kChargeNumber), settings::kChargeNumberChars))
                .c_str(),
            Utf8(GetText(pb, cb, At(settings::kSendTime), settings::kSendTimeChars)).c_str());
        return true;
    }
    if (iCode == kEscapeConfirmationEmail)
    {
        std::printf(
            "  fax confirmation addresses, %zu bytes: \"%s\"\n", cb,
            Utf8(CVString(reinterpret_cast<const char*>(pb), static_cast<int>(cb))).c_str());
        return true;
    }
    if (iCode == kEscapeCoverSheet)
    {
        std::printf("  fax cover sheet, %zu bytes\n", cb);
        return true;
    }
    return false;
}

}  // namespace qdhost
