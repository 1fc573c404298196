// The fax job's records and escape buffers, built at their exact sizes from
// bounded fields.
#include "complugins/lanfax/lanfaxjobrecords.h"

#include <algorithm>
#include <cstring>

namespace lanfax
{

// Sizes the buffer once, zero-filled, and then writes entries from offset 4. Two recipients give 2
// x 102 + 108 = 312 bytes: entries at 4 and 106, then 104 zero bytes from 208.
std::vector<BYTE> BuildRecipientNumbersEscape(const std::vector<RecipientNumber>& vo)
{
    std::vector<BYTE> vb(vo.size() * kRecipientEntrySize + kRecipientNumbersExtra, 0);
    PutUint32(vb.data(), vb.size(), 0, static_cast<std::uint32_t>(vo.size()));
    std::size_t iOffset = 4;
    for (const RecipientNumber& o : vo)
    {
        PutText(vb.data(), vb.size(), iOffset, kRecipientNumberChars, o.sNumber.GetView());
        // Written by hand because PutText would give up the last character to a terminator. 12345
        // becomes "1234".
        const CVString sMailbox = CVString::Format(u"%d", o.iMailbox);
        // The mailbox field has no terminator of its own: four digits fill it.
        for (std::size_t i = 0;
             i < kRecipientMailboxChars && i < static_cast<std::size_t>(sMailbox.GetLength()); ++i)
        {
            const char16_t c = sMailbox[static_cast<int>(i)];
            vb[iOffset + kRecipientNumberChars * 2 + 2 * i] = static_cast<BYTE>(c & 0xFF);
            vb[iOffset + kRecipientNumberChars * 2 + 2 * i + 1] = static_cast<BYTE>(c >> 8);
        }
        iOffset += kRecipientEntrySize;
    }
    return vb;
}

// Leaves out the first 16 bytes, cover sheet and recipient and sender information included. 16 +
// 88 is exactly the record's 104, so the two constants must change together.
std::vector<BYTE> BuildJobSettingsEscape(const JobSettingsRecord& ab)
{
    return {ab.begin() + kJobSettingsEscapeOffset,
            ab.begin() + kJobSettingsEscapeOffset + kJobSettingsEscapeSize};
}

std::vector<BYTE> BuildConfirmationEmailEscape(const CVString& sAddresses)
{
    if (sAddresses.IsEmpty())
        return {};
    const std::vector<char> vc = sAddresses.GetAsMultiByte(0);
    // Without the terminator.
    std::vector<BYTE> vb(vc.begin(), vc.end());
    // Drops one trailing zero at most.
    if (!vb.empty() && vb.back() == 0)
        vb.pop_back();
    return vb;
}

// The length stays the same: "9,1," becomes "9-1-".
CVString FaxPrefixForFamily(const CVString& sPrefix, int iFamily)
{
    CVString s = sPrefix;
    if (iFamily == 8433)
        for (int i = 0; i < s.GetLength(); ++i)
            if (s[i] == u',')
                s.SetAt(i, u'-');
    return s;
}

// The seconds are a fixed 00, whatever wSecond holds. The long form has 14 digits, which with the
// terminator exactly fill the 15-character field.
CVString FormatSendTime(const SYSTEMTIME& o, int iFamily)
{
    if (iFamily == 8433)
        return CVString::Format(u"%2.2d:%2.2d", static_cast<int>(o.wHour),
                                static_cast<int>(o.wMinute));
    return CVString::Format(u"%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", static_cast<int>(o.wYear),
                            static_cast<int>(o.wMonth), static_cast<int>(o.wDay),
                            static_cast<int>(o.wHour), static_cast<int>(o.wMinute), 0);
}

}  // namespace lanfax
