// The required and user-definable feature handlers populated alone: what is
// required in a media collection becomes required in its effective
// collection, with a paper size in the supplemental defaults; where media
// takes user values, so does the media name. The population marks the job's
// effective collection, which every job requires, specified in the active
// defaults: its size then answers for the wrap cover's effective collection
// too, which has no specified default of its own.
#include "datamodel/handlers/effectivecolrequiredfeaturecapabilitieshandler.h"

#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"
#include "datamodel/handlers/userdefinablefeatureschangedhandler.h"
#include "environment/operatingsystem.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

/// The user's country for a scope (1: the United States, 44: the United Kingdom).
class Country
{
public:
    explicit Country(int iCode) { OperatingSystem::OverrideUserCountryCode(iCode); }
    Country(const Country&) = delete;
    Country& operator=(const Country&) = delete;
    ~Country() { OperatingSystem::OverrideUserCountryCode(-1); }
};

using EffectiveColRequiredTest =
    CapabilityHandlerBench<EffectiveColRequiredFeatureCapabilitiesHandler>;
using UserDefinableTest = CapabilityHandlerBench<UserDefinableFeaturesChangedHandler>;

/// The job's and the wrap cover's media collections with a required size
/// option and media type.
std::vector<CapabilityRow> RequiredScript()
{
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(), Capability::SupportedFeatures,
         Numbers({u"media-col", u"wrap-cover-col", u"vdrv-effective-col"})},
        {KwPath({u"wrap-cover-col"}), Capability::SupportedFeatures,
         Numbers({u"media-col", u"vdrv-effective-col"})},
    };
    for (const FeatureIdWithContext& o :
         {KwPath({u"media-col"}), KwPath({u"wrap-cover-col", u"media-col"})})
    {
        vo.push_back({o, Capability::SupportedFeatures,
                      Numbers({u"media-size", u"vdrv-media-size-option", u"media-type"})});
        vo.push_back(
            {o, Capability::RequiredFeatures, Numbers({u"vdrv-media-size-option", u"media-type"})});
    }
    for (const FeatureIdWithContext& o : {FeatureIdWithContext(), KwPath({u"wrap-cover-col"})})
    {
        vo.push_back({KwBelow(o, {u"vdrv-effective-col"}), Capability::SupportedFeatures,
                      Numbers({u"media-col"})});
        vo.push_back({KwBelow(o, {u"vdrv-effective-col", u"media-col"}),
                      Capability::SupportedFeatures,
                      Numbers({u"media-size", u"vdrv-media-size-option", u"media-type"})});
    }
    return vo;
}

class EffectiveColRequiredFeatureCapabilitiesHandlerTest : public EffectiveColRequiredTest
{
protected:
    bool Required(const FeatureIdWithContext& oCollection, const char16_t* psz)
    {
        return Caps().IsRequired(KwBelow(oCollection, {psz}));
    }
    /// The size that the supplemental defaults hold for the path.
    std::string SupplementalSize(const FeatureIdWithContext& oPath)
    {
        std::unique_ptr<ListOfFeaturesRef> po = m_poModel->GetSupplementalDefaultSettings();
        ValueId o(VAL_UNSPECIFIED);
        m_poModel->GetDefaultSettingsRef()
            .GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL)
            .GetOptionValue(*po->GetAppropriateFeatureForDefaults(oPath), o);
        return Keyword(o);
    }
    /// The default size that the defaults answer for the path.
    std::string DefaultSize(const FeatureIdWithContext& oPath)
    {
        std::unique_ptr<ListOfFeaturesRef> po = m_poModel->GetSupplementalDefaultSettings();
        ValueId o(VAL_UNSPECIFIED);
        po->GetOptionFeature(*po->GetAppropriateFeatureForDefaults(oPath))
            .GetDefaultValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return Keyword(o);
    }
};

TEST_F(EffectiveColRequiredFeatureCapabilitiesHandlerTest,
       RequiredFeaturesReachTheEffectiveCollection)
{
    const struct
    {
        int iCountry;
        const char* pszJob;
        const char* pszWrap;
    } aoCases[] = {{1, "na-letter", "ledger"}, {44, "iso-a4", "iso-a3"}};
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.iCountry);
        const Country oCountry(o.iCountry);
        Populate(RequiredScript());
        for (const FeatureIdWithContext& oContext :
             {FeatureIdWithContext(), KwPath({u"wrap-cover-col"})})
        {
            const FeatureIdWithContext oEffective =
                KwBelow(oContext, {u"vdrv-effective-col", u"media-col"});
            EXPECT_TRUE(Required(oEffective, u"media-type"));
            EXPECT_TRUE(Required(oEffective, u"vdrv-media-size-option"));
            EXPECT_TRUE(Required(oEffective, u"media-size"));
            const char* pszSize = oContext.IsFeatJob() ? o.pszJob : o.pszWrap;
            const FeatureIdWithContext oOwnOption =
                KwBelow(oContext, {u"media-col", u"vdrv-media-size-option"});
            const FeatureIdWithContext oEffectiveOption =
                KwBelow(oEffective, {u"vdrv-media-size-option"});
            EXPECT_EQ(SupplementalSize(oOwnOption), pszSize);
            EXPECT_EQ(SupplementalSize(oEffectiveOption), pszSize);
            EXPECT_EQ(DefaultSize(oOwnOption), pszSize);
            EXPECT_EQ(DefaultSize(oEffectiveOption), o.pszJob);
        }
    }
}

TEST_F(UserDefinableTest, WhereMediaTakesUserValuesSoDoesTheName)
{
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(), Capability::SupportedFeatures,
         Numbers({u"media", u"media-col", u"vdrv-media-or-media-key-name", u"cover-front"})},
        {KwPath({u"cover-front"}), Capability::SupportedFeatures,
         Numbers({u"media", u"vdrv-media-or-media-key-name"})},
        {FeatureIdWithContext(), Capability::UserDefinable, Numbers({u"media"})},
        {KwPath({u"media-col"}), Capability::UserDefinable, Numbers({u"media"})},
    };
    Populate(vo);
    EXPECT_TRUE(Caps().IsUserDefinableInParent(FeatureIdWithContext(),
                                               Kw(u"vdrv-media-or-media-key-name"), true));
    // A media collection's list causes nothing.
    EXPECT_FALSE(Caps().IsUserDefinableInParent(KwPath({u"media-col"}),
                                                Kw(u"vdrv-media-or-media-key-name"), true));
}

}  // namespace
}  // namespace handlerstest
