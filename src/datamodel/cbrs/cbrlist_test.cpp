#include "datamodel/cbrs/cbrlist.h"

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/cbrs/cbrs_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using namespace DataModelIds;

// One restriction as the table writes it.
struct Expected
{
    std::int32_t iFeature;
    std::set<std::int32_t> oValues;
    bool fRestricted;
    bool fReplacement = false;
};

struct Instance
{
    bool fInForce;
    std::vector<Expected> voRestrictions;
};

std::tm At(int iDay, int iHour)
{
    std::tm tm{};
    tm.tm_wday = iDay;
    tm.tm_hour = iHour;
    return tm;
}

ValueId Application(const char16_t* psz)
{
    return ValueId::GetValueIdForStringValue(FeatureId(FEAT_APPLICATIONS), CVString(psz));
}

std::shared_ptr<CbrList> Build(const char* pszDocument, const ValueId& oApplication,
                               const std::tm& tmLocal, cbrstest::CbrStore& oStore)
{
    oStore.Import(cbrstest::ReadDocument(pszDocument));
    return CbrList::Build(oStore.m_oSettings, FeatureIdWithContext(), 0, oApplication, tmLocal);
}

TEST(CbrListTest, DocumentsGiveTheirInstancesAndRestrictions)
{
    constexpr std::int32_t UNSPEC = 5001;
    struct Case
    {
        const char* pszDocument;
        const char16_t* pszApplication;
        std::tm tmLocal;
        std::vector<Instance> voInstances;
    };
    const Case aCases[] = {
        {"user-only.xml", u"anything", At(0, 3), {{true, {{46, {5421}, true}}}}},
        {"applications.xml", u"qdhost", At(1, 10), {{true, {{46, {5421, 5422}, true, true}}}}},
        {"applications.xml", u"qdhost", At(1, 18), {{false, {{46, {5421, 5422}, true, true}}}}},
        {"applications.xml", u"other", At(2, 10), {{false, {{46, {5421, 5422}, true, true}}}}},
        {"all-but.xml", u"WINWORD", At(0, 0), {{false, {{115, {5970}, true}}}}},
        {"all-but.xml", u"other", At(0, 0), {{true, {{115, {5970}, true}}}}},
        {"input-tray.xml", u"x", At(0, 0), {{true, {{193, {7154, 7151}, true}}}}},
        {"job-features.xml",
         u"x",
         At(0, 0),
         {{true,
           {{36, {7899}, true}, {36, {7891}, true}, {43, {UNSPEC}, false}, {36, {7897}, true}}}}},
        // Public and private with equal contexts: two copies of the public
        // instance take their place.
        {"save-context.xml",
         u"x",
         At(0, 0),
         {{true, {{635, {8785}, true}, {36, {7898}, true}}},
          {true, {{635, {8785}, true}, {36, {7900}, true}}}}},
        // A "restricted-all-but" with content drops the item, an empty one
        // alone gives no restriction.
        {"restricted-all-but.xml", u"x", At(0, 0), {}},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(std::string(o.pszDocument) + " " + CVString(o.pszApplication).ToUtf8() + " " +
                     std::to_string(o.tmLocal.tm_wday) + "/" + std::to_string(o.tmLocal.tm_hour));
        cbrstest::CbrStore oStore;
        const std::shared_ptr<CbrList> poList =
            Build(o.pszDocument, Application(o.pszApplication), o.tmLocal, oStore);
        ASSERT_EQ(poList->GetSize(), o.voInstances.size());
        for (std::uint32_t i = 0; i < poList->GetSize(); ++i)
        {
            const CbrInstance& oInstance = *poList->GetCbrInstance(i);
            const Instance& oExpected = o.voInstances[i];
            EXPECT_EQ(oInstance.IsInForce(), oExpected.fInForce) << i;
            ASSERT_EQ(oInstance.GetRestrictions().size(), oExpected.voRestrictions.size()) << i;
            for (std::size_t j = 0; j < oExpected.voRestrictions.size(); ++j)
            {
                const CbrRestriction& oGot = *oInstance.GetRestrictions()[j];
                const Expected& oWant = oExpected.voRestrictions[j];
                std::set<std::int32_t> oValues;
                for (const ValueId& oValue : oGot.GetValues())
                    oValues.insert(oValue.GetValueEnum());
                EXPECT_EQ(oGot.GetFeature().GetFeatureEnum(), oWant.iFeature) << i << "/" << j;
                EXPECT_EQ(oValues, oWant.oValues) << i << "/" << j;
                EXPECT_EQ(oGot.IsRestricted(), oWant.fRestricted) << i << "/" << j;
                EXPECT_EQ(oGot.GetReplacement() != nullptr, oWant.fReplacement) << i << "/" << j;
            }
        }
        EXPECT_THROW(poList->GetCbrInstance(static_cast<std::uint32_t>(poList->GetSize())),
                     ExceptionIndexOutOfBounds);
    }
}

TEST(CbrListTest, ContextReadsUserApplicationsAndTimes)
{
    cbrstest::CbrStore oStore;
    const std::shared_ptr<CbrList> poList =
        Build("applications.xml", Application(u"qdhost"), At(2, 9), oStore);
    ASSERT_EQ(poList->GetSize(), 1u);
    const CbrContext& oContext = poList->GetCbrInstance(0)->GetContext();
    EXPECT_TRUE(oContext.IsUserRestricted());
    EXPECT_EQ(oContext.GetUserName(), u"alice");
    EXPECT_EQ(oContext.GetUserDomain(), u"office");
    EXPECT_TRUE(oContext.HasApplications());
    EXPECT_FALSE(oContext.HasAllButApplications());
    EXPECT_TRUE(oContext.IsApplicationMatched());
    EXPECT_TRUE(oContext.IsTimeRestricted());
    EXPECT_TRUE(oContext.IsTimeInForce());
    ASSERT_NE(oContext.GetJobCreationTimes(), nullptr);
    EXPECT_EQ(oContext.GetJobCreationTimes()->GetSlotCount(), 1u);

    // A copy of the instance shares the restrictions and copies the context.
    const CbrInstance oCopy(*poList->GetCbrInstance(0));
    EXPECT_EQ(oCopy.GetRestrictions()[0].get(),
              poList->GetCbrInstance(0)->GetRestrictions()[0].get());
    EXPECT_TRUE(oCopy.GetContext() == oContext);
    EXPECT_NE(&oCopy.GetContext(), &oContext);
    EXPECT_FALSE(oCopy.IsEqual(*poList->GetCbrInstance(0)));
    EXPECT_TRUE(oCopy.IsEqual(oCopy));
}

TEST(CbrListTest, RestrictionsCompareAndOrder)
{
    const FeatureId oSides(FEAT_SIDES);
    const FeatureId oCopies(FEAT_COPIES);
    const auto Make =
        [](const FeatureId& oFeature, const std::vector<std::int32_t>& vi, bool fRestricted)
    {
        std::vector<ValueId> vo;
        vo.reserve(vi.size());
        for (std::int32_t i : vi)
            vo.emplace_back(static_cast<tagValueEnum>(i));
        return CbrRestriction(oFeature, vo, nullptr, fRestricted);
    };
    EXPECT_TRUE(Make(oSides, {5421, 5422}, true) == Make(oSides, {5422, 5421}, true));
    EXPECT_FALSE(Make(oSides, {5421}, true) == Make(oSides, {5421}, false));
    EXPECT_EQ(Make(oSides, {5421}, false).GetValues().size(), 2u);  // "unspecified" joins
    EXPECT_TRUE(Make(oCopies, {9}, true) < Make(oSides, {1}, true));
    EXPECT_TRUE(Make(oSides, {5421}, false) < Make(oSides, {5420}, true));
    EXPECT_TRUE(Make(oSides, {5420}, true) < Make(oSides, {5420, 5421}, true));
    EXPECT_FALSE(Make(oSides, {5420, 5421}, true) < Make(oSides, {5420}, true));
}

}  // namespace
