// A machine root of the fuzz process's own: a fresh folder below the temporary
// folder, named after the target and the process, made the process's
// QD_MACHINE_ROOT before the first registry or file call and removed at exit.
// Registry values and files of the machine (C:\...) that a target writes its
// input to land there, never in the user's own state.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qdfuzz
{

/// Makes the root on the first call; later calls do nothing. Call it at the
/// start of every input (before any call of the system).
inline void EnsureMachineRoot(const char* pszTarget)
{
    static const bool s_fReady = [pszTarget]
    {
        static const std::filesystem::path s_oRoot =
            std::filesystem::temp_directory_path() / ("qd-" + std::string(pszTarget) + "-fuzz-" +
                                                      std::to_string(static_cast<long>(getpid())));
        std::error_code oError;
        std::filesystem::create_directories(s_oRoot, oError);
        setenv("QD_MACHINE_ROOT", s_oRoot.c_str(), 1);
        std::atexit(
            []
            {
                std::error_code oIgnored;
                std::filesystem::remove_all(s_oRoot, oIgnored);
            });
        return !oError;
    }();
    if (!s_fReady)
        std::abort();
}

}  // namespace qdfuzz
