#include "platform/printsystem/printserver.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printsystem_internal.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/registrypath.h"
#include "platform/registry/sqliteregistrystore.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform
{
namespace
{

constexpr std::u16string_view kPrintRoot =
    u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print";
constexpr std::u16string_view kDriversKey =
    u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows "
    u"x64\\Drivers\\Version-3";
/// The driver values that name one file, and the one that names several.
constexpr std::u16string_view kDriverFileValues[] = {u"Driver", u"Data File", u"Configuration File",
                                                     u"Help File"};
constexpr std::u16string_view kDependentFiles = u"Dependent Files";

DWORD Fail(DWORD dwCode)
{
    if (dwCode != ERROR_SUCCESS)
        SetLastError(dwCode);
    return dwCode;
}

std::u16string PrinterKey(std::u16string_view sPrinter)
{
    return std::u16string(kPrintRoot) + u"\\Printers\\" + RegistryPath::EscapeKeyName(sPrinter);
}

std::u16string DriverKey(std::u16string_view sDriver)
{
    return std::u16string(kDriversKey) + u"\\" + RegistryPath::EscapeKeyName(sDriver);
}

/// The strings of a REG_SZ value (one, up to its terminator) or a REG_MULTI_SZ
/// value (every non-empty one).
std::vector<std::u16string> Strings(const RegistryValue& o)
{
    std::u16string s(o.vbData.size() / 2, u'\0');
    if (!s.empty())
        std::memcpy(s.data(), o.vbData.data(), s.size() * 2);
    std::vector<std::u16string> vs;
    for (std::size_t i = 0; i < s.size();)
    {
        std::size_t j = std::min(s.find(u'\0', i), s.size());
        if (j > i)
            vs.emplace_back(s.substr(i, j - i));
        if (o.dwType != REG_MULTI_SZ)
            break;
        i = j + 1;
    }
    return vs;
}

std::u16string Text(const std::vector<RegistryValue>& vo, std::u16string_view sName)
{
    for (const auto& o : vo)
        if (CompareUpperCase(o.sName, sName) == 0 &&
            (o.dwType == REG_SZ || o.dwType == REG_EXPAND_SZ))
        {
            auto vs = Strings(o);
            return vs.empty() ? std::u16string() : vs.front();
        }
    return {};
}

DWORD Number(const std::vector<RegistryValue>& vo, std::u16string_view sName)
{
    for (const auto& o : vo)
        if (CompareUpperCase(o.sName, sName) == 0 && o.dwType == REG_DWORD && o.vbData.size() == 4)
        {
            DWORD dw = 0;
            std::memcpy(&dw, o.vbData.data(), 4);
            return dw;
        }
    return 0;
}

void Put(std::vector<RegistryValue>& vo, RegistryValue oNew)
{
    for (auto& o : vo)
        if (CompareUpperCase(o.sName, oNew.sName) == 0)
        {
            o = std::move(oNew);
            return;
        }
    vo.push_back(std::move(oNew));
}

RegistryValue Sz(std::u16string_view sName, std::u16string_view sText)
{
    RegistryValue o{std::u16string(sName), REG_SZ, {}};
    o.vbData.resize((sText.size() + 1) * 2, 0);
    std::memcpy(o.vbData.data(), sText.data(), sText.size() * 2);
    return o;
}

RegistryValue Dw(std::u16string_view sName, DWORD dw)
{
    RegistryValue o{std::u16string(sName), REG_DWORD, std::vector<std::uint8_t>(4)};
    std::memcpy(o.vbData.data(), &dw, 4);
    return o;
}

/// A single file or folder name: not empty, not "." or "..", no separator,
/// drive part or character that file names may not hold.
bool IsPlainName(std::u16string_view s)
{
    if (s.empty() || s == u"." || s == u".." || s.size() > 255)
        return false;
    for (char16_t c : s)
        if (c < 0x20 || std::u16string_view(u"\\/:<>\"|?*").find(c) != std::u16string_view::npos)
            return false;
    return true;
}

/// Copies the key sFrom of oFrom with its tree to sTo of oTo, which is emptied
/// first.
LSTATUS CopyTreeAcross(const IRegistryStore& oFrom, std::u16string_view sFrom, IRegistryStore& oTo,
                       std::u16string_view sTo)
{
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voValues;
    if (LSTATUS l = oFrom.ListKey(sFrom, vsSubKeys, voValues))
        return l;
    if (LSTATUS l = oTo.CreateKey(sTo, false, KEY_ALL_ACCESS, nullptr))
        return l;
    if (!voValues.empty())
        if (LSTATUS l = oTo.SetMultipleValues(sTo, voValues))
            return l;
    for (const auto& sSub : vsSubKeys)
    {
        std::u16string sSubFrom = std::u16string(sFrom) + u"\\" + sSub;
        std::u16string sSubTo = std::u16string(sTo) + u"\\" + sSub;
        if (LSTATUS l = CopyTreeAcross(oFrom, sSubFrom, oTo, sSubTo))
            return l;
    }
    return ERROR_SUCCESS;
}

struct SharedPrinter
{
    std::u16string sName;
    std::vector<RegistryValue> voValues;
};

/// The printer that the server shares under sShare (its share name, else its
/// printer name).
std::optional<SharedPrinter> FindShared(const IRegistryStore& oServer, std::u16string_view sShare)
{
    std::vector<std::u16string> vsPrinters;
    std::vector<RegistryValue> voIgnored;
    if (oServer.ListKey(std::u16string(kPrintRoot) + u"\\Printers", vsPrinters, voIgnored))
        return std::nullopt;
    std::optional<SharedPrinter> oByName;
    for (const auto& sKey : vsPrinters)
    {
        SharedPrinter o;
        std::vector<std::u16string> vsData;
        std::u16string sPath = std::u16string(kPrintRoot) + u"\\Printers\\" + sKey;
        if (oServer.ListKey(sPath, vsData, o.voValues))
            continue;
        if (!(Number(o.voValues, u"Attributes") & PRINTER_ATTRIBUTE_SHARED))
            continue;
        o.sName = Text(o.voValues, u"Name");
        if (o.sName.empty())
            o.sName = RegistryPath::UnescapeKeyName(sKey);
        if (CompareUpperCase(Text(o.voValues, u"Share Name"), sShare) == 0)
            return o;
        if (!oByName && CompareUpperCase(o.sName, sShare) == 0)
            oByName = std::move(o);
    }
    return oByName;
}

/// Copies one file of the server's driver folder into this machine's, by way
/// of a file beside the target that is renamed over it, so that a link at the
/// target is replaced and never written through. The source must be a regular
/// file, not a link.
DWORD CopyDriverFile(const std::filesystem::path& oServerRoot, std::u16string_view sFile)
{
    std::u16string sTarget = GetPrinterDriverDirectory() + u"\\3\\" + std::u16string(sFile);
    std::filesystem::path oTarget;
    if (LSTATUS l = MapWindowsPath(sTarget, oTarget))
        return static_cast<DWORD>(l);
    std::filesystem::path oRelative = oTarget.lexically_relative(GetMachineRoot());
    if (oRelative.empty() || *oRelative.begin() == "..")
        return ERROR_ACCESS_DENIED;
    std::filesystem::path oSource = oServerRoot / oRelative;
    std::error_code oError;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(oSource, oError)))
        return ERROR_FILE_NOT_FOUND;
    std::filesystem::create_directories(oTarget.parent_path(), oError);
    std::filesystem::path oPart = oTarget;
    oPart += ".connection-copy";
    std::filesystem::remove(oPart, oError);
    if (!std::filesystem::copy_file(oSource, oPart, oError))
        return ERROR_ACCESS_DENIED;
    std::filesystem::rename(oPart, oTarget, oError);
    if (oError)
    {
        std::filesystem::remove(oPart, oError);
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

}  // namespace

DWORD GetPrintServerRoot(std::u16string_view sServer, std::filesystem::path& oRoot)
{
    return static_cast<DWORD>(GetServerRoot(sServer, oRoot));
}

DWORD AddPrinterConnection(const WCHAR* pName)
{
    const printsystem_internal::ChangeNote oNote;
    std::u16string_view sName = pName ? std::u16string_view(pName) : std::u16string_view();
    if (!sName.starts_with(u"\\\\"))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    std::size_t i = sName.find(u'\\', 2);
    if (i == sName.npos || i == 2 || i + 1 == sName.size() ||
        sName.find(u'\\', i + 1) != sName.npos || sName.find(u',') != sName.npos)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    std::u16string_view sServer = sName.substr(2, i - 2);
    std::u16string_view sShare = sName.substr(i + 1);

    std::filesystem::path oServerRoot;
    if (DWORD dw = GetPrintServerRoot(sServer, oServerRoot))
        return Fail(dw);
    SqliteRegistryStore oServer(SqliteRegistryStore::Options{oServerRoot / "registry", {}, 5000});

    std::optional<SharedPrinter> oShared = FindShared(oServer, sShare);
    if (!oShared)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    std::u16string sDriver = Text(oShared->voValues, u"Printer Driver");
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voDriver;
    if (sDriver.empty() || oServer.ListKey(DriverKey(sDriver), vsSubKeys, voDriver))
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);

    // Every name is checked before anything is copied.
    std::vector<std::u16string> vsFiles;
    for (const auto& o : voDriver)
    {
        bool fFileValue = CompareUpperCase(o.sName, kDependentFiles) == 0;
        for (auto s : kDriverFileValues)
            fFileValue = fFileValue || CompareUpperCase(o.sName, s) == 0;
        if (!fFileValue)
            continue;
        for (auto& sFile : Strings(o))
        {
            if (!IsPlainName(sFile))
                return Fail(ERROR_INVALID_NAME);
            vsFiles.push_back(std::move(sFile));
        }
    }
    for (const auto& sFile : vsFiles)
        if (DWORD dw = CopyDriverFile(oServerRoot, sFile))
            return Fail(dw);

    auto& oClient = IRegistryStore::Default();
    oClient.DeleteTree(DriverKey(sDriver));
    if (LSTATUS l = CopyTreeAcross(oServer, DriverKey(sDriver), oClient, DriverKey(sDriver)))
        return Fail(static_cast<DWORD>(l));

    const std::u16string sServerName = u"\\\\" + std::u16string(sServer);
    const std::u16string sConnection = sServerName + u"\\" + oShared->sName;
    const std::u16string sKey = PrinterKey(sConnection);
    oClient.DeleteTree(sKey);
    if (LSTATUS l = CopyTreeAcross(oServer, PrinterKey(oShared->sName), oClient, sKey))
    {
        oClient.DeleteTree(sKey);
        return Fail(static_cast<DWORD>(l));
    }
    std::vector<RegistryValue> vo = oShared->voValues;
    DWORD dwAttributes = Number(vo, u"Attributes");
    Put(vo, Sz(u"Name", sConnection));
    Put(vo, Sz(u"ServerName", sServerName));
    Put(vo, Sz(u"Port", sConnection));
    Put(vo,
        Dw(u"Attributes", (dwAttributes & ~PRINTER_ATTRIBUTE_LOCAL) | PRINTER_ATTRIBUTE_NETWORK));
    if (LSTATUS l = oClient.SetMultipleValues(sKey, vo))
    {
        oClient.DeleteTree(sKey);
        return Fail(static_cast<DWORD>(l));
    }
    return ERROR_SUCCESS;
}

}  // namespace platform
