/*
 * Runs a table of names and patterns through MatchesFileNamePattern and compares each answer with
 * the row's flag, covering letter case, the "*.*" and ".*" rules, empty text and stars that must
 * take more characters after a mismatch.
 */
#include "platform/paths/filenamepattern.h"

#include <gtest/gtest.h>

namespace
{

TEST(FileNamePatternTest, ListingPatterns)
{
    const struct
    {
        const char16_t* pszName;
        const char16_t* pszPattern;
        bool fMatches;
    } s_aCases[] = {
        {u"anything", u"*.*", true},
        {u"noext", u"*", true},
        {u"Report.TXT", u"*.txt", true},
        {u"report.txt", u"r?port.*", true},
        {u"a", u"a.*", true},
        {u"a.b", u"a.*", true},
        {u"ab", u"a.*", false},
        {u"a.b.c", u"*.c", true},
        {u"abc", u"a*c*", true},
        {u"abd", u"a*c", false},
        {u"", u"?", false},
        {u"x", u"", false},
        {u"aaab", u"*ab", true},
        {u"mississippi", u"m*iss*ppi", true},
    };
    for (const auto& oCase : s_aCases)
    {
        // The row's index, counted from 0, tells which row failed.
        SCOPED_TRACE(&oCase - s_aCases);
        EXPECT_EQ(platform::MatchesFileNamePattern(oCase.pszName, oCase.pszPattern),
                  oCase.fMatches);
    }
}

}  // namespace
