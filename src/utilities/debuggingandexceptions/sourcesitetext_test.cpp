// The compile-time texts of a source site: the file path in Windows form from
// its "src" folder on, and the qualified function name out of the compiler's
// pretty name.
#include "utilities/debuggingandexceptions/sourcesitetext.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

template <std::size_t N>
std::string Narrow(const SourceSiteText<N>& oText)
{
    std::string s;
    for (std::size_t i = 0; i < N && oText.a[i] != 0; ++i)
        s += static_cast<char>(oText.a[i]);
    return s;
}

// Pretty names as GCC and clang write them.
constexpr char s_szMember[] = "static int Printer::Open(T, int) [with T = double]";
constexpr char s_szFree[] = "void Reset()";
constexpr char s_szNested[] = "CVString& utilities::RegistryKey::GetValue(const CVString&) const";
constexpr char s_szPointer[] = "const char* VelkorException::what() const";
constexpr char s_szTemplateClass[] =
    "SharedPtr<T, Compare>::~SharedPtr() [with T = ExecutionContextBase; Compare = X]";
constexpr char s_szCallOperator[] = "auto Visitor::operator()(int) const";
constexpr char s_szLambda[] = "Printer::Open()::<lambda()>";
constexpr char s_szClangLambda[] = "auto main()::(anonymous class)::operator()() const";
constexpr char s_szNoParameters[] = "top level";

}  // namespace

TEST(SourceSiteTextTest, FunctionNameIsTheQualifiedNameBeforeTheParameters)
{
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szMember)), "Printer::Open");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szFree)), "Reset");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szNested)), "utilities::RegistryKey::GetValue");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szPointer)), "VelkorException::what");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szTemplateClass)), "SharedPtr<T, Compare>::~SharedPtr");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szCallOperator)), "Visitor::operator()");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szLambda)), "Printer::Open");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szClangLambda)), "main");
    EXPECT_EQ(Narrow(MakeFunctionNameText(s_szNoParameters)), "top level");
}

namespace
{

constexpr char s_szTreePath[] = "/work/main/src/utilities/registry/registrykey.cpp";
constexpr char s_szNestedSrc[] = "/home/src/checkout/src/platform/paths/machineroot.cpp";
constexpr char s_szRelative[] = "src/environment/user.cpp";
constexpr char s_szNotSrc[] = "/work/main/bench/exceptions/exceptions_bench.cpp";
constexpr char s_szSrcLike[] = "/work/srcs/a.cpp";

}  // namespace

TEST(SourceSiteTextTest, FilePathStartsAtTheSourceFolderWithBackslashes)
{
    EXPECT_EQ(Narrow(MakeSourceFileText(s_szTreePath)),
              "src\\utilities\\registry\\registrykey.cpp");
    EXPECT_EQ(Narrow(MakeSourceFileText(s_szNestedSrc)), "src\\platform\\paths\\machineroot.cpp");
    EXPECT_EQ(Narrow(MakeSourceFileText(s_szRelative)), "src\\environment\\user.cpp");
    EXPECT_EQ(Narrow(MakeSourceFileText(s_szNotSrc)),
              "\\work\\main\\bench\\exceptions\\exceptions_bench.cpp");
    EXPECT_EQ(Narrow(MakeSourceFileText(s_szSrcLike)), "\\work\\srcs\\a.cpp");
}

TEST(SourceSiteTextTest, SiteTextsAreMadeAtCompileTime)
{
    QD_DECLARE_SOURCE_SITE_TEXTS(s_oFile, s_oFunction);
    static_assert(s_oFile.a[0] == u's');
    EXPECT_EQ(Narrow(s_oFile), "src\\utilities\\debuggingandexceptions\\sourcesitetext_test.cpp");
    EXPECT_EQ(Narrow(s_oFunction),
              "SourceSiteTextTest_SiteTextsAreMadeAtCompileTime_Test::TestBody");
}
