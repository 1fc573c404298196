/*
 * Answers Windows device capability queries for one printer, such as papers, bins, media types and
 * resolutions, from group values built beforehand. Initialize binds a printer handle and clears
 * the progress bits in m_dwSetup, and OpenCapabilityCaches then redoes the steps those bits stand
 * for. The handlers go through Answer and AnswerGroupIndex, the typed getters through
 * PrepareGetter, and both end in ObtainGroup, which looks in memory first, then in the DEVMODE
 * when in the spooler or in the registry otherwise. Values handed to SetGroupBuffer reach the
 * registry through WriteChangedCaches when their checksum has changed.
 */
#include "complugins/devcaps/msdevicecapabilities.h"

#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/cforms.h"
#include "environment/driverloadedcontext.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace devcaps;

namespace
{

// Bits of m_dwSetup. A step sets its bit after it succeeds and is then skipped, until Initialize
// clears the whole mask; a change of registry hive clears kSetupCache alone.
constexpr DWORD kSetupPrinterName = 0x1;
constexpr DWORD kSetupPortName = 0x2;
constexpr DWORD kSetupDriverCrc = 0x4;
constexpr DWORD kSetupCache = 0x8;
constexpr DWORD kSetupSpooler = 0x20;
constexpr DWORD kSetupDriverCaps = 0x40;
constexpr DWORD kSetupInstalled = 0x80;
constexpr DWORD kSetupFormsDone = 0x200;

constexpr std::uint64_t kPdlMask = 0x807C0;

// These registry names are part of the stored data. Under a changed name ReadCapsFlags would find
// nothing and report 0, and DeleteAllCaches would leave the old value behind.
constexpr const char16_t* kCapsFlags = u"VCapsFlags";
constexpr const char16_t* kFormsDatabase = u"VFormsDatabase";
constexpr const char16_t* kCustomSizesKey = u"Velkor Custom Paper Sizes";

// Null and the all-ones handle both count as unbound. The constructor stores the all-ones form, so
// the set-up steps that need a printer are skipped until Initialize has run.
bool IsInvalidHandle(HANDLE h)
{
    return h == nullptr || h == reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0));
}

HANDLE InvalidHandle()
{
    return reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0));
}

// The record each form of the database adds to the forms checksum (292
// bytes): u16 form number, u16 0, u32 flags, 130 UTF-16 units name, i32 width,
// i32 length (thousandths of a millimetre), i32 left, top, right, bottom of
// the imageable area.
struct FormChecksumRecord
{
    WORD wNumber;
    WORD wReserved;
    DWORD dwFlags;
    WCHAR szName[130];
    LONG lWidth;
    LONG lLength;
    LONG alArea[4];
};
// 2 + 2 + 4 + 260 + 4 + 4 + 16 = 292. The record is hashed as raw bytes, so a changed member or
// added padding would alter the forms checksum and make each stored paper group look stale.
static_assert(sizeof(FormChecksumRecord) == 292, "the forms checksum record is 292 bytes");

// The record of one custom size in the custom-sizes checksum (152 bytes).
struct CustomSizeRecord
{
    DWORD dwFormNumber;
    DWORD dwWidth;
    DWORD dwLength;
    DWORD dwZero;
    DWORD dwUnits;
    DWORD dwType;
    WCHAR szName[64];
};
// Six DWORDs and 64 two-byte characters: 24 + 128 = 152. As with the forms record, the layout is
// hashed byte for byte and must stay fixed for stored checksums to match.
static_assert(sizeof(CustomSizeRecord) == 152, "the custom size record is 152 bytes");

// The file and line passed on are those of this helper, so pszFunction is what tells the call
// sites apart.
void ShowException(const std::exception& o, const char16_t* pszFunction)
{
    VelkorException::DisplayExceptionMessage(false, false, &o, CVString(u"" __FILE__), __LINE__,
                                             CVString(pszFunction), nullptr, nullptr, CVString(),
                                             CVString());
}

// Whether the calling program lists only the standard paper kinds.
bool IsStandardPapersOnlyProgram()
{
    // The name is lower-cased first because the comparisons below are exact; an executable started
    // under an upper-case name must match too.
    CVString sName = OperatingSystem::GetNameOfModule(nullptr, false);
    sName.MakeLower();
    return sName == CVString(u"acad.exe") || sName == CVString(u"addplwiz.exe");
}

}  // namespace

MSDeviceCapabilities::MSDeviceCapabilities()
    : m_hPrinter(InvalidHandle()), m_hHive(HKEY_LOCAL_MACHINE)
{
}

MSDeviceCapabilities::~MSDeviceCapabilities() = default;

// ---- binding -------------------------------------------------------------------

void MSDeviceCapabilities::Initialize(HANDLE hPrinter, VDevmode* poDevmode, bool fForce,
                                      bool fUseMachineHive, DWORD dwMode, DWORD dwSecond,
                                      bool fNoWriting)
{
    // Tested before any member changes, so a bad handle leaves the current binding as it was.
    if (IsInvalidHandle(hPrinter))
        QD_THROW(ExceptionInvalidPrinterHandle, u"");
    // The mode, the second value and the write permission are taken over even when the handle is
    // unchanged and the method returns early. A zero dwSecond means keep the present one, which is
    // how the getters call it.
    m_dwMode = dwMode;
    if (dwSecond != 0)
        m_dwSecond = dwSecond;
    // A caller can forbid writing but cannot force it: where the user hive may not be written, the
    // flag becomes true whatever was asked.
    m_fNoWriting = OperatingSystem::IsOkToWriteToHkcu() ? fNoWriting : true;
    // Rebinding the same printer is cheap, which lets each getter call Initialize first. Pass
    // fForce to make the names, checksums and caches be read again.
    if (hPrinter == m_hPrinter && !fForce)
        return;
    m_sPrinterName = CVString();
    m_sPortName = CVString();
    m_hPrinter = hPrinter;
    m_poDevmode = poDevmode;
    // With no bits set, the OpenCapabilityCaches call below repeats each step for the new handle.
    // The forms and remembered counts go too, since they describe the printer bound before.
    m_dwSetup = 0;
    m_poForms.reset();
    m_vLastCounts.clear();
    OpenCapabilityCaches(fUseMachineHive, false);
}

void MSDeviceCapabilities::InitializeWithProductData(HANDLE hPrinter, VDevmode* poDevmode,
                                                     bool fForce, bool fUseMachineHive,
                                                     DWORD dwMode, DWORD dwSecond, bool fNoWriting,
                                                     ProductData& oProductData)
{
    // Copied before the binding, so the product data is replaced even when Initialize finds the
    // same handle and returns early.
    m_oProductData.CopyFromAnother(oProductData, false, false);
    Initialize(hPrinter, poDevmode, fForce, fUseMachineHive, dwMode, dwSecond, fNoWriting);
}

// Asks for the context once and keeps the answer under kSetupSpooler. Many paths branch on it, and
// it is asked anew only after Initialize has cleared the bits.
bool MSDeviceCapabilities::IsSpooler()
{
    if ((m_dwSetup & kSetupSpooler) == 0)
    {
        m_fSpooler = DriverLoadedContext().IsSpoolerContext();
        m_dwSetup |= kSetupSpooler;
    }
    return m_fSpooler;
}

// ---- set-up --------------------------------------------------------------------------

bool MSDeviceCapabilities::OpenCapabilityCaches(bool fUseMachineHive, bool fAllowWithoutInstall)
{
    // Runs whichever set-up steps are still open and can be called any number of times. A step
    // that throws one of the caught exceptions ends this pass without setting its bit; the
    // finished steps keep theirs, so the next call resumes at the failed one.
    try
    {
        const HKEY hHive =
            fUseMachineHive ? HKEY_LOCAL_MACHINE : VelkorUtilities::GetRegistryHiveByContext();
        // The open cache belongs to the former hive, so it has to be reopened. Calls that
        // alternate fUseMachineHive can therefore reopen it each time.
        if (hHive != m_hHive)
        {
            m_hHive = hHive;
            m_dwSetup &= ~kSetupCache;
        }
        const bool fValid = !IsInvalidHandle(m_hPrinter);
        // The names come before the cache because the cache key is derived from the port name.
        // Each name has its own bit, so one that failed is retried without reading the other
        // again.
        if (fValid && (m_dwSetup & (kSetupPrinterName | kSetupPortName)) !=
                          (kSetupPrinterName | kSetupPortName))
        {
            Printer oPrinter(m_hPrinter);
            if ((m_dwSetup & kSetupPrinterName) == 0 && oPrinter.GetPrinterName(m_sPrinterName))
                m_dwSetup |= kSetupPrinterName;
            if ((m_dwSetup & kSetupPortName) == 0 && oPrinter.GetPrinterPort(m_sPortName))
                m_dwSetup |= kSetupPortName;
        }
        if (fValid)
        {
            if ((m_dwSetup & kSetupDriverCrc) == 0)
            {
                // This checksum later seeds the checksums of the DEVMODE copies, which ties such a
                // copy to the driver data it was made under.
                DataCache oDriver(m_hPrinter, m_hHive, kChecksumSeed, true);
                oDriver.Dump();
                m_dwDriverCrc = oDriver.GetCurrentCRC();
                m_dwSetup |= kSetupDriverCrc;
            }
            if ((m_dwSetup & kSetupCache) == 0)
            {
                // Built in a local first: if the constructor or Dump throws, m_poCache still holds
                // the former object and the bit stays clear.
                auto poCache = std::make_unique<DataCache>(
                    m_hPrinter, m_hHive, VelkorUtilities::ConvertPortNameToRegistryKey(m_sPortName),
                    kChecksumSeed, true);
                poCache->Dump();
                m_poCache = std::move(poCache);
                m_dwSetup |= kSetupCache;
            }
        }
        IsSpooler();
        if (fValid)
        {
            // An installation state above 3 counts as installed. The positive answer is
            // remembered, while a lower state is asked again on the next call, so an installation
            // that finishes later is noticed.
            if ((m_dwSetup & kSetupInstalled) == 0 &&
                PrintDriver::GetInstallationStateFromHandle(m_hPrinter) > 3)
                m_dwSetup |= kSetupInstalled;
            // The driver's capabilities are asked for only once it is installed, and then a single
            // time per binding.
            if ((m_dwSetup & kSetupInstalled) != 0 && (m_dwSetup & kSetupDriverCaps) == 0)
            {
                PrintDriver oDriver;
                m_ullDriverCapabilities = oDriver.GetDriverCapability(m_hPrinter, kPdlMask);
                m_dwSetup |= kSetupDriverCaps;
            }
        }
    }
    catch (const ExceptionPrinterFailure&)
    {
    }
    catch (const ExceptionDataCacheFailure&)
    {
    }
    catch (const ExceptionPrintDriverFailure&)
    {
    }
    // The result tells whether the driver is installed, not whether a cache was opened, so callers
    // test m_poCache as well. With fAllowWithoutInstall the answer is true in any case, for
    // queries that need no driver data.
    return (m_dwSetup & kSetupInstalled) != 0 || fAllowWithoutInstall;
}

// Looks only at whether the registry holds a value for the index's group; its content is tested
// later by LoadCapabilityGroup.
bool MSDeviceCapabilities::DoesGroupCacheExist(WORD wIndex)
{
    if (!m_poCache)
        return false;
    const DevCapsGroupEnum eGroup = GetGroupOfIndex(wIndex);
    // An index outside the groups has no stored value to wait for, so it counts as present.
    if (eGroup == DCG_NONE)
        return true;
    return m_poCache->DoesCacheExist(GetGroupInfo(eGroup).pszCacheName, false);
}

// ---- groups ----------------------------------------------------------------------------

const ByteBuffer* MSDeviceCapabilities::GetGroupBuffer(DevCapsGroupEnum eGroup) const
{
    // The group keeps ownership. The pointer is null when nothing is held and goes stale once the
    // group is loaded, set or imported again, so callers must not keep it across such calls.
    return m_aoGroups[eGroup].poBuffer.get();
}

void MSDeviceCapabilities::SetGroupBuffer(DevCapsGroupEnum eGroup,
                                          std::unique_ptr<ByteBuffer> poValue)
{
    RememberBuilt(eGroup, std::move(poValue));
}

void MSDeviceCapabilities::RememberBuilt(DevCapsGroupEnum eGroup,
                                         std::unique_ptr<ByteBuffer> poValue)
{
    GroupState& o = m_aoGroups[eGroup];
    const DWORD dwBit = GetGroupInfo(eGroup).dwBit;
    // Null drops the held value and marks the group as changed; the checksums stay as they were.
    if (!poValue)
    {
        o.poBuffer.reset();
        m_dwChangedGroups |= dwBit;
        return;
    }
    // The value is stamped in place before its checksum is read back, and both happen before the
    // move, which leaves poValue null. Only a checksum that differs from the last one marks the
    // group, so rebuilding identical contents causes no registry write.
    StampGroupChecksum(eGroup, *poValue);
    const DWORD dwCrc = GetStoredGroupChecksum(eGroup, *poValue);
    o.poBuffer = std::move(poValue);
    if (dwCrc != o.dwBuiltCrc)
    {
        o.dwBuiltCrc = dwCrc;
        m_dwChangedGroups |= dwBit;
    }
}

// ---- caches ----------------------------------------------------------------------------

HRESULT MSDeviceCapabilities::LoadCapabilityGroup(WORD wNumber, bool fCheckForms,
                                                  bool fUseMachineHive)
{
    // These two numbers may pass without an installed driver. For the others E_NOTIMPL reports the
    // missing driver, as distinct from E_FAIL for a missing or unsound value.
    const bool fAllow = wNumber == DC_FIELDS || wNumber == DC_COLLATE;
    if (!OpenCapabilityCaches(fUseMachineHive, fAllow))
        return E_NOTIMPL;
    const DevCapsGroupEnum eGroup = GetGroupOfNumber(wNumber);
    if (eGroup == DCG_NONE || !m_poCache)
        return E_FAIL;
    GroupState& o = m_aoGroups[eGroup];
    ByteBuffer oValue;
    m_poCache->GetCachedBytesValue(GetGroupInfo(eGroup).pszCacheName, oValue, nullptr);
    // Every stored value is tested whole: its sizes against its count and
    // its content checksum; an unsound value counts as missing. A failed
    // load leaves the group as it was held.
    if (oValue.empty() || !IsGroupValueValid(eGroup, oValue))
        return E_FAIL;
    // The paper list depends on the system forms and on the user's custom sizes, so it is stale as
    // soon as either checksum differs from the one in its header. The header can be copied out
    // here because the validity test above has already passed.
    if (eGroup == DCG_PAPERS && fCheckForms)
    {
        DevCapsPaperHeader oHeader;
        std::memcpy(&oHeader, oValue.data(), sizeof(oHeader));
        if (oHeader.dwFormsCrc != GetFormsCRC() || oHeader.dwCustomFormsCrc != GetCustomFormsCRC())
        {
            m_fPaperGroupStale = true;
            return E_FAIL;
        }
    }
    // Read before the buffer is moved away. Setting both checksums to it marks the group as equal
    // to the registry, so WriteChangedCaches will not write it back.
    const DWORD dwCrc = GetStoredGroupChecksum(eGroup, oValue);
    o.poBuffer = std::make_unique<ByteBuffer>(std::move(oValue));
    o.dwBuiltCrc = dwCrc;
    o.dwStoredCrc = dwCrc;
    return S_OK;
}

// Reloads the groups one after another and notes those that succeed in m_dwPresentGroups. S_OK
// means that each requested load worked; a single failure gives E_FAIL, yet the remaining groups
// are still tried.
HRESULT MSDeviceCapabilities::ComputeCapsFlags(bool fCheckForms, bool fUseMachineHive,
                                               bool fWithMediaReady)
{
    m_dwPresentGroups = 0;
    HRESULT hr = LoadCapabilityGroup(DC_PAPERS, fCheckForms, fUseMachineHive);
    // No driver is installed, so the other groups would fail in the same way.
    if (hr == E_NOTIMPL)
        return hr;
    if (hr == S_OK)
        m_dwPresentGroups |= DCB_PAPERS;
    // Both resolution numbers share one bit: success with either sets it, while a failure of
    // either still turns the result into E_FAIL.
    const struct
    {
        WORD wNumber;
        DWORD dwBit;
    } s_aSteps[] = {
        {DC_BINS, DCB_BINS},
        {DC_MEDIATYPES, DCB_MEDIA_TYPES},
        {DC_MEDIAREADY, DCB_MEDIA_READY},
        {DC_FILEDEPENDENCIES, DCB_DEPENDENT_FILES},
        {DC_ENUMRESOLUTIONS, DCB_RESOLUTIONS},
        {VLK_DC_ENUMRESOLUTIONS, DCB_RESOLUTIONS},
        {DC_COLORDEVICE, DCB_DEVICE_VALUES},
        {DC_STAPLE, DCB_STAPLE},
    };
    for (const auto& oStep : s_aSteps)
    {
        if (oStep.wNumber == DC_MEDIAREADY && !fWithMediaReady)
            continue;
        const HRESULT hrGroup = LoadCapabilityGroup(oStep.wNumber, fCheckForms, fUseMachineHive);
        if (hrGroup == S_OK)
            m_dwPresentGroups |= oStep.dwBit;
        else
            hr = E_FAIL;
    }
    m_dwStoredCapsFlags = ReadCapsFlags();
    return hr;
}

// An absent value, or one that is not exactly four bytes long, reads as 0, the same as no flags.
DWORD MSDeviceCapabilities::ReadCapsFlags()
{
    if (!m_poCache)
        return 0;
    ByteBuffer oValue;
    m_poCache->GetCachedBytesValue(kCapsFlags, oValue, nullptr);
    if (oValue.size() != 4)
        return 0;
    DWORD dw = 0;
    std::memcpy(&dw, oValue.data(), 4);
    return dw;
}

// Writes the groups that are marked as changed and whose built checksum differs from the stored
// one. Groups skipped because writing is forbidden do not count as failures, so true does not
// prove that anything was written.
bool MSDeviceCapabilities::WriteChangedCaches()
{
    bool fAllWritten = true;
    bool fAnyWritten = false;
    for (int i = 0; i < DCG_COUNT; ++i)
    {
        const auto eGroup = static_cast<DevCapsGroupEnum>(i);
        GroupState& o = m_aoGroups[eGroup];
        if ((m_dwChangedGroups & GetGroupInfo(eGroup).dwBit) == 0 ||
            o.dwBuiltCrc == o.dwStoredCrc || !IsWritingAllowed())
            continue;
        // One group that cannot be written does not stop the others; it only turns the result to
        // false.
        if (!m_poCache || !o.poBuffer || o.poBuffer->empty() ||
            !m_poCache->SetCachedValue(GetGroupInfo(eGroup).pszCacheName, *o.poBuffer))
        {
            fAllWritten = false;
            continue;
        }
        // Moved forward only after a successful write, so a failed group still differs from its
        // stored checksum.
        o.dwStoredCrc = o.dwBuiltCrc;
        fAnyWritten = true;
    }
    if (fAnyWritten)
        StoreCapsFlags();
    return fAllWritten;
}

void MSDeviceCapabilities::StoreCapsFlags()
{
    if (m_poCache && IsWritingAllowed())
    {
        // The stored copy is compared first to spare a write of the same mask, and it is updated
        // only if the write succeeds.
        if (m_dwChangedGroups != m_dwStoredCapsFlags &&
            m_poCache->SetCachedValue(kCapsFlags, static_cast<LONG>(m_dwChangedGroups), false))
            m_dwStoredCapsFlags = m_dwChangedGroups;
        if ((m_dwSetupWritten & kSetupFormsDone) == 0 &&
            m_poCache->SetCachedValue(kFormsDatabase, static_cast<LONG>(m_dwSetup), false))
            m_dwSetupWritten = m_dwSetup;
        // Tests the changed mask, so it has to stay ahead of the line that clears it.
        if (m_dwChangedGroups != 0)
            Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
    }
    m_dwChangedGroups = 0;
}

void MSDeviceCapabilities::DeleteAllCaches()
{
    // The names are listed by hand and not taken from GetGroupInfo, so a new cache must be added
    // here as well or it will survive the deletion.
    static const char16_t* const s_apszNames[] = {
        kCapsFlags,     u"VPaperCaps",          u"VMediaCaps", u"VMediaReady",
        u"VBinCaps",    u"VDependentFilesCaps", u"VDevCaps",   u"VStaple",
        kFormsDatabase, u"VResolutions",
    };
    for (const char16_t* pszName : s_apszNames)
    {
        if (!IsWritingAllowed() || !m_poCache)
            return;
        m_poCache->DeleteCache(pszName, false);
    }
}

void MSDeviceCapabilities::InvalidateCaches()
{
    // The media-ready group is rebuilt on the first call only. The flag is set after the rebuild,
    // so if that throws, the next call tries again.
    if (!m_fInvalidatedOnce)
    {
        RebuildCapabilityGroups(DCB_MEDIA_READY);
        m_fInvalidatedOnce = true;
        m_fNoWriting = !OperatingSystem::IsOkToWriteToHkcu();
    }
    if (m_dwChangedGroups != 0)
        WriteChangedCaches();
}

// Lifts the object's own write ban for one call, as far as the system allows writing to the user
// hive, and puts the former setting back on both the normal and the exception path.
void MSDeviceCapabilities::InvalidateCachesAllowingWrites()
{
    const bool fNoWriting = m_fNoWriting;
    m_fNoWriting = !OperatingSystem::IsOkToWriteToHkcu();
    try
    {
        InvalidateCaches();
    }
    catch (...)
    {
        m_fNoWriting = fNoWriting;
        throw;
    }
    m_fNoWriting = fNoWriting;
}

// The result depends on the order of the forms as well as on their contents. With no forms it is
// kChecksumSeed itself.
DWORD MSDeviceCapabilities::GetFormsCRC()
{
    // The form list is read once and kept until Initialize drops it, so a form added in between
    // shows up only after a new binding.
    if (!m_poForms)
        m_poForms = std::make_unique<CForms>(m_hPrinter, true);
    DWORD dwCrc = kChecksumSeed;
    const DWORD dwForms = m_poForms->GetNumberOfForms();
    bool fAny = false;
    // Form numbers passed to GetFormW start at 1, hence the inclusive upper bound.
    for (DWORD i = 1; i <= dwForms; ++i)
    {
        const CFormRecord* po = m_poForms->GetFormW(i);
        if (po == nullptr)
            continue;
        // Zeroed for each form, because the unused tail of the name is hashed too; leftovers from
        // a longer name would change the sum for equal data.
        FormChecksumRecord oRecord{};
        oRecord.wNumber = po->wFormNumber;
        oRecord.dwFlags = po->dwFlags;
        CopyName(oRecord.szName, 130, po->sName);
        oRecord.lWidth = po->Size.cx;
        oRecord.lLength = po->Size.cy;
        oRecord.alArea[0] = po->ImageableArea.left;
        oRecord.alArea[1] = po->ImageableArea.top;
        oRecord.alArea[2] = po->ImageableArea.right;
        oRecord.alArea[3] = po->ImageableArea.bottom;
        // A chain: each record continues the sum of the ones before.
        dwCrc = Crc32::GetCrc(reinterpret_cast<const BYTE*>(&oRecord), sizeof(oRecord),
                              fAny ? ~dwCrc : kChecksumSeed);
        // Tracks whether a record has been hashed, not whether i is 1, since the first form may be
        // missing and the first record present must still start from the seed.
        fAny = true;
    }
    m_dwFormsCrc = dwCrc;
    return dwCrc;
}

DWORD MSDeviceCapabilities::GetCustomFormsCRC()
{
    // In the spooler the result is the fixed seed, which is also what a user without custom sizes
    // gets; the user's registry is not read there.
    if (IsSpooler())
        return kChecksumSeed;
    DWORD dwCrc = kChecksumSeed;
    bool fAny = false;
    try
    {
        const User oUser;
        std::vector<CVString> vsNames;
        oUser.EnumUserKeyNames(CVString(kCustomSizesKey), vsNames, true);
        for (const CVString& sName : vsNames)
        {
            const CVString sKey = CVString(kCustomSizesKey) + u"\\" + sName;
            // Zeroed so that dwZero and the rest of the name array contribute the same bytes each
            // time.
            CustomSizeRecord oRecord{};
            oRecord.dwFormNumber = static_cast<DWORD>(PageSizeDictionary::GetCustomSizeMsId(sName));
            oRecord.dwWidth = static_cast<DWORD>(oUser.GetUserDataLongFromRegistry(
                sKey, CVString(u"WidthInThousandthsOfAMillimeter"), 0, true));
            oRecord.dwLength = static_cast<DWORD>(oUser.GetUserDataLongFromRegistry(
                sKey, CVString(u"LengthInThousandthsOfAMillimeter"), 0, true));
            const bool fMetric =
                oUser.GetUserDataBooleanFromRegistry(sKey, CVString(u"IsMetricUnits"), false, true);
            // 7491 stands for metric and 7492 for inches, the same codes that FormatSizeText and
            // SortPaperEntries test.
            oRecord.dwUnits = fMetric ? 7491 : 7492;
            oRecord.dwType = 25003;
            CopyName(oRecord.szName, 64, sName);
            dwCrc = Crc32::GetCrc(reinterpret_cast<const BYTE*>(&oRecord), sizeof(oRecord),
                                  fAny ? ~dwCrc : kChecksumSeed);
            fAny = true;
        }
    }
    catch (const std::exception& o)
    {
        // The failure is reported but not passed on: the sum of the sizes hashed so far is stored
        // and returned.
        ShowException(o, u"MSDeviceCapabilities::GetCustomFormsCRC");
    }
    m_dwCustomFormsCrc = dwCrc;
    return dwCrc;
}

// ---- DEVMODE copies ----------------------------------------------------------------------

namespace
{

// The groups that travel in the DEVMODE, in the order they are exported.
constexpr DevCapsGroupEnum s_aeDevmodeGroups[] = {DCG_PAPERS, DCG_BINS, DCG_MEDIA_TYPES,
                                                  DCG_DEVICE_VALUES, DCG_RESOLUTIONS};

// Feature number under which a group travels. Export and import both take it from here, so they
// cannot disagree; the resolutions use the private number instead of the one in the group table.
WORD DevmodeNumber(DevCapsGroupEnum eGroup)
{
    return eGroup == DCG_RESOLUTIONS ? WORD{VLK_DC_ENUMRESOLUTIONS} : GetGroupInfo(eGroup).wNumber;
}

}  // namespace

bool MSDeviceCapabilities::ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                                          AttributeBytesRawList& oList)
{
    oNameSpace = PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId();
    // Loads the groups from the machine hive first. The result is ignored on purpose of the loop
    // below, which exports whatever is held, including groups that were held before and failed to
    // reload.
    ComputeCapsFlags(false, true, true);
    AttributeBytesIndexedList oIndexed;
    bool fLast = false;
    for (const DevCapsGroupEnum eGroup : s_aeDevmodeGroups)
    {
        fLast = false;
        const ByteBuffer* po = GetGroupBuffer(eGroup);
        if (po == nullptr)
            continue;
        // The blob is a four-byte checksum followed by the value, so a value of 100 bytes travels
        // as 104. Seeding with the driver checksum makes ImportGroupsFromDevmode refuse a copy
        // made under different driver data.
        const DWORD dwCrc =
            Crc32::GetCrc(po->data(), static_cast<DWORD>(po->size()), m_dwDriverCrc);
        ByteBuffer oBlob = ByteBuffer::createFromLongValue(static_cast<LONG>(dwCrc));
        oBlob.append(*po);
        oIndexed.SetAttributeBytes(AttributeBytesFeatureId(DevmodeNumber(eGroup)),
                                   AttributeBytesDataBlobValue(oBlob));
        fLast = true;
    }
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oIndexed);
    oList = oRaw;
    return fLast;
}

void MSDeviceCapabilities::ImportGroupsFromDevmode(VDevmode& oDevmode)
{
    const AttributeBytesIndexedList& oList = oDevmode.GetAttributeBytesIndexedListRef(
        PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId());
    for (const DevCapsGroupEnum eGroup : s_aeDevmodeGroups)
    {
        // A value already held wins over the DEVMODE's copy, so the import only fills gaps.
        if (GetGroupBuffer(eGroup) != nullptr)
            continue;
        ByteBuffer oBlob;
        oList.GetDataBlobValue(AttributeBytesFeatureId(DevmodeNumber(eGroup)), oBlob);
        // Too short to hold the leading checksum; a missing blob ends here as well, and the
        // subtraction-free copy below relies on these four bytes being there.
        if (oBlob.size() < 4)
            continue;
        ByteBuffer oValue(oBlob.begin() + 4, oBlob.end());
        DWORD dwCrc = 0;
        std::memcpy(&dwCrc, oBlob.data(), 4);
        // A copy whose checksum does not match, or whose value is unsound,
        // is refused: the readers trust the entry counts of what they get.
        if (dwCrc !=
                Crc32::GetCrc(oValue.data(), static_cast<DWORD>(oValue.size()), m_dwDriverCrc) ||
            !IsGroupValueValid(eGroup, oValue))
            continue;
        // Only the built checksum is set. The group is not marked as changed, so importing by
        // itself never leads to a registry write.
        const DWORD dwGroupCrc = GetStoredGroupChecksum(eGroup, oValue);
        GroupState& o = m_aoGroups[eGroup];
        o.poBuffer = std::make_unique<ByteBuffer>(std::move(oValue));
        o.dwBuiltCrc = dwGroupCrc;
    }
}

// ---- queries ---------------------------------------------------------------------------------

DevCapsReadContext MSDeviceCapabilities::MakeReadContext(WORD wIndex, DWORD cbOutput)
{
    DevCapsReadContext o;
    o.fSpooler = IsSpooler();
    // A negative value means not asked yet; afterwards it is 0 or 1.
    if (m_iEnglishPaperSizes < 0)
    {
        // The locale and the calling program do not change under one object.
        m_iEnglishPaperSizes = m_oOperatingSystem.UseEnglishPaperSizes() ? 1 : 0;
        m_fStandardPapersOnly = IsStandardPapersOnlyProgram();
    }
    o.fEnglishPaperSizes = m_iEnglishPaperSizes == 1;
    o.fStandardPapersOnly = GetGroupOfIndex(wIndex) == DCG_PAPERS && m_fStandardPapersOnly;
    o.fPrivateSuccess = m_dwMode == 2;
    // Callers ask twice, first for the count and then with a buffer. The count given then caps the
    // fill, even if the group has grown in between.
    for (const auto& oLast : m_vLastCounts)
        if (oLast.first == wIndex)
            o.dwSlotLimit = oLast.second;
    const DWORD cbSlot = GetSlotSize(wIndex);
    // The smaller limit applies. With a remembered count of 12, slots of 48 bytes and a buffer of
    // 480 bytes, 480 / 48 = 10 slots may be filled. Indexes without slots are left out, which also
    // avoids a division by zero.
    if (cbSlot != 0 && cbOutput != kUnknownOutputSize)
        o.dwSlotLimit = std::min(o.dwSlotLimit, cbOutput / cbSlot);
    o.sUnspecifiedName = CVString(u"Unspecified");
    o.sNoBinName = CVString(u"Unspecified");
    return o;
}

// In the spooler the DEVMODE is the only source tried, so without one the result is null unless
// the group was already held. The pointer belongs to the group.
const ByteBuffer* MSDeviceCapabilities::ObtainGroup(DevCapsGroupEnum eGroup, VDevmode* poDevmode)
{
    if (GetGroupBuffer(eGroup) != nullptr)
        return GetGroupBuffer(eGroup);
    if (IsSpooler())
    {
        if (poDevmode != nullptr)
            ImportGroupsFromDevmode(*poDevmode);
        return GetGroupBuffer(eGroup);
    }
    // The forms are not checked here, so a paper list that no longer matches them is still served;
    // callers who care use LoadCapabilityGroup with fCheckForms.
    LoadCapabilityGroup(DevmodeNumber(eGroup), false, false);
    return GetGroupBuffer(eGroup);
}

HRESULT MSDeviceCapabilities::AnswerGroupIndex(DevCapsGroupEnum eGroup, WORD wIndex, void* pvOutput,
                                               VDevmode* poDevmode, DWORD dwOld, DWORD* pdwResult,
                                               DWORD cbOutput, bool fForVDevmode)
{
    // A group already held answers without asking the registry again.
    const bool fAvailable = IsSpooler() || GetGroupBuffer(eGroup) != nullptr ||
                            DoesGroupCacheExist(wIndex) ||
                            (OpenCapabilityCaches(false, false) && DoesGroupCacheExist(wIndex));
    // With nothing stored, ready media and stapling still succeed for the public handler, which
    // has already set the result to dwOld. Other indexes fail, and the VDevmode path reports
    // E_NOTIMPL.
    if (!fAvailable)
    {
        if (!fForVDevmode && (wIndex == DC_MEDIAREADY || wIndex == DC_STAPLE))
            return S_OK;
        return fForVDevmode ? E_NOTIMPL : E_FAIL;
    }
    const ByteBuffer* poValue = ObtainGroup(eGroup, poDevmode);
    // poValue may be null at this point, for instance in the spooler when the DEVMODE carries no
    // copy, and is passed on as it is.
    const DevCapsReadContext oContext = MakeReadContext(wIndex, cbOutput);
    DWORD dwResult = dwOld;
    const HRESULT hr =
        ReadCapabilityGroup(eGroup, poValue, wIndex, pvOutput, dwOld, &dwResult, oContext);
    // On failure the caller's result keeps the value it had before the call.
    if (hr == E_FAIL)
        return hr;
    *pdwResult = dwResult;
    // Only count calls, those without a buffer, are remembered, and only for indexes that fill
    // slots.
    if (pvOutput == nullptr && GetSlotSize(wIndex) != 0)
    {
        // The fill call that follows gets no more slots than this count.
        auto it = std::find_if(m_vLastCounts.begin(), m_vLastCounts.end(),
                               [wIndex](const auto& o) { return o.first == wIndex; });
        if (it == m_vLastCounts.end())
            m_vLastCounts.emplace_back(wIndex, dwResult);
        else
            it->second = dwResult;
    }
    return hr;
}

HRESULT MSDeviceCapabilities::Answer(WORD wIndex, void* pvOutput, VDevmode* poDevmode, DWORD dwOld,
                                     DWORD* pdwResult, DWORD cbOutput, bool fForVDevmode)
{
    // The two entry points signal an unanswered index differently: E_NOTIMPL for the VDevmode
    // handler and E_FAIL for the public one.
    const HRESULT hrUnknown = fForVDevmode ? E_NOTIMPL : E_FAIL;
    // The fields and collate answers are fixed and need no driver data, so they are given even
    // before the driver is installed.
    if (!OpenCapabilityCaches(false, wIndex == DC_FIELDS || wIndex == DC_COLLATE))
        return hrUnknown;
    if (wIndex == DC_FIELDS)
    {
        *pdwResult = dwOld | 0x0201990E;
        return S_OK;
    }
    if (wIndex == DC_COLLATE)
    {
        *pdwResult = 1;
        return S_OK;
    }
    const DevCapsGroupEnum eGroup = GetGroupOfIndex(wIndex);
    // The internal bin indexes and the forms database are answered by the
    // getters only.
    if (eGroup == DCG_NONE || wIndex == VLK_DC_BINS_INTERNAL ||
        wIndex == VLK_DC_BINNAMES_INTERNAL || wIndex == VLK_DC_BINDATA_INTERNAL)
        return hrUnknown;
    const HRESULT hr = AnswerGroupIndex(eGroup, wIndex, pvOutput, poDevmode, dwOld, pdwResult,
                                        cbOutput, fForVDevmode);
    if (fForVDevmode && eGroup == DCG_STAPLE && hr == E_FAIL)
        return E_FAIL;
    return hr;
}

HRESULT MSDeviceCapabilities::DeviceCapabilitiesHandler(void*, HANDLE, const WCHAR*, WORD wIndex,
                                                        void* pvOutput, DEVMODEW* poPublic, void*,
                                                        DWORD dwOld, DWORD* pdwResult,
                                                        DWORD cbOutput)
{
    // A named local, so the context lasts until the handler returns.
    const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
        31599, CVString(u"msdevicecapabilities"),
        CVString(u"MSDeviceCapabilities::DeviceCapabilitiesHandler"), 2280, false, CVString()));
    // Callers may pass null when they do not want the result; the code below can then write
    // without testing.
    DWORD dwScratch = 0;
    if (pdwResult == nullptr)
        pdwResult = &dwScratch;
    *pdwResult = dwOld;
    // The spooler's thread answers names from the printer's own language
    // texts once the driver is installed on it.
    if (IsSpooler() && OpenCapabilityCaches(false, wIndex == DC_FIELDS || wIndex == DC_COLLATE) &&
        (m_dwSetup & kSetupInstalled) != 0 && !IsInvalidHandle(m_hPrinter))
        TextResourceLoader::Initialize(m_hPrinter, false);
    // Wrapped only in the spooler, where ObtainGroup reads it. The size covers the public and the
    // private part, so dmSize 220 with dmDriverExtra 1000 gives 1220.
    std::unique_ptr<VDevmode> poDevmode;
    if (poPublic != nullptr && IsSpooler())
        poDevmode = std::make_unique<VDevmode>(
            poPublic, static_cast<DWORD>(poPublic->dmSize) + poPublic->dmDriverExtra);
    return Answer(wIndex, pvOutput, poDevmode.get(), dwOld, pdwResult, cbOutput, false);
}

// Unlike the public handler, this one uses the DEVMODE object it is given in any context and does
// not load the printer's language texts.
HRESULT MSDeviceCapabilities::DeviceCapabilitiesHandlerForVDevmode(HANDLE, const WCHAR*,
                                                                   WORD wIndex, void* pvOutput,
                                                                   VDevmode* poDevmode, DWORD dwOld,
                                                                   DWORD* pdwResult, DWORD cbOutput)
{
    DWORD dwScratch = 0;
    if (pdwResult == nullptr)
        pdwResult = &dwScratch;
    *pdwResult = dwOld;
    return Answer(wIndex, pvOutput, poDevmode, dwOld, pdwResult, cbOutput, true);
}

// Passes no output buffer, so it serves for counts and single values; a count obtained this way
// also limits the next fill call. Standard exceptions are shown and become E_FAIL.
HRESULT MSDeviceCapabilities::GetCachedDeviceCapabilities(HANDLE hPrinter, WORD wIndex,
                                                          DEVMODEW* poPublic, DWORD dwOld,
                                                          DWORD* pdwResult)
{
    try
    {
        Initialize(hPrinter, nullptr, false, false, m_dwMode, 0, m_fNoWriting);
        const CVString sName = m_sPrinterName;
        return DeviceCapabilitiesHandler(nullptr, m_hPrinter, sName.GetString(), wIndex, nullptr,
                                         poPublic, nullptr, dwOld, pdwResult);
    }
    catch (const std::exception& o)
    {
        ShowException(o, u"MSDeviceCapabilities::GetCachedDeviceCapabilities");
        return E_FAIL;
    }
}

HRESULT MSDeviceCapabilities::GetCachedDeviceCapabilities(HANDLE hPrinter, WORD wIndex,
                                                          void* pvOutput, VDevmode* poDevmode,
                                                          DWORD dwOld, DWORD* pdwResult,
                                                          DWORD cbOutput)
{
    try
    {
        // Binds without force, a second value or a DEVMODE, and hands back the current mode and
        // write flag, so an object already bound to this printer keeps its state.
        Initialize(hPrinter, nullptr, false, false, m_dwMode, 0, m_fNoWriting);
        const CVString sName = m_sPrinterName;
        return DeviceCapabilitiesHandlerForVDevmode(m_hPrinter, sName.GetString(), wIndex, pvOutput,
                                                    poDevmode, dwOld, pdwResult, cbOutput);
    }
    catch (const std::exception& o)
    {
        ShowException(o, u"MSDeviceCapabilities::GetCachedDeviceCapabilities");
        return E_FAIL;
    }
}

// ---- getters ------------------------------------------------------------------------------------

HRESULT MSDeviceCapabilities::PrepareGetter(HANDLE hPrinter, DevCapsGroupEnum eGroup,
                                            VDevmode* poDevmode, const ByteBuffer*& poValue)
{
    // Cleared first, so a caller sees null on the early failures. On success it points into the
    // held group and must be copied before that group is replaced.
    poValue = nullptr;
    Initialize(hPrinter, nullptr, false, false, m_dwMode, 0, m_fNoWriting);
    if (!OpenCapabilityCaches(false, false))
        return E_FAIL;
    const WORD wNumber = DevmodeNumber(eGroup);
    if (!IsSpooler() && !DoesGroupCacheExist(wNumber))
    {
        OpenCapabilityCaches(false, false);
        // Without a registry value the DEVMODE's copy is accepted only if m_dwObjectKind is 1, a
        // DEVMODE was passed and the group is not held yet; otherwise the getter fails.
        if (!DoesGroupCacheExist(wNumber) &&
            !(m_dwObjectKind == 1 && GetGroupBuffer(eGroup) == nullptr && poDevmode != nullptr))
            return E_FAIL;
        if (GetGroupBuffer(eGroup) == nullptr && poDevmode != nullptr)
            ImportGroupsFromDevmode(*poDevmode);
    }
    poValue = ObtainGroup(eGroup, poDevmode);
    // Tested again because a buffer stored by SetGroupBuffer has not been through this check, and
    // Entries relies on the stored count. Success is kPrivateSuccess, not S_OK, and callers must
    // compare with that.
    return poValue != nullptr && IsGroupValueValid(eGroup, *poValue) ? kPrivateSuccess : E_FAIL;
}

namespace
{

// Entries of a sound group value, copied out.
template <typename T>
std::vector<T> Entries(DevCapsGroupEnum eGroup, const ByteBuffer& oValue)
{
    // T must be the entry type of the group, as the size is not compared here. With a 16-byte
    // header and three entries of 48 bytes, 144 bytes are copied from offset 16. The copy stays
    // usable after the group is replaced.
    const DWORD cbHeader = GetGroupInfo(eGroup).cbHeader;
    const DWORD dwCount = GetStoredGroupCount(eGroup, oValue);
    std::vector<T> v(dwCount);
    if (dwCount != 0)
        std::memcpy(v.data(), oValue.data() + cbHeader, dwCount * sizeof(T));
    return v;
}

// Adds one string of a multi-string list. The caller appends one more null at the end, so the
// names A and B become A, null, B, null, null.
void AppendMulti(ByteBuffer& oOut, const CVString& sText)
{
    oOut.append(sText);
    oOut.appendNullChar();
}

}  // namespace

HRESULT MSDeviceCapabilities::GetPaperDatabaseCachedDeviceCapabilitiesVector(
    HANDLE hPrinter, VDevmode* poDevmode, std::vector<DevCapsPaperEntry>& voOut)
{
    try
    {
        const ByteBuffer* po = nullptr;
        const HRESULT hr = PrepareGetter(hPrinter, DCG_PAPERS, poDevmode, po);
        if (hr != kPrivateSuccess)
            return hr;
        // Assigned only on success, so a failed call leaves the caller's vector untouched. The bin
        // and resolution getters do the same.
        voOut = Entries<DevCapsPaperEntry>(DCG_PAPERS, *po);
        return hr;
    }
    catch (const std::exception& o)
    {
        ShowException(o, u"MSDeviceCapabilities::GetPaperDatabaseCachedDeviceCapabilitiesVector");
        return E_FAIL;
    }
}

HRESULT MSDeviceCapabilities::GetInputBinIdCachedDeviceCapabilitiesVector(HANDLE hPrinter,
                                                                          VDevmode* poDevmode,
                                                                          std::vector<WORD>& vwOut)
{
    std::vector<_tag_InputBinRec> vo;
    const HRESULT hr = GetInputBinDataCachedDeviceCapabilitiesVector(hPrinter, poDevmode, vo);
    if (hr != kPrivateSuccess)
        return hr;
    // Cleared only once the bins have been read, so the earlier ids survive a failure. The order
    // of the stored bins is kept.
    vwOut.clear();
    for (const _tag_InputBinRec& o : vo)
        vwOut.push_back(o.wBin);
    return hr;
}

HRESULT MSDeviceCapabilities::GetInputBinIdCachedDeviceCapabilitiesVector(HANDLE hPrinter,
                                                                          DEVMODEW* poPublic,
                                                                          std::vector<WORD>& vwOut)
{
    std::unique_ptr<VDevmode> poDevmode;
    // Wraps the public DEVMODE in any context, not just in the spooler, since PrepareGetter can
    // also use it elsewhere. The wrapper lives until the call below has returned.
    if (poPublic != nullptr)
        poDevmode = std::make_unique<VDevmode>(
            poPublic, static_cast<DWORD>(poPublic->dmSize) + poPublic->dmDriverExtra);
    return GetInputBinIdCachedDeviceCapabilitiesVector(hPrinter, poDevmode.get(), vwOut);
}

HRESULT MSDeviceCapabilities::GetInputBinDataCachedDeviceCapabilitiesVector(
    HANDLE hPrinter, VDevmode* poDevmode, std::vector<_tag_InputBinRec>& voOut)
{
    try
    {
        const ByteBuffer* po = nullptr;
        const HRESULT hr = PrepareGetter(hPrinter, DCG_BINS, poDevmode, po);
        if (hr != kPrivateSuccess)
            return hr;
        voOut = Entries<_tag_InputBinRec>(DCG_BINS, *po);
        return hr;
    }
    catch (const std::exception& o)
    {
        ShowException(o, u"MSDeviceCapabilities::GetInputBinDataCachedDeviceCapabilitiesVector");
        return E_FAIL;
    }
}

HRESULT MSDeviceCapabilities::GetResolutionEnumsCachedDeviceCapabilitiesVector(
    HANDLE hPrinter, VDevmode* poDevmode, std::vector<DevCapsResolutionEntry>& voOut)
{
    try
    {
        const ByteBuffer* po = nullptr;
        const HRESULT hr = PrepareGetter(hPrinter, DCG_RESOLUTIONS, poDevmode, po);
        if (hr != kPrivateSuccess)
            return hr;
        voOut = Entries<DevCapsResolutionEntry>(DCG_RESOLUTIONS, *po);
        return hr;
    }
    catch (const std::exception& o)
    {
        ShowException(o, u"MSDeviceCapabilities::GetResolutionEnumsCachedDeviceCapabilitiesVector");
        return E_FAIL;
    }
}

HRESULT MSDeviceCapabilities::GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(
    HANDLE hPrinter, VDevmode* poDevmode, ByteBuffer& oOut)
{
    // Emptied before anything can fail, so on an error the caller holds an empty buffer; a
    // successful call with no bins gives the single closing null.
    oOut.clear();
    std::vector<_tag_InputBinRec> vo;
    const HRESULT hr = GetInputBinDataCachedDeviceCapabilitiesVector(hPrinter, poDevmode, vo);
    if (hr != kPrivateSuccess)
        return hr;
    for (const _tag_InputBinRec& o : vo)
        AppendMulti(oOut, NameOf(o.szName, 24));
    oOut.appendNullChar();
    return hr;
}

HRESULT MSDeviceCapabilities::GetPaperNamesMultiSZCachedDeviceCapabilitiesByteBuffer(
    HANDLE hPrinter, VDevmode* poDevmode, ByteBuffer& oOut)
{
    oOut.clear();
    std::vector<DevCapsPaperEntry> vo;
    const HRESULT hr = GetPaperDatabaseCachedDeviceCapabilitiesVector(hPrinter, poDevmode, vo);
    if (hr != kPrivateSuccess)
        return hr;
    for (const DevCapsPaperEntry& o : vo)
        AppendMulti(oOut, NameOf(o.szName, 64));
    oOut.appendNullChar();
    return hr;
}

HRESULT MSDeviceCapabilities::GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer(
    HANDLE hPrinter, VDevmode* poDevmode, ByteBuffer& oOut)
{
    oOut.clear();
    try
    {
        const ByteBuffer* po = nullptr;
        const HRESULT hr = PrepareGetter(hPrinter, DCG_MEDIA_READY, poDevmode, po);
        if (hr != kPrivateSuccess)
            return hr;
        // The loop runs over a copied vector that lives as long as the loop does, so it does not
        // depend on the held buffer.
        for (const DevCapsMediaReadyEntry& o :
             Entries<DevCapsMediaReadyEntry>(DCG_MEDIA_READY, *po))
        {
            CVString sText = NameOf(o.szPaper, 64);
            const CVString sType = NameOf(o.szMediaType, 64);
            // Paper A4 with type Plain becomes "A4, Plain"; without a type the separator is left
            // out and the text is just "A4".
            if (!sType.IsEmpty())
                sText += CVString(u", ") + sType;
            // Cut to 63 characters so that each text with its null fits 64, although paper and
            // type together may be longer.
            AppendMulti(oOut, sText.Left(63));
        }
        oOut.appendNullChar();
        return hr;
    }
    catch (const std::exception& o)
    {
        ShowException(
            o, u"MSDeviceCapabilities::GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer");
        return E_FAIL;
    }
}

HRESULT MSDeviceCapabilities::GetDefaultMediaReadyMultiSZByteBuffer(HANDLE hPrinter,
                                                                    VDevmode* poDevmode,
                                                                    ByteBuffer& oOut)
{
    oOut.clear();
    std::vector<DevCapsPaperEntry> vo;
    const HRESULT hr = GetPaperDatabaseCachedDeviceCapabilitiesVector(hPrinter, poDevmode, vo);
    if (hr != kPrivateSuccess)
        return hr;
    // The locale decides which size value is looked for. If no entry of the two accepted types has
    // it, the list is just the closing null and the call still succeeds.
    const DWORD dwDefault = m_oOperatingSystem.UseEnglishPaperSizes() ? 6430 : 6436;
    for (const DevCapsPaperEntry& o : vo)
        if (o.dwSizeValue == dwDefault && (o.dwType == 25001 || o.dwType == 25002))
            AppendMulti(oOut, NameOf(o.szName, 64));
    oOut.appendNullChar();
    return hr;
}

// ---- size text and margins query
// -------------------------------------------------------------------

CVString MSDeviceCapabilities::FormatSizeText(double dWidthMm, double dLengthMm, DWORD dwUnits,
                                              bool fEnglishPaperSizes)
{
    // Unknown unit codes fall back to the locale's preference, so one of the two formats below is
    // always used.
    if (dwUnits != 7491 && dwUnits != 7492)
        dwUnits = fEnglishPaperSizes ? 7492 : 7491;
    if (dwUnits == 7492)
    {
        // Hundredths of an inch, rounded, shown with two decimals.
        const auto llW = static_cast<long long>(dWidthMm / 25.4 * 100.0 + 0.499999);
        const auto llL = static_cast<long long>(dLengthMm / 25.4 * 100.0 + 0.499999);
        return CVString::Format(u"%lld.%02lld x %lld.%02lld inches", llW / 100, llW % 100,
                                llL / 100, llL % 100);
    }
    // Tenths of a millimetre. Adding slightly less than a half sends an exact half down: 10.25 mm
    // is 102.5 tenths, plus 0.499999 is 102.999999, which is cut to 102 and shown as 10.2.
    const auto llW = static_cast<long long>(dWidthMm * 10.0 + 0.499999);
    const auto llL = static_cast<long long>(dLengthMm * 10.0 + 0.499999);
    return CVString::Format(u"%lld.%lld x %lld.%lld mm", llW / 10, llW % 10, llL / 10, llL % 10);
}

ByteBuffer& MSDeviceCapabilities::MakeMarginsQueryDevmode(ByteBuffer& oBuffer)
{
    // Discards whatever the buffer held and fixes its size at 220 bytes, which is exactly what the
    // copy at the end fills.
    oBuffer.assign(220, 0);
    DEVMODEW oDevmode{};
    static_assert(sizeof(DEVMODEW) == 220, "the public DEVMODE is 220 bytes");
    oDevmode.dmSpecVersion = 0x401;
    oDevmode.dmDriverVersion = 0;
    oDevmode.dmSize = 220;
    // A DEVMODE member counts only when its bit in dmFields is set, so the media type below needs
    // this one.
    oDevmode.dmFields |= 0x2000000;  // DM_MEDIATYPE
    oDevmode.dmMediaType = 0xBAADF00D;
    std::memcpy(oBuffer.data(), &oDevmode, sizeof(oDevmode));
    return oBuffer;
}

// ---- bins
// -----------------------------------------------------------------------------------------------

void MSDeviceCapabilities::MergeMappedTrays(std::vector<_tag_InputBinRec>& voBins,
                                            const std::vector<_tag_InputBinRec>& voMapped)
{
    for (const _tag_InputBinRec& oMapped : voMapped)
    {
        // Matched by bin number. If voMapped names the same bin twice, the later record wins,
        // because the first is already in the list by then.
        auto it =
            std::find_if(voBins.begin(), voBins.end(),
                         [&oMapped](const _tag_InputBinRec& o) { return o.wBin == oMapped.wBin; });
        if (it == voBins.end())
        {
            // A bin not listed yet is appended while there is room; beyond kMaxBins it is dropped
            // without a report, though bins already listed are still updated.
            if (voBins.size() < kMaxBins)
                voBins.push_back(oMapped);
            continue;
        }
        // Only the tray and the name are taken over; the other members of the existing record stay
        // as they are.
        it->dwTray = oMapped.dwTray;
        std::memcpy(it->szName, oMapped.szName, sizeof(it->szName));
        // The copied name may fill all 24 characters, so the last one is forced to null.
        it->szName[23] = 0;
    }
}

void MSDeviceCapabilities::MakeBinNamesUnique(std::vector<_tag_InputBinRec>& voBins)
{
    // Sorted so that the lowest bin number keeps the plain name and later ones get a suffix. The
    // caller's list stays in this order.
    std::stable_sort(voBins.begin(), voBins.end(),
                     [](const _tag_InputBinRec& a, const _tag_InputBinRec& b)
                     { return a.wBin < b.wBin; });
    std::vector<CVString> vsTaken;
    std::vector<std::pair<CVString, int>> vCounters;
    auto Taken = [&vsTaken](const CVString& s)
    { return std::find(vsTaken.begin(), vsTaken.end(), s) != vsTaken.end(); };
    for (_tag_InputBinRec& o : voBins)
    {
        const CVString sName = NameOf(o.szName, 24);
        if (!Taken(sName))
        {
            vsTaken.push_back(sName);
            continue;
        }
        // Counters are kept per original name and run on, so a third bin with the same name starts
        // at the number after the second's.
        auto it = std::find_if(vCounters.begin(), vCounters.end(),
                               [&sName](const auto& oCounter) { return oCounter.first == sName; });
        if (it == vCounters.end())
        {
            vCounters.emplace_back(sName, 1);
            // Appending may move the vector's storage, so the iterator is taken again.
            it = vCounters.end() - 1;
        }
        CVString sCandidate;
        // Bounded: each round takes a new counter, and only as many names
        // exist as records.
        for (std::size_t iRound = 0; iRound <= voBins.size() + 1; ++iRound)
        {
            // The suffix replaces the end of the name and does not lengthen it: three bins called
            // Tray become Tray, Tr~1 and Tr~2. If a later bin is really called Tr~1, that is
            // taken, and it tries ~1 and then ~2 or higher until a free name is found.
            const CVString sSuffix = CVString::Format(u"~%d", it->second);
            // A name shorter than its suffix keeps none of its characters.
            const int iKeep = std::max(0, sName.GetLength() - sSuffix.GetLength());
            sCandidate = sName.Left(iKeep) + sSuffix;
            ++it->second;
            if (!Taken(sCandidate))
                break;
        }
        CopyName(o.szName, 24, sCandidate);
        // Read back from the record, so later comparisons see the name exactly as it was stored.
        vsTaken.push_back(NameOf(o.szName, 24));
    }
}

void MSDeviceCapabilities::SortPaperEntries(std::vector<DevCapsPaperEntry>& voEntries,
                                            bool fEnglish)
{
    // The order of this list is the sort order, and it is not numeric: 25007 comes before 25004.
    static const DWORD s_adwTypeOrder[] = {25001, 25002, 25003, 25007, 25004, 25005, 25008};
    auto TypeRank = [](DWORD dwType) -> std::uint64_t
    {
        for (std::size_t i = 0; i < std::size(s_adwTypeOrder); ++i)
            if (s_adwTypeOrder[i] == dwType)
                return i;
        // Unlisted types follow the listed ones in order of their value. The sum is made in 64
        // bits, since a large type plus 7 would wrap in a DWORD and move to the front.
        return std::size(s_adwTypeOrder) + static_cast<std::uint64_t>(dwType);
    };
    const DWORD dwPreferred = fEnglish ? 7492 : 7491;
    auto NumberRank = [](WORD w) -> int
    {
        static const WORD s_awFirst[] = {1, 5, 9, 8};
        for (int i = 0; i < 4; ++i)
            if (s_awFirst[i] == w)
                return i;
        // Papers 1, 5, 9 and 8 lead in that order with ranks 0 to 3; the rest follow by number, so
        // paper 2 gets rank 6 and paper 11 gets 15.
        return 4 + w;
    };
    std::stable_sort(voEntries.begin(), voEntries.end(),
                     [&](const DevCapsPaperEntry& a, const DevCapsPaperEntry& b)
                     {
                         if (TypeRank(a.dwType) != TypeRank(b.dwType))
                             return TypeRank(a.dwType) < TypeRank(b.dwType);
                         // Within one type, entries in the preferred units come first: 7492 for
                         // English paper sizes, 7491 otherwise. Entries equal in type, unit
                         // preference and number keep their former order through the stable sort.
                         const bool fA = a.dwUnits == dwPreferred;
                         const bool fB = b.dwUnits == dwPreferred;
                         if (fA != fB)
                             return fA;
                         return NumberRank(a.wPaperNumber) < NumberRank(b.wPaperNumber);
                     });
}
