// Tests of the process context and the operating-system facade.
#include "environment/driverloadedcontext.h"

#include "environment/operatingsystem.h"
#include "platform/identity/scopedprintexecutioncontext.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(DriverLoadedContextTest, EachExecutionContextTheHostSets)
{
    using DLC = DriverLoadedContext;
    static const struct
    {
        DWORD dwExecutionContext;
        DLC::ContextType eContext;
        const char16_t* pszDebugName;
        bool fSpooler, fIsolationHost, fApplicationOrBridge, fBridge, fFilterPipeline,
            fSpoolerOrFilterPipeline;
    } s_aCases[] = {
        {platform::PRINT_EXECUTION_CONTEXT_APPLICATION, DLC::CONTEXT_APPLICATION, u"APPLICATION",
         false, false, true, false, false, false},
        {platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, DLC::CONTEXT_SPOOLER, u"SPOOLER", true,
         false, false, false, false, true},
        {platform::PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST,
         DLC::CONTEXT_PRINTISOLATIONHOST_AS_SPOOLER, u"PRINTISOLATIONHOST_AS_SPOOLER", true, true,
         false, false, false, true},
        {platform::PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE, DLC::CONTEXT_FILTERPIPELINE,
         u"FILTERPIPELINE", false, false, false, false, true, true},
        // A 32-bit application's job in the bridge: not the spooler.
        {platform::PRINT_EXECUTION_CONTEXT_WOW64, DLC::CONTEXT_SPLWOW64, u"SPLWOW64", false, false,
         true, true, false, false},
        {77, DLC::CONTEXT_APPLICATION, u"APPLICATION", false, false, true, false, false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwExecutionContext);
        const platform::ScopedPrintExecutionContext oScope(oCase.dwExecutionContext, 3141);
        const DLC oContext;
        EXPECT_EQ(oContext.GetContext(), oCase.eContext);
        EXPECT_EQ(oContext.IsSpoolerContext(), oCase.fSpooler);
        EXPECT_EQ(oContext.IsPrintIsolationHostContext(), oCase.fIsolationHost);
        EXPECT_EQ(oContext.IsApplicationOrSplWow64Context(), oCase.fApplicationOrBridge);
        EXPECT_EQ(oContext.IsSplWow64(), oCase.fBridge);
        EXPECT_EQ(oContext.IsFilterPipelineExeContext(), oCase.fFilterPipeline);
        EXPECT_EQ(oContext.IsSpoolerOrFilterPipelineExeContext(), oCase.fSpoolerOrFilterPipeline);
        EXPECT_FALSE(oContext.IsUnknownContext());
        EXPECT_EQ(oContext.GetClientApplicationProcessId(), 3141u);
        EXPECT_EQ(std::u16string(DLC::GetContextNameForDebugSpew()), oCase.pszDebugName);
    }
}

TEST(DriverLoadedContextTest, TheEnvironmentVariableNamesTheContext)
{
    setenv(platform::EXECUTION_CONTEXT_VARIABLE, "isolationhost", 1);
    const DriverLoadedContext oContext;
    unsetenv(platform::EXECUTION_CONTEXT_VARIABLE);
    EXPECT_TRUE(oContext.IsSpoolerContext());
    EXPECT_TRUE(oContext.IsPrintIsolationHostContext());
    EXPECT_EQ(DriverLoadedContext().GetContext(), DriverLoadedContext::CONTEXT_APPLICATION);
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

TEST(DriverLoadedContextTest, BeforeVersionSixOneOnlyTheProcessNameCounts)
{
    // The host says spooler, but before 6.1 the print system is not asked.
    const platform::ScopedPrintExecutionContext oScope(
        platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 77);
    OperatingSystem::SetVersionForTesting(6, 0);
    const DriverLoadedContext oContext;
    OperatingSystem::SetVersionForTesting(0, 0);
    EXPECT_EQ(oContext.GetContext(), DriverLoadedContext::CONTEXT_APPLICATION);
    EXPECT_EQ(oContext.GetClientApplicationProcessId(), 0u);
    EXPECT_TRUE(DriverLoadedContext().IsSpoolerContext());
}
