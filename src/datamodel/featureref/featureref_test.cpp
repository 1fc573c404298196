// Tests of the feature references: the kinds a setting admits, reading with
// the defaulting chain, changing and restoring inside a transaction, undo,
// and what a failed change leaves behind.
#include "datamodel/featureref/featureref.h"

#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace
{
using namespace DataModelIds;

// Features of the compiled-in vocabulary the tests use (document mode).
constexpr tagFeatureEnum FEAT_RESOLUTION = FEAT_PRINTER_RESOLUTION;              // resolution
constexpr tagFeatureEnum FEAT_OBJECT_TYPE = FEAT_CUSTOM_OBJECT_TYPE;             // list of options
constexpr tagFeatureEnum FEAT_ACCESS_CHECK = FEAT_VDRV_ACCESS_AND_VERIFICATION;  // Boolean
constexpr tagFeatureEnum FEAT_SHEET_EMAIL = FEAT_CONFIRMATION_SHEET_EMAIL;       // string
constexpr tagFeatureEnum FEAT_COMPLETED_AT = FEAT_DATE_TIME_AT_COMPLETED;        // date-time

// Builds a path from the outermost feature to the leaf: Path({FEAT_MEDIA_COL, FEAT_COPIES}) names
// copies inside media-col, while Path({FEAT_COPIES}) names the top-level one. The two are separate
// settings, which several tests use as source and target.
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> aeFeatures)
{
    FeatureIdWithContext oPath;
    for (const tagFeatureEnum eFeature : aeFeatures)
        oPath.PushFeature(FeatureId(eFeature));
    return oPath;
}

ValueId Value(tagFeatureEnum eFeature, const char16_t* pszKeyword)
{
    return ValueId(FeatureId(eFeature), CVString(pszKeyword));
}

// googletest builds a new fixture for each test, so m_oModel starts without values, defaults or
// capabilities set by another test. It also outlives the locals of the test body, references and
// observers included.
class FeatureRefTest : public ::testing::Test
{
protected:
    const FeatureRefComponents& Components() { return m_oModel.GetFeatureRefComponents(); }
    Settings& Current() { return m_oModel.m_oCurrent; }
    CapabilitiesManager& Capabilities() { return m_oModel.m_oCapabilities; }
    /// The job supports the features the tests use.
    void SupportAtTop(std::initializer_list<tagFeatureEnum> aeFeatures)
    {
        // The empty FeatureIdWithContext stands for the top level, so features nested in a
        // collection need a capability of their own.
        FeatureIdList oList;
        for (const tagFeatureEnum eFeature : aeFeatures)
            oList.AddFeature(eFeature);
        Capabilities().AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
    }

    TestDataModel m_oModel;
};

// Runs one table over several reference classes. Building the reference is the whole test, since
// the constructor compares the kinds and throws on a mismatch.
TEST_F(FeatureRefTest, ASettingAdmitsOnlyTheKindOfItsSyntax)
{
    using MakeFn = std::function<void(const FeatureRefComponents&, const FeatureIdWithContext&)>;
    static const struct
    {
        const char* pszName;
        tagFeatureEnum eFeature;
        bool fAdmitted;
        MakeFn fnMake;
    } s_aCases[] = {
        {"integer as integer", FEAT_COPIES, true,
         [](auto& c, auto& p) { IntegerFeatureRef(c, p); }},
        {"integer as option", FEAT_COPIES, false, [](auto& c, auto& p) { OptionFeatureRef(c, p); }},
        {"option as string", FEAT_SIDES, false, [](auto& c, auto& p) { StringFeatureRef(c, p); }},
        {"option as option", FEAT_SIDES, true, [](auto& c, auto& p) { OptionFeatureRef(c, p); }},
        {"bytes as string", FEAT_CHARGE_NUMBER, false,
         [](auto& c, auto& p) { StringFeatureRef(c, p); }},
        {"list of options as option", FEAT_OBJECT_TYPE, true,
         [](auto& c, auto& p) { OptionFeatureRef(c, p); }},
        {"list of options as list", FEAT_OBJECT_TYPE, true,
         [](auto& c, auto& p) { ListOfValuesRef(c, p); }},
        {"option as list", FEAT_SIDES, false, [](auto& c, auto& p) { ListOfValuesRef(c, p); }},
        {"Boolean as Boolean", FEAT_ACCESS_CHECK, true,
         [](auto& c, auto& p) { BooleanFeatureRef(c, p); }},
        {"date-time as Boolean", FEAT_COMPLETED_AT, false,
         [](auto& c, auto& p) { BooleanFeatureRef(c, p); }},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        if (oCase.fAdmitted)
            EXPECT_NO_THROW(oCase.fnMake(Components(), Path({oCase.eFeature})));
        else
            EXPECT_THROW(oCase.fnMake(Components(), Path({oCase.eFeature})),
                         ExceptionFeatureIsOfADifferentType);
    }
}

TEST_F(FeatureRefTest, AnOptionReferenceOnAListAddressesItsFirstItem)
{
    const OptionFeatureRef oItem(Components(), Path({FEAT_OBJECT_TYPE}));
    SharedListOfValuesItemIdPtr poItem;
    oItem.GetFeatureIdWithContextRef().GetSetting(poItem);
    // ASSERT stops the test here because the next check dereferences the item.
    ASSERT_NE(poItem.Get(), nullptr);
    EXPECT_EQ(poItem->GetItemIndex(), 0u);
    const ListOfValuesRef oList(Components(), Path({FEAT_OBJECT_TYPE}));
    // poItem still holds item 0 from the call above, so a null afterwards shows that the path of a
    // whole list names no item and that the old pointer was replaced.
    oList.GetFeatureIdWithContextRef().GetSetting(poItem);
    EXPECT_EQ(poItem.Get(), nullptr);
}

TEST_F(FeatureRefTest, AssignmentCopiesThePathAndKeepsTheComponents)
{
    TestDataModel oOther;
    IntegerFeatureRef oTarget(Components(), Path({FEAT_COPIES}));
    // The source differs from the target in both its model and its path, so the checks below can
    // tell which of the two the assignment took over.
    const IntegerFeatureRef oSource(oOther.GetFeatureRefComponents(),
                                    Path({FEAT_MEDIA_COL, FEAT_COPIES}));
    oTarget = oSource;
    EXPECT_TRUE(oTarget.GetFeatureIdWithContextRef().IsEqual(oSource.GetFeatureIdWithContextRef()));
    oTarget.SetValue(7);
    int iValue = 0;
    EXPECT_TRUE(oTarget.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    // The value went to this model's store, not the other one's.
    std::uint32_t uStored = 0;
    EXPECT_EQ(Current().GetIntegerValue(oSource.GetFeatureIdWithContextRef(), uStored),
              SETTING_SPECIFIED);
    EXPECT_EQ(oOther.m_oCurrent.GetIntegerValue(oSource.GetFeatureIdWithContextRef(), uStored),
              SETTING_ABSENT);
}

TEST_F(FeatureRefTest, DebugDisplayStringsOfTheKinds)
{
    EXPECT_EQ(FeatureRef::GetDebugDisplayString(FEATURE_REF_LIST_OF_VALUES),
              CVString(u"FEATURE_REF_LIST_OF_VALUES"));
    EXPECT_EQ(FeatureRef::GetDebugDisplayString(FEATURE_REF_DATETIME_FEATURE),
              CVString(u"FEATURE_REF_DATETIME_FEATURE"));
    // 13 is one past the last kind. The enum has a fixed underlying type, so the cast is well
    // defined and reaches the fallback after the switch.
    EXPECT_EQ(FeatureRef::GetDebugDisplayString(FeatureRefEnum(13)), CVString(u"UNKNOWN!"));
}

// The expected values follow this rule: 0 when the range contains it, otherwise the lower bound.
// So 5 to 10 gives 5, -5 to 5 gives 0, and -10 to -5 gives -10 and not -5.
TEST_F(FeatureRefTest, IntegerWithoutValueOrDefaultTakesTheRangeValueNearestToZero)
{
    static const struct
    {
        const char* pszName;
        bool fSupported;
        int iMin, iMax, iExpected;
    } s_aCases[] = {
        {"5 to 10", true, 5, 10, 5},
        {"-10 to -5", true, -10, -5, -10},
        {"-5 to 5", true, -5, 5, 0},
        {"unsupported", false, 5, 10, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // A model per row keeps the capabilities of one row from reaching the next.
        TestDataModel oModel;
        // copies below media-col is supported only when media-col lists it.
        const FeatureIdWithContext oPath = Path({FEAT_MEDIA_COL, FEAT_COPIES});
        if (oCase.fSupported)
        {
            oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(
                FeatureIdWithContext(), FeatureId(FEAT_MEDIA_COL), true);
            oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(
                Path({FEAT_MEDIA_COL}), FeatureId(FEAT_COPIES), true);
        }
        // Added for the unsupported row as well, so its expected 0 comes from the missing support
        // and not from a missing range. The range is set on the top-level copies and read through
        // the nested path.
        oModel.m_oCapabilities.AddIntegerRangeCapability(Path({FEAT_COPIES}), oCase.iMin,
                                                         oCase.iMax);
        const IntegerFeatureRef oCopies(oModel.GetFeatureRefComponents(), oPath);
        // Neither 0 nor a bound of a row, so an untouched value would fail the comparison.
        int iValue = 99;
        EXPECT_FALSE(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
        EXPECT_EQ(iValue, oCase.iExpected);
    }
}

TEST_F(FeatureRefTest, IntegerReadsChangesAndRestoresItsDefault)
{
    m_oModel.GetStandardDefaults().SetIntegerValue(Path({FEAT_COPIES}), 3);
    IntegerFeatureRef oCopies(Components(), Path({FEAT_COPIES}));
    int iValue = 0;
    // False although the default is specified: the answer is about a stored value, and none exists
    // yet.
    EXPECT_FALSE(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(iValue, 3);
    EXPECT_TRUE(oCopies.IsDefaultSpecified());

    oCopies.SetValue(12);
    EXPECT_TRUE(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(iValue, 12);
    EXPECT_TRUE(oCopies.IsSpecified());

    // Clearing the flag keeps the number, so the next read returns 12 again, not the default 3.
    // The second argument is true here and false further down, and the outcome does not depend on
    // it.
    oCopies.SetIsSpecified(false, true);
    EXPECT_FALSE(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(iValue, 12);
    oCopies.SetIsSpecified(true, false);
    EXPECT_TRUE(oCopies.IsSpecified());

    // Stores a copy of the default, so the 3 that was answered false at the start is now answered
    // true.
    oCopies.SetToDefaultValue();
    EXPECT_TRUE(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(iValue, 3);
}

TEST_F(FeatureRefTest, IntegerAsADimensionRoundsToWholeThousandths)
{
    // The rows sit on both sides of the half: 2000.49 goes down to 2000 and 2000.5 goes up to
    // 2001, while 210000 is whole already.
    static const struct
    {
        double dThousandths;
        int iStored;
    } s_aCases[] = {{2000.49, 2000}, {2000.5, 2001}, {210000.0, 210000}};
    IntegerFeatureRef oLength(Components(), Path({FEAT_COPIES}));
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dThousandths);
        oLength.SetDimensionValue(
            Dimension(oCase.dThousandths, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS));
        int iValue = 0;
        oLength.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        EXPECT_EQ(iValue, oCase.iStored);
        Dimension oValue;
        EXPECT_TRUE(oLength.GetDimensionValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
        EXPECT_EQ(oValue.GetUnits(), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
        EXPECT_DOUBLE_EQ(oValue.GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS),
                         oCase.iStored);
    }
}

TEST_F(FeatureRefTest, BooleanReadsSpecifiedUnspecifiedAndAbsent)
{
    BooleanFeatureRef oCheck(Components(), Path({FEAT_ACCESS_CHECK}));
    // Starts as true so that the false checked below must have been written by GetValue.
    bool fValue = true;
    EXPECT_FALSE(oCheck.GetValue(fValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_FALSE(fValue);
    const std::unique_ptr<AttributeValue> poDefault = oCheck.GetDefaultAttributeValue();
    ASSERT_EQ(poDefault->GetAttributeValueType(), AVTE_BOOLEAN);
    EXPECT_FALSE(poDefault->IsSpecified());
    EXPECT_FALSE(static_cast<const BooleanValue&>(*poDefault).GetValue());

    oCheck.SetValue(true);
    EXPECT_TRUE(oCheck.GetValue(fValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_TRUE(fValue);
    oCheck.SetIsSpecified(false);
    // Set to the opposite of the stored value, so the true that comes back is read from the store
    // although the answer is false.
    fValue = false;
    EXPECT_FALSE(oCheck.GetValue(fValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_TRUE(fValue);
}

// With no value and no default the read ends in the fallback of
// DateTimeFeatureRef::GetDefaultValue. Hours and day are compared in local time, the zone in which
// that midnight is set.
TEST_F(FeatureRefTest, AbsentDateTimeIsTodayAtMidnight)
{
    const DateTimeFeatureRef oCompleted(Components(), Path({FEAT_COMPLETED_AT}));
    UtcTime oValue;
    EXPECT_FALSE(oCompleted.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    const std::tm tmValue = oValue.GetTimeInCurrentTimeZone();
    const std::tm tmNow = UtcTime().GetTimeInCurrentTimeZone();
    EXPECT_EQ(tmValue.tm_hour, 0);
    EXPECT_EQ(tmValue.tm_min, 0);
    EXPECT_EQ(tmValue.tm_sec, 0);
    EXPECT_EQ(tmValue.tm_mday, tmNow.tm_mday);
}

TEST_F(FeatureRefTest, BytesUnderAnUnspecifiedCollectionReadUnspecified)
{
    BytesFeatureRef oCharge(Components(), Path({FEAT_MEDIA_COL, FEAT_CHARGE_NUMBER}));
    ByteBuffer oBytes;
    oBytes.appendByte(0x41);
    oCharge.SetValue(oBytes);
    ByteBuffer oRead;
    EXPECT_TRUE(oCharge.GetValue(oRead, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    // Goes to the store directly and marks the collection above the bytes, not the bytes
    // themselves.
    Current().SetIsSpecified(Path({FEAT_MEDIA_COL}), false);
    // Emptied so that the size of 1 must come from the second read.
    oRead = ByteBuffer();
    EXPECT_FALSE(oCharge.GetValue(oRead, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(oRead.size(), 1u);
}

// Walks one reference through the sources of its value in order: nothing, the capabilities, a
// default, a stored value. The stages build on each other, so moving one changes what the later
// ones see.
TEST_F(FeatureRefTest, OptionDefaultingChain)
{
    OptionFeatureRef oSides(Components(), Path({FEAT_MEDIA_COL, FEAT_SIDES}));
    ValueId oValue;
    // Unsupported, no default.
    EXPECT_FALSE(oSides.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(oValue.GetValueEnum(), VAL_UNSPECIFIED);
    EXPECT_EQ(oSides.GetValue().GetValueEnum(), VAL_UNSPECIFIED);
    // Supported: the first supported value.
    SupportAtTop({FEAT_MEDIA_COL});
    // media-col is supported at the top level, but sides inside it must be listed under media-col
    // too before the fallback applies.
    Capabilities().AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                        FeatureId(FEAT_SIDES), true);
    Capabilities().AddOptionsCapability(
        Path({FEAT_SIDES}),
        {Value(FEAT_SIDES, u"two-sided-long-edge"), Value(FEAT_SIDES, u"one-sided")}, false);
    // Checks what the fallback depends on first, so a failure shows whether the capabilities or
    // the reference caused it.
    EXPECT_TRUE(Capabilities().IsFeatureSupported(oSides.GetFeatureIdWithContextRef(), true, true));
    std::vector<ValueId> voOptions;
    EXPECT_TRUE(Capabilities().GetOptions(oSides.GetFeatureIdWithContextRef(), voOptions));
    EXPECT_EQ(voOptions.size(), 2u);
    EXPECT_FALSE(oSides.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    // The first entry wins by its position in the capability: two-sided-long-edge stands before
    // one-sided.
    EXPECT_EQ(oValue, Value(FEAT_SIDES, u"two-sided-long-edge"));
    // A default: its value, without the capability fallback.
    m_oModel.GetStandardDefaults().SetOptionValue(oSides.GetFeatureIdWithContextRef(),
                                                  Value(FEAT_SIDES, u"one-sided"));
    EXPECT_EQ(oSides.GetDefaultValue(), Value(FEAT_SIDES, u"one-sided"));
    EXPECT_FALSE(oSides.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(oValue, Value(FEAT_SIDES, u"one-sided"));
    // Stored unspecified: the stored value, answered as not specified.
    oSides.SetValue(Value(FEAT_SIDES, u"two-sided-long-edge"), false);
    EXPECT_FALSE(oSides.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(oValue, Value(FEAT_SIDES, u"two-sided-long-edge"));
    // The overload without arguments cannot report the flag separately, so a value that is not
    // specified comes back as VAL_UNSPECIFIED.
    EXPECT_EQ(oSides.GetValue().GetValueEnum(), VAL_UNSPECIFIED);
    // By keyword.
    EXPECT_EQ(oSides.SetValue(CVString(u"one-sided"), true), Value(FEAT_SIDES, u"one-sided"));
    EXPECT_EQ(oSides.GetValue(), Value(FEAT_SIDES, u"one-sided"));
}

TEST_F(FeatureRefTest, ResolutionWithoutValueOrDefaultTakesTheFirstSupported)
{
    SupportAtTop({FEAT_RESOLUTION});
    Capabilities().AddResolutionsCapability(
        Path({FEAT_RESOLUTION}), {Resolution(600, 600, 3), Resolution(1200, 1200, 3)}, false);
    const ResolutionFeatureRef oResolution(Components(), Path({FEAT_RESOLUTION}));
    Resolution oValue;
    EXPECT_FALSE(oResolution.GetDefaultValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(oValue, Resolution(600, 600, 3));
    // Without resolutions the fallback units are 0.
    const ResolutionFeatureRef oOther(Components(), Path({FEAT_MEDIA_COL, FEAT_RESOLUTION}));
    // oValue still holds 600 by 600 from above, so the zeros checked next must have been written
    // by this call.
    EXPECT_FALSE(oOther.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(oValue, Resolution(0, 0, 0));
}

TEST_F(FeatureRefTest, StringWithoutValueOrDefaultIsEmpty)
{
    SupportAtTop({FEAT_SHEET_EMAIL});
    Capabilities().AddSupportedCharactersCapability(Path({FEAT_SHEET_EMAIL}), CVString(u"abc"));
    StringFeatureRef oEmail(Components(), Path({FEAT_SHEET_EMAIL}));
    // Not empty at the start, so the empty result shows that GetValue cleared it.
    CVString sValue(u"x");
    EXPECT_FALSE(oEmail.GetValue(sValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_TRUE(sValue.IsEmpty());
    // The @ is outside the supported characters abc, yet the string is stored as given: SetValue
    // does not test it against the capabilities.
    oEmail.SetValue(CVString(u"a@b"));
    EXPECT_TRUE(oEmail.GetValue(sValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(sValue, CVString(u"a@b"));
}

TEST_F(FeatureRefTest, CopyFromIfValuesLogicallyDifferCopiesOnlyADifference)
{
    IntegerFeatureRef oTarget(Components(), Path({FEAT_COPIES}));
    IntegerFeatureRef oSource(Components(), Path({FEAT_MEDIA_COL, FEAT_COPIES}));
    CountingObserver oObserver;
    // Deliveries to this observer show whether a copy wrote the target, which the value alone
    // cannot show when both are equal.
    oTarget.RegisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);

    // Neither is specified: nothing happens.
    oTarget.CopyFromIfValuesLogicallyDiffer(oSource);
    EXPECT_EQ(oObserver.m_iDeliveries, 0);
    EXPECT_FALSE(m_oModel.m_oTransactions.CanUndo());

    oSource.SetValue(5);
    // The source is specified and the target absent, so the flags differ and the value is copied.
    oTarget.CopyFromIfValuesLogicallyDiffer(oSource);
    int iValue = 0;
    EXPECT_TRUE(oTarget.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(iValue, 5);
    const int iDeliveries = oObserver.m_iDeliveries;
    EXPECT_GT(iDeliveries, 0);
    // Equal values: no change.
    oTarget.CopyFromIfValuesLogicallyDiffer(oSource);
    EXPECT_EQ(oObserver.m_iDeliveries, iDeliveries);
    // The observer is a local while the model lives in the fixture, so it is taken off before it
    // goes out of scope.
    oTarget.UnregisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);
}

TEST_F(FeatureRefTest, ACollectionWrittenWholeHoldsOnlyWhatTheNewValueHolds)
{
    const FeatureIdWithContext oMedia = Path({FEAT_MEDIA_COL});
    const FeatureIdWithContext oType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oCoating = Path({FEAT_MEDIA_COL, FEAT_MEDIA_FRONT_COATING});
    const FeatureIdWithContext oWeight = Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC});
    // The default media-col names its type only.
    m_oModel.GetStandardDefaults().SetOptionValue(oType, Value(FEAT_MEDIA_TYPE, u"stationery"));
    auto fnState = [&](const FeatureIdWithContext& oPath)
    {
        SettingStateEnum eState = SETTING_ABSENT;
        Current().CloneAttributeValue(oPath, eState);
        return eState;
    };
    ListOfFeaturesRef oMediaCol(Components(), oMedia);
    // The three members are written through temporary references, whose effect stays in the store
    // after they are gone. The default has just the type, so coating and weight have nothing to
    // replace them.
    OptionFeatureRef(Components(), oType).SetValue(Value(FEAT_MEDIA_TYPE, u"cardstock"));
    OptionFeatureRef(Components(), oCoating).SetValue(Value(FEAT_MEDIA_FRONT_COATING, u"glossy"));
    IntegerFeatureRef(Components(), oWeight).SetValue(300);

    // Reset to its default: the coating and the weight go with the old value.
    oMediaCol.SetToDefaultValue();
    ValueId oValue;
    EXPECT_EQ(Current().GetOptionValue(oType, oValue), SETTING_SPECIFIED);
    EXPECT_EQ(oValue, Value(FEAT_MEDIA_TYPE, u"stationery"));
    // Compared with NE, so the test accepts absent as well as unspecified.
    EXPECT_NE(fnState(oCoating), SETTING_SPECIFIED);
    EXPECT_NE(fnState(oWeight), SETTING_SPECIFIED);

    // Written whole from another collection: what that one lacks goes too.
    const FeatureIdWithContext oCoverMedia = Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL});
    OptionFeatureRef(Components(), Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}))
        .SetValue(Value(FEAT_MEDIA_TYPE, u"cardstock"));
    // Written again because the reset removed it; without this the check after CopyFrom would pass
    // with nothing to remove.
    IntegerFeatureRef(Components(), oWeight).SetValue(300);
    // The cover's media-col holds a type and no weight, so the type becomes cardstock and the
    // weight of 300 goes.
    oMediaCol.CopyFrom(ListOfFeaturesRef(Components(), oCoverMedia));
    EXPECT_EQ(Current().GetOptionValue(oType, oValue), SETTING_SPECIFIED);
    EXPECT_EQ(oValue, Value(FEAT_MEDIA_TYPE, u"cardstock"));
    EXPECT_NE(fnState(oWeight), SETTING_SPECIFIED);
    EXPECT_NE(fnState(oCoating), SETTING_SPECIFIED);

    // The same value written again is a change all the same.
    CountingObserver oObserver;
    oMediaCol.RegisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);
    // Source and target are already alike here. CopyFrom compares nothing, unlike
    // CopyFromIfValuesLogicallyDiffer, so observers are told again.
    oMediaCol.CopyFrom(ListOfFeaturesRef(Components(), oCoverMedia));
    EXPECT_GT(oObserver.m_iDeliveries, 0);
    oMediaCol.UnregisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);
}

TEST_F(FeatureRefTest, AListOfScalarsWrittenAgainWithAnEqualListIsAChange)
{
    const FeatureIdWithContext oPath = Path({FEAT_OBJECT_TYPE});
    m_oModel.GetStandardDefaults().SetListOfOptionValues(
        oPath, {Value(FEAT_OBJECT_TYPE, u"images"), Value(FEAT_OBJECT_TYPE, u"text-and-graphics")});
    ListOfValuesRef oList(Components(), oPath);
    CountingObserver oObserver;
    oList.RegisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);
    oList.SetToDefaultValue();
    ASSERT_EQ(oList.GetNumItems(), 2u);
    const int iDeliveries = oObserver.m_iDeliveries;
    EXPECT_GT(iDeliveries, 0);

    // The default again, and the list copied onto itself: each is a change.
    oList.SetToDefaultValue();
    EXPECT_GT(oObserver.m_iDeliveries, iDeliveries);
    const int iAfterDefault = oObserver.m_iDeliveries;
    // Source and target are the same path, so the list is replaced by itself; the two items
    // checked at the end show that nothing was lost or doubled.
    oList.CopyFrom(ListOfValuesRef(Components(), oPath));
    EXPECT_GT(oObserver.m_iDeliveries, iAfterDefault);
    EXPECT_EQ(oList.GetNumItems(), 2u);
    oList.UnregisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);
}

TEST_F(FeatureRefTest, RegisteringForAnotherInstanceObservesThatInstance)
{
    IntegerFeatureRef oCopies(Components(), Path({FEAT_COPIES}));
    CountingObserver oObserver;
    // Registered for SETTINGS_DEFAULT while the reference writes the current settings, so the
    // change to 4 must not arrive.
    oCopies.RegisterObserver(oObserver, SettingsInstanceId(SETTINGS_DEFAULT), 26010);
    oCopies.SetValue(4);
    EXPECT_EQ(oObserver.m_iDeliveries, 0);
    oCopies.UnregisterObserver(oObserver, SettingsInstanceId(SETTINGS_DEFAULT), 26010);
}

TEST_F(FeatureRefTest, EveryChangeIsOneUndoableStep)
{
    m_oModel.RecordTransactions();
    IntegerFeatureRef oCopies(Components(), Path({FEAT_COPIES}));
    oCopies.SetValue(2);
    oCopies.SetValue(3);
    EXPECT_TRUE(m_oModel.CanUndo());
    // Two changes make two steps, so one undo takes back the 3 and leaves the 2.
    m_oModel.UndoLastTransaction();
    int iValue = 0;
    EXPECT_TRUE(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(iValue, 2);
}

TEST_F(FeatureRefTest, AFailedChangeLeavesTheTransactionClosedAndTheSettingAsItWas)
{
    // Covers both ways back: with recording off the earlier value can come only from the copy kept
    // by ChangeTransaction, with recording on the transaction undoes the change as well.
    for (const bool fRecording : {false, true})
    {
        SCOPED_TRACE(fRecording ? "recording" : "not recording");
        TestDataModel oModel;
        if (fRecording)
            oModel.RecordTransactions();
        IntegerFeatureRef oCopies(oModel.GetFeatureRefComponents(), Path({FEAT_COPIES}));
        // Stored before the observer is registered, so this change succeeds and 2 is the value to
        // return to.
        oCopies.SetValue(2);
        CountingObserver oObserver;
        oObserver.m_fThrow = true;
        oCopies.RegisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);
        // The observer throws while Commit notifies. It is still set to throw during the clean-up,
        // whose own exceptions are swallowed, so the caller gets the first one.
        EXPECT_THROW(oCopies.SetValue(3), std::runtime_error);
        oObserver.m_fThrow = false;
        int iValue = 0;
        EXPECT_TRUE(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
        EXPECT_EQ(iValue, 2);
        // No level is left open: the next change is an undoable step again.
        EXPECT_EQ(oModel.m_oTransactions
                      .GetStatus(oModel.m_oTransactions.GetNumberOfLevels() == 0
                                     ? 0
                                     : oModel.m_oTransactions.GetNumberOfLevels() - 1)
                      .GetOpenCount(),
                  0u);
        oCopies.SetValue(4);
        // Holds in both runs: a step can be undone exactly when recording is on.
        EXPECT_EQ(oModel.CanUndo(), fRecording);
        oCopies.UnregisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT), 26010);
    }
}

TEST_F(FeatureRefTest, AReferenceToADeletedItemReadsAbsent)
{
    ListOfValuesRef oList(Components(), Path({FEAT_OBJECT_TYPE}));
    // The reference keeps a path and no pointer to the item, which is why it can still be used
    // after DeleteItem.
    OptionFeatureRef oFirst = oList.CreateOptionFeature();
    oFirst.SetValue(Value(FEAT_OBJECT_TYPE, u"images"));
    ASSERT_EQ(oList.GetNumItems(), 1u);
    oList.DeleteItem(oFirst);
    EXPECT_EQ(oList.GetNumItems(), 0u);
    ValueId oValue;
    // The item is absent and there is neither default nor capability, so the read ends in
    // VAL_UNSPECIFIED.
    EXPECT_FALSE(oFirst.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(oValue.GetValueEnum(), VAL_UNSPECIFIED);
}
}  // namespace
