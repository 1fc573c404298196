// Helpers shared by the document classes of this folder: the throw of a
// failure code and the number reading of Print Schema values.
#pragma once

#include "platform/wintypes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <climits>

/// Evaluates `expr` once; a failure code is thrown as `VelkorComException`
/// with an empty message from the calling operation.
#define QD_THROW_IF_FAILED(expr)           \
    do                                     \
    {                                      \
        const HRESULT hrQdCheck_ = (expr); \
        if (FAILED(hrQdCheck_))            \
            QD_THROW_COM(hrQdCheck_);      \
    } while (false)

namespace printschemahelpers
{

/// The run-time library's _wtoi: optional blanks and sign, then decimal
/// digits up to the first other character; 0 without digits. Values beyond
/// the 32-bit range are held at its ends.
inline int WideTextToInt(const CVString& sText)
{
    int i = 0;
    const int iLength = sText.GetLength();
    while (i < iLength && (sText[i] == u' ' || (sText[i] >= u'\t' && sText[i] <= u'\r')))
        ++i;
    bool bNegative = false;
    if (i < iLength && (sText[i] == u'+' || sText[i] == u'-'))
    {
        bNegative = sText[i] == u'-';
        ++i;
    }
    long long llValue = 0;
    for (; i < iLength && sText[i] >= u'0' && sText[i] <= u'9'; ++i)
    {
        llValue = llValue * 10 + (sText[i] - u'0');
        if (llValue > static_cast<long long>(INT_MAX) + 1)
            llValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative)
        llValue = -llValue;
    if (llValue > INT_MAX)
        return INT_MAX;
    if (llValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(llValue);
}

}  // namespace printschemahelpers
