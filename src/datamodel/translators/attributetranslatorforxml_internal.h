// What the export and the import of the attribute XML form share: the
// features they treat specially and the reading of numbers.
#pragma once

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/datamodelids.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/number.h"

namespace attributexml
{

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
