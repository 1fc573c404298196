// CCabFileMpt: unpacks cabinet files that lie on disk (MSZIP, LZX and Quantum
// folders) into a folder, deciding file by file whether an existing target
// stays or is replaced.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

/// What to do when a target file exists.
enum CabOverwriteEnum : int
{
    kCabOverwriteNever = 0,           ///< keep it; the entry is skipped
    kCabOverwriteUnlessSameTime = 1,  ///< (and any value but 0 and 2) keep it when the minute
                                      ///< and second of its last write equal the entry's
    kCabOverwriteAlways = 2,          ///< replace it
};

/// Result codes (the caller's out value).
inline constexpr int kCabResultExtracted = 0;              ///< the last entry handled was extracted
inline constexpr int kCabResultCreateFolderFailed = 5501;  ///< a target's folder could not be made
inline constexpr int kCabResultNoMatchingFile = 5502;  ///< single-file extraction found no entry
inline constexpr int kCabResultKeptSameTime = 5503;    ///< an existing target was kept
inline constexpr int kCabResultUnused = 5504;          ///< never produced; counts as failure

/// Unpacks cabinets through the platform's cabinet-file reader, which checks
/// every entry's name before anything is written: an entry with a ".."
/// component, a leading separator or a drive or stream part fails the whole
/// call (result ERROR_INVALID_NAME). A destination longer than 129 characters
/// or a target longer than 259 fails (ERROR_FILENAME_EXCED_RANGE) instead of
/// being cut. Each file is written to a temporary file beside its target and
/// renamed over it once complete. No state between calls.
class QDSUPPORT_API CCabFileMpt
{
public:
    CCabFileMpt() = default;
    CCabFileMpt(const CCabFileMpt&) = default;
    CCabFileMpt& operator=(const CCabFileMpt&) = default;
    virtual ~CCabFileMpt();

    /// Every file of the cabinet `sCabinetPath` into `sDestination`. Returns 1
    /// on success, 0 on failure; `iResult` receives a result code above or,
    /// when the cabinet could not be walked, the system error code. An
    /// exception on the way is shown (DisplayExceptionMessage) and gives 0.
    int ExtractCabFile(const CVString& sCabinetPath, const CVString& sDestination, int& iResult,
                       CabOverwriteEnum eOverwrite);

    /// The one entry named `sFileName` (the whole entry name or its last part,
    /// without regard to case) into `sDestination`; the walk stops at the
    /// entry after it. No entry of that name: result 5502, return 0.
    /// Exceptions pass to the caller.
    int ExtractCabFile(const CVString& sCabinetPath, const CVString& sDestination,
                       const CVString& sFileName, int& iResult, CabOverwriteEnum eOverwrite);

    /// Creates the folder of the file path `sFilePath` (everything before its
    /// last backslash) and the missing folders above it; an existing folder is
    /// fine. 0 for a path without a backslash or with an empty folder part,
    /// or when the folder cannot be made; 1 otherwise.
    static int CreateDirectoryW(const CVString& sFilePath);

    /// The longest destination, in characters.
    static constexpr int kMaxDestinationLength = 129;
};
