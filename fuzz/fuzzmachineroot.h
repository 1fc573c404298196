// A machine root of the fuzz process's own: a fresh folder below the temporary
// folder, named after the target and the process, made the process's
// QD_MACHINE_ROOT before the first registry or file call and removed at exit.
// Registry values and files of the machine (C:\...) that a target writes its
// input to land there, never in the user's own state, and two runs of one
// target never share them.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace qdfuzz
{

/// Makes the root on the first call; later calls do nothing. The program's
/// load makes the first call (see below); a target calls it at the start of
/// every input too, so that the root is there whatever the linked libraries
/// do at load.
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

namespace
{

// The libraries a target links may read the registry in their load-time
// set-up, before the first input (the UI plug-in's owner thread reads its
// settings), and the registry then stays on the root it first found. So the
// root is made before them, by a constructor of the first priority of the
// target's own image, named after the program ("x_fuzz" makes "qd-x-fuzz-").
__attribute__((constructor(101))) void MakeMachineRootAtLoad()
{
    std::string_view sProgram(program_invocation_short_name);
    if (sProgram.ends_with("_fuzz"))
        sProgram.remove_suffix(5);
    EnsureMachineRoot(std::string(sProgram).c_str());
}

}  // namespace

}  // namespace qdfuzz
