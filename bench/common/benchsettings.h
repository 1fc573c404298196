// About 300 settings of the compiled-in vocabulary (integers, flags and
// texts at the top level) with the data source that supports them and gives
// each a standard default, shared by the benchmarks that need a data model of
// a realistic size.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/featurehandlers.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench
{

using namespace DataModelIds;

inline constexpr std::size_t kSettings = 300;

struct Setting
{
    tagFeatureEnum eFeature;
    AttributeValueEnum eKind;
};

/// The first 300 plain integer, flag and text features of the vocabulary.
inline const std::vector<Setting>& Settings300()
{
    static const std::vector<Setting> s_vo = []
    {
        std::vector<Setting> vo;
        for (int i = 1; i < 4000 && vo.size() < kSettings; ++i)
        {
            const auto e = static_cast<tagFeatureEnum>(i);
            if (!FeatureId::DoesFeatureIdExist(e))
                continue;
            const FeatureId oFeature(e);
            const AttributeValueEnum eKind = oFeature.GetSyntax();
            if ((eKind == AVTE_INTEGER || eKind == AVTE_BOOLEAN || eKind == AVTE_STRING) &&
                oFeature.GetParentTypeEnum() == E_NOT_A_PARENT &&
                oFeature.GetStatusFlagEnum() != E_IS_STATUS)
                vo.push_back({e, eKind});
        }
        return vo;
    }();
    return s_vo;
}

inline CVString TextOf(std::size_t i)
{
    return CVString::FromUtf8("Setting text number " + std::to_string(i) + " of the job");
}

/// Writes the value of every setting into `oStore`.
inline void WriteValues(Settings& oStore)
{
    const std::vector<Setting>& vo = Settings300();
    for (std::size_t i = 0; i < vo.size(); ++i)
    {
        const FeatureIdWithContext oPath{FeatureId(vo[i].eFeature)};
        switch (vo[i].eKind)
        {
            case AVTE_INTEGER:
                oStore.SetIntegerValue(oPath, static_cast<std::uint32_t>(i * 7));
                break;
            case AVTE_BOOLEAN:
                oStore.SetBooleanValue(oPath, i % 2 == 0);
                break;
            default:
                oStore.SetStringValue(oPath, TextOf(i));
                break;
        }
    }
}

inline FeatureIdList SupportedList()
{
    FeatureIdList oList;
    for (const Setting& o : Settings300())
        oList.AddFeature(o.eFeature);
    return oList;
}

/// The list of `SupportedList`, made once for the thread: a data source
/// hands over a list it holds, as the bare-store side writes a list made
/// before its timed loop.
inline const FeatureIdList& SupportedListOfThread()
{
    thread_local const FeatureIdList s_o = SupportedList();
    return s_o;
}

/// Supports every setting at the top level and gives each a standard default.
class BenchDataSource final : public InertDataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        oInterfaces.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), SupportedListOfThread(), false);
        WriteValues(oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD));
    }
};

}  // namespace bench
