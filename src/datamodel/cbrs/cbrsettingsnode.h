// A place in the CBR settings, found once, from which the members below it
// are read: an item of "context-based-restrictions" and what lies under it
// are read from the item, not by walking every member's path from the root.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settings.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <optional>
#include <vector>

class AttributeValue;

/// Every read answers what the same read of the node's path through
/// `Settings` answers: the same value, the same state (an unspecified
/// collection or list above the value makes it unspecified). Where the tree
/// does not have the shape of its paths (a member asked of a list of values,
/// which the store's walk answers by completing the path with list items
/// where the vocabulary has lists), the node and everything below it are
/// read by path. A node refers to the node it was asked of and to the
/// settings: both outlive it. Used on one thread at a time.
class QDENGINE_API CbrSettingsNode
{
public:
    /// The place of `oPath`, found from the root.
    CbrSettingsNode(const Settings& oSettings, const FeatureIdWithContext& oPath);

    /// The member `eFeature` of this collection.
    CbrSettingsNode Child(DataModelIds::tagFeatureEnum eFeature) const;
    /// The item `uIndex` of this list.
    CbrSettingsNode Item(std::uint32_t uIndex) const;

    /// The value, or null (`Settings::FindValue`).
    const AttributeValue* GetValue() const;
    /// The number of elements of the list, 0 when there is none
    /// (`Settings::GetNumberOfListItems`).
    std::uint32_t GetNumberOfListItems() const;
    SettingStateEnum GetStringValue(CVString& sValue) const;
    SettingStateEnum GetListOfOptionValues(std::vector<ValueId>& voValues) const;
    SettingStateEnum GetListOfIntegerRangesValue(std::vector<RangeOfInteger>& voValues) const;

private:
    CbrSettingsNode(const CbrSettingsNode& oParent, DataModelIds::tagFeatureEnum eFeature,
                    std::uint32_t uItem, bool fItem);
    /// The path of the node, made from its parents' (only for a read by path).
    FeatureIdWithContext GetPath() const;
    /// The value when it is of kind `eKind`, with its state.
    const AttributeValue* FindOfKind(AttributeValueEnum eKind, SettingStateEnum& eState) const;

    const Settings& m_oSettings;
    const CbrSettingsNode* m_poParent = nullptr;
    /// The path of the node found from the root.
    std::optional<FeatureIdWithContext> m_ooPath;
    DataModelIds::tagFeatureEnum m_eFeature{};
    std::uint32_t m_uItem = 0;
    bool m_fItem = false;
    /// Read through `Settings` by the node's path.
    bool m_fByPath = false;
    const AttributeValue* m_poValue = nullptr;
    /// A collection or list above the value is unspecified.
    bool m_fPathUnspecified = false;
};
