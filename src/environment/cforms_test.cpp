// The forms database of a seeded print system, by number and by name, and a
// user form added to it.
#include "environment/cforms.h"

#include "environment/printer.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

namespace
{

class CFormsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(seedtest::Seed(seedtest::s_pszOfficePrinter)); }
};

}  // namespace

TEST_F(CFormsTest, FormsByNumberAndByName)
{
    Printer oPrinter(u"Office", true);
    CForms oForms(oPrinter.GetPrinterHandle(), false);
    const DWORD dwCount = oForms.GetNumberOfForms();
    ASSERT_GT(dwCount, 0u);
    EXPECT_EQ(oForms.GetFormW(DWORD{0}), nullptr);
    EXPECT_EQ(oForms.GetFormW(dwCount + 1), nullptr);
    const CFormRecord* poA4 = oForms.GetFormW(CVString(u"a4"));
    ASSERT_NE(poA4, nullptr);
    EXPECT_EQ(poA4->sName, u"A4");
    EXPECT_EQ(poA4->Size.cx, 210000);
    EXPECT_EQ(poA4->Size.cy, 297000);
    EXPECT_NE(poA4->dwFlags, 0u) << "built-in";
    EXPECT_EQ(oForms.GetFormW(DWORD{poA4->wFormNumber}), poA4);
    EXPECT_EQ(oForms.GetFormW(CVString(u"No such form")), nullptr);
}

TEST_F(CFormsTest, AddingAUserForm)
{
    Printer oPrinter(u"Office", true);
    CForms oForms(oPrinter.GetPrinterHandle(), true);
    const DWORD dwBefore = oForms.GetNumberOfForms();
    char16_t szName[] = u"Postcard 100x148";
    const CForms::FORM_INFO_1W oForm{platform::FORM_USER, szName, SIZE{100000, 148000},
                                     platform::RECTL{0, 0, 100000, 148000}};
    ASSERT_TRUE(oForms.AddFormW(oPrinter.GetPrinterHandle(), &oForm));
    EXPECT_EQ(oForms.GetNumberOfForms(), dwBefore + 1);
    const CFormRecord* poAdded = oForms.GetFormW(CVString(szName));
    ASSERT_NE(poAdded, nullptr);
    EXPECT_EQ(poAdded->dwFlags, platform::FORM_USER);
    EXPECT_EQ(poAdded->Size.cy, 148000);

    EXPECT_FALSE(oForms.AddFormW(oPrinter.GetPrinterHandle(), &oForm)) << "the name exists";
    EXPECT_FALSE(oForms.AddFormW(oPrinter.GetPrinterHandle(), nullptr));
    EXPECT_EQ(oForms.GetNumberOfForms(), dwBefore + 1);
}
