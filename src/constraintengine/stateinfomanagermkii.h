// StateInfoManagerMkII: what the user interface asks of the constraint
// engine about how a feature and its values are shown.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/featureref/istateinfomanager.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <map>

class FeatureInfo;
class IConstraintEngineMkIIHost;

/// Owned by the engine and created on first demand. Reads the per-feature
/// states through their item-0 records; an alias lets one option feature
/// show the states of another. Used on the data model's thread.
class QDENGINE_API StateInfoManagerMkII final : public IStateInfoManager
{
public:
    explicit StateInfoManagerMkII(const SharedPtr<IConstraintEngineMkIIHost>& poHost)
        : m_poHost(poHost)
    {
    }
    ~StateInfoManagerMkII() override = default;

    SharedPtr<InterpretedState> GetFeatureInterpretedState(
        const SettingIdWithContext& oPath) const override;
    SharedPtr<InterpretedState> GetUnspecifiedFeatureInterpretedState(
        const SettingIdWithContext& oPath) const override;
    void GetOptionInterpretedStates(const SettingIdWithContext& oPath,
                                    const std::vector<ValueId>& voValues,
                                    std::vector<InterpretedState>& voStates, bool fPlaceholder,
                                    CVString& sCombinedInfoBtnMsg,
                                    CVString& sCombinedCbrBtnMsg) const override;
    /// The states of `eAlias` are read from `eFeature`'s.
    void AddOptionConstrAlias(DataModelIds::tagFeatureEnum eAlias,
                              DataModelIds::tagFeatureEnum eFeature);

private:
    /// The state of the path's item-0 record (alias applied), or empty.
    SharedPtr<FeatureInfo> Find(const SettingIdWithContext& oPath) const;

    SharedPtr<IConstraintEngineMkIIHost> m_poHost;
    std::map<DataModelIds::tagFeatureEnum, DataModelIds::tagFeatureEnum> m_oAliases;
};
