/*
 * Checks the options value type through its public interface: defaults, joins, equality, ordering
 * and dump texts, plus the constructors of InterpretedState. Message requests are stood in for by
 * a small class that compares by number, so two separately created requests can be equal. Dump
 * texts are turned into standard strings before they are compared. The tests share no state, and
 * each builds its own objects.
 */
#include "constraintengine/constraintmkiioptions.h"

#include "constraintengine/interpretedstate.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Options = ConstraintMkIIOptions;

// A request that compares by a number of its own.
class NumberedRequest final : public IConstraintMsgRequest
{
public:
    // All instances pass the same message type to the base, so the number is the only thing that
    // tells them apart.
    explicit NumberedRequest(int iNumber)
        : IConstraintMsgRequest(IConstraintMsgGenerator::CMT_CBR_MESSAGE), m_iNumber(iNumber)
    {
    }
    bool IsEqual(const IConstraintMsgRequest& oOther) const override
    {
        // The pointer form of dynamic_cast gives null for a request of another class, which then
        // counts as unequal instead of throwing.
        const auto* poOther = dynamic_cast<const NumberedRequest*>(&oOther);
        return poOther != nullptr && poOther->m_iNumber == m_iNumber;
    }
    bool LessThan(const IConstraintMsgRequest& oOther) const override
    {
        // A request of another class is never greater, and equal numbers give false. For two
        // numbered requests this agrees with IsEqual, as the ordering test requires.
        const auto* poOther = dynamic_cast<const NumberedRequest*>(&oOther);
        return poOther != nullptr && m_iNumber < poOther->m_iNumber;
    }

private:
    int m_iNumber;
};

// Creates a new object on each call, so Request(3) == Request(3) can hold only through IsEqual,
// not through pointer identity.
SharedPtr<IConstraintMsgRequest> Request(int iNumber)
{
    return SharedPtr<IConstraintMsgRequest>(new NumberedRequest(iNumber));
}

// Copies the characters, so the expectations compare contents rather than pointers and the result
// outlives the temporary passed in.
std::u16string Text(const CVString& s)
{
    return std::u16string(static_cast<const char16_t*>(s));
}

TEST(ConstraintMkIIOptionsTest, DefaultObjectAnswersTheDefaults)
{
    const Options oDefault;
    EXPECT_EQ(oDefault.GetConstraintType(), Options::CT_INTERATTRIBUTE_RESTRICTION);
    EXPECT_EQ(oDefault.GetDisableBehaviorEnum(), Options::DBE_DISABLE_VALUES_ONLY);
    EXPECT_EQ(oDefault.GetAllowOrPreventCapabilityRemovalEnum(),
              Options::CRE_ALLOW_CAPABILITY_REMOVAL);
    EXPECT_EQ(oDefault.GetDisableBasedOnFeaturePriorityEnum(),
              Options::DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY);
    EXPECT_EQ(oDefault.GetAllowOrPreventRollbackEnum(), Options::RB_ALLOW_ROLLBACK);
    EXPECT_FALSE(oDefault.IsCbr());
    EXPECT_EQ(oDefault.GetConstraintDebugEnum(), Options::CDBG_CONSTRAINT_DEBUG_NONE);
    EXPECT_EQ(oDefault.GetInfoBtnMsgId(), 0u);
    EXPECT_EQ(oDefault.GetConstraintMsgRequest().Get(), nullptr);
    EXPECT_EQ(oDefault.GetPriority(), DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS);
    EXPECT_FALSE(oDefault.IsDisableBehaviorSpecified());
    // The verbose flag is true here, yet the text is empty: a dump lists specified fields only.
    EXPECT_EQ(Text(oDefault.GetDumpDisplayString(true)), u"");
}

// Type 13 appears twice, because the setter stores the type alone while the constructor also
// stores disable nothing and prevent rollback. The getters show this as RB_ALLOW_ROLLBACK against
// RB_PREVENT_ROLLBACK.
TEST(ConstraintMkIIOptionsTest, DefaultsFollowTheType)
{
    const struct
    {
        Options::ConstraintType eType;
        bool fThroughSetter;
        Options::DisableBehaviorEnum eDisable;
        DataModelIds::ObserverPriorityEnum ePriority;
        Options::AllowOrPreventRollbackEnum eRollback;
        // Tells a stored behaviour from a derived one: both synchronization rows answer
        // DBE_DISABLE_NOTHING, but only the constructed one has it specified.
        bool fDisableSpecified;
    } s_aCases[] = {
        {Options::CT_INTERATTRIBUTE_PREFERENCE, false, Options::DBE_DISABLE_NOTHING,
         DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_INTERATTRIBUTE_PREFERENCES,
         Options::RB_ALLOW_ROLLBACK, false},
        {Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION, false, Options::DBE_DISABLE_VALUES_ONLY,
         DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_DEFAULT_RESTRICTION,
         Options::RB_ALLOW_ROLLBACK, false},
        {Options::CT_INTERATTRIBUTE_SYNCHRONIZATION, true, Options::DBE_DISABLE_NOTHING,
         DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC, Options::RB_ALLOW_ROLLBACK, false},
        {Options::CT_INTERATTRIBUTE_SYNCHRONIZATION, false, Options::DBE_DISABLE_NOTHING,
         DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC, Options::RB_PREVENT_ROLLBACK, true},
    };
    for (const auto& oCase : s_aCases)
    {
        // The enum prints as its number, so a failure in the setter row is labelled "13 set".
        SCOPED_TRACE(::testing::Message() << oCase.eType << (oCase.fThroughSetter ? " set" : ""));
        Options oOptions;
        // The other branch also runs the hand-written assignment operator.
        if (oCase.fThroughSetter)
            oOptions.SetConstraintType(oCase.eType);
        else
            oOptions = Options(oCase.eType);
        EXPECT_EQ(oOptions.GetDisableBehaviorEnum(), oCase.eDisable);
        EXPECT_EQ(oOptions.GetPriority(), oCase.ePriority);
        EXPECT_EQ(oOptions.GetAllowOrPreventRollbackEnum(), oCase.eRollback);
        EXPECT_EQ(oOptions.IsDisableBehaviorSpecified(), oCase.fDisableSpecified);
    }
}

TEST(ConstraintMkIIOptionsTest, JoinTakesTheRightValueAndSilencesNonRestrictions)
{
    // The join merges type 11 with behaviour 21, then replaces 21 by 24 because the type is not a
    // restriction.
    EXPECT_EQ(
        (Options(Options::CT_INTERATTRIBUTE_PREFERENCE) | Options(Options::DBE_DISABLE_CONTROLS))
            .GetDisableBehaviorEnum(),
        Options::DBE_DISABLE_NOTHING);
    EXPECT_EQ(
        (Options(Options::CT_INTERATTRIBUTE_RESTRICTION) | Options(Options::DBE_DISABLE_CONTROLS))
            .GetDisableBehaviorEnum(),
        Options::DBE_DISABLE_CONTROLS);
    // Neither operand specifies a type, so the behaviour is kept. The rule looks at the stored
    // type, not at the effective one.
    EXPECT_EQ(
        (Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL) | Options(Options::DBE_DISABLE_CONTROLS))
            .GetDisableBehaviorEnum(),
        Options::DBE_DISABLE_CONTROLS);

    const Options oLow(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    const Options oDelayed(DataModelIds::OBSERVER_PRIORITY_DELAYED);
    EXPECT_EQ((oLow | oDelayed).GetPriority(), DataModelIds::OBSERVER_PRIORITY_DELAYED);
    // The explicit priority on the left survives, because the right operand specifies only a type
    // and the type's own default priority is never stored.
    EXPECT_EQ((oLow | Options(Options::CT_INTERATTRIBUTE_PREFERENCE)).GetPriority(),
              DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_LOW);

    // The request of the side that has one; the right one when both do.
    const SharedPtr<IConstraintMsgRequest> poFirst = Request(1);
    const SharedPtr<IConstraintMsgRequest> poSecond = Request(2);
    // Comparing raw pointers shows that the join passes on the same request object.
    EXPECT_EQ((Options(poFirst) | Options()).GetConstraintMsgRequest().Get(), poFirst.Get());
    EXPECT_EQ((Options(poFirst) | Options(poSecond)).GetConstraintMsgRequest().Get(),
              poSecond.Get());
    // Neither operand changes.
    const Options oLeft(Options::CT_INTERATTRIBUTE_PREFERENCE);
    const Options oJoined = oLeft | Options(Options::DBE_DISABLE_CONTROLS);
    // The join stored a forced behaviour in its result, while the left operand still has none.
    EXPECT_FALSE(oLeft.IsDisableBehaviorSpecified());
    EXPECT_TRUE(oJoined.IsDisableBehaviorSpecified());
}

TEST(ConstraintMkIIOptionsTest, SpecifiedDiffersFromUnspecifiedInEquality)
{
    // Both objects answer the same type from GetConstraintType; only the specified state differs.
    EXPECT_FALSE(Options(Options::CT_INTERATTRIBUTE_RESTRICTION) == Options());
    EXPECT_TRUE(Options(Options::RB_PREVENT_ROLLBACK) == Options(Options::RB_PREVENT_ROLLBACK));
    EXPECT_TRUE(Options(Request(3)) == Options(Request(3)));
    EXPECT_FALSE(Options(Request(3)) == Options(Request(4)));
    EXPECT_FALSE(Options(Request(3)) == Options());
    // The unsigned suffix selects the info button constructor, so the cloned object has a type and
    // an id.
    const Options oOptions = Options(Options::CT_INTERATTRIBUTE_PREFERENCE) | Options(7u);
    EXPECT_TRUE(*oOptions.Clone() == oOptions);

    // The order is strict and tells apart what equality does.
    const Options aOrdered[] = {Options(), Options(Options::CT_INTERATTRIBUTE_RESTRICTION),
                                Options(Options::CT_INTERATTRIBUTE_PREFERENCE), Options(Request(1)),
                                Options(Request(2))};
    // Runs through all 25 pairs, including each object with itself, where neither may be less. The
    // array need not be sorted: Options(Request(1)) sorts before the restriction because its type
    // is absent.
    for (const Options& oLeftOne : aOrdered)
    {
        for (const Options& oRightOne : aOrdered)
            EXPECT_EQ(oLeftOne == oRightOne, !(oLeftOne < oRightOne) && !(oRightOne < oLeftOne));
    }
}

TEST(ConstraintMkIIOptionsTest, DumpTexts)
{
    Options oCbr;
    // Setting false makes the field specified, which is why the text below has no star.
    oCbr.SetIsCbr(false);
    EXPECT_FALSE(oCbr.IsCbr());
    EXPECT_EQ(Text(oCbr.GetIsCbrConstraintDumpDisplayString(true)), u"CBR_FALSE");
    EXPECT_EQ(Text(Options().GetIsCbrConstraintDumpDisplayString(true)), u"*CBR_FALSE");
    EXPECT_EQ(Text(Options().GetIsCbrConstraintDumpDisplayString(false)), u"");

    // An unspecified id shown as default and a stored 0 give the same text; the call with false
    // further down tells them apart.
    EXPECT_EQ(Text(Options().GetConstrInfoBtnMsgResIdDumpDisplayString(true)),
              u"InfoBtnMsgResId: 0");
    EXPECT_EQ(Text(Options(0u).GetConstrInfoBtnMsgResIdDumpDisplayString(false)),
              u"InfoBtnMsgResId: 0");
    EXPECT_EQ(Text(Options().GetConstrInfoBtnMsgResIdDumpDisplayString(false)), u"");
    EXPECT_EQ(Text(Options(4711u).GetConstrInfoBtnMsgResIdDumpDisplayString(false)),
              u"InfoBtnMsgResId: 4711");

    // Unspecified texts do not follow the type.
    const Options oPreference(Options::CT_INTERATTRIBUTE_PREFERENCE);
    EXPECT_EQ(Text(oPreference.GetDisableBehaviorDumpDisplayString(true)),
              u"*DBE_DISABLE_VALUES_ONLY");
    EXPECT_EQ(Text(oPreference.GetPriorityDumpDisplayString(true)),
              u"*OBSERVER_PRIORITY_CONSTRAINTS");
    // A stored type without a name stays empty even when defaults are asked for.
    EXPECT_EQ(Text(Options(static_cast<Options::ConstraintType>(99))
                       .GetConstraintTypeDumpDisplayString(true)),
              u"");
    // Unlike an unknown type, an unknown priority does get a text, supplied by the priority
    // lookup.
    EXPECT_EQ(Text(Options(static_cast<DataModelIds::ObserverPriorityEnum>(12345))
                       .GetPriorityDumpDisplayString(false)),
              u"UNKNOWN!");

    // The constructor contributes three fields, type, behaviour and rollback, and the joins add
    // the id and the priority. The stored behaviour is already 24, so the joins leave it alone.
    const Options oMany = Options(Options::CT_INTERATTRIBUTE_SYNCHRONIZATION) | Options(9u) |
                          Options(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_EQ(Text(oMany.GetDumpDisplayString(false)),
              u"CT_INTERATTRIBUTE_SYNCHRONIZATION, DBE_DISABLE_NOTHING, RB_PREVENT_ROLLBACK, "
              u"InfoBtnMsgResId: 9, OBSERVER_PRIORITY_CONSTRAINTS_LOW, ");
}

TEST(InterpretedStateTest, TheShortConstructorIsUnconstrained)
{
    const InterpretedState oState(true, CVString(), CVString(u"x"));
    EXPECT_TRUE(oState.IsDisabled());
    EXPECT_FALSE(oState.IsCleared());
    EXPECT_FALSE(oState.IsHidden());
    // The short constructor takes no priority, and this is the value it must supply. The longer
    // one below is given 0 and must answer 0.
    EXPECT_EQ(oState.GetMaxConstrainingFeatPriority(), 10000000);
    EXPECT_FALSE(oState.HasInfoBtnMsg());
    EXPECT_TRUE(oState.HasCbrBtnMsg());
    const InterpretedState oFull(false, true, true, CVString(u"i"), CVString(), 0);
    EXPECT_TRUE(oFull.IsCleared());
    EXPECT_TRUE(oFull.IsHidden());
    EXPECT_TRUE(oFull.HasInfoBtnMsg());
    EXPECT_EQ(oFull.GetMaxConstrainingFeatPriority(), 0);
}

}  // namespace
