/*
 * Checks that CVString gets text 21 of qdlang.dll alike through LoadStringW and Format, and that a
 * failed load empties the string.
 */
#include "platform/modules/moduleloader.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(CVStringResourceTest, TextsComeFromTheModulesStringTable)
{
    HMODULE hLanguage = platform::LoadLibrary(u"qdlang.dll");
    ASSERT_NE(hLanguage, nullptr) << platform::GetLastLoadErrorText();
    CVString sText;
    EXPECT_TRUE(sText.LoadStringW(hLanguage, 21));
    EXPECT_FALSE(sText.IsEmpty());
    // The same text through the formatting form.
    CVString sFormatted;
    sFormatted.Format(hLanguage, 21);
    EXPECT_EQ(std::u16string(sFormatted.GetString()), std::u16string(sText.GetString()));
    // Starts out filled, so that the last check shows the failed load cleared it rather than left
    // it alone.
    CVString sMissing(u"before");
    EXPECT_FALSE(sMissing.LoadStringW(hLanguage, 0xFFFF));
    EXPECT_TRUE(sMissing.IsEmpty());
    platform::FreeLibrary(hLanguage);
}

}  // namespace
