// The "caps" and "job-attributes" commands: a printer's device capability and
// the job attributes of a DEVMODE, as the print system asks the driver.
//
//   caps PRINTER INDEX [--devmode FILE] [--count-only]
//       the count (or value) of the capability, then, unless --count-only, its
//       array decoded: numbers, sizes, names, or the four margins of index
//       65518
//   job-attributes PRINTER --level N [--devmode FILE]
//       the level's record of the job attributes (levels 1 to 4)
//
// The DEVMODE is the file's, else the printer's default. Exit status: 0, 2
// usage, 3 the printer or a file, 5 a failed call.
#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/inputfile.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qdhost
{

namespace
{

/// How an array element of a capability is shown.
enum class Element
{
    // LayoutOf picks this kind where the call's return value is itself the answer, so no array is
    // fetched.
    None,     ///< a scalar answer
    Word,     ///< 16-bit numbers
    Dword,    ///< 32-bit numbers
    Point,    ///< two 32-bit numbers
    Name,     ///< a name of `cchName` UTF-16 units
    // DecodeArray turns this kind into a single line, whatever the count says.
    Margins,  ///< four 32-bit margins in one 16-byte answer
    Bytes,    ///< bytes only the driver reads
};

// How one capability's array is laid out. cbElement is the stride in bytes, used both to size the
// buffer and to step through names; cchName is 0 except for Name, where cbElement is twice it.
struct Layout
{
    Element eElement;
    DWORD cbElement;
    DWORD cchName;
};

// Chooses the layout by index. DeviceCapabilities gives no element type, so an index missing here
// is shown as a scalar, or as raw bytes from 0xFF00 up.
Layout LayoutOf(WORD wIndex)
{
    switch (wIndex)
    {
        case 2:
        case 6:
            return {Element::Word, 2, 0};
        case 3:
        case 13:
            return {Element::Point, 8, 0};
        case 12:
            return {Element::Name, 48, 24};
        case 14:
        case 16:
        case 29:
        case 34:
            return {Element::Name, 128, 64};
        case 35:
            return {Element::Dword, 4, 0};
        case 65518:
            return {Element::Margins, 1, 0};
        default:
            // 65518 is 0xFFEE and so lies in this upper range too; its own case above is what gets
            // it decoded as margins.
            return wIndex >= 0xFF00 ? Layout{Element::Bytes, 1, 0} : Layout{Element::None, 0, 0};
    }
}

// Copies four bytes out in the machine's byte order. There is no bounds check: the caller must
// make sure that cbAt + 4 does not pass the end of vb.
std::int32_t Int32At(const std::vector<BYTE>& vb, std::size_t cbAt)
{
    std::int32_t i = 0;
    std::memcpy(&i, vb.data() + cbAt, sizeof i);
    return i;
}

// Turns the filled buffer into one string per element. For Word, Dword, Point and Name, vb must
// hold lCount whole elements; Margins and Bytes do not use the count.
std::vector<std::string> DecodeArray(const Layout& o, const std::vector<BYTE>& vb, LONG lCount)
{
    std::vector<std::string> vs;
    // The count must not be negative, since the cast would turn it into a huge loop bound.
    // CommandCaps returns on negative results before it gets here.
    const auto c = static_cast<std::size_t>(lCount);
    switch (o.eElement)
    {
        case Element::Word:
            // The low byte comes first: bytes 34 12 (hex) give 0x1234, shown as 4660.
            for (std::size_t i = 0; i < c; ++i)
                vs.push_back(std::to_string(vb[2 * i] | (vb[2 * i + 1] << 8)));
            break;
        case Element::Dword:
            // The cast to unsigned keeps large values positive: four FF bytes show as 4294967295,
            // not -1.
            for (std::size_t i = 0; i < c; ++i)
                vs.push_back(std::to_string(static_cast<std::uint32_t>(Int32At(vb, 4 * i))));
            break;
        case Element::Point:
            // Each pair takes 8 bytes, the second number 4 bytes after the first; both are shown
            // signed.
            for (std::size_t i = 0; i < c; ++i)
                vs.push_back(std::to_string(Int32At(vb, 8 * i)) + " x " +
                             std::to_string(Int32At(vb, 8 * i + 4)));
            break;
        case Element::Name:
            for (std::size_t i = 0; i < c; ++i)
            {
                std::u16string s;
                // Bounded by cchName because a name that fills its whole field has no terminating
                // zero; a shorter one ends at its first zero unit.
                for (std::size_t k = 0; k < o.cchName; ++k)
                {
                    // Byte offset of unit k in name i. With 48-byte names, unit 2 of name 1 is at
                    // 48 + 4 = 52.
                    const std::size_t cb = i * o.cbElement + 2 * k;
                    const char16_t ch = static_cast<char16_t>(vb[cb] | (vb[cb + 1] << 8));
                    if (ch == 0)
                        break;
                    s.push_back(ch);
                }
                vs.push_back(platform::Utf16ToUtf8(s));
            }
            break;
        case Element::Margins:
            // Reads 16 bytes, which the minimum buffer size in CommandCaps guarantees even when
            // the count is smaller.
            vs.push_back("left " + std::to_string(Int32At(vb, 0)) + ", top " +
                         std::to_string(Int32At(vb, 4)) + ", right " +
                         std::to_string(Int32At(vb, 8)) + ", bottom " +
                         std::to_string(Int32At(vb, 12)));
            break;
        case Element::Bytes:
        {
            std::string s;
            // Room for two hex digits and the terminating zero that snprintf writes.
            char ach[4];
            // Shows at most the first 64 bytes, so the line stays within 128 digits.
            for (std::size_t i = 0; i < vb.size() && i < 64; ++i)
            {
                std::snprintf(ach, sizeof ach, "%02X", vb[i]);
                s += ach;
            }
            vs.push_back(s);
            break;
        }
        case Element::None:
            break;
    }
    return vs;
}

/// The command's lines, as text or as one JSON document.
int Print(const Options& oOptions, const std::string& sCommand, const std::string& sCall,
          const std::string& sResult, const std::vector<std::pair<std::string, std::string>>& vo,
          int iExit)
{
    if (oOptions.fJson)
    {
        // Done before the document is built, so that its "exit" field and the returned status
        // agree. The key is the command's first word: "caps P 2" passes "caps".
        iExit = StorageOutcome(sCommand.substr(0, sCommand.find(' ')), iExit);
        std::string s = "{\"command\":" + JsonString(sCommand) + ",\"call\":" + JsonString(sCall) +
                        ",\"result\":" + JsonString(sResult) + ",\"values\":[";
        // The comma goes before each entry but the first; with no values the array is simply
        // empty.
        for (std::size_t i = 0; i < vo.size(); ++i)
            s += std::string(i == 0 ? "" : ",") + "{\"name\":" + JsonString(vo[i].first) +
                 ",\"value\":" + JsonString(vo[i].second) + "}";
        s += "],\"exit\":" + std::to_string(iExit) + "}";
        std::printf("%s\n", s.c_str());
    }
    else
    {
        // The command and result can carry operands and system text, so they pass through
        // TerminalLine; sCall is fixed text from the callers.
        std::printf("%s\n  %-46s %s\n", TerminalLine(sCommand).c_str(), sCall.c_str(),
                    TerminalLine(sResult).c_str());
        for (const auto& [sName, sValue] : vo)
            std::printf("  %-46s %s\n", sName.c_str(), TerminalLine(sValue).c_str());
    }
    std::fflush(stdout);
    return iExit;
}

bool ParseNumber(const std::string& s, DWORD& dw)
{
    // Decimal, or hexadecimal after "0x"; the whole word, 32 bits at most.
    std::optional<long long> oll;
    // Ten characters are "0x" and eight digits, so stoll cannot overflow and the value fits 32
    // bits. Anything else, such as a bare "0x", is left to ReadWholeNumber.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
        s.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos && s.size() <= 10)
        oll = std::stoll(s.substr(2), nullptr, 16);
    else
        oll = ReadWholeNumber(s, 0, 0xFFFFFFFFLL);
    // dw is left untouched on failure.
    if (!oll)
        return false;
    dw = static_cast<DWORD>(*oll);
    return true;
}

}  // namespace

// Checks operands first, then the DEVMODE file, the printer, and the DEVMODE against its driver.
// It then asks for the count and, if there is an array to show, calls again with a buffer sized
// from that count.
int CommandCaps(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() < 2)
        return kExitUsage;
    DWORD dwIndex = 0;
    // The upper limit matters because the index is later narrowed to a WORD, where 65538 would
    // turn into 2.
    if (!ParseNumber(vsArguments[1], dwIndex) || dwIndex > 0xFFFF)
        return RefuseOperand(vsArguments[1], "INDEX is a whole number from 0 to 65535");
    std::string sDevmodeFile;
    bool fCountOnly = false;
    for (std::size_t i = 2; i < vsArguments.size(); ++i)
    {
        // A "--devmode" with no word after it falls through to the refusal; if it is given twice,
        // the last file counts.
        if (vsArguments[i] == "--count-only")
            fCountOnly = true;
        else if (vsArguments[i] == "--devmode" && i + 1 < vsArguments.size())
            sDevmodeFile = vsArguments[++i];
        else
            return RefuseOperand(vsArguments[i]);
    }
    // The index is echoed in decimal however it was typed: 0xFFEE appears as 65518.
    const std::string sCommand = "caps " + vsArguments[0] + " " + std::to_string(dwIndex);
    std::vector<BYTE> vbDevmode;
    if (!sDevmodeFile.empty())
        if (const int iExit = ReadDevmodeFile("caps", "--devmode", sDevmodeFile, vbDevmode);
            iExit != kExitDone)
            return iExit;
    if (const int iExit = RequirePrinter("caps", vsArguments[0]); iExit != kExitDone)
        return iExit;
    if (!vbDevmode.empty())
        if (const int iExit = CheckDevmodeWithDriver("caps", "--devmode", sDevmodeFile,
                                                     vsArguments[0], vbDevmode);
            iExit != kExitDone)
            return iExit;
    const std::u16string sPrinter = platform::Utf8ToUtf16(vsArguments[0]);
    const WORD wIndex = static_cast<WORD>(dwIndex);
    // Points into vbDevmode, which must stay unchanged until the second DeviceCapabilities call is
    // done. Null stands for the printer's default.
    const DEVMODEW* poDevmode =
        vbDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(vbDevmode.data());
    const auto cbDevmode = static_cast<DWORD>(vbDevmode.size());
    const LONG lCount =
        platform::DeviceCapabilities(sPrinter.c_str(), wIndex, nullptr, 0, poDevmode, cbDevmode);
    // Zero is a valid answer; a negative one is the failure.
    if (lCount < 0)
        return Print(oOptions, sCommand, "DeviceCapabilities(count)",
                     "error " + Win32Words(platform::GetLastError()), {}, kExitCall);
    const Layout oLayout = LayoutOf(wIndex);
    if (fCountOnly || oLayout.eElement == Element::None)
        return Print(oOptions, sCommand, "DeviceCapabilities(count)", std::to_string(lCount), {},
                     kExitSuccess);
    // Three names of 128 bytes need 384. For Bytes the count is not taken as a size, so a fixed 64
    // KB is offered.
    const std::size_t cbArray = oLayout.eElement == Element::Bytes
                                    ? 65536
                                    : static_cast<std::size_t>(lCount) * oLayout.cbElement;
    // At least 16 bytes, because Margins has an element size of 1 and its count alone could give
    // too little for the four numbers. The zero fill makes unwritten elements read as zeros or
    // empty names.
    std::vector<BYTE> vbArray(cbArray < 16 ? 16 : cbArray, 0);
    const LONG lFilled =
        platform::DeviceCapabilities(sPrinter.c_str(), wIndex, vbArray.data(),
                                     static_cast<DWORD>(vbArray.size()), poDevmode, cbDevmode);
    if (lFilled < 0)
        return Print(oOptions, sCommand, "DeviceCapabilities(array)",
                     "error " + Win32Words(platform::GetLastError()), {}, kExitCall);
    std::vector<std::pair<std::string, std::string>> vo;
    // The two calls may answer differently, and the buffer was sized for the first. With 5 and
    // then 7, five elements are decoded.
    const std::vector<std::string> vsValues =
        DecodeArray(oLayout, vbArray, std::min(lFilled, lCount));
    for (std::size_t i = 0; i < vsValues.size(); ++i)
        vo.emplace_back(std::to_string(i), vsValues[i]);
    return Print(oOptions, sCommand, "DeviceCapabilities(array)",
                 "count " + std::to_string(lCount) + ", filled " + std::to_string(lFilled), vo,
                 kExitSuccess);
}

// Reads one record for the chosen level and lists the fields that belong to it. Operands and the
// DEVMODE file are checked before the printer is opened.
int CommandJobAttributes(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.empty())
        return kExitUsage;
    // Zero means that no level was given; the range check below refuses a typed 0, so the two
    // cannot be confused.
    DWORD dwLevel = 0;
    std::string sDevmodeFile;
    for (std::size_t i = 1; i < vsArguments.size(); ++i)
    {
        if (vsArguments[i] == "--level" && i + 1 < vsArguments.size())
        {
            if (!ParseNumber(vsArguments[++i], dwLevel) || dwLevel < 1 || dwLevel > 4)
                return RefuseOperand("--level " + vsArguments[i], "the level is 1, 2, 3 or 4");
        }
        else if (vsArguments[i] == "--devmode" && i + 1 < vsArguments.size())
            sDevmodeFile = vsArguments[++i];
        else
            return RefuseOperand(vsArguments[i]);
    }
    // The level is the one operand the command cannot do without: its
    // absence is said as such, not blamed on the printer's name.
    if (dwLevel == 0)
        return ReportUsageError("job-attributes", "--level N is missing (N is 1, 2, 3 or 4)");
    const std::string sCommand =
        "job-attributes " + vsArguments[0] + " --level " + std::to_string(dwLevel);
    std::vector<BYTE> vbDevmode;
    if (!sDevmodeFile.empty())
        if (const int iExit =
                ReadDevmodeFile("job-attributes", "--devmode", sDevmodeFile, vbDevmode);
            iExit != kExitDone)
            return iExit;
    // From here on, each way out has to close the handle.
    const HANDLE hPrinter = OpenNamedPrinter(vsArguments[0], "job-attributes");
    if (hPrinter == nullptr)
        return kExitNotFound;
    if (!vbDevmode.empty())
        if (const int iExit = CheckDevmodeWithDriver("job-attributes", "--devmode", sDevmodeFile,
                                                     vsArguments[0], vbDevmode);
            iExit != kExitDone)
        {
            platform::ClosePrinter(hPrinter);
            return iExit;
        }
    // The last field in the table below starts at 52 and takes 4 bytes, hence 56. A new field past
    // that needs a larger record.
    std::vector<BYTE> vbRecord(56, 0);
    const HRESULT hr = platform::QueryJobAttributes(
        hPrinter, vbDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(vbDevmode.data()),
        static_cast<DWORD>(vbDevmode.size()), dwLevel, vbRecord.data(),
        static_cast<DWORD>(vbRecord.size()));
    // Closed before the result is looked at, so success and failure share the one call; the record
    // is in local memory and outlives the handle.
    platform::ClosePrinter(hPrinter);
    if (FAILED(hr))
        return Print(oOptions, sCommand, "QueryJobAttributes", HResultText(hr), {}, kExitCall);
    // The record's fields by level (the layout is the job-attribute record's).
    static const struct
    {
        const char* pszName;
        std::size_t cbAt;
        // True for a 16-bit field. The two at 32 and 34 share one four-byte slot, so reading
        // either as 32 bits would mix in other bytes.
        bool fShort;
        // The lowest level that shows the field. Levels add up: level 1 lists seven fields, level
        // 2 eight, level 3 ten and level 4 all fifteen.
        DWORD dwLevel;
    } s_aoFields[] = {
        {"job pages per side", 0, false, 1},
        {"driver pages per side", 4, false, 1},
        {"n-up border flags", 8, false, 1},
        {"job page order flags", 12, false, 1},
        {"driver page order flags", 16, false, 1},
        {"job copies", 20, false, 1},
        {"driver copies", 24, false, 1},
        {"colour optimisation", 28, false, 2},
        {"print quality", 32, true, 3},
        {"vertical resolution", 34, true, 3},
        {"duplex flags", 36, false, 4},
        {"n-up direction", 40, false, 4},
        {"booklet flags", 44, false, 4},
        {"horizontal scaling", 48, false, 4},
        {"vertical scaling", 52, false, 4},
    };
    std::vector<std::pair<std::string, std::string>> vo;
    for (const auto& o : s_aoFields)
    {
        if (o.dwLevel > dwLevel)
            continue;
        std::int32_t i = 0;
        if (o.fShort)
        {
            // Read into a signed 16-bit value first so that widening keeps the sign: 0xFFFC
            // becomes -4, not 65532.
            std::int16_t s = 0;
            std::memcpy(&s, vbRecord.data() + o.cbAt, sizeof s);
            i = s;
        }
        else
            std::memcpy(&i, vbRecord.data() + o.cbAt, sizeof i);
        vo.emplace_back(o.pszName, std::to_string(i));
    }
    return Print(oOptions, sCommand, "QueryJobAttributes", HResultText(hr), vo, kExitSuccess);
}

}  // namespace qdhost
