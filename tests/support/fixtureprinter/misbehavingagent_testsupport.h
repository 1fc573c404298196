// The fixture printer's misbehaving SNMP agent (misbehavingagent.cpp), run
// as a process of its own on a free loopback port: get-next that answers the
// object asked for, one that answers a sibling outside the table, or no
// answer at all.
#pragma once

#include "support/loopbackport.h"
#include "support/testfolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fixtureprinter
{

class MisbehavingAgent
{
public:
    /// `pszMode`: "same", "sibling" or "silent".
    explicit MisbehavingAgent(const char* pszMode)
    {
        m_iPort = loopbackport::FreePort(SOCK_DGRAM);
        const std::filesystem::path oOutput = testfolder::FreshFolder("agent") / "agent.out";
        // The agent is built beside the test programs.
        const std::filesystem::path oProgram =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "qdmisbehavingagent";
        const std::string sProgram = oProgram.string();
        const std::string sPort = std::to_string(m_iPort);
        posix_spawn_file_actions_t oActions;
        posix_spawn_file_actions_init(&oActions);
        posix_spawn_file_actions_addopen(&oActions, 1, oOutput.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* apszArgs[] = {const_cast<char*>(sProgram.c_str()), const_cast<char*>(pszMode),
                            const_cast<char*>(sPort.c_str()), nullptr};
        if (posix_spawn(&m_iPid, sProgram.c_str(), &oActions, nullptr, apszArgs, environ) != 0)
            m_iPid = 0;
        posix_spawn_file_actions_destroy(&oActions);
        for (int i = 0; m_iPid != 0 && i < 200 && !m_bReady; ++i)
        {
            std::ifstream oFile(oOutput);
            std::string sLine;
            m_bReady = std::getline(oFile, sLine) && sLine == "ready";
            if (!m_bReady)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~MisbehavingAgent()
    {
        if (m_iPid != 0)
        {
            ::kill(m_iPid, SIGTERM);
            int iStatus = 0;
            ::waitpid(m_iPid, &iStatus, 0);
        }
    }
    MisbehavingAgent(const MisbehavingAgent&) = delete;
    MisbehavingAgent& operator=(const MisbehavingAgent&) = delete;

    bool IsReady() const { return m_bReady; }
    int Port() const { return m_iPort; }

private:
    pid_t m_iPid = 0;
    int m_iPort = 0;
    bool m_bReady = false;
};

}  // namespace fixtureprinter
