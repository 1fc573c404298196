// The category table and its conversions.
#include "utilities/debuggingandexceptions/debugmessagecategoryhelper.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

TEST(DebugMessageCategoryHelperTest, NamesAreMatchedExactly)
{
    const struct
    {
        const char16_t* pszName;
        std::uint64_t uiMask;
    } s_aCases[] = {
        {u"errors", 0x1},
        {u"Errors", 0},
        {u" errors", 0},
        {u"perf", 0x10},
        {u"lanfax", std::uint64_t{1} << 16},
        {u"xmlparse", std::uint64_t{1} << 29},
        {u"constraintexecutioncontext", std::uint64_t{1} << 61},
        {u"all", ~std::uint64_t{0}},
        {u"ALL", 0},
        {u"", 0},
        {u"nonsense", 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8());
        EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(oCase.pszName), oCase.uiMask);
    }
}

TEST(DebugMessageCategoryHelperTest, OnlyExactMasksHaveNames)
{
    const struct
    {
        std::uint64_t uiMask;
        const char16_t* pszName;
    } s_aCases[] = {
        {0x1 | 0x10, u""},
        {std::uint64_t{1} << 61, u"constraintexecutioncontext"},
        {std::uint64_t{1} << 62, u""},
        {std::uint64_t{1} << 63, u""},
        {0, u""},
        {~std::uint64_t{0}, u"all"},
        {0x4, u"tracemsg"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.uiMask);
        EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryString(oCase.uiMask),
                  CVString(oCase.pszName));
    }
}

TEST(DebugMessageCategoryHelperTest, EveryBitBelow62HasOneNameThatLeadsBack)
{
    std::set<std::string> setNames;
    for (int iBit = 0; iBit < 62; ++iBit)
    {
        SCOPED_TRACE(iBit);
        const std::uint64_t uiMask = std::uint64_t{1} << iBit;
        const CVString& sName = DebugMessageCategoryHelper::GetCategoryString(uiMask);
        ASSERT_FALSE(sName.IsEmpty());
        EXPECT_TRUE(setNames.insert(sName.ToUtf8()).second);
        EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(sName), uiMask);
        CVString sLower = sName;
        sLower.MakeLower();
        EXPECT_EQ(sLower, sName);
    }
}

TEST(DebugMessageCategoryHelperTest, NamesAreListedInNameOrderBetweenBrackets)
{
    char16_t szBuffer[2048] = u"";
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(0x11), szBuffer,
                                                           std::size(szBuffer));
    EXPECT_EQ(std::u16string(szBuffer), u"[ errors perf ] ");

    char16_t szEmpty[16] = u"Msg: ";
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(), szEmpty,
                                                           std::size(szEmpty));
    EXPECT_EQ(std::u16string(szEmpty), u"Msg: [ ] ");

    char16_t szAll[2048] = u"";
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(
        DebugMessageCategories(DebugMessageCategories::s_uiAll), szAll, std::size(szAll));
    const std::u16string sAll = szAll;
    EXPECT_EQ(sAll.rfind(u"[ apwdll asynch_http attradv ", 0), 0u);
    EXPECT_EQ(sAll.size() - sAll.rfind(u" xpsfilterdlls ] "),
              std::u16string(u" xpsfilterdlls ] ").size());
    EXPECT_EQ(sAll.find(u" all "), std::u16string::npos);
    std::size_t cNames = 0;
    for (char16_t ch : sAll)
        cNames += ch == u' ' ? 1 : 0;
    EXPECT_EQ(cNames, 62u + 2u);  // a blank before each name, two around the bracket

    char16_t szSmall[4] = {u'x', u'x', u'x', u'x'};
    szSmall[0] = u'\0';
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(
        DebugMessageCategories(DebugMessageCategories::s_uiAll), szSmall, std::size(szSmall));
    EXPECT_EQ(std::u16string(szSmall), u"[ a");
}

}  // namespace
