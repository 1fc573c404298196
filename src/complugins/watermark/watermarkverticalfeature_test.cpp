/*
 * Drives the watermark feature through a live data model and checks that store file, option list
 * and selection agree. The fixture's Build writes a store file, points a new feature at it and
 * lets a DataModelManager populate itself from that feature. Tests then select values of 155 as a
 * settings change, which reaches the feature through its observer role, and read back 155, its
 * type 158 and the feature's own store id. Message boxes and text resources are replaced by hooks
 * that TearDown clears again. The provider, seeding and printer handle tests work without a model.
 */
#include "complugins/watermark/watermarkverticalfeature.h"

#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "platform/presenter/ipresenter.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr auto kWatermark = FEAT_VDRV_WATERMARK;

using featurepath::Path;

// Initialize refuses only null and -1, so the address of a static is enough of a handle; being
// static, it stays valid and the same for the whole run.
HANDLE FakePrinter()
{
    static int s_iPrinter = 0;
    return &s_iPrinter;
}

/// A presenter that gives one answer to every box and counts them.
class AnsweringPresenter final : public platform::IPresenter
{
public:
    explicit AnsweringPresenter(int iAnswer) : m_iAnswer(iAnswer) {}
    int ShowMessageBox(HWND, std::u16string_view, std::u16string_view, UINT uiFlags) override
    {
        // The flags are kept for each box, so a test can tell both how many boxes appeared and
        // which icon each one had.
        m_vuiFlags.push_back(uiFlags);
        return m_iAnswer;
    }
    UINT TrackPopupMenu(HWND, const std::vector<MenuEntry>&, int, int) override { return 0; }
    void ShowActivity(HWND, std::u16string_view, std::u16string_view, int, int, bool) override {}
    bool CanAskUser() const override { return true; }
    int m_iAnswer;
    std::vector<UINT> m_vuiFlags;
};

/// A store file with the given sections after a "General" section.
void WriteStore(const CVString& sPath, const std::string& sEntries)
{
    // NextID lies above every id the tests write (the highest is 9), so the entries fit the
    // counter in the General section.
    watermarktest::WriteRaw(sPath, "[General]\r\nVersion=1\r\nNextID=40\r\n" + sEntries);
}

// Entries 3 and 9 are text and 7 is a bitmap. With the none and custom values this store gives
// five options, the count the tests below rely on.
const std::string kTwoEntries =
    "[3]\r\nName=Confidential\r\nVersion=4\r\nText=CONFIDENTIAL\r\n"
    "[7]\r\nName=Logo\r\nVersion=4\r\nBmpFile=C:\\logo.bmp\r\nScale=100\r\n"
    "[9]\r\nName=Draft copy\r\nVersion=4\r\nText=DRAFT\r\n";

/// A feature whose store refuses every delete.
class RefusingFeature final : public WatermarkVerticalFeature
{
protected:
    // Zero is the failure result of this hook, so the feature sees a failed delete and the file
    // stays untouched.
    int DeleteStoreEntry(const CVString&, int) override { return 0; }
};

class WatermarkFeatureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Text 58 equals the name of store entry 9, which is what makes that entry the draft
        // value; 1044 and 1910 give none and custom display strings that no entry shares.
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId)
            {
                switch (uiId)
                {
                    case 58:
                        return CVString(u"Draft copy");
                    case 1044:
                        return CVString(u"<None>");
                    case 1910:
                        return CVString(u"<Custom>");
                    default:
                        return CVString(u"text");
                }
            });
    }
    void TearDown() override
    {
        // The model holds a plain pointer to the feature as its data source, so it goes while the
        // feature and the text hook still exist.
        m_poModel.reset();
        platform::IPresenter::SetForTesting(nullptr);
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }
    WatermarkVerticalFeature& Build(const std::string& sEntries, bool fRefusingStore = false)
    {
        WriteStore(m_sStore, sEntries);
        m_poFeature = fRefusingStore ? std::make_unique<RefusingFeature>()
                                     : std::make_unique<WatermarkVerticalFeature>();
        m_poFeature->Initialize(FakePrinter(), true);
        // The path must be set before the model is populated: integration lists the store, and
        // without a cached path it would use the one in the user's application data.
        m_poFeature->SetWatermarkIniPath(m_sStore);
        m_poModel = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                       nullptr, false, false);
        std::vector<DataSource*> vpo = {m_poFeature.get()};
        // The model gets a plain pointer; the fixture keeps ownership of the feature.
        m_poModel->PopulateFromSourceData(vpo, false);
        return *m_poFeature;
    }
    FeatureServices& Services() { return m_poModel->GetFeatureServices(); }
    // Gives each option as keyword=display string in list order, for example "3=Confidential" for
    // store entry 3.
    std::vector<std::string> Options()
    {
        std::vector<ValueId> vo;
        Services().GetCapabilitiesManagerRef().GetOptions(Path(155), vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(o.GetValueName().ToUtf8() + "=" + o.GetDisplayString().ToUtf8());
        return vs;
    }
    ValueId Current(int iFeature)
    {
        return Services().GetOptionFeature(Path(iFeature))->GetValue();
    }
    // Sets the value through the option feature rather than on the watermark feature, so the test
    // depends on the feature following the change as an observer.
    void Select(const ValueId& o) { Services().GetOptionFeature(Path(155))->SetValue(o); }
    ValueId ValueOf(const char16_t* pszKeyword)
    {
        return ValueId::GetValueIdForStringValue(FeatureId(kWatermark), CVString(pszKeyword));
    }

    // Members are destroyed in reverse order, so the order here matters: the model goes before the
    // feature and the strings, and the strings before the product data they were built from.
    CVString m_sStore = watermarktest::FreshStorePath();
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    std::unique_ptr<WatermarkVerticalFeature> m_poFeature;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(WatermarkFeatureTest, AnEmptyStoreListsNoneAndCustomAndSelectsNone)
{
    WatermarkVerticalFeature& o = Build("");
    ASSERT_EQ(Options().size(), 2u);
    EXPECT_EQ(Current(155).GetValueEnum(), o.GetNoneValue().GetValueEnum());
    EXPECT_EQ(o.GetWatermarkIdFromValue(o.GetCustomValue()), 65537);
    EXPECT_EQ(o.GetWatermarkId(), 0);
    EXPECT_EQ(Current(158).GetValueEnum(), VAL_WM_TYPE_NONE);
}

TEST_F(WatermarkFeatureTest, EntriesAreValuesKeyedByTheirIdAndNamedByTheStore)
{
    WatermarkVerticalFeature& o = Build(kTwoEntries);
    const std::vector<std::string> vs = Options();
    ASSERT_EQ(vs.size(), 5u);
    // Indexes 0 and 1 are the none and custom values; store entries follow in id order.
    EXPECT_EQ(vs[2], "3=Confidential");
    EXPECT_EQ(vs[3], "7=Logo");
    EXPECT_EQ(vs[4], "9=Draft copy");
    // The entry named as the draft text is the draft value.
    EXPECT_EQ(o.GetDraftValue().GetValueEnum(), ValueOf(u"9").GetValueEnum());
    const std::map<int, int>& oTypes = o.GetTypeTable();
    // The table is keyed by the value's enum, not by the store id, and holds store types: 2 for
    // text, 1 for a bitmap.
    EXPECT_EQ(oTypes.at(static_cast<int>(ValueOf(u"3").GetValueEnum())), 2);
    EXPECT_EQ(oTypes.at(static_cast<int>(ValueOf(u"7").GetValueEnum())), 1);
}

TEST_F(WatermarkFeatureTest, AStoreNameIsNeverAKeyword)
{
    // A name that is also a keyword of another entry's id stays a display string.
    WatermarkVerticalFeature& o =
        Build("[3]\r\nName=7\r\nVersion=4\r\nText=A\r\n[7]\r\nName=3\r\nVersion=4\r\nText=B\r\n");
    // The two names are crossed: entry 3 is called 7 and entry 7 is called 3. A lookup that went
    // by name would return 7 here.
    EXPECT_EQ(o.GetWatermarkIdFromValue(ValueOf(u"3")), 3);
    EXPECT_EQ(ValueOf(u"3").GetDisplayString().ToUtf8(), "7");
    EXPECT_EQ(o.GetWatermarkIdFromValue(ValueOf(u"7")), 7);
}

TEST_F(WatermarkFeatureTest, SelectingAnEntrySetsItsType)
{
    struct Row
    {
        const char16_t* pszKeyword;
        int iType;
        int iId;
    };
    // The store type maps to a value of 158: entry 3 has text and gives 7202, entry 7 has a bitmap
    // file and gives 7201. Each row builds anew, so no selection carries over.
    for (const Row& r : {Row{u"3", 7202, 3}, Row{u"7", 7201, 7}})
    {
        WatermarkVerticalFeature& o = Build(kTwoEntries);
        Select(ValueOf(r.pszKeyword));
        EXPECT_EQ(Current(158).GetValueEnum(), static_cast<tagValueEnum>(r.iType));
        EXPECT_EQ(o.GetWatermarkId(), r.iId);
    }
}

TEST_F(WatermarkFeatureTest, ASelectedEntryThatVanishedFallsBackToNone)
{
    WatermarkVerticalFeature& o = Build(kTwoEntries);
    Select(ValueOf(u"7"));
    // Rewrites the file under the running model, so entry 3 is still listed as an option but is
    // gone from the store.
    WriteStore(m_sStore, "[7]\r\nName=Logo\r\nVersion=4\r\nBmpFile=C:\\logo.bmp\r\n");
    // The choice is accepted by the model first; the feature then finds no entry 3 in the store
    // and moves the selection to none.
    Select(ValueOf(u"3"));
    EXPECT_EQ(Current(155).GetValueEnum(), o.GetNoneValue().GetValueEnum());
    EXPECT_EQ(o.GetWatermarkId(), 0);
    // The type goes with it: no bitmap type is left beside none.
    EXPECT_EQ(Current(158).GetValueEnum(), VAL_WM_TYPE_NONE);
    // The observer is registered again: a later choice is still followed.
    Select(ValueOf(u"7"));
    EXPECT_EQ(o.GetWatermarkId(), 7);
    EXPECT_EQ(Current(158).GetValueEnum(), VAL_WM_TYPE_BITMAP);
}

TEST_F(WatermarkFeatureTest, DeleteNeedsAYesAndAPositiveId)
{
    struct Row
    {
        const char* pszName;
        bool fHeadless;  // the default presenter of a host without a person
        int iAnswer;     // 0: the box could not be shown
        const char16_t* pszSelected;
        bool fDeleted;
    };
    // Answers are message box results: 6 is yes, 7 is no. Only yes together with a selected store
    // entry may delete; in the last row the selection is still none, with id 0, so even yes leaves
    // entry 3 in place.
    for (const Row& r :
         {Row{"headless", true, 0, u"3", false}, Row{"cannot show", false, 0, u"3", false},
          Row{"no", false, 7, u"3", false}, Row{"yes", false, 6, u"3", true},
          Row{"yes on none", false, 6, nullptr, false}})
    {
        SCOPED_TRACE(r.pszName);
        AnsweringPresenter oPresenter(r.iAnswer);
        platform::IPresenter::SetForTesting(r.fHeadless ? nullptr : &oPresenter);
        WatermarkVerticalFeature& o = Build(kTwoEntries);
        if (r.pszSelected != nullptr)
            Select(ValueOf(r.pszSelected));
        o.OnUiButton(5);
        int iNext = 0;
        WCHAR achName[1024] = {};
        vWmFindWatermark(m_sStore.GetString(), 3, achName, 1024, &iNext);
        // The buffer starts zeroed, so an empty name means that no entry 3 was found in the file.
        EXPECT_EQ(CVString(achName).IsEmpty(), r.fDeleted);
        if (r.fDeleted)
        {
            // Five options less the deleted one; the list must be refreshed along with the file,
            // and the selection must not stay on a value that is gone.
            EXPECT_EQ(Options().size(), 4u);
            EXPECT_EQ(Current(155).GetValueEnum(), o.GetNoneValue().GetValueEnum());
        }
        // The presenter is local to this pass, so the hook is cleared before it goes out of scope.
        platform::IPresenter::SetForTesting(nullptr);
    }
}

TEST_F(WatermarkFeatureTest, AFailedDeleteKeepsTheList)
{
    AnsweringPresenter oPresenter(6);
    platform::IPresenter::SetForTesting(&oPresenter);
    WatermarkVerticalFeature& o = Build(kTwoEntries, true);
    Select(ValueOf(u"3"));
    o.OnUiButton(5);
    EXPECT_EQ(Options().size(), 5u);
    EXPECT_EQ(o.GetWatermarkId(), 3);
    // The first box is the question, the second reports the failure. Mask 0xF0 picks the icon bits
    // of the flags, and 0x10 is the error icon.
    ASSERT_EQ(oPresenter.m_vuiFlags.size(), 2u);
    EXPECT_EQ(oPresenter.m_vuiFlags[1] & 0xF0u, 0x10u);
}

TEST(WatermarkProviderTest, TheProviderListsTheFeatureAsDataSourceZero)
{
    DataSourceProviderWithDataSources oProvider;
    WorkflowDataSourceList vSources;
    oProvider.GetDataSources(vSources);
    const auto it =
        std::find_if(vSources.begin(), vSources.end(), [](const auto& o) { return o.first == 0; });
    // Must stop the test on failure, since the next line dereferences the iterator.
    ASSERT_NE(it, vSources.end());
    EXPECT_NE(dynamic_cast<WatermarkVerticalFeature*>(it->second), nullptr);
}

TEST_F(WatermarkFeatureTest, ANewStoreIsSeededWithThePresets)
{
    WatermarkVerticalFeature o;
    const CVString sPath = o.GetWatermarkIniPath();
    ASSERT_FALSE(sPath.IsEmpty());
    EXPECT_TRUE(std::u16string(sPath.GetView()).ends_with(u"\\Velkor\\VlkWmV5.ini"));
    int iCount = 0;
    int iNext = 0;
    WCHAR achName[1024] = {};
    // Walks the store from id 0, each pass moving to the next id reported; a zero result or no
    // positive next id ends it. The limit of 10 keeps a store whose ids never run out from looping
    // forever.
    for (int iId = 0; vWmFindWatermark(sPath.GetString(), iId, achName, 1024, &iNext) != 0 &&
                      iNext > 0 && iCount < 10;
         iId = iNext)
        ++iCount;
    // At least three, not exactly: a store already present in the user's folder is not seeded
    // again and may hold further entries.
    EXPECT_GE(iCount, 3);
    // The path is kept: a second call does not seed again.
    EXPECT_EQ(o.GetWatermarkIniPath(), sPath);
}

TEST_F(WatermarkFeatureTest, AStoreThatCannotBeReadListsOnlyNoneAndCustom)
{
    WatermarkVerticalFeature o;
    o.Initialize(FakePrinter(), true);
    // The folder does not exist, so reading fails; the feature must still offer its two built-in
    // values and not raise.
    o.SetWatermarkIniPath(CVString(u"C:\\No Such Folder\\Velkor\\VlkWmV5.ini"));
    m_poModel = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                   nullptr, false, false);
    std::vector<DataSource*> vpo = {&o};
    m_poModel->PopulateFromSourceData(vpo, false);
    EXPECT_EQ(Options(), (std::vector<std::string>{"0=<None>", "65537=<Custom>"}));
    EXPECT_EQ(Current(155).GetValueEnum(), o.GetNoneValue().GetValueEnum());
    // Here the feature is a local, destroyed before TearDown runs, so the model that points to it
    // has to go first.
    m_poModel.reset();
}

TEST_F(WatermarkFeatureTest, InitializeRefusesABadPrinterHandle)
{
    WatermarkVerticalFeature o;
    EXPECT_THROW(o.Initialize(nullptr, true), ExceptionInvalidPrinterHandle);
    // The constraints flag differs between the two calls: the handle is refused whether or not
    // constraints apply.
    EXPECT_THROW(o.Initialize(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)), false),
                 ExceptionInvalidPrinterHandle);
}

}  // namespace
