// The job-ticket handlers: the capabilities of each kind of job-ticket
// support (its text in any case), and a media name that wins over the media
// collection of its context while a ticket is imported, and only then.
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/handlers/vpifcapabilitieshandler.h"
#include "datamodel/handlers/vpifimportedmediacolhandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

class VpifHandlersTest : public HandlersTest
{
};

TEST_F(VpifHandlersTest, EachKindOfSupportGivesItsFeatures)
{
    // Holds each feature that any kind can bring, so a feature given to the wrong kind is noticed
    // as well as a missing one. The supported names are collected in this order and compared as a
    // vector, so the lists in the cases below must keep the same order.
    const std::vector<const char16_t*> vpszAll = {u"cover-back",
                                                  u"cover-front",
                                                  u"insert-sheet",
                                                  u"page-overrides",
                                                  u"media-col",
                                                  u"hold-for-authentication",
                                                  u"job-originating-user-domain",
                                                  u"job-originating-user-name",
                                                  u"requesting-user-name"};
    // The mixed capitals in some texts check that case does not matter. `fJob` is false only for a
    // text that names no known kind; "Full-Support" also has no features, but it does give the job
    // `vdrv-print-vpif`.
    const struct
    {
        const char16_t* pszText;
        bool fJob;
        std::vector<std::string> vsFeatures;
        bool fOrderCount;
    } s_aCases[] = {
        {u"Full-Support", true, {}, false},
        {u"inserts-exceptions", true, {"insert-sheet", "page-overrides"}, false},
        {u"Covers-Inserts-EXCEPTIONS",
         true,
         {"cover-back", "cover-front", "insert-sheet", "page-overrides"},
         false},
        {u"covers-inserts-exceptions-jobordercount",
         true,
         {"cover-back", "cover-front", "insert-sheet", "page-overrides", "media-col"},
         true},
        {u"inserts-exceptions-JobOrderCount",
         true,
         {"insert-sheet", "page-overrides", "media-col"},
         true},
        {u"covers-inserts-exceptions-cac",
         true,
         {"cover-back", "cover-front", "insert-sheet", "page-overrides", "hold-for-authentication",
          "job-originating-user-domain", "job-originating-user-name", "requesting-user-name"},
         false},
        {u"partial", false, {}, false},
        {u"", false, {}, false},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(CVString(c.pszText).ToUtf8());
        std::unique_ptr<DataModelManager> poModel = NewModel();
        CapabilitiesManager& oCaps = poModel->GetCapabilitiesManagerRef();
        // The job's media collection, where the order count's collection lies.
        FeatureIdList oJob;
        oJob.AddFeature(Kw(u"media-col"));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oCol;
        // `vdrv-print-vpif` is made supported inside `media-col` beforehand for every case, so
        // whether `media-order-count` is supported there depends on the kind alone.
        oCol.AddFeature(Kw(u"vdrv-print-vpif"));
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"media-col"}), oCol, true);
        // The static method is called with the translated text directly, so neither a handler nor
        // product data has to be set up.
        VpifCapabilitiesHandler::AddSupportForKind(
            oCaps, ProductData::GetPrintVcptAttributesType(CVString(c.pszText)));
        EXPECT_EQ(oCaps.IsFeatureSupported(KwPath({u"vdrv-print-vpif"}), false, true), c.fJob);
        std::vector<std::string> vs;
        for (const char16_t* psz : vpszAll)
            if (oCaps.IsFeatureSupported(KwPath({u"vdrv-print-vpif", psz}), false, true))
                vs.push_back(CVString(psz).ToUtf8());
        EXPECT_EQ(vs, c.vsFeatures);
        EXPECT_EQ(
            oCaps.IsFeatureSupported(
                KwPath({u"media-col", u"vdrv-print-vpif", u"media-order-count"}), false, true),
            c.fOrderCount);
    }
}

// Goes through three stages on one model: before, during and after an import. The same kind of
// change, a specified media name, may only take effect in the middle one, where it sets
// `vdrv-use-media-by-name` and makes the media collection of the same context unspecified.
TEST_F(VpifHandlersTest, AMediaNameWinsOverItsContextsCollectionDuringAnImport)
{
    std::unique_ptr<DataModelManager> poModel = NewModel();
    std::vector<DataSource*> vpo;
    poModel->PopulateFromSourceData(vpo, true);
    const ValueId oStationery(Kw(u"media"), CVString(u"stationery"));
    const ValueId oBond(Kw(u"media-type"), CVString(u"bond"));
    // Setting the type makes the collection around it specified, as the first check below confirms
    // for the job. The import then has something to switch off in both contexts.
    const auto SetMediaType = [&]
    {
        for (const FeatureIdWithContext& o :
             {KwPath({u"media-col", u"media-type"}),
              KwPath({u"cover-front", u"media-col", u"media-type"})})
            poModel->GetOptionFeature(o)->SetValue(oBond, true, false);
        poModel->NotifyObservers();
    };
    const auto Specified = [&](const FeatureIdWithContext& o)
    { return poModel->GetCurrentSettingsRef().IsSettingSpecified(o); };

    // Outside an import: nothing.
    SetMediaType();
    poModel->GetOptionFeature(KwPath({u"media"}))->SetValue(oStationery, true, false);
    poModel->NotifyObservers();
    EXPECT_TRUE(Specified(KwPath({u"media-col"})));
    EXPECT_FALSE(Specified(KwPath({u"vdrv-use-media-by-name"})));

    // An import setting the job's and the front cover's media name.
    poModel->ProcessEvent(EventNotification(EventId(EVENT_PRE_IMPORT_VPIF)));
    // The job's media name already is "stationery", so another value is written here to make a
    // real change. The front cover has no name yet and can take "stationery".
    poModel->GetOptionFeature(KwPath({u"media"}))
        ->SetValue(ValueId(Kw(u"media"), CVString(u"bond")), true, false);
    poModel->GetOptionFeature(KwPath({u"cover-front", u"media"}))
        ->SetValue(oStationery, true, false);
    // The changes are delivered before the event that ends the import; delivered after it, they
    // would count as changes outside an import.
    poModel->NotifyObservers();
    poModel->ProcessEvent(EventNotification(EventId(EVENT_POST_IMPORT_VPIF)));
    // The empty path is the job. Checking both contexts shows that each name acts on the
    // collection beside it and not only on the job's.
    for (const FeatureIdWithContext& oContext : {FeatureIdWithContext(), KwPath({u"cover-front"})})
    {
        SCOPED_TRACE(PathText(oContext));
        FeatureIdWithContext oByName(oContext);
        oByName.PushSetting(Kw(u"vdrv-use-media-by-name"));
        FeatureIdWithContext oCol(oContext);
        oCol.PushSetting(Kw(u"media-col"));
        // Starts as the opposite of the expected value, so a read that leaves it alone cannot pass
        // the check.
        bool f = false;
        EXPECT_EQ(poModel->GetCurrentSettingsRef().GetBooleanValue(oByName, f), SETTING_SPECIFIED);
        EXPECT_TRUE(f);
        EXPECT_FALSE(Specified(oCol));
    }

    // After the import: a media name changes nothing again.
    poModel->GetFeature(KwPath({u"media-col"}))->SetIsSpecified(true, false);
    poModel->GetBooleanFeature(KwPath({u"vdrv-use-media-by-name"}))->SetValue(false);
    poModel->GetOptionFeature(KwPath({u"media"}))->SetValue(oStationery, true, false);
    poModel->NotifyObservers();
    EXPECT_TRUE(Specified(KwPath({u"media-col"})));
    // Starts true for the same reason: only a value really read from the settings can turn it
    // false.
    bool f = true;
    poModel->GetCurrentSettingsRef().GetBooleanValue(KwPath({u"vdrv-use-media-by-name"}), f);
    EXPECT_FALSE(f);
}

}  // namespace
}  // namespace handlerstest
