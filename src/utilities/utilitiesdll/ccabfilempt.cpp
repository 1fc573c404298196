// CCabFileMpt over the platform's cabinet-file reader.
#include "utilities/utilitiesdll/ccabfilempt.h"

#include "environment/impersonationwrappers.h"
#include "platform/cabinet/cabinetfilereader.h"
#include "platform/files/fileoperations.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/codepageconversion.h"

#include <ctime>

namespace
{

// The record of one call, handed to the reader as its visitor.
class ExtractionRecord final : public platform::ICabinetFileVisitor
{
public:
    ExtractionRecord(const CVString& sDestination, const CVString* psFileName, bool fAllFiles,
                     int iResult, CabOverwriteEnum eOverwrite)
        : m_sDestination(sDestination),
          m_psFileName(psFileName),
          m_fAllFiles(fAllFiles),
          m_iResult(iResult),
          m_eOverwrite(eOverwrite)
    {
    }

    int GetResult() const { return m_iResult; }

    platform::CabinetFileActionEnum OnFile(const platform::CabinetFileEntry& oEntry,
                                           std::u16string& sTarget, LSTATUS& lStopStatus) override;
    void OnFileExtracted(const platform::CabinetFileEntry&, std::u16string_view) override {}

private:
    bool MatchesFileName(const CVString& sEntryName) const;
    bool KeepsExistingTarget(const CVString& sTarget, WORD wEntryTime);

    CVString m_sDestination;
    const CVString* m_psFileName;  ///< the filter of single-file extraction, else null
    bool m_fAllFiles;
    int m_iResult;
    CabOverwriteEnum m_eOverwrite;
    bool m_fMatchSeen = false;
};

CVString EntryName(const platform::CabinetFileEntry& oEntry)
{
    return oEntry.fUtf8Name ? CVString::FromUtf8(oEntry.sName)
                            : CVString(CodePageConversion::AnsiToUtf16(oEntry.sName));
}

bool ExtractionRecord::MatchesFileName(const CVString& sEntryName) const
{
    if (m_psFileName == nullptr)
        return true;
    if (sEntryName.CompareNoCase(*m_psFileName) == 0)
        return true;
    const int iSeparator = std::max(sEntryName.ReverseFind(u'\\'), sEntryName.ReverseFind(u'/'));
    return iSeparator >= 0 && sEntryName.Mid(iSeparator + 1).CompareNoCase(*m_psFileName) == 0;
}

// Whether an existing target stays, by the overwrite setting; sets the result.
bool ExtractionRecord::KeepsExistingTarget(const CVString& sTarget, WORD wEntryTime)
{
    DWORD dwAttributes = 0;
    if (platform::GetFileAttributes(sTarget.GetView(), dwAttributes) != ERROR_SUCCESS)
    {
        m_iResult = kCabResultExtracted;
        return false;
    }
    if (m_eOverwrite == kCabOverwriteNever)
        return true;
    if (m_eOverwrite == kCabOverwriteAlways)
        return false;
    // Only the minute and the second are compared, both taken as they are
    // stored (no time-zone conversion on either side).
    std::uint64_t uiFileTime = 0;
    int iTargetMinute = -1;
    int iTargetSecond = -1;
    if (platform::GetFileLastWriteTime(sTarget.GetView(), uiFileTime) == ERROR_SUCCESS)
    {
        const auto tSeconds =
            static_cast<std::time_t>((uiFileTime - 116444736000000000ull) / 10000000ull);
        std::tm oTime{};
        if (gmtime_r(&tSeconds, &oTime) != nullptr)
        {
            iTargetMinute = oTime.tm_min;
            iTargetSecond = oTime.tm_sec;
        }
    }
    const int iEntryMinute = (wEntryTime >> 5) & 0x3F;
    const int iEntrySecond = (wEntryTime & 0x1F) * 2;
    if (iTargetMinute == iEntryMinute && iTargetSecond == iEntrySecond)
    {
        m_iResult = kCabResultKeptSameTime;
        return true;
    }
    m_iResult = kCabResultExtracted;
    return false;
}

platform::CabinetFileActionEnum ExtractionRecord::OnFile(const platform::CabinetFileEntry& oEntry,
                                                         std::u16string& sTarget,
                                                         LSTATUS& lStopStatus)
{
    if (!m_fAllFiles && m_fMatchSeen)
    {
        lStopStatus = ERROR_SUCCESS;
        return platform::kCabinetFileStop;
    }
    const CVString sEntryName = EntryName(oEntry);
    if (!MatchesFileName(sEntryName))
        return platform::kCabinetFileSkip;
    // A matching entry is found: "no matching file" no longer holds, whatever
    // the overwrite setting then decides.
    if (!m_fAllFiles)
        m_iResult = kCabResultExtracted;
    m_fMatchSeen = true;

    // Entries name subfolders with either separator; the target uses the
    // backslash, so that its folder is found.
    CVString sRelative = sEntryName;
    sRelative.Replace(u'/', u'\\');
    const CVString sFullTarget = m_sDestination + u"\\" + sRelative;
    if (sFullTarget.GetLength() > static_cast<int>(platform::kMaxCabinetTargetPath))
    {
        lStopStatus = ERROR_FILENAME_EXCED_RANGE;
        return platform::kCabinetFileStop;
    }
    if (CCabFileMpt::CreateDirectoryW(sFullTarget) == 0)
    {
        m_iResult = kCabResultCreateFolderFailed;
        lStopStatus = ERROR_SUCCESS;
        return platform::kCabinetFileStop;
    }
    if (KeepsExistingTarget(sFullTarget, oEntry.wTime))
        return platform::kCabinetFileSkip;
    sTarget.assign(sFullTarget.GetView());
    return platform::kCabinetFileExtract;
}

int Finish(LSTATUS lStatus, const ExtractionRecord& oRecord, int& iResult)
{
    if (lStatus != ERROR_SUCCESS)
    {
        iResult = lStatus;
        return 0;
    }
    iResult = oRecord.GetResult();
    return iResult == kCabResultCreateFolderFailed || iResult == kCabResultNoMatchingFile ||
                   iResult == kCabResultUnused
               ? 0
               : 1;
}

}  // namespace

CCabFileMpt::~CCabFileMpt() = default;

int CCabFileMpt::ExtractCabFile(const CVString& sCabinetPath, const CVString& sDestination,
                                int& iResult, CabOverwriteEnum eOverwrite)
{
    // In the spooler the cabinet is walked and its files written as the
    // spooler, not as the printing client; the client's impersonation comes
    // back on every way out.
    RevertToPrinterSelfWrapper oAsSpooler;
    oAsSpooler.RemoveImpersonationTokenOnlyIfInSpooler();
    // The one place where this class recovers: an exception is shown and the
    // call fails.
    try
    {
        if (sDestination.GetLength() > kMaxDestinationLength)
        {
            iResult = ERROR_FILENAME_EXCED_RANGE;
            return 0;
        }
        ExtractionRecord oRecord(sDestination, nullptr, true, kCabResultExtracted, eOverwrite);
        const LSTATUS lStatus = platform::IterateCabinetFile(sCabinetPath.GetView(), oRecord);
        return Finish(lStatus, oRecord, iResult);
    }
    catch (const std::exception& oException)
    {
        VelkorException::DisplayExceptionMessage(
            false, true, &oException, CVString(__FILE__), __LINE__, CVString(__func__), nullptr,
            nullptr, CVString(),
            CVString::Format(u"Exception thrown while trying to unpack the CAB file, %s to %s",
                             sCabinetPath, sDestination));
        return 0;
    }
}

int CCabFileMpt::ExtractCabFile(const CVString& sCabinetPath, const CVString& sDestination,
                                const CVString& sFileName, int& iResult,
                                CabOverwriteEnum eOverwrite)
{
    if (sDestination.GetLength() > kMaxDestinationLength)
    {
        iResult = ERROR_FILENAME_EXCED_RANGE;
        return 0;
    }
    ExtractionRecord oRecord(sDestination, &sFileName, false, kCabResultNoMatchingFile, eOverwrite);
    const LSTATUS lStatus = platform::IterateCabinetFile(sCabinetPath.GetView(), oRecord);
    return Finish(lStatus, oRecord, iResult);
}

int CCabFileMpt::CreateDirectoryW(const CVString& sFilePath)
{
    const int iSeparator = sFilePath.ReverseFind(u'\\');
    if (iSeparator <= 0)
        return 0;
    return platform::CreateDirectoryTree(sFilePath.Left(iSeparator).GetView()) == ERROR_SUCCESS ? 1
                                                                                                : 0;
}
