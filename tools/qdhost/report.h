// The calls of one print-system command: printed as they happen, or gathered
// into one JSON document with --json, and appended to the trace file.
#pragma once

#include "platform/com/unknown.h"
#include "qdhost/inputfile.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qdhost
{

/// The calls of one command: printed as they happen (text) or gathered into
/// one document (--json), and traced.
class Report
{
public:
    // The options are held by reference, so they must outlive the Report; the command text becomes
    // the Report's own.
    Report(const Options& oOptions, std::string sCommand)
        : m_oOptions(oOptions), m_sCommand(std::move(sCommand))
    {
        // With --json the Report prints nothing before Finish, so its output stays one document.
        if (!m_oOptions.fJson)
            std::printf("%s\n", TerminalLine(m_sCommand).c_str());
    }

    void Step(const char* pszCall, HRESULT hr, const std::string& sAnswer)
    {
        // Both lists grow together here, so one index names the same call in each; FailingCall
        // depends on that.
        m_vsCalls.emplace_back(pszCall);
        m_vhr.push_back(hr);
        if (m_oOptions.fJson)
            m_vsJsonSteps.push_back("{\"call\":" + JsonString(pszCall) +
                                    ",\"hr\":" + JsonString(Hex(hr)) +
                                    ",\"name\":" + JsonString(DescribeHResult(hr).sName) +
                                    ",\"answer\":" + JsonString(sAnswer) + "}");
        else
            std::printf("  %-46s %-30s %s\n", pszCall, HResultText(hr).c_str(),
                        TerminalLine(sAnswer).c_str());
        Trace(pszCall, hr, sAnswer);
    }

    // Being static, this can be handed over as a plain function pointer. The context must then be
    // the Report's own address, and the answer a terminated string, since Step takes it as
    // std::string.
    static void Callback(void* pvContext, const char* pszCall, HRESULT hr, const char* pszAnswer)
    {
        static_cast<Report*>(pvContext)->Step(pszCall, hr, pszAnswer);
    }

    /// The call that gave `hr` first, or empty.
    std::string FailingCall(HRESULT hr) const
    {
        // With the results S_OK, E_FAIL, E_FAIL a search for E_FAIL stops at index 1, the earlier
        // of the two.
        for (std::size_t i = 0; i < m_vhr.size(); ++i)
            if (m_vhr[i] == hr)
                return m_vsCalls[i];
        return std::string();
    }

    int Finish(HRESULT hr, int iExit)
    {
        if (m_oOptions.fJson)
        {
            // StorageOutcome gets the command's first word: "model set" gives "model", and without
            // a space find answers npos, so substr keeps the whole text. The status it returns
            // replaces iExit in the document and as the result.
            iExit = StorageOutcome(m_sCommand.substr(0, m_sCommand.find(' ')), iExit);
            std::string s = "{\"command\":" + JsonString(m_sCommand) + ",\"steps\":[";
            for (std::size_t i = 0; i < m_vsJsonSteps.size(); ++i)
                s += (i == 0 ? "" : ",") + m_vsJsonSteps[i];
            s += "],\"result\":" + JsonString(Hex(hr)) +
                 ",\"resultName\":" + JsonString(DescribeHResult(hr).sName) +
                 ",\"exit\":" + std::to_string(iExit) + "}";
            std::printf("%s\n", s.c_str());
        }
        else if (FAILED(hr))
            std::printf("  failed: %s (exit status %d)\n", HResultText(hr).c_str(), iExit);
        std::fflush(stdout);
        return iExit;
    }

private:
    void Trace(const char* pszCall, HRESULT hr, const std::string& sAnswer)
    {
        if (m_oOptions.sTrace.empty())
            return;
        FILE* pFile = std::fopen(m_oOptions.sTrace.c_str(), "a");
        // A trace file that cannot be opened costs only the trace line; the command goes on.
        if (pFile == nullptr)
            return;
        const auto oNow = std::chrono::system_clock::now();
        const long long llMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(oNow.time_since_epoch()).count();
        std::fprintf(pFile, "%lld %d %s: %s %s -> %s\n", llMs, static_cast<int>(getpid()),
                     m_sCommand.c_str(), pszCall, HResultText(hr).c_str(), sAnswer.c_str());
        // Closing after each line writes it out, so earlier calls stay on file if a later one ends
        // the process.
        std::fclose(pFile);
    }

    const Options& m_oOptions;
    std::string m_sCommand;
    std::vector<std::string> m_vsCalls;
    std::vector<HRESULT> m_vhr;
    std::vector<std::string> m_vsJsonSteps;
};

}  // namespace qdhost
