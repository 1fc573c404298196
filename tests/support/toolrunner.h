// Runs an outside program through the shell and captures what it prints, for
// the tests that check a shared format against the real tool.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace toolrunner
{

/// What a command printed and how it ended.
struct ToolResult
{
    int iExitCode = -1;   ///< -1 when it could not start or did not exit normally
    std::string sOutput;  ///< standard output, with standard error when asked for
};

/// Where the command's standard error goes.
enum class ErrorOutputEnum
{
    Discard,  ///< to /dev/null
    Capture,  ///< into the output, after standard output as the tool wrote it
};

/// Runs a command line of /bin/sh. Callers build it from fixed texts and paths
/// of their own temporary folders, quoted.
inline ToolResult RunTool(const std::string& sCommand,
                          ErrorOutputEnum eErrors = ErrorOutputEnum::Discard)
{
    ToolResult oResult;
    const char* pszRedirect = eErrors == ErrorOutputEnum::Capture ? " 2>&1" : " 2>/dev/null";
    FILE* pPipe = popen((sCommand + pszRedirect).c_str(), "r");
    if (pPipe == nullptr)
        return oResult;
    char achBuffer[4096];
    for (std::size_t cb; (cb = std::fread(achBuffer, 1, sizeof(achBuffer), pPipe)) > 0;)
        oResult.sOutput.append(achBuffer, cb);
    const int iStatus = pclose(pPipe);
    oResult.iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    return oResult;
}

/// A path as one word of a shell command line: in single quotes, a quote of
/// its own written as '\''.
inline std::string Quoted(const std::filesystem::path& oPath)
{
    std::string sQuoted = "'";
    for (const char ch : oPath.string())
    {
        if (ch == '\'')
            sQuoted += "'\\''";
        else
            sQuoted += ch;
    }
    return sQuoted + "'";
}

/// Whether the shell finds the program.
inline bool IsToolInstalled(const std::string& sTool)
{
    return RunTool("command -v '" + sTool + "' >/dev/null").iExitCode == 0;
}

/// Ends a daemon that wrote its process id into `oPidFile` and waits until it
/// is gone (at most five seconds, then it is killed): a daemon that writes its
/// state as it ends must have written it before its folder is removed, or the
/// folder comes back after the test and stays.
inline void StopDaemon(const std::filesystem::path& oPidFile)
{
    std::ifstream oPid(oPidFile);
    pid_t iPid = 0;
    if (!(oPid >> iPid) || iPid <= 0)
        return;
    if (::kill(iPid, SIGTERM) != 0)
        return;
    for (int i = 0; i < 250; ++i)
    {
        if (::kill(iPid, 0) != 0 && errno == ESRCH)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(iPid, SIGKILL);
}

}  // namespace toolrunner
