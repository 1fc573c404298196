// One in-force candidate of the printer's context-based restrictions: a
// context and the restrictions that hold in it. The constraints made from it
// carry it as their message request.
#pragma once

#include "constraintengine/iconstraintmsgrequest.h"
#include "datamodel/cbrs/cbrcontext.h"
#include "datamodel/cbrs/cbrrestriction.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

class CbrConstraintServices;
class CbrSettingsNode;
class FeatureServices;

/// Copies share the restriction objects and copy the context. Compared by
/// identity, as the engine compares message requests. Used on one thread at
/// a time.
class QDENGINE_API CbrInstance final : public IConstraintMsgRequest
{
public:
    CbrInstance();
    CbrInstance(const CbrInstance& oOther);
    CbrInstance& operator=(const CbrInstance&) = delete;
    ~CbrInstance() override;

    /// The instance of one item of "context-based-restrictions"; empty when
    /// the item has no usable context or gives no restriction.
    static SharedPtr<CbrInstance> Create(const CbrSettingsNode& oItem, std::int32_t iDelta,
                                         const ValueId& oApplication, const std::tm& tmLocal);

    bool IsEqual(const IConstraintMsgRequest& oOther) const override;
    bool LessThan(const IConstraintMsgRequest& oOther) const override;

    /// Whether the context applies (applications and time match).
    bool IsInForce() const { return m_fInForce; }
    const CbrContext& GetContext() const { return *m_poContext; }
    const std::vector<std::shared_ptr<const CbrRestriction>>& GetRestrictions() const
    {
        return m_vpoRestrictions;
    }
    /// The feature of the first restriction. Requires: a restriction.
    const FeatureId& GetFirstRestrictedFeature() const;
    /// Whether the first restriction is on `oFeature` and its values, from
    /// "restricted", hold `oValue`.
    bool FirstRestrictsValue(const FeatureId& oFeature, const ValueId& oValue) const;
    /// Same restrictions, one by one in order.
    bool HasSameRestrictions(const CbrInstance& oOther) const;

    void AddRestriction(std::shared_ptr<const CbrRestriction> poRestriction);

    /// Adds the instance's constraint definitions (nothing when it is not in
    /// force), one per pass until every restriction is done. Each carries
    /// `poSelf`, a share of this instance, as its message request, so that
    /// the instance lives as long as the engine holds the definition.
    /// Requires: `poSelf` holds this instance.
    void AddConstraints(const SharedPtr<CbrInstance>& poSelf, CbrConstraintServices& oServices,
                        FeatureServices& oEvents) const;

private:
    struct Other;
    /// An instance of the context, in force when the context applies.
    explicit CbrInstance(std::unique_ptr<CbrContext> poContext);
    bool ReadRestrictions(const CbrSettingsNode& oItem);
    bool ReadGroup(const CbrSettingsNode& oGroup, bool fRestricted, std::vector<Other>& voOthers);
    void Add(const FeatureId& oFeature, std::vector<ValueId> voValues, bool fRestricted,
             std::vector<Other>& voOthers);
    void AddJobFeatures(std::vector<FeatureId> voFeatures, bool fMapJobTypes, bool fRestricted,
                        std::vector<Other>& voOthers);

    bool m_fInForce = true;
    std::unique_ptr<CbrContext> m_poContext;
    std::vector<std::shared_ptr<const CbrRestriction>> m_vpoRestrictions;
};
