// What the fuzz targets share beyond their machine root (fuzzmachineroot.h):
// the check whose failure ends the run, the real file of a Windows path, a
// file of the root made for an input, the test of a fixed-size text field, and
// the reach check of a corpus replay.
// Inputs are written through the platform's files, as the system writes its
// own, so that what the platform knows of the machine's files is never passed
// by a write of the target's.
#pragma once

#include "fuzzmachineroot.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace qdfuzz
{

/// Ends the run (libFuzzer keeps the input) when the condition does not hold.
inline void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// The real file of a Windows-form path of the machine root.
inline std::filesystem::path RealPath(std::u16string_view sWindowsPath)
{
    std::filesystem::path oReal;
    Check(platform::MapWindowsPath(sWindowsPath, oReal) == ERROR_SUCCESS);
    return oReal;
}

/// The Windows-form path of the file `sName` in `sFolder`, the folder made
/// first (keep the answer: the folder is made once).
inline std::u16string MachineFile(std::u16string_view sFolder, std::u16string_view sName)
{
    const std::u16string sFolderText(sFolder);
    platform::CreateDirectoryTree(sFolderText);
    return sFolderText + u"\\" + std::u16string(sName);
}

/// Replaces the file with the bytes; ends the run when it cannot be written
/// whole (a check that then failed would blame the reader for bytes it never
/// got).
inline void WriteMachineFile(std::u16string_view sWindowsPath, const std::uint8_t* pbData,
                             std::size_t cbData)
{
    platform::File oFile;
    DWORD cbWritten = 0;
    Check(platform::File::Open(sWindowsPath, platform::GENERIC_WRITE, platform::CREATE_ALWAYS,
                               oFile) == ERROR_SUCCESS &&
          (cbData == 0 ||
           oFile.Write(pbData, static_cast<DWORD>(cbData), cbWritten) == ERROR_SUCCESS) &&
          cbWritten == cbData);
}

/// Whether a fixed-size text field ends within its units.
template <std::size_t N>
bool EndsWithin(const char16_t (&ach)[N])
{
    return std::find(ach, ach + N, u'\0') != ach + N;
}

/// The branches of a reader that a target's corpus must reach. With
/// QD_FUZZ_EXPECT_REACH set (the corpus replay of a `qd_fuzz(... REACH)`
/// target) the run fails at its end unless an input reached each branch that
/// `ExpectReach` named: a corpus whose inputs never get past the reader's
/// first refusals would otherwise pass for fuzzing it.
class Reach
{
public:
    /// Names the branches, once per run (later calls change nothing).
    static void Expect(std::initializer_list<const char*> apszBranches)
    {
        static const bool s_fNamed = [&]
        {
            for (const char* psz : apszBranches)
                Counts().emplace(psz, 0);
            if (std::getenv("QD_FUZZ_EXPECT_REACH") != nullptr)
                std::atexit(&CheckAtExit);
            return true;
        }();
        (void)s_fNamed;
    }
    /// An input reached the branch.
    static void Reached(const char* pszBranch) { ++Counts()[pszBranch]; }

private:
    static std::map<std::string, unsigned long>& Counts()
    {
        static std::map<std::string, unsigned long> s_mapCounts;
        return s_mapCounts;
    }
    static void CheckAtExit()
    {
        bool fAll = true;
        for (const auto& [sBranch, nInputs] : Counts())
        {
            std::fprintf(stderr, "reached %s: %lu inputs\n", sBranch.c_str(), nInputs);
            fAll = fAll && nInputs != 0;
        }
        if (!fAll)
            std::_Exit(1);
    }
};

}  // namespace qdfuzz
