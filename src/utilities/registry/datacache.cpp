// The per-user data cache.
#include "utilities/registry/datacache.h"

#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Lowest byte first, whatever the byte order of the machine: 0x12345678 is appended as 78 56 34
// 12. ReadLittleEndian is the inverse, and the two must change together or stored trailers become
// unreadable.
void AppendLittleEndian(ByteBuffer& oOut, DWORD dwValue)
{
    for (int i = 0; i < 4; ++i)
        oOut.push_back(static_cast<BYTE>(dwValue >> (8 * i)));
}

// Reads four bytes without a length check; the caller makes sure they are there. Each byte is
// widened to DWORD before the shift, so that a top byte of 0x80 or more does not run into the sign
// bit of an int.
DWORD ReadLittleEndian(const BYTE* pb)
{
    return static_cast<DWORD>(pb[0]) | (static_cast<DWORD>(pb[1]) << 8) |
           (static_cast<DWORD>(pb[2]) << 16) | (static_cast<DWORD>(pb[3]) << 24);
}

FILETIME NowAsFileTime()
{
    const auto iNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The clock counts from 1970 and a FILETIME from 1601, in steps of 100 nanoseconds. The
    // constant is the gap: 134774 days of 864000000000 steps, the same day count that CivilDate
    // subtracts.
    const std::uint64_t uiTicks = static_cast<std::uint64_t>(iNs / 100) + 116444736000000000ull;
    return FILETIME{static_cast<DWORD>(uiTicks), static_cast<DWORD>(uiTicks >> 32)};
}

// Covers the first `cbPayload` bytes only. The cache's check value is the starting value, so bytes
// stored under another seed, path or driver state do not match and read as absent.
DWORD PayloadCrc(const ByteBuffer& oPayload, std::size_t cbPayload, DWORD dwCheckValue)
{
    return Crc32::GetCrc(cbPayload == 0 ? nullptr : oPayload.data(), static_cast<DWORD>(cbPayload),
                         dwCheckValue);
}

// Shared by all DataCache objects of the process. It goes up before the registry call, so failed
// writes and deletions count as well. Relaxed order is enough because no other data is published
// through it.
std::atomic<std::uint64_t> g_uiWrites{0};

// Whether the reader would take `oData` for a compressed-buffer state and
// expand it. Only bytes that end in a footer's signature can be one.
bool ReadsAsCompressedState(const ByteBuffer& oData)
{
    // Also keeps the pointer to the last four bytes from landing before the start of a short
    // buffer.
    if (oData.size() < CompressedBuffer::GetSizeOf37FooterInfo())
        return false;
    const BYTE* pbSignature = oData.data() + oData.size() - 4;
    const auto fEndsIn = [pbSignature](const char(&achSignature)[4])
    { return std::memcmp(pbSignature, achSignature, 4) == 0; };
    if (!fEndsIn(CompressedBuffer::m_skrchSignatureBytes) &&
        !fEndsIn(CompressedBuffer::m_skrchSignatureBytes40) &&
        !fEndsIn(CompressedBuffer::m_skrchSignatureBytes37))
        return false;
    // Expanding changes the buffer in place, so the trial runs on a copy.
    ByteBuffer oTrial = oData;
    return CabCompressedBuffer::TryToUncompressStateData(oTrial);
}

// Removes one backslash at most. A path of a single backslash becomes empty, which the callers
// reject.
CVString WithoutTrailingBackslash(const CVString& sPath)
{
    CVString sTrimmed = sPath;
    if (!sTrimmed.IsEmpty() && sTrimmed[sTrimmed.GetLength() - 1] == u'\\')
        sTrimmed = sTrimmed.Left(sTrimmed.GetLength() - 1);
    return sTrimmed;
}

}  // namespace

DataCache::DataCache(const CVString& sRegistryPath, DWORD dwSeed, bool fCompress)
    : m_sCachePath(WithoutTrailingBackslash(sRegistryPath)),
      m_oUser(CVString(u"PrinterDriver")),
      m_fCompress(fCompress)
{
    if (m_sCachePath.IsEmpty())
        QD_THROW(ExceptionDataCacheFailure);
    // The path's units and its terminator.
    ByteBuffer oPath(m_sCachePath);
    oPath.appendNullChar();
    // The value depends on both path and seed, so changing either makes earlier values unreadable.
    // The trailing backslash is already gone, so "A\B" and "A\B\" find the same data.
    m_dwCheckValue = Crc32::GetCrc(oPath.data(), static_cast<DWORD>(oPath.size()), dwSeed);
}

// Tells real hives from printer handles, since one constructor accepts both in the same parameter.
bool DataCache::IsPredefinedHive(HKEY hKey)
{
    return hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE ||
           hKey == HKEY_USERS;
}

DataCache::DataCache(HKEY hHive, const CVString& sRegistryPath, DWORD dwSeed, bool fCompress)
    : m_oUser(CVString(u"PrinterDriver")), m_fCompress(fCompress)
{
    if (IsPredefinedHive(hHive))
    {
        *this = DataCache(sRegistryPath, dwSeed, fCompress);
        // Has to follow the assignment, which replaces `m_oUser` as a whole and would undo a hive
        // set earlier.
        m_oUser.SetHKEY(hHive);
        return;
    }
    // A printer handle with a cache name.
    m_hPrinter = hHive;
    // The handle is a printer here and no hive, so `m_oUser` keeps the hive it was built with.
    InitPrinterCache(nullptr);
    DataCacheInit(hHive, sRegistryPath, dwSeed);
}

void DataCache::InitPrinterCache(HKEY hHive)
{
    if (hHive)
        m_oUser.SetHKEY(hHive);
    m_oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
}

// The typed null selects the overload that takes a hive; null there means that the hive stays as
// it is.
DataCache::DataCache(HANDLE hPrinter, DWORD dwSeed, bool fCompress)
    : DataCache(hPrinter, HKEY(nullptr), dwSeed, fCompress)
{
}

DataCache::DataCache(HANDLE hPrinter, HKEY hHive, DWORD dwSeed, bool fCompress)
    : m_oUser(CVString(u"PrinterDriver")), m_fCompress(fCompress), m_hPrinter(hPrinter)
{
    InitPrinterCache(hHive);
    // Without a cache name the path is left empty, and GenerateNewCRC fills it with the printer's
    // key.
    GenerateNewCRC(hPrinter, dwSeed);
}

DataCache::DataCache(HANDLE hPrinter, HKEY hHive, const CVString& sCacheName, DWORD dwSeed,
                     bool fCompress)
    : m_oUser(CVString(u"PrinterDriver")), m_fCompress(fCompress), m_hPrinter(hPrinter)
{
    InitPrinterCache(hHive);
    DataCacheInit(hPrinter, sCacheName, dwSeed);
}

// Opens the printer just for the duration of `fnInit`. The registry key is derived from the given
// name first, so the initialization finds `m_sPrinterKey` filled and need not ask the handle for
// its name.
template <typename Fn>
void DataCache::WithPrinterByName(const CVString& sPrinterName, Fn fnInit)
{
    if (sPrinterName.IsEmpty())
        QD_THROW(ExceptionDataCacheFailure);
    Printer oPrinter(static_cast<const char16_t*>(sPrinterName), false);  // closed on return
    HANDLE hPrinter = oPrinter.GetPrinterHandle();
    m_sPrinterKey = VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter);
    fnInit(hPrinter);
    m_hPrinter = nullptr;  // the handle dies with the constructor
}

DataCache::DataCache(const CVString& sPrinterName, const CVString& sCacheName, DWORD dwSeed,
                     bool fCompress)
    : m_oUser(CVString(u"PrinterDriver")), m_fCompress(fCompress)
{
    InitPrinterCache(nullptr);
    WithPrinterByName(sPrinterName,
                      [&](HANDLE hPrinter) { DataCacheInit(hPrinter, sCacheName, dwSeed); });
}

DataCache::DataCache(const CVString& sPrinterName, HKEY hHive, DWORD dwSeed, bool fCompress)
    : m_oUser(CVString(u"PrinterDriver")), m_fCompress(fCompress)
{
    InitPrinterCache(hHive);
    WithPrinterByName(sPrinterName, [&](HANDLE hPrinter) { GenerateNewCRC(hPrinter, dwSeed); });
}

DataCache::DataCache(const CVString& sPrinterName, HKEY hHive, const CVString& sCacheName,
                     DWORD dwSeed, bool fCompress)
    : m_oUser(CVString(u"PrinterDriver")), m_fCompress(fCompress)
{
    InitPrinterCache(hHive);
    WithPrinterByName(sPrinterName,
                      [&](HANDLE hPrinter) { DataCacheInit(hPrinter, sCacheName, dwSeed); });
}

// An invalid handle or an unreadable name leaves `m_sPrinterKey` unchanged, without an error;
// callers look for an empty key themselves.
void DataCache::SetRegKeyFromPrinterName(HANDLE hPrinter)
{
    if (!Printer::IsValidHandle(hPrinter))
        return;
    Printer oPrinter(hPrinter);
    CVString sName;
    if (oPrinter.GetPrinterName(sName))
        m_sPrinterKey = VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, hPrinter);
}

// Puts the cache below the printer's key: key K and name "Fonts\" give the path K\Fonts. Printer
// and driver failures leave as the cache's own exception, so callers have one type to catch.
void DataCache::DataCacheInit(HANDLE hPrinter, const CVString& sCacheName, DWORD dwSeed)
{
    if (!Printer::IsValidHandle(hPrinter))
        QD_THROW(ExceptionDataCacheFailure);
    try
    {
        if (m_sPrinterKey.IsEmpty())
            SetRegKeyFromPrinterName(hPrinter);
        if (m_sPrinterKey.IsEmpty())
            QD_THROW(ExceptionDataCacheFailure);
        const CVString sName = WithoutTrailingBackslash(sCacheName);
        if (sName.IsEmpty())
            QD_THROW(ExceptionDataCacheFailure);
        m_sCachePath = m_sPrinterKey + u"\\" + sName;
        // Must come after the path is set, because GenerateNewCRC takes the bare printer key for
        // an empty path.
        GenerateNewCRC(hPrinter, dwSeed);
    }
    catch (const ExceptionPrinterFailure&)
    {
        QD_THROW(ExceptionDataCacheFailure);
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        QD_THROW(ExceptionDataCacheFailure);
    }
}

namespace
{

/// One step of the driver fold: the CRC of the bytes from the running value.
void Fold(DWORD& dwValue, const void* pvData, std::size_t cb)
{
    // Each result is the starting value of the next step, so the order of the folds is part of the
    // check value. Reordering, adding or dropping one makes everything already cached read as
    // absent.
    dwValue = Crc32::GetCrc(cb ? static_cast<const BYTE*>(pvData) : nullptr, static_cast<DWORD>(cb),
                            dwValue);
}

/// A text with its terminating zero character.
void FoldText(DWORD& dwValue, const CVString& s)
{
    // Two bytes for each unit, so "AB" folds 6 bytes. The terminator keeps neighbouring texts
    // apart: "AB", "C" and "A", "BC" give different byte sequences.
    Fold(dwValue, static_cast<const char16_t*>(s),
         (static_cast<std::size_t>(s.GetLength()) + 1) * 2);
}

// Null adds nothing, while an empty text still adds its two-byte terminator.
void FoldPlain(DWORD& dwValue, const WCHAR* psz)
{
    if (psz)
        FoldText(dwValue, CVString(psz));
}

/// The part after the last backslash, lower-cased; nothing when empty.
void FoldFileName(DWORD& dwValue, const WCHAR* psz)
{
    if (!psz || !*psz)
        return;
    CVString s(psz);
    // "C:\Drivers\Unidrv.DLL" folds as "unidrv.dll", so neither the directory nor the case of a
    // driver file affects the check value.
    const int i = s.ReverseFind(u'\\');
    if (i >= 0)
        s = s.Mid(i + 1);
    s.MakeLower();
    FoldText(dwValue, s);
}

/// Each string of a list (ended by an empty one) as its own step.
void FoldList(DWORD& dwValue, const WCHAR* psz, bool fFileNames)
{
    // Each step skips one string and its terminator; the empty string at the end, or a null list,
    // stops the loop.
    for (; psz && *psz; psz += std::char_traits<char16_t>::length(psz) + 1)
    {
        if (fFileNames)
        {
            FoldFileName(dwValue, psz);
        }
        else
        {
            CVString s(psz);
            s.MakeLower();
            FoldText(dwValue, s);
        }
    }
}

/// Month, day and year of a FILETIME (UTC).
void CivilDate(const FILETIME& ft, int& iMonth, int& iDay, int& iYear)
{
    const std::uint64_t uiTicks = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // Whole days since 1601, moved to count from 1970; the time of day is dropped by the division.
    const std::int64_t iDays = static_cast<std::int64_t>(uiTicks / 864000000000ULL) - 134774;
    // Days since 1970-01-01 to the civil date (proleptic Gregorian).
    const std::int64_t z = iDays + 719468;
    // Counting now starts on 1 March of year 0, so a leap day comes last in its year. An era is
    // 400 years, or 146097 days. For 1970-01-01 `z` is 719468, `era` 4 and `doe` 135080.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. In the example this gives `yoe` 369 and then
    // `doy` 306.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0: day 306 gives `mp` 10, which becomes day 1 of month 1.
    const unsigned mp = (5 * doy + 2) / 153;
    iDay = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    iMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the year that began the March before, so they add one: 369 +
    // 1600 + 1 = 1970.
    iYear = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (iMonth <= 2));
}

}  // namespace

// Builds the check value from the seed and the installed driver's description, so that a driver
// update makes old cache values read as absent. It also fills the cache path if none is set yet:
// with the printer's key, or failing that with a name made from the driver.
DWORD DataCache::GenerateNewCRC(HANDLE hPrinter, DWORD dwSeed)
{
    // Set first, so every early way out leaves the plain seed as the check value.
    m_dwCheckValue = dwSeed;
    if (!Printer::IsValidHandle(hPrinter))
        QD_THROW(ExceptionDataCacheFailure);
    try
    {
        if (m_sPrinterKey.IsEmpty())
            SetRegKeyFromPrinterName(hPrinter);
        // A path already set by DataCacheInit stays; only a cache without a name lives directly
        // under the printer's key.
        if (m_sCachePath.IsEmpty())
            m_sCachePath = m_sPrinterKey;
        // The installed driver's description, level 6.
        PrintDriver oDriver;
        const BYTE* pbInfo = oDriver.GetDriverInfo(hPrinter, 6);
        if (!pbInfo)
            return m_dwCheckValue;
        const auto& r = *reinterpret_cast<const platform::DRIVER_INFO_6W*>(pbInfo);
        // Folded in a local copy, so an exception on the way does not leave a half-finished check
        // value in the member.
        DWORD dw = m_dwCheckValue;
        FoldPlain(dw, r.pName);
        FoldPlain(dw, r.pEnvironment);
        // Files count by name only, the texts in the next loop in full and with their case.
        for (const WCHAR* psz :
             {r.pDriverPath, r.pDataFile, r.pConfigFile, r.pHelpFile, r.pMonitorName})
            FoldFileName(dw, psz);
        for (const WCHAR* psz :
             {r.pDefaultDataType, r.pszMfgName, r.pszOEMUrl, r.pszHardwareID, r.pszProvider})
            FoldPlain(dw, psz);
        Fold(dw, &r.ftDriverDate, 8);
        BYTE abVersion[8];
        // Lowest byte first, so the folded version does not depend on the byte order of the
        // machine.
        for (int i = 0; i < 8; ++i)
            abVersion[i] = static_cast<BYTE>(r.dwlDriverVersion >> (8 * i));
        Fold(dw, abVersion, 8);
        FoldList(dw, r.pDependentFiles, true);
        FoldList(dw, r.pszzPreviousNames, false);
        m_dwCheckValue = dw;
        if (m_sCachePath.IsEmpty())
        {
            int iMonth = 0, iDay = 0, iYear = 0;
            CivilDate(r.ftDriverDate, iMonth, iDay, iYear);
            // Reached when the printer's key could not be found. Numbers carry no leading zeros,
            // so a driver "X" dated 5 March 2020 gives X_3_5_2020_V and the version. The path is
            // not part of the check value here.
            m_sCachePath = CVString::Format(
                u"%s_%d_%d_%d_V%s", r.pName ? r.pName : u"", iMonth, iDay, iYear,
                static_cast<const char16_t*>(VelkorUtilities::GetDisplayableFileVersion(
                    static_cast<std::uint64_t>(r.dwlDriverVersion))));
        }
    }
    catch (const ExceptionPrinterFailure&)
    {
    }
    catch (const ExceptionPrintDriverFailure&)
    {
    }
    // Printer and driver exceptions end above instead of reaching the caller. If one came before
    // the folds were finished, this is the seed alone.
    return m_dwCheckValue;
}

DataCache::~DataCache() = default;

void DataCache::SetHKEY(HKEY hHive)
{
    m_oUser.SetHKEY(hHive);
}

bool DataCache::SetCachedValue(const char16_t* pszName, const ByteBuffer& oData, bool /*fUnused*/)
{
    // Empty data is refused because the readers treat an empty result as absent.
    if (oData.empty() || m_sCachePath.IsEmpty() || pszName == nullptr)
        return false;
    ByteBuffer oValue;
    bool fAsItIs = true;
    if (m_fCompress && oData.size() > s_cbCompressAbove)
    {
        CabCompressedBuffer oCompressed;
        oCompressed.Store(oData);
        oValue = oCompressed.GetCompressedBufferState();
        fAsItIs = oValue.size() >= oData.size();  // no room saved: stored as it is
    }
    if (fAsItIs)
        oValue = oData;
    // Bytes stored as they are, which the reader would take for a state and
    // expand, are stored as the state of themselves instead, so that reading
    // expands them back to exactly what was written.
    if (fAsItIs && ReadsAsCompressedState(oData))
    {
        CabCompressedBuffer oWrapped;
        oWrapped.Store(oData);
        oValue = oWrapped.GetCompressedBufferState();
    }
    // Taken before the trailer is appended, so that the checksum covers the payload and not the
    // time stamp.
    const std::size_t cbPayload = oValue.size();
    const FILETIME ftNow = NowAsFileTime();
    // The trailer is 12 bytes: low half of the time, high half, checksum. GetCachedBytesValue
    // reads them at offsets 0, 4 and 8 from the end of the payload.
    AppendLittleEndian(oValue, ftNow.dwLowDateTime);
    AppendLittleEndian(oValue, ftNow.dwHighDateTime);
    AppendLittleEndian(oValue, PayloadCrc(oValue, cbPayload, m_dwCheckValue));
    g_uiWrites.fetch_add(1, std::memory_order_relaxed);
    // A failed write answers false: the caller must not take the value as cached.
    return m_oUser.StoreUserDataBytesInRegistry(m_sCachePath, pszName, false, oValue, true);
}

bool DataCache::SetCachedValue(const char16_t* pszName, bool fValue, bool fUnused)
{
    return SetCachedValue(pszName, ByteBuffer::createFromBoolValue(fValue), fUnused);
}

bool DataCache::SetCachedValue(const char16_t* pszName, LONG lValue, bool fUnused)
{
    return SetCachedValue(pszName, ByteBuffer::createFromLongValue(lValue), fUnused);
}

bool DataCache::SetCachedValue(const char16_t* pszName, const CVString& sValue, bool fUnused)
{
    return SetCachedValue(pszName, ByteBuffer(sValue), fUnused);
}

void DataCache::GetCachedBytesValue(const char16_t* pszName, ByteBuffer& oData,
                                    FILETIME* pftWritten, bool fSpoolersArea)
{
    // Leaves `oData` as it was, so the typed getters pass a new empty buffer and take empty to
    // mean absent.
    if (m_sCachePath.IsEmpty() || pszName == nullptr || !DoesCacheExist(pszName, fSpoolersArea))
        return;
    oData = m_oUser.GetUserDataBytesFromRegistry(m_sCachePath, pszName, ByteBuffer(), true,
                                                 fSpoolersArea);
    // A value too short to hold its trailer was not written here: absent.
    if (oData.size() < s_cbTrailer)
    {
        oData.clear();
        return;
    }
    const std::size_t cbPayload = oData.size() - s_cbTrailer;
    const BYTE* pbTrailer = oData.data() + cbPayload;
    // Filled in before the checksum is compared, so a time can come back together with empty data.
    if (pftWritten != nullptr)
        *pftWritten = FILETIME{ReadLittleEndian(pbTrailer), ReadLittleEndian(pbTrailer + 4)};
    const DWORD dwStoredCrc = ReadLittleEndian(pbTrailer + 8);
    oData.resize(cbPayload);
    // A match proves the bytes intact and written under the same check value; only then are they
    // expanded. The result of the expansion is not needed, since a payload stored as it is simply
    // is no compressed state.
    if (PayloadCrc(oData, cbPayload, m_dwCheckValue) == dwStoredCrc)
        CabCompressedBuffer::TryToUncompressStateData(oData);
    else
        oData.clear();
}

bool DataCache::GetCachedBoolValue(const char16_t* pszName, bool fDefault, FILETIME* pftWritten)
{
    ByteBuffer oData;
    GetCachedBytesValue(pszName, oData, pftWritten, false);
    // An absent or rejected value gives the default; otherwise the first byte decides.
    return oData.empty() ? fDefault : oData[0] != 0;
}

LONG DataCache::GetCachedLongValue(const char16_t* pszName, LONG lDefault, FILETIME* pftWritten)
{
    ByteBuffer oData;
    GetCachedBytesValue(pszName, oData, pftWritten, false);
    // A payload too short for a number reads as absent, like a damaged one:
    // the cache never hands its readers an exception.
    return oData.size() < sizeof(LONG) ? lDefault : oData.getAsLongValue();
}

CVString DataCache::GetCachedStringValue(const char16_t* pszName, const CVString& sDefault,
                                         FILETIME* pftWritten)
{
    ByteBuffer oData;
    GetCachedBytesValue(pszName, oData, pftWritten, false);
    return oData.empty() ? sDefault : oData.getAsStringValue();
}

bool DataCache::DoesCacheExist(const char16_t* pszName, bool fSpoolersArea)
{
    if (m_sCachePath.IsEmpty() || pszName == nullptr)
        return false;
    return m_oUser.DoesUserDataExistInRegistry(m_sCachePath, pszName, true, fSpoolersArea);
}

void DataCache::DeleteCache(const char16_t* pszName, bool fDeleteKey)
{
    if (m_sCachePath.IsEmpty() || pszName == nullptr)
        return;
    // One call counts once, even when the key is deleted too.
    g_uiWrites.fetch_add(1, std::memory_order_relaxed);
    m_oUser.DeleteUserDataInRegistry(m_sCachePath, pszName, true);
    if (fDeleteKey)
        m_oUser.DeleteUserKeyInRegistry(m_sCachePath, true);
}

// Two equal readings mean that no write or deletion was counted between them. Calls refused for a
// missing name, path or data do not count.
std::uint64_t DataCache::GetWriteCount()
{
    return g_uiWrites.load(std::memory_order_relaxed);
}
