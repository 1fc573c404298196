// Entry of every test program. Each run gets a fresh machine root in a
// temporary folder, so tests never see or change the user's own state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);

    std::string sTemplate = (std::filesystem::temp_directory_path() / "qdtest-XXXXXX").string();
    const char* pszRoot = mkdtemp(sTemplate.data());
    if (pszRoot == nullptr)
        return 2;
    setenv("QD_MACHINE_ROOT", pszRoot, 1);

    const int iResult = RUN_ALL_TESTS();

    std::error_code oError;
    std::filesystem::remove_all(pszRoot, oError);
    return iResult;
}
