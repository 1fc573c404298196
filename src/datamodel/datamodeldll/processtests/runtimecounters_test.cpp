// The run-time numbers of a fresh process: the first feature made at run time
// is 2435 and the first value 11166, and no later request collides.
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featurevocabulary.h"
#include "datamodel/attributes/valueid.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{

using namespace DataModelIds;

FeatureId CreateFeature(const CVString& sName, ParentTypeEnum eParent = E_NOT_A_PARENT)
{
    return FeatureId::CreateNewFeature(
        sName, eParent == E_NOT_A_PARENT ? AVTE_OPTION : AVTE_LISTOFATTRIBUTES, DM_MODE_DOCUMENT,
        E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER, E_NOT_STATUS,
        E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN, E_DEVMODE_NO_PARTICIPATION,
        E_SAVED_SETTINGS_NO_PARTICIPATION, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
        E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
        E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY, eParent, E_DOES_NOT_HAVE_XXX_DEFAULT,
        FeatureIdList(), CpssSyntax::ECPSS_UNDEFINED, FEAT_ANY, nullptr);
}

// One test, so that it sees the counters of a process that made nothing yet.
TEST(RunTimeCountersTest, AFreshProcessNumbersFromAboveTheCompiledInRange)
{
    // Before any value was made, 11166 names no value.
    EXPECT_EQ(ValueId(VAL_FIRST_DYNAMIC).GetDumpDisplayString(true).GetView(),
              u"'<first dynamic enum>' <first dynamic enum> 11166 (0x2b9e)");

    const FeatureId oFirst = CreateFeature(CVString(u"test-first"));
    EXPECT_EQ(oFirst.GetFeatureEnum(), 2435);
    const ValueId oValue =
        ValueId::CreateNewValue(oFirst, CVString(u"first-value"), VAL_UNSPECIFIED);
    EXPECT_EQ(oValue.GetValueEnum(), 11166);
    EXPECT_EQ(oValue.GetDumpDisplayString(true).GetView(),
              u"'first-value' first-value 11166 (0x2b9e)");
    EXPECT_EQ(oValue.GetDumpDisplayString(false).GetView(), u"first-value 11166 (0x2b9e)");

    // A thousand and more requests, from this thread and two others, some of
    // them context parents that make a second feature: every number is new,
    // and none falls into the compiled-in range.
    std::set<std::int32_t> oNumbers{oFirst.GetFeatureEnum()};
    std::vector<std::int32_t> aviNumbers[2];
    auto fnMake = [&](int iThread)
    {
        for (int i = 0; i < 600; ++i)
        {
            const CVString sName = CVString::Format(u"test-%d-%d", iThread, i);
            const bool fParent = i % 50 == 0;
            const FeatureId oMade =
                CreateFeature(sName, fParent ? E_MANAGED_CONTEXT_PARENT : E_NOT_A_PARENT);
            aviNumbers[iThread].push_back(oMade.GetFeatureEnum());
            if (fParent)
                aviNumbers[iThread].push_back(FeatureId(sName + u"-context").GetFeatureEnum());
        }
    };
    std::thread oOther([&] { fnMake(1); });
    fnMake(0);
    oOther.join();
    const FeatureDictionary& oDictionary = FeatureId::GetFeatureDictionaryInstance();
    for (const auto& viNumbers : aviNumbers)
    {
        for (const std::int32_t iNumber : viNumbers)
        {
            EXPECT_TRUE(oNumbers.insert(iNumber).second) << iNumber;
            EXPECT_GE(iNumber, FEAT_FIRST_PRIVATE_DYNAMIC);
        }
    }
    EXPECT_EQ(oNumbers.size(), 1u + 2 * (600 + 12));
    // The thousandth number of this thread's requests is still no compiled-in one.
    EXPECT_EQ(oDictionary.GetCompiledVocabulary().FindEntry(
                  static_cast<tagFeatureEnum>(*oNumbers.rbegin())),
              nullptr);
}

}  // namespace
