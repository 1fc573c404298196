// Helpers shared by the files that make up Settings.
#pragma once

#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/settingsimporter.h"
#include "datamodel/translators/settingsintersecter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <memory>
#include <vector>

namespace settings_internal
{

inline const FeatureChangeId s_oValueChanged(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
inline const FeatureChangeId s_oParentSpecified(
    DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);

inline bool IsSetting(const AttributeId& oId)
{
    const AttributeId::AttributeIdEnum e = oId.GetAttributeIdEnum();
    return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY;
}

inline bool IsItem(const AttributeId& oId)
{
    return oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
}

inline std::uint32_t ItemIndex(const AttributeId& oId)
{
    return static_cast<const ListOfValuesItemId&>(oId).GetItemIndex();
}

inline bool IsListKind(AttributeValueEnum e)
{
    return e == AVTE_LISTOFVALUES || e == AVTE_LISTOFATTRIBUTES;
}

/// The feature a setting belongs to: the feature itself, or a capability's.
inline DataModelIds::tagFeatureEnum FeatureOf(const SettingId& oSetting)
{
    return oSetting.GetFeatureEnum();
}

/// The members of "media-col" that a path names without it.
inline bool IsMediaFeature(DataModelIds::tagFeatureEnum eFeature)
{
    switch (static_cast<std::int32_t>(eFeature))
    {
        case 163:
        case 164:
        case 168:
        case 193:
        case 238:
        case 443:
        case 444:
        case 483:
        case 578:
        case 711:
        case 732:
            return true;
        default:
            return eFeature >= 174 && eFeature <= 185;
    }
}

inline bool EndsInMediaCol(const SettingIdWithContext& oPath)
{
    if (oPath.GetNumberOfElements() == 0)
        return false;
    const AttributeId& oLast = oPath.GetLeafAttributeId();
    return oLast.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
           static_cast<const FeatureId&>(oLast).GetFeatureEnum() == DataModelIds::FEAT_MEDIA_COL;
}

/// The first `uCount` elements of a path, as a capability path when the last
/// setting among them is a capability, else as a feature path.
inline std::unique_ptr<SettingIdWithContext> MakePrefix(const SettingIdWithContext& oPath,
                                                        std::size_t uCount)
{
    const auto& vpoPath = oPath.GetPath();
    bool fCapability = false;
    for (std::size_t i = uCount; i-- > 0;)
    {
        if (IsSetting(*vpoPath[i]))
        {
            fCapability = vpoPath[i]->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
            break;
        }
    }
    std::unique_ptr<SettingIdWithContext> poPrefix;
    if (fCapability)
        poPrefix = std::make_unique<CapabilityIdWithContext>();
    else
        poPrefix = std::make_unique<FeatureIdWithContext>();
    for (std::size_t i = 0; i < uCount; ++i)
    {
        if (IsItem(*vpoPath[i]))
            poPrefix->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*vpoPath[i]));
        else
            poPrefix->PushSetting(static_cast<const SettingId&>(*vpoPath[i]));
    }
    return poPrefix;
}

/// The leaf of a path: its last setting and the list item right after it.
struct LeafInfo
{
    bool fValid = false;
    std::size_t uLeaf = 0;                       ///< index of the leaf setting
    const SettingId* poSetting = nullptr;        ///< null for the job
    const ListOfValuesItemId* poItem = nullptr;  ///< the item after the leaf, if any
};

/// Fills `oLeaf` (as it was default-made) in place. Filling a returned copy
/// cost a stalled load on every read: the copy was read back in wider words
/// than it had just been written in.
inline void FillLeafInfo(const SettingIdWithContext& oPath, LeafInfo& oLeaf)
{
    const auto& vpoPath = oPath.GetPath();
    const std::size_t n = vpoPath.size();
    if (n == 0)
    {
        oLeaf.fValid = true;
        return;
    }
    if (IsSetting(*vpoPath[n - 1]))
    {
        oLeaf.uLeaf = n - 1;
    }
    else if (IsItem(*vpoPath[n - 1]) && n >= 2 && IsSetting(*vpoPath[n - 2]))
    {
        oLeaf.uLeaf = n - 2;
        oLeaf.poItem = static_cast<const ListOfValuesItemId*>(vpoPath[n - 1].Get());
    }
    else
    {
        return;
    }
    oLeaf.poSetting = static_cast<const SettingId*>(vpoPath[oLeaf.uLeaf].Get());
    oLeaf.fValid = true;
    // A path of the job-level feature alone names the root, as the empty path does.
    if (n == 1 && oLeaf.poSetting->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        oLeaf.poSetting->GetFeatureEnum() == DataModelIds::FEAT_JOB)
        oLeaf.poSetting = nullptr;
}

inline LeafInfo GetLeafInfo(const SettingIdWithContext& oPath)
{
    LeafInfo oLeaf;
    FillLeafInfo(oPath, oLeaf);
    return oLeaf;
}

/// The path without its trailing list item.
inline std::unique_ptr<SettingIdWithContext> WithoutLeafItem(const SettingIdWithContext& oPath)
{
    SharedListOfValuesItemIdPtr poItem;
    return oPath.GetWithoutLeafListOfValuesItemId(poItem);
}

}  // namespace settings_internal

/// The outcome of a path walk.
struct Settings::Resolved
{
    settings_internal::LeafInfo oLeaf;
    bool fRoot = false;                ///< the path names the root collection
    ListValue* poContainer = nullptr;  ///< holds the leaf attribute
    Attribute* poAttribute = nullptr;  ///< the leaf attribute; null when absent
    bool fPathUnspecified = false;     ///< a list value above the leaf is unspecified
    /// The normalised path when the walk had to complete parent list items.
    std::unique_ptr<SettingIdWithContext> poNormalised;

    AttributeValue* GetValue() const
    {
        return poAttribute != nullptr ? poAttribute->GetAttributeValuePtr() : nullptr;
    }
};
