#include "environment/application.h"

#include <gtest/gtest.h>

namespace
{

class ApplicationTest : public testing::Test
{
protected:
    void TearDown() override { Application::ClearHostContext(); }
    static void Dialog(std::int32_t iContext)
    {
        Application::HostContext o;
        o.iDialogContext = iContext;
        Application::SetHostContext(o);
    }
};

TEST_F(ApplicationTest, TheDefaultsContextFollowsTheProcessAndTheDialogInFront)
{
    const struct
    {
        const char16_t* pszProcess;
        std::int32_t iDialog;  ///< -1: no dialog in front
        bool fSheets;
        Application::ExplorerContext eExpected;
    } aoCases[] = {
        {u"winword.exe", -1, false, Application::AppDefaultsContext},
        {u"winword.exe", 0, true, Application::AppDefaultsContext},
        {u"Explorer.exe", 0, true, Application::AppDefaultsContext},  // exact names only
        {u"explorer.exe", -1, true, Application::UserDefaultsContext},
        {u"explorer.exe", 0, false, Application::AdminDefaultsContext},
        {u"printui.exe", 3, false, Application::ExplorerAppDefaultsContext},
        {u"cpsvc.exe", 1, false, Application::UserDefaultsContext},
        {u"cpsvc.exe", 2, false, Application::UserDefaultsContext},
        {u"mmc.exe", 3, true, Application::UserDefaultsContext},
        {u"mmc.exe", 0, false, Application::UserDefaultsContext},
        {u"mmc.exe", 0, true, Application::AdminDefaultsContext},
        {u"mmc.exe", -1, true, Application::UserDefaultsContext},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(&oCase - aoCases);
        Dialog(oCase.iDialog);
        EXPECT_EQ(Application::GetDriverDefaultsContext(oCase.pszProcess, oCase.fSheets),
                  oCase.eExpected);
    }
}

TEST_F(ApplicationTest, TheHostNamesTheApplicationElseTheProcessIsIt)
{
    CVString sName;
    ASSERT_TRUE(Application::GetCallingApplicationFilename(sName));
    EXPECT_FALSE(sName.IsEmpty());
    EXPECT_TRUE(Application::GetCallingApplicationDescription(sName).IsEmpty());
    EXPECT_FALSE(Application::IsCallingApplicationUsingPhotoWizDll());

    Application::HostContext o;
    o.sApplication = u"winword.exe";
    o.sDescription = u"Word Processor";
    o.fUsesPhotoWizard = true;
    Application::SetHostContext(o);
    ASSERT_TRUE(Application::GetCallingApplicationFilename(sName));
    EXPECT_TRUE(sName == u"winword.exe");
    EXPECT_TRUE(Application::GetCallingApplicationDescription(u"WINWORD.EXE") == u"Word Processor");
    EXPECT_TRUE(Application::GetCallingApplicationDescription(u"excel.exe").IsEmpty());
    EXPECT_TRUE(Application::IsCallingApplicationUsingPhotoWizDll());
}

TEST_F(ApplicationTest, TheNameWithoutFolderExtensionOrSpaces)
{
    const struct
    {
        const char16_t* pszHost;
        const char16_t* pszExpected;
    } aCases[] = {
        {u"winword.exe", u"winword"},   {u"C:\\Program Files\\Word Pad.exe", u"WordPad"},
        {u"/usr/bin/my app", u"myapp"}, {u"archive.tar.gz", u"archive.tar"},
        {u"noext", u"noext"},
    };
    for (const auto& o : aCases)
    {
        Application::HostContext oContext;
        oContext.sApplication = o.pszHost;
        Application::SetHostContext(oContext);
        EXPECT_TRUE(Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces() ==
                    o.pszExpected)
            << CVString(o.pszHost).ToUtf8();
    }
    Application::ClearHostContext();
    EXPECT_FALSE(Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces().IsEmpty());
}

}  // namespace
