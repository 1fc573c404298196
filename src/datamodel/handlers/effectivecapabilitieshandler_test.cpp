// The effective capabilities handler populated alone: what each context's
// media collection supports gives its effective collection its members;
// nothing is added twice and nothing inside an effective collection.
#include "datamodel/handlers/effectivecapabilitieshandler.h"

#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"
#include "datamodel/translators/vcaptranslator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace handlerstest
{
namespace
{

using EffectiveCapabilitiesHandlerTest = CapabilityHandlerBench<EffectiveCapabilitiesHandler>;

const std::vector<std::vector<const char16_t*>> kvvEffective = {
    {u"vdrv-effective-col"},
    {u"vdrv-effective-col", u"media-col"},
    {u"vdrv-effective-col", u"media-col", u"media-size"},
    {u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"},
    {u"vdrv-effective-col", u"media-col", u"vdrv-media-size-units"},
    {u"vdrv-effective-col", u"media-col", u"media-type"},
    {u"vdrv-effective-col", u"media-col", u"media-size", u"x-dimension"},
    {u"vdrv-effective-col", u"media-col", u"media-size", u"y-dimension"},
};

/// The front cover's media-col with the size only, the back cover's with the
/// type only, the inserts' with both, the job's and the tray collection's
/// with a colour only (`fJobSizeAndType`: the job's with size and type).
std::vector<CapabilityRow> Script(bool fJobSizeAndType = false)
{
    std::vector<CapabilityRow> vo = ContextRows();
    vo.push_back(
        {KwPath({u"media-col"}), Capability::SupportedFeatures,
         fJobSizeAndType ? Numbers({u"media-size", u"media-type"}) : Numbers({u"media-color"})});
    vo.push_back({KwPath({u"cover-front", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-size"})});
    vo.push_back({KwPath({u"cover-back", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-type"})});
    vo.push_back({KwPath({u"insert-sheet", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-size", u"media-type"})});
    vo.push_back({KwPath({u"vdrv-ui-pcl-tray-temp-col", u"media-col"}),
                  Capability::SupportedFeatures, Numbers({u"media-color"})});
    return vo;
}

/// The dump lines of one context's effective collection.
std::string Lines(const FeatureIdWithContext& oContext,
                  std::initializer_list<const char*> apszRelative)
{
    std::string s;
    for (const char* psz : apszRelative)
        s += (oContext.IsFeatJob() ? std::string("job") : PathText(oContext)) +
             "/vdrv-effective-col" + psz + "\n";
    return s;
}

TEST_F(EffectiveCapabilitiesHandlerTest, EachContextsEffectiveCollectionFollowsItsMediaCollection)
{
    Populate(Script());
    EXPECT_EQ(
        Dump(kvvEffective),
        // The front cover: all size members, though it supports the size alone.
        Lines(KwPath({u"cover-front"}),
              {"", "/media-col", "/media-col/media-size", "/media-col/vdrv-media-size-option",
               "/media-col/vdrv-media-size-units", "/media-col/media-size/x-dimension",
               "/media-col/media-size/y-dimension"}) +
            // The back cover: the type only (its size is no supported member).
            Lines(KwPath({u"cover-back"}), {"", "/media-col", "/media-col/media-type"}) +
            Lines(KwPath({u"insert-sheet"}),
                  {"", "/media-col", "/media-col/media-size", "/media-col/vdrv-media-size-option",
                   "/media-col/vdrv-media-size-units", "/media-col/media-type",
                   "/media-col/media-size/x-dimension", "/media-col/media-size/y-dimension"}));
    // The job and the tray collection support neither size nor type: no
    // effective collection. The back cover's effective size yet lists both
    // dimensions.
    const SharedPtr<SharedFeatureIdIndexedSets> po = Caps().GetSupportedFeatureSets(
        KwPath({u"cover-back", u"vdrv-effective-col", u"media-col", u"media-size"}), false);
    ASSERT_NE(po.Get(), nullptr);
    EXPECT_TRUE(po->IsFeatureIdInAnySet(Kw(u"x-dimension")));
    EXPECT_TRUE(po->IsFeatureIdInAnySet(Kw(u"y-dimension")));
}

TEST_F(EffectiveCapabilitiesHandlerTest, TheJobsEffectiveCollectionTakesItsSizeAndType)
{
    Populate(Script(true));
    EXPECT_TRUE(Supported(KwPath({u"vdrv-effective-col", u"media-col", u"media-type"})));
    EXPECT_TRUE(Supported(KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-units"})));
    EXPECT_TRUE(
        Supported(KwPath({u"vdrv-effective-col", u"media-col", u"media-size", u"y-dimension"})));
}

TEST_F(EffectiveCapabilitiesHandlerTest, TheSameBurstTwiceGivesTheSameCapabilities)
{
    Populate(Script());
    const std::string sFirst = Dump(kvvEffective);
    Repeat();
    EXPECT_EQ(Dump(kvvEffective), sFirst);
}

TEST_F(EffectiveCapabilitiesHandlerTest, AChangeInsideAnEffectiveCollectionAddsNothing)
{
    std::vector<CapabilityRow> vo = ContextRows();
    vo.push_back(
        {FeatureIdWithContext(), Capability::SupportedFeatures, Numbers({u"vdrv-effective-col"})});
    vo.push_back(
        {KwPath({u"vdrv-effective-col"}), Capability::SupportedFeatures, Numbers({u"media-col"})});
    vo.push_back({KwPath({u"vdrv-effective-col", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-type"})});
    Populate(vo);
    EXPECT_FALSE(Supported(KwPath({u"vdrv-effective-col", u"vdrv-effective-col"})));
    EXPECT_FALSE(Supported(KwPath({u"vdrv-effective-col", u"media-col", u"media-size"})));
}

/// A printer's capabilities document whose job media collection supports
/// `sMembers` (the "value" elements of "media-col-supported") and offers
/// Letter and A4 with their dimensions.
std::string CapabilitiesDocument(const std::string& sMembers)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<vcap cpss-version="2.07" version="3.0" xml:lang="en-US">
  <capabilities-attributes>
    <job-creation-attributes-supported syntax="1setOf">
      <value syntax="keyword">media-col</value>
    </job-creation-attributes-supported>
    <media-col-supported syntax="1setOf">)" +
           sMembers + R"(</media-col-supported>
    <media-col-context syntax="collection">
      <media-size-supported syntax="1setOf">
        <value syntax="keyword">x-dimension</value>
        <value syntax="keyword">y-dimension</value>
      </media-size-supported>
      <media-size-name-supported syntax="1setOf">
        <value syntax="keyword">iso-a4</value>
        <value syntax="keyword">na-letter</value>
      </media-size-name-supported>
      <vdrv-media-size-option-supported syntax="1setOf">
        <value syntax="keyword">iso-a4</value>
        <value syntax="keyword">na-letter</value>
      </vdrv-media-size-option-supported>
    </media-col-context>
  </capabilities-attributes>
</vcap>)";
}

const std::string kNameOnly = R"(<value syntax="keyword">media-size-name</value>)";
const std::string kFullMediaCol = R"(<value syntax="keyword">media-size</value>
      <value syntax="keyword">media-size-name</value>
      <value syntax="keyword">vdrv-media-size-option</value>)";

/// Imports a capabilities document while the model integrates, as the
/// device interface imports the printer's.
class CapabilitiesDocumentSource final : public DataSource
{
public:
    explicit CapabilitiesDocumentSource(std::string sDocument) : m_sDocument(std::move(sDocument))
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        Import(*oInterfaces.GetVcapTranslator(EVCAP_DRIVER), m_sDocument);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    static void Import(VcapTranslator& oTranslator, const std::string& sDocument)
    {
        ByteBuffer o;
        o.setWithLpbyte(reinterpret_cast<const BYTE*>(sDocument.data()),
                        static_cast<DWORD>(sDocument.size()));
        oTranslator.ImportFromBuffer(o, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
    }

private:
    std::string m_sDocument;
};

/// The whole model (its handlers among its sources) over a capabilities
/// document.
class EffectiveCollectionFromDocumentTest : public HandlersTest
{
protected:
    void Populate(const std::string& sMembers)
    {
        m_poSource = std::make_unique<CapabilitiesDocumentSource>(CapabilitiesDocument(sMembers));
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{m_poSource.get()};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    bool Supported(std::initializer_list<const char16_t*> apsz)
    {
        return m_poModel->GetCapabilitiesManagerRef().IsFeatureSupported(KwPath(apsz), true, true);
    }
    std::vector<std::string> EffectiveSizes()
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesManagerRef().GetOptions(
            KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}), vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(Keyword(o));
        std::sort(vs.begin(), vs.end());
        return vs;
    }

    std::unique_ptr<CapabilitiesDocumentSource> m_poSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(EffectiveCollectionFromDocumentTest, ADocumentsMediaSizeGivesTheEffectiveCollection)
{
    Populate(kFullMediaCol);
    EXPECT_TRUE(Supported({u"vdrv-effective-col", u"media-col", u"media-size", u"x-dimension"}));
    EXPECT_EQ(EffectiveSizes(), (std::vector<std::string>{"iso-a4", "na-letter"}));
}

TEST_F(EffectiveCollectionFromDocumentTest, AMediaSizeThatALaterDocumentAddsIsFollowed)
{
    // The size name alone is no size: no effective collection yet.
    Populate(kNameOnly);
    EXPECT_FALSE(Supported({u"vdrv-effective-col"}));
    // The printer's document read again, now with the size: newly supported
    // members reach the handler as such.
    CapabilitiesDocumentSource::Import(*m_poModel->GetVcapTranslator(EVCAP_DRIVER),
                                       CapabilitiesDocument(kFullMediaCol));
    m_poModel->NotifyObservers();
    EXPECT_TRUE(Supported({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}));
    EXPECT_EQ(EffectiveSizes(), (std::vector<std::string>{"iso-a4", "na-letter"}));
}

}  // namespace
}  // namespace handlerstest
