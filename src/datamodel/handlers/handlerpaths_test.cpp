#include "datamodel/attributes/featureid.h"
#include "datamodel/handlers/handlerpaths_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace
{

using handlerpaths::Feature;

TEST(HandlerPathsTest, AKeywordIsFoundAgainAndAReusedBufferIsLookedUpAnew)
{
    // The feature of a keyword is kept by the keyword's address: a buffer
    // that holds another keyword on the next call must give that keyword's
    // feature, not the one kept for the address; that holds also where one
    // keyword begins with the other.
    const auto Enum = [](const char16_t* psz) { return FeatureId(CVString(psz)).GetFeatureEnum(); };
    const char16_t* apszKeywords[] = {u"media-type", u"media-col",           u"media-col-database",
                                      u"media-col",  u"media-weight-metric", u"media-type"};
    char16_t achBuffer[64] = {};
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        SCOPED_TRACE(iRound);
        for (const char16_t* psz : apszKeywords)
        {
            SCOPED_TRACE(std::u16string_view(psz).size());
            EXPECT_EQ(Feature(psz).GetFeatureEnum(), Enum(psz));
            const std::u16string_view sKeyword(psz);
            std::fill(std::begin(achBuffer), std::end(achBuffer), u'\0');
            std::copy(sKeyword.begin(), sKeyword.end(), achBuffer);
            EXPECT_EQ(Feature(achBuffer).GetFeatureEnum(), Enum(psz));
        }
    }
    EXPECT_NE(Enum(u"media-type"), Enum(u"media-col"));
    EXPECT_NE(Enum(u"media-col"), Enum(u"media-col-database"));
}

}  // namespace
