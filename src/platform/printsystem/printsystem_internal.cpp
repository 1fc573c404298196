// The bodies of the print system's shared helpers (see printsystem_internal.h):
// the registry layout, values, records in the caller's buffer, the probe
// readings, handles, the fault hook, and the stored forms of ports, printers,
// jobs, drivers and forms.
#include "platform/printsystem/printsystem_internal.h"

namespace platform::printsystem_internal
{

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

std::vector<std::uint8_t> StringBytes(std::u16string_view s)
{
    // The text's UTF-16 bytes and its terminating NUL.
    const auto* pbText = reinterpret_cast<const std::uint8_t*>(s.data());
    std::vector<std::uint8_t> vb(pbText, pbText + s.size() * 2);
    vb.resize(vb.size() + 2, 0);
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

bool Values::Load(std::u16string_view sKey)
{
    std::vector<std::u16string> vsSubKeys;
    return IRegistryStore::Default().ListKey(sKey, vsSubKeys, m_vo) == ERROR_SUCCESS;
}

bool Values::LoadNamed(std::u16string_view sKey, std::initializer_list<std::u16string_view> vsNames)
{
    IRegistryStore& rStore = IRegistryStore::Default();
    m_vo.clear();
    for (std::u16string_view sName : vsNames)
    {
        RegistryValue o;
        const LSTATUS l = rStore.QueryValue(sKey, sName, o.dwType, o.vbData);
        if (l == ERROR_SUCCESS)
        {
            o.sName.assign(sName);
            m_vo.push_back(std::move(o));
        }
        else if (l != ERROR_FILE_NOT_FOUND)
            return false;
    }
    // A value found shows the key; none found may mean no key.
    return !m_vo.empty() || rStore.OpenKey(sKey, KEY_READ) == ERROR_SUCCESS;
}

const RegistryValue* Values::Find(std::u16string_view sName) const
{
    for (const auto& o : m_vo)
        if (Same(o.sName, sName))
            return &o;
    return nullptr;
}

std::optional<std::u16string> Values::String(std::u16string_view sName) const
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

std::vector<std::u16string> Values::Multi(std::u16string_view sName) const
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

DWORD Values::Dword(std::u16string_view sName, DWORD dwDefault) const
{
    const RegistryValue* p = Find(sName);
    if (!p || p->vbData.size() < 4)
        return dwDefault;
    DWORD dw;
    std::memcpy(&dw, p->vbData.data(), 4);
    return dw;
}

std::vector<std::uint8_t> Values::Bytes(std::u16string_view sName) const
{
    const RegistryValue* p = Find(sName);
    return p ? p->vbData : std::vector<std::uint8_t>();
}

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

void Layout::String(std::size_t cbField, std::optional<std::u16string_view> s)
{
    if (!s)
        return;
    Align(2);
    Point(cbField);
    auto vb = StringBytes(*s);
    m_vb.insert(m_vb.end(), vb.begin(), vb.end());
}

void Layout::Block(std::size_t cbField, const std::vector<std::uint8_t>& vb, bool fPointEvenIfEmpty)
{
    if (vb.empty() && !fPointEvenIfEmpty)
        return;
    Align(8);
    Point(cbField);
    m_vb.insert(m_vb.end(), vb.begin(), vb.end());
}

void Layout::MultiString(std::size_t cbField, const std::vector<std::u16string>& vs)
{
    Align(2);
    Point(cbField);
    auto vb = MultiBytes(vs);
    m_vb.insert(m_vb.end(), vb.begin(), vb.end());
}

DWORD Layout::CopyTo(BYTE* pb, DWORD cb, DWORD* pcbNeeded, DWORD dwTooSmall) const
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

void Layout::Align(std::size_t cbAlign)
{
    while (m_vb.size() % cbAlign)
        m_vb.push_back(0);
}

bool ProbeReading::TakeRecord(HANDLE hPrinter, std::u16string_view sPrinter, bool fDriverRecord,
                              DWORD dwLevel, BYTE* pb, DWORD cb, DWORD* pcbNeeded, DWORD* pdwResult)
{
    if (!oRecord || oRecord->hPrinter != hPrinter || oRecord->fDriver != fDriverRecord ||
        oRecord->dwLevel != dwLevel || oRecord->sPrinter != sPrinter)
        return false;
    Record o = std::move(*oRecord);
    oRecord.reset();
    *pdwResult = o.oLayout.CopyTo(pb, cb, pcbNeeded, ERROR_INSUFFICIENT_BUFFER);
    if (*pdwResult == ERROR_INSUFFICIENT_BUFFER)
        oRecord = std::move(o);
    return true;
}

DWORD ProbeReading::CopyRecord(HANDLE hPrinter, std::u16string_view sPrinter, bool fDriverRecord,
                               DWORD dwLevel, Layout&& oLayout, BYTE* pb, DWORD cb,
                               DWORD* pcbNeeded)
{
    const DWORD dw = oLayout.CopyTo(pb, cb, pcbNeeded, ERROR_INSUFFICIENT_BUFFER);
    if (dw == ERROR_INSUFFICIENT_BUFFER)
        oRecord =
            Record{hPrinter, std::u16string(sPrinter), fDriverRecord, dwLevel, std::move(oLayout)};
    else
        oRecord.reset();
    return dw;
}

bool ProbeReading::TakeCallRecord(HANDLE hPrinter, std::u16string_view sPrinter, DWORD dwLevel,
                                  BYTE* pb, DWORD cb, DWORD* pcbNeeded, DWORD* pdwResult) const
{
    if (!oCallRecord || oCallRecord->hPrinter != hPrinter || oCallRecord->dwLevel != dwLevel ||
        oCallRecord->sPrinter != sPrinter)
        return false;
    *pdwResult = oCallRecord->oLayout.CopyTo(pb, cb, pcbNeeded, ERROR_INSUFFICIENT_BUFFER);
    return true;
}

void ProbeReading::Drop()
{
    fValid = false;
    oRecord.reset();
    oCallRecord.reset();
    uiCallStamp = 0;
}

ProbeReading& LastProbe()
{
    thread_local ProbeReading t_oProbe;
    return t_oProbe;
}

void ProbeReading::KeepForCall(HANDLE hPrinter, std::u16string_view sPrinter, DWORD dwLevel,
                               const Layout& oLayout)
{
    if (hCallPrinter == nullptr || hCallPrinter != hPrinter || oCallRecord || dwLevel != 3)
        return;
    oCallRecord = Record{hPrinter, std::u16string(sPrinter), true, dwLevel, oLayout};
    if (uiCallStamp != 0)
        KeepDriverRecord(sPrinter, uiCallStamp, oLayout);
}

DriverCallScope::~DriverCallScope()
{
    LastProbe().oCallRecord.reset();
    LastProbe().uiCallStamp = 0;
    LastProbe().hCallPrinter = m_hOuter;
}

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
    return HandleFromValue(static_cast<std::intptr_t>(oTable.uiNext));
}

HookHolder& Hook()
{
    static HookHolder* s_po = new HookHolder;
    return *s_po;
}

DWORD Injected(PrintSystemCallEnum eCall, std::u16string_view sPrinter, DWORD dwLevel,
               std::u16string_view sName)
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

const std::vector<std::u16string_view>& BuiltInLocalPorts()
{
    static const std::vector<std::u16string_view> s_vs = {u"COM1:", u"FILE:", u"LPT1:", u"nul:",
                                                          u"PORTPROMPT:"};
    return s_vs;
}

PortRecord MonitorPort(const std::u16string& sPortsKey, const std::u16string& sMonitor,
                       const std::u16string& sName)
{
    PortRecord o{sName, sMonitor, sMonitor, Cat({sPortsKey, u"\\", KeyName(sName)})};
    Values oValues;
    if (oValues.Load(o.sKey))
    {
        auto s = oValues.String(u"Description");
        if (s && !s->empty())
            o.sDescription = *s;
    }
    return o;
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
            map[RegistryPath::Fold(sPort)] = MonitorPort(sPortsKey, sMonitor, sPort);
        }
    }
    std::vector<PortRecord> vo;
    vo.reserve(map.size());
    for (auto& [sKey, o] : map)
        vo.push_back(std::move(o));
    return vo;
}

std::optional<PortRecord> FindPort(std::u16string_view sPort)
{
    std::optional<PortRecord> oFound;
    for (auto sLocal : BuiltInLocalPorts())
        if (Same(sLocal, sPort))
            oFound = PortRecord{std::u16string(sLocal), u"Local Port", u"Local Port", {}};
    for (const auto& sMonitor : SubKeys(MonitorsKey()))
    {
        std::u16string sPortsKey = Cat({MonitorsKey(), u"\\", KeyName(sMonitor), u"\\Ports"});
        for (const auto& sName : SubKeys(sPortsKey))
        {
            if (!Same(sName, sPort))
                continue;
            oFound = MonitorPort(sPortsKey, sMonitor, sName);
        }
    }
    return oFound;
}

std::u16string ProcessUser()
{
    return GetEffectiveTokenInfo().sUserName;
}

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

bool MayReadClientJobData(const JobRecord& oJob, DWORD dwHandleAccess)
{
    if ((dwHandleAccess & PRINTER_ACCESS_ADMINISTER) != 0)
        return true;
    const TokenInfo oToken = GetEffectiveTokenInfo();
    return oToken.sUserSid == SID_LOCAL_SYSTEM ||
           Same(oJob.oValues.Text(u"UserName"), oToken.sUserName);
}

void LayoutJob(Layout& oLayout, std::size_t i, DWORD dwLevel, const JobRecord& oJob,
               DWORD dwPosition, bool fClientJobData)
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
    oLayout.String(QD_FIELD(R, i, pParameters),
                   fClientJobData ? o.Text(u"Parameters") : std::u16string());
    oLayout.String(QD_FIELD(R, i, pDriverName), o.Text(u"Printer Driver"));
    oLayout.Block(QD_FIELD(R, i, pDevMode), PaddedDevMode(o.Bytes(u"DevMode")), false);
    if (auto s = o.String(u"StatusText"))
        oLayout.String(QD_FIELD(R, i, pStatus), *s);
}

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
    // The built-in forms come first, in their fixed order, then the added
    // ones in the order the store keeps them; a name is taken once.
    std::vector<FormRecord> vo;
    std::set<std::u16string> setNames;
    for (const auto& o : s_a)
    {
        setNames.insert(RegistryPath::Fold(o.psz));
        vo.push_back(FormRecord{o.psz, FORM_BUILTIN, SIZE{o.cx, o.cy}, RECTL{0, 0, o.cx, o.cy}});
    }
    Values oForms;
    if (oForms.Load(FormsKey()))
        for (const auto& o : oForms.All())
        {
            if (o.vbData.size() != sizeof(LONG[7]) ||
                !setNames.insert(RegistryPath::Fold(o.sName)).second)
                continue;
            LONG al[7];
            std::memcpy(al, o.vbData.data(), sizeof al);
            vo.push_back(FormRecord{o.sName, static_cast<DWORD>(al[6]), SIZE{al[0], al[1]},
                                    RECTL{al[2], al[3], al[4], al[5]}});
        }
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

}  // namespace platform::printsystem_internal
