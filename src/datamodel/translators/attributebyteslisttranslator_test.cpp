#include "datamodel/translators/attributebyteslisttranslator.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/pagesizevalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settings_testsupport.h"
#include "datamodel/translators/translators_testsupport.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace DataModelIds;
using namespace settingstest;
using translatorstest::TestPolicies;

namespace
{

/// A run-time feature of the given kind that takes part in everything.
FeatureId MakeFeature(AttributeValueEnum eSyntax, const char16_t* pszPrefix = u"test-abl")
{
    static int s_iNext = 0;
    const CVString sName = CVString::Format(u"%s-feature-%d", pszPrefix, s_iNext++);
    return FeatureId::CreateNewFeature(
        sName, eSyntax, DM_MODE_DOC_AND_DEVICE, E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED,
        E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER, E_NOT_STATUS, E_VPIF_NO_PARTICIPATION,
        E_NOT_CODE_DRIVEN, E_DEVMODE_SAVE_AND_LOAD, E_SAVED_SETTINGS_SAVE_AND_LOAD,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY,
        E_NOT_A_PARENT, E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_UNDEFINED,
        FEAT_ANY, nullptr);
}

FeatureIdWithContext Top(const FeatureId& oFeature)
{
    return FeatureIdWithContext(oFeature);
}

class AttributeBytesListTranslatorTest : public ::testing::Test
{
protected:
    /// A translator of all features: pass-all with `fPassAll`, else the
    /// filter of all features that asks about each path, in mode `iMode`.
    std::unique_ptr<AttributeBytesListTranslator> Translator(Settings& oSettings,
                                                             bool fPassAll = true,
                                                             std::int32_t iMode = 3)
    {
        std::unique_ptr<AttributeFilter> po = CreateChannelAttributeFilter(
            m_oPolicies, DM_MODE_DOC_AND_DEVICE, FPE_ALL_FEATURES,
            fPassAll ? IOECONTEXT_INCLUSIVE : IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
        po->SetSpecifiedValuesMode(iMode);
        return std::make_unique<AttributeBytesListTranslator>(std::move(po), oSettings);
    }

    /// The list through its stored bytes, as a DEVMODE would carry it.
    static AttributeBytesRawList ThroughBytes(const AttributeBytesRawList& oList)
    {
        return AttributeBytesRawList(oList.GetAttributeBytesRawListState());
    }

    TestPolicies m_oPolicies{DM_MODE_DOC_AND_DEVICE};
};

}  // namespace

TEST_F(AttributeBytesListTranslatorTest, EveryValueKindSurvivesARoundTrip)
{
    const FeatureId oRange = MakeFeature(AVTE_RANGEOFINTEGER);
    const FeatureId oRangeOfDimension = MakeFeature(AVTE_RANGEOFDIMENSION);
    const FeatureId oBytes = MakeFeature(AVTE_BYTES);
    const Dimension oMm(210.0, Dimension::UNITS_MILLIMETERS);
    const Dimension oMm2(297.5, Dimension::UNITS_MILLIMETERS);
    struct Case
    {
        const char* pszKind;
        FeatureIdWithContext oPath;
        std::function<void(Settings&, const SettingIdWithContext&)> fnWrite;
    };
    const Case aCases[] = {
        {"option", Path({Feat(FEAT_SIDES)}),
         [](Settings& o, const SettingIdWithContext& p)
         { o.SetOptionValue(p, ValueId(VAL_ONE_SIDED)); }},
        {"integer", Path({Feat(FEAT_COPIES)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetIntegerValue(p, 0x80000001u); }},
        {"dimension", Path({Feat(FEAT_X_DIMENSION)}),
         [&](Settings& o, const SettingIdWithContext& p) { o.SetDimensionValue(p, oMm); }},
        {"string", Path({Feat(FEAT_JOB_NAME)}),
         [](Settings& o, const SettingIdWithContext& p)
         { o.SetStringValue(p, CVString(u"R\u00e9sum\u00e9 \U0001F600")); }},
        {"boolean", Path({Feat(FEAT_COLOR_SUPPORTED)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetBooleanValue(p, true); }},
        {"range of integer", Top(oRange),
         [](Settings& o, const SettingIdWithContext& p) { o.SetRangeValue(p, -5, 7); }},
        {"range of dimension", Top(oRangeOfDimension),
         [&](Settings& o, const SettingIdWithContext& p)
         { o.SetRangeOfDimensionValue(p, oMm, oMm2); }},
        {"resolution", Path({Feat(FEAT_RESOLUTION)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetResolutionValue(p, 600, 1200, 3); }},
        {"bytes", Top(oBytes),
         [](Settings& o, const SettingIdWithContext& p)
         {
             const BYTE ab[] = {0, 1, 0xFF, 0x80};
             o.SetValue(p, std::make_unique<BytesValue>(ByteBuffer(ab, 4)));
         }},
        {"date-time", Path({Feat(FEAT_CREATION_TIME)}),
         [](Settings& o, const SettingIdWithContext& p)
         { o.SetDateTimeValue(p, UtcTime(CVString(u"2026-03-04T05:06:07Z"))); }},
        {"list of options", Path({Feat(FEAT_FINISHINGS)}),
         [](Settings& o, const SettingIdWithContext& p)
         { o.SetListOfOptionValues(p, {ValueId(VAL_FINISHING_3)}); }},
        {"value in a collection", Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetIntegerValue(p, 3); }},
        {"value in a list of collections",
         Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_COPIES)}),
         [](Settings& o, const SettingIdWithContext& p)
         {
             o.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}), 1);
             o.SetIntegerValue(p, 2);
         }},
    };
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszKind);
        SettingsFixture oSource(false);
        oCase.fnWrite(oSource.m_oSettings, oCase.oPath);
        const AttributeBytesRawList oList =
            ThroughBytes(Translator(oSource.m_oSettings)->ExportSettings());
        ASSERT_FALSE(oList.IsEmpty());

        SettingsFixture oTarget(false);
        Translator(oTarget.m_oSettings)
            ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        const AttributeValue* poWritten = oSource.m_oSettings.FindValue(oCase.oPath);
        const AttributeValue* poRead = oTarget.m_oSettings.FindValue(oCase.oPath);
        ASSERT_NE(poWritten, nullptr);
        ASSERT_NE(poRead, nullptr);
        EXPECT_TRUE(poRead->IsEqual(*poWritten)) << poRead->GetAsCpssString().ToUtf8() << " vs "
                                                 << poWritten->GetAsCpssString().ToUtf8();
        EXPECT_TRUE(oTarget.m_oSettings.IsSettingSpecified(oCase.oPath));
        // The store read back exports the same bytes.
        EXPECT_TRUE(Translator(oTarget.m_oSettings)->ExportSettings() == oList);
    }
}

TEST_F(AttributeBytesListTranslatorTest, UnspecifiedValuesFollowTheFilterMode)
{
    struct Case
    {
        std::int32_t iMode;
        bool fPlainValue;  // an unspecified top-level value
        bool fCollection;  // an unspecified collection with a specified value
    };
    const Case aCases[] = {{1, false, false}, {2, false, true}, {3, true, true}};
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.iMode);
        SettingsFixture oSource(false);
        Settings& oSettings = oSource.m_oSettings;
        oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
        oSettings.SetIsSpecified(Path({Feat(FEAT_COPIES)}), false);
        oSettings.SetIntegerValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 3);
        oSettings.SetIsSpecified(Path({Feat(FEAT_COVER_FRONT)}), false);
        const AttributeBytesRawList oList = Translator(oSettings, false, o.iMode)->ExportSettings();

        SettingsFixture oTarget(false);
        Translator(oTarget.m_oSettings)
            ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        EXPECT_EQ(oTarget.m_oSettings.FindValue(Path({Feat(FEAT_COPIES)})) != nullptr,
                  o.fPlainValue);
        EXPECT_EQ(oTarget.m_oSettings.FindValue(Path({Feat(FEAT_COVER_FRONT)})) != nullptr,
                  o.fCollection);
    }
}

TEST_F(AttributeBytesListTranslatorTest, EmptyAndAllUnspecifiedStoresExportNothing)
{
    SettingsFixture oSource(false);
    Settings& oSettings = oSource.m_oSettings;
    EXPECT_TRUE(Translator(oSettings)->ExportSettings().IsEmpty());
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
    oSettings.SetIsSpecified(Path({Feat(FEAT_COPIES)}), false);
    EXPECT_TRUE(Translator(oSettings, false, 1)->ExportSettings().IsEmpty());
    // An empty list of values is never written, whatever the mode.
    oSettings.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}), {});
    EXPECT_TRUE(Translator(oSettings, false, 1)->ExportSettings().IsEmpty());
}

TEST_F(AttributeBytesListTranslatorTest, PageSizeValuesCannotBeExported)
{
    const FeatureId oPageSize = MakeFeature(AVTE_PAGESIZE);
    SettingsFixture oSource(false);
    const Dimension oMm(1.0, Dimension::UNITS_MILLIMETERS);
    oSource.m_oSettings.SetValue(Top(oPageSize), std::make_unique<PageSizeValue>(oMm, oMm));
    EXPECT_THROW(Translator(oSource.m_oSettings)->ExportSettings(), ExceptionUnhandledSyntax);
}

TEST_F(AttributeBytesListTranslatorTest, RunTimeFeaturesAndValuesTravelByName)
{
    const FeatureId oFeature = MakeFeature(AVTE_OPTION, u"test-abl-named");
    const ValueId oValue =
        ValueId::CreateNewValue(oFeature, CVString(u"test-abl-keyword"), VAL_UNSPECIFIED);
    SettingsFixture oSource(false);
    oSource.m_oSettings.SetOptionValue(Top(oFeature), oValue);
    const AttributeBytesRawList oList =
        ThroughBytes(Translator(oSource.m_oSettings)->ExportSettings());

    SettingsFixture oTarget(false);
    Translator(oTarget.m_oSettings)
        ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    ValueId oRead;
    ASSERT_EQ(oTarget.m_oSettings.GetOptionValue(Top(oFeature), oRead), SETTING_SPECIFIED);
    EXPECT_EQ(oRead.GetValueEnum(), oValue.GetValueEnum());
}

TEST_F(AttributeBytesListTranslatorTest, UnknownKeywordBecomesARunTimeValue)
{
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(AttributeBytes(
        AttributeBytesFeatureId(FEAT_SIDES),
        AttributeBytesOptionValue(AttributeBytesNewValueId(CVString(u"test-abl-fresh-sides")))));
    SettingsFixture oTarget(false);
    Translator(oTarget.m_oSettings)
        ->ImportSettings(oList, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    ValueId oRead;
    ASSERT_EQ(oTarget.m_oSettings.GetOptionValue(Path({Feat(FEAT_SIDES)}), oRead),
              SETTING_SPECIFIED);
    EXPECT_TRUE(oRead.IsDynamicallyGeneratedAttributeId());
    EXPECT_EQ(oRead.GetValueDictionaryEntry().GetKeyword(), CVString(u"test-abl-fresh-sides"));
}

TEST_F(AttributeBytesListTranslatorTest, StoredFeaturesUnderTheirPresentNames)
{
    const auto FEAT_INPUT_TRAY = static_cast<tagFeatureEnum>(193);
    const auto FEAT_INPUT_TRAY_OLD = static_cast<tagFeatureEnum>(803);
    const auto FEAT_JOB_SHEETS = static_cast<tagFeatureEnum>(706);
    const auto FEAT_EXCEL_FALLBACK = static_cast<tagFeatureEnum>(720);
    ASSERT_TRUE(FeatureId::DoesFeatureIdExist(FEAT_INPUT_TRAY_OLD));
    const ValueId oTray = ValueId(FeatureId(FEAT_INPUT_TRAY), CVString(u"auto"));

    AttributeBytesRawList oInMediaCol;
    oInMediaCol.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_INPUT_TRAY),
                       AttributeBytesOptionValue(AttributeBytesValueId(oTray.GetValueEnum()))));
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_INPUT_TRAY),
                       AttributeBytesOptionValue(AttributeBytesValueId(oTray.GetValueEnum()))));
    oList.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(FEAT_MEDIA_COL),
                                           AttributeBytesListValue(1, oInMediaCol)));
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_JOB_SHEETS), AttributeBytesBooleanValue(true)));
    SettingsFixture oTarget(false);
    Translator(oTarget.m_oSettings)
        ->ImportSettings(oList, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    Settings& oSettings = oTarget.m_oSettings;
    EXPECT_EQ(oSettings.FindValue(Path({Feat(FEAT_INPUT_TRAY)})), nullptr);
    EXPECT_NE(oSettings.FindValue(Path({Feat(FEAT_INPUT_TRAY_OLD)})), nullptr);
    EXPECT_NE(oSettings.FindValue(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_INPUT_TRAY)})), nullptr);
    bool f = false;
    EXPECT_EQ(oSettings.GetBooleanValue(Path({Feat(FEAT_EXCEL_FALLBACK)}), f), SETTING_SPECIFIED);
    EXPECT_TRUE(f);
}

TEST_F(AttributeBytesListTranslatorTest, UnknownFeaturesAreSkippedWithEverythingBelow)
{
    AttributeBytesRawList oInner;
    oInner.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_COPIES), AttributeBytesIntegerValue(9)));
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(0x7FFFFF00), AttributeBytesListValue(1, oInner)));
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_COPIES), AttributeBytesIntegerValue(4)));
    SettingsFixture oTarget(false);
    Translator(oTarget.m_oSettings)
        ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    std::uint32_t u = 0;
    EXPECT_EQ(oTarget.m_oSettings.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 4u);
    EXPECT_EQ(oTarget.m_oSettings.GetRootListOfAttributes().GetNumberOfAttributes(), 1u);
}

TEST_F(AttributeBytesListTranslatorTest, DamagedListsAreRefusedBeforeTheStoreChanges)
{
    SettingsFixture oSource(false);
    oSource.m_oSettings.SetIntegerValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 3);
    oSource.m_oSettings.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), CVString(u"a job name"));
    const ByteBuffer oWhole =
        Translator(oSource.m_oSettings)->ExportSettings().GetAttributeBytesRawListState();
    // Every cut of the stored list either fails to read or fails to import;
    // a failed import leaves the destination exactly as it was.
    for (DWORD n = 0; n < static_cast<DWORD>(oWhole.size()); ++n)
    {
        SCOPED_TRACE(n);
        SettingsFixture oTarget(false);
        oTarget.m_oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 7);
        try
        {
            const AttributeBytesRawList oCut(ByteBuffer(oWhole.data(), n));
            Translator(oTarget.m_oSettings)
                ->ImportSettings(oCut, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        }
        catch (const VelkorException&)
        {
            std::uint32_t u = 0;
            EXPECT_EQ(oTarget.m_oSettings.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u),
                      SETTING_SPECIFIED);
            EXPECT_EQ(u, 7u);
        }
    }
}

TEST_F(AttributeBytesListTranslatorTest, ReplaceOfAnEmptySourceUnspecifiesAndReportsEverything)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
    oSettings.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}), {ValueId(VAL_FINISHING_3)});
    oFixture.Delivered().Clear();
    Translator(oSettings)->ImportSettings(AttributeBytesRawList(), E_INTERNAL_DATA_CURRENT_VERSION,
                                          E_ACTION_REPLACE);
    EXPECT_FALSE(oSettings.IsSettingSpecified(Path({Feat(FEAT_COPIES)})));
    EXPECT_EQ(oSettings.GetNumberOfListItems(Path({Feat(FEAT_FINISHINGS)})), 0u);
    RecordingObserver& oObserver = oFixture.Delivered();
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_COPIES)})), 1u);
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_FINISHINGS)})), 1u);
}

TEST_F(AttributeBytesListTranslatorTest, ReimportOfEqualValuesReportsNoChange)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
    oSettings.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), CVString(u"x"));
    const AttributeBytesRawList oList = Translator(oSettings)->ExportSettings();
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 5);
    oFixture.Delivered().Clear();
    Translator(oSettings)->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    RecordingObserver& oObserver = oFixture.Delivered();
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_JOB_NAME)})), 0u);
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_COPIES)})), 1u);
    EXPECT_TRUE(oSettings.IsSettingSpecified(Path({Feat(FEAT_JOB_NAME)})));
    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 2u);
}

TEST_F(AttributeBytesListTranslatorTest, ListActionsOnAListOfValues)
{
    struct Case
    {
        ImportListOfValuesActionEnum eAction;
        std::uint32_t uItems;
    };
    // The store holds finishing 3; the source brings finishing 3 again.
    const Case aCases[] = {{E_ACTION_REPLACE, 1}, {E_ACTION_ADD, 2}, {E_ACTION_MERGE, 1}};
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(AttributeTranslator::GetDebugDisplayString(o.eAction).ToUtf8());
        SettingsFixture oFixture(false);
        Settings& oSettings = oFixture.m_oSettings;
        oSettings.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}), {ValueId(VAL_FINISHING_3)});
        const AttributeBytesRawList oList = Translator(oSettings)->ExportSettings();
        Translator(oSettings)->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, o.eAction);
        EXPECT_EQ(oSettings.GetNumberOfListItems(Path({Feat(FEAT_FINISHINGS)})), o.uItems);
    }
}

TEST(AttributeTranslatorTest, DebugDisplayStrings)
{
    EXPECT_EQ(AttributeTranslator::GetDebugDisplayString(E_ACTION_MERGE),
              CVString(u"E_ACTION_MERGE"));
    EXPECT_EQ(
        AttributeTranslator::GetDebugDisplayString(static_cast<ImportListOfValuesActionEnum>(4)),
        CVString(u"UNKNOWN!"));
    EXPECT_EQ(AttributeTranslator::GetDebugDisplayString(E_EXTERNAL_DATA_MAY_BE_OLD_VERSION),
              CVString(u"E_EXTERNAL_DATA_MAY_BE_OLD_VERSION"));
    EXPECT_EQ(
        AttributeTranslator::GetDebugDisplayString(static_cast<SourceOfTranslatorDataEnum>(7)),
        CVString(u"UNKNOWN!"));
}

TEST_F(AttributeBytesListTranslatorTest, DateTimesTakeTheImportedTimeZoneInEitherOrder)
{
    const FeatureId oZone(CVString(u"time-zone-offset"));
    const UtcTime oTime(CVString(u"2026-03-04T05:06:07Z"));
    UtcTime oExpected = oTime;
    ASSERT_TRUE(oExpected.SetOriginalTimeZoneOffset(120));
    const AttributeBytes oZoneItem(AttributeBytesFeatureId(oZone.GetFeatureEnum()),
                                   AttributeBytesIntegerValue(120));
    const AttributeBytes oTimeItem{AttributeBytesFeatureId(FEAT_CREATION_TIME),
                                   AttributeBytesDateTimeValue(oTime)};
    for (const bool fZoneFirst : {true, false})
    {
        SCOPED_TRACE(fZoneFirst);
        AttributeBytesRawList oList;
        oList.AddAttributeBytes(fZoneFirst ? oZoneItem : oTimeItem);
        oList.AddAttributeBytes(fZoneFirst ? oTimeItem : oZoneItem);
        SettingsFixture oTarget(false);
        Translator(oTarget.m_oSettings)
            ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        const AttributeValue* poRead =
            oTarget.m_oSettings.FindValue(Path({Feat(FEAT_CREATION_TIME)}));
        ASSERT_NE(poRead, nullptr);
        EXPECT_TRUE(poRead->IsEqual(DateTimeValue(oExpected)));
        EXPECT_FALSE(poRead->IsEqual(DateTimeValue(oTime)));
    }
}

TEST_F(AttributeBytesListTranslatorTest, ManagedContextParentMissingFromTheDataEndsUnspecified)
{
    const FeatureId oParent = FeatureId::CreateNewFeature(
        CVString(u"test-abl-managed-parent"), AVTE_LISTOFATTRIBUTES, DM_MODE_DOC_AND_DEVICE,
        E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER, E_NOT_STATUS,
        E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN, E_DEVMODE_SAVE_AND_LOAD,
        E_SAVED_SETTINGS_SAVE_AND_LOAD, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
        E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
        E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY, E_MANAGED_CONTEXT_PARENT,
        E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_UNDEFINED, FEAT_ANY,
        nullptr);
    FeatureIdWithContext oChild(oParent);
    oChild.PushFeature(FeatureId(FEAT_COPIES));

    // Absent from the data: the parent and what it held end unspecified.
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    oSettings.SetIntegerValue(oChild, 3);
    ASSERT_TRUE(oSettings.IsSettingSpecified(Top(oParent)));
    AttributeBytesRawList oOther;
    oOther.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_COPIES), AttributeBytesIntegerValue(1)));
    Translator(oSettings)->ImportSettings(oOther, E_INTERNAL_DATA_CURRENT_VERSION,
                                          E_ACTION_REPLACE);
    EXPECT_FALSE(oSettings.IsSettingSpecified(Top(oParent)));
    EXPECT_FALSE(oSettings.IsSettingSpecified(oChild));

    // Present in the data: it takes the imported state.
    SettingsFixture oSource(false);
    oSource.m_oSettings.SetIntegerValue(oChild, 4);
    const AttributeBytesRawList oWith = Translator(oSource.m_oSettings)->ExportSettings();
    Translator(oSettings)->ImportSettings(oWith, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    EXPECT_TRUE(oSettings.IsSettingSpecified(Top(oParent)));
    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(oChild, u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 4u);
}

TEST_F(AttributeBytesListTranslatorTest, MergeOfOneCollectionIntoOneJoinsThem)
{
    const FeatureIdWithContext oItem0Copies =
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oItem0Name =
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_JOB_NAME)});
    SettingsFixture oSource(false);
    oSource.m_oSettings.SetStringValue(oItem0Name, CVString(u"merged"));
    const AttributeBytesRawList oOne = Translator(oSource.m_oSettings)->ExportSettings();
    oSource.m_oSettings.SetStringValue(
        Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_JOB_NAME)}), CVString(u"second"));
    const AttributeBytesRawList oTwo = Translator(oSource.m_oSettings)->ExportSettings();
    struct Case
    {
        const char* pszCase;
        const AttributeBytesRawList& oList;
        std::uint32_t uItems;
    };
    const Case aCases[] = {{"one into one", oOne, 1}, {"two into one", oTwo, 3}};
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        SettingsFixture oTarget(false);
        oTarget.m_oSettings.SetIntegerValue(oItem0Copies, 2);
        Translator(oTarget.m_oSettings)
            ->ImportSettings(o.oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_MERGE);
        EXPECT_EQ(oTarget.m_oSettings.GetNumberOfListItems(Path({Feat(FEAT_INSERT_SHEET)})),
                  o.uItems);
    }
}
