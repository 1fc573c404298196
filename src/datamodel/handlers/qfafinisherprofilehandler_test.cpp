// The finisher profile handler over a real data model: the profiles made
// supported with the templates, and rebuilt from the supported templates
// only while the printer is connected.
#include "datamodel/handlers/qfafinisherprofilehandler.h"

#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// Report writes the templates at the nested path and Profiles reads the job-level one, so what
// links the two in these tests is the handler's rebuild.
const FeatureIdWithContext kTemplates = KwPath({u"finishings-col", u"finishing-template"});
const FeatureIdWithContext kProfiles = KwPath({u"vdrv-installable-finishing-profiles"});

ValueId Template(const char16_t* psz)
{
    return ValueId::GetValueIdForStringValue(Kw(u"finishing-template"), CVString(psz));
}

/// A printer with a finisher, or without one.
class FinisherSource final : public DataSource
{
public:
    explicit FinisherSource(bool fTemplates) : m_fTemplates(fTemplates) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        // The connection feature is declared with and without templates, so the two kinds of
        // source differ only in the `finishing-template` member of `finishings-col`.
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        oJob.AddFeature(Kw(u"finishings-col"));
        oJob.AddFeature(Kw(u"vdrv-device-connection"));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        if (!m_fTemplates)
            return;
        FeatureIdList oCol;
        oCol.AddFeature(Kw(u"finishing-template"));
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"finishings-col"}), oCol, true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_fTemplates;
};

class FinisherProfileTest : public HandlersTest
{
protected:
    std::unique_ptr<DataModelManager> Populate(FinisherSource& oSource)
    {
        // The model is given a raw pointer to the source, which stays owned by the caller.
        std::unique_ptr<DataModelManager> po = NewModel();
        std::vector<DataSource*> vpo{&oSource};
        po->PopulateFromSourceData(vpo, true);
        return po;
    }
    static void Connect(DataModelManager& o, const char16_t* psz)
    {
        o.GetOptionFeature(KwPath({u"vdrv-device-connection"}))
            ->SetValue(ValueId(Kw(u"vdrv-device-connection"), CVString(psz)), true, false);
        // Delivers the connection change on its own, before a later Report changes the templates.
        o.NotifyObservers();
    }
    static void Report(DataModelManager& o, std::initializer_list<const char16_t*> apsz)
    {
        std::vector<ValueId> vo;
        for (const char16_t* psz : apsz)
            vo.push_back(Template(psz));
        // The templates go in as one list and are notified once. The last report in the test
        // expects `staple-2` to be gone, so it relies on this call replacing the earlier
        // templates, not adding to them.
        o.GetCapabilitiesManagerRef().AddOptionsCapability(kTemplates, vo, false);
        o.NotifyObservers();
    }
    static std::vector<std::string> Profiles(DataModelManager& o)
    {
        const std::unique_ptr<ListOfValuesRef> po = o.GetListOfValues(kProfiles);
        std::vector<std::string> vs;
        // Reads the items by index, so the expectations compare the order as well as the content;
        // a list without items gives an empty vector.
        for (unsigned int u = 0; u < po->GetNumItems(); ++u)
            vs.push_back(po->GetOptionFeature(u).GetValue().GetAsCpssString().ToUtf8());
        return vs;
    }
};

TEST_F(FinisherProfileTest, TheProfilesFollowTheTemplatesWhileConnected)
{
    FinisherSource oNone(false);
    EXPECT_FALSE(
        Populate(oNone)->GetCapabilitiesManagerRef().IsFeatureSupported(kProfiles, false, true));

    // Declared before the model and so destroyed after it, which keeps the pointer passed by
    // Populate valid for the model's lifetime.
    FinisherSource oSource(true);
    std::unique_ptr<DataModelManager> po = Populate(oSource);
    EXPECT_TRUE(po->GetCapabilitiesManagerRef().IsFeatureSupported(kProfiles, false, true));

    // Not connected: nothing.
    Connect(*po, u"device-connection-disconnected");
    Report(*po, {u"booklet"});
    EXPECT_TRUE(Profiles(*po).empty());

    Connect(*po, u"device-connection-connected");
    Report(*po, {u"booklet", u"staple-2", u"punch-4"});
    EXPECT_EQ(Profiles(*po), (std::vector<std::string>{"booklet", "staple-2", "punch-4"}));
    // Held by value, because the next report rebuilds the list this item comes from.
    const ValueId oFirst = po->GetListOfValues(kProfiles)->GetOptionFeature(0).GetValue();

    // This state must count as connected too. The new report drops `staple-2` and moves `booklet`
    // from index 0 to 1, so a rebuild that only appended or kept the old order would fail.
    Connect(*po, u"device-connection-connected-with-data");
    Report(*po, {u"punch-4", u"booklet"});
    EXPECT_EQ(Profiles(*po), (std::vector<std::string>{"punch-4", "booklet"}));
    // `booklet` was item 0 before and is item 1 now; equal ids show that a template keeps its
    // value id wherever it stands in the list.
    EXPECT_EQ(po->GetListOfValues(kProfiles)->GetOptionFeature(1).GetValue(), oFirst);
}

}  // namespace
}  // namespace handlerstest
