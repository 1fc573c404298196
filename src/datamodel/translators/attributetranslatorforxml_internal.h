// What the export and the import of the attribute XML form share: the
// features they treat specially and the reading of numbers.
#pragma once

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/datamodelids.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/number.h"

namespace attributexml
{

inline constexpr auto FEAT_INPUT_TRAYS_COL = static_cast<DataModelIds::tagFeatureEnum>(192);
inline constexpr auto FEAT_MEDIA_COL_LOCAL = static_cast<DataModelIds::tagFeatureEnum>(210);
inline constexpr auto FEAT_EFFECTIVE_COL_LOCAL = static_cast<DataModelIds::tagFeatureEnum>(477);
inline constexpr auto FEAT_PAGES_LOCAL = static_cast<DataModelIds::tagFeatureEnum>(188);
inline constexpr auto FEAT_INSERT_AFTER_PAGE_NUMBER_LOCAL =
    static_cast<DataModelIds::tagFeatureEnum>(189);
inline constexpr auto FEAT_INSERT_COUNT_LOCAL = static_cast<DataModelIds::tagFeatureEnum>(190);
inline constexpr auto FEAT_PAGE_OVERRIDES_LOCAL = static_cast<DataModelIds::tagFeatureEnum>(199);
inline constexpr auto FEAT_INSERT_SHEET_LOCAL = static_cast<DataModelIds::tagFeatureEnum>(200);
inline constexpr auto FEAT_MEDIA_COL_DATABASE = static_cast<DataModelIds::tagFeatureEnum>(567);
inline constexpr auto FEAT_REQUESTED_ATTRIBUTES = static_cast<DataModelIds::tagFeatureEnum>(863);
inline constexpr auto FEAT_UNSUPPORTED_REQUESTED = static_cast<DataModelIds::tagFeatureEnum>(937);
inline constexpr double c_dRounding = 0.499999;

/// The text of a number read from `sText` and written back with whole units.
inline CVString RoundedNumberText(const CVString& sText)
{
    return Number(sText, false).GetStringValue(0, c_dRounding, false, true, false);
}

/// Whether the setting is a capability that lists features (supported,
/// required or user-definable ones).
inline bool IsListOfFeaturesCapability(const SettingId& oSetting)
{
    const auto* poCapability = dynamic_cast<const CapabilityId*>(&oSetting);
    if (poCapability == nullptr)
        return false;
    const DataModelIds::CapabilityTypeEnum eType = poCapability->GetCapabilityTypeEnum();
    return eType == static_cast<DataModelIds::CapabilityTypeEnum>(24004) ||
           eType == static_cast<DataModelIds::CapabilityTypeEnum>(24007) ||
           eType == static_cast<DataModelIds::CapabilityTypeEnum>(24008);
}

}  // namespace attributexml
