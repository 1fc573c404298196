// The print system over the machine's registry store. Records are laid out as
// the print system lays them out: the fixed records first, then their strings
// and byte blocks, with the records' pointers into the caller's buffer.
#include "platform/printsystem/printsystem.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/paths/windowspath.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/registrypath.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <shared_mutex>
#include <unordered_map>

namespace platform
{
namespace
{

constexpr std::u16string_view kPrintRoot =
    u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print";
constexpr std::u16string_view kEnvironment = u"Windows x64";
constexpr std::u16string_view kPerUserDevModes = u"HKEY_CURRENT_USER\\Printers\\DevModePerUser";
constexpr std::u16string_view kDefaultPrinterKey =
    u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr std::u16string_view kXcvPortPrefix = u",XcvPort ";
constexpr std::u16string_view kXcvMonitorPrefix = u",XcvMonitor ";

std::u16string Cat(std::initializer_list<std::u16string_view> vs)
{
    std::u16string s;
    for (auto sPart : vs)
        s.append(sPart);
    return s;
}

std::u16string KeyName(std::u16string_view sName)
{
    return RegistryPath::EscapeKeyName(sName);
}

std::u16string PrintersKey()
{
    return Cat({kPrintRoot, u"\\Printers"});
}
std::u16string PrinterKey(std::u16string_view sPrinter)
{
    return Cat({kPrintRoot, u"\\Printers\\", KeyName(sPrinter)});
}
std::u16string DriversKey()
{
    return Cat({kPrintRoot, u"\\Environments\\", kEnvironment, u"\\Drivers\\Version-3"});
}
std::u16string DriverKey(std::u16string_view sDriver)
{
    return Cat({DriversKey(), u"\\", KeyName(sDriver)});
}
std::u16string ProcessorsKey()
{
    return Cat({kPrintRoot, u"\\Environments\\", kEnvironment, u"\\Print Processors"});
}
std::u16string MonitorsKey()
{
    return Cat({kPrintRoot, u"\\Monitors"});
}
std::u16string FormsKey()
{
    return Cat({kPrintRoot, u"\\Forms"});
}
std::u16string JobsKey()
{
    return Cat({kPrintRoot, u"\\Jobs"});
}

bool Same(std::u16string_view s1, std::u16string_view s2)
{
    return RegistryPath::NamesEqual(s1, s2);
}

std::u16string_view View(const WCHAR* psz)
{
    return psz ? std::u16string_view(psz) : std::u16string_view();
}

DWORD Fail(DWORD dwCode)
{
    if (dwCode != ERROR_SUCCESS)
        SetLastError(dwCode);
    return dwCode;
}

// --- values ---------------------------------------------------------------

std::vector<std::uint8_t> StringBytes(std::u16string_view s)
{
    std::vector<std::uint8_t> vb((s.size() + 1) * 2, 0);
    if (!s.empty())
        std::memcpy(vb.data(), s.data(), s.size() * 2);
    return vb;
}

std::vector<std::uint8_t> DwordBytes(DWORD dw)
{
    std::vector<std::uint8_t> vb(4);
    std::memcpy(vb.data(), &dw, 4);
    return vb;
}

std::vector<std::uint8_t> MultiBytes(const std::vector<std::u16string>& vs)
{
    std::vector<std::uint8_t> vb;
    for (const auto& s : vs)
    {
        auto vbOne = StringBytes(s);
        vb.insert(vb.end(), vbOne.begin(), vbOne.end());
    }
    vb.push_back(0);
    vb.push_back(0);
    return vb;
}

RegistryValue Sz(std::u16string_view sName, std::u16string_view s)
{
    return RegistryValue{std::u16string(sName), REG_SZ, StringBytes(s)};
}
RegistryValue Dw(std::u16string_view sName, DWORD dw)
{
    return RegistryValue{std::u16string(sName), REG_DWORD, DwordBytes(dw)};
}

/// The values of one key, read at one moment.
class Values
{
public:
    bool Load(std::u16string_view sKey)
    {
        std::vector<std::u16string> vsSubKeys;
        return IRegistryStore::Default().ListKey(sKey, vsSubKeys, m_vo) == ERROR_SUCCESS;
    }
    const RegistryValue* Find(std::u16string_view sName) const
    {
        for (const auto& o : m_vo)
            if (Same(o.sName, sName))
                return &o;
        return nullptr;
    }
    std::optional<std::u16string> String(std::u16string_view sName) const
    {
        const RegistryValue* p = Find(sName);
        if (!p)
            return std::nullopt;
        std::u16string s(p->vbData.size() / 2, u'\0');
        if (!s.empty())
            std::memcpy(s.data(), p->vbData.data(), s.size() * 2);
        while (!s.empty() && s.back() == u'\0')
            s.pop_back();
        return s;
    }
    std::u16string Text(std::u16string_view sName) const { return String(sName).value_or(u""); }
    std::vector<std::u16string> Multi(std::u16string_view sName) const
    {
        std::vector<std::u16string> vs;
        const RegistryValue* p = Find(sName);
        if (!p)
            return vs;
        std::u16string s(p->vbData.size() / 2, u'\0');
        if (!s.empty())
            std::memcpy(s.data(), p->vbData.data(), s.size() * 2);
        std::size_t i = 0;
        while (i < s.size())
        {
            std::size_t j = s.find(u'\0', i);
            if (j == std::u16string::npos)
                j = s.size();
            if (j == i)
                break;
            vs.emplace_back(s.substr(i, j - i));
            i = j + 1;
        }
        return vs;
    }
    DWORD Dword(std::u16string_view sName, DWORD dwDefault = 0) const
    {
        const RegistryValue* p = Find(sName);
        if (!p || p->vbData.size() < 4)
            return dwDefault;
        DWORD dw;
        std::memcpy(&dw, p->vbData.data(), 4);
        return dw;
    }
    std::vector<std::uint8_t> Bytes(std::u16string_view sName) const
    {
        const RegistryValue* p = Find(sName);
        return p ? p->vbData : std::vector<std::uint8_t>();
    }
    const std::vector<RegistryValue>& All() const { return m_vo; }

private:
    std::vector<RegistryValue> m_vo;
};

std::vector<std::u16string> SubKeys(std::u16string_view sKey)
{
    std::vector<std::u16string> vs;
    std::vector<RegistryValue> vo;
    if (IRegistryStore::Default().ListKey(sKey, vs, vo) != ERROR_SUCCESS)
        vs.clear();
    for (auto& s : vs)
        s = RegistryPath::UnescapeKeyName(s);
    return vs;
}

// --- layout of records in the caller's buffer ------------------------------

/// Builds records and their out-of-line data, then copies them into a caller's
/// buffer and points the records' pointer fields at the data.
class Layout
{
public:
    explicit Layout(std::size_t cbRecords) : m_vb(cbRecords, 0) {}

    template <typename Record>
    Record& At(std::size_t iIndex)
    {
        return *reinterpret_cast<Record*>(m_vb.data() + iIndex * sizeof(Record));
    }
    template <typename Record>
    std::size_t Offset(std::size_t iIndex, std::size_t cbField) const
    {
        return iIndex * sizeof(Record) + cbField;
    }

    /// Places a zero-terminated text and points the field at offset cbField to it.
    void String(std::size_t cbField, std::optional<std::u16string_view> s)
    {
        if (!s)
            return;
        Align(2);
        Point(cbField);
        auto vb = StringBytes(*s);
        m_vb.insert(m_vb.end(), vb.begin(), vb.end());
    }
    /// Places a block of bytes (8-aligned) and points the field at it.
    void Block(std::size_t cbField, const std::vector<std::uint8_t>& vb, bool fPointEvenIfEmpty)
    {
        if (vb.empty() && !fPointEvenIfEmpty)
            return;
        Align(8);
        Point(cbField);
        m_vb.insert(m_vb.end(), vb.begin(), vb.end());
    }
    void MultiString(std::size_t cbField, const std::vector<std::u16string>& vs)
    {
        Align(2);
        Point(cbField);
        auto vb = MultiBytes(vs);
        m_vb.insert(m_vb.end(), vb.begin(), vb.end());
    }

    DWORD Size() const { return static_cast<DWORD>(m_vb.size()); }

    /// Copies into the caller's buffer: ERROR_INSUFFICIENT_BUFFER (or
    /// dwTooSmall) with *pcbNeeded when it does not fit.
    DWORD CopyTo(BYTE* pb, DWORD cb, DWORD* pcbNeeded, DWORD dwTooSmall) const
    {
        if (pcbNeeded)
            *pcbNeeded = Size();
        if (Size() == 0)
            return ERROR_SUCCESS;  // an empty list needs no buffer
        if (!pb || cb < Size())
            return dwTooSmall;
        if (!m_vb.empty())
            std::memcpy(pb, m_vb.data(), m_vb.size());
        for (const auto& [cbField, cbTarget] : m_vPointers)
        {
            BYTE* pTarget = pb + cbTarget;
            std::memcpy(pb + cbField, &pTarget, sizeof pTarget);
        }
        return ERROR_SUCCESS;
    }

private:
    void Align(std::size_t cbAlign)
    {
        while (m_vb.size() % cbAlign)
            m_vb.push_back(0);
    }
    void Point(std::size_t cbField) { m_vPointers.emplace_back(cbField, m_vb.size()); }

    std::vector<std::uint8_t> m_vb;
    std::vector<std::pair<std::size_t, std::size_t>> m_vPointers;  ///< field, target
};

#define QD_FIELD(Record, i, field) oLayout.template Offset<Record>(i, offsetof(Record, field))

// --- the last size probe of printer data ------------------------------------

/// The reading of the calling thread's last printer-data probe that asked for
/// more room; any printer-data change on the thread drops it.
struct ProbeReading
{
    bool fValid = false;
    std::u16string sPath;
    std::u16string sName;
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
};

ProbeReading& LastProbe()
{
    thread_local ProbeReading t_oProbe;
    return t_oProbe;
}

// --- handles -----------------------------------------------------------------

enum class HandleKindEnum
{
    Server,
    Printer,
    XcvPort,
    XcvMonitor
};

struct HandleEntry
{
    HandleKindEnum eKind;
    std::u16string sName;  ///< printer, port or monitor name
    DWORD dwAccess;
};

struct HandleTable
{
    std::mutex mtx;
    std::unordered_map<std::uintptr_t, HandleEntry> mapEntries;
    std::uintptr_t uiNext = 0x5000;
};

HandleTable& Handles()
{
    static HandleTable* s_po = new HandleTable;  // outlives every static destructor
    return *s_po;
}

std::optional<HandleEntry> Lookup(HANDLE h)
{
    if (!h || h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    auto& oTable = Handles();
    std::lock_guard<std::mutex> oLock(oTable.mtx);
    auto it = oTable.mapEntries.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == oTable.mapEntries.end())
        return std::nullopt;
    return it->second;
}

HANDLE NewHandle(HandleEntry oEntry)
{
    auto& oTable = Handles();
    std::lock_guard<std::mutex> oLock(oTable.mtx);
    oTable.uiNext += 8;
    oTable.mapEntries.emplace(oTable.uiNext, std::move(oEntry));
    return reinterpret_cast<HANDLE>(oTable.uiNext);
}

// --- fault hook ----------------------------------------------------------------

struct HookHolder
{
    std::shared_mutex mtx;
    PrintSystemFaultHook fn;
    std::atomic<bool> fSet{false};
};

HookHolder& Hook()
{
    static HookHolder* s_po = new HookHolder;
    return *s_po;
}

DWORD Injected(PrintSystemCallEnum eCall, std::u16string_view sPrinter, DWORD dwLevel = 0,
               std::u16string_view sName = {})
{
    auto& oHook = Hook();
    if (!oHook.fSet.load(std::memory_order_acquire))
        return ERROR_SUCCESS;
    PrintSystemFaultHook fn;
    {
        std::shared_lock<std::shared_mutex> oLock(oHook.mtx);
        fn = oHook.fn;
    }
    return fn ? fn(PrintSystemCall{eCall, sPrinter, dwLevel, sName}) : ERROR_SUCCESS;
}

/// The printer handle's entry, or the code to answer.
DWORD PrinterOf(HANDLE h, HandleEntry& oEntry)
{
    auto o = Lookup(h);
    if (!o)
        return ERROR_INVALID_HANDLE;
    if (o->eKind != HandleKindEnum::Printer)
        return ERROR_INVALID_HANDLE;
    oEntry = *o;
    return ERROR_SUCCESS;
}

bool PrinterExists(std::u16string_view sPrinter)
{
    return IRegistryStore::Default().OpenKey(PrinterKey(sPrinter), KEY_READ) == ERROR_SUCCESS;
}

bool DriverExists(std::u16string_view sDriver)
{
    return IRegistryStore::Default().OpenKey(DriverKey(sDriver), KEY_READ) == ERROR_SUCCESS;
}

// --- ports ---------------------------------------------------------------------

struct PortRecord
{
    std::u16string sName;
    std::u16string sMonitor;
    std::u16string sDescription;
    std::u16string sKey;  ///< empty for a built-in port
};

const std::vector<std::u16string_view>& BuiltInLocalPorts()
{
    static const std::vector<std::u16string_view> s_vs = {u"COM1:", u"FILE:", u"LPT1:", u"nul:",
                                                          u"PORTPROMPT:"};
    return s_vs;
}

std::vector<PortRecord> AllPorts()
{
    std::map<std::u16string, PortRecord> map;
    for (auto sPort : BuiltInLocalPorts())
        map[RegistryPath::Fold(sPort)] =
            PortRecord{std::u16string(sPort), u"Local Port", u"Local Port", {}};
    for (const auto& sMonitor : SubKeys(MonitorsKey()))
    {
        std::u16string sPortsKey = Cat({MonitorsKey(), u"\\", KeyName(sMonitor), u"\\Ports"});
        for (const auto& sPort : SubKeys(sPortsKey))
        {
            PortRecord o{sPort, sMonitor, sMonitor, Cat({sPortsKey, u"\\", KeyName(sPort)})};
            Values oValues;
            if (oValues.Load(o.sKey))
            {
                auto s = oValues.String(u"Description");
                if (s && !s->empty())
                    o.sDescription = *s;
            }
            map[RegistryPath::Fold(sPort)] = std::move(o);
        }
    }
    std::vector<PortRecord> vo;
    for (auto& [sKey, o] : map)
        vo.push_back(std::move(o));
    return vo;
}

std::optional<PortRecord> FindPort(std::u16string_view sPort)
{
    for (auto& o : AllPorts())
        if (Same(o.sName, sPort))
            return o;
    return std::nullopt;
}

// --- printers --------------------------------------------------------------------

/// The user the calling thread acts for: its impersonation token's, else the
/// process's.
std::u16string ProcessUser()
{
    return GetEffectiveTokenInfo().sUserName;
}

DWORD CountJobs(std::u16string_view sPrinter);

std::vector<std::uint8_t> PaddedDevMode(std::vector<std::uint8_t> vb)
{
    if (!vb.empty() && vb.size() < sizeof(DEVMODEW))
        vb.resize(sizeof(DEVMODEW), 0);
    return vb;
}

std::vector<std::uint8_t> DevModeBytes(const DEVMODEW* pDevMode)
{
    if (!pDevMode)
        return {};
    std::size_t cb = std::size_t(pDevMode->dmSize) + pDevMode->dmDriverExtra;
    cb = std::max(cb, sizeof(DEVMODEW));
    const auto* pb = reinterpret_cast<const std::uint8_t*>(pDevMode);
    return std::vector<std::uint8_t>(pb, pb + cb);
}

void LayoutPrinter(Layout& oLayout, std::size_t i, DWORD dwLevel, std::u16string_view sPrinter,
                   const Values& o)
{
    std::optional<std::u16string> sServer = o.String(u"ServerName");
    if (sServer && sServer->empty())
        sServer.reset();
    DWORD dwAttributes = o.Dword(u"Attributes", PRINTER_ATTRIBUTE_LOCAL);
    std::u16string sName = o.String(u"Name").value_or(std::u16string(sPrinter));
    switch (dwLevel)
    {
        case 1:
        {
            using R = PRINTER_INFO_1W;
            oLayout.At<R>(i).Flags = 0x00800000;  // PRINTER_ENUM_ICON8
            oLayout.String(
                QD_FIELD(R, i, pDescription),
                Cat({sName, u",", o.Text(u"Printer Driver"), u",", o.Text(u"Location")}));
            oLayout.String(QD_FIELD(R, i, pName), sName);
            oLayout.String(QD_FIELD(R, i, pComment), o.Text(u"Comment"));
            break;
        }
        case 2:
        {
            using R = PRINTER_INFO_2W;
            R& r = oLayout.At<R>(i);
            r.Attributes = dwAttributes;
            r.Priority = o.Dword(u"Priority", 1);
            r.DefaultPriority = o.Dword(u"Default Priority");
            r.StartTime = o.Dword(u"StartTime");
            r.UntilTime = o.Dword(u"UntilTime");
            r.Status = o.Dword(u"Status");
            r.cJobs = CountJobs(sName);
            if (sServer)
                oLayout.String(QD_FIELD(R, i, pServerName), *sServer);
            oLayout.String(QD_FIELD(R, i, pPrinterName), sName);
            oLayout.String(QD_FIELD(R, i, pShareName), o.Text(u"Share Name"));
            oLayout.String(QD_FIELD(R, i, pPortName), o.Text(u"Port"));
            oLayout.String(QD_FIELD(R, i, pDriverName), o.Text(u"Printer Driver"));
            oLayout.String(QD_FIELD(R, i, pComment), o.Text(u"Comment"));
            oLayout.String(QD_FIELD(R, i, pLocation), o.Text(u"Location"));
            oLayout.Block(QD_FIELD(R, i, pDevMode), PaddedDevMode(o.Bytes(u"Default DevMode")),
                          false);
            oLayout.String(QD_FIELD(R, i, pSepFile), o.Text(u"Separator File"));
            oLayout.String(QD_FIELD(R, i, pPrintProcessor), o.Text(u"Print Processor"));
            oLayout.String(QD_FIELD(R, i, pDatatype), o.Text(u"Datatype"));
            oLayout.String(QD_FIELD(R, i, pParameters), o.Text(u"Parameters"));
            break;
        }
        case 4:
        {
            using R = PRINTER_INFO_4W;
            oLayout.At<R>(i).Attributes = dwAttributes;
            oLayout.String(QD_FIELD(R, i, pPrinterName), sName);
            if (sServer)
                oLayout.String(QD_FIELD(R, i, pServerName), *sServer);
            break;
        }
        case 5:
        {
            using R = PRINTER_INFO_5W;
            R& r = oLayout.At<R>(i);
            r.Attributes = dwAttributes;
            r.DeviceNotSelectedTimeout = o.Dword(u"dnsTimeout", 15000);
            r.TransmissionRetryTimeout = o.Dword(u"txTimeout", 45000);
            oLayout.String(QD_FIELD(R, i, pPrinterName), sName);
            oLayout.String(QD_FIELD(R, i, pPortName), o.Text(u"Port"));
            break;
        }
        case 7:
        {
            using R = PRINTER_INFO_7W;
            oLayout.At<R>(i).dwAction = o.Dword(u"Action", DSPRINT_UNPUBLISH);
            auto sGuid = o.String(u"ObjectGUID");
            if (sGuid && !sGuid->empty())
                oLayout.String(QD_FIELD(R, i, pszObjectGUID), *sGuid);
            break;
        }
        case 8:
        {
            using R = PRINTER_INFO_8W;
            oLayout.Block(QD_FIELD(R, i, pDevMode), PaddedDevMode(o.Bytes(u"Default DevMode")),
                          false);
            break;
        }
        case 9:
        {
            using R = PRINTER_INFO_9W;
            DWORD dwType = 0;
            std::vector<std::uint8_t> vb;
            if (IRegistryStore::Default().QueryValue(kPerUserDevModes, sName, dwType, vb) ==
                ERROR_SUCCESS)
                oLayout.Block(QD_FIELD(R, i, pDevMode), PaddedDevMode(vb), false);
            break;
        }
        default:
            break;
    }
}

std::size_t PrinterRecordSize(DWORD dwLevel)
{
    switch (dwLevel)
    {
        case 1:
            return sizeof(PRINTER_INFO_1W);
        case 2:
            return sizeof(PRINTER_INFO_2W);
        case 4:
            return sizeof(PRINTER_INFO_4W);
        case 5:
            return sizeof(PRINTER_INFO_5W);
        case 7:
            return sizeof(PRINTER_INFO_7W);
        case 8:
        case 9:
            return sizeof(PRINTER_INFO_8W);
        default:
            return 0;
    }
}

bool MayAdminister(const Values& oPrinter)
{
    auto vsUsers = oPrinter.Multi(u"AdministerUsers");
    if (vsUsers.empty())
        return true;
    std::u16string sUser = ProcessUser();
    return std::any_of(vsUsers.begin(), vsUsers.end(),
                       [&](const std::u16string& s) { return Same(s, sUser); });
}

DWORD NormaliseAccess(DWORD dwAccess)
{
    if (dwAccess == 0)
        return PRINTER_ACCESS_USE;
    if (dwAccess & 0x10000000)  // GENERIC_ALL
        dwAccess |= PRINTER_ALL_ACCESS;
    if (dwAccess & PRINTER_ACCESS_ADMINISTER)
        dwAccess |= PRINTER_ACCESS_USE;
    return dwAccess;
}

bool KnownDatatype(std::u16string_view s)
{
    for (auto sKnown : {u"RAW", u"RAW [FF appended]", u"RAW [FF auto]", u"NT EMF 1.008", u"TEXT",
                        u"XPS2GDI", u"XPS_PASS"})
        if (Same(s, sKnown))
            return true;
    return false;
}

/// The key path of printer-data key sKey of the printer; false for an empty
/// component.
bool DataKeyPath(std::u16string_view sPrinter, std::u16string_view sKey, std::u16string& sPath,
                 bool fAllowEmpty)
{
    sPath = PrinterKey(sPrinter);
    if (sKey.empty())
        return fAllowEmpty;
    std::size_t i = 0;
    while (true)
    {
        std::size_t j = sKey.find(u'\\', i);
        std::u16string_view sPart =
            sKey.substr(i, j == std::u16string_view::npos ? sKey.npos : j - i);
        if (sPart.empty())
            return j == std::u16string_view::npos && i > 0;  // one trailing backslash
        sPath += u'\\';
        sPath += KeyName(sPart);
        if (j == std::u16string_view::npos)
            return true;
        i = j + 1;
    }
}

// --- jobs ----------------------------------------------------------------------

std::u16string JobKeyName(DWORD dwJobId)
{
    char16_t sz[16];
    for (int i = 9; i >= 0; --i)
    {
        sz[i] = static_cast<char16_t>(u'0' + dwJobId % 10);
        dwJobId /= 10;
    }
    return std::u16string(sz, 10);
}

struct JobRecord
{
    DWORD dwId;
    Values oValues;
};

std::vector<JobRecord> JobsOf(std::u16string_view sPrinter)
{
    std::vector<JobRecord> vo;
    for (const auto& sId : SubKeys(JobsKey()))
    {
        JobRecord o{0, {}};
        for (char16_t ch : sId)
            o.dwId = o.dwId * 10 + static_cast<DWORD>(ch - u'0');
        if (!o.oValues.Load(Cat({JobsKey(), u"\\", sId})))
            continue;
        if (Same(o.oValues.Text(u"Printer"), sPrinter))
            vo.push_back(std::move(o));
    }
    return vo;
}

DWORD CountJobs(std::u16string_view sPrinter)
{
    return static_cast<DWORD>(JobsOf(sPrinter).size());
}

SYSTEMTIME NowAsSystemTime()
{
    using namespace std::chrono;
    auto tp = system_clock::now();
    auto days = floor<std::chrono::days>(tp);
    year_month_day ymd{days};
    hh_mm_ss<milliseconds> hms{duration_cast<milliseconds>(tp - days)};
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(int(ymd.year()));
    st.wMonth = static_cast<WORD>(unsigned(ymd.month()));
    st.wDay = static_cast<WORD>(unsigned(ymd.day()));
    st.wDayOfWeek = static_cast<WORD>(weekday{days}.c_encoding());
    st.wHour = static_cast<WORD>(hms.hours().count());
    st.wMinute = static_cast<WORD>(hms.minutes().count());
    st.wSecond = static_cast<WORD>(hms.seconds().count());
    st.wMilliseconds = static_cast<WORD>(hms.subseconds().count());
    return st;
}

void LayoutJob(Layout& oLayout, std::size_t i, DWORD dwLevel, const JobRecord& oJob,
               DWORD dwPosition)
{
    const Values& o = oJob.oValues;
    SYSTEMTIME st{};
    auto vbTime = o.Bytes(u"Submitted");
    if (vbTime.size() == sizeof st)
        std::memcpy(&st, vbTime.data(), sizeof st);
    if (dwLevel == 1)
    {
        using R = JOB_INFO_1W;
        R& r = oLayout.At<R>(i);
        r.JobId = oJob.dwId;
        r.Status = o.Dword(u"Status");
        r.Priority = o.Dword(u"Priority", 1);
        r.Position = dwPosition;
        r.TotalPages = o.Dword(u"TotalPages");
        r.PagesPrinted = o.Dword(u"PagesPrinted");
        r.Submitted = st;
        oLayout.String(QD_FIELD(R, i, pPrinterName), o.Text(u"Printer"));
        oLayout.String(QD_FIELD(R, i, pMachineName), o.Text(u"MachineName"));
        oLayout.String(QD_FIELD(R, i, pUserName), o.Text(u"UserName"));
        oLayout.String(QD_FIELD(R, i, pDocument), o.Text(u"Document"));
        oLayout.String(QD_FIELD(R, i, pDatatype), o.Text(u"Datatype"));
        if (auto s = o.String(u"StatusText"))
            oLayout.String(QD_FIELD(R, i, pStatus), *s);
        return;
    }
    using R = JOB_INFO_2W;
    R& r = oLayout.At<R>(i);
    r.JobId = oJob.dwId;
    r.Status = o.Dword(u"Status");
    r.Priority = o.Dword(u"Priority", 1);
    r.Position = dwPosition;
    r.StartTime = o.Dword(u"StartTime");
    r.UntilTime = o.Dword(u"UntilTime");
    r.TotalPages = o.Dword(u"TotalPages");
    r.Size = o.Dword(u"Size");
    r.Submitted = st;
    r.Time = o.Dword(u"Time");
    r.PagesPrinted = o.Dword(u"PagesPrinted");
    oLayout.String(QD_FIELD(R, i, pPrinterName), o.Text(u"Printer"));
    oLayout.String(QD_FIELD(R, i, pMachineName), o.Text(u"MachineName"));
    oLayout.String(QD_FIELD(R, i, pUserName), o.Text(u"UserName"));
    oLayout.String(QD_FIELD(R, i, pDocument), o.Text(u"Document"));
    oLayout.String(QD_FIELD(R, i, pNotifyName), o.Text(u"NotifyName"));
    oLayout.String(QD_FIELD(R, i, pDatatype), o.Text(u"Datatype"));
    oLayout.String(QD_FIELD(R, i, pPrintProcessor), o.Text(u"Print Processor"));
    oLayout.String(QD_FIELD(R, i, pParameters), o.Text(u"Parameters"));
    oLayout.String(QD_FIELD(R, i, pDriverName), o.Text(u"Printer Driver"));
    oLayout.Block(QD_FIELD(R, i, pDevMode), PaddedDevMode(o.Bytes(u"DevMode")), false);
    if (auto s = o.String(u"StatusText"))
        oLayout.String(QD_FIELD(R, i, pStatus), *s);
}

// --- drivers -------------------------------------------------------------------

std::u16string FileNameOf(std::u16string_view sPath)
{
    std::size_t i = sPath.find_last_of(u"\\/");
    return std::u16string(i == sPath.npos ? sPath : sPath.substr(i + 1));
}

std::u16string DriverFilePath(std::u16string_view sFile)
{
    if (sFile.empty())
        return {};
    return Cat({GetPrinterDriverDirectory(), u"\\3\\", sFile});
}

std::size_t DriverRecordSize(DWORD dwLevel)
{
    switch (dwLevel)
    {
        case 1:
            return sizeof(DRIVER_INFO_1W);
        case 2:
            return sizeof(DRIVER_INFO_2W);
        case 3:
            return sizeof(DRIVER_INFO_3W);
        case 6:
            return sizeof(DRIVER_INFO_6W);
        default:
            return 0;
    }
}

template <typename R>
void LayoutDriverCommon(Layout& oLayout, std::size_t i, std::u16string_view sName, const Values& o)
{
    oLayout.At<R>(i).cVersion = o.Dword(u"Version", 3);
    oLayout.String(QD_FIELD(R, i, pName), sName);
    oLayout.String(QD_FIELD(R, i, pEnvironment), kEnvironment);
    oLayout.String(QD_FIELD(R, i, pDriverPath), DriverFilePath(o.Text(u"Driver")));
    oLayout.String(QD_FIELD(R, i, pDataFile), DriverFilePath(o.Text(u"Data File")));
    oLayout.String(QD_FIELD(R, i, pConfigFile), DriverFilePath(o.Text(u"Configuration File")));
}

template <typename R>
void LayoutDriver3Fields(Layout& oLayout, std::size_t i, const Values& o)
{
    oLayout.String(QD_FIELD(R, i, pHelpFile), DriverFilePath(o.Text(u"Help File")));
    std::vector<std::u16string> vs;
    for (const auto& s : o.Multi(u"Dependent Files"))
        vs.push_back(DriverFilePath(s));
    oLayout.MultiString(QD_FIELD(R, i, pDependentFiles), vs);
    oLayout.String(QD_FIELD(R, i, pMonitorName), o.Text(u"Monitor"));
    oLayout.String(QD_FIELD(R, i, pDefaultDataType), o.Text(u"Datatype"));
}

void LayoutDriver(Layout& oLayout, std::size_t i, DWORD dwLevel, std::u16string_view sName,
                  const Values& o)
{
    switch (dwLevel)
    {
        case 1:
            oLayout.String(QD_FIELD(DRIVER_INFO_1W, i, pName), sName);
            break;
        case 2:
            LayoutDriverCommon<DRIVER_INFO_2W>(oLayout, i, sName, o);
            break;
        case 3:
            LayoutDriverCommon<DRIVER_INFO_3W>(oLayout, i, sName, o);
            LayoutDriver3Fields<DRIVER_INFO_3W>(oLayout, i, o);
            break;
        case 6:
        {
            using R = DRIVER_INFO_6W;
            LayoutDriverCommon<R>(oLayout, i, sName, o);
            LayoutDriver3Fields<R>(oLayout, i, o);
            R& r = oLayout.At<R>(i);
            auto vbDate = o.Bytes(u"DriverDate");
            if (vbDate.size() == 8)
                std::memcpy(&r.ftDriverDate, vbDate.data(), 8);
            auto vbVersion = o.Bytes(u"DriverVersion");
            if (vbVersion.size() == 8)
                std::memcpy(&r.dwlDriverVersion, vbVersion.data(), 8);
            oLayout.MultiString(QD_FIELD(R, i, pszzPreviousNames), o.Multi(u"Previous Names"));
            oLayout.String(QD_FIELD(R, i, pszMfgName), o.Text(u"Manufacturer"));
            oLayout.String(QD_FIELD(R, i, pszOEMUrl), o.Text(u"OEM URL"));
            oLayout.String(QD_FIELD(R, i, pszHardwareID), o.Text(u"HardwareID"));
            oLayout.String(QD_FIELD(R, i, pszProvider), o.Text(u"Provider"));
            break;
        }
        default:
            break;
    }
}

bool EnvironmentOk(const WCHAR* pEnvironment)
{
    return !pEnvironment || !*pEnvironment || Same(pEnvironment, kEnvironment);
}

// --- forms ---------------------------------------------------------------------

struct FormRecord
{
    std::u16string sName;
    DWORD dwFlags;
    SIZE oSize;
    RECTL oArea;
};

std::vector<FormRecord> AllForms()
{
    static const struct
    {
        const char16_t* psz;
        LONG cx, cy;
    } s_a[] = {
        {u"A3", 297000, 420000},           {u"A4", 210000, 297000},
        {u"A5", 148000, 210000},           {u"B5 (JIS)", 182000, 257000},
        {u"Envelope #10", 104775, 241300}, {u"Envelope DL", 110000, 220000},
        {u"Executive", 184150, 266700},    {u"Legal", 215900, 355600},
        {u"Letter", 215900, 279400},       {u"Tabloid", 279400, 431800},
    };
    std::map<std::u16string, FormRecord> map;
    for (const auto& o : s_a)
        map[RegistryPath::Fold(o.psz)] =
            FormRecord{o.psz, FORM_BUILTIN, SIZE{o.cx, o.cy}, RECTL{0, 0, o.cx, o.cy}};
    Values oForms;
    if (oForms.Load(FormsKey()))
        for (const auto& o : oForms.All())
        {
            if (o.vbData.size() != 7 * 4)
                continue;
            LONG al[7];
            std::memcpy(al, o.vbData.data(), sizeof al);
            auto sKey = RegistryPath::Fold(o.sName);
            if (map.count(sKey))
                continue;
            map[sKey] = FormRecord{o.sName, static_cast<DWORD>(al[6]), SIZE{al[0], al[1]},
                                   RECTL{al[2], al[3], al[4], al[5]}};
        }
    std::vector<FormRecord> vo;
    for (auto& [s, o] : map)
        vo.push_back(std::move(o));
    return vo;
}

void LayoutForm(Layout& oLayout, std::size_t i, const FormRecord& o)
{
    using R = FORM_INFO_1W;
    R& r = oLayout.At<R>(i);
    r.Flags = o.dwFlags;
    r.Size = o.oSize;
    r.ImageableArea = o.oArea;
    oLayout.String(QD_FIELD(R, i, pName), o.sName);
}

/// Lays out a list of records of one type and copies it to the caller.
template <typename Item, typename Fn>
DWORD CopyList(const std::vector<Item>& vo, std::size_t cbRecord, Fn fnLayout, BYTE* pb, DWORD cb,
               DWORD* pcbNeeded, DWORD* pcReturned)
{
    if (!pcbNeeded || !pcReturned)
        return ERROR_INVALID_PARAMETER;
    Layout oLayout(cbRecord * vo.size());
    for (std::size_t i = 0; i < vo.size(); ++i)
        fnLayout(oLayout, i, vo[i]);
    DWORD dw = oLayout.CopyTo(pb, cb, pcbNeeded, ERROR_INSUFFICIENT_BUFFER);
    *pcReturned = dw == ERROR_SUCCESS ? static_cast<DWORD>(vo.size()) : 0;
    return dw;
}

}  // namespace

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------

DWORD OpenPrinter(const WCHAR* pPrinterName, HANDLE* phPrinter, const PRINTER_DEFAULTSW* pDefault)
{
    if (!phPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string_view sName = View(pPrinterName);
    if (DWORD dw = Injected(PrintSystemCallEnum::OpenPrinter, sName))
        return Fail(dw);
    DWORD dwAccess = NormaliseAccess(pDefault ? pDefault->DesiredAccess : 0);
    if (pDefault && pDefault->pDatatype && !KnownDatatype(pDefault->pDatatype))
        return Fail(ERROR_INVALID_DATATYPE);
    if (sName.empty())
    {
        *phPrinter = NewHandle(HandleEntry{HandleKindEnum::Server, {}, SERVER_ACCESS_ENUMERATE});
        return ERROR_SUCCESS;
    }
    for (auto [sPrefix, eKind] : {std::pair{kXcvPortPrefix, HandleKindEnum::XcvPort},
                                  std::pair{kXcvMonitorPrefix, HandleKindEnum::XcvMonitor}})
    {
        // "\\server\,XcvPort name" names the port on that server; this machine
        // is every server.
        std::size_t i = sName.find(sPrefix);
        if (i == std::u16string_view::npos)
            continue;
        std::u16string sTarget(sName.substr(i + sPrefix.size()));
        if (eKind == HandleKindEnum::XcvPort && !FindPort(sTarget))
            return Fail(ERROR_INVALID_PRINTER_NAME);
        *phPrinter = NewHandle(HandleEntry{eKind, sTarget, dwAccess});
        return ERROR_SUCCESS;
    }
    Values oPrinter;
    if (!oPrinter.Load(PrinterKey(sName)))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    if ((dwAccess & PRINTER_ACCESS_ADMINISTER) && !MayAdminister(oPrinter))
        return Fail(ERROR_ACCESS_DENIED);
    std::u16string sStored = oPrinter.String(u"Name").value_or(std::u16string(sName));
    *phPrinter = NewHandle(HandleEntry{HandleKindEnum::Printer, sStored, dwAccess});
    return ERROR_SUCCESS;
}

DWORD ClosePrinter(HANDLE hPrinter)
{
    auto o = Lookup(hPrinter);
    if (!o)
        return Fail(ERROR_INVALID_HANDLE);
    if (DWORD dw = Injected(PrintSystemCallEnum::ClosePrinter, o->sName))
        return Fail(dw);
    auto& oTable = Handles();
    std::lock_guard<std::mutex> oLock(oTable.mtx);
    oTable.mapEntries.erase(reinterpret_cast<std::uintptr_t>(hPrinter));
    return ERROR_SUCCESS;
}

std::size_t GetOpenPrinterHandleCount()
{
    auto& oTable = Handles();
    std::lock_guard<std::mutex> oLock(oTable.mtx);
    return oTable.mapEntries.size();
}

// ---------------------------------------------------------------------------
// Printers
// ---------------------------------------------------------------------------

DWORD GetPrinter(HANDLE hPrinter, DWORD dwLevel, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (DWORD dw = Injected(PrintSystemCallEnum::GetPrinter, oEntry.sName, dwLevel))
    {
        if (dw == ERROR_INSUFFICIENT_BUFFER)
        {
            Values o;
            o.Load(PrinterKey(oEntry.sName));
            Layout oLayout(PrinterRecordSize(dwLevel));
            LayoutPrinter(oLayout, 0, dwLevel, oEntry.sName, o);
            *pcbNeeded = oLayout.Size();
        }
        return Fail(dw);
    }
    std::size_t cbRecord = PrinterRecordSize(dwLevel);
    if (cbRecord == 0)
        return Fail(ERROR_INVALID_LEVEL);
    Values o;
    if (!o.Load(PrinterKey(oEntry.sName)))
        return Fail(ERROR_INVALID_PRINTER_NAME);  // deleted since it was opened
    Layout oLayout(cbRecord);
    LayoutPrinter(oLayout, 0, dwLevel, oEntry.sName, o);
    return Fail(oLayout.CopyTo(pPrinter, cbBuf, pcbNeeded, ERROR_INSUFFICIENT_BUFFER));
}

DWORD SetPrinter(HANDLE hPrinter, DWORD dwLevel, const BYTE* pPrinter, DWORD dwCommand)
{
    LastProbe().fValid = false;
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::SetPrinter, oEntry.sName, dwLevel))
        return Fail(dw);
    DWORD dwNeeded = dwLevel == 9 ? PRINTER_ACCESS_USE : PRINTER_ACCESS_ADMINISTER;
    if (!(oEntry.dwAccess & dwNeeded))
        return Fail(ERROR_ACCESS_DENIED);
    const std::u16string sKey = PrinterKey(oEntry.sName);
    Values oOld;
    if (!oOld.Load(sKey))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    auto& oStore = IRegistryStore::Default();
    std::vector<RegistryValue> vo;
    if (dwLevel != 0 && !pPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    switch (dwLevel)
    {
        case 0:
            if (dwCommand == 0)
                return Fail(ERROR_INVALID_PRINTER_COMMAND);
            break;
        case 2:
        {
            const auto& r = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
            if (r.pPortName && !FindPort(r.pPortName))
                return Fail(ERROR_UNKNOWN_PORT);
            if (r.pDriverName && !DriverExists(r.pDriverName))
                return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
            if (r.pDatatype && *r.pDatatype && !KnownDatatype(r.pDatatype))
                return Fail(ERROR_INVALID_DATATYPE);
            auto fnText = [&](std::u16string_view sName, const WCHAR* psz)
            { vo.push_back(Sz(sName, View(psz))); };
            fnText(u"Share Name", r.pShareName);
            if (r.pPortName)
                fnText(u"Port", r.pPortName);
            if (r.pDriverName)
                fnText(u"Printer Driver", r.pDriverName);
            fnText(u"Comment", r.pComment);
            fnText(u"Location", r.pLocation);
            fnText(u"Separator File", r.pSepFile);
            if (r.pPrintProcessor)
                fnText(u"Print Processor", r.pPrintProcessor);
            if (r.pDatatype)
                fnText(u"Datatype", r.pDatatype);
            fnText(u"Parameters", r.pParameters);
            vo.push_back(Dw(u"Attributes", r.Attributes));
            vo.push_back(Dw(u"Priority", r.Priority));
            vo.push_back(Dw(u"Default Priority", r.DefaultPriority));
            vo.push_back(Dw(u"StartTime", r.StartTime));
            vo.push_back(Dw(u"UntilTime", r.UntilTime));
            if (r.pDevMode)
                vo.push_back(
                    RegistryValue{u"Default DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
            break;
        }
        case 5:
        {
            const auto& r = *reinterpret_cast<const PRINTER_INFO_5W*>(pPrinter);
            if (r.pPortName && !FindPort(r.pPortName))
                return Fail(ERROR_UNKNOWN_PORT);
            if (r.pPortName)
                vo.push_back(Sz(u"Port", r.pPortName));
            vo.push_back(Dw(u"Attributes", r.Attributes));
            vo.push_back(Dw(u"dnsTimeout", r.DeviceNotSelectedTimeout));
            vo.push_back(Dw(u"txTimeout", r.TransmissionRetryTimeout));
            break;
        }
        case 7:
        {
            const auto& r = *reinterpret_cast<const PRINTER_INFO_7W*>(pPrinter);
            DWORD dwAttributes = oOld.Dword(u"Attributes", PRINTER_ATTRIBUTE_LOCAL);
            std::u16string sGuid = oOld.Text(u"ObjectGUID");
            if (r.dwAction & DSPRINT_UNPUBLISH)
            {
                dwAttributes &= ~PRINTER_ATTRIBUTE_PUBLISHED;
                sGuid.clear();
            }
            else if (r.dwAction & (DSPRINT_PUBLISH | DSPRINT_UPDATE))
            {
                dwAttributes |= PRINTER_ATTRIBUTE_PUBLISHED;
                if (sGuid.empty())
                {
                    // A directory object's identity: random, in the registry's text form.
                    std::random_device oRandom;
                    static const char16_t s_szHex[] = u"0123456789ABCDEF";
                    sGuid = u"{";
                    for (int i = 0; i < 32; ++i)
                    {
                        if (i == 8 || i == 12 || i == 16 || i == 20)
                            sGuid += u'-';
                        sGuid += s_szHex[oRandom() & 0xF];
                    }
                    sGuid += u'}';
                }
            }
            else
            {
                return Fail(ERROR_INVALID_PARAMETER);
            }
            vo.push_back(Dw(u"Action", r.dwAction));
            vo.push_back(Sz(u"ObjectGUID", sGuid));
            vo.push_back(Dw(u"Attributes", dwAttributes));
            break;
        }
        case 8:
        {
            const auto& r = *reinterpret_cast<const PRINTER_INFO_8W*>(pPrinter);
            if (r.pDevMode)
                vo.push_back(
                    RegistryValue{u"Default DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
            else if (LSTATUS l = oStore.DeleteValue(sKey, u"Default DevMode");
                     l != ERROR_SUCCESS && l != ERROR_FILE_NOT_FOUND)
                return Fail(static_cast<DWORD>(l));
            break;
        }
        case 9:
        {
            const auto& r = *reinterpret_cast<const PRINTER_INFO_9W*>(pPrinter);
            LSTATUS l = r.pDevMode ? oStore.SetValue(kPerUserDevModes, oEntry.sName, REG_BINARY,
                                                     DevModeBytes(r.pDevMode))
                                   : oStore.DeleteValue(kPerUserDevModes, oEntry.sName);
            if (l == ERROR_FILE_NOT_FOUND && !r.pDevMode)
                l = ERROR_SUCCESS;
            return Fail(static_cast<DWORD>(l));
        }
        default:
            return Fail(ERROR_INVALID_LEVEL);
    }
    if (dwCommand != 0)
    {
        DWORD dwStatus = oOld.Dword(u"Status");
        switch (dwCommand)
        {
            case PRINTER_CONTROL_PAUSE:
                dwStatus |= PRINTER_STATUS_PAUSED;
                break;
            case PRINTER_CONTROL_RESUME:
                dwStatus &= ~PRINTER_STATUS_PAUSED;
                break;
            case PRINTER_CONTROL_PURGE:
                for (const auto& oJob : JobsOf(oEntry.sName))
                    oStore.DeleteTree(Cat({JobsKey(), u"\\", JobKeyName(oJob.dwId)}));
                break;
            default:
                return Fail(ERROR_INVALID_PRINTER_COMMAND);
        }
        vo.push_back(Dw(u"Status", dwStatus));
    }
    if (vo.empty())
        return ERROR_SUCCESS;
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

DWORD EnumPrinters(DWORD dwFlags, const WCHAR* pName, DWORD dwLevel, BYTE* pPrinterEnum,
                   DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrinters, {}, dwLevel))
        return Fail(dw);
    std::size_t cbRecord = PrinterRecordSize(dwLevel);
    if (cbRecord == 0 || dwLevel > 5 || dwLevel == 3)
        return Fail(ERROR_INVALID_LEVEL);
    if (pName && *pName && !(dwFlags & PRINTER_ENUM_NAME))
        return Fail(ERROR_INVALID_NAME);
    std::u16string sDefault;
    if (dwFlags & PRINTER_ENUM_DEFAULT)
    {
        WCHAR sz[512];
        DWORD cch = 512;
        if (GetDefaultPrinter(sz, &cch) == ERROR_SUCCESS)
            sDefault = sz;
    }
    std::vector<std::pair<std::u16string, Values>> vo;
    for (const auto& sPrinter : SubKeys(PrintersKey()))
    {
        Values o;
        if (!o.Load(PrinterKey(sPrinter)))
            continue;
        bool fConnection = !o.Text(u"ServerName").empty();
        bool fWanted = (dwFlags & PRINTER_ENUM_DEFAULT) ? Same(sPrinter, sDefault)
                       : fConnection                    ? (dwFlags & PRINTER_ENUM_CONNECTIONS) != 0
                                     : (dwFlags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) != 0;
        if (fWanted)
            vo.emplace_back(sPrinter, std::move(o));
    }
    DWORD dw = CopyList(
        vo, cbRecord,
        [&](Layout& oLayout, std::size_t i, const auto& oItem)
        { LayoutPrinter(oLayout, i, dwLevel, oItem.first, oItem.second); },
        pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
    return Fail(dw);
}

DWORD AddPrinter(const WCHAR* pName, DWORD dwLevel, const BYTE* pPrinter, HANDLE* phPrinter)
{
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);  // remote servers are not reachable
    if (dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pPrinter || !phPrinter)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto& r = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    std::u16string_view sName = View(r.pPrinterName);
    if (DWORD dw = Injected(PrintSystemCallEnum::AddPrinter, sName, dwLevel))
        return Fail(dw);
    if (sName.empty() || sName.find(u',') != sName.npos || sName.size() > 220)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    if (!r.pDriverName || !DriverExists(r.pDriverName))
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    if (!r.pPortName || !FindPort(r.pPortName))
        return Fail(ERROR_UNKNOWN_PORT);
    if (r.pDatatype && *r.pDatatype && !KnownDatatype(r.pDatatype))
        return Fail(ERROR_INVALID_DATATYPE);
    auto& oStore = IRegistryStore::Default();
    bool fCreated = false;
    std::u16string sKey = PrinterKey(sName);
    if (LSTATUS l = oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, &fCreated))
        return Fail(static_cast<DWORD>(l));
    if (!fCreated)
        return Fail(ERROR_PRINTER_ALREADY_EXISTS);
    std::vector<RegistryValue> vo = {
        Sz(u"Name", sName),
        Sz(u"Share Name", View(r.pShareName)),
        Sz(u"Port", r.pPortName),
        Sz(u"Printer Driver", r.pDriverName),
        Sz(u"Comment", View(r.pComment)),
        Sz(u"Location", View(r.pLocation)),
        Sz(u"Separator File", View(r.pSepFile)),
        Sz(u"Print Processor",
           r.pPrintProcessor && *r.pPrintProcessor ? View(r.pPrintProcessor) : u"winprint"),
        Sz(u"Datatype", r.pDatatype && *r.pDatatype ? View(r.pDatatype) : u"RAW"),
        Sz(u"Parameters", View(r.pParameters)),
        Dw(u"Attributes", r.Attributes | PRINTER_ATTRIBUTE_LOCAL),
        Dw(u"Priority", r.Priority ? r.Priority : 1),
        Dw(u"Default Priority", r.DefaultPriority),
        Dw(u"StartTime", r.StartTime),
        Dw(u"UntilTime", r.UntilTime),
        Dw(u"Status", 0),
    };
    if (r.pServerName && *r.pServerName)
        vo.push_back(Sz(u"ServerName", r.pServerName));
    if (r.pDevMode)
        vo.push_back(RegistryValue{u"Default DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
    if (LSTATUS l = oStore.SetMultipleValues(sKey, vo))
    {
        oStore.DeleteTree(sKey);
        return Fail(static_cast<DWORD>(l));
    }
    oStore.CreateKey(sKey + u"\\PrinterDriverData", false, KEY_ALL_ACCESS, nullptr);
    *phPrinter = NewHandle(HandleEntry{HandleKindEnum::Printer, std::u16string(sName),
                                       NormaliseAccess(PRINTER_ALL_ACCESS)});
    return ERROR_SUCCESS;
}

DWORD DeletePrinter(HANDLE hPrinter)
{
    LastProbe().fValid = false;
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePrinter, oEntry.sName))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    auto& oStore = IRegistryStore::Default();
    for (const auto& oJob : JobsOf(oEntry.sName))
        oStore.DeleteTree(Cat({JobsKey(), u"\\", JobKeyName(oJob.dwId)}));
    oStore.DeleteValue(kPerUserDevModes, oEntry.sName);
    LSTATUS l = oStore.DeleteTree(PrinterKey(oEntry.sName));
    return Fail(l == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : static_cast<DWORD>(l));
}

// ---------------------------------------------------------------------------
// Printer data
// ---------------------------------------------------------------------------

DWORD GetPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName,
                       DWORD* pType, BYTE* pData, DWORD nSize, DWORD* pcbNeeded)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    // A size probe that asked for more room leaves its reading for the fetch
    // that follows it at once on the same thread: the pair sees one state of
    // the value, and the store is read once.
    ProbeReading& oProbe = LastProbe();
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
    LSTATUS l = ERROR_SUCCESS;
    if (oProbe.fValid && oProbe.sPath == sPath && oProbe.sName == View(pValueName))
    {
        dwType = oProbe.dwType;
        vb.swap(oProbe.vb);
    }
    else
    {
        l = IRegistryStore::Default().QueryValue(sPath, View(pValueName), dwType, vb);
    }
    oProbe.fValid = false;
    // The answer of the store; a probe that asks for more room keeps its
    // reading. The fault hook runs after it, as a writer in another process
    // would, and what it changes drops the reading.
    const bool fMoreRoom = l == ERROR_SUCCESS && (nSize < vb.size() || (!pData && !vb.empty()));
    if (fMoreRoom)
    {
        oProbe.sPath = sPath;
        oProbe.sName = View(pValueName);
        oProbe.dwType = dwType;
        oProbe.vb = vb;
        oProbe.fValid = true;
    }
    DWORD dwInjected =
        Injected(PrintSystemCallEnum::GetPrinterDataEx, oEntry.sName, 0, View(pValueName));
    if (dwInjected != ERROR_SUCCESS)
    {
        if (dwInjected != ERROR_MORE_DATA)
            oProbe.fValid = false;
        if (dwInjected == ERROR_MORE_DATA && l == ERROR_SUCCESS)
        {
            *pcbNeeded = static_cast<DWORD>(vb.size());
            if (pType)
                *pType = dwType;
        }
        return Fail(dwInjected);
    }
    if (l != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(l));
    *pcbNeeded = static_cast<DWORD>(vb.size());
    if (pType)
        *pType = dwType;
    if (fMoreRoom)
        return Fail(ERROR_MORE_DATA);
    if (!vb.empty())
        std::memcpy(pData, vb.data(), vb.size());
    return ERROR_SUCCESS;
}

DWORD SetPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName,
                       DWORD dwType, const BYTE* pData, DWORD cbData)
{
    LastProbe().fValid = false;
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw =
            Injected(PrintSystemCallEnum::SetPrinterDataEx, oEntry.sName, 0, View(pValueName)))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    if (!pData && cbData)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!PrinterExists(oEntry.sName))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    return Fail(static_cast<DWORD>(IRegistryStore::Default().SetValue(
        sPath, View(pValueName), dwType, std::span<const std::uint8_t>(pData, cbData))));
}

DWORD EnumPrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, BYTE* pEnumValues,
                        DWORD cbEnumValues, DWORD* pcbEnumValues, DWORD* pnEnumValues)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbEnumValues || !pnEnumValues)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> vo;
    LSTATUS l = IRegistryStore::Default().ListKey(sPath, vsSubKeys, vo);
    using R = PRINTER_ENUM_VALUESW;
    Layout oLayout(sizeof(R) * vo.size());
    for (std::size_t i = 0; i < vo.size(); ++i)
    {
        R& r = oLayout.At<R>(i);
        r.cbValueName = static_cast<DWORD>((vo[i].sName.size() + 1) * 2);
        r.dwType = vo[i].dwType;
        r.cbData = static_cast<DWORD>(vo[i].vbData.size());
        oLayout.String(QD_FIELD(R, i, pValueName), vo[i].sName);
        oLayout.Block(QD_FIELD(R, i, pData), vo[i].vbData, false);
    }
    if (DWORD dw =
            Injected(PrintSystemCallEnum::EnumPrinterDataEx, oEntry.sName, 0, View(pKeyName)))
    {
        if (dw == ERROR_MORE_DATA)
            *pcbEnumValues = oLayout.Size();
        return Fail(dw);
    }
    if (l != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(l));
    DWORD dw = oLayout.CopyTo(pEnumValues, cbEnumValues, pcbEnumValues, ERROR_MORE_DATA);
    *pnEnumValues = dw == ERROR_SUCCESS ? static_cast<DWORD>(vo.size()) : 0;
    return Fail(dw);
}

DWORD EnumPrinterKey(HANDLE hPrinter, const WCHAR* pKeyName, WCHAR* pSubkey, DWORD cbSubkey,
                     DWORD* pcbSubkey)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbSubkey)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, true))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::u16string> vs;
    std::vector<RegistryValue> vo;
    LSTATUS l = IRegistryStore::Default().ListKey(sPath, vs, vo);
    for (auto& s : vs)
        s = RegistryPath::UnescapeKeyName(s);
    auto vb = MultiBytes(vs);
    if (vs.empty())
        vb.resize(2);  // only the final terminator
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrinterKey, oEntry.sName, 0, View(pKeyName)))
    {
        if (dw == ERROR_MORE_DATA)
            *pcbSubkey = static_cast<DWORD>(vb.size());
        return Fail(dw);
    }
    if (l != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(l));
    *pcbSubkey = static_cast<DWORD>(vb.size());
    if (!pSubkey || cbSubkey < vb.size())
        return Fail(ERROR_MORE_DATA);
    std::memcpy(pSubkey, vb.data(), vb.size());
    return ERROR_SUCCESS;
}

DWORD DeletePrinterDataEx(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName)
{
    LastProbe().fValid = false;
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw =
            Injected(PrintSystemCallEnum::DeletePrinterDataEx, oEntry.sName, 0, View(pValueName)))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteValue(sPath, View(pValueName))));
}

DWORD DeletePrinterKey(HANDLE hPrinter, const WCHAR* pKeyName)
{
    LastProbe().fValid = false;
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePrinterKey, oEntry.sName, 0, View(pKeyName)))
        return Fail(dw);
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER))
        return Fail(ERROR_ACCESS_DENIED);
    std::u16string sPath;
    if (!DataKeyPath(oEntry.sName, View(pKeyName), sPath, false))
        return Fail(ERROR_INVALID_PARAMETER);
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteTree(sPath)));
}

// ---------------------------------------------------------------------------
// Drivers
// ---------------------------------------------------------------------------

DWORD GetPrinterDriver(HANDLE hPrinter, const WCHAR* pEnvironment, DWORD dwLevel, BYTE* pDriverInfo,
                       DWORD cbBuf, DWORD* pcbNeeded)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    std::size_t cbRecord = DriverRecordSize(dwLevel);
    Values oPrinter;
    if (!oPrinter.Load(PrinterKey(oEntry.sName)))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    std::u16string sDriver = oPrinter.Text(u"Printer Driver");
    Values oDriver;
    bool fDriver = oDriver.Load(DriverKey(sDriver));
    Layout oLayout(cbRecord);
    if (cbRecord && fDriver)
        LayoutDriver(oLayout, 0, dwLevel, sDriver, oDriver);
    if (DWORD dw = Injected(PrintSystemCallEnum::GetPrinterDriver, oEntry.sName, dwLevel))
    {
        if (dw == ERROR_INSUFFICIENT_BUFFER)
            *pcbNeeded = oLayout.Size();
        return Fail(dw);
    }
    if (cbRecord == 0)
        return Fail(ERROR_INVALID_LEVEL);
    if (!fDriver)
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    return Fail(oLayout.CopyTo(pDriverInfo, cbBuf, pcbNeeded, ERROR_INSUFFICIENT_BUFFER));
}

DWORD EnumPrinterDrivers(const WCHAR* pName, const WCHAR* pEnvironment, DWORD dwLevel,
                         BYTE* pDriverInfo, DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrinterDrivers, {}, dwLevel))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    std::size_t cbRecord = DriverRecordSize(dwLevel);
    if (cbRecord == 0)
        return Fail(ERROR_INVALID_LEVEL);
    std::vector<std::pair<std::u16string, Values>> vo;
    for (const auto& sDriver : SubKeys(DriversKey()))
    {
        Values o;
        if (o.Load(DriverKey(sDriver)))
            vo.emplace_back(sDriver, std::move(o));
    }
    return Fail(CopyList(
        vo, cbRecord,
        [&](Layout& oLayout, std::size_t i, const auto& oItem)
        { LayoutDriver(oLayout, i, dwLevel, oItem.first, oItem.second); },
        pDriverInfo, cbBuf, pcbNeeded, pcReturned));
}

DWORD GetPrinterDriverDirectory(const WCHAR* pName, const WCHAR* pEnvironment, DWORD dwLevel,
                                BYTE* pDriverDirectory, DWORD cbBuf, DWORD* pcbNeeded)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::GetPrinterDriverDirectory, {}, dwLevel))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    auto vb = StringBytes(GetPrinterDriverDirectory());
    *pcbNeeded = static_cast<DWORD>(vb.size());
    if (!pDriverDirectory || cbBuf < vb.size())
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pDriverDirectory, vb.data(), vb.size());
    return ERROR_SUCCESS;
}

DWORD AddPrinterDriver(const WCHAR* pName, DWORD dwLevel, const BYTE* pDriverInfo)
{
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (dwLevel != 3 && dwLevel != 6)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pDriverInfo)
        return Fail(ERROR_INVALID_PARAMETER);
    // DRIVER_INFO_6W begins with the fields of DRIVER_INFO_3W.
    const auto& r3 = *reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
    std::u16string_view sName = View(r3.pName);
    if (DWORD dw = Injected(PrintSystemCallEnum::AddPrinterDriver, sName, dwLevel))
        return Fail(dw);
    if (sName.empty() || !r3.pDriverPath || !r3.pDataFile || !r3.pConfigFile)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!EnvironmentOk(r3.pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    auto fnMulti = [](const WCHAR* psz, bool fFileNames)
    {
        std::vector<std::u16string> vs;
        while (psz && *psz)
        {
            std::u16string_view s(psz);
            vs.push_back(fFileNames ? FileNameOf(s) : std::u16string(s));
            psz += s.size() + 1;
        }
        return vs;
    };
    std::vector<RegistryValue> vo = {
        Dw(u"Version", 3),
        Sz(u"Driver", FileNameOf(r3.pDriverPath)),
        Sz(u"Data File", FileNameOf(r3.pDataFile)),
        Sz(u"Configuration File", FileNameOf(r3.pConfigFile)),
        Sz(u"Help File", FileNameOf(View(r3.pHelpFile))),
        RegistryValue{u"Dependent Files", REG_MULTI_SZ,
                      MultiBytes(fnMulti(r3.pDependentFiles, true))},
        Sz(u"Monitor", View(r3.pMonitorName)),
        Sz(u"Datatype", View(r3.pDefaultDataType)),
    };
    if (dwLevel == 6)
    {
        const auto& r6 = *reinterpret_cast<const DRIVER_INFO_6W*>(pDriverInfo);
        std::vector<std::uint8_t> vbDate(8), vbVersion(8);
        std::memcpy(vbDate.data(), &r6.ftDriverDate, 8);
        std::memcpy(vbVersion.data(), &r6.dwlDriverVersion, 8);
        vo.push_back(RegistryValue{u"Previous Names", REG_MULTI_SZ,
                                   MultiBytes(fnMulti(r6.pszzPreviousNames, false))});
        vo.push_back(Sz(u"Manufacturer", View(r6.pszMfgName)));
        vo.push_back(Sz(u"OEM URL", View(r6.pszOEMUrl)));
        vo.push_back(Sz(u"HardwareID", View(r6.pszHardwareID)));
        vo.push_back(Sz(u"Provider", View(r6.pszProvider)));
        vo.push_back(RegistryValue{u"DriverDate", REG_BINARY, vbDate});
        vo.push_back(RegistryValue{u"DriverVersion", REG_QWORD, vbVersion});
    }
    auto& oStore = IRegistryStore::Default();
    std::u16string sKey = DriverKey(sName);
    oStore.DeleteTree(sKey);
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

DWORD DeletePrinterDriver(const WCHAR* pName, const WCHAR* pEnvironment, const WCHAR* pDriverName)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePrinterDriver, {}, 0, View(pDriverName)))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (!pDriverName || !DriverExists(pDriverName))
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    for (const auto& sPrinter : SubKeys(PrintersKey()))
    {
        Values o;
        if (o.Load(PrinterKey(sPrinter)) && Same(o.Text(u"Printer Driver"), pDriverName))
            return Fail(ERROR_PRINTER_DRIVER_IN_USE);
    }
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteTree(DriverKey(pDriverName))));
}

// ---------------------------------------------------------------------------
// Ports, monitors, print processors
// ---------------------------------------------------------------------------

DWORD EnumPorts(const WCHAR* pName, DWORD dwLevel, BYTE* pPorts, DWORD cbBuf, DWORD* pcbNeeded,
                DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPorts, {}, dwLevel))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (dwLevel != 1 && dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    auto vo = AllPorts();
    return Fail(CopyList(
        vo, dwLevel == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W),
        [&](Layout& oLayout, std::size_t i, const PortRecord& o)
        {
            if (dwLevel == 1)
            {
                oLayout.String(QD_FIELD(PORT_INFO_1W, i, pName), o.sName);
                return;
            }
            using R = PORT_INFO_2W;
            oLayout.At<R>(i).fPortType = PORT_TYPE_WRITE;
            oLayout.String(QD_FIELD(R, i, pPortName), o.sName);
            oLayout.String(QD_FIELD(R, i, pMonitorName), o.sMonitor);
            oLayout.String(QD_FIELD(R, i, pDescription), o.sDescription);
        },
        pPorts, cbBuf, pcbNeeded, pcReturned));
}

DWORD EnumMonitors(const WCHAR* pName, DWORD dwLevel, BYTE* pMonitors, DWORD cbBuf,
                   DWORD* pcbNeeded, DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumMonitors, {}, dwLevel))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    std::map<std::u16string, std::u16string> map{
        {RegistryPath::Fold(u"Local Port"), u"Local Port"}};
    for (const auto& s : SubKeys(MonitorsKey()))
        map[RegistryPath::Fold(s)] = s;
    std::vector<std::u16string> vs;
    for (auto& [sKey, s] : map)
        vs.push_back(s);
    return Fail(CopyList(
        vs, sizeof(MONITOR_INFO_1W),
        [&](Layout& oLayout, std::size_t i, const std::u16string& s)
        { oLayout.String(QD_FIELD(MONITOR_INFO_1W, i, pName), s); },
        pMonitors, cbBuf, pcbNeeded, pcReturned));
}

DWORD AddPortWithValues(const WCHAR* pMonitorName, const WCHAR* pPortName,
                        const std::vector<std::pair<std::u16string, std::u16string>>& voValues)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::AddPort, View(pPortName)))
        return Fail(dw);
    if (!pMonitorName || !*pMonitorName || !pPortName || !*pPortName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string sMonitorKey = Cat({MonitorsKey(), u"\\", KeyName(pMonitorName)});
    std::u16string sKey = Cat({sMonitorKey, u"\\Ports\\", KeyName(pPortName)});
    auto& oStore = IRegistryStore::Default();
    if (auto o = FindPort(pPortName); o && !Same(o->sMonitor, pMonitorName))
        return Fail(ERROR_ALREADY_EXISTS);
    oStore.DeleteTree(sKey);
    if (LSTATUS l = oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, nullptr))
        return Fail(static_cast<DWORD>(l));
    std::vector<RegistryValue> vo;
    for (const auto& [sName, sValue] : voValues)
        vo.push_back(Sz(sName, sValue));
    return Fail(
        static_cast<DWORD>(vo.empty() ? ERROR_SUCCESS : oStore.SetMultipleValues(sKey, vo)));
}

DWORD DeletePort(const WCHAR* pPortName)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::DeletePort, View(pPortName)))
        return Fail(dw);
    auto o = pPortName ? FindPort(pPortName) : std::nullopt;
    if (!o || o->sKey.empty())
        return Fail(ERROR_UNKNOWN_PORT);
    return Fail(static_cast<DWORD>(IRegistryStore::Default().DeleteTree(o->sKey)));
}

namespace
{

std::u16string WsdDeviceKey(std::u16string_view sDeviceId)
{
    return Cat({MonitorsKey(), u"\\WSD Port\\Devices\\", KeyName(sDeviceId)});
}

// The host of a transport address "http://host[:port]/path" or
// "https://[v6]:port/path"; empty for any other text.
std::u16string HostOfAddress(std::u16string_view sAddress)
{
    for (std::u16string_view sScheme : {u"http://", u"https://"})
    {
        if (sAddress.size() <= sScheme.size() ||
            UpperCase(sAddress.substr(0, sScheme.size())) != UpperCase(sScheme))
            continue;
        std::u16string_view sRest = sAddress.substr(sScheme.size());
        if (sRest.front() == u'[')
        {
            const std::size_t uClose = sRest.find(u']');
            return uClose == std::u16string_view::npos || uClose == 1
                       ? std::u16string()
                       : std::u16string(sRest.substr(1, uClose - 1));
        }
        const std::size_t uEnd = sRest.find_first_of(u":/?#@");
        if (uEnd != std::u16string_view::npos && sRest[uEnd] == u'@')
            return std::u16string();  // user information is no part of a device's address
        return std::u16string(sRest.substr(0, uEnd));
    }
    return std::u16string();
}

}  // namespace

DWORD AddWsdDevice(const WCHAR* pszDeviceId,
                   const std::vector<std::pair<std::u16string, std::u16string>>& voValues)
{
    if (!pszDeviceId || !*pszDeviceId)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string sKey = WsdDeviceKey(pszDeviceId);
    auto& oStore = IRegistryStore::Default();
    oStore.DeleteTree(sKey);
    if (LSTATUS l = oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, nullptr))
        return Fail(static_cast<DWORD>(l));
    std::vector<RegistryValue> vo;
    for (const auto& [sName, sValue] : voValues)
        vo.push_back(Sz(sName, sValue));
    return Fail(
        static_cast<DWORD>(vo.empty() ? ERROR_SUCCESS : oStore.SetMultipleValues(sKey, vo)));
}

DWORD FindWsdDeviceHost(const WCHAR* pszDeviceId, std::u16string& sHost)
{
    if (!pszDeviceId || !*pszDeviceId)
        return Fail(ERROR_INVALID_PARAMETER);
    Values oValues;
    if (!oValues.Load(WsdDeviceKey(pszDeviceId)))
        return Fail(ERROR_FILE_NOT_FOUND);
    const std::u16string sAddresses = oValues.String(u"XAddrs").value_or(u"");
    std::size_t uStart = 0;
    while (uStart < sAddresses.size())
    {
        std::size_t uEnd = sAddresses.find(u' ', uStart);
        if (uEnd == std::u16string::npos)
            uEnd = sAddresses.size();
        std::u16string sFound =
            HostOfAddress(std::u16string_view(sAddresses).substr(uStart, uEnd - uStart));
        if (!sFound.empty())
        {
            sHost = std::move(sFound);
            return ERROR_SUCCESS;
        }
        uStart = uEnd + 1;
    }
    return Fail(ERROR_FILE_NOT_FOUND);
}

DWORD XcvData(HANDLE hXcv, const WCHAR* pszDataName, const BYTE* /*pInputData*/,
              DWORD /*cbInputData*/, BYTE* pOutputData, DWORD cbOutputData, DWORD* pcbOutputNeeded,
              DWORD* pdwStatus)
{
    auto oEntry = Lookup(hXcv);
    if (!oEntry ||
        (oEntry->eKind != HandleKindEnum::XcvPort && oEntry->eKind != HandleKindEnum::XcvMonitor))
        return Fail(ERROR_INVALID_HANDLE);
    if (!pcbOutputNeeded || !pdwStatus || !pszDataName)
        return Fail(ERROR_INVALID_PARAMETER);
    if (DWORD dw = Injected(PrintSystemCallEnum::XcvData, oEntry->sName, 0, pszDataName))
        return Fail(dw);
    *pcbOutputNeeded = 0;
    if (oEntry->eKind == HandleKindEnum::XcvMonitor)
    {
        *pdwStatus = ERROR_NOT_SUPPORTED;
        return ERROR_SUCCESS;
    }
    auto oPort = FindPort(oEntry->sName);
    Values oValues;
    std::optional<std::u16string> sValue;
    if (oPort && !oPort->sKey.empty() && oValues.Load(oPort->sKey))
        sValue = oValues.String(pszDataName);
    if (!sValue)
    {
        *pdwStatus = ERROR_FILE_NOT_FOUND;
        return ERROR_SUCCESS;
    }
    auto vb = StringBytes(*sValue);
    *pcbOutputNeeded = static_cast<DWORD>(vb.size());
    if (!pOutputData || cbOutputData < vb.size())
    {
        *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
        return ERROR_SUCCESS;
    }
    std::memcpy(pOutputData, vb.data(), vb.size());
    *pdwStatus = ERROR_SUCCESS;
    return ERROR_SUCCESS;
}

namespace
{

std::u16string PnpDeviceKey(std::u16string_view sHardwareId)
{
    return Cat({u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\", sHardwareId});
}

}  // namespace

DWORD AddPnpDevice(const WCHAR* pszHardwareId,
                   const std::vector<std::pair<std::u16string, std::u16string>>& voValues,
                   bool fPresent)
{
    if (!pszHardwareId || !*pszHardwareId)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string sKey = PnpDeviceKey(pszHardwareId);
    auto& oStore = IRegistryStore::Default();
    oStore.DeleteTree(sKey);
    std::vector<RegistryValue> vo;
    for (const auto& [sName, sValue] : voValues)
        vo.push_back(Sz(sName, sValue));
    vo.push_back(Dw(u"Present", fPresent ? 1 : 0));
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

BOOL UpdateDriverForPlugAndPlayDevices(HWND /*hParent*/, const WCHAR* pszHardwareId,
                                       const WCHAR* pszInfPath, DWORD /*dwFlags*/,
                                       BOOL* pfRebootRequired)
{
    if (pfRebootRequired)
        *pfRebootRequired = FALSE;
    if (!pszHardwareId || !*pszHardwareId || !pszInfPath || !*pszInfPath)
        return Fail(ERROR_INVALID_PARAMETER), FALSE;
    Values oValues;
    if (!oValues.Load(PnpDeviceKey(pszHardwareId)) || oValues.Dword(u"Present") == 0)
        return Fail(ERROR_NO_SUCH_DEVINST), FALSE;
    // The driver package must be there; the driver it names is the device's.
    std::filesystem::path oInf;
    std::error_code oError;
    if (MapWindowsPath(pszInfPath, oInf) != ERROR_SUCCESS ||
        !std::filesystem::is_regular_file(oInf, oError))
        return Fail(ERROR_FILE_NOT_FOUND), FALSE;
    const std::u16string sDriver = oValues.String(u"Driver").value_or(u"");
    const std::u16string sPort = oValues.String(u"Port").value_or(u"");
    std::u16string sName = oValues.String(u"FriendlyName").value_or(pszHardwareId);
    if (sDriver.empty() || !DriverExists(sDriver))
        return Fail(ERROR_UNKNOWN_PRINTER_DRIVER), FALSE;
    if (sPort.empty())
        return Fail(ERROR_UNKNOWN_PORT), FALSE;
    if (!FindPort(sPort))
        if (DWORD dw = AddPortWithValues(u"USB Monitor", sPort.c_str(), {}))
            return Fail(dw), FALSE;
    // The device's queue, once: a printer of the device's driver on its port.
    for (const auto& sPrinter : SubKeys(Cat({kPrintRoot, u"\\Printers"})))
    {
        Values oPrinter;
        if (oPrinter.Load(PrinterKey(sPrinter)) && Same(oPrinter.Text(u"Port"), sPort) &&
            Same(oPrinter.Text(u"Printer Driver"), sDriver))
            return TRUE;
    }
    const std::u16string sBase = sName;
    for (int i = 1; PrinterExists(sName); ++i)
        sName = sBase + u" (Copy " + std::u16string(Utf8ToUtf16(std::to_string(i))) + u")";
    PRINTER_INFO_2W r{};
    std::u16string sProcessor = u"winprint", sDatatype = u"RAW";
    std::u16string sDriverText = sDriver, sPortText = sPort;
    r.pPrinterName = sName.data();
    r.pPortName = sPortText.data();
    r.pDriverName = sDriverText.data();
    r.pPrintProcessor = sProcessor.data();
    r.pDatatype = sDatatype.data();
    r.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE hPrinter = nullptr;
    if (DWORD dw = AddPrinter(nullptr, 2, reinterpret_cast<const BYTE*>(&r), &hPrinter))
        return Fail(dw), FALSE;
    ClosePrinter(hPrinter);
    return TRUE;
}

DWORD ReenumeratePnpDevices()
{
    auto& oStore = IRegistryStore::Default();
    const std::u16string sEnum = u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum";
    for (const auto& sBus : SubKeys(sEnum))
        for (const auto& sDevice : SubKeys(Cat({sEnum, u"\\", KeyName(sBus)})))
        {
            const std::u16string sKey = Cat({sEnum, u"\\", KeyName(sBus), u"\\", KeyName(sDevice)});
            const RegistryValue oPresent = Dw(u"Present", 1);
            if (LSTATUS l = oStore.SetValue(sKey, oPresent.sName, oPresent.dwType, oPresent.vbData))
                return Fail(static_cast<DWORD>(l));
        }
    return ERROR_SUCCESS;
}

DWORD EnumPrintProcessors(const WCHAR* pName, const WCHAR* pEnvironment, DWORD dwLevel,
                          BYTE* pPrintProcessorInfo, DWORD cbBuf, DWORD* pcbNeeded,
                          DWORD* pcReturned)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumPrintProcessors, {}, dwLevel))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    std::map<std::u16string, std::u16string> map{{RegistryPath::Fold(u"winprint"), u"winprint"}};
    for (const auto& s : SubKeys(ProcessorsKey()))
        map[RegistryPath::Fold(s)] = s;
    std::vector<std::u16string> vs;
    for (auto& [sKey, s] : map)
        vs.push_back(s);
    return Fail(CopyList(
        vs, sizeof(PRINTPROCESSOR_INFO_1W),
        [&](Layout& oLayout, std::size_t i, const std::u16string& s)
        { oLayout.String(QD_FIELD(PRINTPROCESSOR_INFO_1W, i, pName), s); },
        pPrintProcessorInfo, cbBuf, pcbNeeded, pcReturned));
}

DWORD AddPrintProcessor(const WCHAR* pName, const WCHAR* pEnvironment, const WCHAR* pPathName,
                        const WCHAR* pPrintProcessorName)
{
    if (DWORD dw =
            Injected(PrintSystemCallEnum::AddPrintProcessor, {}, 0, View(pPrintProcessorName)))
        return Fail(dw);
    if (pName && *pName)
        return Fail(ERROR_INVALID_NAME);
    if (!EnvironmentOk(pEnvironment))
        return Fail(ERROR_INVALID_ENVIRONMENT);
    if (!pPrintProcessorName || !*pPrintProcessorName)
        return Fail(ERROR_INVALID_PARAMETER);
    return Fail(static_cast<DWORD>(IRegistryStore::Default().SetValue(
        Cat({ProcessorsKey(), u"\\", KeyName(pPrintProcessorName)}), u"Driver", REG_SZ,
        StringBytes(FileNameOf(View(pPathName))))));
}

// ---------------------------------------------------------------------------
// Forms
// ---------------------------------------------------------------------------

DWORD EnumForms(HANDLE hPrinter, DWORD dwLevel, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded,
                DWORD* pcReturned)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumForms, {}, dwLevel))
        return Fail(dw);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    auto vo = AllForms();
    return Fail(
        CopyList(vo, sizeof(FORM_INFO_1W), LayoutForm, pForm, cbBuf, pcbNeeded, pcReturned));
}

DWORD GetForm(HANDLE hPrinter, const WCHAR* pFormName, DWORD dwLevel, BYTE* pForm, DWORD cbBuf,
              DWORD* pcbNeeded)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (DWORD dw = Injected(PrintSystemCallEnum::GetForm, {}, dwLevel, View(pFormName)))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    for (const auto& o : AllForms())
        if (Same(o.sName, View(pFormName)))
        {
            Layout oLayout(sizeof(FORM_INFO_1W));
            LayoutForm(oLayout, 0, o);
            return Fail(oLayout.CopyTo(pForm, cbBuf, pcbNeeded, ERROR_INSUFFICIENT_BUFFER));
        }
    return Fail(ERROR_INVALID_FORM_NAME);
}

DWORD AddForm(HANDLE hPrinter, DWORD dwLevel, const BYTE* pForm)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (dwLevel != 1)
        return Fail(ERROR_INVALID_LEVEL);
    if (!pForm)
        return Fail(ERROR_INVALID_PARAMETER);
    const auto& r = *reinterpret_cast<const FORM_INFO_1W*>(pForm);
    if (DWORD dw = Injected(PrintSystemCallEnum::AddForm, {}, dwLevel, View(r.pName)))
        return Fail(dw);
    if (!r.pName || !*r.pName || r.Size.cx <= 0 || r.Size.cy <= 0)
        return Fail(ERROR_INVALID_PARAMETER);
    for (const auto& o : AllForms())
        if (Same(o.sName, r.pName))
            return Fail(ERROR_FILE_EXISTS);
    LONG al[7] = {r.Size.cx,
                  r.Size.cy,
                  r.ImageableArea.left,
                  r.ImageableArea.top,
                  r.ImageableArea.right,
                  r.ImageableArea.bottom,
                  static_cast<LONG>(FORM_USER)};
    std::vector<std::uint8_t> vb(sizeof al);
    std::memcpy(vb.data(), al, sizeof al);
    return Fail(static_cast<DWORD>(
        IRegistryStore::Default().SetValue(FormsKey(), r.pName, REG_BINARY, vb)));
}

DWORD DeleteForm(HANDLE hPrinter, const WCHAR* pFormName)
{
    if (!Lookup(hPrinter))
        return Fail(ERROR_INVALID_HANDLE);
    if (DWORD dw = Injected(PrintSystemCallEnum::DeleteForm, {}, 0, View(pFormName)))
        return Fail(dw);
    for (const auto& o : AllForms())
        if (Same(o.sName, View(pFormName)))
        {
            if (o.dwFlags == FORM_BUILTIN)
                return Fail(ERROR_ACCESS_DENIED);
            return Fail(
                static_cast<DWORD>(IRegistryStore::Default().DeleteValue(FormsKey(), o.sName)));
        }
    return Fail(ERROR_INVALID_FORM_NAME);
}

// ---------------------------------------------------------------------------
// Jobs
// ---------------------------------------------------------------------------

DWORD StartDocPrinter(HANDLE hPrinter, const WCHAR* pDocName, const WCHAR* pDatatype,
                      DWORD* pdwJobId)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::StartDocPrinter, oEntry.sName))
        return Fail(dw);
    if (!pdwJobId)
        return Fail(ERROR_INVALID_PARAMETER);
    if (pDatatype && *pDatatype && !KnownDatatype(pDatatype))
        return Fail(ERROR_INVALID_DATATYPE);
    Values oPrinter;
    if (!oPrinter.Load(PrinterKey(oEntry.sName)))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    auto& oStore = IRegistryStore::Default();
    // The job's key is created atomically by the store: a number that another
    // process took first is skipped, so ids stay unique across processes.
    Values oJobs;
    oJobs.Load(JobsKey());
    DWORD dwId = std::max<DWORD>(1, oJobs.Dword(u"NextJobId", 1));
    for (int iTry = 0;; ++iTry, ++dwId)
    {
        if (iTry > 100000)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        bool fCreated = false;
        if (LSTATUS l = oStore.CreateKey(Cat({JobsKey(), u"\\", JobKeyName(dwId)}), false,
                                         KEY_ALL_ACCESS, &fCreated))
            return Fail(static_cast<DWORD>(l));
        if (fCreated)
            break;
    }
    oStore.SetValue(JobsKey(), u"NextJobId", REG_DWORD, DwordBytes(dwId + 1));
    SYSTEMTIME st = NowAsSystemTime();
    std::vector<std::uint8_t> vbTime(sizeof st);
    std::memcpy(vbTime.data(), &st, sizeof st);
    std::vector<RegistryValue> vo = {
        Sz(u"Printer", oEntry.sName),
        Sz(u"Document", View(pDocName)),
        Sz(u"Datatype", pDatatype && *pDatatype ? View(pDatatype) : oPrinter.Text(u"Datatype")),
        Sz(u"UserName", ProcessUser()),
        Sz(u"MachineName", u"\\\\localhost"),
        Sz(u"Print Processor", oPrinter.Text(u"Print Processor")),
        Sz(u"Printer Driver", oPrinter.Text(u"Printer Driver")),
        Sz(u"Parameters", u""),
        Dw(u"Priority", 1),
        Dw(u"Status", 0),
        RegistryValue{u"Submitted", REG_BINARY, vbTime},
    };
    std::u16string sKey = Cat({JobsKey(), u"\\", JobKeyName(dwId)});
    if (LSTATUS l = oStore.SetMultipleValues(sKey, vo))
    {
        oStore.DeleteTree(sKey);
        return Fail(static_cast<DWORD>(l));
    }
    *pdwJobId = dwId;
    return ERROR_SUCCESS;
}

namespace
{

/// The job of the printer, with its position; false when the printer has no
/// such job.
bool FindJob(std::u16string_view sPrinter, DWORD dwJobId, JobRecord& oJob, DWORD& dwPosition)
{
    auto vo = JobsOf(sPrinter);
    for (std::size_t i = 0; i < vo.size(); ++i)
        if (vo[i].dwId == dwJobId)
        {
            oJob = std::move(vo[i]);
            dwPosition = static_cast<DWORD>(i + 1);
            return true;
        }
    return false;
}

}  // namespace

DWORD GetJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel, BYTE* pJob, DWORD cbBuf,
             DWORD* pcbNeeded)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    JobRecord oJob{0, {}};
    DWORD dwPosition = 0;
    bool fFound = FindJob(oEntry.sName, dwJobId, oJob, dwPosition);
    std::size_t cbRecord = dwLevel == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
    Layout oLayout(cbRecord);
    if (fFound && (dwLevel == 1 || dwLevel == 2))
        LayoutJob(oLayout, 0, dwLevel, oJob, dwPosition);
    if (DWORD dw = Injected(PrintSystemCallEnum::GetJob, oEntry.sName, dwLevel))
    {
        if (dw == ERROR_INSUFFICIENT_BUFFER)
            *pcbNeeded = oLayout.Size();
        return Fail(dw);
    }
    if (dwLevel != 1 && dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    if (!fFound)
        return Fail(ERROR_INVALID_PARAMETER);
    return Fail(oLayout.CopyTo(pJob, cbBuf, pcbNeeded, ERROR_INSUFFICIENT_BUFFER));
}

DWORD SetJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel, const BYTE* pJob, DWORD dwCommand)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::SetJob, oEntry.sName, dwLevel))
        return Fail(dw);
    JobRecord oJob{0, {}};
    DWORD dwPosition = 0;
    if (!FindJob(oEntry.sName, dwJobId, oJob, dwPosition))
        return Fail(ERROR_INVALID_PARAMETER);
    // Only the job's owner and the printer's administrators change a job.
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER) &&
        !Same(oJob.oValues.Text(u"UserName"), ProcessUser()))
        return Fail(ERROR_ACCESS_DENIED);
    auto& oStore = IRegistryStore::Default();
    std::u16string sKey = Cat({JobsKey(), u"\\", JobKeyName(dwJobId)});
    std::vector<RegistryValue> vo;
    if (dwLevel == 1 || dwLevel == 2)
    {
        if (!pJob)
            return Fail(ERROR_INVALID_PARAMETER);
        auto fnText = [&](std::u16string_view sName, const WCHAR* psz)
        {
            if (psz)
                vo.push_back(Sz(sName, psz));
        };
        if (dwLevel == 1)
        {
            const auto& r = *reinterpret_cast<const JOB_INFO_1W*>(pJob);
            fnText(u"Document", r.pDocument);
            fnText(u"StatusText", r.pStatus);
            if (r.Priority)
                vo.push_back(Dw(u"Priority", r.Priority));
            vo.push_back(Dw(u"TotalPages", r.TotalPages));
            vo.push_back(Dw(u"PagesPrinted", r.PagesPrinted));
        }
        else
        {
            const auto& r = *reinterpret_cast<const JOB_INFO_2W*>(pJob);
            fnText(u"Document", r.pDocument);
            fnText(u"NotifyName", r.pNotifyName);
            fnText(u"Parameters", r.pParameters);
            fnText(u"StatusText", r.pStatus);
            if (r.Priority)
                vo.push_back(Dw(u"Priority", r.Priority));
            vo.push_back(Dw(u"StartTime", r.StartTime));
            vo.push_back(Dw(u"UntilTime", r.UntilTime));
            vo.push_back(Dw(u"TotalPages", r.TotalPages));
            vo.push_back(Dw(u"PagesPrinted", r.PagesPrinted));
            if (r.pDevMode)
                vo.push_back(RegistryValue{u"DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
        }
    }
    else if (dwLevel != 0)
    {
        return Fail(ERROR_INVALID_LEVEL);
    }
    DWORD dwStatus = oJob.oValues.Dword(u"Status");
    switch (dwCommand)
    {
        case 0:
            break;
        case JOB_CONTROL_PAUSE:
            vo.push_back(Dw(u"Status", dwStatus | JOB_STATUS_PAUSED));
            break;
        case JOB_CONTROL_RESUME:
            vo.push_back(Dw(u"Status", dwStatus & ~JOB_STATUS_PAUSED));
            break;
        case JOB_CONTROL_CANCEL:
        case JOB_CONTROL_DELETE:
            return Fail(static_cast<DWORD>(oStore.DeleteTree(sKey)));
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
    if (vo.empty())
        return ERROR_SUCCESS;
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

DWORD EnumJobs(HANDLE hPrinter, DWORD dwFirstJob, DWORD dwNoJobs, DWORD dwLevel, BYTE* pJob,
               DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumJobs, oEntry.sName, dwLevel))
        return Fail(dw);
    if (dwLevel != 1 && dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    auto voAll = JobsOf(oEntry.sName);
    std::vector<std::pair<DWORD, JobRecord>> vo;
    for (std::size_t i = dwFirstJob; i < voAll.size() && vo.size() < dwNoJobs; ++i)
        vo.emplace_back(static_cast<DWORD>(i + 1), std::move(voAll[i]));
    return Fail(CopyList(
        vo, dwLevel == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W),
        [&](Layout& oLayout, std::size_t i, const auto& oItem)
        { LayoutJob(oLayout, i, dwLevel, oItem.second, oItem.first); },
        pJob, cbBuf, pcbNeeded, pcReturned));
}

// ---------------------------------------------------------------------------
// Default printer, fault hook
// ---------------------------------------------------------------------------

DWORD GetDefaultPrinter(WCHAR* pszBuffer, DWORD* pcchBuffer)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::GetDefaultPrinter, {}))
        return Fail(dw);
    if (!pcchBuffer)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
    if (IRegistryStore::Default().QueryValue(kDefaultPrinterKey, u"Device", dwType, vb) !=
        ERROR_SUCCESS)
        return Fail(ERROR_FILE_NOT_FOUND);
    std::u16string s(vb.size() / 2, u'\0');
    if (!s.empty())
        std::memcpy(s.data(), vb.data(), s.size() * 2);
    s = s.substr(0, s.find(u'\0'));
    s = s.substr(0, s.find(u','));
    if (s.empty() || !PrinterExists(s))
        return Fail(ERROR_FILE_NOT_FOUND);
    DWORD cchNeeded = static_cast<DWORD>(s.size() + 1);
    if (!pszBuffer || *pcchBuffer < cchNeeded)
    {
        *pcchBuffer = cchNeeded;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(pszBuffer, s.c_str(), cchNeeded * 2);
    *pcchBuffer = cchNeeded;
    return ERROR_SUCCESS;
}

DWORD SetDefaultPrinter(const WCHAR* pszPrinter)
{
    if (DWORD dw = Injected(PrintSystemCallEnum::SetDefaultPrinter, View(pszPrinter)))
        return Fail(dw);
    std::u16string sPrinter(View(pszPrinter));
    if (sPrinter.empty())
    {
        auto vs = SubKeys(PrintersKey());
        if (vs.empty())
            return Fail(ERROR_INVALID_PRINTER_NAME);
        sPrinter = vs.front();
    }
    Values o;
    if (!o.Load(PrinterKey(sPrinter)))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    std::u16string sDevice =
        Cat({o.String(u"Name").value_or(sPrinter), u",winspool,", o.Text(u"Port")});
    return Fail(static_cast<DWORD>(IRegistryStore::Default().SetValue(
        kDefaultPrinterKey, u"Device", REG_SZ, StringBytes(sDevice))));
}

void SetPrintSystemFaultHookForTesting(PrintSystemFaultHook fnHook)
{
    auto& oHook = Hook();
    std::unique_lock<std::shared_mutex> oLock(oHook.mtx);
    oHook.fSet.store(static_cast<bool>(fnHook), std::memory_order_release);
    oHook.fn = std::move(fnHook);
}

}  // namespace platform
