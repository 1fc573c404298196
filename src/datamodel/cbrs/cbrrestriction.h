// One restriction of a context-based restriction item: a feature that may not
// take some values (or, for "restricted-all-but", may take only them).
#pragma once

#include "constraintengine/condition.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"

#include <memory>
#include <vector>

/// Immutable once made; copies of an instance share it. Used on one thread
/// at a time.
class CbrConstraintServices;
class FeatureServices;

class QDENGINE_API CbrRestriction final
{
public:
    /// With `fRestricted` false "unspecified" joins the values. The
    /// replacement may be null.
    CbrRestriction(const FeatureId& oFeature, std::vector<ValueId> voValues,
                   std::unique_ptr<AttributeValue> poReplacement, bool fRestricted);

    const FeatureId& GetFeature() const { return m_oFeature; }
    const std::vector<ValueId>& GetValues() const { return *m_poValues; }
    /// The value offered instead; null when none.
    const AttributeValue* GetReplacement() const { return m_poReplacement.get(); }
    /// True for values that may not be used; false for all values but these.
    bool IsRestricted() const { return m_fRestricted; }

    /// Adds this restriction's condition for one pass to `oHandle` (stored
    /// when empty, joined otherwise); true when no further pass is needed.
    /// The sides and proof-print events go to `oEvents`.
    bool AddCondition(CbrConstraintServices& oServices, FeatureServices& oEvents,
                      std::uint32_t uPass, Condition& oHandle,
                      DataModelIds::tagComparisonEnum eComparison) const;
    /// The "vdrv-priv-ui-tray" values of "input-tray" values, in order.
    static std::vector<ValueId> MapTrayValues(const std::vector<ValueId>& voTrays);

    /// Feature, value sets, replacement and flag equal.
    bool operator==(const CbrRestriction& oOther) const;
    /// By feature, all-but before restricted, a replacement before none, the
    /// replacements, then the value sets in ascending order.
    bool operator<(const CbrRestriction& oOther) const;

private:
    FeatureId m_oFeature;
    std::shared_ptr<const std::vector<ValueId>> m_poValues;
    std::shared_ptr<const AttributeValue> m_poReplacement;
    bool m_fRestricted;
};
