// The seed text's sections become calls of the print system, so that seeded
// objects pass the same checks as those the libraries create.
#include "platform/testing/printsystemseed.h"

#include "platform/core/text.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registrypath.h"
#include "platform/registry/registrytext.h"
#include "platform/testing/memoryregistrystore.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform
{
namespace
{

// Reads a seed text line by line, gathers the value lines below a header, and applies that section
// once the next header or the end of the text is reached. `SeedPrintSystem` splits the text,
// `ParseHeader` reads the header, and `Apply` checks the kind and its names, parses the values
// through `LoadValues` and calls the code for that kind. Sections take effect in text order, so a
// printer must come before the `printerdata` section that opens it. The first failure ends the run
// with a code and a message that names a line; what earlier sections did stays in place.
struct Section
{
    std::string sKind;                   ///< lower case
    std::vector<std::u16string> vsArgs;  ///< the quoted names
    std::size_t iLine = 0;               ///< the header's line number, from 1
    std::string sValueLines;             ///< the .reg value lines
};

/// Parses `[kind "a" "b"]`; false when the line is not such a header.
bool ParseHeader(std::string_view sLine, Section& oSection)
{
    if (sLine.size() < 2 || sLine.front() != '[' || sLine.back() != ']')
        return false;
    sLine = sLine.substr(1, sLine.size() - 2);
    std::size_t i = sLine.find(' ');
    // Without a space `i` is npos: the whole text is the kind and the loop below is skipped.
    // `[printer]` thus parses with no names and is refused later, by the count in `Apply`.
    std::string sKind(sLine.substr(0, i));
    for (char& c : sKind)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    oSection.sKind = sKind;
    while (i != std::string_view::npos && i < sLine.size())
    {
        // Names are found by pairs of quotes; text between the pairs is ignored. A quote has no
        // escape, so a name cannot contain one. An opening quote without a closing one makes the
        // whole header invalid.
        std::size_t iOpen = sLine.find('"', i);
        if (iOpen == std::string_view::npos)
            break;
        std::size_t iClose = sLine.find('"', iOpen + 1);
        if (iClose == std::string_view::npos)
            return false;
        oSection.vsArgs.push_back(Utf8ToUtf16(sLine.substr(iOpen + 1, iClose - iOpen - 1)));
        i = iClose + 1;
    }
    return true;
}

/// The section's values, read through the registry's own text form.
DWORD LoadValues(const Section& oSection, std::vector<RegistryValue>& vo, std::string& sError)
{
    // The values are parsed into a store of their own, under a placeholder key, so this step
    // leaves the default registry store untouched.
    MemoryRegistryStore oStore;
    // Three lines stand before the section's values here: the signature, a blank line and the key.
    // The 3 in the error line below must change with them.
    std::string sText = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\S]\n";
    sText += oSection.sValueLines;
    std::size_t iErrorLine = 0;
    if (LSTATUS l = RegistryText::Load(oStore, sText, &iErrorLine))
    {
        sError = "line " + std::to_string(oSection.iLine + (iErrorLine > 3 ? iErrorLine - 3 : 0)) +
                 ": not a registry value";
        return static_cast<DWORD>(l);
    }
    std::vector<std::u16string> vs;
    oStore.ListKey(u"HKEY_LOCAL_MACHINE\\S", vs, vo);
    return ERROR_SUCCESS;
}

// The first value of that name, compared without regard to case, or null. The pointer points into
// `vo` and holds only while the vector is unchanged.
const RegistryValue* Find(const std::vector<RegistryValue>& vo, std::u16string_view sName)
{
    for (const auto& o : vo)
        if (CompareUpperCase(o.sName, sName) == 0)
            return &o;
    return nullptr;
}

// The value's bytes as UTF-16 up to the first NUL, whatever its registry type. A missing value
// gives nullopt while an empty one gives an empty string, a difference `SeedPrinter` passes on as
// null or "".
std::optional<std::u16string> Text(const std::vector<RegistryValue>& vo, std::u16string_view sName)
{
    const RegistryValue* p = Find(vo, sName);
    if (!p)
        return std::nullopt;
    // Halving the size drops an odd last byte, so the copy below never reads past the data.
    std::u16string s(p->vbData.size() / 2, u'\0');
    if (!s.empty())
        std::memcpy(s.data(), p->vbData.data(), s.size() * 2);
    return s.substr(0, s.find(u'\0'));
}

/// A list: a multi-string value, or a text split at ';'.
std::u16string List(const std::vector<RegistryValue>& vo, std::u16string_view sName)
{
    std::u16string sMulti;
    const RegistryValue* p = Find(vo, sName);
    // A missing value gives a string of size 0, while a text without entries gives a single NUL.
    // Callers tell the two apart by size.
    if (!p)
        return sMulti;
    std::u16string s(p->vbData.size() / 2, u'\0');
    if (!s.empty())
        std::memcpy(s.data(), p->vbData.data(), s.size() * 2);
    // A multi-string is returned as stored, with the terminators it has; none are added.
    if (p->dwType == REG_MULTI_SZ)
        return s;
    s = s.substr(0, s.find(u'\0'));
    std::size_t i = 0;
    // Empty entries are skipped, since an empty string would end a multi-string early: "a;;b"
    // becomes a NUL b NUL NUL. The `<=` lets the last entry through when no ';' follows it; `i`
    // then becomes size + 1 and the loop ends.
    while (i <= s.size())
    {
        std::size_t j = s.find(u';', i);
        if (j == std::u16string::npos)
            j = s.size();
        if (j > i)
        {
            sMulti.append(s, i, j - i);
            sMulti.push_back(u'\0');
        }
        i = j + 1;
    }
    sMulti.push_back(u'\0');
    return sMulti;
}

// The first four bytes of the value in the machine's byte order, or the default when it is missing
// or shorter. The type is not looked at.
DWORD Dword(const std::vector<RegistryValue>& vo, std::u16string_view sName, DWORD dwDefault)
{
    const RegistryValue* p = Find(vo, sName);
    if (!p || p->vbData.size() < 4)
        return dwDefault;
    DWORD dw;
    std::memcpy(&dw, p->vbData.data(), 4);
    return dw;
}

/// Numbers separated by `cSeparator`; false when a part is not a number.
bool Numbers(std::u16string_view s, char16_t cSeparator, std::vector<std::uint64_t>& vui)
{
    // One number is open from the start, and each separator opens the next. "10,20" gives {10,
    // 20}.
    vui.assign(1, 0);
    bool fDigit = false;
    for (char16_t c : s)
    {
        if (c == cSeparator)
        {
            if (!fDigit)
                return false;
            vui.push_back(0);
            fDigit = false;
        }
        else if (c >= u'0' && c <= u'9')
        {
            vui.back() = vui.back() * 10 + static_cast<std::uint64_t>(c - u'0');
            fDigit = true;
        }
        else
        {
            return false;
        }
    }
    // False for an empty text or one that ends in a separator, as the number last opened then has
    // no digit. On false `vui` holds what was read so far, so callers test the result before using
    // it.
    return fDigit;
}

/// Days from 1601-01-01 to the date (proleptic Gregorian).
std::int64_t DaysFrom1601(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down. Year 0 in
    // January becomes -1 and falls in era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: March counts as month 0, January as 10. The -3 is converted to unsigned,
    // and the sum wraps round to `m - 3`. For January 1 this is (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. 719468 moves the origin to 1970-01-01 and 134774 on to
    // 1601-01-01. For 1601-01-01 itself, era 4 and day 306 give 584388 + 306 - 719468 + 134774 =
    // 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 134774;
}

// Builds a level 6 driver record from the section. A missing text value becomes an empty string, a
// missing list a null pointer, and a missing date or version stays zero.
DWORD SeedDriver(const Section& o, const std::vector<RegistryValue>& vo, std::string& sError)
{
    auto fnText = [&](std::u16string_view sName) { return Text(vo, sName).value_or(u""); };
    // The record holds pointers into these strings, so they must outlive the `AddPrinterDriver`
    // call and must not be changed after the pointers are taken.
    std::u16string sDriver = fnText(u"Driver"), sData = fnText(u"Data File"),
                   sConfig = fnText(u"Configuration File"), sHelp = fnText(u"Help File"),
                   sMonitor = fnText(u"Monitor"), sDatatype = fnText(u"Datatype"),
                   sMfg = fnText(u"Manufacturer"), sUrl = fnText(u"OEM URL"),
                   sHwId = fnText(u"HardwareID"), sProvider = fnText(u"Provider");
    std::u16string sDependent = List(vo, u"Dependent Files"),
                   sPrevious = List(vo, u"Previous Names");
    DRIVER_INFO_6W r{};
    r.cVersion = 3;
    r.pName = const_cast<WCHAR*>(o.vsArgs[0].c_str());
    r.pDriverPath = sDriver.data();
    r.pDataFile = sData.data();
    r.pConfigFile = sConfig.data();
    r.pHelpFile = sHelp.data();
    r.pDependentFiles = sDependent.empty() ? nullptr : sDependent.data();
    r.pMonitorName = sMonitor.data();
    r.pDefaultDataType = sDatatype.data();
    r.pszzPreviousNames = sPrevious.empty() ? nullptr : sPrevious.data();
    r.pszMfgName = sMfg.data();
    r.pszOEMUrl = sUrl.data();
    r.pszHardwareID = sHwId.data();
    r.pszProvider = sProvider.data();
    if (const RegistryValue* p = Find(vo, u"DriverDate"))
    {
        std::vector<std::uint64_t> vui;
        // Eight bytes of another type are taken as a raw FILETIME. The type test is needed because
        // a string of four UTF-16 units, terminator included, also has eight bytes.
        if (p->dwType != REG_SZ && p->vbData.size() == 8)
            std::memcpy(&r.ftDriverDate, p->vbData.data(), 8);
        else if (Numbers(*Text(vo, u"DriverDate"), u'-', vui) && vui.size() == 3 && vui[1] >= 1 &&
                 vui[1] <= 12 && vui[2] >= 1 && vui[2] <= 31)
        {
            // FILETIME counts units of 100 ns from 1601-01-01, and a day has 86400 * 10,000,000 =
            // 864000000000 of them. The time of day is midnight.
            std::uint64_t uiTicks =
                static_cast<std::uint64_t>(DaysFrom1601(static_cast<std::int64_t>(vui[0]),
                                                        static_cast<unsigned>(vui[1]),
                                                        static_cast<unsigned>(vui[2]))) *
                864000000000ULL;
            r.ftDriverDate.dwLowDateTime = static_cast<DWORD>(uiTicks);
            r.ftDriverDate.dwHighDateTime = static_cast<DWORD>(uiTicks >> 32);
        }
        else
        {
            sError = "line " + std::to_string(o.iLine) + ": DriverDate is not YYYY-MM-DD";
            return ERROR_INVALID_DATA;
        }
    }
    if (const RegistryValue* p = Find(vo, u"DriverVersion"))
    {
        std::vector<std::uint64_t> vui;
        if (p->dwType != REG_SZ && p->vbData.size() == 8)
            std::memcpy(&r.dwlDriverVersion, p->vbData.data(), 8);
        else if (Numbers(*Text(vo, u"DriverVersion"), u'.', vui) && vui.size() == 4)
            r.dwlDriverVersion = (vui[0] & 0xFFFF) << 48 | (vui[1] & 0xFFFF) << 32 |
                                 (vui[2] & 0xFFFF) << 16 | (vui[3] & 0xFFFF);
        else
        {
            sError = "line " + std::to_string(o.iLine) + ": DriverVersion is not a.b.c.d";
            return ERROR_INVALID_DATA;
        }
    }
    return AddPrinterDriver(nullptr, 6, reinterpret_cast<const BYTE*>(&r));
}

// Replaces a printer: removes its key and its jobs, adds it anew, then stores the user list and
// sets the default if asked. The order matters, as the user list goes below the key that was
// deleted at the start.
DWORD SeedPrinter(const Section& o, const std::vector<RegistryValue>& vo)
{
    const std::u16string& sName = o.vsArgs[0];
    // A printer that exists is replaced whoever may administer it: the seed
    // speaks for the machine's owner.
    const std::u16string sKey =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" +
        RegistryPath::EscapeKeyName(sName);
    auto& oStore = IRegistryStore::Default();
    // The result is ignored, as the printer need not exist yet.
    oStore.DeleteTree(sKey);
    const std::u16string sJobs =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Jobs";
    std::vector<std::u16string> vsJobs;
    std::vector<RegistryValue> voUnused;
    // The job names are collected first, so the deletions below do not disturb the listing.
    oStore.ListKey(sJobs, vsJobs, voUnused);
    for (const auto& sJob : vsJobs)
    {
        std::u16string sJobKey = sJobs + u"\\";
        sJobKey += sJob;
        DWORD dwType = 0;
        std::vector<std::uint8_t> vb;
        // At least one UTF-16 unit is required before the name is compared; a job whose printer
        // cannot be read is left alone.
        if (oStore.QueryValue(sJobKey, u"Printer", dwType, vb) == ERROR_SUCCESS && vb.size() >= 2)
        {
            std::u16string s(vb.size() / 2, u'\0');
            std::memcpy(s.data(), vb.data(), s.size() * 2);
            if (CompareUpperCase(s.substr(0, s.find(u'\0')), sName) == 0)
                oStore.DeleteTree(sJobKey);
        }
    }
    HANDLE h = nullptr;
    auto fnText = [&](std::u16string_view s) { return Text(vo, s); };
    // Driver and port are passed as empty strings when missing, the optional fields below as null,
    // so `AddPrinter` can tell "not given" from "given empty".
    auto sDriver = fnText(u"Driver").value_or(u""), sPort = fnText(u"Port").value_or(u"");
    auto sShare = fnText(u"Share Name"), sComment = fnText(u"Comment"),
         sLocation = fnText(u"Location"), sProcessor = fnText(u"Print Processor"),
         sDatatype = fnText(u"Datatype"), sParameters = fnText(u"Parameters"),
         sServer = fnText(u"ServerName");
    // Takes a reference to the optional, not a copy: the pointer must lead into the caller's
    // string, which lives until `AddPrinter` returns.
    auto fnPtr = [](std::optional<std::u16string>& s) { return s ? s->data() : nullptr; };
    PRINTER_INFO_2W r{};
    r.pPrinterName = const_cast<WCHAR*>(sName.c_str());
    r.pDriverName = sDriver.data();
    r.pPortName = sPort.data();
    r.pShareName = fnPtr(sShare);
    r.pComment = fnPtr(sComment);
    r.pLocation = fnPtr(sLocation);
    r.pPrintProcessor = fnPtr(sProcessor);
    r.pDatatype = fnPtr(sDatatype);
    r.pParameters = fnPtr(sParameters);
    r.pServerName = fnPtr(sServer);
    r.Attributes = Dword(vo, u"Attributes", PRINTER_ATTRIBUTE_LOCAL);
    // `AddPrinter` here returns an error code and hands out the handle through its last argument,
    // unlike the Win32 function of that name.
    if (DWORD dw = AddPrinter(nullptr, 2, reinterpret_cast<const BYTE*>(&r), &h))
        return dw;
    DWORD dw = ERROR_SUCCESS;
    std::u16string sUsers = List(vo, u"AdministerUsers");
    // A list without entries is at most a single NUL, so a size above 1 means there is something
    // to store.
    if (sUsers.size() > 1)
    {
        // The list lives with the printer's own fields, beside its data keys.
        std::vector<std::uint8_t> vb(sUsers.size() * 2);
        std::memcpy(vb.data(), sUsers.data(), vb.size());
        dw = static_cast<DWORD>(oStore.SetValue(sKey, u"AdministerUsers", REG_MULTI_SZ, vb));
    }
    ClosePrinter(h);
    // Reached with the handle closed on success and failure alike; the default is left as it was
    // if the user list could not be stored.
    if (dw == ERROR_SUCCESS && Dword(vo, u"Default", 0) != 0)
        dw = SetDefaultPrinter(sName.c_str());
    return dw;
}

// Writes the section's values under the data key named by the second argument of a printer that
// can already be opened. Types and bytes pass through unchanged.
DWORD SeedPrinterData(const Section& o, const std::vector<RegistryValue>& vo)
{
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (DWORD dw = OpenPrinter(o.vsArgs[0].c_str(), &h, &oDefaults))
        return dw;
    DWORD dw = ERROR_SUCCESS;
    // Stops at the first failure but still closes the handle below. Values written before it
    // remain.
    for (const auto& oValue : vo)
    {
        dw = SetPrinterDataEx(h, o.vsArgs[1].c_str(), oValue.sName.c_str(), oValue.dwType,
                              oValue.vbData.data(), static_cast<DWORD>(oValue.vbData.size()));
        if (dw != ERROR_SUCCESS)
            break;
    }
    ClosePrinter(h);
    return dw;
}

// Adds a user form, replacing one of the same name. "Size" is checked before the print system is
// opened, so a malformed section changes nothing.
DWORD SeedForm(const Section& o, const std::vector<RegistryValue>& vo, std::string& sError)
{
    std::vector<std::uint64_t> vui;
    if (!Numbers(Text(vo, u"Size").value_or(u""), u',', vui) || vui.size() != 2)
    {
        sError = "line " + std::to_string(o.iLine) + ": a form needs \"Size\"=\"cx,cy\"";
        return ERROR_INVALID_DATA;
    }
    HANDLE h = nullptr;
    // A null name opens the print server itself, to which forms belong, rather than a printer.
    if (DWORD dw = OpenPrinter(nullptr, &h, nullptr))
        return dw;
    FORM_INFO_1W r{};
    r.Flags = FORM_USER;
    r.pName = const_cast<WCHAR*>(o.vsArgs[0].c_str());
    // FORM_INFO_1 measures in thousandths of a millimetre: "210000,297000" is a sheet of 210 by
    // 297 mm. The imageable area below covers the whole sheet, without margins.
    r.Size = SIZE{static_cast<LONG>(vui[0]), static_cast<LONG>(vui[1])};
    r.ImageableArea = RECTL{0, 0, r.Size.cx, r.Size.cy};
    // The result is ignored: on a first run there is no such form to delete.
    DeleteForm(h, r.pName);
    DWORD dw = AddForm(h, 1, reinterpret_cast<const BYTE*>(&r));
    ClosePrinter(h);
    return dw;
}

/// Copies the section's "Source" (a relative path below one of the source
/// folders, the first that holds it) to the Windows path the section names,
/// creating its folders.
DWORD SeedFile(const Section& o, const std::vector<RegistryValue>& vo,
               const std::vector<std::string>& vsFolders, std::string& sError)
{
    // Sets the message and returns the code in one step, so a check can end with a single return.
    const auto fnFail = [&](const std::string& sWhy)
    {
        sError = "line " + std::to_string(o.iLine) + ": [file] " + sWhy;
        return static_cast<DWORD>(ERROR_INVALID_DATA);
    };
    const std::optional<std::u16string> osSource = Text(vo, u"Source");
    if (!osSource || osSource->empty())
        return fnFail("needs a \"Source\"");
    if (vsFolders.empty())
        return fnFail("needs the folder of the seed file");
    const std::filesystem::path oRelative(Utf16ToUtf8(*osSource));
    // Compares whole path components: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const auto& oPart : oRelative)
        if (oPart == "..")
            return fnFail("\"Source\" must stay below the seed file's folder");
    if (oRelative.is_absolute())
        return fnFail("\"Source\" must be a relative path");
    std::filesystem::path oTarget;
    // This return leaves `sError` empty; `Apply` then writes the general message with the code.
    if (DWORD dw = MapWindowsPath(o.vsArgs[0], oTarget))
        return dw;
    std::error_code oError;
    // The first folder is the fallback: if none holds the file, the copy below fails on this path
    // and its system error ends up in the message.
    std::filesystem::path oSource = std::filesystem::path(vsFolders.front()) / oRelative;
    for (const std::string& sFolder : vsFolders)
        if (std::filesystem::is_regular_file(std::filesystem::path(sFolder) / oRelative, oError))
        {
            oSource = std::filesystem::path(sFolder) / oRelative;
            break;
        }
    // This call sets `oError` afresh, so an error left by the search above does not count as a
    // failure here.
    std::filesystem::create_directories(oTarget.parent_path(), oError);
    if (oError || !std::filesystem::copy_file(
                      oSource, oTarget, std::filesystem::copy_options::overwrite_existing, oError))
        return fnFail("cannot copy " + oRelative.string() + ": " + oError.message());
    return ERROR_SUCCESS;
}

// Checks the kind and its number of names before anything else, because the code below indexes
// `vsArgs` without testing its size.
DWORD Apply(const Section& o, const std::vector<std::string>& vsFolders, std::string& sError)
{
    // A new kind needs a row here and a branch below. Without the branch it would run into the
    // final `else` and be treated as a form.
    static const struct
    {
        const char* pszKind;
        std::size_t cArgs;
    } s_aKinds[] = {{"driver", 1},         {"port", 2},      {"printer", 1},   {"printerdata", 2},
                    {"form", 1},           {"wsddevice", 1}, {"pnpdevice", 1}, {"file", 1},
                    {"printprocessor", 1}, {"machinekey", 1}};
    bool fKnown = false;
    for (const auto& oKind : s_aKinds)
        if (o.sKind == oKind.pszKind)
        {
            fKnown = true;
            if (o.vsArgs.size() != oKind.cArgs)
            {
                sError = "line " + std::to_string(o.iLine) + ": [" + o.sKind + "] takes " +
                         std::to_string(oKind.cArgs) + " quoted name(s)";
                return ERROR_INVALID_DATA;
            }
        }
    if (!fKnown)
    {
        sError = "line " + std::to_string(o.iLine) + ": unknown section [" + o.sKind + "]";
        return ERROR_INVALID_DATA;
    }
    std::vector<RegistryValue> vo;
    // Runs for `machinekey` too, although that branch loads the text again: a malformed value is
    // found here, with its line number, before the default store is written.
    if (DWORD dw = LoadValues(o, vo, sError))
        return dw;
    DWORD dw = ERROR_SUCCESS;
    if (o.sKind == "driver")
        dw = SeedDriver(o, vo, sError);
    else if (o.sKind == "port")
    {
        std::vector<std::pair<std::u16string, std::u16string>> voPort;
        voPort.reserve(vo.size());
        for (const auto& oValue : vo)
            voPort.emplace_back(oValue.sName, Text(vo, oValue.sName).value_or(u""));
        dw = AddPortWithValues(o.vsArgs[0].c_str(), o.vsArgs[1].c_str(), voPort);
    }
    else if (o.sKind == "pnpdevice")
    {
        std::vector<std::pair<std::u16string, std::u16string>> voDevice;
        // A device counts as present unless a DWORD "Present" says otherwise. That value is the
        // flag and is kept out of the device's values; under another type it is passed on as text.
        DWORD dwPresent = 1;
        for (const auto& oValue : vo)
            if (oValue.sName == u"Present" && oValue.dwType == REG_DWORD &&
                oValue.vbData.size() == 4)
                dwPresent = oValue.vbData[0] | (oValue.vbData[1] << 8);
            else
                voDevice.emplace_back(oValue.sName, Text(vo, oValue.sName).value_or(u""));
        dw = AddPnpDevice(o.vsArgs[0].c_str(), voDevice, dwPresent != 0);
    }
    else if (o.sKind == "wsddevice")
    {
        std::vector<std::pair<std::u16string, std::u16string>> voDevice;
        voDevice.reserve(vo.size());
        for (const auto& oValue : vo)
            voDevice.emplace_back(oValue.sName, Text(vo, oValue.sName).value_or(u""));
        dw = AddWsdDevice(o.vsArgs[0].c_str(), voDevice);
    }
    else if (o.sKind == "machinekey")
    {
        // The values under the key of the machine's registry, created when
        // missing.
        const std::string sText = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" +
                                  Utf16ToUtf8(o.vsArgs[0]) + "]\n" + o.sValueLines;
        dw = static_cast<DWORD>(RegistryText::Load(IRegistryStore::Default(), sText));
    }
    else if (o.sKind == "printer")
        dw = SeedPrinter(o, vo);
    else if (o.sKind == "printerdata")
        dw = SeedPrinterData(o, vo);
    else if (o.sKind == "file")
        dw = SeedFile(o, vo, vsFolders, sError);
    else if (o.sKind == "printprocessor")
    {
        // The registration only: the print system records the processor's
        // name and file, as an installation of the package does.
        const std::u16string sFile = Text(vo, u"Driver").value_or(u"");
        dw = AddPrintProcessor(nullptr, nullptr, sFile.c_str(), o.vsArgs[0].c_str());
    }
    else
        dw = SeedForm(o, vo, sError);
    if (dw != ERROR_SUCCESS && sError.empty())
        sError = "line " + std::to_string(o.iLine) + ": [" + o.sKind + " \"" +
                 Utf16ToUtf8(o.vsArgs[0]) + "\"] failed with code " + std::to_string(dw);
    return dw;
}

}  // namespace

// An empty folder becomes an empty list, with which a `[file]` section fails and the other kinds
// work as usual.
DWORD SeedPrintSystem(std::string_view sText, std::string& sError, std::string_view sSourceFolder)
{
    std::vector<std::string> vsFolders;
    if (!sSourceFolder.empty())
        vsFolders.emplace_back(sSourceFolder);
    return SeedPrintSystem(sText, sError, vsFolders);
}

DWORD SeedPrintSystem(std::string_view sText, std::string& sError,
                      const std::vector<std::string>& vsSourceFolders)
{
    sError.clear();
    std::optional<Section> oSection;
    std::size_t iLine = 0;
    std::size_t i = 0;
    // The `<=` also handles a last line without a newline. A text that ends in a newline yields
    // one more empty line, which changes nothing.
    while (i <= sText.size())
    {
        std::size_t j = sText.find('\n', i);
        if (j == std::string_view::npos)
            j = sText.size();
        std::string_view sLine = sText.substr(i, j - i);
        i = j + 1;
        ++iLine;
        // Also removes the '\r' of CRLF line ends, so that a header still ends in ']'.
        while (!sLine.empty() &&
               (sLine.back() == '\r' || sLine.back() == ' ' || sLine.back() == '\t'))
            sLine.remove_suffix(1);
        while (!sLine.empty() && (sLine.front() == ' ' || sLine.front() == '\t'))
            sLine.remove_prefix(1);
        // Blank and comment lines are kept as empty lines, so the line numbers computed in
        // `LoadValues` stay right.
        if (sLine.empty() || sLine.front() == ';')
        {
            if (oSection)
                oSection->sValueLines += "\n";
            continue;
        }
        if (sLine.front() == '[')
        {
            // The section above is complete only now. It is applied before the new header is
            // parsed, so it has taken effect even if that header turns out to be invalid.
            if (oSection)
                if (DWORD dw = Apply(*oSection, vsSourceFolders, sError))
                    return dw;
            // Starts an empty section; it must follow `Apply`, as it discards the names and values
            // of the previous one.
            oSection.emplace();
            oSection->iLine = iLine;
            if (!ParseHeader(sLine, *oSection))
            {
                sError = "line " + std::to_string(iLine) + ": not a section header";
                return ERROR_INVALID_DATA;
            }
            continue;
        }
        if (!oSection)
        {
            sError = "line " + std::to_string(iLine) + ": a value before the first section";
            return ERROR_INVALID_DATA;
        }
        oSection->sValueLines.append(sLine);
        oSection->sValueLines += "\n";
    }
    // No header follows the last section, so it is applied here. A text of blank lines and
    // comments succeeds without doing anything.
    if (oSection)
        return Apply(*oSection, vsSourceFolders, sError);
    return ERROR_SUCCESS;
}

bool HasAnyPrinter()
{
    DWORD cbNeeded = 0, cReturned = 0;
    // Asks only for the size, with no buffer. The call is expected to fail when there are
    // printers, so its result is ignored and the bytes needed are the answer; they stay 0 when
    // there is nothing to list.
    EnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &cbNeeded,
                 &cReturned);
    return cbNeeded > 0;
}

}  // namespace platform
