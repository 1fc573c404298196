// File-name pattern matching of directory listings.
#include "platform/paths/filenamepattern.h"

#include "platform/core/text.h"

namespace platform
{

namespace
{

// The classic wildcard walk: on a mismatch after a star, the star takes one
// more character and the rest is tried again.
bool Glob(std::u16string_view sName, std::u16string_view sPattern)
{
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t uStar = std::u16string_view::npos;
    std::size_t uMark = 0;
    while (i < sName.size())
    {
        if (j < sPattern.size() &&
            (sPattern[j] == u'?' || UpperCaseUnit(sPattern[j]) == UpperCaseUnit(sName[i])))
        {
            ++i;
            ++j;
        }
        else if (j < sPattern.size() && sPattern[j] == u'*')
        {
            uStar = j++;
            uMark = i;
        }
        else if (uStar != std::u16string_view::npos)
        {
            j = uStar + 1;
            i = ++uMark;
        }
        else
        {
            return false;
        }
    }
    while (j < sPattern.size() && sPattern[j] == u'*')
        ++j;
    return j == sPattern.size();
}

}  // namespace

bool MatchesFileNamePattern(std::u16string_view sName, std::u16string_view sPattern)
{
    if (sPattern == u"*.*" || sPattern == u"*")
        return true;
    if (Glob(sName, sPattern))
        return true;
    return sPattern.size() >= 2 && sPattern.substr(sPattern.size() - 2) == u".*" &&
           sName.find(u'.') == std::u16string_view::npos &&
           Glob(sName, sPattern.substr(0, sPattern.size() - 2));
}

}  // namespace platform
