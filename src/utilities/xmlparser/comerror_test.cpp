/*
 * Checks, row by row from a table, that an error built from a bare code gives back that code and
 * the expected message. The rows cover the three ways a message is made: system text, the
 * IDispatch range and the unknown form.
 */
#include "utilities/xmlparser/comerror.h"

#include <gtest/gtest.h>

#include <string>

TEST(ComErrorTest, ErrorMessageIsTheSystemTextWithoutItsLineBreak)
{
    static const struct
    {
        HRESULT hr;
        const char16_t* pszText;
    } s_aCases[] = {
        {E_POINTER, u"Invalid pointer"},
        {E_FAIL, u"Unspecified error"},
        {E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
        {E_INVALIDARG, u"The parameter is incorrect."},
        {E_ACCESSDENIED, u"Access is denied."},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified."},
        {static_cast<HRESULT>(0x80040205), u"IDispatch error #5"},
        {static_cast<HRESULT>(0x80FF1234), u"Unknown error 0x80FF1234"},
    };
    for (const auto& oCase : s_aCases)
    {
        // Names the row in a failure, with its code in decimal.
        SCOPED_TRACE(static_cast<unsigned>(oCase.hr));
        const ComError oError(oCase.hr);
        EXPECT_EQ(oError.ErrorMessage(), CVString(oCase.pszText));
        EXPECT_EQ(oError.Error(), oCase.hr);
    }
}
