// Cabinet files on disk (MSZIP, LZX and Quantum folders), read through
// libmspack: the files in a cabinet are offered one by one to a visitor,
// which decides where each goes. Every entry's name is checked before
// anything is extracted.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{

/// One file of a cabinet, as its entry describes it.
struct CabinetFileEntry
{
    std::string sName;         ///< the stored name's bytes (UTF-8 when fUtf8Name, else ANSI)
    bool fUtf8Name = false;    ///< attribute 0x80 was set
    std::uint32_t cbFile = 0;  ///< uncompressed length
    std::uint16_t wDate = 0;   ///< DOS date
    std::uint16_t wTime = 0;   ///< DOS time
    std::uint16_t wAttributes = 0;
};

/// What a visitor wants done with one entry.
enum CabinetFileActionEnum : int
{
    kCabinetFileStop = 0,     ///< end the walk (with the visitor's code)
    kCabinetFileExtract = 1,  ///< write the entry to the target the visitor named
    kCabinetFileSkip = 2,     ///< go on with the next entry
};

/// Receives the entries of a cabinet in their stored order.
class ICabinetFileVisitor
{
public:
    virtual ~ICabinetFileVisitor() = default;

    /// Decides for `oEntry`. To extract it, put the Windows-form path of the
    /// target file into `sTarget` (its folder must exist) and answer
    /// kCabinetFileExtract. To stop, answer kCabinetFileStop and put the code
    /// that the walk is to return into `lStopStatus` (ERROR_SUCCESS for a
    /// walk that simply has what it wanted).
    virtual CabinetFileActionEnum OnFile(const CabinetFileEntry& oEntry, std::u16string& sTarget,
                                         LSTATUS& lStopStatus) = 0;

    /// `oEntry` has been written to `sTarget`.
    virtual void OnFileExtracted(const CabinetFileEntry& oEntry, std::u16string_view sTarget) = 0;
};

/// The longest target path, in UTF-16 units, that an entry may be written to:
/// the Windows limit of 260 less the terminating zero. A longer one fails.
inline constexpr std::size_t kMaxCabinetTargetPath = 259;

/// Walks the cabinet file `sCabinetPath` (Windows form). Before any entry is
/// offered, every entry's name is checked: a name that is empty, begins with
/// a separator ("\" or "/"), holds a ".." component or a colon (a drive or
/// stream part) makes the walk fail with ERROR_INVALID_NAME and nothing is
/// extracted. Returns ERROR_SUCCESS after the last entry or a stop with
/// ERROR_SUCCESS; the visitor's code after another stop;
/// ERROR_FILENAME_EXCED_RANGE for a target longer than kMaxCabinetTargetPath
/// (the entry is not written); the path mapping's codes (MapWindowsPath) for
/// the cabinet or a target; ERROR_FILE_NOT_FOUND for a missing cabinet;
/// ERROR_INVALID_DATA for a damaged cabinet or entry; ERROR_WRITE_FAULT when a
/// target cannot be written; ERROR_NOT_ENOUGH_MEMORY. Never throws.
QDPLATFORM_API LSTATUS IterateCabinetFile(std::u16string_view sCabinetPath,
                                          ICabinetFileVisitor& oVisitor);

/// Whether `sName`, an entry's name, may be written below a destination
/// folder: the check that IterateCabinetFile makes of every entry.
QDPLATFORM_API bool IsSafeCabinetEntryName(std::string_view sName);

}  // namespace platform
