// Processes: command-line splitting, the executable-type query, starting,
// finding, opening, asking to close and terminating programs the test starts
// itself (copies of /bin/sleep under names of the test's own), the refusal
// of another user's process, privileges and the recorded restart request.
#include "platform/process/process.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/files/windowsfile_testsupport.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{

const std::u16string kTools = u"C:\\ProcessTest";

// A copy of a system program below the machine root under `sName`; its
// Windows-form path.
std::u16string InstallProgram(const char* pszReal, const std::u16string& sName)
{
    // The tree has to exist before the copy below, and it usually does already, since SetUp comes
    // here for every test; an existing folder must therefore count as success.
    EXPECT_EQ(CreateDirectoryTree(kTools), ERROR_SUCCESS);
    std::u16string sPath = kTools + u"\\" + sName;
    std::filesystem::path oReal;
    // The copy works on the host's own path, so the Windows form is mapped first. The caller still
    // gets the Windows form, because that is what the functions under test take.
    EXPECT_EQ(MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
    // A later test in the same run installs the same name again, so an existing copy is replaced.
    // On Linux a program still running cannot be opened for writing, which is one more reason for
    // each test to end its napper.
    std::filesystem::copy_file(pszReal, oReal, std::filesystem::copy_options::overwrite_existing);
    ::chmod(oReal.c_str(), 0755);
    return sPath;
}

// The process id keeps test runs that overlap apart: with id 4321 the stem "qdnapper" becomes
// "qdnapper4321.exe", so a search by name finds only what this run started.
std::u16string UniqueName(const char* pszStem)
{
    return Utf8ToUtf16(std::string(pszStem) + std::to_string(::getpid()) + ".exe");
}

// Takes a fresh process list at each call and keeps the ids whose file name matches, ignoring
// case. No match gives an empty vector; a failed listing is recorded as a test failure and the
// search goes on.
std::vector<DWORD> IdsNamed(const std::u16string& sName)
{
    std::vector<ProcessEntry> voProcesses;
    EXPECT_EQ(ListProcesses(voProcesses), ERROR_SUCCESS);
    std::vector<DWORD> vdwIds;
    for (const ProcessEntry& oProcess : voProcesses)
        if (CompareUpperCase(oProcess.sExeFile, sName) == 0)
            vdwIds.push_back(oProcess.dwProcessId);
    return vdwIds;
}

TEST(SplitCommandLineTest, FollowsTheWindowsRules)
{
    static const struct
    {
        // The literals double each backslash for C++: the source text a\\\\\\\"b is a line with
        // three backslashes and a quote, and the expected a\\\"b is one backslash and a quote.
        const char16_t* pszLine;
        std::vector<std::u16string> vsExpected;
    } s_aCases[] = {
        {u"", {}},
        {u"prog", {u"prog"}},
        {u"prog a b\tc", {u"prog", u"a", u"b", u"c"}},
        {u"prog a  ", {u"prog", u"a"}},
        {u"\"C:\\Program Files\\x.exe\" arg", {u"C:\\Program Files\\x.exe", u"arg"}},
        {u"C:\\Program Files\\x.exe arg", {u"C:\\Program", u"Files\\x.exe", u"arg"}},
        {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},  // the program's backslashes are literal
        {u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
        {u"prog a\\\\b", {u"prog", u"a\\\\b"}},        // no quote after: literal
        {u"prog a\\\"b", {u"prog", u"a\"b"}},          // 1 backslash: literal quote
        {u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},    // 3: one backslash, a quote
        {u"prog a\\\\\"b c\"", {u"prog", u"a\\b c"}},  // 2: one backslash, quote acts
        {u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},      // doubled quote inside quotes
        {u"prog \"\"", {u"prog", u""}},                // an empty argument
        {u" prog", {u"", u"prog"}},                    // leading blank: empty program
        {u"prog a\"b c\"d", {u"prog", u"ab cd"}},
    };
    for (const auto& oCase : s_aCases)
    {
        // Names the line being split in a failure message, since all cases share the one
        // expectation below.
        SCOPED_TRACE(Utf16ToUtf8(oCase.pszLine));
        EXPECT_EQ(SplitCommandLine(oCase.pszLine), oCase.vsExpected);
    }
}

class ExecutableTypeTest : public testing::Test
{
protected:
    // Writes the bytes under the test folder and returns the Windows path, so that a call can
    // stand directly as the argument of the query under test.
    static std::u16string WriteFile(const std::u16string& sName,
                                    const std::vector<unsigned char>& vb)
    {
        EXPECT_EQ(CreateDirectoryTree(kTools), ERROR_SUCCESS);
        std::u16string sPath = kTools + u"\\" + sName;
        windowsfile::WriteWhole(sPath, vb);
        return sPath;
    }

    // An "MZ" header whose new header at 0x80 is "PE\0\0", a 20-byte file
    // header and an optional header with the subsystem and its version.
    static std::vector<unsigned char> PeImage(std::uint16_t uiMagic, std::uint16_t uiSubsystem,
                                              std::uint8_t uiMajor, std::uint8_t uiMinor)
    {
        // 24 is the four signature bytes plus the 20-byte file header; the 96 bytes after them
        // hold the highest optional-header field set below, at offset 68. All other bytes stay
        // zero.
        std::vector<unsigned char> vb(0x80 + 24 + 96, 0);
        vb[0] = 'M';
        vb[1] = 'Z';
        vb[0x3C] = 0x80;  // e_lfanew, little-endian
        vb[0x80] = 'P';
        vb[0x81] = 'E';
        unsigned char* pbOptional = vb.data() + 0x80 + 24;
        // The two-byte magic goes in low byte first: 0x20B, the 64-bit form, is stored as 0B 02,
        // and 0x10B, the 32-bit form, as 0B 01.
        pbOptional[0] = static_cast<unsigned char>(uiMagic & 0xFF);
        pbOptional[1] = static_cast<unsigned char>(uiMagic >> 8);
        pbOptional[48] = uiMajor;  // MajorSubsystemVersion
        pbOptional[50] = uiMinor;  // MinorSubsystemVersion
        // Only the low byte of the subsystem is stored, which is enough for the values used here:
        // 2 for a windowed program and 3 for a console one.
        pbOptional[68] = static_cast<unsigned char>(uiSubsystem);
        return vb;
    }
};

TEST_F(ExecutableTypeTest, AnswersByTheFileHeader)
{
    std::vector<unsigned char> vbDos = {'M', 'Z', 0x90, 0};
    // Padding to 0x40 bytes makes the offset field at 0x3C present but zero, so this is a whole
    // DOS header that leads to no "PE" signature.
    vbDos.resize(0x40, 0);
    std::vector<unsigned char> vbBadNewHeader = PeImage(0x20B, 2, 6, 0);
    vbBadNewHeader[0x3C] = 0xF0;  // points past the end of the file
    std::vector<unsigned char> vbTruncatedPe = PeImage(0x20B, 2, 6, 0);
    // 30 bytes from the signature on leave only six of the optional header. The signature can be
    // read but the subsystem at offset 68 cannot, so the expected answer is the signature without
    // a version.
    vbTruncatedPe.resize(0x80 + 30);
    static const struct
    {
        const char16_t* pszName;
        std::vector<unsigned char> vbContent;
        // The low word is the signature with its first byte lowest: 'P' 0x50 and 'E' 0x45 give
        // 0x4550. For a windowed program the high word is the subsystem version, so 4.10 gives
        // 0x040A; for a console program it is zero. An ELF file answers with its 'E' and 'L', the
        // second and third bytes, as 0x4C45.
        DWORD dwExpected;
    } s_aCases[] = {
        {u"gui64.exe", PeImage(0x20B, 2, 6, 0), 0x06004550},
        {u"gui32.exe", PeImage(0x10B, 2, 4, 10), 0x040A4550},
        {u"console.exe", PeImage(0x20B, 3, 6, 0), 0x00004550},
        {u"dos.exe", vbDos, 0x5A4D},
        {u"shortdos.com", {'M', 'Z'}, 0x5A4D},
        {u"badnew.exe", vbBadNewHeader, 0x5A4D},
        {u"truncated.exe", vbTruncatedPe, 0x4550},
        {u"elf", {0x7F, 'E', 'L', 'F', 2, 1, 1}, 0x4C45},
        {u"text.txt", {'h', 'e', 'l', 'l', 'o'}, 0},
        {u"empty.exe", {}, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Utf16ToUtf8(oCase.pszName));
        EXPECT_EQ(GetExecutableType(WriteFile(oCase.pszName, oCase.vbContent)), oCase.dwExpected);
    }
    // Zero stands for "not executable" and for "could not be examined" alike: a missing file and a
    // folder answer the same as plain text.
    EXPECT_EQ(GetExecutableType(kTools + u"\\missing.exe"), 0u);
    EXPECT_EQ(GetExecutableType(kTools), 0u);  // a folder
    // A real host program has to give the same answer as the seven-byte sample in the table.
    EXPECT_EQ(GetExecutableType(InstallProgram("/bin/sleep", u"realsleep")), 0x4C45u);
}

// The fixture has no teardown, so each test must end the processes it starts and close their
// handles. A napper left behind by a failed assertion sleeps on until its own time is up.
class ProcessTest : public testing::Test
{
protected:
    void SetUp() override { m_sNapper = InstallProgram("/bin/sleep", m_sName); }

    // Starts the napper for `pszSeconds`; the process handle.
    HANDLE Start(const char16_t* pszSeconds)
    {
        PROCESS_INFORMATION oInformation{};
        // The program is named only by the quoted first word of the line, so each start through
        // here also passes through the command-line splitting.
        const std::u16string sLine = u"\"" + m_sNapper + u"\" " + pszSeconds;
        EXPECT_TRUE(CreateProcess(nullptr, sLine.c_str(), false, 0, nullptr, oInformation))
            << GetLastError();
        // The thread handle is closed at once, which leaves the caller with a single handle to
        // close. The handle count in the first test relies on this.
        EXPECT_TRUE(CloseProcessHandle(oInformation.hThread));
        return oInformation.hProcess;
    }

    // Initialised when the fixture is constructed, thus before SetUp uses it to install the
    // program.
    const std::u16string m_sName = UniqueName("qdnapper");
    std::u16string m_sNapper;
};

TEST_F(ProcessTest, StartedProgramIsListedOpenedAndTerminated)
{
    // Taken before anything is started, so that the comparison at the end shows whether each
    // handle opened on the way has been given back.
    const std::size_t cHandlesBefore = GetOpenProcessHandleCount();
    HANDLE hProcess = Start(u"30");
    ASSERT_NE(hProcess, nullptr);
    const DWORD dwId = GetProcessId(hProcess);
    // Comparing with a one-element vector checks both that the program is listed and that it is
    // listed once.
    EXPECT_EQ(IdsNamed(m_sName), std::vector<DWORD>{dwId});

    std::vector<ProcessEntry> voProcesses;
    ASSERT_EQ(ListProcesses(voProcesses), ERROR_SUCCESS);
    for (const ProcessEntry& oProcess : voProcesses)
        if (oProcess.dwProcessId == dwId)
        {
            EXPECT_EQ(oProcess.dwParentProcessId, static_cast<DWORD>(::getpid()));
            EXPECT_TRUE(oProcess.fOfCallingUser);
        }

    // A second handle to the same process. The test ends the process through this one and waits on
    // the first, so both must refer to the same process state.
    HANDLE hOpened = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, dwId);
    ASSERT_NE(hOpened, nullptr);
    std::u16string sExe;
    EXPECT_TRUE(GetProcessExeFile(hOpened, sExe));
    EXPECT_EQ(sExe, m_sName);
    DWORD dwCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(hProcess, dwCode));
    EXPECT_EQ(dwCode, STILL_ACTIVE);
    // The napper sleeps for 30 seconds, so a wait of 50 milliseconds has to run out.
    EXPECT_EQ(WaitForProcess(hOpened, 50), WAIT_TIMEOUT);

    EXPECT_TRUE(TerminateProcess(hOpened, 7));
    EXPECT_EQ(WaitForProcess(hProcess, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(hProcess, dwCode));
    EXPECT_EQ(dwCode, 7u);
    EXPECT_TRUE(IdsNamed(m_sName).empty());  // ended, though not yet collected
    // Once the process has ended, its still open handle can no longer terminate it or name its
    // file, and its id cannot be opened any more. The exit code read above stays available.
    EXPECT_FALSE(TerminateProcess(hOpened, 1));
    EXPECT_FALSE(GetProcessExeFile(hOpened, sExe));
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, dwId), nullptr);
    EXPECT_TRUE(CloseProcessHandle(hOpened));
    EXPECT_TRUE(CloseProcessHandle(hProcess));
    // The first close makes the handle invalid, so closing it again is refused and must not lower
    // the count checked next.
    EXPECT_FALSE(CloseProcessHandle(hProcess));
    EXPECT_EQ(GetOpenProcessHandleCount(), cHandlesBefore);
}

TEST_F(ProcessTest, CloseRequestEndsAProgramThatDoesNotRefuseIt)
{
    HANDLE hProcess = Start(u"30");
    ASSERT_NE(hProcess, nullptr);
    EXPECT_TRUE(RequestProcessClose(hProcess));
    EXPECT_EQ(WaitForProcess(hProcess, 5000), WAIT_OBJECT_0);
    DWORD dwCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(hProcess, dwCode));
    // The request arrives as SIGTERM, which sleep does not handle. The exit code follows the
    // shell's convention of 128 plus the signal number: 128 + 15 = 143.
    EXPECT_EQ(dwCode, 128u + SIGTERM);
    EXPECT_TRUE(CloseProcessHandle(hProcess));
}

TEST_F(ProcessTest, TerminateNeedsTheRight)
{
    HANDLE hProcess = Start(u"30");
    // Opened with the right to wait and nothing else, while the handle from the start may also
    // terminate.
    HANDLE hWaitOnly = OpenProcess(SYNCHRONIZE, GetProcessId(hProcess));
    ASSERT_NE(hWaitOnly, nullptr);
    EXPECT_FALSE(TerminateProcess(hWaitOnly, 1));
    // Read directly after the refused call, because a later call may replace the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(TerminateProcess(hProcess, 1));
    // Waiting through the weaker handle shows that it is valid and was refused only for lack of
    // the terminate right.
    EXPECT_EQ(WaitForProcess(hWaitOnly, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseProcessHandle(hWaitOnly));
    EXPECT_TRUE(CloseProcessHandle(hProcess));
}

TEST_F(ProcessTest, ProgramRunsToItsEndWithItsArguments)
{
    // "sleep 0" ends at once with 0; "sleep x" refuses its argument with 1.
    static const struct
    {
        // The third case passes two quoted zeros. They must reach sleep without their quotes,
        // since it would refuse "0" in quotes as it refuses x.
        const char16_t* pszArguments;
        DWORD dwExitCode;
    } s_aCases[] = {{u"0", 0}, {u"x", 1}, {u"\"0\" \"0\"", 0}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Utf16ToUtf8(oCase.pszArguments));
        PROCESS_INFORMATION oInformation{};
        // The program comes from the first parameter of the call, so the bare name at the head of
        // this line serves only as the program's own first argument.
        const std::u16string sLine = m_sName + u" " + oCase.pszArguments;
        STARTUPINFOW oStartup{};
        // The size must be filled in: the test of failing starts shows a structure with another
        // size being refused.
        oStartup.cb = sizeof oStartup;
        ASSERT_TRUE(
            CreateProcess(m_sNapper.c_str(), sLine.c_str(), true, 0, &oStartup, oInformation));
        // Waits on the thread handle on purpose: it too has to be signalled when the program ends.
        EXPECT_EQ(WaitForProcess(oInformation.hThread, 5000), WAIT_OBJECT_0);
        // Starts as a value no case expects, so a query that leaves it untouched cannot pass for
        // exit code 0.
        DWORD dwCode = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(oInformation.hProcess, dwCode));
        EXPECT_EQ(dwCode, oCase.dwExitCode);
        EXPECT_EQ(oInformation.dwProcessId, oInformation.dwThreadId);
        CloseProcessHandle(oInformation.hThread);
        CloseProcessHandle(oInformation.hProcess);
    }
}

TEST_F(ProcessTest, StartFailuresAreReported)
{
    PROCESS_INFORMATION oInformation{};
    STARTUPINFOW oWrongSize{};
    oWrongSize.cb = 68;
    static const struct
    {
        const char16_t* pszApplication;
        const char16_t* pszCommandLine;
        DWORD dwFlags;
        const STARTUPINFOW* poStartup;
        // Declared with the type of the error constants and cast to DWORD where it is compared
        // with GetLastError.
        LSTATUS lExpected;
    } s_aCases[] = {
        {nullptr, nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
        {nullptr, u"qdnosuchprogram", 0, nullptr, ERROR_FILE_NOT_FOUND},
        {u"C:\\ProcessTest\\missing.exe", nullptr, 0, nullptr, ERROR_FILE_NOT_FOUND},
        {nullptr, u"C:\\ProcessTest", 0, nullptr, ERROR_ACCESS_DENIED},  // a folder
        {nullptr, u"x", 0x10, nullptr, ERROR_INVALID_PARAMETER},         // creation flags
        {nullptr, u"x", 0, &oWrongSize, ERROR_INVALID_PARAMETER},
    };
    for (const auto& oCase : s_aCases)
    {
        // Two cases have no command line, and a null pointer must not go into the conversion.
        SCOPED_TRACE(oCase.pszCommandLine ? Utf16ToUtf8(oCase.pszCommandLine) : "(none)");
        // The cases with creation flags or a wrong size expect the parameter error although "x"
        // names no installed program, so the parameters have to be checked before the program is
        // looked for.
        EXPECT_FALSE(CreateProcess(oCase.pszApplication, oCase.pszCommandLine, false, oCase.dwFlags,
                                   oCase.poStartup, oInformation));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(oCase.lExpected));
    }
}

TEST_F(ProcessTest, BareNameIsFoundInTheSystemFolder)
{
    // A stem of its own keeps this copy apart from the one SetUp installs, so a start can succeed
    // only by way of the system folder.
    const std::u16string sName = UniqueName("qdsystemnapper");
    std::filesystem::path oReal;
    ASSERT_EQ(MapWindowsPath(GetSystemDirectory() + u"\\" + sName, oReal), ERROR_SUCCESS);
    std::filesystem::copy_file("/bin/sleep", oReal);
    ::chmod(oReal.c_str(), 0755);
    // Without the extension ".exe" is tried as well.
    const std::u16string sStem = sName.substr(0, sName.size() - 4);
    // The stem is the name without its last four characters, ".exe"; both lines must start the
    // same file.
    for (const std::u16string& sLine : {sName + u" 0", sStem + u" 0"})
    {
        PROCESS_INFORMATION oInformation{};
        ASSERT_TRUE(CreateProcess(nullptr, sLine.c_str(), false, 0, nullptr, oInformation));
        EXPECT_EQ(WaitForProcess(oInformation.hProcess, 5000), WAIT_OBJECT_0);
        CloseProcessHandle(oInformation.hThread);
        CloseProcessHandle(oInformation.hProcess);
    }
    // The copy above does not allow overwriting and would throw if the name existed, so the file
    // is removed to let the test run again in this process.
    std::filesystem::remove(oReal);
}

TEST_F(ProcessTest, AnotherUsersProcessIsNotOpened)
{
    DWORD dwOther = 0;
    pid_t iChild = -1;
    std::filesystem::path oFolder;
    // Only root can start a process under another identity. Any other user has to make do with a
    // foreign process that is already running.
    if (::geteuid() == 0)
    {
        // As the administrator: a napper of its own running as "nobody".
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "qdother-XXXXXX").string();
        // The call replaces the X characters in place, hence the writable string. It creates the
        // folder for its owner alone, so the mode is widened below to let the other user reach the
        // program.
        ASSERT_NE(::mkdtemp(sTemplate.data()), nullptr);
        oFolder = sTemplate;
        ::chmod(oFolder.c_str(), 0755);
        const std::filesystem::path oProgram = oFolder / "qdothernapper";
        std::filesystem::copy_file("/bin/sleep", oProgram);
        ::chmod(oProgram.c_str(), 0755);
        iChild = ::fork();
        ASSERT_GE(iChild, 0);
        if (iChild == 0)
        {
            // The group is changed first, because after setuid the process no longer has the right
            // to change it. If a step fails, _exit ends the child without running the test
            // program's exit handlers.
            if (::setgid(65534) == 0 && ::setuid(65534) == 0)
                ::execl(oProgram.c_str(), "qdothernapper", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        dwOther = static_cast<DWORD>(iChild);
        // Until exec has taken place the child still runs the test program, so this polls for the
        // new name, at most 200 times 10 milliseconds, about two seconds.
        for (int i = 0; i < 200 && IdsNamed(u"qdothernapper").empty(); ++i)
            ::usleep(10000);
    }
    else
    {
        std::vector<ProcessEntry> voProcesses;
        ASSERT_EQ(ListProcesses(voProcesses), ERROR_SUCCESS);
        for (const ProcessEntry& oProcess : voProcesses)
            if (!oProcess.fOfCallingUser)
            {
                dwOther = oProcess.dwProcessId;
                break;
            }
        // Zero still means that nothing was found, as may happen in a container. The refusal
        // cannot be tried then, so the test is skipped, not failed.
        if (dwOther == 0)
            GTEST_SKIP() << "no process of another user is visible";
    }
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, dwOther), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Only the branch for root started a child. It is killed and collected before its folder is
    // deleted.
    if (iChild > 0)
    {
        ::kill(iChild, SIGKILL);
        ::waitpid(iChild, nullptr, 0);
        std::filesystem::remove_all(oFolder);
    }
}

TEST(ProcessPrivilegeTest, RestartIsRecordedOnlyWithTheShutdownPrivilege)
{
    // Privileges and recorded requests outlast a single test, so they are cleared here and again
    // at the end; a leftover request would upset the count of two below.
    ResetPrivilegesAndRestartRequestsForTesting();
    EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 1));  // logging off needs none
    EXPECT_FALSE(EnablePrivilege(u"SeNoSuchPrivilege"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    // Written in lower case on purpose: the query on the next line uses the usual spelling and
    // must find the same privilege.
    EXPECT_TRUE(EnablePrivilege(u"seshutdownprivilege"));
    EXPECT_TRUE(IsPrivilegeEnabled(u"SeShutdownPrivilege"));
    EXPECT_FALSE(IsPrivilegeEnabled(u"SeDebugPrivilege"));
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 5));
    const std::vector<RestartRequest> voRequests = GetRecordedRestartRequests();
    // Of the three requests only two are recorded: the logoff and the restart made with the
    // privilege. The refused first restart leaves no trace.
    ASSERT_EQ(voRequests.size(), 2u);
    EXPECT_EQ(voRequests[0].uiFlags, EWX_LOGOFF);
    EXPECT_EQ(voRequests[1].uiFlags, EWX_REBOOT);
    EXPECT_EQ(voRequests[1].dwReason, 5u);
    ResetPrivilegesAndRestartRequestsForTesting();
}

TEST(HostProcessTest, ArgumentsReachTheHostProgramOneByOne)
{
    // The shell gets each argument as it stands: no splitting at blanks and
    // nothing interpreted.
    PROCESS_INFORMATION oInformation{};
    // After -c and the script, the next argument becomes $0, so "a b;c" is $1 and "$HOME" is $2.
    // The shell exits with 7 only if both arrive unchanged; a failed comparison ends with 1.
    ASSERT_TRUE(CreateHostProcess(u"sh",
                                  {u"-c", u"[ \"$1\" = 'a b;c' ] && [ \"$2\" = '$HOME' ] && exit 7",
                                   u"sh", u"a b;c", u"$HOME"},
                                  oInformation));
    EXPECT_EQ(WaitForProcess(oInformation.hProcess, 10000), WAIT_OBJECT_0);
    DWORD dwExit = 0;
    EXPECT_TRUE(GetExitCodeProcess(oInformation.hProcess, dwExit));
    EXPECT_EQ(dwExit, 7u);
    CloseProcessHandle(oInformation.hThread);
    CloseProcessHandle(oInformation.hProcess);
    // A bare name and a path with folders are both tried, as neither may report success when there
    // is no program to run.
    EXPECT_FALSE(CreateHostProcess(u"no-such-program-of-the-host", {}, oInformation));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CreateHostProcess(u"/no/such/program", {}, oInformation));
}

TEST(ProcessHandleTest, BadHandlesAreRefused)
{
    // A made-up value that was never handed out as a handle; each function has to notice this and
    // report failure in its own way.
    HANDLE hBogus = HandleFromValue(0x1234);
    std::u16string sExe;
    DWORD dwCode = 0;
    EXPECT_EQ(GetProcessId(hBogus), 0u);
    EXPECT_FALSE(GetProcessExeFile(hBogus, sExe));
    EXPECT_FALSE(TerminateProcess(hBogus, 0));
    EXPECT_FALSE(RequestProcessClose(hBogus));
    // The answer must be WAIT_FAILED and not WAIT_TIMEOUT, even with a waiting time of zero, or a
    // caller would go on waiting for nothing.
    EXPECT_EQ(WaitForProcess(hBogus, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForInputIdle(hBogus, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeProcess(hBogus, dwCode));
    EXPECT_FALSE(CloseProcessHandle(hBogus));
    // Zero is what GetProcessId returns on failure, so it must not open anything when passed on
    // unchecked.
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, 0), nullptr);
}

}  // namespace
}  // namespace platform
