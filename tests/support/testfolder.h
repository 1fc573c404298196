// Fresh folders for tests that write files: below the test program's machine
// root (QD_MACHINE_ROOT, set by tests/testmain.cpp), else below /tmp.
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testfolder
{

/// A new, empty folder "<prefix>-<pid>-<n>", unique within the process.
inline std::filesystem::path FreshFolder(const std::string& sPrefix)
{
    static std::atomic<int> s_iCount{0};
    const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
    const std::filesystem::path pathFolder =
        std::filesystem::path(pszRoot ? pszRoot : "/tmp") /
        (sPrefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(s_iCount++));
    std::filesystem::create_directories(pathFolder);
    return pathFolder;
}

}  // namespace testfolder
