// PrintDriver: what the printer driver installed for a printer is (type, page
// description languages, colour, inbox mode, print processor, language,
// version, folder), its installation state and the names of the driver
// package's files.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <string_view>
#include <vector>

/// Created on the caller's stack for each question. The capability bits it
/// learns accumulate in the object and are shared between objects through a
/// process-wide cache keyed by driver name (the colour bits excepted). One
/// object is used by one thread at a time; the cache and the cached driver
/// directory are locked.
///
/// Every operation that takes a printer handle has a twin that takes a
/// printer name and opens a temporary `Printer` for it. Failures are
/// `ExceptionPrintDriverFailure` with an empty message; the capability
/// queries swallow the failures named with them and answer default bits; an
/// installation-state query never throws.
class QDSUPPORT_API PrintDriver
{
public:
    /// The capability word; bits 48-63 hold the language once bit 47 says it
    /// is known. Stored in the process's cache only; the masks are the ones
    /// callers ask with.
    enum DriverCapabilityBits : std::uint64_t
    {
        DRIVER_TYPE_UNIDRV = 0x1,
        DRIVER_TYPE_PSCRIPT5 = 0x2,
        DRIVER_TYPE_XPS_PS5UI = 0x4,
        DRIVER_TYPE_XPS_UNIDRVUI = 0x8,
        DRIVER_CORE_VERSION_1296 = 0x10,
        DRIVER_CORE_VERSION_5253 = 0x20,
        PDL_PCLXL = 0x40,
        PDL_HPGL2 = 0x80,
        PDL_RASTER = 0x100,
        PDL_POSTSCRIPT = 0x200,
        PDL_XPS = 0x400,
        PDL_PDF = 0x80000,
        COLOR_DRIVER = 0x800,
        MONOCHROME_DRIVER = 0x1000,
        NOT_INBOX_MODE = 0x2000,
        INBOX_MODE = 0x4000,
        PRINT_PROCESSOR_NOT_INSTALLED = 0x8000,
        PRINT_PROCESSOR_INSTALLED = 0x10000,
        LANGUAGE_KNOWN = 0x0000800000000000ull,
    };
    static constexpr std::uint64_t s_ullDriverTypeMask = 0xF;
    static constexpr std::uint64_t s_ullPdlMask = 0x807C0;
    static constexpr std::uint64_t s_ullColorMask = 0x1800;
    static constexpr std::uint64_t s_ullInboxMask = 0x6000;
    static constexpr std::uint64_t s_ullPrintProcessorMask = 0x18000;

    /// The phases of a driver's installation, stored as text in printer data
    /// ("No", "Phase1Started", "Phase1Done", "Phase2ADone", "Phase2BDone",
    /// "yes"); never renumber.
    enum InstallationStateEnum : WORD
    {
        INSTALLATION_NOT_DONE = 1,
        INSTALLATION_PHASE1_STARTED = 2,
        INSTALLATION_PHASE1_DONE = 4,
        INSTALLATION_PHASE2A_DONE = 8,
        INSTALLATION_PHASE2B_DONE = 16,
        INSTALLATION_COMPLETED = 32,
    };

    /// The files GetDriverFiles names (see there); never renumber.
    enum FileType : std::int32_t
    {
        FILE_DATA = 0,
        FILE_COMMAND_LANGUAGE = 1,
        FILE_PAGE_SCRIPT = 2,
        FILE_COMMAND_LANGUAGE_2 = 3,
        FILE_BITMAP_OUTPUT = 4,
        FILE_UI_PLUGIN = 5,
        FILE_CORE = 6,
        FILE_SCREENS = 7,
        FILE_WORKFLOW = 8,
        FILE_WORKFLOW_A = 9,
        FILE_WORKFLOW_B = 10,
        FILE_OVERLAY = 11,
        FILE_LINK = 12,
        FILE_TWO_WAY = 13,
        FILE_SPOOLER_TOOL = 14,
        FILE_TRACKER = 15,
        FILE_PRINT_PROCESSOR = 16,
        FILE_OUTPUT_CORE = 17,
        FILE_FAX_SETUP_2 = 18,
        FILE_BOOK_EDITOR = 19,
        FILE_PHONEBOOK = 20,
        FILE_FAX_SETUP_1 = 21,
        FILE_BOOK_EDITOR_1 = 22,
        FILE_INI = 23,
        FILE_CFG = 24,
        FILE_BINARY_DATA = 25,
        FILE_PRODUCT_LIBRARY = 26,
        FILE_PRODUCT_CABINET = 27,
        FILE_LANGUAGE_CABINET = 28,
        FILE_DTD_CABINET = 29,
        FILE_JAR_CABINET = 30,
        FILE_DEVICE_QUERY_CLASS_PATH = 31,
        FILE_CONFIGURATION = 32,
        FILE_FIXED_PAGE = 33,
    };

    /// The main class of the device-query tool in the FILE_DEVICE_QUERY_CLASS_PATH text.
    static constexpr const char16_t* s_pszDeviceQueryMainClass = u"DeviceQueryTool";

    PrintDriver() = default;
    /// Frees the held driver information.
    virtual ~PrintDriver();
    PrintDriver(const PrintDriver&) = delete;
    PrintDriver& operator=(const PrintDriver&) = delete;

    // ---- capabilities ---------------------------------------------------------

    /// The capability bits within `ullMask` (one of the four masks; 0 for any
    /// other), from this object, the process's cache, or printer data and
    /// driver information. Throws for a null or invalid handle.
    std::uint64_t GetDriverCapability(HANDLE hPrinter, std::uint64_t ullMask);
    std::uint64_t GetDriverCapability(const CVString& sPrinterName, std::uint64_t ullMask);
    /// Asks the four masks (type, PDL, colour, inbox) and answers every bit learnt.
    std::uint64_t GetCapabilities(HANDLE hPrinter);
    /// The driver type from "vBaseDriverCaps" or the level-2 driver files.
    std::uint64_t GetBaseDriverTypeFromDriverInfo2(HANDLE hPrinter);
    /// Whether the driver's own print processor is installed ("vPrintProc").
    std::uint64_t GetPrintProcessorInstalledFromHandle(HANDLE hPrinter);
    std::uint64_t GetPrintProcessorInstalledFromName(const CVString& sPrinterName);
    /// A colour driver from version 6.0 on whose dependent files hold
    /// "qdcolormap.dll".
    bool IsWcsSupported(HANDLE hPrinter);
    /// Every bit learnt so far.
    std::uint64_t GetLearntCapabilities() const { return m_ullCapabilities; }

    // ---- driver information ----------------------------------------------------

    /// The driver information record of the level (DRIVER_INFO_1W ... _6W),
    /// owned by the object until the next call or its end. Throws for a bad
    /// handle or a failing query.
    BYTE* GetDriverInfo(HANDLE hPrinter, DWORD dwLevel);
    BYTE* GetDriverInfoPtr() { return m_vbDriverInfo.empty() ? nullptr : m_vbDriverInfo.data(); }
    DWORD GetDriverInfoSize() const { return static_cast<DWORD>(m_vbDriverInfo.size()); }
    DWORD GetDriverInfoLevel() const { return m_dwDriverInfoLevel; }
    /// The driver's name; empty when it cannot be had.
    CVString GetDriverName(HANDLE hPrinter);
    CVString GetDriverName(const CVString& sPrinterName);
    /// The folder of the driver file (the text before its last backslash).
    CVString GetDriverPathFromHandle(HANDLE hPrinter);
    CVString GetDriverPathFromName(const CVString& sPrinterName);
    /// The driver directory of the server (blank: this machine, cached) + "\3".
    static CVString GetPrinterDriverDirectoryRoot(const CVString& sServerName);
    /// That root + "\Velkor".
    static CVString GetVelkorDriverDataFilePath(const CVString& sServerName);
    static CVString GetVelkorDriverDataFilePathFromHandle(HANDLE hPrinter);
    /// The language of the driver's text library (0 when unknown).
    std::uint64_t GetDriverLanguage(HANDLE hPrinter);
    /// The English name of that language; "Unknown" when it has none.
    CVString GetDriverLanguageString(HANDLE hPrinter);
    /// The English name of a language identifier; "Unknown" when it has none.
    static CVString GetEnglishLanguageName(WORD wLanguage);
    /// The build's version text.
    static CVString GetDisplayableDriverVersion();
    /// The version of the UI plug-in library of the printer's driver.
    CVString GetDisplayableDriverVersion(HANDLE hPrinter);

    // ---- driver printer data ---------------------------------------------------

    /// A REG_SZ value of the key, else empty.
    static CVString GetDeviceFeatureValueStringEx(HANDLE hPrinter, const CVString& sKey,
                                                  const CVString& sValue);
    /// The non-empty strings of a REG_MULTI_SZ value, else none.
    static std::vector<CVString> GetDeviceFeatureValueStringsEx(HANDLE hPrinter,
                                                                const CVString& sKey,
                                                                const CVString& sValue);
    /// The number of a REG_DWORD value, else 0.
    static DWORD GetDeviceFeatureValueDWORDEx(HANDLE hPrinter, const CVString& sKey,
                                              const CVString& sValue);
    /// True when that number is 0 (so also for a missing value).
    static bool GetDeviceFeatureValueBOOLEx(HANDLE hPrinter, const CVString& sKey,
                                            const CVString& sValue);
    /// The same under "PrinterDriverData".
    static CVString GetDeviceFeatureValueString(HANDLE hPrinter, const CVString& sValue);
    /// The name form answers an empty text when the printer cannot be opened.
    static CVString GetDeviceFeatureValueString(const CVString& sPrinterName,
                                                const CVString& sValue);
    static std::vector<CVString> GetDeviceFeatureValueStrings(HANDLE hPrinter,
                                                              const CVString& sValue);
    static DWORD GetDeviceFeatureValueDWORD(HANDLE hPrinter, const CVString& sValue);
    static bool GetDeviceFeatureValueBOOL(HANDLE hPrinter, const CVString& sValue);

    // ---- installation state and files --------------------------------------------

    /// Writes the state's text ("No" for any value not in the enumeration),
    /// as the spooler itself; the result carries no information.
    static int SetInstallationState(HANDLE hPrinter, WORD wState);
    /// The state of the printer's driver; 1 on any failure.
    static WORD GetInstallationStateFromHandle(HANDLE hPrinter);
    /// The state a stored text stands for (lower-cased, first match wins).
    static WORD GetInstallationStateFromText(const CVString& sText);
    /// Whether an installation of the printer runs in another thread or
    /// process, that is whether its `InstallationLock` is held there; false
    /// when the lock cannot be made.
    static bool IsInstallationRunning(std::u16string_view sPrinterName);
    static bool IsInstallationRunning(HANDLE hPrinter);
    /// The state of the printer's driver, read again after each of at most
    /// `cWaits` sleeps of `iMilliseconds` while the first phase has started
    /// and an installation of the printer runs: a state that no running
    /// installation will move is answered at once.
    static WORD WaitWhileFirstPhaseRuns(HANDLE hPrinter, int cWaits, int iMilliseconds);

    /// Held while a printer's installation runs: the print system's adding
    /// of the printer and the driver's initialisation phases. A mutex of the
    /// machine named after the printer (names compare without regard to
    /// case), so every process sees it; it is given up when the holder ends,
    /// however it ends, and the holding thread may take it again. Throws
    /// nothing: a lock that cannot be made is not held.
    class QDSUPPORT_API InstallationLock final
    {
    public:
        /// Waits up to `dwMilliseconds` (INFINITE never runs out) for it.
        explicit InstallationLock(std::u16string_view sPrinterName,
                                  DWORD dwMilliseconds = INFINITE);
        InstallationLock(const InstallationLock&) = delete;
        InstallationLock& operator=(const InstallationLock&) = delete;
        ~InstallationLock();
        /// Whether this object holds the lock.
        bool IsHeld() const { return m_fOwned; }
        /// Whether the lock could be made (and so is held, or held elsewhere).
        bool IsMade() const { return m_hMutex != nullptr; }

    private:
        HANDLE m_hMutex;
        bool m_fOwned = false;
    };
    /// Whether the product cabinet was unpacked; false on any failure.
    static bool HasProductCabBeenExtracted(HANDLE hPrinter);
    /// The full path (or text) of a file of the driver package.
    CVString GetDriverFiles(HANDLE hPrinter, FileType eType, const CVString& sText);
    CVString GetDriverFiles(const CVString& sPrinterName, FileType eType);
    /// The product cabinet's file name and last-write time (a time with a high
    /// part and a zero low part gets low part 1); false for null arguments or
    /// a cabinet whose time cannot be read.
    bool GetProductDataCabFileNameAndFileTime(HANDLE hPrinter, CVString& sName, FILETIME* pftTime);
    /// The non-empty dependent files, without folder, lower-cased, in order.
    std::vector<CVString> GetDriverDependentFiles(HANDLE hPrinter);
    /// The product's id in the driver's file names (from the data file's name).
    CVString GetProductUniqueIdUsedInTheDriverFilenames(HANDLE hPrinter);
    /// Not supported: always throw.
    void BackupDriverStore(HANDLE hPrinter);
    void BackupDriverStore(const CVString& sPrinterName);
    void RestoreDriverStore(HANDLE hPrinter);
    void RestoreDriverStore(const CVString& sPrinterName);
    /// The installed drivers of the level; false (buffer emptied, count 0) on failure.
    static bool EnumeratePrinterDrivers(DWORD dwLevel, ByteBuffer& oBuffer, DWORD* pdwCount,
                                        const char16_t* pszEnvironment);
    /// Installs a driver through the system's printer set-up library; false
    /// when it is missing or the system is not one it knows.
    static bool AddPrintDriver(const CVString& sModel, const CVString& sInfFolder,
                               const CVString& sInfFileName);

private:
    std::uint64_t GetPDLTypeFromHandle(HANDLE hPrinter);
    std::uint64_t GetColorModeFromHandle(HANDLE hPrinter);
    std::uint64_t GetInboxModeFromHandle(HANDLE hPrinter);
    /// The dependent files of level-3 information, in order, as given.
    std::vector<CVString> DependentFiles(HANDLE hPrinter);
    /// The data file of level-3 information.
    CVString DataFile(HANDLE hPrinter);

    std::uint64_t m_ullCapabilities = 0;     ///< every bit learnt so far
    DWORD m_dwDriverInfoLevel = 0xFFFFFFFF;  ///< the level fetched last; none
    std::vector<BYTE> m_vbDriverInfo;        ///< the record fetched last
};
