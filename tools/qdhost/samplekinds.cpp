// The sample printer's features of the value kinds other than options: a
// number, a text, a length and a set of finishings, with constraints among
// them, described as a data source of its own.
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "qdhost/qdhost.h"
#include "utilities/utilitiesdll/dimension.h"

#include <memory>
#include <vector>

namespace qdhost
{
namespace
{

using namespace DataModelIds;

// A path of one feature, for settings that sit directly at the root and not inside a collection.
FeatureIdWithContext Top(const char16_t* pszFeature)
{
    return FeatureIdWithContext(FeatureId(CVString(pszFeature)));
}

// An option value carries the feature it belongs to, so the keywords made here are tied to
// "finishings".
ValueId Finishing(const char16_t* pszKeyword)
{
    return ValueId(FeatureId(CVString(u"finishings")), CVString(pszKeyword));
}

/// The job name, the trim width of booklets and the finishings, with three
/// constraints: many copies leave out finishing "7", finishing "13" keeps
/// the trim width at most 210 mm, and a job named "proof" prints one copy.
class SampleKindsDataSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // This is a reference to the model's standard defaults: the Set calls below write there
        // directly, and a copy would lose them.
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        FeatureIdList oRoot;
        for (const char16_t* psz : {u"job-name", u"booklet-trim-width", u"finishings"})
            oRoot.AddFeature(FeatureId(CVString(psz)));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, true);
        oDefaults.SetStringValue(Top(u"job-name"), CVString(u"untitled"));
        oCaps.AddDimensionRangeCapability(Top(u"booklet-trim-width"),
                                          Dimension(100.0, Dimension::UNITS_MILLIMETERS),
                                          Dimension(320.0, Dimension::UNITS_MILLIMETERS));
        // 297 lies inside the range of 100 to 320 but above the 210 that finishing "13" allows, so
        // adding "13" to the defaults brings the second constraint into play.
        oDefaults.SetDimensionValue(Top(u"booklet-trim-width"),
                                    Dimension(297.0, Dimension::UNITS_MILLIMETERS));
        oCaps.AddOptionsCapability(Top(u"finishings"),
                                   {Finishing(u"3"), Finishing(u"7"), Finishing(u"13")}, false);
        // With only "3" chosen, the defaults neither hold the "7" that many copies exclude nor
        // trigger the limit on the trim width.
        oDefaults.SetListOfOptionValues(Top(u"finishings"), {Finishing(u"3")});

        IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
        // Two constraints name "copies", but this source adds no capability or default for it;
        // those have to come from another source.
        const FeatureId oCopies{CVString(u"copies")};
        const FeatureId oFinishings{CVString(u"finishings")};
        const FeatureId oTrimWidth{CVString(u"booklet-trim-width")};
        const FeatureId oJobName{CVString(u"job-name")};
        // The comparison is strict: 50 copies still go with finishing "7", 51 do not.
        Add(oConstraints, Condition(oCopies, GREATER_THAN, 50, ConditionOptions()),
            Condition(oFinishings, DOES_NOT_CONTAIN, ValSet(std::vector<ValueId>{Finishing(u"7")}),
                      ConditionOptions()));
        // The trigger is membership, so "3" and "13" together count as well as "13" alone. A trim
        // width of exactly 210 mm still passes.
        Add(oConstraints,
            Condition(oFinishings, CONTAINS, ValSet(std::vector<ValueId>{Finishing(u"13")}),
                      ConditionOptions()),
            Condition(oTrimWidth, LESS_THAN_OR_EQUAL_TO,
                      Dimension(210.0, Dimension::UNITS_MILLIMETERS), ConditionOptions()));
        // The default name "untitled" leaves this constraint idle.
        Add(oConstraints, Condition(oJobName, EQUAL_TO, CVString(u"proof"), ConditionOptions()),
            Condition(oCopies, EQUAL_TO, 1, ConditionOptions()));
    }
    // What this source supplies is fixed in IntegrateSourceData, so there is nothing to bring up
    // to date.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    // The order of the conditions matters: the second has to hold once the first is true, and
    // swapping them states a different rule.
    static void Add(IConstraintsIntegratorMkII& oConstraints, const Condition& oTrigger,
                    const Condition& oTarget)
    {
        oConstraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(oTrigger, oTarget, ConstraintMkIIOptions())));
    }
};

}  // namespace

// The class is local to this file, so callers reach it through this function, and they own the
// source it returns.
std::unique_ptr<DataSource> MakeSampleKindsDataSource()
{
    return std::make_unique<SampleKindsDataSource>();
}

}  // namespace qdhost
