// DataCache: answers and documents that are expensive to obtain, kept as
// binary registry values with a trailer that dates and checks them.
//
// Stored value (REG_BINARY), all numbers little-endian:
//   offset 0      n bytes  payload: the caller's bytes, or their compressed-buffer
//                          state when that is shorter (only for n > 256 with
//                          compression on)
//   offset n      u32      time of the write, FILETIME low part (UTC)
//   offset n + 4  u32      time of the write, FILETIME high part
//   offset n + 8  u32      CRC-32 of the n payload bytes, started from the
//                          cache's check value (Crc32::GetCrc)
#pragma once

#include "environment/user.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// One cache in the per-user data area: the values of a registry path below
/// "Software\Velkor\PrinterDriver\V5.0\" of the hive that the calling context
/// uses (or the hive given). Every value carries the time of its write and a
/// CRC from the cache's check value, which is derived from the path and the
/// caller's seed: a value written under another path or seed, or damaged,
/// reads as an empty payload, never as an exception. Large payloads are stored
/// compressed when that saves room. There is no expiry by age; callers that
/// care read the time of the write.
///
/// The object holds no open key: every call goes to the registry anew. No
/// locks: two writers of one value overwrite each other, the last one wins,
/// and each value is checked as a whole. The constructors throw
/// `ExceptionDataCacheFailure` for an empty path; registry failures while
/// reading, checking and deleting never escape.
class QDSUPPORT_API DataCache
{
public:
    /// A cache of the registry path (a trailing backslash dropped) on the hive
    /// that the calling context uses; the check value is the CRC of the path's
    /// UTF-16LE units and its terminator, started from dwSeed.
    DataCache(const CVString& sRegistryPath, DWORD dwSeed, bool fCompress);
    /// The same on the hive hHive, when hHive is one of the predefined roots
    /// (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, ...). Any other handle is a
    /// printer handle, and sRegistryPath then names a cache of that printer
    /// (the printer-handle form with a cache name below): handles and hives
    /// share one type here, and the predefined roots are never printer handles.
    DataCache(HKEY hHive, const CVString& sRegistryPath, DWORD dwSeed, bool fCompress);

    // Printer caches live in the current user's low-integrity area of
    // HKEY_LOCAL_MACHINE, under the printer's key (and the cache name). Their
    // check value is derived from the printer's driver (GenerateNewCRC), so a
    // value written under another driver reads as absent. The hive given to
    // the forms with an HKEY only becomes the configured hive, which the
    // low-integrity mode does not use. An invalid handle (null or
    // INVALID_HANDLE_VALUE), an empty printer name or cache name, or a
    // printer key that cannot be found throws `ExceptionDataCacheFailure`;
    // the name forms pass on the `ExceptionPrinterFailure` of a printer that
    // cannot be opened (it is open only while the constructor runs).
    DataCache(HANDLE hPrinter, DWORD dwSeed, bool fCompress);
    // (HANDLE hPrinter, const CVString& sCacheName, DWORD dwSeed, bool fCompress) is
    // the hive form above with a printer handle.
    DataCache(HANDLE hPrinter, HKEY hHive, DWORD dwSeed, bool fCompress);
    DataCache(HANDLE hPrinter, HKEY hHive, const CVString& sCacheName, DWORD dwSeed,
              bool fCompress);
    DataCache(const CVString& sPrinterName, const CVString& sCacheName, DWORD dwSeed,
              bool fCompress);
    DataCache(const CVString& sPrinterName, HKEY hHive, DWORD dwSeed, bool fCompress);
    DataCache(const CVString& sPrinterName, HKEY hHive, const CVString& sCacheName, DWORD dwSeed,
              bool fCompress);
    virtual ~DataCache();
    DataCache(const DataCache&) = default;
    DataCache& operator=(const DataCache&) = default;

    /// Does nothing.
    virtual void Dump() const {}

    /// The start value of every payload CRC.
    DWORD GetCurrentCRC() const { return m_dwCheckValue; }
    /// Derives the check value of a printer cache from the seed and the
    /// printer's driver (its name, environment, files, texts, date, version,
    /// dependent files and previous names, folded in that order), stores and
    /// answers it; the seed alone when the driver cannot be read. Sets the
    /// printer key and an empty cache path from the printer on the way.
    /// Throws `ExceptionDataCacheFailure` for an invalid handle.
    DWORD GenerateNewCRC(HANDLE hPrinter, DWORD dwSeed);
    /// The printer key from the printer's name; nothing for an invalid handle.
    void SetRegKeyFromPrinterName(HANDLE hPrinter);
    /// The cache's path inside the user data area.
    const CVString& GetCachePath() const { return m_sCachePath; }
    /// The hive of every access from now on (the low-integrity mode unchanged).
    void SetHKEY(HKEY hHive);

    /// Stores the bytes with the trailer under pszName. False, nothing stored,
    /// for empty data, an empty cache path or a null name, and when the
    /// registry write fails. The last bool has no effect.
    bool SetCachedValue(const char16_t* pszName, const ByteBuffer& oData, bool fUnused = false);
    /// One byte, 1 or 0.
    bool SetCachedValue(const char16_t* pszName, bool fValue, bool fUnused);
    /// Four bytes, little-endian.
    bool SetCachedValue(const char16_t* pszName, LONG lValue, bool fUnused);
    /// The UTF-16LE units without terminator (an empty text stores nothing).
    bool SetCachedValue(const char16_t* pszName, const CVString& sValue, bool fUnused);

    /// Reads the payload of pszName into oData: the bytes as written when the
    /// CRC matches, empty when it does not or the value is too short to hold a
    /// trailer. The time of the write goes to *pftWritten (when given and the
    /// value holds a trailer), also when the CRC does not match. When the value
    /// does not exist (or the path is empty, or the name null) oData is left
    /// unchanged. fSpoolersArea reads the spooler's low-integrity area.
    void GetCachedBytesValue(const char16_t* pszName, ByteBuffer& oData, FILETIME* pftWritten,
                             bool fSpoolersArea = false);
    /// The payload as a bool (its first byte not 0), an i32 (its first four
    /// bytes) or a UTF-16LE text; the default for an empty payload.
    bool GetCachedBoolValue(const char16_t* pszName, bool fDefault, FILETIME* pftWritten);
    LONG GetCachedLongValue(const char16_t* pszName, LONG lDefault, FILETIME* pftWritten);
    CVString GetCachedStringValue(const char16_t* pszName, const CVString& sDefault,
                                  FILETIME* pftWritten);

    /// Whether the value exists; false for an empty path or a null name.
    bool DoesCacheExist(const char16_t* pszName, bool fSpoolersArea);
    /// Removes the value and, with fDeleteKey, then the cache's key when it has
    /// no subkeys. Failures are swallowed.
    void DeleteCache(const char16_t* pszName, bool fDeleteKey);

    /// How many stores and removals of cache values this process has made:
    /// an answer derived from what the caches held is current while the
    /// count is the one it was derived under.
    static std::uint64_t GetWriteCount();

    /// Bytes of the trailer.
    static constexpr DWORD s_cbTrailer = 12;
    /// Payloads longer than this may be stored compressed.
    static constexpr DWORD s_cbCompressAbove = 256;

private:
    /// The cache path "<printer key>\<cache name>" and the check value.
    void DataCacheInit(HANDLE hPrinter, const CVString& sCacheName, DWORD dwSeed);
    /// Whether the handle is one of the predefined registry roots.
    static bool IsPredefinedHive(HKEY hKey);
    /// The printer forms' common start: the low-integrity area of the hive.
    void InitPrinterCache(HKEY hHive);
    /// Opens the printer by name for the constructor and runs fnInit with it.
    template <typename Fn>
    void WithPrinterByName(const CVString& sPrinterName, Fn fnInit);

    DWORD m_dwCheckValue = 0;     ///< start value of every payload CRC
    CVString m_sCachePath;        ///< the cache's path inside the user data area
    User m_oUser;                 ///< decides the hive and the base path
    CVString m_sPrinterKey;       ///< the printer's name as a key name (printer caches)
    bool m_fCompress = false;     ///< payloads above 256 bytes may be compressed
    HANDLE m_hPrinter = nullptr;  ///< not owned (printer caches)
};
