// StateInfoManagerMkII: what the user interface asks of the constraint
// engine about how a feature and its values are shown.
#pragma once

#include "constraintengine/istateinfomanager.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <map>
#include <set>

class FeatureInfo;
class IConstraintEngineMkIIHost;

/// Owned by the engine and created on first demand. Reads the per-feature
/// states; keeps the aliases it is given, which no query reads. Used on the
/// data model's thread.
class QDENGINE_API StateInfoManagerMkII final : public IStateInfoManager
{
public:
    explicit StateInfoManagerMkII(IConstraintEngineMkIIHost& oHost) : m_poHost(&oHost) {}
    ~StateInfoManagerMkII() override = default;

    SharedPtr<InterpretedState> GetFeatureInterpretedState(
        const FeatureIdWithContext& oPath) const override;
    SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(
        const FeatureIdWithContext& oPath) const override;
    void GetOptionInterpretedStates(const FeatureIdWithContext& oPath,
                                    const std::vector<ValueId>& voValues,
                                    std::vector<InterpretedState>& voStates, bool fPlaceholder,
                                    CVString& sCombinedInfoBtnMsg,
                                    CVString& sCombinedCbrBtnMsg) const override;
    /// Keeps the first record per feature for the aliased value.
    void AddOptionConstrAlias(const FeatureIdWithContext& oFeature, const ValueId& oValue,
                              const FeatureIdWithContext& oAliasedFeature,
                              const ValueId& oAliasedValue) override;

    /// One recorded alias.
    struct AliasRecord
    {
        FeatureIdWithContext oFeature;
        ValueId oValue;
        FeatureIdWithContext oAliasedFeature;
    };
    struct AliasLess
    {
        bool operator()(const AliasRecord& o1, const AliasRecord& o2) const
        {
            return o1.oFeature.LessThan(o2.oFeature);
        }
    };
    using AliasMap = std::map<ValueId, std::set<AliasRecord, AliasLess>, ValSet::ValueEnumLess>;
    const AliasMap& GetAliases() const { return m_oAliases; }

private:
    /// The state of the path (a leaf of list item 0 dropped), never made.
    SharedPtr<FeatureInfo> Find(const FeatureIdWithContext& oPath) const;

    IConstraintEngineMkIIHost* m_poHost;  ///< not owned: the engine owns both
    AliasMap m_oAliases;
};
