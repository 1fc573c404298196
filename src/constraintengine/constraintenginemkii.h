// ConstraintEngineMkII: collects constraint definitions, expands them once
// into engine constraints and keeps the feature order, the message
// generators and the state-information manager.
#pragma once

#include "constraintengine/iconstraintmsggenerator.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <map>
#include <vector>

class ConstraintMkII;
class ConstraintMkIIDefinition;
class FeatureInfo;
class IConstraintEngineMkIIHost;
class StateInfoManagerMkII;

/// The engine does not watch the settings: its host does. It owns the host
/// (the host points back without owning), the definitions and the engine
/// constraints. Used on the data model's thread; exceptions of definitions
/// and conditions pass through `Initialize`.
class QDENGINE_API ConstraintEngineMkII final : public IConstraintsIntegratorMkII
{
public:
    explicit ConstraintEngineMkII(const SharedPtr<IConstraintEngineMkIIHost>& poHost);
    ConstraintEngineMkII(const ConstraintEngineMkII&) = delete;
    ConstraintEngineMkII& operator=(const ConstraintEngineMkII&) = delete;
    ~ConstraintEngineMkII() override;

    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& poDefinition) override;
    void AddConstraintRemovalDefinition(
        const SharedPtr<ConstraintMkIIDefinition>& poDefinition) override;
    void RegisterConstraintMsgGenerator(
        const SharedPtr<IConstraintMsgGenerator>& poGenerator) override;
    SharedPtr<IConstraintMsgGenerator> GetConstraintMsgGenerator(
        IConstraintMsgGenerator::ConstraintMsgTypeEnum eType) const;
    void Dump() const {}

    /// Erases a definition not yet expanded; refused (and logged) after
    /// `Initialize`. Answers whether it was erased.
    bool RemoveConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& poDefinition);

    /// Gives the host the engine, initialises the definitions, applies the
    /// removal definitions, expands the rest and records the item counts of
    /// the lists of collections that exist now.
    void Initialize();
    void AddConstraint(const SharedPtr<ConstraintMkII>& poConstraint);
    void EnsureListOfCollectionsConstraints(const SharedPtr<FeatureInfo>& poState);
    SharedPtr<StateInfoManagerMkII> GetStateInfoManager();
    void SetFeatureOrder(const std::vector<FeatureIdWithContext>& voPaths);
    std::uint32_t AddToFeatureOrder(const FeatureIdWithContext& oPath);
    std::uint32_t GetFeatureOrderIndex(const FeatureIdWithContext& oPath) const;

    // Accessors.
    IConstraintEngineMkIIHost& GetHost() const { return *m_poHost; }
    const std::vector<SharedPtr<ConstraintMkII>>& GetConstraints() const
    {
        return m_vpoConstraints;
    }
    const std::map<std::uint32_t, SharedPtr<ConstraintMkIIDefinition>>& GetDefinitions() const
    {
        return m_oDefinitions;
    }
    bool IsInitialized() const { return m_fInitialized; }
    /// The number of the constraint cycle under way. Run counts and "value
    /// changed" marks belong to the cycle they were made in: advancing the
    /// number at a cycle's end resets them all without visiting any.
    std::uint64_t GetCycle() const { return m_uiCycle; }
    void AdvanceCycle() { ++m_uiCycle; }
    std::uint32_t GetRecordedListItemCount(const FeatureIdWithContext& oPath) const;

private:
    struct PathLess
    {
        bool operator()(const FeatureIdWithContext& o1, const FeatureIdWithContext& o2) const
        {
            return o1.LessThan(o2);
        }
    };

    SharedPtr<IConstraintEngineMkIIHost> m_poHost;
    std::uint64_t m_uiCycle = 0;
    SharedPtr<StateInfoManagerMkII> m_poStateInfoManager;
    using DefinitionMap = std::map<std::uint32_t, SharedPtr<ConstraintMkIIDefinition>>;
    /// Logs the definition and erases it; `it` moves to the next one.
    void DropDefinition(DefinitionMap::iterator& it);

    /// By definition id.
    DefinitionMap m_oDefinitions;
    std::map<std::uint32_t, SharedPtr<ConstraintMkIIDefinition>> m_oRemovalDefinitions;
    /// In running-number order.
    std::vector<SharedPtr<ConstraintMkII>> m_vpoConstraints;
    std::map<IConstraintMsgGenerator::ConstraintMsgTypeEnum, SharedPtr<IConstraintMsgGenerator>>
        m_oGenerators;
    std::map<FeatureIdWithContext, std::uint32_t, PathLess> m_oOrder;
    std::uint32_t m_uiNextOrderIndex = 11;
    std::map<FeatureIdWithContext, std::uint32_t, PathLess> m_oListItemCounts;
    bool m_fInitialized = false;
    std::map<FeatureIdWithContext, std::uint32_t, PathLess> m_oDefinitionOrder;
    std::uint32_t m_uiNextPosition = 2;
};
