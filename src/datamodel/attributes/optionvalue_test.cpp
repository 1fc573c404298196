/*
 * Exercises how an `OptionValue` ties its specified flag to the id it holds, which may be a
 * `ValueId` or a `FeatureId`. The tests build values from owned, null, cloned and shared ids,
 * change them through `SetIsSpecified`, `SetValue` and `Assign`, and read the result back through
 * the getters of both kinds. The last test follows reference counts and addresses to tell a shared
 * id from a copied one. The tests create their own objects, so they may run in any order.
 */
#include "datamodel/attributes/optionvalue.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

namespace
{

using DataModelIds::tagValueEnum;

// The cast lets a test use a bare number such as 17 as an id, next to the `VAL_` constants, which
// convert to the integer parameter.
ValueId V(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

TEST(OptionValueTest, TheDefaultIsTheUnsetValueAndStaysUnspecified)
{
    OptionValue oValue;
    EXPECT_FALSE(oValue.IsSpecified());
    EXPECT_EQ(oValue.GetValueIdValue().GetValueEnum(), DataModelIds::VAL_UNSPECIFIED);
    EXPECT_EQ(oValue.GetValueIdValueIncludeUnspecified().GetValueEnum(),
              DataModelIds::VAL_UNSPECIFIED);
    // The flag cannot be raised while the held id is `VAL_UNSPECIFIED`; the request leaves the
    // value unspecified.
    oValue.SetIsSpecified(true);
    EXPECT_FALSE(oValue.IsSpecified());
}

TEST(OptionValueTest, TheIdDecidesWhetherItIsSpecified)
{
    const struct
    {
        const char* pszCase;
        // The rows hold pointers so that they can go through different constructors and still
        // share one loop.
        std::unique_ptr<OptionValue> poValue;
        // One expectation serves both checks below, because a newly built value starts out
        // specified exactly when its id permits it.
        bool fSpecified;
    } s_aCases[] = {
        {"owned value id", std::make_unique<OptionValue>(std::make_unique<ValueId>(V(17))), true},
        {"owned unset id",
         std::make_unique<OptionValue>(std::make_unique<ValueId>(DataModelIds::VAL_UNSPECIFIED)),
         false},
        {"null id stands for the unset value",
         std::make_unique<OptionValue>(std::unique_ptr<AttributeId>()), false},
        {"cloned feature id",
         std::make_unique<OptionValue>(FeatureId(DataModelIds::FEAT_MEDIA_COL)), true},
        {"shared value id",
         std::make_unique<OptionValue>(SharedAttributeIdPtr(
             new ValueId(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)))),
         true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(oCase.poValue->IsSpecified(), oCase.fSpecified);
        EXPECT_EQ(oCase.poValue->OkToSetToSpecified(), oCase.fSpecified);
    }
}

TEST(OptionValueTest, AFeatureIsNoValueAndTheReverse)
{
    OptionValue oFeature{FeatureId(DataModelIds::FEAT_MEDIA_COL)};
    EXPECT_EQ(oFeature.GetFeatureIdValue().GetFeatureEnum(), DataModelIds::FEAT_MEDIA_COL);
    EXPECT_THROW(oFeature.GetValueIdValue(), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(oFeature.GetValueIdValueAsSharedPtr(), ExceptionAttributeValueTypeMismatch);
    // The fallback to `VAL_UNSPECIFIED` in this getter covers an unspecified value, not a wrong
    // kind, so a feature makes it throw like the other two.
    EXPECT_THROW(oFeature.GetValueIdValueIncludeUnspecified(), ExceptionAttributeValueTypeMismatch);

    OptionValue oValue(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER));
    EXPECT_THROW(oValue.GetFeatureIdValue(), ExceptionAttributeValueTypeMismatch);
    EXPECT_THROW(oValue.GetFeatureIdValueAsSharedPtr(), ExceptionAttributeValueTypeMismatch);
}

TEST(OptionValueTest, UnspecifyingKeepsTheIdButHidesItFromTheInclusiveGetter)
{
    OptionValue oValue(V(17));
    // Only the flag is lowered. The plain getter still answers 17 and the inclusive one answers
    // `VAL_UNSPECIFIED`, so raising the flag again needs no new id.
    oValue.SetIsSpecified(false);
    EXPECT_EQ(oValue.GetValueIdValue().GetValueEnum(), V(17).GetValueEnum());
    EXPECT_EQ(oValue.GetValueIdValueIncludeUnspecified().GetValueEnum(),
              DataModelIds::VAL_UNSPECIFIED);
    oValue.SetIsSpecified(true);
    EXPECT_TRUE(oValue.IsSpecified());
}

TEST(OptionValueTest, SetValueMovesBetweenTheStates)
{
    OptionValue oValue;
    oValue.SetValue(std::make_unique<ValueId>(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4)));
    EXPECT_TRUE(oValue.IsSpecified());
    // The flag follows the new id without a call of `SetIsSpecified`: the unset id clears it, and
    // the feature id below sets it again while also changing the kind.
    oValue.SetValue(std::make_unique<ValueId>(DataModelIds::VAL_UNSPECIFIED));
    EXPECT_FALSE(oValue.IsSpecified());
    oValue.SetValue(std::make_unique<FeatureId>(DataModelIds::FEAT_JOB));
    EXPECT_TRUE(oValue.IsSpecified());
    EXPECT_EQ(oValue.GetFeatureIdValue().GetFeatureEnum(), DataModelIds::FEAT_JOB);
}

TEST(OptionValueTest, TheFlagCountsForEqualityButNotForOrder)
{
    OptionValue oSet(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER));
    OptionValue oUnset(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER));
    oUnset.SetIsSpecified(false);
    EXPECT_FALSE(oSet.IsEqual(oUnset));
    EXPECT_FALSE(oSet == oUnset);
    // Neither value is less than the other although `==` tells them apart, so a container ordered
    // by `<` would take them for the same key.
    EXPECT_FALSE(oSet < oUnset);
    EXPECT_FALSE(oUnset < oSet);
    EXPECT_FALSE(oSet.LessThan(oUnset));
}

TEST(OptionValueTest, CopiesHaveTheirOwnId)
{
    const SharedAttributeIdPtr poShared(
        new ValueId(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)));
    OptionValue oOriginal(poShared);
    // One count belongs to `poShared` and one to `oOriginal`, which shows that this constructor
    // shares the id instead of copying it.
    EXPECT_EQ(poShared.GetReferenceCount(), 2u);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const OptionValue oCopy(oOriginal);
    EXPECT_NE(&oCopy.GetValue(), &oOriginal.GetValue());
    EXPECT_TRUE(oCopy.IsEqual(oOriginal));
    std::unique_ptr<AttributeValue> poClone = oOriginal.Clone();
    EXPECT_NE(&static_cast<OptionValue&>(*poClone).GetValue(), poShared.Get());
    // The count is still two, so neither the copy nor the clone holds on to the original's id.
    EXPECT_EQ(poShared.GetReferenceCount(), 2u);

    OptionValue oTarget(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4));
    EXPECT_TRUE(oTarget.Assign(oOriginal));
    // `Assign` takes over the letter size but stores it in an id of its own, as copying does.
    EXPECT_NE(&oTarget.GetValue(), poShared.Get());
    EXPECT_EQ(oTarget.GetValueIdValue().GetValueEnum(),
              V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER).GetValueEnum());
}

}  // namespace
