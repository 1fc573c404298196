// The one input file of a fuzz target that hands its bytes to a reader of
// files: a file of a machine root of the process's own, removed at exit.
#pragma once

#include "platform/paths/windowspath.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzzinput
{

inline std::filesystem::path Root()
{
    return std::filesystem::temp_directory_path() /
           ("qd-constraints-fuzz-" + std::to_string(static_cast<long>(getpid())));
}

/// The Windows form of the input file; the first call makes the root.
inline const std::u16string& InputPath()
{
    static const std::u16string s_sPath = []
    {
        std::filesystem::create_directories(Root());
        setenv("QD_MACHINE_ROOT", Root().c_str(), 1);
        std::atexit(
            []
            {
                std::error_code oError;
                std::filesystem::remove_all(Root(), oError);
            });
        return std::u16string(u"C:\\fuzz\\input.xml");
    }();
    return s_sPath;
}

/// Writes the bytes to the input file; aborts when the root cannot hold it.
inline const std::u16string& WriteInput(const std::uint8_t* pbData, std::size_t cbData)
{
    std::filesystem::path oFile;
    if (platform::MapWindowsPath(InputPath(), oFile) != ERROR_SUCCESS)
        std::abort();
    std::filesystem::create_directories(oFile.parent_path());
    std::ofstream(oFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pbData), static_cast<std::streamsize>(cbData));
    return InputPath();
}

}  // namespace fuzzinput
