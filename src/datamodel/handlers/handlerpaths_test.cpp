#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/handlers/handlerpaths_internal.h"

#include <gtest/gtest.h>

namespace
{

using handlerpaths::Feature;

TEST(HandlerPathsTest, AKeywordNamesTheFeatureTheDictionaryFindsForIt)
{
    // Every keyword the handlers may name is resolved when compiled: the
    // number it gives is the one the thread's dictionary finds for the text.
    for (const featurekeyword::Row& o : featurekeyword::kRows)
    {
        SCOPED_TRACE(CVString(o.pszKeyword).ToUtf8());
        EXPECT_EQ(FeatureId(CVString(o.pszKeyword)).GetFeatureEnum(), o.eFeature);
    }
    static_assert(FeatureKeyword(u"media-col").eFeature == DataModelIds::FEAT_MEDIA_COL);
    static_assert(FeatureKeyword(u"media-col-database").eFeature ==
                  DataModelIds::FEAT_MEDIA_COL_DATABASE);
    EXPECT_EQ(Feature(u"media-type").GetFeatureEnum(), DataModelIds::FEAT_MEDIA_TYPE);
    EXPECT_EQ(Feature(DataModelIds::FEAT_MEDIA_TYPE).GetFeatureEnum(),
              DataModelIds::FEAT_MEDIA_TYPE);
}

}  // namespace
