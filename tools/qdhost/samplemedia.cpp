// The sample printer's media as the host describes it: the media types and
// attributes of the job's media collection and of the effective collection
// that the media handler keeps in step with them.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "qdhost/qdhost.h"

#include <initializer_list>
#include <vector>

namespace qdhost
{
namespace
{

using namespace DataModelIds;

// Builds a path from the outermost feature to the innermost, so the order of the list matters:
// "media-col", "media-type" names the type inside the collection. An empty list gives the root
// path.
FeatureIdWithContext MediaPath(std::initializer_list<const char16_t*> apszFeatures)
{
    FeatureIdWithContext oPath;
    for (const char16_t* psz : apszFeatures)
        oPath.PushSetting(FeatureId(CVString(psz)));
    return oPath;
}

/// Media types by weight band, the attributes that choose among them, and
/// stationery of 80 g/m2 as the standard default.
class SampleMediaDataSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // The defaults must be taken by reference, so that the values set below land in the
        // model's standard set and not in a copy.
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        // Only the effective collection is added to the root here; "media-col" gets its members
        // below, but no root entry from this source.
        oCaps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), FeatureId(CVString(u"vdrv-effective-col")), true);
        FeatureIdList oAttributes;
        for (const char16_t* psz :
             {u"media-type", u"media-weight-metric", u"media-front-coating", u"media-hole-count"})
            oAttributes.AddFeature(FeatureId(CVString(psz)));
        oCaps.AddListOfFeaturesSupportedCapability(MediaPath({u"media-col"}), oAttributes, true);
        // The effective collection holds a whole "media-col" of its own, which is why its media
        // type lies three levels deep and the job's only two.
        oCaps.AddListOfFeaturesSupportedCapability(MediaPath({u"vdrv-effective-col"}),
                                                   FeatureId(CVString(u"media-col")), true);
        // The named list keeps its array alive to the end of the method, so both passes of the
        // loop below can read it.
        const std::initializer_list<const char16_t*> apszTypes = {u"stationery",
                                                                  u"stationery-heavyweight",
                                                                  u"cardstock-lightweight",
                                                                  u"cardstock",
                                                                  u"cardstock-heavyweight",
                                                                  u"cardstock-glossy",
                                                                  u"cardstock-heavyweight-glossy",
                                                                  u"cardstock-lightweight-glossy",
                                                                  u"stationery-pre-punched",
                                                                  u"transparency",
                                                                  u"labels"};
        // Both collections get the same types, so a type chosen for the job is also a supported
        // value in the effective collection. A type added to one alone would break that.
        for (const FeatureIdWithContext& oPath :
             {MediaPath({u"media-col", u"media-type"}),
              MediaPath({u"vdrv-effective-col", u"media-col", u"media-type"})})
            oCaps.AddOptionsCapability(oPath, Values(u"media-type", apszTypes), false);
        // Weight is the one attribute here given as a number range; the default of 80 set below
        // must stay within 60 to 350.
        oCaps.AddIntegerRangeCapability(MediaPath({u"media-col", u"media-weight-metric"}), 60, 350);
        oCaps.AddOptionsCapability(MediaPath({u"media-col", u"media-front-coating"}),
                                   Values(u"media-front-coating", {u"none", u"glossy"}), false);
        // The hole counts are option keywords, not integers: "0" and "3" are matched as texts, and
        // a count such as 2 is not among the values.
        oCaps.AddOptionsCapability(MediaPath({u"media-col", u"media-hole-count"}),
                                   Values(u"media-hole-count", {u"0", u"3"}), false);
        // The path says where the setting lies, while the value names only its own feature,
        // "media-type". The keyword has to be one of the types listed above.
        oDefaults.SetOptionValue(
            MediaPath({u"media-col", u"media-type"}),
            ValueId(FeatureId(CVString(u"media-type")), CVString(u"stationery")));
        // Type and weight are the only defaults set here; coating, hole count and the effective
        // collection get none from this source.
        oDefaults.SetIntegerValue(MediaPath({u"media-col", u"media-weight-metric"}), 80);
    }
    // The description does not change with the settings, so an update has nothing to do.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    // Turns keywords into option values of one feature, in the order given; an empty list gives an
    // empty vector. The feature is the last name of the path, not the whole path.
    static std::vector<ValueId> Values(const char16_t* pszFeature,
                                       std::initializer_list<const char16_t*> apszValues)
    {
        std::vector<ValueId> vo;
        for (const char16_t* psz : apszValues)
            vo.emplace_back(FeatureId(CVString(pszFeature)), CVString(psz));
        return vo;
    }
};

}  // namespace

// Callers see only the DataSource interface and own the result; each call makes a new source.
std::unique_ptr<DataSource> MakeSampleMediaDataSource()
{
    return std::make_unique<SampleMediaDataSource>();
}

}  // namespace qdhost
