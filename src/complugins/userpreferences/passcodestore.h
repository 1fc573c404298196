// The passcode store: the secure-print and saved-job passcodes that a user
// typed, kept enciphered per user so that the driver can fill them in again,
// and the rules (length, characters) a passcode must keep per job type.
//
// Registry values, in the user's per-user driver data (the versioned
// "PrinterDriver" path of the User facade, in the user's hive):
//   "UserPreferenceVerticalFeature"  "PasscodeManagement"  REG_DWORD  0 single,
//                                    1 multiple; absent: undecided
//                                    "PasscodeDatabase"    REG_BINARY the entries
//                                    "PasscodeNextAvailableIndex" REG_DWORD the
//                                    index of the next multiple entry (1)
//                                    "PasscodeTime"        REG_BINARY 8 bytes, the
//                                    FILETIME (UTC, 100 ns units since 1601) of
//                                    the last time-stamped save
//                                    "PasscodeCo" ... "SavedJobPasscodeTullis"
//                                    legacy passcodes, read, never written
//   the printer's own key            "PasscodeDatabaseIndex" REG_DWORD the index
//                                    of the entry this printer uses (-1)
//
// "PasscodeDatabase", little-endian, no header and no gaps:
//   offset 0   u32   entry count N
//   offset 4         N entries, each:
//                    u32  index (0 the single entry, 1 and up multiple ones)
//                    u16  L1, byte length of the name
//                    L1   name, UTF-16LE, no terminator
//                    u16  L2, byte length of the enciphered passcode
//                    L2   the passcode as DataEncrypter::EncryptString gave it
// A count or a length that runs past the end of the value makes the whole
// value unreadable: the reader keeps no entry of it.
//
// Passcodes are secrets: nothing here traces or logs one, clear or
// enciphered; dumps show lengths only. A blob that does not decipher (another
// user's, damaged, or from another machine) counts as absent.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <optional>
#include <vector>

class FeatureServices;
class IWorkflowLibraryObject;

/// The feature numbers that name a job type of the rules and the store.
namespace PasscodeJobType
{
inline constexpr std::int32_t kJobPassword = 638;             ///< secure print
inline constexpr std::int32_t kSavePassword = 640;            ///< saved job
inline constexpr std::int32_t kSecurePrintUiPasscode = 2055;  ///< secure print
inline constexpr std::int32_t kSaveUiPasscode = 2318;         ///< saved job
}  // namespace PasscodeJobType

/// The passcode rules of one printer. Owns nothing: whoever makes it keeps the
/// feature services and the library object alive while it is used.
struct QDUI_API PasscodeRules
{
    FeatureServices* poFeatures = nullptr;
    IWorkflowLibraryObject* poLibrary = nullptr;
    HANDLE hPrinter = nullptr;

    /// `found` says whether the rule came from the library or the data model;
    /// a rule not found is not applied by IsPasscodeValid.
    int GetMinimumPasscodeLength(std::int32_t iJobType, bool& fFound) const;
    int GetMaximumPasscodeLength(std::int32_t iJobType, bool& fFound) const;
    CVString GetAllowedPasscodeCharacters(std::int32_t iJobType, bool& fFound) const;
    bool IsPasscodeValid(std::int32_t iJobType, const CVString& sPasscode) const;

    /// 1 for the secure-print type, 2 for the saved-job type, 0 for others.
    static int KindOf(std::int32_t iJobType);
};

/// One remembered passcode.
struct PasscodeRecord
{
    std::uint32_t uiIndex = 0;
    CVString sName;
    ByteBuffer oPasscode;  ///< enciphered
};

/// The store of one printer for the calling user. Everything is read once at
/// construction; other processes' later saves are seen by a new store. One
/// thread at a time.
class QDUI_API PasscodeStore
{
public:
    enum ManagementStateEnum : std::uint32_t
    {
        STATE_NONE_FOUND = 1,
        STATE_UNDECIDED = 2,
        STATE_SINGLE = 3,
        STATE_MULTIPLE = 4,
    };

    /// The printer name through the handle (from the data model's
    /// `vdrv-printer-name` when the handle gives none); no library.
    PasscodeStore(FeatureServices& oFeatures, HANDLE hPrinter);
    /// The printer name through the handle; no feature services.
    PasscodeStore(IWorkflowLibraryObject* poLibrary, HANDLE hPrinter);
    /// Its feature services when set, else its library and handle.
    explicit PasscodeStore(const PasscodeRules& oRules);
    ~PasscodeStore();
    PasscodeStore(const PasscodeStore&) = delete;
    PasscodeStore& operator=(const PasscodeStore&) = delete;

    CVString GetJobPasscode(std::int32_t iControllerFamily);
    CVString GetSavedJobPasscode(std::int32_t iControllerFamily);
    /// The remembered clear passcode that the rules accept, or empty.
    CVString GetPasscode(std::int32_t iJobType, std::int32_t iControllerFamily);
    /// Adds or replaces an entry and writes everything back (failures are
    /// swallowed); mode 0 is the current state.
    void StorePasscode(const CVString& sName, const ByteBuffer& oEnciphered, std::uint32_t uiMode,
                       std::int32_t iJobType, bool fStampTime);
    /// The FILETIME of the last time-stamped save, 0 when none.
    std::uint64_t GetPasscodeTime() const;

    std::uint32_t GetManagementState() const { return m_uiState; }
    std::int32_t GetCurrentIndex() const { return m_iCurrentIndex; }
    const std::vector<PasscodeRecord>& GetEntries() const { return m_voEntries; }
    const CVString& GetPrinterName() const { return m_sPrinterName; }

    /// The name of an entry: the name itself, else text 2366 and the index.
    static CVString MakeEntryName(const CVString& sName, std::uint32_t uiIndex);
    /// The "PasscodeDatabase" value of the entries.
    static ByteBuffer EncodeDatabase(const std::vector<PasscodeRecord>& voEntries);
    /// The entries of a value; nothing when the value is not whole.
    static std::optional<std::vector<PasscodeRecord>> DecodeDatabase(const ByteBuffer& oValue);
    /// The legacy value names of a controller family: saved-job value (empty
    /// when none) and the value read otherwise; both empty for other families.
    static std::pair<CVString, CVString> LegacyValueNames(std::int32_t iControllerFamily);
    /// Now as a FILETIME: 100 ns units since 1601-01-01 UTC.
    static std::uint64_t CurrentFileTime();

    static constexpr const char16_t* kKey = u"UserPreferenceVerticalFeature";

private:
    void Load();
    void ReadDatabase();
    void WriteDatabase() const;
    CVString PrinterKey() const;
    /// The clear passcode of an entry, empty when it does not decipher.
    static CVString Decipher(const ByteBuffer& oEnciphered);

    FeatureServices* m_poFeatures = nullptr;
    IWorkflowLibraryObject* m_poLibrary = nullptr;
    HANDLE m_hPrinter = nullptr;
    PasscodeRules m_oRules;
    CVString m_sPrinterName;
    std::uint32_t m_uiState = STATE_UNDECIDED;
    std::int32_t m_iCurrentIndex = -1;
    std::vector<PasscodeRecord> m_voEntries;
};
