// The ".reg" text form of registry trees.
#include "platform/registry/registrytext.h"

#include "platform/core/hexdigit.h"
#include "platform/core/text.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/registrypath.h"

#include <cstdio>
#include <vector>

namespace platform
{

namespace
{

// Writes a registry tree as UTF-8 ".reg" text and applies such text to a store. Dump finds the
// store's own spelling of the key, then DumpKey walks the tree depth first and AppendValue picks a
// notation for each value. Load joins physical lines into logical ones, decodes them with the Read
// functions and queues values until a section or a deletion forces them out. The writing and
// reading halves mirror each other, so a change to an escape or a data notation on one side needs
// its counterpart on the other.
constexpr std::string_view s_sHeader = "Windows Registry Editor Version 5.00";
constexpr std::size_t s_cBytesPerLine = 24;

bool IsHighSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool IsLowSurrogate(char16_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// Writes text with the escapes of one context: fnEscape answers whether a code
// unit (not part of a surrogate pair) needs its escape, written by fnWrite.
template <class NeedsEscape, class WriteEscape>
void AppendEscaped(std::string& sOut, std::u16string_view sText, NeedsEscape fnNeeds,
                   WriteEscape fnWrite)
{
    // Plain units collect here so that a surrogate pair is converted to UTF-8 as a whole.
    // Converting unit by unit would split the pair.
    std::u16string sRun;
    auto fnFlush = [&]()
    {
        sOut += Utf16ToUtf8(sRun);
        sRun.clear();
    };
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        const char16_t ch = sText[i];
        // A valid pair such as D83D DE00 stays in the run. A lone half has no UTF-8 form, so it
        // takes the escape branch even when fnNeeds would let it pass.
        if (IsHighSurrogate(ch) && i + 1 < sText.size() && IsLowSurrogate(sText[i + 1]))
        {
            sRun.push_back(ch);
            sRun.push_back(sText[++i]);
        }
        else if (IsHighSurrogate(ch) || IsLowSurrogate(ch) || fnNeeds(ch))
        {
            // The run must go out before the escape, or the text would change order.
            fnFlush();
            fnWrite(ch);
        }
        else
        {
            sRun.push_back(ch);
        }
    }
    fnFlush();
}

void AppendQuoted(std::string& sOut, std::u16string_view sText)
{
    sOut.push_back('"');
    AppendEscaped(
        sOut, sText, [](char16_t ch) { return ch < 0x20 || ch == u'\\' || ch == u'"'; },
        [&](char16_t ch)
        {
            if (ch == u'\\' || ch == u'"')
            {
                sOut.push_back('\\');
                sOut.push_back(static_cast<char>(ch));
                return;
            }
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\u%04X", static_cast<unsigned>(ch));
            sOut += szEscape;
        });
    sOut.push_back('"');
}

// Backslashes stay as they are because they separate the components, so the escape sign here is a
// percent sign, which must itself be written as %0025. A closing bracket needs no escape, since
// Load takes only the last character of the line as the end of the section.
void AppendKeyPath(std::string& sOut, std::u16string_view sPath)
{
    AppendEscaped(
        sOut, sPath, [](char16_t ch) { return ch < 0x20 || ch == u'%'; },
        [&](char16_t ch)
        {
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "%%%04X", static_cast<unsigned>(ch));
            sOut += szEscape;
        });
}

// REG_SZ data that the quoted form stands for exactly: code units, then one
// terminator, and no other zero.
bool IsPlainString(const std::vector<std::uint8_t>& vbData)
{
    if (vbData.size() < 2 || vbData.size() % 2 != 0)
        return false;
    const std::size_t cch = vbData.size() / 2;
    for (std::size_t i = 0; i < cch; ++i)
    {
        const bool fZero = vbData[2 * i] == 0 && vbData[2 * i + 1] == 0;
        // The last unit must be zero and the others must not be. Bytes 41 00 00 00 pass as "A"; 41
        // 00 alone lacks the terminator and is written as hex(1):41,00, so that loading restores
        // the exact bytes.
        if (fZero != (i + 1 == cch))
            return false;
    }
    return true;
}

void AppendValue(std::string& sOut, const RegistryValue& oValue)
{
    if (oValue.sName.empty())
        sOut.push_back('@');
    else
        AppendQuoted(sOut, oValue.sName);
    sOut.push_back('=');
    const std::vector<std::uint8_t>& vb = oValue.vbData;
    if (oValue.dwType == REG_SZ && IsPlainString(vb))
    {
        // The terminator is dropped here and added again by Load. IsPlainString guarantees at
        // least one unit, so the subtraction cannot wrap.
        std::u16string sText(vb.size() / 2 - 1, u'\0');
        for (std::size_t i = 0; i < sText.size(); ++i)
            sText[i] = static_cast<char16_t>(vb[2 * i] | (vb[2 * i + 1] << 8));
        AppendQuoted(sOut, sText);
    }
    else if (oValue.dwType == REG_DWORD && vb.size() == 4)
    {
        char szNumber[16];
        // The bytes are little-endian: 0a 00 00 00 gives dword:0000000a. The top byte is widened
        // to unsigned first, because shifting a promoted int by 24 could reach the sign bit.
        std::snprintf(szNumber, sizeof szNumber, "dword:%08x",
                      static_cast<unsigned>(vb[0] | (vb[1] << 8) | (vb[2] << 16) |
                                            (static_cast<std::uint32_t>(vb[3]) << 24)));
        sOut += szNumber;
    }
    else
    {
        char szType[24];
        if (oValue.dwType == REG_BINARY)
            std::snprintf(szType, sizeof szType, "hex:");
        else
            std::snprintf(szType, sizeof szType, "hex(%x):", static_cast<unsigned>(oValue.dwType));
        sOut += szType;
        for (std::size_t i = 0; i < vb.size(); ++i)
        {
            char szByte[4];
            std::snprintf(szByte, sizeof szByte, "%02x", vb[i]);
            sOut += szByte;
            // No comma follows the last byte, since ReadData rejects a trailing one. Empty data
            // leaves just the prefix, which ReadData accepts as zero bytes.
            if (i + 1 < vb.size())
            {
                sOut.push_back(',');
                // After every 24th byte with more to come, the line ends in a backslash and goes
                // on indented. Load removes both when it joins the lines.
                if ((i + 1) % s_cBytesPerLine == 0)
                    sOut += "\\\n  ";
            }
        }
    }
    sOut.push_back('\n');
}

// Listing comes before any output, so a key that cannot be listed leaves no section behind. A
// parent's section precedes those of its subkeys, and a key without values still gets its header,
// which is enough for Load to create it.
LSTATUS DumpKey(const IRegistryStore& oStore, const std::u16string& sPath, std::string& sOut)
{
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voValues;
    const LSTATUS lResult = oStore.ListKey(sPath, vsSubKeys, voValues);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    sOut += "\n[";
    AppendKeyPath(sOut, sPath);
    sOut += "]\n";
    for (const RegistryValue& oValue : voValues)
        AppendValue(sOut, oValue);
    for (const std::u16string& sSubKey : vsSubKeys)
    {
        std::u16string sSubPath = sPath;
        sSubPath += u"\\";
        sSubPath += sSubKey;
        const LSTATUS lSub = DumpKey(oStore, sSubPath, sOut);
        // A subkey removed meanwhile by another writer is left out.
        if (lSub != ERROR_SUCCESS && lSub != ERROR_FILE_NOT_FOUND)
            return lSub;
    }
    return ERROR_SUCCESS;
}

// --- reading --------------------------------------------------------------------

bool ReadHex4(std::string_view s, std::size_t i, char16_t& ch)
{
    if (i + 4 > s.size())
        return false;
    unsigned uiValue = 0;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const int iDigit = HexDigitValue(s[i + k]);
        if (iDigit < 0)
            return false;
        uiValue = uiValue * 16 + static_cast<unsigned>(iDigit);
    }
    ch = static_cast<char16_t>(uiValue);
    return true;
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
bool ReadQuoted(std::string_view s, std::size_t& i, std::u16string& sText)
{
    if (i >= s.size() || s[i] != '"')
        return false;
    ++i;
    sText.clear();
    // Raw bytes are gathered before conversion because one character may span several UTF-8 bytes.
    // Comparing single bytes with the quote and the backslash still works, as ASCII values never
    // occur inside a multi-byte sequence.
    std::string sRun;
    auto fnFlush = [&]()
    {
        sText += Utf8ToUtf16(sRun);
        sRun.clear();
    };
    while (i < s.size())
    {
        const char ch = s[i];
        if (ch == '"')
        {
            ++i;
            fnFlush();
            return true;
        }
        if (ch == '\\')
        {
            if (i + 1 >= s.size())
                return false;
            const char chNext = s[i + 1];
            if (chNext == '\\' || chNext == '"')
            {
                sRun.push_back(chNext);
                i += 2;
                continue;
            }
            char16_t chCode = 0;
            if (chNext == 'u' && ReadHex4(s, i + 2, chCode))
            {
                // Earlier bytes are converted first to keep the order. The code unit goes straight
                // into the UTF-16 text, so a lone surrogate survives the round trip.
                fnFlush();
                sText.push_back(chCode);
                // Skips the backslash, the u and four digits.
                i += 6;
                continue;
            }
            return false;
        }
        sRun.push_back(ch);
        ++i;
    }
    return false;
}

bool ReadKeyPath(std::string_view s, std::u16string& sPath)
{
    sPath.clear();
    std::string sRun;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        char16_t chCode = 0;
        if (s[i] == '%')
        {
            if (!ReadHex4(s, i + 1, chCode))
                return false;
            sPath += Utf8ToUtf16(sRun);
            sRun.clear();
            sPath.push_back(chCode);
            // Together with the loop's own step this passes five characters: a%0025b yields a, a
            // percent sign and b.
            i += 4;
        }
        else
        {
            sRun.push_back(s[i]);
        }
    }
    sPath += Utf8ToUtf16(sRun);
    // An empty path is refused, which also keeps Load's empty sKey free to mean that no section is
    // open.
    return !sPath.empty();
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return is removed at the end only, which lets files with CRLF line ends load.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ReadData(std::string_view s, DWORD& dwType, std::vector<std::uint8_t>& vbData)
{
    vbData.clear();
    if (s.substr(0, 6) == "dword:")
    {
        const std::string_view sDigits = s.substr(6);
        // Exactly eight digits are required, so the value cannot overflow 32 bits.
        if (sDigits.size() != 8)
            return false;
        std::uint32_t uiValue = 0;
        for (char ch : sDigits)
        {
            const int iDigit = HexDigitValue(ch);
            if (iDigit < 0)
                return false;
            uiValue = uiValue * 16 + static_cast<std::uint32_t>(iDigit);
        }
        dwType = REG_DWORD;
        // Lowest byte first, the order AppendValue reads: dword:00000102 becomes 02 01 00 00.
        for (int k = 0; k < 4; ++k)
            vbData.push_back(static_cast<std::uint8_t>(uiValue >> (8 * k)));
        return true;
    }
    std::string_view sBytes;
    if (s.substr(0, 4) == "hex:")
    {
        dwType = REG_BINARY;
        sBytes = s.substr(4);
    }
    else if (s.substr(0, 4) == "hex(")
    {
        const std::size_t iClose = s.find("):");
        // The type needs one to eight digits, which fit in 32 bits. For hex(7): the parenthesis is
        // at index 5, so the digits are at 4 and the bytes start at 7.
        if (iClose == std::string_view::npos || iClose == 4 || iClose > 12)
            return false;
        std::uint64_t uiType = 0;
        for (char ch : s.substr(4, iClose - 4))
        {
            const int iDigit = HexDigitValue(ch);
            if (iDigit < 0)
                return false;
            uiType = uiType * 16 + static_cast<std::uint64_t>(iDigit);
        }
        if (uiType > 0xFFFFFFFFu)
            return false;
        dwType = static_cast<DWORD>(uiType);
        sBytes = s.substr(iClose + 2);
    }
    else
    {
        return false;
    }
    sBytes = Trim(sBytes);
    std::size_t i = 0;
    while (i < sBytes.size())
    {
        while (i < sBytes.size() && (sBytes[i] == ' ' || sBytes[i] == '\t'))
            ++i;
        if (i + 2 > sBytes.size() || HexDigitValue(sBytes[i]) < 0 ||
            HexDigitValue(sBytes[i + 1]) < 0)
            return false;
        vbData.push_back(static_cast<std::uint8_t>(HexDigitValue(sBytes[i]) * 16 +
                                                   HexDigitValue(sBytes[i + 1])));
        i += 2;
        while (i < sBytes.size() && (sBytes[i] == ' ' || sBytes[i] == '\t'))
            ++i;
        if (i < sBytes.size())
        {
            // Bytes must be separated by a comma, and a comma must be followed by more text: "01
            // 02" and "01," both fail.
            if (sBytes[i] != ',' || i + 1 == sBytes.size())
                return false;
            ++i;
        }
    }
    return true;
}

}  // namespace

LSTATUS RegistryText::Dump(const IRegistryStore& oStore, std::u16string_view sKeyPath,
                           std::string& sText)
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // The path as the store spells it: each component looked up in its parent.
    std::u16string sSpelled = oPath.ToString();
    std::size_t cchComponents = 0;
    for (const std::u16string& sComponent : oPath.GetComponents())
        cchComponents += sComponent.size() + 1;
    // Cuts the path back to its hive part, counting one separator for each component. For Software
    // and App, 9 + 4 = 13 units come off the end.
    sSpelled.resize(sSpelled.size() - cchComponents);
    for (const std::u16string& sComponent : oPath.GetComponents())
    {
        std::vector<std::u16string> vsSubKeys;
        std::vector<RegistryValue> voValues;
        const LSTATUS lList = oStore.ListKey(sSpelled, vsSubKeys, voValues);
        if (lList != ERROR_SUCCESS)
            return lList;
        const std::u16string* psFound = nullptr;
        for (const std::u16string& sSubKey : vsSubKeys)
            if (RegistryPath::NamesEqual(sSubKey, sComponent))
                psFound = &sSubKey;
        if (psFound == nullptr)
            return ERROR_FILE_NOT_FOUND;
        // The name from the listing is used, not the caller's, so the dump shows the key as
        // stored.
        sSpelled += u"\\";
        sSpelled += *psFound;
    }
    std::string sOut(s_sHeader);
    sOut.push_back('\n');
    const LSTATUS lDump = DumpKey(oStore, sSpelled, sOut);
    if (lDump != ERROR_SUCCESS)
        return lDump;
    // Text is appended only after the whole dump succeeded, so a failure leaves the caller's
    // string unchanged.
    sText += sOut;
    return ERROR_SUCCESS;
}

LSTATUS RegistryText::Load(IRegistryStore& oStore, std::string_view sText, std::size_t* piErrorLine)
{
    // With the UTF-8 byte order mark left in place, the header line would not match and would be
    // refused as a value outside a section.
    if (sText.substr(0, 3) == "\xEF\xBB\xBF")
        sText.remove_prefix(3);

    std::u16string sKey;  // the section's key; empty before the first section
    std::vector<RegistryValue> voPending;
    // Writes the queued values of the current section in one call. It must run before sKey
    // changes, or they would land under the wrong key. The queue is emptied even when the write
    // fails.
    auto fnFlush = [&]() -> LSTATUS
    {
        if (voPending.empty())
            return ERROR_SUCCESS;
        const LSTATUS lResult = oStore.SetMultipleValues(sKey, voPending);
        voPending.clear();
        return lResult;
    };

    std::size_t iLine = 0;       // physical lines read
    std::size_t iFirstLine = 0;  // the first physical line of the logical one
    std::size_t iPos = 0;
    auto fnFail = [&](LSTATUS lResult)
    {
        if (piErrorLine != nullptr)
            *piErrorLine = iFirstLine;
        return lResult;
    };
    while (iPos < sText.size())
    {
        // One logical line: hex data may continue after a trailing backslash.
        std::string sLine;
        iFirstLine = iLine + 1;
        while (iPos < sText.size())
        {
            const std::size_t iEnd = sText.find('\n', iPos);
            std::string_view sPart = sText.substr(
                iPos, iEnd == std::string_view::npos ? std::string_view::npos : iEnd - iPos);
            iPos = iEnd == std::string_view::npos ? sText.size() : iEnd + 1;
            ++iLine;
            sLine += Trim(sPart);
            // The "=hex" test limits joining to lines that hold such data, so a comment ending in
            // a backslash does not swallow the next line.
            if (!sLine.empty() && sLine.back() == '\\' && sLine.find("=hex") != std::string::npos)
            {
                sLine.pop_back();
                continue;
            }
            break;
        }
        const std::string_view sView = Trim(sLine);
        if (sView.empty() || sView.front() == ';' || sView == s_sHeader || sView == "REGEDIT4")
            continue;

        if (sView.front() == '[')
        {
            // A lone "[" fails here too, so the line has at least two characters when the brackets
            // are cut off below.
            if (sView.back() != ']')
                return fnFail(ERROR_INVALID_DATA);
            // Pending values go out before the tree is deleted or another key is opened, so the
            // changes reach the store in the order of the text.
            if (const LSTATUS lFlush = fnFlush(); lFlush != ERROR_SUCCESS)
                return fnFail(lFlush);
            std::string_view sInner = sView.substr(1, sView.size() - 2);
            const bool fRemove = !sInner.empty() && sInner.front() == '-';
            if (fRemove)
                sInner.remove_prefix(1);
            std::u16string sPath;
            if (!ReadKeyPath(sInner, sPath))
                return fnFail(ERROR_INVALID_DATA);
            if (fRemove)
            {
                const LSTATUS lResult = oStore.DeleteTree(sPath);
                // A key that is already absent counts as removed.
                if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND)
                    return fnFail(lResult);
                // No section is open after a removal, so a value line that follows is refused
                // until the next key section.
                sKey.clear();
                continue;
            }
            // The key is created at once, so a section without values still makes its key.
            const LSTATUS lResult = oStore.CreateKey(sPath, false, KEY_ALL_ACCESS, nullptr);
            if (lResult != ERROR_SUCCESS)
                return fnFail(lResult);
            sKey = sPath;
            continue;
        }

        if (sKey.empty())
            return fnFail(ERROR_INVALID_DATA);
        RegistryValue oValue;
        std::size_t i = 0;
        // The at sign stands for the unnamed value, so sName stays empty.
        if (sView.front() == '@')
            i = 1;
        else if (!ReadQuoted(sView, i, oValue.sName))
            return fnFail(ERROR_INVALID_DATA);
        while (i < sView.size() && (sView[i] == ' ' || sView[i] == '\t'))
            ++i;
        if (i >= sView.size() || sView[i] != '=')
            return fnFail(ERROR_INVALID_DATA);
        const std::string_view sData = Trim(sView.substr(i + 1));
        if (sData == "-")
        {
            // A queued value of the same name must be written before the deletion, or the later
            // flush would bring it back.
            if (const LSTATUS lFlush = fnFlush(); lFlush != ERROR_SUCCESS)
                return fnFail(lFlush);
            const LSTATUS lResult = oStore.DeleteValue(sKey, oValue.sName);
            if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND)
                return fnFail(lResult);
            continue;
        }
        if (!sData.empty() && sData.front() == '"')
        {
            std::size_t j = 0;
            std::u16string sString;
            // Text after the closing quote is an error, not ignored.
            if (!ReadQuoted(sData, j, sString) || j != sData.size())
                return fnFail(ERROR_INVALID_DATA);
            oValue.dwType = REG_SZ;
            for (char16_t ch : sString)
            {
                oValue.vbData.push_back(static_cast<std::uint8_t>(ch & 0xFF));
                oValue.vbData.push_back(static_cast<std::uint8_t>(ch >> 8));
            }
            // Restores the terminator that the quoted form leaves out: "A" becomes 41 00 00 00,
            // and an empty string becomes two zero bytes.
            oValue.vbData.push_back(0);
            oValue.vbData.push_back(0);
        }
        else if (!ReadData(sData, oValue.dwType, oValue.vbData))
        {
            return fnFail(ERROR_INVALID_DATA);
        }
        voPending.push_back(std::move(oValue));
    }
    // The last section has no following header to trigger its write. Sections written before a
    // failure are not rolled back here.
    if (const LSTATUS lFlush = fnFlush(); lFlush != ERROR_SUCCESS)
        return fnFail(lFlush);
    return ERROR_SUCCESS;
}

}  // namespace platform
