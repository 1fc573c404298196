// Logger: a plain-text trace file in the user's temporary folder, to which
// several processes and objects append.
//
// File format: text in the ANSI code page, no byte-order mark, lines ended by
// CR LF. An event opens with a banner of three lines:
//   63 hyphens, CR LF
//   "<event> logged at %2d/%02d/%d  %02d:%02d" (month, day, year, hour, minute
//   of the local time; two blanks before the hour), CR LF
//   63 hyphens, CR LF, CR LF
#pragma once

#include "platform/exports.h"
#include "platform/files/file.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Writes traces that a per-user switch turns on. Every write goes to the
/// current end of the file, so appends of other writers are kept. Nothing is
/// reported: a file that cannot be opened or written leaves the logger closed
/// or the text unwritten, silently. The file is created only inside the user's
/// temporary folder: a name that is absolute, has a drive, climbs out with
/// "..", or reaches through a symbolic link is refused. One object is used by
/// one thread at a time; never throws.
class QDSUPPORT_API Logger
{
public:
    Logger();
    /// As the default constructor, then OpenFile.
    Logger(const CVString& sFileName, const CVString& sEventText, bool fOverwrite);
    /// CloseLogFile.
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    /// Whether the kind of trace named sValueName is switched on: the Boolean
    /// value of that name in HKCU "Software\Velkor\PrinterDriver\V5.0\Logging".
    /// False for an empty or blank name, a missing key or value, and any
    /// registry failure.
    static bool IsLoggingEnabledW(const CVString& sValueName);

    /// Closes the open file (with its closing banner), then opens sFileName
    /// (a name, or a path relative to the temporary folder), emptied when
    /// fOverwrite; a file that already holds data gets the banner of
    /// sEventText first. An empty or blank name leaves the logger closed.
    void OpenFile(const CVString& sFileName, const CVString& sEventText, bool fOverwrite);
    /// Writes the banner of the event; nothing when closed or for an empty or
    /// blank text.
    void LogNewEvent(const CVString& sEventText);
    /// Appends the text and, unless it ends in a line feed, CR LF; nothing
    /// when closed or for an empty or blank text.
    void LogMessage(const CVString& sText);
    /// Appends an empty line.
    void NewLine();
    /// Writes the banner of "Closing file...", then closes; nothing when closed.
    void CloseLogFile();
    bool IsOpen() const { return m_oFile.IsOpen(); }

    /// The three banner lines of an event at the local time stLocal.
    static CVString FormatEventBanner(const CVString& sEventText, const SYSTEMTIME& stLocal);
    /// Tests only: the local time that banners show; null restores the clock.
    static void SetLocalTimeSourceForTesting(SYSTEMTIME (*pfnLocalTime)());
    /// The local time now (or the testing source's).
    static SYSTEMTIME GetLocalTimeNow();

private:
    platform::File m_oFile;  ///< not open while no file is open
};
