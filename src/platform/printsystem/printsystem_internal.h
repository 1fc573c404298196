// Helpers and shared state of the files that make up the print system: the
// registry layout, values, records in the caller's buffer, handles, the
// fault hook, and the stored forms of ports, printers, jobs, drivers and forms.
#pragma once

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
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
#include <set>
#include <shared_mutex>
#include <unordered_map>

namespace platform::printsystem_internal
{

inline constexpr std::u16string_view kPrintRoot =
    u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr std::u16string_view kEnvironment = u"Windows x64";
inline constexpr std::u16string_view kPerUserDevModes =
    u"HKEY_CURRENT_USER\\Printers\\DevModePerUser";
inline constexpr std::u16string_view kDefaultPrinterKey =
    u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
inline constexpr std::u16string_view kXcvPortPrefix = u",XcvPort ";
inline constexpr std::u16string_view kXcvMonitorPrefix = u",XcvMonitor ";

std::u16string Cat(std::initializer_list<std::u16string_view> vs);

std::u16string KeyName(std::u16string_view sName);

std::u16string PrintersKey();
std::u16string PrinterKey(std::u16string_view sPrinter);
std::u16string DriversKey();
std::u16string DriverKey(std::u16string_view sDriver);
std::u16string ProcessorsKey();
std::u16string MonitorsKey();
std::u16string FormsKey();
std::u16string JobsKey();

bool Same(std::u16string_view s1, std::u16string_view s2);

std::u16string_view View(const WCHAR* psz);

DWORD Fail(DWORD dwCode);

// --- values ---------------------------------------------------------------

std::vector<std::uint8_t> StringBytes(std::u16string_view s);

std::vector<std::uint8_t> DwordBytes(DWORD dw);

std::vector<std::uint8_t> MultiBytes(const std::vector<std::u16string>& vs);

RegistryValue Sz(std::u16string_view sName, std::u16string_view s);
RegistryValue Dw(std::u16string_view sName, DWORD dw);

/// The values of one key, read at one moment.
class Values
{
public:
    bool Load(std::u16string_view sKey);
    /// Only the named values of the key, each read alone (a missing one is
    /// left out): cheaper than the whole key where a call needs a few. False
    /// when the key is missing.
    bool LoadNamed(std::u16string_view sKey, std::initializer_list<std::u16string_view> vsNames);
    const RegistryValue* Find(std::u16string_view sName) const;
    std::optional<std::u16string> String(std::u16string_view sName) const;
    std::u16string Text(std::u16string_view sName) const { return String(sName).value_or(u""); }
    std::vector<std::u16string> Multi(std::u16string_view sName) const;
    DWORD Dword(std::u16string_view sName, DWORD dwDefault = 0) const;
    std::vector<std::uint8_t> Bytes(std::u16string_view sName) const;
    const std::vector<RegistryValue>& All() const { return m_vo; }

private:
    std::vector<RegistryValue> m_vo;
};

std::vector<std::u16string> SubKeys(std::u16string_view sKey);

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
    void String(std::size_t cbField, std::optional<std::u16string_view> s);
    /// Places a block of bytes (8-aligned) and points the field at it.
    void Block(std::size_t cbField, const std::vector<std::uint8_t>& vb, bool fPointEvenIfEmpty);
    void MultiString(std::size_t cbField, const std::vector<std::u16string>& vs);

    DWORD Size() const { return static_cast<DWORD>(m_vb.size()); }

    /// Copies into the caller's buffer: ERROR_INSUFFICIENT_BUFFER (or
    /// dwTooSmall) with *pcbNeeded when it does not fit.
    DWORD CopyTo(BYTE* pb, DWORD cb, DWORD* pcbNeeded, DWORD dwTooSmall) const;

private:
    void Align(std::size_t cbAlign);
    void Point(std::size_t cbField) { m_vPointers.emplace_back(cbField, m_vb.size()); }

    std::vector<std::uint8_t> m_vb;
    std::vector<std::pair<std::size_t, std::size_t>> m_vPointers;  ///< field, target
};

#define QD_FIELD(Record, i, field) oLayout.template Offset<Record>(i, offsetof(Record, field))

// --- the last size probes of printer data and printer records --------------

/// The readings of the calling thread's last printer-data probe and last
/// printer-record probe that asked for more room: the call that follows with
/// room enough answers what the probe read instead of reading again. Any
/// printer change on the thread drops both.
struct ProbeReading
{
    bool fValid = false;
    std::u16string sPath;
    std::u16string sName;
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;

    /// The printer's record (or its driver's) of one level, as the probe laid
    /// it out.
    struct Record
    {
        HANDLE hPrinter;
        std::u16string sPrinter;
        bool fDriver;
        DWORD dwLevel;
        Layout oLayout;
    };
    std::optional<Record> oRecord;

    /// Answers a fetch from the record kept for the same handle, printer,
    /// kind and level: true with *pdwResult set. The record serves one fetch.
    bool TakeRecord(HANDLE hPrinter, std::u16string_view sPrinter, bool fDriverRecord,
                    DWORD dwLevel, BYTE* pb, DWORD cb, DWORD* pcbNeeded, DWORD* pdwResult);
    /// Copies a freshly laid-out record; keeps it when the buffer was too
    /// small, for the fetch that follows.
    DWORD CopyRecord(HANDLE hPrinter, std::u16string_view sPrinter, bool fDriverRecord,
                     DWORD dwLevel, Layout&& oLayout, BYTE* pb, DWORD cb, DWORD* pcbNeeded);

    /// The driver record (level 3) of the print system's call into the
    /// printer's driver that runs on this thread, once the call read it: the
    /// driver's own reads of the same record during the call answer it
    /// instead of reading the printer and the driver again.
    std::optional<Record> oCallRecord;
    /// The handle of that call; null when no call runs.
    HANDLE hCallPrinter = nullptr;
    /// The print system's change stamp read at the start of that call; 0
    /// when there is none, or when a change on the thread made it old.
    std::uint64_t uiCallStamp = 0;

    /// Answers a read of the call's record: true with *pdwResult set.
    bool TakeCallRecord(HANDLE hPrinter, std::u16string_view sPrinter, DWORD dwLevel, BYTE* pb,
                        DWORD cb, DWORD* pcbNeeded, DWORD* pdwResult) const;
    /// Keeps a record just read as the call's, when a call on its handle runs
    /// and holds none yet.
    void KeepForCall(HANDLE hPrinter, std::u16string_view sPrinter, DWORD dwLevel,
                     const Layout& oLayout);

    void Drop();
};

ProbeReading& LastProbe();

// --- the change stamp of printers and drivers --------------------------------

/// The value under the print root that every change of a printer or of a
/// driver made through the print system rewrites, after the change, with a
/// number never used before (REG_QWORD), in whichever process it is made. A
/// printer's driver record read while the stamp held one number is current
/// while the stamp still holds it.
inline constexpr std::u16string_view kChangeStampValue = u"ChangeID";

/// The stamp now; 0 when there is none (nothing read is kept then).
std::uint64_t ReadChangeStamp();
/// Writes a new stamp (or, failing that, removes it).
void WriteChangeStamp();

/// Rewrites the stamp when it ends: held by the calls that change printers
/// or drivers, for their whole run, so that a change that stops half way
/// rewrites it too.
class ChangeNote
{
public:
    ChangeNote() = default;
    ~ChangeNote() { WriteChangeStamp(); }
    ChangeNote(const ChangeNote&) = delete;
    ChangeNote& operator=(const ChangeNote&) = delete;
};

/// Opens the printer of that name for use (no administering), as OpenPrinter
/// with no defaults does; its stored name, read once, is kept for the process
/// under `uiStamp` (the change stamp read before, not 0), so that a later
/// opening under the same stamp reads nothing.
DWORD OpenPrinterUnderStamp(const WCHAR* pPrinterName, std::uint64_t uiStamp, HANDLE* phPrinter);

/// The printer's driver record (level 3) kept for the process under the
/// stamp it was read with; empty when none is kept under `uiStamp`.
std::optional<Layout> KeptDriverRecord(std::u16string_view sPrinter, std::uint64_t uiStamp);
/// Keeps the record read under `uiStamp` (not 0).
void KeepDriverRecord(std::u16string_view sPrinter, std::uint64_t uiStamp, const Layout& oLayout);

/// The print system's call into the driver of a printer, on this thread, for
/// its lifetime: the driver record the call reads first answers the driver's
/// reads of it until the call ends or a change on the thread drops it; the
/// record read by an earlier call, under the change stamp that still holds,
/// answers from the start. A call made inside another leaves the outer one
/// to read the record again.
class DriverCallScope
{
public:
    explicit DriverCallScope(HANDLE hPrinter);
    /// The same with the change stamp read by the caller just before (0:
    /// none), so that a call reads it once.
    DriverCallScope(HANDLE hPrinter, std::uint64_t uiStamp);
    ~DriverCallScope();
    DriverCallScope(const DriverCallScope&) = delete;
    DriverCallScope& operator=(const DriverCallScope&) = delete;

private:
    HANDLE m_hOuter;
};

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

HandleTable& Handles();

std::optional<HandleEntry> Lookup(HANDLE h);

HANDLE NewHandle(HandleEntry oEntry);

// --- fault hook ----------------------------------------------------------------

struct HookHolder
{
    std::shared_mutex mtx;
    PrintSystemFaultHook fn;
    std::atomic<bool> fSet{false};
};

HookHolder& Hook();

DWORD Injected(PrintSystemCallEnum eCall, std::u16string_view sPrinter, DWORD dwLevel = 0,
               std::u16string_view sName = {});

/// The printer handle's entry, or the code to answer.
DWORD PrinterOf(HANDLE h, HandleEntry& oEntry);

bool PrinterExists(std::u16string_view sPrinter);

bool DriverExists(std::u16string_view sDriver);

// --- ports ---------------------------------------------------------------------

struct PortRecord
{
    std::u16string sName;
    std::u16string sMonitor;
    std::u16string sDescription;
    std::u16string sKey;  ///< empty for a built-in port
};

const std::vector<std::u16string_view>& BuiltInLocalPorts();

/// The record of a monitor's port `sName` under the monitor's ports key,
/// with the description the port's key gives.
PortRecord MonitorPort(const std::u16string& sPortsKey, const std::u16string& sMonitor,
                       const std::u16string& sName);

std::vector<PortRecord> AllPorts();

/// The port `AllPorts` holds under that name, found without reading the
/// others: as there, a port of a later monitor stands for one of an earlier
/// monitor or a built-in one.
std::optional<PortRecord> FindPort(std::u16string_view sPort);

// --- printers --------------------------------------------------------------------

/// The user the calling thread acts for: its impersonation token's, else the
/// process's.
std::u16string ProcessUser();

DWORD CountJobs(std::u16string_view sPrinter);

std::vector<std::uint8_t> PaddedDevMode(std::vector<std::uint8_t> vb);

std::vector<std::uint8_t> DevModeBytes(const DEVMODEW* pDevMode);

void LayoutPrinter(Layout& oLayout, std::size_t i, DWORD dwLevel, std::u16string_view sPrinter,
                   const Values& o);

std::size_t PrinterRecordSize(DWORD dwLevel);

bool MayAdminister(const Values& oPrinter);

DWORD NormaliseAccess(DWORD dwAccess);

bool KnownDatatype(std::u16string_view s);

/// The key path of printer-data key sKey of the printer; false for an empty
/// component.
bool DataKeyPath(std::u16string_view sPrinter, std::u16string_view sKey, std::u16string& sPath,
                 bool fAllowEmpty);

// --- jobs ----------------------------------------------------------------------

std::u16string JobKeyName(DWORD dwJobId);

struct JobRecord
{
    DWORD dwId;
    Values oValues;
};

std::vector<JobRecord> JobsOf(std::u16string_view sPrinter);

DWORD CountJobs(std::u16string_view sPrinter);

SYSTEMTIME NowAsSystemTime();

/// Whether the calling thread may read the job's client job data, which
/// holds passcodes and ids: the job's owner, the printer's administrators
/// (a handle with administer access) and the service identity may.
bool MayReadClientJobData(const JobRecord& oJob, DWORD dwHandleAccess);

void LayoutJob(Layout& oLayout, std::size_t i, DWORD dwLevel, const JobRecord& oJob,
               DWORD dwPosition, bool fClientJobData = true);

// --- drivers -------------------------------------------------------------------

std::u16string FileNameOf(std::u16string_view sPath);

std::u16string DriverFilePath(std::u16string_view sFile);

std::size_t DriverRecordSize(DWORD dwLevel);

template <typename R>
inline void LayoutDriverCommon(Layout& oLayout, std::size_t i, std::u16string_view sName,
                               const Values& o)
{
    oLayout.At<R>(i).cVersion = o.Dword(u"Version", 3);
    oLayout.String(QD_FIELD(R, i, pName), sName);
    oLayout.String(QD_FIELD(R, i, pEnvironment), kEnvironment);
    oLayout.String(QD_FIELD(R, i, pDriverPath), DriverFilePath(o.Text(u"Driver")));
    oLayout.String(QD_FIELD(R, i, pDataFile), DriverFilePath(o.Text(u"Data File")));
    oLayout.String(QD_FIELD(R, i, pConfigFile), DriverFilePath(o.Text(u"Configuration File")));
}

template <typename R>
inline void LayoutDriver3Fields(Layout& oLayout, std::size_t i, const Values& o)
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
                  const Values& o);

bool EnvironmentOk(const WCHAR* pEnvironment);

// --- forms ---------------------------------------------------------------------

struct FormRecord
{
    std::u16string sName;
    DWORD dwFlags;
    SIZE oSize;
    RECTL oArea;
};

std::vector<FormRecord> AllForms();

void LayoutForm(Layout& oLayout, std::size_t i, const FormRecord& o);

/// Lays out a list of records of one type and copies it to the caller.
template <typename Item, typename Fn>
inline DWORD CopyList(const std::vector<Item>& vo, std::size_t cbRecord, Fn fnLayout, BYTE* pb,
                      DWORD cb, DWORD* pcbNeeded, DWORD* pcReturned)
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

}  // namespace platform::printsystem_internal
