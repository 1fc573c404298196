// Tests of the process context, the operating-system facade and the user's
// registry path builders.
#include "environment/driverloadedcontext.h"

#include "environment/operatingsystem.h"
#include "environment/user.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

}  // namespace

TEST(DriverLoadedContextTest, ProcessNamesGiveTheirContexts)
{
    static const struct
    {
        const char16_t* pszName;
        DriverLoadedContext::ContextType eContext;
    } s_aCases[] = {
        {u"spoolsv.exe", DriverLoadedContext::CONTEXT_SPOOLER},
        {u"SPOOLSV.EXE", DriverLoadedContext::CONTEXT_SPOOLER},
        {u"spoolsv", DriverLoadedContext::CONTEXT_SPOOLER},
        {u"PrintIsolationHost.exe", DriverLoadedContext::CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER},
        {u"splwow64.exe", DriverLoadedContext::CONTEXT_SPLWOW64},
        {u"printfilterpipelinesvc.exe", DriverLoadedContext::CONTEXT_FILTERPIPELINE},
        {u"winword.exe", DriverLoadedContext::CONTEXT_APPLICATION},
        {u"spoolsv.exe.bak", DriverLoadedContext::CONTEXT_APPLICATION},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8());
        EXPECT_EQ(DriverLoadedContext::GetContextOfProcessName(CVString(oCase.pszName)),
                  oCase.eContext);
    }
}

TEST(DriverLoadedContextTest, ATestProgramIsAnApplication)
{
    const DriverLoadedContext oContext;
    EXPECT_EQ(oContext.GetContext(), DriverLoadedContext::CONTEXT_APPLICATION);
    EXPECT_TRUE(oContext.IsApplicationOrSplWow64Context());
    EXPECT_FALSE(oContext.IsSpoolerContext());
    EXPECT_FALSE(oContext.IsSpoolerOrFilterPipelineExeContext());
    EXPECT_EQ(oContext.GetClientApplicationProcessId(), 0u);
    EXPECT_EQ(std::u16string(DriverLoadedContext::GetContextNameForDebugSpew()), u"APPLICATION");
}

TEST(OperatingSystemTest, VersionModuleAndFolders)
{
    EXPECT_TRUE(OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 1));
    EXPECT_TRUE(OperatingSystem::IsOsVersionGreaterThanOrEqual(10, 0));
    EXPECT_FALSE(OperatingSystem::IsOsVersionGreaterThanOrEqual(10, 1));
    EXPECT_FALSE(OperatingSystem::IsOsVersionGreaterThanOrEqual(11, 0));

    const OperatingSystem oSystem;
    EXPECT_EQ(oSystem.GetAnsiCodePage(), 1252u);
    const CVString sName = oSystem.GetNameOfModule(false);
    const CVString sPath = oSystem.GetNameOfModule(true);
    EXPECT_FALSE(sName.IsEmpty());
    EXPECT_EQ(sName.Find(u'/'), -1);
    EXPECT_EQ(Text(sPath.Right(sName.GetLength())), Text(sName));
    EXPECT_EQ(Text(OperatingSystem::GetSystemDirectoryW()), u"C:\\Windows\\System32");

    static const struct
    {
        const char16_t* pszPath;
        const char16_t* pszExpected;
    } s_aCases[] = {{u"C:\\a\\", u"C:\\a"}, {u"C:\\a", u"C:\\a"}, {u"", u""}, {u"\\\\", u"\\"}};
    for (const auto& oCase : s_aCases)
    {
        CVString s(oCase.pszPath);
        OperatingSystem::RemoveTrailingBackslashIfPresent(s);
        EXPECT_EQ(Text(s), oCase.pszExpected);
    }
}

TEST(UserTest, RegistryPathsAndHives)
{
    EXPECT_EQ(Text(User::GetUserBasePathFromRegistry(false)), u"Software\\Velkor\\PrinterDriver\\");
    EXPECT_EQ(Text(User::GetUserBasePathFromRegistry(true)),
              u"Software\\Velkor\\PrinterDriver\\V5.0\\");
    EXPECT_EQ(Text(User::GetSpoolersLowIntegrityRegKeyName()),
              u"Software\\Velkor\\PrinterDriver\\V5.0\\Low\\S-1-5-XX\\");

    User oUser(CVString(u"LanFax"));
    EXPECT_EQ(oUser.GetHKEY(), HKEY_CURRENT_USER);  // an application's hive
    EXPECT_EQ(Text(oUser.GetCurrentUserBasePath(false)), u"Software\\Velkor\\LanFax\\");
    EXPECT_EQ(Text(oUser.GetCurrentUserBasePath(true)), u"Software\\Velkor\\LanFax\\V5.0\\");
    oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
    EXPECT_EQ(oUser.GetHKEY(), HKEY_LOCAL_MACHINE);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(oUser.GetHKEY(), HKEY_CURRENT_USER);
    oUser.SetHKEY(HKEY_USERS);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(oUser.GetHKEY(), HKEY_USERS);
    EXPECT_EQ(Text(User().GetRegComponent()), u"PrinterDriver");
}
