// The watermark feature's constraints as the user meets them: which controls
// are disabled for which selection, and which job settings take a watermark
// away, each row read against the table of the feature's constraint rows.
#include "complugins/watermark/watermarktypecondition.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace DataModelIds;

// The vocabulary's features and values that the constraint rows name.
constexpr int kWatermark = 155;       // vdrv-watermark
constexpr int kDrawMode = 156;        // vdrv-watermark-drawmode
constexpr int kPdl = 231;             // vdrv-driver-pdl
constexpr int kPageLayout = 215;      // vdrv-page-layout
constexpr int kBooklet = 216;         // vdrv-booklet
// This id and the next are among the four button features that AddWatermarkConstraints registers
// itself, so JobSource does not list them.
constexpr int kSelectNew = 2011;      // vdrv-priv-ui-select-watermark-new
constexpr int kSelectEdit = 2012;     // vdrv-priv-ui-select-watermark-edit
constexpr int kAngle = 2305;          // vdrv-priv-ui-watermark-angle
constexpr int kPreview = 2246;        // vdrv-priv-ui-watermark-preview
constexpr int kPreviewSwitch = 2280;  // vdrv-priv-ui-wm
constexpr int kPdlPclXl = 7360;       // pdl-pclxl
constexpr int kPdlPostScript = 7363;  // pdl-ps
constexpr int kPdlXps = 7364;         // pdl-xps
constexpr int kOneUp = 7240;          // 1-up
constexpr int kTwoUp = 7241;          // 2-up

using featurepath::Path;

ValueId Value(int i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

// The address of a static gives a handle that is not null and stays the same for the whole
// process. It stands for no real printer, which is why FeatureWithCapability answers the
// capability query itself.
HANDLE FakePrinter()
{
    static int s_iPrinter = 0;
    return &s_iPrinter;
}

/// A printer with a PDL, page layout, booklet and the watermark controls.
class JobSource final : public DataSource
{
public:
    // The PDL given here becomes the default setting, so a test starts on that PDL without having
    // to select it first.
    explicit JobSource(int iPdl) : m_iPdl(iPdl) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (int i : {kPdl, kPageLayout, kBooklet, kAngle, kPreview, kPreviewSwitch})
            oRoot.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        std::vector<ValueId> voPdl;
        for (int i : {kPdlPclXl, kPdlPostScript, kPdlXps})
            voPdl.emplace_back(static_cast<tagValueEnum>(i));
        // All three PDLs are offered whichever one is the default, so the builds of the different
        // test rows differ in the setting and not in the choices.
        oCaps.AddOptionsCapability(Path(kPdl), voPdl, false);
        oCaps.AddOptionsCapability(Path(kPageLayout), {Value(kOneUp), Value(kTwoUp)}, false);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(Path(kPdl), Value(m_iPdl));
        oDefaults.SetOptionValue(Path(kPageLayout), Value(kOneUp));
        // Booklet and the preview switch start off. The tests rely on this: a constraint triggered
        // by either of them can act only after the test has turned it on.
        oDefaults.SetBooleanValue(Path(kBooklet), false);
        oDefaults.SetBooleanValue(Path(kPreviewSwitch), false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    int m_iPdl;
};

/// A feature over a driver with the given capability bits.
class FeatureWithCapability final : public WatermarkVerticalFeature
{
public:
    explicit FeatureWithCapability(std::uint64_t ull) : m_ull(ull) {}

protected:
    // AddWatermarkConstraints stores what this virtual call returns, so the bits given to the
    // constructor decide directly whether the PDL rows are built. The base version would ask the
    // driver behind the handle.
    std::uint64_t ReadDriverCapability() const override { return m_ull; }

private:
    std::uint64_t m_ull;
};

// The section numbers double as the keywords the tests pass to Watermark(): u"3" is the entry with
// a Text and so of the text type, u"7" the one with a BmpFile and so of the bitmap type.
const std::string kEntries =
    "[General]\r\nVersion=1\r\nNextID=20\r\n"
    "[3]\r\nName=Confidential\r\nVersion=4\r\nText=CONFIDENTIAL\r\n"
    "[7]\r\nName=Logo\r\nVersion=4\r\nBmpFile=C:\\logo.bmp\r\nScale=100\r\n";

// The model works on raw pointers to the job source and the feature. It is declared after them so
// that it is destroyed first, and Build and TearDown reset it explicitly for the same reason.
class WatermarkConstraintsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Answers every text id with a made-up string such as "text 12", so the tests need no text
        // resources. The source is set for this thread only, and TearDown removes it after the
        // model is gone.
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId)
            { return CVString::Format(u"text %d", static_cast<int>(uiId)); });
    }
    void TearDown() override
    {
        m_poModel.reset();
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }
    // May be called repeatedly within a test, and each call starts from a fresh model. The old
    // model goes before the sources it points to are replaced, and the store is written before the
    // feature is given its path. The reference returned is dead after the next call. The default
    // arguments, capability 0 with the constraints on, give a feature that has the PDL rows.
    WatermarkVerticalFeature& Build(int iPdl = kPdlPclXl, std::uint64_t ullCapability = 0,
                                    bool fConstraints = true, const std::string& sStore = kEntries)
    {
        m_poModel.reset();
        watermarktest::WriteRaw(m_sStore, sStore);
        m_poJob = std::make_unique<JobSource>(iPdl);
        m_poFeature = std::make_unique<FeatureWithCapability>(ullCapability);
        m_poFeature->Initialize(FakePrinter(), fConstraints);
        m_poFeature->SetWatermarkIniPath(m_sStore);
        m_poModel = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                       nullptr, false, false);
        // The vector passes bare pointers; ownership stays with the fixture's members, which
        // therefore have to outlive the model.
        std::vector<DataSource*> vpo = {m_poJob.get(), m_poFeature.get()};
        m_poModel->PopulateFromSourceData(vpo, false);
        return *m_poFeature;
    }
    FeatureServices& Services() { return m_poModel->GetFeatureServices(); }
    // A feature without an interpreted state reads as not disabled, so a false result does not by
    // itself show that the feature exists.
    bool IsDisabled(int iFeature)
    {
        const SharedPtr<InterpretedState> po =
            m_poModel->GetStateInfoManagerPtr()->GetFeatureInterpretedState(Path(iFeature));
        return po.Get() != nullptr && po->IsDisabled();
    }
    ValueId Watermark(const char16_t* pszKeyword)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(kWatermark)),
                                                 CVString(pszKeyword));
    }
    // Reads the setting as it stands after the constraints have acted. A choice that was refused
    // or taken away shows up as a value other than the one the test set.
    tagValueEnum Current(int iFeature)
    {
        return Services().GetOptionFeature(Path(iFeature))->GetValue().GetValueEnum();
    }

    CVString m_sStore = watermarktest::FreshStorePath();
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    std::unique_ptr<JobSource> m_poJob;
    std::unique_ptr<WatermarkVerticalFeature> m_poFeature;
    std::unique_ptr<DataModelManager> m_poModel;
};

// Rows 20 to 30 exist only with the constraints flag and a capability
// without bit 0x80000 and 0x400. Where they exist, a PDL other than
// PostScript disables the watermark itself (row 26) and keeps "new" disabled
// once a watermark is chosen (rows 22, 23 and 27); without them only rows 1
// to 19 act, which disable "new" for "none" alone. On PostScript the rows
// exist but their triggers do not hold.
TEST_F(WatermarkConstraintsTest, ThePdlRowsNeedTheFlagAndNeitherCapabilityBit)
{
    struct Row
    {
        int iPdl;
        std::uint64_t ullCapability;
        bool fConstraints;
        bool fPdlRowsAct;
    };
    // The capabilities cover each blocking bit alone, 0x80000 together with a bit that does not
    // matter (0x80040), and 0x200, which is not tested and leaves the rows in place. PostScript
    // expects false with the flag on as well as off.
    for (const Row& r : {Row{kPdlPclXl, 0, true, true}, Row{kPdlPclXl, 0x400, true, false},
                         Row{kPdlPclXl, 0x80000, true, false}, Row{kPdlPclXl, 0x80040, true, false},
                         Row{kPdlPclXl, 0x200, true, true}, Row{kPdlPclXl, 0, false, false},
                         Row{kPdlPostScript, 0, true, false}, Row{kPdlPostScript, 0, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "PDL " << r.iPdl << ", capability " << std::hex
                                        << r.ullCapability << ", constraints " << r.fConstraints);
        Build(r.iPdl, r.ullCapability, r.fConstraints);
        EXPECT_EQ(IsDisabled(kWatermark), r.fPdlRowsAct);
        EXPECT_TRUE(IsDisabled(kSelectNew)) << "row 1: none is selected";
        // Choosing entry 3 ends the trigger of row 1, so whatever still disables "new" afterwards
        // comes from the PDL rows. That is why the next check expects fPdlRowsAct, although the
        // same control was disabled in every case before.
        Services().GetOptionFeature(Path(kWatermark))->SetValue(Watermark(u"3"));
        EXPECT_EQ(IsDisabled(kSelectNew), r.fPdlRowsAct);
        EXPECT_FALSE(IsDisabled(kSelectEdit)) << "rows 3 and 4 hold only for none and custom";
    }
}

TEST_F(WatermarkConstraintsTest, NoneSelectedDisablesTheWatermarkControls)
{
    // On PostScript the PDL rows are present but do not hold, so the disabled controls seen here
    // come from the selection of none and from the preview switch.
    Build(kPdlPostScript);
    EXPECT_TRUE(IsDisabled(kDrawMode));
    EXPECT_TRUE(IsDisabled(kAngle));
    EXPECT_TRUE(IsDisabled(kSelectNew));
    EXPECT_TRUE(IsDisabled(kPreview)) << "none is chosen, the switch is off";
    Services().GetOptionFeature(Path(kWatermark))->SetValue(Watermark(u"3"));
    EXPECT_FALSE(IsDisabled(kDrawMode));
    EXPECT_FALSE(IsDisabled(kAngle));
    EXPECT_FALSE(IsDisabled(kSelectEdit));
    // The preview is disabled while none is chosen or while its switch is
    // on: either suffices.
    EXPECT_FALSE(IsDisabled(kPreview));
    // From here the test walks through the combinations of the two conditions: switch alone, both,
    // none alone, neither. If the row were built as a conjunction, the first and third would leave
    // the preview enabled. The last step shows that the control comes back once both conditions
    // are gone.
    Services().GetBooleanFeature(Path(kPreviewSwitch))->SetValue(true);
    EXPECT_TRUE(IsDisabled(kPreview)) << "the switch alone";
    Services().GetOptionFeature(Path(kWatermark))->SetValue(m_poFeature->GetNoneValue());
    EXPECT_TRUE(IsDisabled(kPreview)) << "both";
    Services().GetBooleanFeature(Path(kPreviewSwitch))->SetValue(false);
    EXPECT_TRUE(IsDisabled(kPreview)) << "none alone";
    Services().GetOptionFeature(Path(kWatermark))->SetValue(Watermark(u"3"));
    EXPECT_FALSE(IsDisabled(kPreview)) << "neither";
}

TEST_F(WatermarkConstraintsTest, BookletOrALayoutOnAnotherPdlForcesNone)
{
    struct Row
    {
        int iPdl;
        int iFeature;  // booklet on, or 2-up
        bool fNone;
    };
    for (const Row& r :
         {Row{kPdlPclXl, kBooklet, true}, Row{kPdlPclXl, kPageLayout, true},
          Row{kPdlPostScript, kBooklet, false}, Row{kPdlPostScript, kPageLayout, false}})
    {
        // Packs both ids into one number for the failure message: 7360 * 1000 + 216 gives 7360216,
        // which is PCL XL with booklet, and 7360215 is PCL XL with the page layout.
        SCOPED_TRACE(r.iPdl * 1000 + r.iFeature);
        WatermarkVerticalFeature& o = Build(r.iPdl);
        Services().GetOptionFeature(Path(kWatermark))->SetValue(Watermark(u"3"));
        // Makes sure the watermark was really taken before the job setting changes. Otherwise a
        // row that expects none would pass even if entry 3 had never been selected.
        ASSERT_EQ(Current(kWatermark), Watermark(u"3").GetValueEnum());
        if (r.iFeature == kBooklet)
            Services().GetBooleanFeature(Path(kBooklet))->SetValue(true);
        else
            Services().GetOptionFeature(Path(kPageLayout))->SetValue(Value(kTwoUp));
        EXPECT_EQ(Current(kWatermark) == o.GetNoneValue().GetValueEnum(), r.fNone);
    }
}

TEST_F(WatermarkConstraintsTest, TheTypeConditionsSetsAreTheStoresWatermarksOfTheirType)
{
    WatermarkVerticalFeature& o = Build(kPdlXps);
    const tagValueEnum eText = Watermark(u"3").GetValueEnum();
    const tagValueEnum eBitmap = Watermark(u"7").GetValueEnum();
    struct Row
    {
        int iType;
        tagComparisonEnum eComparison;
        std::vector<tagValueEnum> veIn;
        std::vector<tagValueEnum> veOut;
    };
    const tagValueEnum eNone = o.GetNoneValue().GetValueEnum();
    const tagValueEnum eCustom = o.GetCustomValue().GetValueEnum();
    // The custom value counts as text, and none belongs to neither type but is still part of
    // "any". The unspecified value follows the comparison and not the type: with default options
    // it is in the set for NOT_EQUAL_TO and out of it for EQUAL_TO.
    for (const Row& r : {Row{WatermarkTypeCondition::TYPE_BITMAP,
                             NOT_EQUAL_TO,
                             {eBitmap, VAL_UNSPECIFIED},
                             {eText, eNone, eCustom}},
                         Row{WatermarkTypeCondition::TYPE_TEXT,
                             EQUAL_TO,
                             {eText, eCustom},
                             {eBitmap, eNone, VAL_UNSPECIFIED}},
                         Row{WatermarkTypeCondition::TYPE_ANY,
                             EQUAL_TO,
                             {eText, eBitmap, eCustom, eNone},
                             {VAL_UNSPECIFIED}}})
    {
        SCOPED_TRACE(r.iType);
        WatermarkTypeCondition oCondition(
            ConstrainableFeature(static_cast<tagFeatureEnum>(kWatermark)), r.eComparison, r.iType,
            o, ConditionOptions());
        // Calls the owner directly, as Specialize would, so the set can be inspected without a
        // constraint definition around the condition.
        o.OnTypeConditionSpecialized(oCondition);
        ASSERT_NE(oCondition.GetValSet().Get(), nullptr);
        for (tagValueEnum e : r.veIn)
            EXPECT_TRUE(oCondition.GetValSet()->Contains(e)) << e;
        for (tagValueEnum e : r.veOut)
            EXPECT_FALSE(oCondition.GetValSet()->Contains(e)) << e;
    }
}

TEST_F(WatermarkConstraintsTest, AStoreWithoutBitmapsGivesTheBitmapConditionAtMostUnspecified)
{
    WatermarkVerticalFeature& o =
        Build(kPdlXps, 0, true,
              "[General]\r\nNextID=5\r\n[3]\r\nName=Confidential\r\nVersion=4\r\nText=C\r\n");
    WatermarkTypeCondition oCondition(ConstrainableFeature(static_cast<tagFeatureEnum>(kWatermark)),
                                      NOT_EQUAL_TO, WatermarkTypeCondition::TYPE_BITMAP, o,
                                      ConditionOptions());
    o.OnTypeConditionSpecialized(oCondition);
    // With no bitmap entry in the store, VAL_UNSPECIFIED is the one value that may still be in the
    // set, hence the limit of 1.
    EXPECT_LE(oCondition.GetValSet()->GetSize(), 1u);
    // A bitmap added later reaches the condition's shared set.
    watermarktest::WriteRaw(m_sStore, kEntries);
    // Rewriting the file changes nothing until the feature reads it again. The condition is not
    // specialized a second time, so it can see entry 7 only because the refresh refills the very
    // set it already holds.
    o.UpdateWatermarkList(false, true, false);
    EXPECT_TRUE(oCondition.GetValSet()->Contains(Watermark(u"7")));
}

TEST_F(WatermarkConstraintsTest, ABitmapChosenAfterBookletTurnsBookletOffOnXps)
{
    // Without the PDL rows, which forbid any watermark with booklet. A bitmap
    // is refused while booklet is on and on any PDL but XPS: on XPS the later
    // choice wins and booklet goes off; on PostScript the bitmap is refused
    // whatever booklet does.
    struct Row
    {
        int iPdl;
        bool fBitmap;
    };
    for (const Row& r : {Row{kPdlPostScript, false}, Row{kPdlXps, true}})
    {
        SCOPED_TRACE(r.iPdl);
        // The last argument switches the constraints flag off. The PDL rows are then not built,
        // and the two bitmap definitions of AddTypeConstraint remain to decide the outcome.
        Build(r.iPdl, 0, false);
        Services().GetBooleanFeature(Path(kBooklet))->SetValue(true);
        Services().GetOptionFeature(Path(kWatermark))->SetValue(Watermark(u"7"));
        // Starts as true so that the check for false below can pass only if GetValue really wrote
        // the setting.
        bool fBooklet = true;
        Services()
            .GetBooleanFeature(Path(kBooklet))
            ->GetValue(fBooklet, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        EXPECT_EQ(Current(kWatermark) == Watermark(u"7").GetValueEnum(), r.fBitmap);
        // Booklet is checked only where the bitmap was accepted. On PostScript the PDL trigger
        // alone refuses the bitmap, so this test makes no statement about booklet there.
        if (r.fBitmap)
        {
            EXPECT_FALSE(fBooklet);
        }
    }
}

TEST_F(WatermarkConstraintsTest, ABitmapNeedsXpsEvenWithoutBooklet)
{
    // Bitmaps are refused while booklet is on, and also on any PDL but XPS:
    // a text watermark stays on PostScript, a bitmap only on XPS.
    struct Row
    {
        int iPdl;
        const char16_t* pszWatermark;
        bool fStays;
    };
    // The text entry on PostScript is the control case: it shows that the PDL refuses the bitmap
    // type and not watermarks in general. Booklet keeps its default of off, so the PDL trigger is
    // the only one of the two that can hold.
    for (const Row& r : {Row{kPdlPostScript, u"7", false}, Row{kPdlPostScript, u"3", true},
                         Row{kPdlXps, u"7", true}})
    {
        SCOPED_TRACE(testing::Message() << r.iPdl << " " << CVString(r.pszWatermark).ToUtf8());
        Build(r.iPdl, 0, false);
        Services().GetOptionFeature(Path(kWatermark))->SetValue(Watermark(r.pszWatermark));
        EXPECT_EQ(Current(kWatermark) == Watermark(r.pszWatermark).GetValueEnum(), r.fStays);
    }
}

}  // namespace
