// ConstraintMkIIOptions: what kind of constraint a definition is and how the
// engine acts when it holds.
#pragma once

#include "constraintengine/iconstraintmsgrequest.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pools/coredllmemory.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <optional>

/// A plain value built from one-field constructors and joined with
/// `operator|` (the right operand wins where both specify a field). Every
/// field is optional: an unspecified field answers a default (some depend on
/// the constraint type), and unspecified differs from specified-with-the-
/// default in joins, comparisons and dumps. Objects come from the calling
/// thread's "ConstraintMkIIOptions" pool; one thread at a time.
class QDENGINE_API ConstraintMkIIOptions final
{
    QD_CORE_DLL_POOLED_CLASS(ConstraintMkIIOptions, ConstraintMkIIOptions)

public:
    // The numbers are stored in constraint definitions; never renumber.
    enum ConstraintType : std::int32_t
    {
        CT_INTERATTRIBUTE_RESTRICTION = 10,
        CT_INTERATTRIBUTE_PREFERENCE = 11,
        CT_INTERATTRIBUTE_DEFAULT_RESTRICTION = 12,
        CT_INTERATTRIBUTE_SYNCHRONIZATION = 13,
    };
    enum DisableBehaviorEnum : std::int32_t
    {
        DBE_DISABLE_VALUES_ONLY = 20,
        DBE_DISABLE_CONTROLS = 21,
        DBE_DISABLE_CONTROLS_AND_HIDE = 22,
        DBE_DISABLE_CONTROLS_AND_CLEAR = 23,
        DBE_DISABLE_NOTHING = 24,
    };
    enum AllowOrPreventCapabilityRemovalEnum : std::int32_t
    {
        CRE_ALLOW_CAPABILITY_REMOVAL = 30,
        CRE_PREVENT_CAPABILITY_REMOVAL = 31,
    };
    enum DisableBasedOnFeaturePriorityEnum : std::int32_t
    {
        DFP_DISABLE_IF_LOWER_FEATURE_PRIORITY = 40,
        DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY = 41,
    };
    enum AllowOrPreventRollbackEnum : std::int32_t
    {
        RB_ALLOW_ROLLBACK = 50,
        RB_PREVENT_ROLLBACK = 51,
    };
    enum IsCBRConstraintEnum : std::int32_t
    {
        CBR_FALSE = 60,
        CBR_TRUE = 61,
    };
    enum ConstraintDebugEnum : std::int32_t
    {
        CDBG_CONSTRAINT_DEBUG_NONE = 70,
        CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE = 71,
        CDBG_CONSTRAINT_DEBUG_TEST = 72,
    };

    /// Every field unspecified.
    ConstraintMkIIOptions() = default;
    /// The type; 13 (synchronization) also specifies disable nothing and
    /// prevent rollback.
    ConstraintMkIIOptions(ConstraintType eType);                                // NOLINT
    ConstraintMkIIOptions(DisableBehaviorEnum eBehavior);                       // NOLINT
    ConstraintMkIIOptions(AllowOrPreventCapabilityRemovalEnum eRemoval);        // NOLINT
    ConstraintMkIIOptions(DisableBasedOnFeaturePriorityEnum eFeaturePriority);  // NOLINT
    ConstraintMkIIOptions(AllowOrPreventRollbackEnum eRollback);                // NOLINT
    ConstraintMkIIOptions(IsCBRConstraintEnum eCbr);                            // NOLINT
    ConstraintMkIIOptions(ConstraintDebugEnum eDebug);                          // NOLINT
    /// The resource id of the text behind the info button.
    ConstraintMkIIOptions(unsigned int uiInfoBtnMsgId);                        // NOLINT
    ConstraintMkIIOptions(const SharedPtr<IConstraintMsgRequest>& poRequest);  // NOLINT
    ConstraintMkIIOptions(DataModelIds::ObserverPriorityEnum ePriority);       // NOLINT
    /// Specified fields copied, the message request shared.
    ConstraintMkIIOptions(const ConstraintMkIIOptions& oOther) = default;
    ConstraintMkIIOptions& operator=(const ConstraintMkIIOptions& oOther);
    ~ConstraintMkIIOptions() = default;

    // Getters: the stored value or the default.
    ConstraintType GetConstraintType() const;
    /// 20 for restrictions and default restrictions, 24 for preferences and
    /// synchronizations, when unspecified.
    DisableBehaviorEnum GetDisableBehaviorEnum() const;
    bool IsDisableBehaviorSpecified() const { return m_oDisableBehavior.has_value(); }
    AllowOrPreventCapabilityRemovalEnum GetAllowOrPreventCapabilityRemovalEnum() const;
    DisableBasedOnFeaturePriorityEnum GetDisableBasedOnFeaturePriorityEnum() const;
    AllowOrPreventRollbackEnum GetAllowOrPreventRollbackEnum() const;
    /// True only for a stored CBR_TRUE.
    bool IsCbr() const;
    ConstraintDebugEnum GetConstraintDebugEnum() const;
    unsigned int GetInfoBtnMsgId() const;
    SharedPtr<IConstraintMsgRequest> GetConstraintMsgRequest() const { return m_poMsgRequest; }
    /// By the effective type when unspecified.
    DataModelIds::ObserverPriorityEnum GetPriority() const;

    // Setters: the field becomes specified with the value.
    /// Sets only the type, also for 13.
    void SetConstraintType(ConstraintType eType) { m_oType = eType; }
    void SetDisableBehaviorEnum(DisableBehaviorEnum eBehavior) { m_oDisableBehavior = eBehavior; }
    void SetAllowOrPreventCapabilityRemovalEnum(AllowOrPreventCapabilityRemovalEnum eRemoval)
    {
        m_oCapabilityRemoval = eRemoval;
    }
    void SetDisableBasedOnFeaturePriorityEnum(DisableBasedOnFeaturePriorityEnum eFeaturePriority)
    {
        m_oFeaturePriority = eFeaturePriority;
    }
    void SetAllowOrPreventRollbackEnum(AllowOrPreventRollbackEnum eRollback)
    {
        m_oRollback = eRollback;
    }
    void SetIsCbr(bool fCbr) { m_oCbr = fCbr ? CBR_TRUE : CBR_FALSE; }
    void SetConstraintDebugEnum(ConstraintDebugEnum eDebug) { m_oDebug = eDebug; }
    void SetInfoBtnMsgId(unsigned int uiInfoBtnMsgId) { m_oInfoBtnMsgId = uiInfoBtnMsgId; }
    void SetConstraintMsgRequest(const SharedPtr<IConstraintMsgRequest>& poRequest)
    {
        m_poMsgRequest = poRequest;
    }
    void SetPriority(DataModelIds::ObserverPriorityEnum ePriority) { m_oPriority = ePriority; }

    /// A fresh object merged field by field; a non-restriction type with an
    /// explicit disable behaviour other than 24 gets 24.
    ConstraintMkIIOptions operator|(const ConstraintMkIIOptions& oOther) const;
    /// Every field in the same state; requests compared by the left one's IsEqual.
    bool operator==(const ConstraintMkIIOptions& oOther) const;
    bool operator!=(const ConstraintMkIIOptions& oOther) const { return !(*this == oOther); }
    /// A strict order over the fields' states (unspecified first), requests by
    /// their LessThan.
    bool operator<(const ConstraintMkIIOptions& oOther) const;
    /// A pooled copy held by a new owning pointer.
    SharedPtr<ConstraintMkIIOptions> Clone() const;

    // Dump texts: a specified field's name; an unspecified one's default with
    // a leading "*" when `fShowDefault`, else empty.
    CVString GetConstraintTypeDumpDisplayString(bool fShowDefault) const;
    CVString GetDisableBehaviorDumpDisplayString(bool fShowDefault) const;
    CVString GetAllowOrPreventCapabilityRemovalDumpDisplayString(bool fShowDefault) const;
    CVString GetDisableBasedOnFeaturePriorityDumpDisplayString(bool fShowDefault) const;
    CVString GetAllowOrPreventRollbackDumpDisplayString(bool fShowDefault) const;
    CVString GetIsCbrConstraintDumpDisplayString(bool fShowDefault) const;
    CVString GetConstraintDebugDumpDisplayString(bool fShowDefault) const;
    /// "InfoBtnMsgResId: <id>".
    CVString GetConstrInfoBtnMsgResIdDumpDisplayString(bool fShowDefault) const;
    CVString GetPriorityDumpDisplayString(bool fShowDefault) const;
    /// The specified fields' texts in field order, each followed by ", ".
    CVString GetDumpDisplayString(bool fVerbose) const;

private:
    ConstraintType EffectiveType() const;

    std::optional<std::int32_t> m_oType;
    std::optional<std::int32_t> m_oDisableBehavior;
    std::optional<std::int32_t> m_oCapabilityRemoval;
    std::optional<std::int32_t> m_oFeaturePriority;
    std::optional<std::int32_t> m_oRollback;
    std::optional<std::int32_t> m_oCbr;
    std::optional<std::int32_t> m_oDebug;
    std::optional<unsigned int> m_oInfoBtnMsgId;
    SharedPtr<IConstraintMsgRequest> m_poMsgRequest;
    std::optional<std::uint32_t> m_oPriority;
};
