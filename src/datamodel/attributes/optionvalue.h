// OptionValue: the value of an enumerated setting: one chosen option, or one
// feature chosen as the value of a list of features.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/pools/coredllmemory.h"

#include <memory>

class FeatureId;
class ValueId;

/// Kind 2. Holds one identifier, never none: a `ValueId` (the chosen option)
/// or a `FeatureId`. The value id 5001 is the unset option: an option value
/// holding it is unspecified and refuses to become specified. Copies never
/// share the identifier. CPSS text: the identifier's own.
///
/// Objects come from the "OptionValue" pool. The checked getters raise
/// `ExceptionAttributeValueTypeMismatch` when the identifier is of the other
/// kind; nothing else throws on its own account.
class QDENGINE_API OptionValue final : public AttributeValue
{
    QD_CORE_DLL_POOLED_CLASS(OptionValue, OptionValue)

public:
    /// Unspecified, holding a new `ValueId` 5001.
    OptionValue();
    /// Takes `poId` over (null stands for the unset value); specified unless
    /// it is the unset value.
    explicit OptionValue(std::unique_ptr<AttributeId> poId);
    /// Shares `poId`; specified unless it is the unset value.
    explicit OptionValue(const SharedAttributeIdPtr& poId);
    /// Holds a clone of `oId`; specified unless it is the unset value.
    explicit OptionValue(const AttributeId& oId);
    /// A clone of the other's identifier and its flag.
    OptionValue(const OptionValue& oOther);
    /// Inside one change: the other's flag and a clone of its identifier.
    OptionValue& operator=(const OptionValue& oOther);
    ~OptionValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: <identifier dump>".
    CVString GetDumpDisplayString(bool fVerbose) const override;
    /// False while the unset value is held.
    bool OkToSetToSpecified() const override;

    /// Equal flags and equal identifiers.
    bool operator==(const OptionValue& oOther) const;
    bool operator!=(const OptionValue& oOther) const { return !(*this == oOther); }
    /// The identifiers' order; the flag takes no part.
    bool operator<(const OptionValue& oOther) const;

    // Unchecked getters.
    const AttributeId& GetValue() const { return *m_poIdObject; }
    /// The kind of the held identifier, read without reaching it.
    AttributeId::AttributeIdEnum GetValueKind() const { return m_eIdKind; }
    /// The number of the held value id, read without reaching it; 5001
    /// while the identifier is not a value id.
    DataModelIds::tagValueEnum GetValueIdEnum() const { return m_eIdValue; }
    const ValueId& GetValueIdValueStaticCast() const;
    const FeatureId& GetFeatureIdValueStaticCast() const;
    /// A shared copy of the identifier pointer.
    SharedAttributeIdPtr GetValueAsSharedPtr() const { return m_poId; }
    /// A shared copy of the identifier pointer as a value id or a feature id
    /// (the count goes up by one), without a check of its kind.
    SharedPtr<ValueId> GetValueIdValueAsSharedPtr(SharedPtrStaticCastEnum) const;
    SharedPtr<FeatureId> GetFeatureIdValueAsSharedPtr(SharedPtrStaticCastEnum) const;

    // Checked getters.
    const ValueId& GetValueIdValue() const;
    SharedAttributeIdPtr GetValueIdValueAsSharedPtr() const;
    const FeatureId& GetFeatureIdValue() const;
    SharedAttributeIdPtr GetFeatureIdValueAsSharedPtr() const;
    /// A copy of the held value id while specified, 5001 while not.
    ValueId GetValueIdValueIncludeUnspecified() const;

    /// Holds `poId` (null stands for the unset value), inside one change; the
    /// unset value makes the option unspecified, any other id specified.
    void SetValue(std::unique_ptr<AttributeId> poId);

private:
    /// A value id 5001.
    static bool IsValUnspecified(const AttributeId& oId);
    /// Reads the kind and number of the identifier just held.
    void KeepIdFacts();

    /// The identifier's kind and, for a value id, its number, kept with it;
    /// first, so that they share a cache line with the value's kind and flag
    /// more often.
    AttributeId::AttributeIdEnum m_eIdKind = AttributeId::ATTRIBUTE_ID_VALUE;
    DataModelIds::tagValueEnum m_eIdValue = DataModelIds::VAL_UNSPECIFIED;
    SharedAttributeIdPtr m_poId;
    /// The object of `m_poId`, set with it: a read of the identifier reaches
    /// it without the count block.
    const AttributeId* m_poIdObject;
};
