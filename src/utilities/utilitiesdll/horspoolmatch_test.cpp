#include "utilities/utilitiesdll/horspoolmatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

const BYTE* Bytes(const char* psz)
{
    return reinterpret_cast<const BYTE*>(psz);
}

TEST(HorspoolMatchTest, FindsTheFirstMatchAtOrAfterTheStart)
{
    static const struct
    {
        const char* pszPattern;
        const char* pszData;
        int iStart;
        int iExpected;
    } s_aCases[] = {
        {"abc", "xxabcabc", 0, 2},   {"abc", "xxabcabc", 3, 5},
        {"abc", "xxabcabc", 6, -1},  {"abc", "xxabcabc", 5, 5},
        {"abc", "abc", 0, 0},        {"abc", "ab", 0, -1},  // fewer bytes than the pattern
        {"abc", "xxabcabc", 8, -1},                         // start at the end
        {"abc", "xxabcabc", 9, -1},                         // start beyond the end
        {"abc", "xxabcabc", -1, -1},                        // negative start
        {"a", "bbba", 0, 3},         {"aaa", "aaaa", 0, 0},
        {"aaa", "aaaa", 1, 1},       {"abab", "abaabababab", 0, 3},
        {"cab", "abcabcab", 0, 2},   {"%%EOF", "data %%EO %%EOF\n", 0, 10},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.pszPattern) + " in " + oCase.pszData + " from " +
                     std::to_string(oCase.iStart));
        const HorspoolMatch oMatch(oCase.pszPattern,
                                   static_cast<int>(std::strlen(oCase.pszPattern)));
        EXPECT_EQ(oMatch.Search(Bytes(oCase.pszData),
                                static_cast<DWORD>(std::strlen(oCase.pszData)), oCase.iStart),
                  oCase.iExpected);
        const ByteBuffer oData(Bytes(oCase.pszData),
                               static_cast<DWORD>(std::strlen(oCase.pszData)));
        EXPECT_EQ(oMatch.Search(oData, oCase.iStart), oCase.iExpected);
    }
}

TEST(HorspoolMatchTest, NoDataFindsNothing)
{
    const HorspoolMatch oMatch("abc", 3);
    EXPECT_EQ(oMatch.Search(nullptr, 10, 0), -1);
    EXPECT_EQ(oMatch.Search(Bytes("abc"), 0, 0), -1);
    EXPECT_EQ(oMatch.Search(ByteBuffer(), 0), -1);
    const HorspoolMatch oEmpty("", 0);
    EXPECT_EQ(oEmpty.Search(Bytes("abc"), 3, 0), -1);
}

TEST(HorspoolMatchTest, PatternBytesIncludeZeroesAndCopiesSearchAlike)
{
    const char abPattern[] = {'\0', '\x01', '\0'};
    const BYTE abData[] = {5, 0, 1, 1, 0, 1, 0, 9};
    const HorspoolMatch oMatch(abPattern, 3);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const HorspoolMatch oCopy = oMatch;
    EXPECT_EQ(oMatch.Search(abData, sizeof abData, 0), 4);
    EXPECT_EQ(oCopy.Search(abData, sizeof abData, 0), 4);
}

// An independent second computation on random data: std::search.
TEST(HorspoolMatchTest, AgreesWithTheStandardSearchOnRandomData)
{
    std::mt19937 oEngine(17);
    for (int iRound = 0; iRound < 300; ++iRound)
    {
        std::vector<BYTE> vbData(1 + oEngine() % 200);
        for (BYTE& b : vbData)
            b = static_cast<BYTE>('a' + oEngine() % 3);
        std::string sPattern(1 + oEngine() % 4, 'a');
        for (char& c : sPattern)
            c = static_cast<char>('a' + oEngine() % 3);
        const int iStart = static_cast<int>(oEngine() % (vbData.size() + 1));
        const auto itFound =
            std::search(vbData.begin() + iStart, vbData.end(), sPattern.begin(), sPattern.end());
        const int iExpected =
            itFound == vbData.end() ? -1 : static_cast<int>(itFound - vbData.begin());
        SCOPED_TRACE(sPattern + " from " + std::to_string(iStart));
        const HorspoolMatch oMatch(sPattern.data(), static_cast<int>(sPattern.size()));
        ASSERT_EQ(oMatch.Search(vbData.data(), static_cast<DWORD>(vbData.size()), iStart),
                  iExpected);
    }
}

}  // namespace
