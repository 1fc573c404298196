// The copy rules that compare file versions, over libraries that carry
// version 2.0.0.1 and 1.0.0.5: the version decides before any time does.
#include "environment/operatingsystem.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/miscroutines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace
{

const CVString kFolder = u"C:\\VersionCopy";

std::filesystem::path Real(const CVString& sPath)
{
    std::filesystem::path oReal;
    EXPECT_EQ(platform::MapWindowsPath(sPath.GetView(), oReal), ERROR_SUCCESS);
    return oReal;
}

// Puts a copy of a built library at `sPath`, `iHours` old.
void Place(const char* pszBuilt, const CVString& sPath, int iHours)
{
    std::filesystem::copy_file(pszBuilt, Real(sPath),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(
        Real(sPath), std::filesystem::file_time_type::clock::now() - std::chrono::hours(iHours));
}

std::uint64_t VersionOf(const CVString& sPath)
{
    OperatingSystem oSystem;
    std::uint64_t uiVersion = 0;
    oSystem.GetFileVersion(sPath, uiVersion);
    return uiVersion;
}

TEST(VersionCopyTest, FileVersionsDecideBeforeTimes)
{
    ASSERT_EQ(platform::CreateDirectoryTree(kFolder.GetView()), ERROR_SUCCESS);
    // source, its age, destination, its age, rule, copied
    static const struct
    {
        const char* pszSource;
        int iSourceAge;
        const char* pszDestination;  // null: a file without version information
        int iDestinationAge;
        MiscRoutines::OverwriteFilesEnum eMode;
        bool fCopied;
    } s_aCases[] = {
        // The major number decides, though the source is older.
        {QD_PROBE_2001, 50, QD_PROBE_1005, 1, MiscRoutines::OverwriteIfNewer, true},
        {QD_PROBE_1005, 1, QD_PROBE_2001, 50, MiscRoutines::OverwriteIfNewer, false},
        // Equal versions: only "or same" copies, whatever the times.
        {QD_PROBE_2001, 1, QD_PROBE_2001, 50, MiscRoutines::OverwriteIfNewer, false},
        {QD_PROBE_2001, 50, QD_PROBE_2001, 1, MiscRoutines::OverwriteIfNewerOrSame, true},
        // A versioned source beats a destination without version, and the
        // other way round.
        {QD_PROBE_1005, 50, nullptr, 1, MiscRoutines::OverwriteIfNewer, true},
        {nullptr, 1, QD_PROBE_1005, 50, MiscRoutines::OverwriteIfNewerOrSame, false},
    };
    const CVString sSource = kFolder + u"\\source.dll";
    const CVString sDestination = kFolder + u"\\destination.dll";
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.pszSource ? oCase.pszSource : "-") + " -> " +
                     (oCase.pszDestination ? oCase.pszDestination : "-"));
        // A fresh name each time: a loaded library is looked up by its path.
        platform::DeleteFile(sSource.GetView());
        platform::DeleteFile(sDestination.GetView());
        Place(oCase.pszSource ? oCase.pszSource : "/bin/sleep", sSource, oCase.iSourceAge);
        Place(oCase.pszDestination ? oCase.pszDestination : "/bin/sleep", sDestination,
              oCase.iDestinationAge);
        const std::uint64_t uiSourceVersion = VersionOf(sSource);
        const std::uint64_t uiBefore = VersionOf(sDestination);
        ASSERT_EQ(uiSourceVersion != 0, oCase.pszSource != nullptr);
        EXPECT_EQ(MiscRoutines().VCopyFile(sSource, sDestination, oCase.eMode, false, false),
                  oCase.fCopied);
        // A copy keeps the source's last-write time (to the file time's 100 ns).
        std::uint64_t uiSourceTime = 0;
        std::uint64_t uiDestinationTime = 0;
        ASSERT_EQ(platform::GetFileLastWriteTime(sSource.GetView(), uiSourceTime), ERROR_SUCCESS);
        ASSERT_EQ(platform::GetFileLastWriteTime(sDestination.GetView(), uiDestinationTime),
                  ERROR_SUCCESS);
        EXPECT_EQ(uiDestinationTime == uiSourceTime, oCase.fCopied);
        EXPECT_EQ(VersionOf(sDestination), oCase.fCopied ? uiSourceVersion : uiBefore);
    }
    EXPECT_EQ(VersionOf(sSource), 0u);  // the last source has no version information
}

}  // namespace
