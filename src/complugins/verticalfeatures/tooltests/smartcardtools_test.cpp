// The smart-card reader check against a pcscd started by the test (its own
// reader configuration, stopped by its process id), and the card identity
// read from a softhsm2 token compared with what openssl shows of the
// certificate.
#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/verticalfeatures/cacverticalfeature.h"
#include "complugins/verticalfeatures/printtimejob_testsupport.h"
#include "complugins/verticalfeatures/smartcardservice_internal.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using printtimedialogs::testsupport::ObservingPresenter;

constexpr const char* kSocket = "/run/pcscd/pcscd.comm";
constexpr const char* kVpcdDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";

bool SocketAnswers(const char* pszPath)
{
    const int iSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (iSocket < 0)
        return false;
    sockaddr_un oAddress{};
    oAddress.sun_family = AF_UNIX;
    std::snprintf(oAddress.sun_path, sizeof oAddress.sun_path, "%s", pszPath);
    const bool fAnswers =
        ::connect(iSocket, reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress) == 0;
    ::close(iSocket);
    return fAnswers;
}

/// Whether a TCP port of the loopback interface can be listened on now.
bool PortIsFree(unsigned uPort)
{
    const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (iSocket < 0)
        return false;
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    oAddress.sin_port = htons(static_cast<std::uint16_t>(uPort));
    const bool fFree =
        ::bind(iSocket, reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress) == 0;
    ::close(iSocket);
    return fFree;
}

/// The virtual reader's channel, as "0x...": the reader listens for its
/// card on that port and the next one. Taken below the ephemeral range and
/// checked free, since a port left by an earlier daemon or taken by another
/// test's server keeps the reader from starting.
std::string FreeChannelText()
{
    unsigned uPort = 0x5C7B;
    for (unsigned uTry = 0; uTry < 200; ++uTry, uPort += 2)
    {
        if (PortIsFree(uPort) && PortIsFree(uPort + 1))
            break;
    }
    char szPort[16];
    std::snprintf(szPort, sizeof szPort, "0x%X", uPort);
    return szPort;
}

/// A pcscd of the test with a reader configuration folder of its own.
class OwnDaemon
{
public:
    /// `fVirtualReader`: the folder names the virtual reader driver; else it
    /// is empty.
    OwnDaemon(const fs::path& oFolder, bool fVirtualReader)
    {
        fs::remove_all(oFolder);
        fs::create_directories(oFolder);
        if (fVirtualReader)
        {
            const std::string sPort = FreeChannelText();
            std::ofstream oConf(oFolder / "vpcd");
            oConf << "FRIENDLYNAME \"Virtual PCD\"\n"
                     "DEVICENAME /dev/null:"
                  << sPort << "\nLIBPATH " << kVpcdDriver << "\nCHANNELID " << sPort << "\n";
        }
        m_pid = ::fork();
        if (m_pid == 0)
        {
            const std::string sFolder = oFolder.string();
            const std::string sLog = (oFolder.parent_path() / "pcscd.log").string();
            std::freopen(sLog.c_str(), "w", stdout);
            std::freopen(sLog.c_str(), "a", stderr);
            ::execlp("pcscd", "pcscd", "--foreground", "-c", sFolder.c_str(), nullptr);
            ::_exit(127);
        }
        // Ready once the socket answers (a reader of the configuration is
        // registered before the daemon listens).
        for (int i = 0; i < 100 && !SocketAnswers(kSocket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The daemon may listen before the virtual reader's driver has
        // registered it: wait until a client sees the reader.
        for (int i = 0; fVirtualReader && i < 100 && smartcardservice::ListReaders() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~OwnDaemon()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            int iStatus = 0;
            ::waitpid(m_pid, &iStatus, 0);
            // The daemon removes its socket as it ends.
            for (int i = 0; i < 40 && fs::exists(kSocket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    OwnDaemon(const OwnDaemon&) = delete;
    OwnDaemon& operator=(const OwnDaemon&) = delete;
    bool IsServing() const { return m_pid > 0 && SocketAnswers(kSocket); }

private:
    pid_t m_pid = -1;
};

class SmartCardReaderTest : public printtimejobtest::PrintTimeJobTest
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the smart-card service runs as root";
        ASSERT_TRUE(fs::exists(kVpcdDriver)) << "vsmartcard-vpcd is not installed";
        ASSERT_FALSE(SocketAnswers(kSocket))
            << "a smart-card service is already serving " << kSocket << ": it is not shared";
        PrintTimeJobTest::SetUp();
        m_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(m_hLanguage, nullptr) << platform::GetLastLoadErrorText();
        m_oFeature.SetPrinter(m_hPrinter);
        m_oFeature.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), m_hLanguage);
        m_oFolder = fs::temp_directory_path() / ("qd-pcscd-" + std::to_string(::getpid()));
    }
    void TearDown() override
    {
        if (m_hLanguage != nullptr)
            platform::FreeLibrary(m_hLanguage);
        if (!m_oFolder.empty())
            fs::remove_all(m_oFolder);
        PrintTimeJobTest::TearDown();
    }

    /// The check with the presenter; the captions and texts of its boxes.
    bool Check(bool fMayPrompt, std::vector<std::pair<std::u16string, std::u16string>>& voBoxes)
    {
        ObservingPresenter oPresenter("");
        const bool fGoesOn = m_oFeature.CheckSmartCardReaders(m_hdc, m_dwJob, fMayPrompt);
        for (const auto& oBox : oPresenter.Boxes())
            voBoxes.emplace_back(oBox.sCaption, oBox.sText);
        return fGoesOn;
    }
    std::pair<std::u16string, std::u16string> Message(UINT uiCaption, UINT uiText) const
    {
        return {printtimedialogs::testsupport::Text(m_hLanguage, uiCaption),
                printtimedialogs::testsupport::Text(m_hLanguage, uiText)};
    }

    CACVerticalFeature m_oFeature;
    HINSTANCE m_hLanguage = nullptr;
    fs::path m_oFolder;
};

// One test, so that the scenarios share the one socket of the service in turn.
TEST_F(SmartCardReaderTest, TheJobGoesOnOnlyWithAReaderOrWithoutAPrompt)
{
    // The service missing, as a client sees it: its socket is looked up once
    // per process, so a child process of its own.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::setenv("PCSCLITE_CSOCK_NAME", (m_oFolder / "no-such-socket").c_str(), 1);
        std::vector<std::pair<std::u16string, std::u16string>> voBoxes;
        const bool fGoesOn = Check(true, voBoxes);
        std::vector<std::pair<std::u16string, std::u16string>> voSilent;
        const bool fSilentGoesOn = Check(false, voSilent);
        const bool fGood = !fGoesOn && voBoxes.size() == 1 && voBoxes[0] == Message(3280, 3324) &&
                           fSilentGoesOn && voSilent.empty();
        ::_exit(fGood ? 0 : 1);
    }
    int iStatus = -1;
    ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0)
        << "without the service: 3280/3324 and the job stops; silently it goes on";

    {
        SCOPED_TRACE("the virtual reader");
        OwnDaemon oDaemon(m_oFolder / "conf", true);
        ASSERT_TRUE(oDaemon.IsServing());
        std::vector<std::pair<std::u16string, std::u16string>> voBoxes;
        EXPECT_TRUE(Check(true, voBoxes));
        EXPECT_TRUE(voBoxes.empty());
    }
    {
        SCOPED_TRACE("no reader");
        OwnDaemon oDaemon(m_oFolder / "conf", false);
        ASSERT_TRUE(oDaemon.IsServing());
        std::vector<std::pair<std::u16string, std::u16string>> voBoxes;
        EXPECT_FALSE(Check(true, voBoxes));
        ASSERT_EQ(voBoxes.size(), 1u);
        EXPECT_EQ(voBoxes[0], Message(1545, 3213));
        voBoxes.clear();
        EXPECT_TRUE(Check(false, voBoxes)) << "not allowed to prompt: the job goes on";
        EXPECT_TRUE(voBoxes.empty());
        // A context the driver made itself is not checked.
        MarkDriverMadeContext(1);
        EXPECT_TRUE(Check(true, voBoxes));
        EXPECT_TRUE(voBoxes.empty());
    }
}

}  // namespace

namespace
{

constexpr const char* kSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";

/// A softhsm2 token store of the test's own, named by SOFTHSM2_CONF while the
/// fixture lives.
class SmartCardIdentityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* pszTool : {"softhsm2-util", "pkcs11-tool", "openssl"})
            ASSERT_TRUE(toolrunner::IsToolInstalled(pszTool)) << pszTool << " is not installed";
        ASSERT_TRUE(fs::exists(kSoftHsm)) << "softhsm2 is not installed";
        m_oFolder = fs::temp_directory_path() / ("qd-softhsm-" + std::to_string(::getpid()));
        fs::remove_all(m_oFolder);
        fs::create_directories(m_oFolder / "tokens");
        std::ofstream(m_oFolder / "softhsm2.conf")
            << "directories.tokendir = " << (m_oFolder / "tokens").string()
            << "\nobjectstore.backend = file\nlog.level = ERROR\n";
        const char* pszOld = std::getenv("SOFTHSM2_CONF");
        m_fHadConf = pszOld != nullptr;
        if (m_fHadConf)
            m_sOldConf = pszOld;
        ::setenv("SOFTHSM2_CONF", (m_oFolder / "softhsm2.conf").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_fHadConf)
            ::setenv("SOFTHSM2_CONF", m_sOldConf.c_str(), 1);
        else
            ::unsetenv("SOFTHSM2_CONF");
        fs::remove_all(m_oFolder);
    }

    std::string Run(const std::string& sCommand)
    {
        const toolrunner::ToolResult o =
            toolrunner::RunTool(sCommand, toolrunner::ErrorOutputEnum::Capture);
        EXPECT_EQ(o.iExitCode, 0) << sCommand << "\n" << o.sOutput;
        return o.sOutput;
    }
    /// An initialised token; the user PIN stays in the test's own commands.
    void InitToken()
    {
        Run("softhsm2-util --init-token --free --label qd --so-pin 87654321 --pin 12345678");
    }
    /// A certificate made by openssl with the subject and extension given,
    /// imported into the token; its PEM file.
    fs::path ImportCertificate(const std::string& sSubject, const std::string& sExtension)
    {
        fs::path oPem = m_oFolder / "cert.pem";
        const fs::path oDer = m_oFolder / "cert.der";
        std::string sCommand = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " +
                               toolrunner::Quoted(m_oFolder / "key.pem") + " -out " +
                               toolrunner::Quoted(oPem) + " -subj '" + sSubject + "'";
        if (!sExtension.empty())
            sCommand += " -addext '" + sExtension + "'";
        Run(sCommand);
        Run("openssl x509 -in " + toolrunner::Quoted(oPem) + " -outform DER -out " +
            toolrunner::Quoted(oDer));
        Run(std::string("pkcs11-tool --module ") + kSoftHsm +
            " --login --pin 12345678 --write-object " + toolrunner::Quoted(oDer) +
            " --type cert --id 01 --label card-cert");
        return oPem;
    }

    fs::path m_oFolder;
    bool m_fHadConf = false;
    std::string m_sOldConf;
};

/// What openssl shows of a certificate: the principal name of its subject
/// alternative name and the subject's domain components joined with ".".
std::pair<std::string, std::string> AsOpensslShowsIt(const std::string& sOutput)
{
    std::string sUpn;
    const std::size_t uiUpn = sOutput.find("UPN::");
    if (uiUpn != std::string::npos)
        sUpn = sOutput.substr(uiUpn + 5, sOutput.find_first_of("\n,", uiUpn) - uiUpn - 5);
    std::string sDomain;
    const std::size_t uiSubject = sOutput.find("subject=");
    const std::string sSubject =
        sOutput.substr(uiSubject + 8, sOutput.find('\n', uiSubject) - uiSubject - 8);
    for (std::size_t uiAt = sSubject.find("DC = "); uiAt != std::string::npos;
         uiAt = sSubject.find("DC = ", uiAt + 1))
    {
        const std::size_t uiEnd = sSubject.find(',', uiAt);
        if (!sDomain.empty())
            sDomain += '.';
        sDomain += sSubject.substr(uiAt + 5, uiEnd == std::string::npos ? uiEnd : uiEnd - uiAt - 5);
    }
    return {sUpn, sDomain};
}

TEST_F(SmartCardIdentityTest, TheIdentityAndDomainAreWhatOpensslShows)
{
    InitToken();
    const fs::path oPem = ImportCertificate("/DC=corp/DC=example/DC=com/CN=Jane Smith",
                                            "subjectAltName=email:jane@example.com,otherName:1.3.6."
                                            "1.4.1.311.20.2.3;UTF8:jsmith@corp.example.com");
    const auto [sUpn, sDomain] = AsOpensslShowsIt(
        Run("openssl x509 -noout -ext subjectAltName -subject -in " + toolrunner::Quoted(oPem)));
    ASSERT_EQ(sUpn, "jsmith@corp.example.com");
    ASSERT_EQ(sDomain, "corp.example.com");

    CVString sIdentity;
    CVString sFqdn;
    ASSERT_TRUE(
        CACVerticalFeature::GetSmartCardIdentity(CVString::FromUtf8(kSoftHsm), sIdentity, sFqdn));
    EXPECT_EQ(sIdentity.ToUtf8(), sUpn);
    EXPECT_EQ(sFqdn.ToUtf8(), sDomain);
}

TEST_F(SmartCardIdentityTest, NoTokenNoCertificateOrNoPrincipalNameGiveNoIdentity)
{
    CVString sIdentity(u"stale");
    CVString sFqdn(u"stale");
    const CVString sModule = CVString::FromUtf8(kSoftHsm);
    EXPECT_FALSE(CACVerticalFeature::GetSmartCardIdentity(sModule, sIdentity, sFqdn)) << "no token";
    EXPECT_TRUE(sIdentity.IsEmpty());
    EXPECT_TRUE(sFqdn.IsEmpty());

    InitToken();
    EXPECT_FALSE(CACVerticalFeature::GetSmartCardIdentity(sModule, sIdentity, sFqdn))
        << "a token without a certificate";

    ImportCertificate("/DC=example/DC=com/CN=Jane Smith", "subjectAltName=email:jane@example.com");
    EXPECT_FALSE(CACVerticalFeature::GetSmartCardIdentity(sModule, sIdentity, sFqdn))
        << "a certificate without a principal name";

    EXPECT_FALSE(CACVerticalFeature::GetSmartCardIdentity(
        CVString::FromUtf8((m_oFolder / "no-such-module.so").string()), sIdentity, sFqdn))
        << "no module";
}

}  // namespace
