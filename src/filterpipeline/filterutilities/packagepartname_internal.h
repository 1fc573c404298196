// The check that a part name stays inside its XPS package.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"

/// Whether `sName` is an absolute part name of a package: it starts with
/// "/", holds no "\", no NUL, no empty, "." or ".." segment and does not end
/// with "/". Names from the incoming document and from resource writers are
/// checked before a part is made under them.
inline bool IsPackagePartName(const CVString& sName)
{
    const int iLength = sName.GetLength();
    if (iLength < 2 || sName[0] != u'/' || sName[iLength - 1] == u'/')
        return false;
    int iSegmentStart = 1;
    for (int i = 1; i <= iLength; ++i)
    {
        if (i < iLength && (sName[i] == u'\\' || sName[i] == u'\0'))
            return false;
        if (i == iLength || sName[i] == u'/')
        {
            const int iSegment = i - iSegmentStart;
            if (iSegment == 0)
                return false;
            if (sName[iSegmentStart] == u'.' &&
                (iSegment == 1 || (iSegment == 2 && sName[iSegmentStart + 1] == u'.')))
                return false;
            iSegmentStart = i + 1;
        }
    }
    return true;
}
