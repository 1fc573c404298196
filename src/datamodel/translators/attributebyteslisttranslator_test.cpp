/*
 * Drives the translator between settings stores and attribute-bytes lists and checks what arrives.
 * Most tests fill one store, export it to a list and import that list, often into a second fresh
 * store whose values are then read by path. Where a store could not produce the wanted input, the
 * list is built by hand from single items. The fixture's factory joins a filter and a store into a
 * translator for one call, so the state that lasts through a test is in the stores, the lists and
 * the shared policies. One test compares exports with fixed hexadecimal text, so that the stored
 * form cannot drift unnoticed.
 */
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
#include "support/hextext_testsupport.h"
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
#include <string>

using namespace DataModelIds;
using namespace settingstest;
using translatorstest::TestPolicies;

namespace
{

/// A run-time feature of the given kind that takes part in everything.
FeatureId MakeFeature(AttributeValueEnum eSyntax, const char16_t* pszPrefix = u"test-abl")
{
    // One counter serves all prefixes, so each call in the process gets a name of its own, such as
    // "test-abl-feature-0" and then "test-abl-named-feature-1". The number depends on which tests
    // ran before, so no test may spell such a name out; fixed names come from NamedFeature.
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

// The one-step path of a feature at the root of the store, for run-time features, which the tests
// hold as objects and not as FEAT_ constants.
FeatureIdWithContext Top(const FeatureId& oFeature)
{
    return FeatureIdWithContext(oFeature);
}

// Holds the policies that the filters are created from, as a member, so that they stay alive for
// every translator a test makes.
class AttributeBytesListTranslatorTest : public ::testing::Test
{
protected:
    /// A translator of all features: pass-all with `fPassAll`, else the
    /// filter of all features that asks about each path, in mode `iMode`.
    std::unique_ptr<AttributeBytesListTranslator> Translator(Settings& oSettings,
                                                             bool fPassAll = true,
                                                             std::int32_t iMode = 3)
    {
        // The two kinds of filter differ in the context argument alone. A pass-all export has no
        // need of paths, while the other kind has each path put to the filter, so tests that
        // compare the two cover both ways through the export.
        std::unique_ptr<AttributeFilter> po = CreateChannelAttributeFilter(
            m_oPolicies, DM_MODE_DOC_AND_DEVICE, FPE_ALL_FEATURES,
            fPassAll ? IOECONTEXT_INCLUSIVE : IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
        // The mode has to be set here, while the filter is still in hand: the next line moves it
        // into the translator, which owns it from then on and leaves this pointer null.
        po->SetSpecifiedValuesMode(iMode);
        return std::make_unique<AttributeBytesListTranslator>(std::move(po), oSettings);
    }

    /// The list through its stored bytes, as a DEVMODE would carry it.
    static AttributeBytesRawList ThroughBytes(const AttributeBytesRawList& oList)
    {
        // The new list is built from nothing but the byte state of the old one, so anything that
        // lives in the list object and not in its bytes is lost here and shows up in the
        // comparison.
        return AttributeBytesRawList(oList.GetAttributeBytesRawListState());
    }

    TestPolicies m_oPolicies{DM_MODE_DOC_AND_DEVICE};
};

}  // namespace

// Each kind is written to one store, carried as bytes to another and compared three times: by
// value, by its specified state and by exporting the second store again. The last check catches a
// value that reads back as equal but would be stored differently.
TEST_F(AttributeBytesListTranslatorTest, EveryValueKindSurvivesARoundTrip)
{
    // These three kinds are tested on features made at run time, so their items also carry the
    // feature by name and not by number.
    const FeatureId oRange = MakeFeature(AVTE_RANGEOFINTEGER);
    const FeatureId oRangeOfDimension = MakeFeature(AVTE_RANGEOFDIMENSION);
    const FeatureId oBytes = MakeFeature(AVTE_BYTES);
    const Dimension oMm(210.0, Dimension::UNITS_MILLIMETERS);
    const Dimension oMm2(297.5, Dimension::UNITS_MILLIMETERS);
    // Pairs a path with the function that writes it. The same path is later used to look the value
    // up in both stores, so the writer has to put the value under test exactly there.
    struct Case
    {
        const char* pszKind;
        FeatureIdWithContext oPath;
        std::function<void(Settings&, const SettingIdWithContext&)> fnWrite;
    };
    // Several values sit at an edge: 0x80000001 is above the signed 32-bit maximum, the last
    // character of the string takes two UTF-16 units, and the integer range starts below zero.
    // Some writers capture the dimensions by reference, so those must be declared before this
    // table and outlive it.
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
             // The zero in front would cut the value short if it were handled as text, and 0xFF
             // and 0x80 have the high bit set, so a sign extension would show.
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
             // Item 0 is written as well, with another number, so that the list has two
             // collections. The case then looks at item 1 and expects 2; reading 1 there would
             // mean that the items had changed places.
             o.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}), 1);
             o.SetIntegerValue(p, 2);
         }},
    };
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszKind);
        // Each case gets a new pair of stores, so the exported list holds this case's setting and
        // nothing left over from the one before.
        SettingsFixture oSource(false);
        oCase.fnWrite(oSource.m_oSettings, oCase.oPath);
        const AttributeBytesRawList oList =
            ThroughBytes(Translator(oSource.m_oSettings)->ExportSettings());
        // An empty list would make the import below pointless, so the case stops here and the
        // failure points to the export.
        ASSERT_FALSE(oList.IsEmpty());

        SettingsFixture oTarget(false);
        Translator(oTarget.m_oSettings)
            ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        // Both pointers refer to values inside the stores, so they are good only while the stores
        // live and are not changed. They are asserted before use because the comparison
        // dereferences both.
        const AttributeValue* poWritten = oSource.m_oSettings.FindValue(oCase.oPath);
        const AttributeValue* poRead = oTarget.m_oSettings.FindValue(oCase.oPath);
        ASSERT_NE(poWritten, nullptr);
        ASSERT_NE(poRead, nullptr);
        EXPECT_TRUE(poRead->IsEqual(*poWritten)) << poRead->GetAsCpssString().ToUtf8() << " vs "
                                                 << poWritten->GetAsCpssString().ToUtf8();
        // The value alone does not settle the matter: a setting can hold a value and still be
        // unspecified, as the next test shows, so the state is asked for by path.
        EXPECT_TRUE(oTarget.m_oSettings.IsSettingSpecified(oCase.oPath));
        // The store read back exports the same bytes.
        EXPECT_TRUE(Translator(oTarget.m_oSettings)->ExportSettings() == oList);
    }
}

// Exports one store in each mode and judges the list by what an import from it creates. The
// importing translator passes everything, so whatever is absent from the target was left out by
// the export.
TEST_F(AttributeBytesListTranslatorTest, UnspecifiedValuesFollowTheFilterMode)
{
    struct Case
    {
        std::int32_t iMode;
        bool fPlainValue;  // an unspecified top-level value
        bool fCollection;  // an unspecified collection with a specified value
    };
    // Mode 1 drops both settings, mode 2 keeps an unspecified collection for the sake of the
    // specified value in it, and mode 3 keeps the unspecified plain value too.
    const Case aCases[] = {{1, false, false}, {2, false, true}, {3, true, true}};
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.iMode);
        SettingsFixture oSource(false);
        Settings& oSettings = oSource.m_oSettings;
        oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
        // The order matters: writing a value makes the setting specified, so the mark has to be
        // taken away after the write. The value itself stays in the store.
        oSettings.SetIsSpecified(Path({Feat(FEAT_COPIES)}), false);
        oSettings.SetIntegerValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 3);
        // Only the collection is marked; the copies value inside it stays specified, and that is
        // what separates mode 2 from mode 1. It is a different setting from the top-level copies
        // above, since the path is part of its identity.
        oSettings.SetIsSpecified(Path({Feat(FEAT_COVER_FRONT)}), false);
        const AttributeBytesRawList oList = Translator(oSettings, false, o.iMode)->ExportSettings();

        SettingsFixture oTarget(false);
        Translator(oTarget.m_oSettings)
            ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        // The check is for presence and not for the specified state, because in mode 3 the value
        // arrives and is still unspecified.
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
    // From here on the store is no longer empty. Mode 1 has to leave the value out because it is
    // unspecified, so the list is empty for another reason than above.
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
    oSettings.SetIsSpecified(Path({Feat(FEAT_COPIES)}), false);
    EXPECT_TRUE(Translator(oSettings, false, 1)->ExportSettings().IsEmpty());
    // An empty list of values is never written, whatever the mode.
    oSettings.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}), {});
    EXPECT_TRUE(Translator(oSettings, false, 1)->ExportSettings().IsEmpty());
}

// The value goes into the store without trouble; it is the export that refuses it. The exception
// type is checked because callers are promised this one for a value that the list cannot carry.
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
    // The value belongs to this one feature and is found by feature and keyword together, so it
    // has to be created after the feature.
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
    // Equal numbers show that the keyword in the data led back to the value already registered in
    // this process. Had the import made a second run-time value for it, the number would differ.
    EXPECT_EQ(oRead.GetValueEnum(), oValue.GetValueEnum());
}

TEST_F(AttributeBytesListTranslatorTest, UnknownKeywordBecomesARunTimeValue)
{
    // The list is built by hand because a store could supply this keyword only if the value had
    // been created first, and then it would no longer be unknown to the import.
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
    // The new value is recognised by its run-time origin and its keyword. Its number is not
    // compared, since the test has no fixed number to expect for a value made during the import.
    EXPECT_TRUE(oRead.IsDynamicallyGeneratedAttributeId());
    EXPECT_EQ(oRead.GetValueDictionaryEntry().GetKeyword(), CVString(u"test-abl-fresh-sides"));
}

TEST_F(AttributeBytesListTranslatorTest, StoredFeaturesUnderTheirPresentNames)
{
    const auto FEAT_INPUT_TRAY_OLD = FEAT_VDRV_INPUT_TRAY_NO_PARENT_DEPRECATED;
    const auto FEAT_EXCEL_FALLBACK = FEAT_VDRV_DEVICE_EXCEL_FORMID_FALLBACK;
    // The import skips features that the vocabulary lacks, so without this feature the renamed
    // tray would vanish and the checks further down would fail for a reason that is hard to see.
    ASSERT_TRUE(FeatureId::DoesFeatureIdExist(FEAT_INPUT_TRAY_OLD));
    // The tray value is looked up by keyword under the present feature, and its number is then
    // used in both tray items, so the two differ in nothing but their place.
    const ValueId oTray = ValueId(FeatureId(FEAT_INPUT_TRAY), CVString(u"auto"));

    AttributeBytesRawList oInMediaCol;
    oInMediaCol.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_INPUT_TRAY),
                       AttributeBytesOptionValue(AttributeBytesValueId(oTray.GetValueEnum()))));
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_INPUT_TRAY),
                       AttributeBytesOptionValue(AttributeBytesValueId(oTray.GetValueEnum()))));
    // The 1 marks the nested list as a list of attributes. The tray inside it has a parent, so it
    // has to keep its name, while the same item at the top level is renamed.
    oList.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(FEAT_MEDIA_COL),
                                           AttributeBytesListValue(1, oInMediaCol)));
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_JOB_SHEETS), AttributeBytesBooleanValue(true)));
    SettingsFixture oTarget(false);
    Translator(oTarget.m_oSettings)
        ->ImportSettings(oList, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    Settings& oSettings = oTarget.m_oSettings;
    // Three lookups pin the rule down: nothing under the present name at the top, the value under
    // the old name instead, and the nested tray untouched. Renaming by feature alone, without
    // regard to the path, would fail the third.
    EXPECT_EQ(oSettings.FindValue(Path({Feat(FEAT_INPUT_TRAY)})), nullptr);
    EXPECT_NE(oSettings.FindValue(Path({Feat(FEAT_INPUT_TRAY_OLD)})), nullptr);
    EXPECT_NE(oSettings.FindValue(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_INPUT_TRAY)})), nullptr);
    bool f = false;
    EXPECT_EQ(oSettings.GetBooleanValue(Path({Feat(FEAT_EXCEL_FALLBACK)}), f), SETTING_SPECIFIED);
    EXPECT_TRUE(f);
}

TEST_F(AttributeBytesListTranslatorTest, UnknownFeaturesAreSkippedWithEverythingBelow)
{
    // The nested copies value is 9 and the top-level one is 4. If the import stepped into the
    // unknown collection and put its contents at the root, the 9 or an extra attribute would give
    // it away.
    AttributeBytesRawList oInner;
    oInner.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_COPIES), AttributeBytesIntegerValue(9)));
    AttributeBytesRawList oList;
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(0x7FFFFF00), AttributeBytesListValue(1, oInner)));
    // This item stands after the unknown one on purpose: it shows that skipping ends with the
    // unknown item and that the import goes on with the next.
    oList.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_COPIES), AttributeBytesIntegerValue(4)));
    SettingsFixture oTarget(false);
    Translator(oTarget.m_oSettings)
        ->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    std::uint32_t u = 0;
    EXPECT_EQ(oTarget.m_oSettings.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 4u);
    // The count proves that nothing was created for the unknown feature, which the test could not
    // ask for by path.
    EXPECT_EQ(oTarget.m_oSettings.GetRootListOfAttributes().GetNumberOfAttributes(), 1u);
}

TEST_F(AttributeBytesListTranslatorTest, DamagedListsAreRefusedBeforeTheStoreChanges)
{
    SettingsFixture oSource(false);
    // The source has a nested list and a string, so the cuts fall inside inner items and inside
    // text as well as between top-level items.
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
        // The source has no top-level copies, so a replace that got under way would unspecify this
        // 7. That makes it a marker: if it is still specified and still 7 after a throw, the
        // import had not begun to change the setting.
        oTarget.m_oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 7);
        // Both the reading of the cut bytes and the import are inside the block, because either
        // may refuse them. A cut that is accepted is not checked further, and an exception of
        // another type leaves the loop and fails the test.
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
    // The two tests that count notifications use the fixture's default argument, while the other
    // tests pass false.
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
    oSettings.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}), {ValueId(VAL_FINISHING_3)});
    // The writes above would be counted too, so the record is emptied just before the import; the
    // counts below then belong to the import alone.
    oFixture.Delivered().Clear();
    Translator(oSettings)->ImportSettings(AttributeBytesRawList(), E_INTERNAL_DATA_CURRENT_VERSION,
                                          E_ACTION_REPLACE);
    // The two kinds end differently: the plain value loses its specified state, and the list of
    // values loses its items.
    EXPECT_FALSE(oSettings.IsSettingSpecified(Path({Feat(FEAT_COPIES)})));
    EXPECT_EQ(oSettings.GetNumberOfListItems(Path({Feat(FEAT_FINISHINGS)})), 0u);
    RecordingObserver& oObserver = oFixture.Delivered();
    // Exactly one notification for each setting is expected, so both a silent change and a
    // repeated report fail.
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
    // After the export one of the two settings is changed, 2 to 5, so the import meets one equal
    // and one different value in the same run.
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 5);
    oFixture.Delivered().Clear();
    Translator(oSettings)->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    RecordingObserver& oObserver = oFixture.Delivered();
    // A replace has to tell equal values from changed ones before it reports: the job name is x
    // before and after, so it gives no notification, while copies going from 5 back to 2 gives
    // one.
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_JOB_NAME)})), 0u);
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_COPIES)})), 1u);
    // Silence alone could also mean that the setting had been dropped without a report, so its
    // specified state is checked as well.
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
    // Replace drops the old item and takes the new one, which leaves 1. Add appends without
    // comparing, 1 + 1 = 2. Merge finds that the incoming item equals the present one and keeps 1.
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(AttributeTranslator::GetDebugDisplayString(o.eAction).ToUtf8());
        // The import changes the list that it is measured on, so each action starts from a new
        // store with a single item.
        SettingsFixture oFixture(false);
        Settings& oSettings = oFixture.m_oSettings;
        oSettings.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}), {ValueId(VAL_FINISHING_3)});
        const AttributeBytesRawList oList = Translator(oSettings)->ExportSettings();
        Translator(oSettings)->ImportSettings(oList, E_INTERNAL_DATA_CURRENT_VERSION, o.eAction);
        EXPECT_EQ(oSettings.GetNumberOfListItems(Path({Feat(FEAT_FINISHINGS)})), o.uItems);
    }
}

// The function is overloaded on the two enum types, so the cast in each call also picks the
// overload. The numbers 4 and 7 have no name in their enum and have to give the fallback text.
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
    // The expected time is a copy that differs from the stored one only in its time zone offset.
    // The setter can refuse, so its result is asserted before the copy is relied on.
    UtcTime oExpected = oTime;
    ASSERT_TRUE(oExpected.SetOriginalTimeZoneOffset(120));
    const AttributeBytes oZoneItem(AttributeBytesFeatureId(oZone.GetFeatureEnum()),
                                   AttributeBytesIntegerValue(120));
    const AttributeBytes oTimeItem{AttributeBytesFeatureId(FEAT_CREATION_TIME),
                                   AttributeBytesDateTimeValue(oTime)};
    // With the zone first, the offset is known when the date-time is read. With the date-time
    // first, the offset comes later and still has to reach the value already read. The result must
    // not depend on the order of the items.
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
        // Shows that the comparison takes the offset into account; without this line, the check
        // above could pass even if the zone had been ignored.
        EXPECT_FALSE(poRead->IsEqual(DateTimeValue(oTime)));
    }
}

TEST_F(AttributeBytesListTranslatorTest, ManagedContextParentMissingFromTheDataEndsUnspecified)
{
    // Unlike the features from the helper functions, this one is a list of attributes marked as a
    // managed context parent, which is the property under test.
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
    // Writing the child also creates its parent as specified. This is asserted first, because
    // otherwise the parent could be found unspecified after the import without the import having
    // done anything.
    ASSERT_TRUE(oSettings.IsSettingSpecified(Top(oParent)));
    // The data holds an unrelated setting, so the parent is missing from a list that does have
    // contents; an empty source is covered by a test of its own.
    AttributeBytesRawList oOther;
    oOther.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(FEAT_COPIES), AttributeBytesIntegerValue(1)));
    Translator(oSettings)->ImportSettings(oOther, E_INTERNAL_DATA_CURRENT_VERSION,
                                          E_ACTION_REPLACE);
    EXPECT_FALSE(oSettings.IsSettingSpecified(Top(oParent)));
    EXPECT_FALSE(oSettings.IsSettingSpecified(oChild));

    // Present in the data: it takes the imported state.
    SettingsFixture oSource(false);
    // The data comes from a second store, but it goes into the first one, whose parent was left
    // unspecified by the import above. So this step shows that the state is also turned back on,
    // and the 4 is told apart from the earlier 3.
    oSource.m_oSettings.SetIntegerValue(oChild, 4);
    const AttributeBytesRawList oWith = Translator(oSource.m_oSettings)->ExportSettings();
    Translator(oSettings)->ImportSettings(oWith, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    EXPECT_TRUE(oSettings.IsSettingSpecified(Top(oParent)));
    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(oChild, u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 4u);

    // Data that gives the parent a value of another kind replaces the list
    // the import had kept to unspecify: the import goes on without it.
    AttributeBytesRawList oOtherKind;
    // An integer for a feature that holds a list. The store still has the specified parent from
    // the step before, so the import has a list in hand when this item takes its place.
    oOtherKind.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(oParent.GetFeatureEnum()),
                                                AttributeBytesIntegerValue(7)));
    Translator(oSettings)->ImportSettings(oOtherKind, E_INTERNAL_DATA_CURRENT_VERSION,
                                          E_ACTION_REPLACE);
    // Three outcomes are accepted: no value, a value of another kind, or an unspecified list. The
    // null test has to come first, since the other two dereference the pointer.
    const AttributeValue* poNow = oSettings.FindValue(Top(oParent));
    EXPECT_TRUE(poNow == nullptr || poNow->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES ||
                !poNow->IsSpecified());
}

TEST_F(AttributeBytesListTranslatorTest, MergeOfOneCollectionIntoOneJoinsThem)
{
    // The two paths name different attributes of the same item, one written in the target and one
    // in the source, so the collections can be joined without a conflict.
    const FeatureIdWithContext oItem0Copies =
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oItem0Name =
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_JOB_NAME)});
    SettingsFixture oSource(false);
    oSource.m_oSettings.SetStringValue(oItem0Name, CVString(u"merged"));
    // This export has to be taken before the second item is written below, because it stands for
    // the source with a single collection.
    const AttributeBytesRawList oOne = Translator(oSource.m_oSettings)->ExportSettings();
    oSource.m_oSettings.SetStringValue(
        Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_JOB_NAME)}), CVString(u"second"));
    const AttributeBytesRawList oTwo = Translator(oSource.m_oSettings)->ExportSettings();
    struct Case
    {
        const char* pszCase;
        // A reference, so both lists have to outlive the table of cases.
        const AttributeBytesRawList& oList;
        std::uint32_t uItems;
    };
    // Only one collection meeting one collection is joined into a single item. With two in the
    // source they are all kept beside the one in the target, 1 + 2 = 3.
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

namespace
{

/// A run-time feature of the given kind under a fixed name, made once, so
/// that its stored name is the same in every run.
FeatureId NamedFeature(AttributeValueEnum eSyntax, const char16_t* pszName)
{
    // An existing feature is returned as it is, without a look at the requested kind, so a given
    // name must be used with one kind throughout.
    if (FeatureId::DoesFeatureIdExist(CVString(pszName)))
        return FeatureId(CVString(pszName));
    return FeatureId::CreateNewFeature(
        CVString(pszName), eSyntax, DM_MODE_DOC_AND_DEVICE, E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED,
        E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER, E_NOT_STATUS, E_VPIF_NO_PARTICIPATION,
        E_NOT_CODE_DRIVEN, E_DEVMODE_SAVE_AND_LOAD, E_SAVED_SETTINGS_SAVE_AND_LOAD,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY,
        E_NOT_A_PARENT, E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_UNDEFINED,
        FEAT_ANY, nullptr);
}

// Like NamedFeature, looks the value up first, so that asking twice gives the same value. The
// lookup is by feature and keyword, so one keyword may serve several features.
ValueId NamedValue(const FeatureId& oFeature, const char16_t* pszKeyword)
{
    if (ValueId::DoesValueIdExist(oFeature, CVString(pszKeyword)))
        return ValueId(oFeature, CVString(pszKeyword));
    return ValueId::CreateNewValue(oFeature, CVString(pszKeyword), VAL_UNSPECIFIED);
}

}  // namespace

// Saved settings and DEVMODEs hold these bytes: the export must write the
// same ones for the same store, value kind by value kind, nested lists and
// unspecified values included, through the pass-all filter and through a
// filter that asks about each path in each mode. A run-time feature's place
// in a list follows its number, which depends on what the process made
// before, so each stands in a store of its own.
TEST_F(AttributeBytesListTranslatorTest, ExportWritesTheBytesThatStoredStatesHold)
{
    // The media key gets a value made at run time, so that a value stored by keyword is covered
    // inside a nested list too.
    const ValueId oMediaKey = NamedValue(FeatureId(FEAT_MEDIA_KEY), u"test-abl-stored-media-key");
    const Dimension oMm(210.0, Dimension::UNITS_MILLIMETERS);
    const Dimension oMm2(297.5, Dimension::UNITS_MILLIMETERS);

    SettingsFixture oSource(false);
    Settings& o = oSource.m_oSettings;
    o.SetOptionValue(Path({Feat(FEAT_SIDES)}), ValueId(VAL_ONE_SIDED));
    o.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 0x80000001u);
    o.SetDimensionValue(Path({Feat(FEAT_X_DIMENSION)}), oMm);
    o.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), CVString(u"R\u00e9sum\u00e9 \U0001F600"));
    o.SetBooleanValue(Path({Feat(FEAT_COLOR_SUPPORTED)}), true);
    // A plain unspecified value, which only mode 3 may write.
    o.SetIsSpecified(Path({Feat(FEAT_COLOR_SUPPORTED)}), false);
    o.SetResolutionValue(Path({Feat(FEAT_RESOLUTION)}), 600, 1200, 3);
    o.SetDateTimeValue(Path({Feat(FEAT_CREATION_TIME)}),
                       UtcTime(CVString(u"2026-03-04T05:06:07Z")));
    o.SetListOfOptionValues(Path({Feat(FEAT_FINISHINGS)}), {ValueId(VAL_FINISHING_3)});
    // A collection that is not specified around a value that is.
    o.SetIntegerValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 3);
    o.SetIsSpecified(Path({Feat(FEAT_COVER_FRONT)}), false);
    o.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}), 1);
    o.SetStringValue(Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_JOB_NAME)}),
                     CVString(u"second"));
    // An unspecified value in the second collection of a list, so the modes are also told apart
    // two levels down.
    o.SetIsSpecified(Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_JOB_NAME)}), false);
    o.SetOptionValue(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}), oMediaKey);

    // The filter that passes everything writes what the one that asks about
    // each path writes, mode by mode.
    static constexpr const char* s_pszMode1 =
        "4142524c02900000000b0000100000004142524c06000000000200046a18000002c80000"
        "000b00001f0000004142524c06000000000b00010f0000004142524c022b000000030001"
        "000000022e0000000200042c150000024e000000040009005200e900730075006d00e900"
        "20003dd800de025e0000000900b004000058020000030002d20000000b00014000000041"
        "42524c02a3000000020005190074006500730074002d00610062006c002d00730074006f"
        "007200650064002d006d0065006400690061002d006b0065007900022b00000003000100"
        "008002ac00000008005034030002440300000c00bfbda76900000000";
    // The unspecified cover collection separates this text from the one for mode 1, as it comes
    // along here because of the specified value in it. If a change to the code alters any of these
    // texts, the bytes written for unchanged settings have changed.
    static constexpr const char* s_pszMode2 =
        "4142524c02900000000b0000100000004142524c06000000000200046a18000002c80000"
        "000b00001f0000004142524c06000000000b00010f0000004142524c022b000000030001"
        "000000022e0000000200042c150000024e000000040009005200e900730075006d00e900"
        "20003dd800de025e0000000900b004000058020000030002d20000000b00014000000041"
        "42524c02a3000000020005190074006500730074002d00610062006c002d00730074006f"
        "007200650064002d006d0065006400690061002d006b0065007900022b00000003000100"
        "008002ac00000008005034030002440300000c00bfbda7690000000002c50000000b0101"
        "0f0000004142524c022b000000030003000000";
    // This mode also keeps the unspecified values, so the Boolean and the job name in the second
    // inserted sheet take part.
    static constexpr const char* s_pszMode3 =
        "4142524c02900000000b0000100000004142524c06000000000200046a18000002c80000"
        "000b0000440000004142524c06000000000b00010f0000004142524c022b000000030001"
        "00000006010000000b0001190000004142524c024e000000040106007300650063006f00"
        "6e006400022e0000000200042c150000024e000000040009005200e900730075006d00e9"
        "0020003dd800de025e0000000900b004000058020000030002d20000000b000140000000"
        "4142524c02a3000000020005190074006500730074002d00610062006c002d0073007400"
        "6f007200650064002d006d0065006400690061002d006b0065007900022b000000030001"
        "00008002f700000005010102ac00000008005034030002440300000c00bfbda769000000"
        "0002c50000000b01010f0000004142524c022b000000030003000000";
    struct Case
    {
        bool fPassAll;
        std::int32_t iMode;
        const char* pszBytes;
    };
    // For modes 1 and 3 the same text is expected from both filters. The pass-all export works
    // without building paths, so this guards against the short way and the long way drifting
    // apart.
    const Case aCases[] = {
        {true, 3, s_pszMode3},  {true, 1, s_pszMode1},  {false, 1, s_pszMode1},
        {false, 2, s_pszMode2}, {false, 3, s_pszMode3},
    };
    // One store serves all the exports. That works because exporting leaves the store unchanged,
    // so the order of the cases has no influence.
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "pass-all " << oCase.fPassAll << " mode " << oCase.iMode);
        EXPECT_EQ(hextext::HexText(Translator(o, oCase.fPassAll, oCase.iMode)
                                       ->ExportSettings()
                                       .GetAttributeBytesRawListState()),
                  oCase.pszBytes);
    }

    // The feature and its keyword are made before the table because the last writer captures both
    // by reference; the value also needs its feature to exist first.
    const FeatureId oNamed = NamedFeature(AVTE_OPTION, u"test-abl-stored-named");
    const ValueId oKeyword = NamedValue(oNamed, u"test-abl-stored-keyword");
    // No path is kept here, since each writer names its own feature and only the bytes of the
    // whole export are compared.
    struct RunTimeCase
    {
        const char* pszKind;
        std::function<void(Settings&)> fnWrite;
        const char* pszBytes;
    };
    const RunTimeCase aRunTime[] = {
        {"range of integer",
         [](Settings& oStore) {
             oStore.SetRangeValue(Top(NamedFeature(AVTE_RANGEOFINTEGER, u"test-abl-stored-range")),
                                  -5, 7);
         },

         "4142524c03150074006500730074002d00610062006c002d00730074006f007200650064"
         "002d00720061006e00670065000600fbffffff07000000"},
        {"range of dimension",
         [&](Settings& oStore)
         {
             oStore.SetRangeOfDimensionValue(
                 Top(NamedFeature(AVTE_RANGEOFDIMENSION, u"test-abl-stored-range-of-dimension")),
                 oMm, oMm2);
         },

         "4142524c03220074006500730074002d00610062006c002d00730074006f007200650064"
         "002d00720061006e00670065002d006f0066002d00640069006d0065006e00730069006f"
         "006e000700503403001c8a0400"},
        {"bytes",
         [](Settings& oStore)
         {
             const BYTE ab[] = {0, 1, 0xFF, 0x80};
             oStore.SetValue(Top(NamedFeature(AVTE_BYTES, u"test-abl-stored-bytes")),
                             std::make_unique<BytesValue>(ByteBuffer(ab, 4)));
         },

         "4142524c03150074006500730074002d00610062006c002d00730074006f007200650064"
         "002d00620079007400650073000a00040000000001ff80"},
        {"run-time value", [&](Settings& oStore) { oStore.SetOptionValue(Top(oNamed), oKeyword); },

         "4142524c03150074006500730074002d00610062006c002d00730074006f007200650064"
         "002d006e0061006d0065006400020005170074006500730074002d00610062006c002d00"
         "730074006f007200650064002d006b006500790077006f0072006400"},
    };
    for (const RunTimeCase& oCase : aRunTime)
    {
        SCOPED_TRACE(oCase.pszKind);
        // With a single setting in the store, the order of features cannot affect the bytes,
        // whatever numbers the run-time features were given in this process.
        SettingsFixture oStore(false);
        oCase.fnWrite(oStore.m_oSettings);
        EXPECT_EQ(
            hextext::HexText(
                Translator(oStore.m_oSettings)->ExportSettings().GetAttributeBytesRawListState()),
            oCase.pszBytes);
    }
}

TEST(AttributeBytesListTranslatorDeprecatedValuesTest, EveryValueIsItsOwnReplacement)
{
    // The sample has zero, ordinary numbers, a negative one and both ends of the 32-bit range, so
    // a special case for the sign or the limits would be noticed.
    for (const std::int32_t i : {0, 1, 4711, -1, INT32_MAX, INT32_MIN})
        EXPECT_EQ(AttributeBytesListTranslator::ConvertDeprecatedValueEnumToReplacementEnum(i), i);
}
