// File names of named objects: what other processes find on disk.
#include "platform/core/text.h"

#include <gtest/gtest.h>

namespace platform
{
namespace
{

TEST(TextTest, EscapeForFileNameUpperCasesAndEscapesEveryOtherByte)
{
    struct Case
    {
        const char16_t* pszName;
        const char* pszExpected;
    };
    const Case aoCases[] = {
        {u"", ""},
        {u"Global_Lock-1.x", "GLOBAL_LOCK-1.X"},
        {u"a/b\\c", "A%2FB%5CC"},
        {u"..", ".."},
        {u"with space%", "WITH%20SPACE%25"},
        {u"\u00e9t\u00e9", "%C3%89T%C3%89"},  // upper-cased before the UTF-8 bytes
        {u"\u4e2d", "%E4%B8%AD"},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszExpected);
        EXPECT_EQ(EscapeForFileName(oCase.pszName), oCase.pszExpected);
    }
}

}  // namespace
}  // namespace platform
