#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

namespace
{

TEST(OptionValueSharedPtrTest, TheCastCopySharesTheCountBlockOfTheHeldId)
{
    auto* poOption = new OptionValue(ValueId(DataModelIds::VAL_MIXED_SIZES));
    const std::uint32_t uiBefore = poOption->GetValueAsSharedPtr().GetReferenceCount();
    SharedPtr<ValueId> poValue = poOption->GetValueIdValueAsSharedPtr(SharedPtrStaticCast);
    EXPECT_EQ(poValue.GetReferenceCount(), uiBefore);  // the temporary above is gone
    EXPECT_EQ(poValue.GetInfo(), poOption->GetValueAsSharedPtr().GetInfo());
    EXPECT_EQ(poValue->GetValueEnum(), 6732);
    // The cast copy outlives the option, and the id goes with the last holder.
    delete poOption;
    EXPECT_TRUE(poValue.IsUnshared());
    EXPECT_EQ(poValue->GetValueEnum(), 6732);
}

TEST(OptionValueSharedPtrTest, TheFeatureFormAndNoCheckOfTheKind)
{
    const OptionValue oFeature{FeatureId(DataModelIds::FEAT_JOB)};
    const SharedPtr<FeatureId> poFeature =
        oFeature.GetFeatureIdValueAsSharedPtr(SharedPtrStaticCast);
    EXPECT_EQ(poFeature->GetFeatureEnum(), DataModelIds::FEAT_JOB);
    // The checked getters refuse the other kind; the cast forms do not look.
    EXPECT_THROW(oFeature.GetValueIdValueAsSharedPtr(), ExceptionAttributeValueTypeMismatch);
    EXPECT_NO_THROW(oFeature.GetValueIdValueAsSharedPtr(SharedPtrStaticCast));
}

}  // namespace
