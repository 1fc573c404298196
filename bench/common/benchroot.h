// A machine root of the benchmark's own where the caller set none: a fresh
// folder below the temporary folder, removed again when the program ends, so
// that repeated runs leave nothing behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench
{

inline void UseOwnMachineRootUnlessSet()
{
    if (std::getenv("QD_MACHINE_ROOT") != nullptr)
        return;
    static std::string s_sRoot;
    std::string sTemplate = (std::filesystem::temp_directory_path() / "qdbench-XXXXXX").string();
    if (::mkdtemp(sTemplate.data()) == nullptr)
        return;
    s_sRoot = sTemplate;
    ::setenv("QD_MACHINE_ROOT", s_sRoot.c_str(), 1);
    std::atexit(
        []
        {
            std::error_code oError;
            std::filesystem::remove_all(s_sRoot, oError);
        });
}

}  // namespace bench
