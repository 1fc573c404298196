// Entry of every test program. Each run gets a fresh machine root in a
// temporary folder, and each test a fresh root of its own below it, so tests
// never see the user's own state nor what an earlier test left behind: the
// program passes as one process as it does test by test.
#include "platform/registry/iregistrystore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

// Switches QD_MACHINE_ROOT to a new folder for each test, and the process's
// registry store with it; back to the program's root after the test, which
// suite set-ups and tear-downs use.
class MachineRootPerTest final : public testing::EmptyTestEventListener
{
public:
    explicit MachineRootPerTest(std::string sProgramRoot) : m_sProgramRoot(std::move(sProgramRoot))
    {
    }

    void OnTestStart(const testing::TestInfo&) override
    {
        std::string sTemplate = m_sProgramRoot + "/test-XXXXXX";
        if (mkdtemp(sTemplate.data()) == nullptr)
            return;  // the test runs in the program's root
        m_sTestRoot = sTemplate;
        Switch(m_sTestRoot);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        if (m_sTestRoot.empty())
            return;
        Switch(m_sProgramRoot);
        std::error_code oError;
        std::filesystem::remove_all(m_sTestRoot, oError);
        m_sTestRoot.clear();
    }

private:
    static void Switch(const std::string& sRoot)
    {
        setenv("QD_MACHINE_ROOT", sRoot.c_str(), 1);
        platform::IRegistryStore::ReopenForTesting();
    }

    std::string m_sProgramRoot;
    std::string m_sTestRoot;  ///< empty between tests
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);

    std::string sTemplate = (std::filesystem::temp_directory_path() / "qdtest-XXXXXX").string();
    const char* pszRoot = mkdtemp(sTemplate.data());
    if (pszRoot == nullptr)
        return 2;
    setenv("QD_MACHINE_ROOT", pszRoot, 1);
    testing::UnitTest::GetInstance()->listeners().Append(new MachineRootPerTest(pszRoot));

    const int iResult = RUN_ALL_TESTS();

    std::error_code oError;
    std::filesystem::remove_all(pszRoot, oError);
    return iResult;
}
