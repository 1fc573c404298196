/*
 * Checks the list of restriction instances against sample documents imported into a settings
 * store. One test compares whole lists with a table of expected restrictions, one looks at a
 * single context and at what a copy shares, and one alters the settings tree and takes its
 * expected results from the store's own reads. The last test needs no store and checks how
 * restrictions compare and sort. A store is filled, and altered where a case asks for it, before
 * the list is built from it.
 */
#include "datamodel/cbrs/cbrlist.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/cbrs/cbrs_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace
{

using namespace DataModelIds;

// One restriction as the table writes it.
struct Expected
{
    // Feature and values are plain enum numbers. The values form a set, so a case does not depend
    // on the order in which a restriction holds them.
    std::int32_t iFeature;
    std::set<std::int32_t> oValues;
    bool fRestricted;
    // Tells only whether a replacement is present; its content is not compared.
    bool fReplacement = false;
};

struct Instance
{
    bool fInForce;
    std::vector<Expected> voRestrictions;
};

std::tm At(int iDay, int iHour)
{
    // The other fields stay zero, so At(1, 10) is Monday at 10:00 and At(0, 0) is Sunday at
    // midnight.
    std::tm tm{};
    tm.tm_wday = iDay;
    tm.tm_hour = iHour;
    return tm;
}

ValueId Application(const char16_t* psz)
{
    return ValueId::GetValueIdForStringValue(FeatureId(FEAT_APPLICATIONS), CVString(psz));
}

// The caller owns the store, so it can outlive the list and be inspected after the build. The
// empty path makes the store's root the starting point.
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
    // The "applications.xml" rows change one condition at a time: Monday at 10 with the listed
    // application is in force, the same day at 18 is not, and another application at 10 is not. An
    // instance that is out of force still appears in the list with its restrictions. The
    // "all-but.xml" rows show the reverse match, where the named application is the one left out.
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
        // The sizes must agree before the loop indexes the expected instances. A failure here ends
        // the whole test, so later rows are not run.
        ASSERT_EQ(poList->GetSize(), o.voInstances.size());
        for (std::uint32_t i = 0; i < poList->GetSize(); ++i)
        {
            const CbrInstance& oInstance = *poList->GetCbrInstance(i);
            const Instance& oExpected = o.voInstances[i];
            EXPECT_EQ(oInstance.IsInForce(), oExpected.fInForce) << i;
            // Guards the indexing by j below in the same way; the checks after it are non-fatal,
            // so one run can report several differences.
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
        // The size itself is the first index out of range, which for an empty list is 0.
        EXPECT_THROW(poList->GetCbrInstance(static_cast<std::uint32_t>(poList->GetSize())),
                     ExceptionIndexOutOfBounds);
    }
}

TEST(CbrListTest, ContextReadsUserApplicationsAndTimes)
{
    cbrstest::CbrStore oStore;
    const std::shared_ptr<CbrList> poList =
        Build("applications.xml", Application(u"qdhost"), At(2, 9), oStore);
    // Stops here when the list is empty, since fetching instance 0 would then throw.
    ASSERT_EQ(poList->GetSize(), 1u);
    // Refers into the instance, so it is valid only while the list keeps that instance alive.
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
    // Compares addresses, not contents: equal but separate restriction objects would fail here.
    EXPECT_EQ(oCopy.GetRestrictions()[0].get(),
              poList->GetCbrInstance(0)->GetRestrictions()[0].get());
    EXPECT_TRUE(oCopy.GetContext() == oContext);
    EXPECT_NE(&oCopy.GetContext(), &oContext);
    // Equality is by identity, so a copy with an equal context and the same restrictions still
    // differs from its source.
    EXPECT_FALSE(oCopy.IsEqual(*poList->GetCbrInstance(0)));
    EXPECT_TRUE(oCopy.IsEqual(oCopy));
}

// The list reads each item's members from the item as the store reads them
// by path from the root: a collection or list made unspecified above a
// member makes it unspecified, and a member asked of a list of values is
// what the store's walk of the path makes of it. Each case changes the tree
// of "applications.xml" and compares the instance's context with the
// store's reads of the same paths.
TEST(CbrListTest, ItemsReadAsTheStoreReadsTheirPaths)
{
    const auto Path = [](std::initializer_list<std::int32_t> ai)
    {
        // A negative number is a list item (-1 - index), any other a feature.
        FeatureIdWithContext o;
        for (std::int32_t i : ai)
        {
            // -1 gives index 0 and -2 gives index 1, which keeps list item 0 distinct from a
            // feature numbered 0.
            if (i < 0)
                o.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(-1 - i)));
            else
                o.PushSetting(FeatureId(static_cast<tagFeatureEnum>(i)));
        }
        return o;
    };
    const FeatureIdWithContext oContext = Path({FEAT_CONTEXT_BASED_RESTRICTIONS, -1, FEAT_CONTEXT});
    const auto Unspecify = [&](cbrstest::CbrStore& oStore, const FeatureIdWithContext& oPath)
    { oStore.m_oSettings.SetIsSpecified(oPath, false); };
    // The item's context becomes a list of values whose one item is the
    // collection it was.
    const auto ContextAsList = [&](cbrstest::CbrStore& oStore, const FeatureIdWithContext&)
    {
        const FeatureIdWithContext oItem = Path({FEAT_CONTEXT_BASED_RESTRICTIONS, -1});
        // FindValue gives a read-only pointer; the cast lets the case rebuild the tree in place.
        // The static cast relies on the first item being a collection.
        auto* poItem = const_cast<ListValue*>(
            static_cast<const ListValue*>(oStore.m_oSettings.FindValue(oItem)));
        // A fatal failure inside the lambda leaves only the lambda, so the calling loop would go
        // on with the tree unchanged.
        ASSERT_NE(poItem, nullptr);
        FeatureId oId(FEAT_CONTEXT);
        const Attribute* poOld = poItem->GetAttribute(oId);
        ASSERT_NE(poOld, nullptr);
        // The clone must come before the delete, because the old value belongs to the attribute
        // being removed. The delete in turn precedes adding a list under the same feature.
        std::unique_ptr<AttributeValue> poCollection = poOld->GetAttributeValuePtr()->Clone();
        poItem->DeleteAttribute(poOld);
        auto& oList = static_cast<ListOfValues&>(poItem->AddListAttribute(oId, AVTE_LISTOFVALUES));
        oList.AddAttributeValue(std::move(poCollection));
    };
    struct Case
    {
        const char* pszName;
        // Receives the store and the row's path, so that one function can serve several rows.
        std::function<void(cbrstest::CbrStore&, const FeatureIdWithContext&)> fnChange;
        FeatureIdWithContext oChanged;
    };
    const Case aCases[] = {
        {"as imported", [](cbrstest::CbrStore&, const FeatureIdWithContext&) {}, oContext},
        {"list unspecified", Unspecify, Path({FEAT_CONTEXT_BASED_RESTRICTIONS})},
        {"item unspecified", Unspecify, Path({FEAT_CONTEXT_BASED_RESTRICTIONS, -1})},
        {"context unspecified", Unspecify, oContext},
        {"time slot unspecified", Unspecify,
         Path({FEAT_CONTEXT_BASED_RESTRICTIONS, -1, FEAT_CONTEXT, FEAT_JOB_CREATION_TIMES, -1})},
        {"context a list of values", ContextAsList, oContext},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        // Each case gets a fresh import, because the changes alter the tree and would otherwise
        // add up.
        cbrstest::CbrStore oStore;
        oStore.Import(cbrstest::ReadDocument("applications.xml"));
        o.fnChange(oStore, o.oChanged);
        const Settings& oSettings = oStore.m_oSettings;
        const auto Member = [&](tagFeatureEnum e)
        { return FeatureIdWithContext(oContext, FeatureId(e)); };
        CVString sUser;
        // Only a specified user name counts as a user restriction. The domain is read without
        // looking at its status, since it does not decide whether an instance is expected.
        const bool fUser =
            oSettings.GetStringValue(Member(FEAT_USER_NAME), sUser) == SETTING_SPECIFIED;
        CVString sDomain;
        oSettings.GetStringValue(Member(FEAT_USER_DOMAIN), sDomain);
        std::vector<ValueId> voApplications;
        // A specified but empty list of applications counts as no applications.
        const bool fApplications =
            oSettings.GetListOfOptionValues(Member(FEAT_APPLICATIONS), voApplications) ==
                SETTING_SPECIFIED &&
            !voApplications.empty();
        std::vector<ValueId> voDays;
        FeatureIdWithContext oSlot = Member(FEAT_JOB_CREATION_TIMES);
        // Only the first time slot is read, and its days of the week alone decide whether a time
        // restriction is expected.
        oSlot.PushListOfValuesItemId(ListOfValuesItemId(0));
        const bool fDays = oSettings.GetListOfOptionValues(
                               FeatureIdWithContext(oSlot, FeatureId(FEAT_DAYS_OF_WEEK)), voDays) ==
                           SETTING_SPECIFIED;

        const std::shared_ptr<CbrList> poList =
            CbrList::Build(oSettings, FeatureIdWithContext(), 0, Application(u"qdhost"), At(1, 10));
        // One of user, applications or days is enough for an instance. With none of them the
        // context is unusable and the list must be empty, so the comparisons below are skipped.
        ASSERT_EQ(poList->GetSize(), fUser || fApplications || fDays ? 1u : 0u);
        if (poList->IsEmpty())
            continue;
        const CbrContext& oGot = poList->GetCbrInstance(0)->GetContext();
        EXPECT_EQ(oGot.IsUserRestricted(), fUser);
        // Compared even without a user restriction: both sides must then hold the same string that
        // the store's read left behind.
        EXPECT_EQ(oGot.GetUserName(), sUser);
        EXPECT_EQ(oGot.GetUserDomain(), sDomain);
        EXPECT_EQ(oGot.GetApplications(), voApplications);
        EXPECT_EQ(oGot.IsTimeRestricted(), fDays);
    }
}

TEST(CbrListTest, RestrictionsCompareAndOrder)
{
    const FeatureId oSides(FEAT_SIDES);
    const FeatureId oCopies(FEAT_COPIES);
    // Builds a restriction without a replacement, keeping the values in the order given so that
    // the checks can vary it.
    const auto Make =
        [](const FeatureId& oFeature, const std::vector<std::int32_t>& vi, bool fRestricted)
    {
        std::vector<ValueId> vo;
        vo.reserve(vi.size());
        for (std::int32_t i : vi)
            vo.emplace_back(static_cast<tagValueEnum>(i));
        return CbrRestriction(oFeature, vo, nullptr, fRestricted);
    };
    // The order of the values does not affect equality, but the restricted flag does.
    EXPECT_TRUE(Make(oSides, {5421, 5422}, true) == Make(oSides, {5422, 5421}, true));
    EXPECT_FALSE(Make(oSides, {5421}, true) == Make(oSides, {5421}, false));
    EXPECT_EQ(Make(oSides, {5421}, false).GetValues().size(), 2u);  // "unspecified" joins
    // Feature outranks values: copies sort before sides although 9 is greater than 1.
    EXPECT_TRUE(Make(oCopies, {9}, true) < Make(oSides, {1}, true));
    // For one feature, the unrestricted one sorts first although its value 5421 is greater than
    // 5420.
    EXPECT_TRUE(Make(oSides, {5421}, false) < Make(oSides, {5420}, true));
    // With a common start the shorter list of values sorts first. The reverse comparison must be
    // false, as a strict order requires.
    EXPECT_TRUE(Make(oSides, {5420}, true) < Make(oSides, {5420, 5421}, true));
    EXPECT_FALSE(Make(oSides, {5420, 5421}, true) < Make(oSides, {5420}, true));
}

}  // namespace
