// Printer: handles, information records, printer data with retries and the
// registry fallback for mirrored data, the port cache and the cache flags.
#include "environment/printer.h"

#include "environment/driverloadedcontext.h"
#include "environment/impersonationwrappers.h"
#include "environment/user.h"
#include "platform/core/lasterror.h"
#include "platform/identity/identity.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>

using namespace platform;

namespace
{

/// The port cache: printer name to port name, shared by every Printer.
struct PortCache
{
    // Guards mapPorts: GetPrinterPort and UpdatePortCacheAsPortChanged each set up an
    // OwnedCriticalResource on it before they touch the map.
    CriticalResource oResource{u"PrinterPortCachesResource"};
    std::map<CVString, CVString> mapPorts;
};

// The local static is made once, even when several threads arrive first. It is a heap object that
// nothing deletes, so no destructor runs at process exit and code that still runs then finds a
// live map.
PortCache& GetPortCache()
{
    static PortCache* s_po = new PortCache;  // used until the process ends
    return *s_po;
}

// Takes its argument by value, so the caller's string keeps its case.
CVString Lower(CVString s)
{
    s.MakeLower();
    return s;
}

// Lowers copies of both strings: "WinPrint" equals "WINPRINT", and two empty strings are equal.
bool EqualNoCase(const CVString& s1, const CVString& s2)
{
    return Lower(s1) == Lower(s2);
}

// A text field of printer information into `sName`, empty when the
// information or the field is missing; whether it is not empty.
template <class Info>
bool InfoText(const BYTE* pbInfo, WCHAR* Info::*pField, CVString& sName)
{
    // Emptied first, so that a failed read cannot leave an older text in the caller's string.
    sName.Empty();
    const auto* poInfo = reinterpret_cast<const Info*>(pbInfo);
    // The text is taken over while the record is still there: pField points into the information
    // buffer, which the next query on the same object refills.
    if (poInfo != nullptr && poInfo->*pField != nullptr)
        sName = poInfo->*pField;
    return !sName.IsEmpty();
}

/// What the thread's printer-facts scopes keep: each handle's name, and
/// whether a printer's data is mirrored (by its mirror key's path), each
/// read once. A merge asks about one or two printers: short lists serve.
struct KeptPrinterFacts
{
    // Counts the nested scopes of this thread. Facts are looked up and stored only while it is
    // above 0; at 0 each question goes to the system again.
    int iDepth = 0;
    std::uint64_t uiSpan = 0;  ///< the outermost scope's number
    // Keyed by the handle's value, which the system may give out again after a close.
    // ClosePrinterHandleIfOwned therefore drops the entry through Forget before it closes the
    // handle.
    std::vector<std::pair<HANDLE, CVString>> vNames;
    std::vector<std::pair<CVString, bool>> vMirrored;

    // Null means "not asked yet", which differs from a pointer to a kept false. The pointer leads
    // into the vector and holds until the list next changes, so callers read through it at once.
    const bool* FindMirrored(const CVString& sPath) const
    {
        for (const auto& [s, f] : vMirrored)
            if (s == sPath)
                return &f;
        return nullptr;
    }

    // Null when this thread has not kept a name for the handle; otherwise a pointer into vNames,
    // to be copied from before the list changes.
    const CVString* FindName(HANDLE hPrinter) const
    {
        for (const auto& [h, sName] : vNames)
            if (h == hPrinter)
                return &sName;
        return nullptr;
    }
    // Does nothing when the handle has no entry, so it can be called outside a scope too.
    // vMirrored needs no such step, as its entries hang on a path and not on a handle.
    void Forget(HANDLE hPrinter)
    {
        std::erase_if(vNames, [hPrinter](const auto& o) { return o.first == hPrinter; });
    }
};

// One instance for each thread, hence no lock around the lists. The other side of this: a change
// made on one thread does not clear what another thread's open scope has kept.
KeptPrinterFacts& ThreadPrinterFacts()
{
    thread_local KeptPrinterFacts t_oFacts;
    return t_oFacts;
}

}  // namespace

// ---------------------------------------------------------------------------
// The printer-facts scope
// ---------------------------------------------------------------------------

PrinterFactsScope::PrinterFactsScope()
{
    // Shared by all threads, so two spans never get the same number short of a 64-bit wrap.
    // Relaxed order is enough because just the number's uniqueness matters and no other data is
    // published through it.
    static std::atomic<std::uint64_t> s_uiLastSpan{0};
    KeptPrinterFacts& rFacts = ThreadPrinterFacts();
    // Only the outermost scope takes a number. In a fresh process the first scope gets 0 + 1 = 1;
    // a scope nested in it raises the depth to 2 and leaves the span at 1. Numbers start at 1, so
    // 0 can stand for "no scope".
    if (rFacts.iDepth++ == 0)
        rFacts.uiSpan = s_uiLastSpan.fetch_add(1, std::memory_order_relaxed) + 1;
}

PrinterFactsScope::~PrinterFactsScope()
{
    KeptPrinterFacts& rFacts = ThreadPrinterFacts();
    // An inner scope's end leaves the facts for the scopes around it; the end of the outermost one
    // forgets them all, so the next span reads afresh.
    if (--rFacts.iDepth == 0)
    {
        rFacts.vNames.clear();
        rFacts.vMirrored.clear();
        rFacts.uiSpan = 0;
    }
}

bool PrinterFactsScope::IsOpen()
{
    return ThreadPrinterFacts().iDepth > 0;
}

// 0 outside a scope. A caller that remembers the number can tell whether it is still in the same
// outermost scope.
std::uint64_t PrinterFactsScope::GetSpan()
{
    return ThreadPrinterFacts().uiSpan;
}

// ---------------------------------------------------------------------------
// Construction and handles
// ---------------------------------------------------------------------------

Printer::Printer() = default;

// Borrows the handle: the destructor leaves it open, and the caller must keep it open for as long
// as this object uses it. The value is taken unchecked; IsValidHandle tells later whether it can
// be used.
Printer::Printer(HANDLE hPrinter) : m_hPrinter(hPrinter), m_fOwnsHandle(false) {}

// Opens by name and owns the result. A failed open throws before the handle is stored, and as the
// destructor does not run for an object whose constructor threw, nothing is left to close.
Printer::Printer(const char16_t* pszName, bool fAllAccess)
{
    // The first two fields (data type and device mode) stay null; only the wanted access is given.
    // Without fAllAccess the call gets no defaults at all and the print system picks the access.
    PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (OpenPrinter(pszName, &h, fAllAccess ? &oDefaults : nullptr) != ERROR_SUCCESS)
        QD_THROW(ExceptionPrinterFailure, u"");
    m_hPrinter = h;
    m_fOwnsHandle = true;
}

Printer::~Printer()
{
    ClosePrinterHandleIfOwned();
}

// Opens first and closes the old handle after that, so a failure throws with the object still
// holding its earlier handle.
void Printer::CreateHandle(const char16_t* pszName, PRINTER_DEFAULTSW* pDefaults)
{
    HANDLE h = nullptr;
    if (OpenPrinter(pszName, &h, pDefaults) != ERROR_SUCCESS)
        QD_THROW(ExceptionPrinterFailure, u"");
    ClosePrinterHandleIfOwned();
    m_hPrinter = h;
    m_fOwnsHandle = true;
}

void Printer::CreateAllAccessHandle(const char16_t* pszName)
{
    PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    CreateHandle(pszName, &oDefaults);
}

void Printer::CreateHandle(HANDLE hPrinter, PRINTER_DEFAULTSW* pDefaults)
{
    // An owned handle cannot be its own source: the replacement would close the very handle the
    // caller passed in. A borrowed handle may be passed, since closing leaves it alone.
    if (m_fOwnsHandle && hPrinter == m_hPrinter)
        QD_THROW(ExceptionPrinterFailure, u"");
    CVString sName;
    // The name may come from the level-4 record, which refills this object's information buffer;
    // pointers got earlier from GetPrinterInfo must not be used after this call.
    if (!GetPrinterName(hPrinter, sName))
        QD_THROW(ExceptionPrinterFailure, u"");
    CreateHandle(static_cast<const char16_t*>(sName), pDefaults);
}

void Printer::CreateAllAccessHandle(HANDLE hPrinter)
{
    PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    CreateHandle(hPrinter, &oDefaults);
}

// For callers that can work with less than full rights: an all-access open is tried first, then
// one with default access, and just the failure of both throws. Success does not tell which of the
// two was granted.
void Printer::CreateGreatestAccessHandleAllowed(const char16_t* pszName)
{
    PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (OpenPrinter(pszName, &h, &oDefaults) != ERROR_SUCCESS &&
        OpenPrinter(pszName, &h, nullptr) != ERROR_SUCCESS)
        QD_THROW(ExceptionPrinterFailure, u"");
    // Reached with a new handle in hand only, so the earlier one is given up after its replacement
    // exists.
    ClosePrinterHandleIfOwned();
    m_hPrinter = h;
    m_fOwnsHandle = true;
}

// The variant that reports failure by INVALID_HANDLE_VALUE and not by an exception; the object
// then keeps its earlier handle. On success the returned handle stays owned by this object, so the
// caller must not close it.
HANDLE Printer::TryToCreateHandle(const char16_t* pszName, PRINTER_DEFAULTSW* pDefaults)
{
    HANDLE h = nullptr;
    if (OpenPrinter(pszName, &h, pDefaults) != ERROR_SUCCESS)
        return INVALID_HANDLE_VALUE;
    ClosePrinterHandleIfOwned();
    m_hPrinter = h;
    m_fOwnsHandle = true;
    return h;
}

HANDLE Printer::GetPrinterHandle(bool fReleaseOwnership)
{
    if (!IsValidHandle())
        return INVALID_HANDLE_VALUE;
    // Releasing ownership does not clear m_hPrinter: the object goes on as a borrower, and closing
    // the handle becomes the caller's duty.
    if (fReleaseOwnership)
        m_fOwnsHandle = false;
    return m_hPrinter;
}

void Printer::SetPrinterHandle(HANDLE hPrinter, bool fOwned)
{
    // After this call m_fOwnsHandle is false in either case, which is why only the owned case has
    // to be set below.
    ClosePrinterHandleIfOwned();
    m_hPrinter = hPrinter;
    if (fOwned)
        m_fOwnsHandle = true;
}

// True means that an owned handle was given up. A borrowed handle is left both open and stored,
// and the answer is false.
bool Printer::ClosePrinterHandleIfOwned()
{
    if (!m_fOwnsHandle)
        return false;
    if (IsValidHandle())
    {
        // Must come before the close: once closed, the same value could be handed out for another
        // printer, and a kept name would then answer for the wrong one.
        ThreadPrinterFacts().Forget(m_hPrinter);
        ClosePrinter(m_hPrinter);
    }
    // Cleared together with the flag, so that a second call, such as the destructor's, finds
    // nothing to close.
    m_hPrinter = nullptr;
    m_fOwnsHandle = false;
    return true;
}

// Two values count as no handle: null, the state after a close, and INVALID_HANDLE_VALUE, which
// TryToCreateHandle and GetPrinterHandle return on failure.
bool Printer::IsValidHandle(HANDLE hPrinter)
{
    return hPrinter != nullptr && hPrinter != INVALID_HANDLE_VALUE;
}

// Folds both invalid values into one, so that callers have to compare with INVALID_HANDLE_VALUE
// alone.
HANDLE Printer::TestPrinterHandle(HANDLE hPrinter)
{
    return IsValidHandle(hPrinter) ? hPrinter : INVALID_HANDLE_VALUE;
}

// ---------------------------------------------------------------------------
// Information
// ---------------------------------------------------------------------------

void Printer::ClearInfoBuffer()
{
    // All bits set marks "no record": it matches none of the levels this code asks for.
    m_dwCachedInfoLevel = static_cast<DWORD>(-1);
    m_vbInfo.clear();
}

// Runs `fn` once more under the logged-in user's token, for a printer that IsIppPrinter
// recognises, on a thread that is not impersonating yet. True says that `fn` was run, not that it
// succeeded; callers take the outcome out through the lambda's captures.
template <typename Fn>
bool Printer::RetryAsLoggedInUser(HANDLE hPrinter, bool& fReentry, Fn fn)
{
    // The order matters: the two cheap tests come before IsIppPrinter, which queries level 4 and
    // so replaces the information buffer.
    if (fReentry || ThreadTokenManager::IsThisThreadImpersonating() || !IsIppPrinter(hPrinter))
        return false;
    HANDLE hToken = VProcess::GetTokenForLoggedInUser();
    if (!hToken)
        return false;
    // `fn` calls the method that came here. With the flag set, that inner call's own retry returns
    // at the test above, which limits the recursion to one extra round.
    fReentry = true;
    {
        // The inner block ends the wrapper's life before the token handle is closed below.
        SetThreadTokenWrapper oToken;
        oToken.ApplyImpersonationToken(hToken);
        fn();
    }
    fReentry = false;
    CloseTokenHandle(hToken);
    return true;
}

// The result points into m_vbInfo and belongs to this object: it holds until the next information
// call, which includes the getters for names, ports and servers. Copy out what must last longer.
BYTE* Printer::GetPrinterInfo(HANDLE hPrinter, DWORD dwLevel)
{
    if (!IsValidHandle(hPrinter))
        return nullptr;
    if (!m_vbInfo.empty())
        ClearInfoBuffer();
    DWORD cbNeeded = 0;
    // A size probe without a buffer. It is expected to fail while filling in cbNeeded, so a
    // nonzero size counts as an answer even though the call reports an error.
    DWORD dw = GetPrinter(hPrinter, dwLevel, nullptr, 0, &cbNeeded);
    if (dw == ERROR_SUCCESS || cbNeeded != 0)
    {
        m_vbInfo.resize(cbNeeded);
        dw = GetPrinter(hPrinter, dwLevel, m_vbInfo.data(), cbNeeded, &cbNeeded);
        // The record may have grown between probe and read, for instance through a longer comment.
        // The failed read has put the new size into cbNeeded, so one more try is made with that
        // much room.
        if (dw != ERROR_SUCCESS)
        {
            m_vbInfo.resize(cbNeeded);
            dw = GetPrinter(hPrinter, dwLevel, m_vbInfo.data(), cbNeeded, &cbNeeded);
        }
        if (dw == ERROR_SUCCESS)
            SetLastError(ERROR_SUCCESS);
        m_dwCachedInfoLevel = dwLevel;
        return m_vbInfo.empty() ? nullptr : m_vbInfo.data();
    }
    // Read before anything else can overwrite it; the choices below depend on it. This point is
    // reached when the probe failed and named no size.
    const DWORD dwError = GetLastError();
    // Level 4 must end here. The retry asks IsIppPrinter, which itself queries level 4, so going
    // on would call back into this same path.
    if (dwLevel == 4)
        return nullptr;
    // A print system that does not know level 5 gets the record built from level 2, which carries
    // the fields needed.
    if (dwLevel == 5 && dwError == ERROR_INVALID_LEVEL)
        return GetPrinterInfo2AndConvertToPrinterInfo5(hPrinter);
    if (dwLevel == 9 && dwError == ERROR_NOT_SUPPORTED)
        return GetPrinterInfo2AndConvertToPrinterInfo9(hPrinter);
    BYTE* pResult = nullptr;
    // The nested call refills m_vbInfo, so pResult points into this object's buffer as with a
    // direct call. It stays null when no retry took place.
    RetryAsLoggedInUser(hPrinter, m_fInGetInfoRetry,
                        [&] { pResult = GetPrinterInfo(hPrinter, dwLevel); });
    return pResult;
}

BYTE* Printer::GetPrinterInfo(const char16_t* pszName, DWORD dwLevel)
{
    try
    {
        // Default access is enough for reading. The temporary closes its handle on the way out,
        // and a printer that cannot be opened becomes a null result through the catch below.
        Printer oPrinter(pszName, false);
        BYTE* p = oPrinter.GetPrinterInfo(dwLevel);
        if (!p)
            return nullptr;
        // The record's pointers point into its own buffer: keep that buffer.
        m_vbInfo.swap(oPrinter.m_vbInfo);
        m_dwCachedInfoLevel = dwLevel;
        return m_vbInfo.data();
    }
    catch (const ExceptionPrinterFailure&)
    {
        return nullptr;
    }
}

// Builds one block: the level-5 structure in front, a whole copy of the level-2 record behind it.
// Callers get a single buffer in m_vbInfo, as from a real level-5 query. A failed level-2 query
// gives null.
BYTE* Printer::GetPrinterInfo2AndConvertToPrinterInfo5(HANDLE hPrinter)
{
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(hPrinter, 2));
    if (!p2)
        return nullptr;
    // Level 5 shares the name, the port and the attributes; its strings stay
    // in the level-2 record behind it.
    std::vector<BYTE> vb(sizeof(PRINTER_INFO_5W) + m_vbInfo.size());
    std::memcpy(vb.data() + sizeof(PRINTER_INFO_5W), m_vbInfo.data(), m_vbInfo.size());
    auto* p2Copy = reinterpret_cast<PRINTER_INFO_2W*>(vb.data() + sizeof(PRINTER_INFO_5W));
    // The distance each string travels. A string 200 bytes into the old record lies at
    // sizeof(PRINTER_INFO_5W) + 200 in the new block, so adding the shift to its old address gives
    // the new one. Null pointers are left null.
    const std::ptrdiff_t iShift = reinterpret_cast<BYTE*>(p2Copy) - m_vbInfo.data();
    auto fnMove = [&](WCHAR* psz)
    { return psz ? reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(psz) + iShift) : nullptr; };
    // A level-2 record has no counterpart for the last two fields, so they get fixed values.
    PRINTER_INFO_5W o5{fnMove(p2->pPrinterName), fnMove(p2->pPortName), p2->Attributes, 15000,
                       45000};
    std::memcpy(vb.data(), &o5, sizeof o5);
    // Swapping exchanges the storage and moves no bytes, so the pointers just written into the
    // block stay right. The old record goes away with `vb` at the return.
    m_vbInfo.swap(vb);
    // The inner query has set the level to 2; the buffer now holds level 5.
    m_dwCachedInfoLevel = 5;
    return m_vbInfo.data();
}

// Same layout as the level-5 conversion, with the device mode's pointer as the one field to shift.
BYTE* Printer::GetPrinterInfo2AndConvertToPrinterInfo9(HANDLE hPrinter)
{
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(hPrinter, 2));
    if (!p2)
        return nullptr;
    // Without a per-user default the printer's default device mode stands in.
    std::vector<BYTE> vb(sizeof(PRINTER_INFO_9W) + m_vbInfo.size());
    std::memcpy(vb.data() + sizeof(PRINTER_INFO_9W), m_vbInfo.data(), m_vbInfo.size());
    const std::ptrdiff_t iShift = vb.data() + sizeof(PRINTER_INFO_9W) - m_vbInfo.data();
    // A printer without a device mode still gives a level-9 record, whose pointer is null; callers
    // must test both the record and the pointer.
    PRINTER_INFO_9W o9{
        p2->pDevMode ? reinterpret_cast<DEVMODEW*>(reinterpret_cast<BYTE*>(p2->pDevMode) + iShift)
                     : nullptr};
    std::memcpy(vb.data(), &o9, sizeof o9);
    m_vbInfo.swap(vb);
    m_dwCachedInfoLevel = 9;
    return m_vbInfo.data();
}

// The print system is asked directly first; the retry as logged-in user follows a failure. The
// answer is true only if one of the two calls succeeded.
bool Printer::SetPrinterInfo(HANDLE hPrinter, DWORD dwLevel, BYTE* pData, DWORD dwCommand)
{
    if (!IsValidHandle(hPrinter))
        return false;
    if (SetPrinter(hPrinter, dwLevel, pData, dwCommand) == ERROR_SUCCESS)
        return true;
    // A pending change is reported as false but not tried again, since the request has been taken
    // up already.
    if (GetLastError() == ERROR_IO_PENDING)
        return false;
    // The retry's test reads level 4 into the information buffer. A record
    // that lies in that buffer (fetched there by the caller) is moved aside
    // first, its own pointers with it, so that the retried call gets the
    // record as the caller gave it, and is put back after it.
    const auto uiData = reinterpret_cast<std::uintptr_t>(pData);
    // Compared as integers because pData may have nothing to do with the buffer. With a buffer of
    // 300 bytes at address 1000, a record at 1000 or 1299 lies inside and one at 1300 does not. An
    // empty buffer contains nothing.
    const auto uiInfo = reinterpret_cast<std::uintptr_t>(m_vbInfo.data());
    const bool fInInfo = pData != nullptr && uiData >= uiInfo && uiData < uiInfo + m_vbInfo.size();
    std::vector<BYTE> vbRecord;
    const DWORD dwRecordLevel = m_dwCachedInfoLevel;
    if (fInInfo)
    {
        // The swap hands over the storage without moving it: pData and the pointers inside the
        // record stay valid while m_vbInfo is free for the level-4 query.
        vbRecord.swap(m_vbInfo);
        ClearInfoBuffer();
    }
    bool fResult = false;
    // The inner call finds m_fInSetInfoRetry set and so cannot start a third attempt.
    RetryAsLoggedInUser(hPrinter, m_fInSetInfoRetry,
                        [&] { fResult = SetPrinterInfo(hPrinter, dwLevel, pData, dwCommand); });
    if (fInInfo)
    {
        // Gives the caller's record back at its old address and drops whatever the retry left in
        // the buffer. SetPrintProcessorName relies on this when it uses its record a second time.
        m_vbInfo.swap(vbRecord);
        m_dwCachedInfoLevel = dwRecordLevel;
    }
    return fResult;
}

// Answers from the thread's scope when it can. In that case the information buffer is not touched,
// so callers must not count on finding a level-4 record there afterwards.
bool Printer::GetPrinterName(HANDLE hPrinter, CVString& sName)
{
    KeptPrinterFacts& rFacts = ThreadPrinterFacts();
    if (rFacts.iDepth > 0 && IsValidHandle(hPrinter))
        if (const CVString* psKept = rFacts.FindName(hPrinter))
        {
            sName = *psKept;
            // Matches what a successful query leaves behind, so a caller that looks at the last
            // error sees no difference.
            SetLastError(ERROR_SUCCESS);
            return true;
        }
    if (!InfoText(GetPrinterInfo(hPrinter, 4), &PRINTER_INFO_4W::pPrinterName, sName))
        return false;
    // Only a name that was found is kept; after a failure the next call asks the system again.
    if (rFacts.iDepth > 0)
        rFacts.vNames.emplace_back(hPrinter, sName);
    return true;
}

bool Printer::GetPrintDriverName(HANDLE hPrinter, CVString& sName)
{
    return InfoText(GetPrinterInfo(hPrinter, 2), &PRINTER_INFO_2W::pDriverName, sName);
}

// A printer that is not shared has no such text, so false here need not mean a failed query.
bool Printer::GetShareName(HANDLE hPrinter, CVString& sName)
{
    return InfoText(GetPrinterInfo(hPrinter, 2), &PRINTER_INFO_2W::pShareName, sName);
}

bool Printer::GetPrintProcessorName(HANDLE hPrinter, CVString& sName)
{
    return InfoText(GetPrinterInfo(hPrinter, 2), &PRINTER_INFO_2W::pPrintProcessor, sName);
}

// False also for a local printer, whose record names no server.
bool Printer::GetServerName(HANDLE hPrinter, CVString& sName)
{
    return InfoText(GetPrinterInfo(hPrinter, 2), &PRINTER_INFO_2W::pServerName, sName);
}

bool Printer::GetPrinterNameInStandardFormForUseAsRegKey(CVString& sKey)
{
    CVString sName;
    sKey.Empty();
    if (!GetPrinterName(sName))
        return false;
    // The handle goes along with the name, so this works on the object's own printer and has no
    // variant for a foreign handle.
    sKey = VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, m_hPrinter);
    return !sKey.IsEmpty();
}

bool Printer::GetPrinterPort(HANDLE hPrinter, CVString& sPort)
{
    sPort.Empty();
    CVString sName;
    // The cache is keyed by printer name, not by handle, so all handles to one printer share an
    // entry. Without a name there is neither a lookup nor an entry.
    if (!GetPrinterName(hPrinter, sName))
        return false;
    PortCache& oCache = GetPortCache();
    OwnedCriticalResource oLock(oCache.oResource, __FILE__, __LINE__, false);
    auto it = oCache.mapPorts.find(sName);
    // An entry with an empty port counts as a miss: a printer whose port could not be read earlier
    // is asked again, not reported as portless for good.
    if (it != oCache.mapPorts.end() && !it->second.IsEmpty())
    {
        sPort = it->second;
        return true;
    }
    auto* p = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(hPrinter, 2));
    if (p && p->pPortName)
        sPort = p->pPortName;
    // Stored even when empty; the test above keeps such an entry from being used as an answer.
    oCache.mapPorts[sName] = sPort;
    return !sPort.IsEmpty();
}

bool Printer::GetPrinterPort(CVString& sPort)
{
    if (!IsValidHandle())
    {
        // Emptied here as well, so that an invalid handle leaves the caller's string in the same
        // state as any other failure.
        sPort.Empty();
        return false;
    }
    return GetPrinterPort(m_hPrinter, sPort);
}

// Unlike GetPrinterPort it ignores the cached entry and asks the print system each time. Call it
// after a port change, or GetPrinterPort goes on returning the old port.
bool Printer::UpdatePortCacheAsPortChanged(HANDLE hPrinter)
{
    CVString sName;
    if (!GetPrinterName(hPrinter, sName))
        return false;
    CVString sPort;
    auto* p = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(hPrinter, 2));
    if (p && p->pPortName)
        sPort = p->pPortName;
    PortCache& oCache = GetPortCache();
    OwnedCriticalResource oLock(oCache.oResource, __FILE__, __LINE__, false);
    // Overwrites the entry even with an empty port, which makes the next GetPrinterPort query
    // again and not return the outdated name.
    oCache.mapPorts[sName] = sPort;
    return !sPort.IsEmpty();
}

bool Printer::UpdatePortCacheAsPortChanged()
{
    return IsValidHandle() && UpdatePortCacheAsPortChanged(m_hPrinter);
}

// False also when the query fails, so it does not prove that a printer is local.
bool Printer::IsRemotePrinterConnection(HANDLE hPrinter)
{
    auto* p = reinterpret_cast<PRINTER_INFO_4W*>(GetPrinterInfo(hPrinter, 4));
    return p && p->pServerName;
}

// Refills the information buffer with level 4. Records fetched before are gone after it, which is
// what SetPrinterInfo guards against in its retry.
bool Printer::IsIppPrinter(HANDLE hPrinter)
{
    auto* p = reinterpret_cast<PRINTER_INFO_4W*>(GetPrinterInfo(hPrinter, 4));
    if (!p || !p->pPrinterName)
        return false;
    // Lowered so that a name with "HTTP:" in capitals is recognised; the two searched texts must
    // therefore stay in lower case.
    CVString sName = Lower(CVString(p->pPrinterName));
    return sName.Find(u"\\\\http:") >= 0 || sName.Find(u"\\\\https:") >= 0;
}

// Case counts here, unlike in IsIppPrinter, and the mark may stand anywhere in the name. A null
// name gives false.
bool Printer::IsHiddenGuidPrinter(const char16_t* pszName)
{
    return pszName && CVString(pszName).Find(u"\\\\CSR|") >= 0;
}

// Common reader for levels 8 and 9. `fRecord` turns true only when a device mode passed all the
// bounds checks; it lets the caller tell "none usable" from "present but zero bytes long".
ByteBuffer Printer::DevModeOfLevel(HANDLE hPrinter, DWORD dwLevel, bool& fRecord)
{
    // A borrowing temporary has its own information buffer, so records that the caller's object
    // holds are left alone.
    Printer oPrinter(hPrinter);
    // Levels 8 and 9 both consist of a single device-mode pointer, so one structure type reads
    // either.
    auto* p = reinterpret_cast<PRINTER_INFO_8W*>(oPrinter.GetPrinterInfo(dwLevel));
    fRecord = false;
    if (!p || !p->pDevMode)
        return {};
    // The device mode's bytes are the record's from its start to the end of
    // the buffer. Its sizes are the user's own data at level 9 (the per-user
    // default): a device mode that cannot hold its size fields, or whose
    // sizes say more than the record holds, is taken as no device mode.
    const auto uiStart = reinterpret_cast<std::uintptr_t>(oPrinter.m_vbInfo.data());
    const std::uintptr_t uiEnd = uiStart + oPrinter.m_vbInfo.size();
    const auto uiDevMode = reinterpret_cast<std::uintptr_t>(p->pDevMode);
    // The device mode has to start behind the leading structure and no later than the buffer's
    // end. This also keeps the subtraction below from wrapping.
    if (uiDevMode < uiStart + sizeof(PRINTER_INFO_8W) || uiDevMode > uiEnd)
        return {};
    const std::size_t cbAvailable = uiEnd - uiDevMode;
    // dmDriverExtra lies behind dmSize, so room up to its end means that both size fields can be
    // read.
    constexpr std::size_t cbSizeFields =
        offsetof(DEVMODEW, dmDriverExtra) + sizeof(DEVMODEW::dmDriverExtra);
    if (cbAvailable < cbSizeFields)
        return {};
    // The public part plus the driver's private part. With dmSize 220 and dmDriverExtra 1000 the
    // device mode needs 1220 bytes; if just 1200 remain in the record, it is refused and not cut
    // short.
    const std::size_t cb = std::size_t(p->pDevMode->dmSize) + p->pDevMode->dmDriverExtra;
    if (cb > cbAvailable)
        return {};
    fRecord = true;
    return ByteBuffer(reinterpret_cast<const BYTE*>(p->pDevMode), static_cast<DWORD>(cb));
}

// For callers that cannot go on without a device mode: missing, malformed and empty all throw.
ByteBuffer Printer::GetRawSystemDefaultDevmode(HANDLE hPrinter)
{
    bool fRecord = false;
    ByteBuffer oData = DevModeOfLevel(hPrinter, 8, fRecord);
    if (oData.empty())
        QD_THROW(ExceptionPrinterFailure, u"");
    return oData;
}

// The same question as GetRawSystemDefaultDevmode, answered with an empty buffer where that one
// throws.
ByteBuffer Printer::GetSystemDefaultDevmodeIfHeld(HANDLE hPrinter)
{
    bool fRecord = false;
    return DevModeOfLevel(hPrinter, 8, fRecord);
}

ByteBuffer Printer::GetRawUserDefaultDevmode(HANDLE hPrinter)
{
    bool fRecord = false;
    ByteBuffer oData = DevModeOfLevel(hPrinter, 9, fRecord);
    // Without a usable per-user device mode the printer's own default answers, and that call may
    // throw. A per-user one that is there but zero bytes long is not replaced: it throws below.
    if (!fRecord)
        return GetRawSystemDefaultDevmode(hPrinter);
    if (oData.empty())
        QD_THROW(ExceptionPrinterFailure, u"");
    return oData;
}

// ---------------------------------------------------------------------------
// Printer data
// ---------------------------------------------------------------------------

DWORD Printer::CallGetPrinterDataExWithRetries(HANDLE hPrinter, const char16_t* pszKey,
                                               const char16_t* pszValue, DWORD* pdwType,
                                               std::vector<BYTE>& oBuffer)
{
    // The buffer's present size is the first attempt's capacity, so the caller sizes it
    // beforehand, usually from a probe.
    DWORD cbCapacity = static_cast<DWORD>(oBuffer.size());
    DWORD cbNeeded = 0;
    DWORD dw = GetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszValue, pdwType, oBuffer.data(),
                                                cbCapacity, &cbNeeded);
    SetLastError(dw);
    // At most five further attempts after the first. Another process may enlarge the value between
    // two calls, so a size that was right a moment ago can be too small; any other error ends the
    // loop at once.
    for (int iRetry = 1; iRetry <= 5 && (dw == ERROR_MORE_DATA || dw == ERROR_INSUFFICIENT_BUFFER);
         ++iRetry)
    {
        if (iRetry == 5)
            std::this_thread::yield();  // Sleep(0): let a writer finish
        // The capacity grows or stays, it never shrinks: with 100 bytes at hand and 160 needed the
        // next try uses 160, while a smaller reported need leaves the 100.
        cbCapacity = std::max(cbCapacity, cbNeeded);
        oBuffer.resize(cbCapacity);
        dw = GetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszValue, pdwType, oBuffer.data(),
                                              cbCapacity, &cbNeeded);
        SetLastError(dw);
    }
    // Cuts the buffer to the length the last call reported, because callers take its size as the
    // value's length.
    oBuffer.resize(cbNeeded);
    return dw;
}

BYTE* Printer::
    Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue)
{
    // clear() keeps the storage: an empty value then still has an address.
    m_vbPrinterData.clear();
    DWORD cbNeeded = 0;
    DWORD dwType = 0;
    // Probe for size and type. "More room needed" is the normal answer for a value with data;
    // other errors, such as a missing value, end in null with the code left as last error.
    DWORD dw = GetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszValue, &dwType, nullptr, 0,
                                                &cbNeeded);
    if (dw == ERROR_SUCCESS && cbNeeded == 0)
    {
        // An empty value: the (empty) buffer is the answer, which has an
        // address only when it ever had storage.
        m_dwPrinterDataType = dwType;
        return m_vbPrinterData.data();
    }
    if (dw != ERROR_MORE_DATA && dw != ERROR_INSUFFICIENT_BUFFER)
    {
        SetLastError(dw);
        return nullptr;
    }
    m_vbPrinterData.resize(cbNeeded);
    // Starts with exactly the probed size; the helper deals with a value that grows in the
    // meantime. It also sets the last error.
    dw = CallGetPrinterDataExWithRetries(hPrinter, pszKey, pszValue, &dwType, m_vbPrinterData);
    if (dw != ERROR_SUCCESS)
    {
        m_vbPrinterData.clear();
        return nullptr;
    }
    // The type is stored together with the data on success only, so after a failed read it still
    // describes an earlier value.
    m_dwPrinterDataType = dwType;
    return m_vbPrinterData.data();
}

BYTE* Printer::
    Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszPrinterName, const char16_t* pszKey, const char16_t* pszValue)
{
    try
    {
        Printer oPrinter(pszPrinterName, false);
        BYTE* p =
            oPrinter
                .Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                    pszKey, pszValue);
        if (!p)
            return nullptr;
        // The swap takes over the storage itself, so the result stays valid after the temporary
        // printer is gone.
        m_vbPrinterData.swap(oPrinter.m_vbPrinterData);
        m_dwPrinterDataType = oPrinter.m_dwPrinterDataType;
        return m_vbPrinterData.data();
    }
    catch (const ExceptionPrinterFailure&)
    {
        return nullptr;
    }
}

BYTE* Printer::
    Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszKey, const char16_t* pszValue)
{
    return Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        m_hPrinter, pszKey, pszValue);
}

BYTE* Printer::
    Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszValue)
{
    // The form without a key is the keyed form under s_pszPrinterDriverData, so the mirror
    // fallback covers it as well.
    return Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        hPrinter, s_pszPrinterDriverData, pszValue);
}

BYTE* Printer::
    Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue)
{
    return Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        m_hPrinter, pszValue);
}

bool Printer::
    Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue, ByteBuffer& oData)
{
    oData.clear();
    if (!Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
            pszValue))
        return false;
    // Hands out a copy, which later reads and writes through this object do not disturb.
    oData.assign(m_vbPrinterData.begin(), m_vbPrinterData.end());
    return true;
}

CVString Printer::GetPrinterDataString(const char16_t* pszKey, const char16_t* pszValue)
{
    if (!Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            pszKey, pszValue))
        return CVString();
    // Whole characters only: a value of 7 bytes gives 3 characters and the odd byte is dropped.
    std::u16string s(m_vbPrinterData.size() / 2, u'\0');
    if (!s.empty())
        std::memcpy(s.data(), m_vbPrinterData.data(), s.size() * 2);
    // Ends at the first null character, so the stored terminator does not become part of the
    // string. If there is none, find returns npos and the whole text is used.
    return CVString(std::u16string_view(s).substr(0, s.find(u'\0')));
}

bool Printer::SetPrinterDataString(HANDLE hPrinter, const char16_t* pszValue, const CVString& sText)
{
    // Two bytes for each character and the terminator included: "abc" is written as (3 + 1) * 2 =
    // 8 bytes.
    const DWORD cb = static_cast<DWORD>((sText.GetLength() + 1) * 2);
    return Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        hPrinter, pszValue, REG_SZ,
        reinterpret_cast<const BYTE*>(static_cast<const char16_t*>(sText)), cb);
}

bool Printer::SetPrinterDataString(const char16_t* pszValue, const CVString& sText)
{
    return SetPrinterDataString(m_hPrinter, pszValue, sText);
}

bool Printer::
    Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue, DWORD dwType,
        const BYTE* pbData, DWORD cbData)
{
    // m_vbPrinterData takes what is being written before the outcome is known, so a result of an
    // earlier read is gone even if the write fails. A null pointer counts as no bytes, whatever
    // cbData says.
    m_vbPrinterData.assign(pbData, pbData + (pbData ? cbData : 0));
    m_dwPrinterDataType = dwType;
    const DWORD dw =
        SetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszValue, dwType, pbData, cbData);
    SetLastError(dw);
    return dw == ERROR_SUCCESS;
}

bool Printer::
    Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszPrinterName, const char16_t* pszKey, const char16_t* pszValue,
        DWORD dwType, const BYTE* pbData, DWORD cbData)
{
    try
    {
        // Writing needs more than default access, hence the all-access open; a user without that
        // right gets false through the catch.
        Printer oPrinter(pszPrinterName, true);
        return oPrinter
            .Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                pszKey, pszValue, dwType, pbData, cbData);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

bool Printer::
    Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszKey, const char16_t* pszValue, DWORD dwType, const BYTE* pbData,
        DWORD cbData)
{
    return Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        m_hPrinter, pszKey, pszValue, dwType, pbData, cbData);
}

bool Printer::
    Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszValue, DWORD dwType, const BYTE* pbData, DWORD cbData)
{
    return Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        hPrinter, s_pszPrinterDriverData, pszValue, dwType, pbData, cbData);
}

bool Printer::
    Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue, DWORD dwType, const BYTE* pbData, DWORD cbData)
{
    return Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        m_hPrinter, pszValue, dwType, pbData, cbData);
}

// Writes four zero bytes whatever dwType is. The value stays present, in contrast to a deletion,
// and the object's data buffer holds the four zeros afterwards.
bool Printer::ZeroOutPrinterData(HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue,
                                 DWORD dwType)
{
    m_vbPrinterData.clear();
    const BYTE abZero[4] = {0, 0, 0, 0};
    return Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        hPrinter, pszKey, pszValue, dwType, abZero, 4);
}

bool Printer::
    Ombrel_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue)
{
    // Dropped before the call, so the last value read cannot be taken for the deleted one, whether
    // or not the deletion works.
    m_vbPrinterData.clear();
    const DWORD dw = DeletePrinterDataExMandatoryWrapper(hPrinter, pszKey, pszValue);
    SetLastError(dw);
    return dw == ERROR_SUCCESS;
}

bool Printer::
    Ombrel_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszPrinterName, const char16_t* pszKey, const char16_t* pszValue)
{
    try
    {
        Printer oPrinter(pszPrinterName, true);
        return oPrinter
            .Ombrel_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
                oPrinter.m_hPrinter, pszKey, pszValue);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

bool Printer::
    Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszValue)
{
    return Ombrel_cannot_use_DeletePrinterDataEx_use_DeletePrinterDataExMandatoryWrapper_in_Printer_class_instead(
        hPrinter, s_pszPrinterDriverData, pszValue);
}

bool Printer::
    Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        const char16_t* pszValue)
{
    return Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
        m_hPrinter, pszValue);
}

bool Printer::
    Ombrel_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        HANDLE hPrinter, const char16_t* pszKey, std::vector<CVString>& vsNames)
{
    vsNames.clear();
    DWORD cbNeeded = 0, cValues = 0;
    // A probe that succeeds at once means there is nothing to list: cValues stays the count
    // reported and the list of names comes back empty with true.
    DWORD dw = EnumPrinterDataExMandatoryWrapper(hPrinter, pszKey, nullptr, 0, &cbNeeded, &cValues);
    std::vector<BYTE> vb;
    if (dw == ERROR_MORE_DATA)
    {
        vb.resize(cbNeeded);
        dw = EnumPrinterDataExMandatoryWrapper(hPrinter, pszKey, vb.data(), cbNeeded, &cbNeeded,
                                               &cValues);
    }
    SetLastError(dw);
    if (dw != ERROR_SUCCESS)
        return false;
    // The records' name pointers lead into `vb`, so the names are put into strings of their own
    // before it goes away.
    const auto* p = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(vb.data());
    for (DWORD i = 0; i < cValues; ++i)
        vsNames.emplace_back(p[i].pValueName);
    return true;
}

// Asks the print system directly, without the mirrored registry fallback that the value functions
// have.
bool Printer::EnumPrinterKeyW(HANDLE hPrinter, const char16_t* pszKey,
                              std::vector<CVString>& vsNames)
{
    vsNames.clear();
    DWORD cbNeeded = 0;
    DWORD dw = EnumPrinterKey(hPrinter, pszKey, nullptr, 0, &cbNeeded);
    // Success without a buffer means no subkeys, which is true with an empty list; other errors
    // give false.
    if (dw != ERROR_MORE_DATA)
        return dw == ERROR_SUCCESS;
    // One character more than reported, set to zero, so the scan below ends even if the data lacks
    // its closing null.
    std::u16string s(cbNeeded / 2 + 1, u'\0');
    dw = EnumPrinterKey(hPrinter, pszKey, s.data(), cbNeeded, &cbNeeded);
    if (dw != ERROR_SUCCESS)
        return false;
    // The names stand one after another, each with its terminator, and an empty one ends the list:
    // "a", "bc" and the end take 2 + 3 + 1 = 6 characters, and the steps are 2 and 3.
    for (const char16_t* psz = s.c_str(); *psz; psz += std::char_traits<char16_t>::length(psz) + 1)
        vsNames.emplace_back(psz);
    return true;
}

BYTE* Printer::GetCrc32PrinterData(HANDLE hPrinter, const char16_t* pszValue)
{
    // The result can be ignored: a failed read by handle leaves the buffer empty, and
    // GetCrc32PrinterDataPtr turns that into null.
    Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        hPrinter, pszValue);
    return GetCrc32PrinterDataPtr();
}

BYTE* Printer::GetCrc32PrinterData(const char16_t* pszPrinterName, const char16_t* pszValue)
{
    Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
        pszPrinterName, s_pszPrinterDriverData, pszValue);
    return GetCrc32PrinterDataPtr();
}

BYTE* Printer::GetCrc32PrinterData(const char16_t* pszValue)
{
    return GetCrc32PrinterData(m_hPrinter, pszValue);
}

// Stores the CRC in front of the payload: bytes 0 to 3 are the checksum, the rest is the data.
// Such a value must be read back with GetCrc32PrinterData, since a plain read returns the four
// extra bytes too.
bool Printer::SetCrc32PrinterData(HANDLE hPrinter, const char16_t* pszValue, DWORD dwType,
                                  const BYTE* pbData, DWORD cbData)
{
    std::vector<BYTE> vb(4 + cbData);
    // Covers the payload alone. The start value must be the same as in GetCrc32PrinterDataPtr, or
    // every stored value would read as damaged.
    const DWORD dwCrc = Crc32::GetCrc(pbData, cbData, 0xFFFFFFFF);
    // Lowest byte first, whatever the machine's byte order: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        vb[i] = static_cast<BYTE>(dwCrc >> (8 * i));
    if (cbData)
        std::memcpy(vb.data() + 4, pbData, cbData);
    return Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
        hPrinter, pszValue, dwType, vb.data(), static_cast<DWORD>(vb.size()));
}

bool Printer::SetCrc32PrinterData(const char16_t* pszPrinterName, const char16_t* pszValue,
                                  DWORD dwType, const BYTE* pbData, DWORD cbData)
{
    try
    {
        Printer oPrinter(pszPrinterName, true);
        return oPrinter.SetCrc32PrinterData(pszValue, dwType, pbData, cbData);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

bool Printer::SetCrc32PrinterData(const char16_t* pszValue, DWORD dwType, const BYTE* pbData,
                                  DWORD cbData)
{
    return SetCrc32PrinterData(m_hPrinter, pszValue, dwType, pbData, cbData);
}

// Checks the value now in m_vbPrinterData and returns the address behind its CRC. The pointer
// belongs to this object and holds until the next printer-data call; GetCrc32PrinterDataSize gives
// its length.
BYTE* Printer::GetCrc32PrinterDataPtr()
{
    if (m_vbPrinterData.empty())
        return nullptr;
    // A value shorter than its CRC holds no payload to check: it reads as
    // absent, like a value whose CRC does not match.
    if (m_vbPrinterData.size() < 4)
    {
        m_vbPrinterData.clear();
        return nullptr;
    }
    // Puts the checksum together in the order SetCrc32PrinterData wrote it: 44 33 22 11 becomes
    // 0x11223344.
    const DWORD dwStored = DWORD(m_vbPrinterData[0]) | DWORD(m_vbPrinterData[1]) << 8 |
                           DWORD(m_vbPrinterData[2]) << 16 | DWORD(m_vbPrinterData[3]) << 24;
    const DWORD cbPayload = static_cast<DWORD>(m_vbPrinterData.size() - 4);
    // The buffer is cleared on a mismatch, so that GetCrc32PrinterDataSize also answers 0 for the
    // rejected value.
    if (Crc32::GetCrc(m_vbPrinterData.data() + 4, cbPayload, 0xFFFFFFFF) != dwStored)
    {
        m_vbPrinterData.clear();
        return nullptr;
    }
    return m_vbPrinterData.data() + 4;
}

DWORD Printer::GetCrc32PrinterDataSize() const
{
    // The test comes first because the size is unsigned: 2 - 4 would wrap to a huge number, not go
    // below zero.
    return m_vbPrinterData.size() < 4 ? 0 : static_cast<DWORD>(m_vbPrinterData.size() - 4);
}

// ---------------------------------------------------------------------------
// The mandatory wrappers and mirroring
// ---------------------------------------------------------------------------

namespace
{

/// The mirrored key of a printer-data key, when the printer's data are
/// mirrored; empty otherwise.
CVString MirroredKeyPath(HANDLE hPrinter, const char16_t* pszKey)
{
    // Both questions go through the thread's facts when a scope is open, so a run of missing
    // values costs one name query and one flag read per printer.
    const CVString sPath = Printer::GetRegPathForMirroredPrinterData(hPrinter);
    if (sPath.IsEmpty() || !Printer::IsPrinterDataMirrored(sPath))
        return CVString();
    // With path P and key "K" the result is P\Mirrored\K. A null key counts as empty, which leaves
    // the trailing backslash.
    return sPath + u"\\Mirrored\\" + CVString(pszKey ? pszKey : u"");
}

}  // namespace

DWORD Printer::GetPrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                const char16_t* pszValue, DWORD* pdwType,
                                                BYTE* pbData, DWORD cbData, DWORD* pcbNeeded)
{
    // The print system has the first word. Only "not found" leads to the mirror; success, lack of
    // room and refused access go back to the caller unchanged.
    DWORD dw = GetPrinterDataEx(hPrinter, pszKey, pszValue, pdwType, pbData, cbData, pcbNeeded);
    if (dw != ERROR_FILE_NOT_FOUND)
        return dw;
    const CVString sMirrored = MirroredKeyPath(hPrinter, pszKey);
    if (sMirrored.IsEmpty())
        return dw;
    // Comes after MirroredKeyPath, so the printer's name and the mirroring flag are read before
    // the thread's token is touched. The wrapper lives to the end of the function and spans the
    // registry calls.
    RevertToPrinterSelfWrapper oRevert;
    oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
    HKEY hKey = nullptr;
    // Registry calls give 0 for success, so a nonzero status enters the branch and is passed on as
    // the result.
    if (LSTATUS l =
            RegistryOpenKey(HKEY_LOCAL_MACHINE, std::u16string_view(sMirrored), KEY_READ, &hKey))
        return static_cast<DWORD>(l);
    DWORD cb = cbData;
    // `cb` goes in as the buffer's size and comes out as the value's, also when the buffer is too
    // small. CallGetPrinterDataExWithRetries can thus grow its buffer for mirrored values in the
    // same way.
    LSTATUS l = RegistryQueryValue(hKey, pszValue ? pszValue : u"", pdwType, pbData, &cb);
    RegistryCloseKey(hKey);
    // The registry answers a size probe without a buffer with success; the
    // print system's protocol, which callers follow, asks for more room.
    if (l == ERROR_SUCCESS && !pbData && cb > 0)
        l = ERROR_MORE_DATA;
    if (pcbNeeded)
        *pcbNeeded = cb;
    return static_cast<DWORD>(l);
}

DWORD Printer::SetPrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                const char16_t* pszValue, DWORD dwType,
                                                const BYTE* pbData, DWORD cbData)
{
    // As with reading, the mirror is tried on "not found" alone, and only for a printer whose data
    // are mirrored. Otherwise the print system's error stands.
    DWORD dw = SetPrinterDataEx(hPrinter, pszKey, pszValue, dwType, pbData, cbData);
    if (dw != ERROR_FILE_NOT_FOUND)
        return dw;
    const CVString sMirrored = MirroredKeyPath(hPrinter, pszKey);
    if (sMirrored.IsEmpty())
        return dw;
    RevertToPrinterSelfWrapper oRevert;
    oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
    HKEY hKey = nullptr;
    // Creates the key where the read and delete paths merely open it, so that the first mirrored
    // value under a key has a place to go.
    if (LSTATUS l = RegistryCreateKey(HKEY_LOCAL_MACHINE, std::u16string_view(sMirrored), 0,
                                      KEY_WRITE, &hKey, nullptr))
        return static_cast<DWORD>(l);
    LSTATUS l = RegistrySetValue(hKey, pszValue ? pszValue : u"", dwType, pbData, cbData);
    RegistryCloseKey(hKey);
    return static_cast<DWORD>(l);
}

DWORD Printer::EnumPrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                 BYTE* pbData, DWORD cbData, DWORD* pcbNeeded,
                                                 DWORD* pcValues)
{
    DWORD dw = EnumPrinterDataEx(hPrinter, pszKey, pbData, cbData, pcbNeeded, pcValues);
    if (dw != ERROR_FILE_NOT_FOUND)
        return dw;
    const CVString sMirrored = MirroredKeyPath(hPrinter, pszKey);
    if (sMirrored.IsEmpty())
        return dw;
    RevertToPrinterSelfWrapper oRevert;
    oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
    RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
    RegistryKey oKey(nullptr, false);
    // No mirrored key means no values, reported with the same code the print system gave.
    if (!RegistryKey::OpenRegistryKey(oKey, oRoot, sMirrored, KEY_READ))
        return ERROR_FILE_NOT_FOUND;
    std::vector<CVString> vsNames;
    oKey.EnumValueNames(vsNames);
    // Lay the values out as the print system does: records, then names and data.
    std::vector<std::pair<CVString, std::pair<DWORD, ByteBuffer>>> vo;
    // Room for all records comes first; each value then adds its name and data.
    DWORD cbTotal = static_cast<DWORD>(vsNames.size() * sizeof(PRINTER_ENUM_VALUESW));
    for (const auto& sName : vsNames)
    {
        ByteBuffer oData;
        DWORD dwType = 0;
        oKey.GetValue(sName, oData, &dwType);
        // Name with terminator, up to 7 bytes of alignment, then the data. A value "Ab" with 5
        // bytes of data counts (2 + 1) * 2 + 7 + 5 = 18 bytes besides its record. The total is an
        // upper bound, as the padding is often shorter.
        cbTotal += static_cast<DWORD>((sName.GetLength() + 1) * 2 + 7 + oData.size());
        vo.emplace_back(sName, std::make_pair(dwType, std::move(oData)));
    }
    // Set before the room is checked, so that a probe learns the size. The number of values is
    // given on success only.
    if (pcbNeeded)
        *pcbNeeded = cbTotal;
    if (!pbData || cbData < cbTotal)
        return ERROR_MORE_DATA;
    auto* pRecords = reinterpret_cast<PRINTER_ENUM_VALUESW*>(pbData);
    // Names and data begin behind the last record, so filling one record cannot overwrite the
    // next.
    BYTE* pNext = pbData + vo.size() * sizeof(PRINTER_ENUM_VALUESW);
    for (std::size_t i = 0; i < vo.size(); ++i)
    {
        const DWORD cbName = static_cast<DWORD>((vo[i].first.GetLength() + 1) * 2);
        std::memcpy(pNext, static_cast<const char16_t*>(vo[i].first), cbName);
        // The pointers lead into the caller's own buffer: they hold as long as it stays in place
        // and break if its bytes are copied elsewhere.
        pRecords[i].pValueName = reinterpret_cast<WCHAR*>(pNext);
        pRecords[i].cbValueName = cbName;
        pNext += cbName;
        // Moves the data to an address divisible by 8, so it can be read as wider types. An
        // address with remainder 6 is moved by 2; the most is 7, which the size above has allowed
        // for.
        while (reinterpret_cast<std::uintptr_t>(pNext) % 8)
            ++pNext;
        pRecords[i].dwType = vo[i].second.first;
        pRecords[i].cbData = static_cast<DWORD>(vo[i].second.second.size());
        pRecords[i].pData = pNext;
        // A value without data still gets a pointer, but there is nothing to copy.
        if (pRecords[i].cbData)
            std::memcpy(pNext, vo[i].second.second.data(), pRecords[i].cbData);
        pNext += pRecords[i].cbData;
    }
    if (pcValues)
        *pcValues = static_cast<DWORD>(vo.size());
    return ERROR_SUCCESS;
}

DWORD Printer::DeletePrinterDataExMandatoryWrapper(HANDLE hPrinter, const char16_t* pszKey,
                                                   const char16_t* pszValue)
{
    DWORD dw = DeletePrinterDataEx(hPrinter, pszKey, pszValue);
    if (dw != ERROR_FILE_NOT_FOUND)
        return dw;
    const CVString sMirrored = MirroredKeyPath(hPrinter, pszKey);
    if (sMirrored.IsEmpty())
        return dw;
    RevertToPrinterSelfWrapper oRevert;
    oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
    HKEY hKey = nullptr;
    // Opens and does not create: deleting from a key that does not exist returns the registry's
    // error.
    if (LSTATUS l = RegistryOpenKey(HKEY_LOCAL_MACHINE, std::u16string_view(sMirrored),
                                    KEY_SET_VALUE, &hKey))
        return static_cast<DWORD>(l);
    LSTATUS l = RegistryDeleteValue(hKey, pszValue ? pszValue : u"");
    RegistryCloseKey(hKey);
    return static_cast<DWORD>(l);
}

CVString Printer::GetRegPathForMirroredPrinterData(HANDLE hPrinter)
{
    // Works on a borrowing temporary, so the name query leaves other objects' information buffers
    // alone.
    Printer oPrinter(hPrinter);
    CVString sName;
    // An empty path stands for "unknown", and MirroredKeyPath and the flag setter both stop on it.
    if (!oPrinter.GetPrinterName(sName))
        return CVString();
    const User oUser(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"));
    return oUser.BuildRegistryPath(
        VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, hPrinter), false, false);
}

bool Printer::IsPrinterDataMirrored(const CVString& sPath)
{
    KeptPrinterFacts& rFacts = ThreadPrinterFacts();
    // The kept answer is used while a scope is open, so a change made by another thread or process
    // shows only after the outermost scope ends.
    if (rFacts.iDepth > 0)
        if (const bool* pfKept = rFacts.FindMirrored(sPath))
            return *pfKept;
    bool fMirrored = false;
    try
    {
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        RegistryKey oKey(nullptr, false);
        // Just the value 1 counts as mirrored; a missing key, a missing value or another number
        // means no.
        if (RegistryKey::OpenRegistryKey(oKey, oRoot, sPath, KEY_READ))
            fMirrored = oKey.GetLongValue(u"Mirroring", 0) == 1;
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;  // not kept: the next question reads again
    }
    // A "no" is kept like a "yes", which spares further registry reads for the many printers
    // without mirroring.
    if (rFacts.iDepth > 0)
        rFacts.vMirrored.emplace_back(sPath, fMirrored);
    return fMirrored;
}

// Returns the flag's state, not the success of the call: after switching off, false is the
// expected answer, and a failure gives false as well.
bool Printer::SetFlagToEnablePrinterDriverDataMirroring(HANDLE hPrinter, bool fEnable)
{
    try
    {
        // The path is worked out first, as the printer is queried for its name before the thread's
        // token is removed.
        const CVString sPath = GetRegPathForMirroredPrinterData(hPrinter);
        if (sPath.IsEmpty())
            return false;
        RevertToPrinterSelfWrapper oRevert;
        oRevert.RemoveImpersonationToken();
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        // What the thread's scope kept of the flag is stale from here.
        std::erase_if(ThreadPrinterFacts().vMirrored,
                      [&sPath](const auto& o) { return o.first == sPath; });
        RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, sPath, KEY_ALL_ACCESS, false);
        const bool fPrevent = oKey.GetLongValue(u"PreventInitOfMirroring", 0) == 1;
        // The prevent value wins over the request: enabling gives 1 without it and 0 with it, and
        // disabling gives 0 either way.
        oKey.SetLongValue(u"Mirroring", (!fEnable || fPrevent) ? 0 : 1);
        // Read back from the registry, so the caller learns what is stored and not what was asked
        // for.
        return oKey.GetLongValue(u"Mirroring", 0) == 1;
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Print processor
// ---------------------------------------------------------------------------

bool Printer::IsPrintProcessorInstalled(const CVString& sName)
{
    DWORD cbNeeded = 0, cReturned = 0;
    // Just fetches the size; its result is not looked at because the second call decides. The null
    // server and environment mean the local machine and its own environment.
    EnumPrintProcessors(nullptr, nullptr, 1, nullptr, 0, &cbNeeded, &cReturned);
    std::vector<BYTE> vb(cbNeeded);
    if (EnumPrintProcessors(nullptr, nullptr, 1, vb.data(), cbNeeded, &cbNeeded, &cReturned) !=
        ERROR_SUCCESS)
        return false;
    const auto* p = reinterpret_cast<const PRINTPROCESSOR_INFO_1W*>(vb.data());
    for (DWORD i = 0; i < cReturned; ++i)
        if (EqualNoCase(CVString(p[i].pName), sName))
            return true;
    return false;
}

// Looks at the one printer, not at the list of installed processors: true if this printer's
// processor has the given name.
bool Printer::IsPrintProcessorInstalled(const CVString& sName, HANDLE hPrinter)
{
    CVString sOwn;
    return GetPrintProcessorName(hPrinter, sOwn) && EqualNoCase(sOwn, sName);
}

bool Printer::IsUsingVelkorOmbrelPrintProcessor(HANDLE hPrinter)
{
    CVString s;
    // The outcome is not tested: after a failure `s` is empty and takes part in the comparison as
    // such.
    GetPrintProcessorName(hPrinter, s);
    return Lower(s) == Lower(CVString(s_pszVelkorPrintProcessor));
}

bool Printer::IsUsingWinPrintPrintProcessor(HANDLE hPrinter)
{
    CVString s;
    GetPrintProcessorName(hPrinter, s);
    // The literal is in lower case already, so lowering one side is enough.
    return Lower(s) == CVString(u"winprint");
}

bool Printer::IsUsingMs_XpsPrintProcessor(HANDLE hPrinter)
{
    CVString s;
    GetPrintProcessorName(hPrinter, s);
    return EqualNoCase(s, CVString(u"MS_XPS"));
}

// Reads the level-2 record, swaps in the new processor name and writes the record back, so the
// other settings go back as they were read. If the given handle lacks the right, the write is
// repeated through an all-access handle.
bool Printer::SetPrintProcessorName(HANDLE hPrinter, const CVString& sName)
{
    try
    {
        auto* p = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(hPrinter, 2));
        // A record with a server name belongs to a connection to another machine's printer, which
        // is left unchanged.
        if (!p || p->pServerName)
            return false;
        // What the all-access retry needs is taken before the first call:
        // the record stays this object's (SetPrinterInfo keeps it), the name
        // is copied out of it.
        const CVString sPrinter(p->pPrinterName);
        CVString sCopy = sName;
        // The record now points into sCopy, a writable copy made because the structure wants a
        // non-const text. sCopy must therefore outlive both SetPrinterInfo calls.
        p->pPrintProcessor = sCopy.GetBuffer(sCopy.GetLength() + 1);
        if (SetPrinterInfo(hPrinter, 2, reinterpret_cast<BYTE*>(p), 0))
            return true;
        if (sPrinter.IsEmpty())
            return false;
        Printer oAll(static_cast<const char16_t*>(sPrinter), true);
        // `p` still lies in this object's buffer, not in that of `oAll`, so queries made through
        // `oAll` cannot overwrite the record while it is being written.
        return oAll.SetPrinterInfo(oAll.m_hPrinter, 2, reinterpret_cast<BYTE*>(p), 0);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Cache flags
// ---------------------------------------------------------------------------

namespace
{

/// Sets a DWORD flag to 1 under the current user's key of the printer; with
/// `fRaise` adds 1 to it instead (a counter that readers compare and never
/// delete; 0 is skipped when it wraps).
bool SetUserCacheFlag(HANDLE hPrinter, const char16_t* pszFlag, bool fRaise = false)
{
    try
    {
        HKEY hHive = nullptr;
        CVString sKey;
        // Fills in both the hive and the key's name; if either is missing there is no place to
        // write and the answer is false.
        User::GetCurrentUsersRegKeyNameForPrinter(hPrinter, nullptr, hHive, sKey);
        if (sKey.IsEmpty() || !hHive)
            return false;
        RegistryKey oRoot(hHive, false);
        // Reading rights are asked for only when the old value is needed for counting up.
        RegistryKey oKey = RegistryKey::CreateRegistryKey(
            oRoot, sKey, fRaise ? KEY_READ | KEY_WRITE : KEY_WRITE, false);
        DWORD dwValue = 1;
        if (fRaise)
        {
            // A missing counter reads as 0 and so becomes 1. The sum is unsigned: 0xFFFFFFFF + 1
            // wraps to 0, which the next test turns into 1.
            dwValue = static_cast<DWORD>(oKey.GetLongValue(pszFlag, 0)) + 1;
            if (dwValue == 0)
                dwValue = 1;
        }
        oKey.SetLongValue(pszFlag, static_cast<LONG>(dwValue));
        return true;
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

}  // namespace

// The answer is false whether or not the counter was written, so it tells the caller nothing about
// success.
bool Printer::Invalidate1stLevelDevmodeCache(HANDLE hPrinter)
{
    // Raised and not just set: a reader that remembers the last number notices each further
    // change, which a flag that stays at 1 could not show.
    SetUserCacheFlag(hPrinter, u"1stLevelDmMemCacheDirty", true);
    return false;
}

bool Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(HANDLE hPrinter)
{
    // Both device-mode flags are written; the answer stays false as callers
    // know it, so the print-ticket provider's flag is left to
    // InvalidatePrintTicketProviderCaches.
    SetUserCacheFlag(hPrinter, u"1stLevelDmMemCacheDirty", true);
    // A plain flag set to 1, unlike the counter above, so repeated calls leave the same value.
    SetUserCacheFlag(hPrinter, u"2ndLevelDmCacheDirty");
    return false;
}

bool Printer::InvalidatePrintTicketProviderCaches(HANDLE hPrinter)
{
    // Here the outcome is passed on: true means the flag was written.
    return SetUserCacheFlag(hPrinter, u"PtPcCachesDirty");
}

bool Printer::TestWritePermissionToPrinterDataFolder(HANDLE hPrinter)
{
    if (!IsValidHandle(hPrinter))
        return false;
    try
    {
        CVString sName;
        if (!GetPrinterName(hPrinter, sName))
            return false;
        Printer oPrinter(static_cast<const char16_t*>(sName), false);
        return true;
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}
