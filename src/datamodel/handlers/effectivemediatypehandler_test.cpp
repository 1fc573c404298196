// The effective media type handler populated alone: the media type's values
// and default are copied to the effective twin (without the second
// stationery), and the other members of a media collection add types.
#include "datamodel/handlers/effectivemediatypehandler.h"

#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

using EffectiveMediaTypeHandlerTest = CapabilityHandlerBench<EffectiveMediaTypeHandler>;

using Strings = std::vector<std::string>;

const FeatureIdWithContext kType = KwPath({u"media-col", u"media-type"});
const FeatureIdWithContext kEffectiveType =
    KwPath({u"vdrv-effective-col", u"media-col", u"media-type"});

/// The job's media collection and its effective twin, with the members given.
std::vector<CapabilityRow> Script(std::initializer_list<const char16_t*> apszMembers,
                                  bool fUserDefinableType)
{
    std::vector<CapabilityRow> vo = ContextRows();
    // The rows give the twin a media-type feature but no values, so whatever it offers after
    // populating was put there by the handler.
    vo.push_back(
        {FeatureIdWithContext(), Capability::SupportedFeatures, Numbers({u"vdrv-effective-col"})});
    vo.push_back(
        {KwPath({u"vdrv-effective-col"}), Capability::SupportedFeatures, Numbers({u"media-col"})});
    vo.push_back({KwPath({u"vdrv-effective-col", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-type"})});
    vo.push_back({KwPath({u"media-col"}), Capability::SupportedFeatures, Numbers(apszMembers)});
    // This row is what lets media-order-count add the ordered stock; without it that member has no
    // effect.
    if (fUserDefinableType)
        vo.push_back({KwPath({u"media-col"}), Capability::UserDefinable, Numbers({u"media-type"})});
    // These values are scripted even when apszMembers leaves media-pre-printed out, so membership
    // alone decides whether the types are derived. letter-head stands first here on purpose for
    // the order check: the derived types are expected the other way round.
    vo.push_back({KwPath({u"media-col", u"media-pre-printed"}), Capability::Options,
                  ValueNumbers(u"media-pre-printed", {u"letter-head", u"pre-printed"})});
    vo.push_back({kType, Capability::Options,
                  ValueNumbers(u"media-type", {u"stationery", u"stationery2", u"transparency"})});
    return vo;
}

TEST_F(EffectiveMediaTypeHandlerTest, TheEffectiveTypeTakesTheTypesWithoutTheSecondStationery)
{
    Populate(Script({u"media-type"}, false));
    EXPECT_EQ(Offered(kType), (Strings{"stationery", "stationery2", "transparency"}));
    // Three values less stationery2 leaves two, in their scripted order.
    EXPECT_EQ(Offered(kEffectiveType), (Strings{"stationery", "transparency"}));
}

TEST_F(EffectiveMediaTypeHandlerTest, OtherMembersAddTypes)
{
    const struct
    {
        const char* pszName;
        std::initializer_list<const char16_t*> apszMembers;
        bool fUserDefinable;
        // The types expected after the three scripted ones, in the order in which the handler adds
        // them.
        Strings vsAdded;
    } aoCases[] = {
        {"ordered stock needs a user-definable type",
         {u"media-type", u"media-order-count"},
         false,
         {}},
        {"ordered stock", {u"media-type", u"media-order-count"}, true, {"vdrv-ordered-stock"}},
        {"pre-printed before letterhead",
         {u"media-type", u"media-pre-printed"},
         false,
         {"stationery-pre-printed", "stationery-letterhead"}},
        {"recycled", {u"media-type", u"media-recycled"}, false, {"stationery-recycled"}},
    };
    // The complete list is compared, so a type too many fails a case just as a missing one does.
    // The pre-printed case, for example, expects five values: stationery, stationery2,
    // transparency, stationery-pre-printed and stationery-letterhead.
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        Populate(Script(o.apszMembers, o.fUserDefinable));
        Strings vsExpected{"stationery", "stationery2", "transparency"};
        vsExpected.insert(vsExpected.end(), o.vsAdded.begin(), o.vsAdded.end());
        EXPECT_EQ(Offered(kType), vsExpected);
    }
}

TEST_F(EffectiveMediaTypeHandlerTest, ACollectionWithoutAMediaTypeGetsNoTypes)
{
    // Both members would add types if media-type were in the collection: recycled, pre-printed and
    // letterhead.
    Populate(Script({u"media-recycled", u"media-pre-printed"}, true));
    // The values are read straight from the capabilities store, because the scripted list is
    // stored there although the collection does not name media-type as a member.
    std::vector<ValueId> vo;
    m_poModel->GetCapabilitiesManagerRef().GetCapabilitiesStore().GetListOfOptionValues(
        CapabilityIdWithContext(kType, CAPTYPE_SUPPORTED_VALUES), vo);
    // Just the three scripted values. Had the handler not stopped at the missing media type, the
    // three derived ones would make six.
    EXPECT_EQ(vo.size(), 3u);
}

TEST_F(EffectiveMediaTypeHandlerTest, TheDefaultIsCopiedToTheEffectiveTwin)
{
    Populate(Script({u"media-type"}, false));
    std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poModel->GetDefaultSettings();
    // Only the context's own default is set. The value read from the twin further down can
    // therefore come only from the handler's copy.
    poDefaults->GetOptionFeature(kType).SetValue(KwValue(u"media-type", u"transparency"), true,
                                                 false);
    // The handler learns of the new default through a notification, so the observers have to run
    // before the twin is read.
    m_poModel->NotifyObservers();
    ValueId o(VAL_UNSPECIFIED);
    EXPECT_TRUE(poDefaults->GetOptionFeature(kEffectiveType)
                    .GetDefaultValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    EXPECT_EQ(Keyword(o), "transparency");
}

TEST_F(EffectiveMediaTypeHandlerTest, RepeatedFeatureNotificationsAddNothingTwice)
{
    // With these members the own media type holds six values before the repeat: the three scripted
    // ones plus pre-printed, letterhead and recycled. No ordered stock is added, as
    // media-order-count is absent.
    Populate(Script({u"media-type", u"media-pre-printed", u"media-recycled"}, true));
    // The supported features again (a repeated value list would replace the
    // derived types as it replaces any list).
    std::erase_if(m_voRows,
                  [](const CapabilityRow& o) { return o.eCapability == Capability::Options; });
    // Both paths are dumped, so a value doubled in the twin would show up as well as one doubled
    // in the context's own list.
    const std::vector<std::vector<const char16_t*>> vv = {
        {u"media-col", u"media-type"}, {u"vdrv-effective-col", u"media-col", u"media-type"}};
    const std::string sFirst = Dump(vv);
    Repeat();
    EXPECT_EQ(Dump(vv), sFirst);
}

}  // namespace
}  // namespace handlerstest
