#include "complugins/watermark/watermarktypecondition.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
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

FeatureIdWithContext Path(int i)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(i)));
}

HANDLE FakePrinter()
{
    static int s_iPrinter = 0;
    return &s_iPrinter;
}

/// A printer with a PDL, page layout, booklet and the watermark controls.
class JobSource final : public DataSource
{
public:
    explicit JobSource(int iPdl) : m_iPdl(iPdl) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (int i : {231, 215, 216, 2305, 2246, 2280})
            oRoot.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        std::vector<ValueId> voPdl;
        for (int i : {7360, 7363, 7364})
            voPdl.emplace_back(static_cast<tagValueEnum>(i));
        oCaps.AddOptionsCapability(Path(231), voPdl, false);
        oCaps.AddOptionsCapability(
            Path(215),
            {ValueId(static_cast<tagValueEnum>(7240)), ValueId(static_cast<tagValueEnum>(7241))},
            false);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(Path(231), ValueId(static_cast<tagValueEnum>(m_iPdl)));
        oDefaults.SetOptionValue(Path(215), ValueId(static_cast<tagValueEnum>(7240)));
        oDefaults.SetBooleanValue(Path(216), false);
        oDefaults.SetBooleanValue(Path(2280), false);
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
    std::uint64_t ReadDriverCapability() const override { return m_ull; }

private:
    std::uint64_t m_ull;
};

const std::string kEntries =
    "[General]\r\nVersion=1\r\nNextID=20\r\n"
    "[3]\r\nName=Confidential\r\nVersion=4\r\nText=CONFIDENTIAL\r\n"
    "[7]\r\nName=Logo\r\nVersion=4\r\nBmpFile=C:\\logo.bmp\r\nScale=100\r\n";

class WatermarkConstraintsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId)
            { return CVString::Format(u"text %d", static_cast<int>(uiId)); });
    }
    void TearDown() override
    {
        m_poModel.reset();
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }
    WatermarkVerticalFeature& Build(int iPdl = 7360, std::uint64_t ullCapability = 0,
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
        std::vector<DataSource*> vpo = {m_poJob.get(), m_poFeature.get()};
        m_poModel->PopulateFromSourceData(vpo, false);
        return *m_poFeature;
    }
    FeatureServices& Services() { return m_poModel->GetFeatureServices(); }
    bool IsDisabled(int iFeature)
    {
        const SharedPtr<InterpretedState> po =
            m_poModel->GetStateInfoManagerPtr()->GetFeatureInterpretedState(Path(iFeature));
        return po.Get() != nullptr && po->IsDisabled();
    }
    ValueId Watermark(const char16_t* pszKeyword)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(155)),
                                                 CVString(pszKeyword));
    }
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

TEST_F(WatermarkConstraintsTest, ThePdlRowsNeedTheFlagAndNeitherCapabilityBit)
{
    struct Row
    {
        std::uint64_t ullCapability;
        bool fConstraints;
        int iRows;
    };
    for (const Row& r : {Row{0, true, 30}, Row{0x400, true, 19}, Row{0x80000, true, 19},
                         Row{0x80040, true, 19}, Row{0x200, true, 30}, Row{0, false, 19}})
    {
        SCOPED_TRACE(r.ullCapability);
        EXPECT_EQ(Build(7363, r.ullCapability, r.fConstraints).GetConstraintRowCount(), r.iRows);
    }
}

TEST_F(WatermarkConstraintsTest, NoneSelectedDisablesTheWatermarkControls)
{
    Build(7363);
    EXPECT_TRUE(IsDisabled(156));
    EXPECT_TRUE(IsDisabled(2305));
    EXPECT_TRUE(IsDisabled(2011));
    Services().GetOptionFeature(Path(155))->SetValue(Watermark(u"3"));
    EXPECT_FALSE(IsDisabled(156));
    EXPECT_FALSE(IsDisabled(2305));
    EXPECT_FALSE(IsDisabled(2012));
    // The preview also follows its own switch.
    // The preview is disabled only while none is chosen and its switch is on.
    Services().GetBooleanFeature(Path(2280))->SetValue(true);
    EXPECT_FALSE(IsDisabled(2246));
    Services().GetOptionFeature(Path(155))->SetValue(m_poFeature->GetNoneValue());
    EXPECT_TRUE(IsDisabled(2246));
    Services().GetBooleanFeature(Path(2280))->SetValue(false);
    EXPECT_FALSE(IsDisabled(2246));
}

TEST_F(WatermarkConstraintsTest, BookletOrALayoutOnAnotherPdlForcesNone)
{
    struct Row
    {
        int iPdl;
        int iFeature;  // 216 booklet on, 215 2-up
        bool fNone;
    };
    for (const Row& r :
         {Row{7360, 216, true}, Row{7360, 215, true}, Row{7363, 216, false}, Row{7363, 215, false}})
    {
        SCOPED_TRACE(r.iPdl * 1000 + r.iFeature);
        WatermarkVerticalFeature& o = Build(r.iPdl);
        Services().GetOptionFeature(Path(155))->SetValue(Watermark(u"3"));
        ASSERT_EQ(Current(155), Watermark(u"3").GetValueEnum());
        if (r.iFeature == 216)
            Services().GetBooleanFeature(Path(216))->SetValue(true);
        else
            Services().GetOptionFeature(Path(215))->SetValue(
                ValueId(static_cast<tagValueEnum>(7241)));
        EXPECT_EQ(Current(155) == o.GetNoneValue().GetValueEnum(), r.fNone);
    }
}

TEST_F(WatermarkConstraintsTest, TheTypeConditionsSetsAreTheStoresWatermarksOfTheirType)
{
    WatermarkVerticalFeature& o = Build(7364);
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
        WatermarkTypeCondition oCondition(ConstrainableFeature(static_cast<tagFeatureEnum>(155)),
                                          r.eComparison, r.iType, o, ConditionOptions());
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
        Build(7364, 0, true,
              "[General]\r\nNextID=5\r\n[3]\r\nName=Confidential\r\nVersion=4\r\nText=C\r\n");
    WatermarkTypeCondition oCondition(ConstrainableFeature(static_cast<tagFeatureEnum>(155)),
                                      NOT_EQUAL_TO, WatermarkTypeCondition::TYPE_BITMAP, o,
                                      ConditionOptions());
    o.OnTypeConditionSpecialized(oCondition);
    EXPECT_LE(oCondition.GetValSet()->GetSize(), 1u);
    // A bitmap added later reaches the condition's shared set.
    watermarktest::WriteRaw(m_sStore, kEntries);
    o.UpdateWatermarkList(false, true, false);
    EXPECT_TRUE(oCondition.GetValSet()->Contains(Watermark(u"7")));
}

TEST_F(WatermarkConstraintsTest, ABitmapAndBookletGoTogetherOnlyOnXps)
{
    struct Row
    {
        int iPdl;
        bool fBoth;
    };
    for (const Row& r : {Row{7363, false}, Row{7364, true}})
    {
        SCOPED_TRACE(r.iPdl);
        // Without the PDL rows, which forbid any watermark with booklet.
        Build(r.iPdl, 0, false);
        Services().GetBooleanFeature(Path(216))->SetValue(true);
        Services().GetOptionFeature(Path(155))->SetValue(Watermark(u"7"));
        bool fBooklet = false;
        Services().GetBooleanFeature(Path(216))->GetValue(fBooklet,
                                                          FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        // The later choice wins: the bitmap stays, booklet goes off elsewhere.
        EXPECT_EQ(Current(155), Watermark(u"7").GetValueEnum());
        EXPECT_EQ(fBooklet, r.fBoth);
    }
}

}  // namespace
