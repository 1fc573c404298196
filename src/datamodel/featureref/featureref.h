// FeatureRef: the typed handle on one setting of a data model through which
// the user interface, the handlers and the workflow libraries read and change
// settings; the base of the twelve kinds of reference.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/settings/featurerefcomponents.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

class AttributeValue;
class CapabilitiesManager;
class CapabilitiesNode;
class DataModelFeatureServices;
class DefaultSettings;
class FeaturePolicies;
class Settings;
class SettingIdWithContext;
class IStateInfoManager;
class IObserver;
class TransactionRef;

/// The kind of a reference; never renumber.
enum FeatureRefEnum : std::int32_t
{
    FEATURE_REF_LIST_OF_FEATURES = 1,
    FEATURE_REF_LIST_OF_VALUES = 2,
    FEATURE_REF_OPTION_FEATURE = 3,
    FEATURE_REF_INTEGER_FEATURE = 4,
    FEATURE_REF_DIMENSION_FEATURE = 5,
    FEATURE_REF_STRING_FEATURE = 6,
    FEATURE_REF_RESOLUTION_FEATURE = 7,
    FEATURE_REF_RANGE_FEATURE = 8,
    FEATURE_REF_RANGE_OF_DIMENSION_FEATURE = 9,
    FEATURE_REF_BOOLEAN_FEATURE = 10,
    FEATURE_REF_BYTES_FEATURE = 11,
    FEATURE_REF_DATETIME_FEATURE = 12,
};

/// A small value naming one setting by its path, with the data model's parts
/// it needs to read, change and describe it. It holds no state of the
/// setting: every call reads or changes the store, so a reference to a
/// setting that was deleted reads as absent (the default) and never points
/// at freed memory. Copying, assigning and cloning never touch the store.
///
/// Every change goes through one transaction: a `TransactionRef` is opened,
/// the store is written, the staged notifications are delivered, and the
/// transaction is closed. When the store or an observer throws, the
/// transaction is closed asking for undo and the setting is put back as it
/// was; the exception then reaches the caller.
///
/// Used on the thread of its data model, which must outlive it.
class QDENGINE_API FeatureRef
{
public:
    /// What a reading operation would do for an unsupported feature; it does
    /// not change any result.
    enum UnsupportedFeatureAssertEnum : std::int32_t
    {
        UNSUPPORTED_FEATURE_ASSERT = 1,
        UNSUPPORTED_FEATURE_TRACE = 2,
        UNSUPPORTED_FEATURE_ACCEPT = 3,
    };

    virtual ~FeatureRef();
    virtual FeatureRefEnum GetFeatureRefType() const = 0;
    /// A new capability view of the feature, owned by the caller.
    virtual std::unique_ptr<CapabilitiesNode> GetCapabilities() const = 0;
    /// The feature's default as a new value owned by the caller.
    virtual std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const = 0;
    /// A new reference of the same kind on the same path.
    virtual std::unique_ptr<FeatureRef> Clone() const = 0;
    /// Writes nothing.
    virtual void Dump() const {}

    /// The feature at the leaf of the path.
    const FeatureId& GetFeatureIdRef() const;
    const FeatureIdWithContext& GetFeatureIdWithContextRef() const { return m_oPath; }
    /// The instance of the store the reference reads and writes.
    SettingsInstanceId GetSettingsInstanceId() const;
    bool IsSpecified() const;
    /// A default exists for the path and it is specified.
    bool IsDefaultSpecified() const;
    /// Marks the setting specified or unspecified; the second argument has no effect.
    void SetIsSpecified(bool fSpecified, bool fFlag = true);
    /// Stores a copy of the default, or clears the setting when there is none.
    void SetToDefaultValue();
    /// Copies the value at the other reference's path onto this path, both
    /// in this reference's store.
    void CopyFrom(const FeatureRef& oOther);
    /// `CopyFrom` unless both values are unspecified or absent, or both are
    /// specified and equal (then nothing happens, not even a transaction).
    void CopyFromIfValuesLogicallyDiffer(const FeatureRef& oOther);
    /// Registers `oObserver` for changes of this path in `oInstance` (not
    /// necessarily the reference's own store).
    void RegisterObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                          unsigned int uiPriority) const;
    void UnregisterObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                            unsigned int uiPriority) const;

    /// "FEATURE_REF_LIST_OF_FEATURES", ...; "UNKNOWN!" for other numbers.
    static CVString GetDebugDisplayString(FeatureRefEnum eKind);
    /// The kind that a reference on a setting of value kind `eSyntax` has.
    static FeatureRefEnum GetFeatureRefTypeForSyntax(AttributeValueEnum eSyntax);

protected:
    /// Gives the path's parent lists item ids and checks the kind: a setting
    /// whose unique syntax is a list of values and whose path names no item
    /// is the whole list for `FEATURE_REF_LIST_OF_VALUES` and item 0 for any
    /// other kind. `ExceptionFeatureIsOfADifferentType` when the setting
    /// admits another kind.
    FeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath,
               FeatureRefEnum eKind);
    FeatureRef(const FeatureRef& oOther) = default;
    /// Copies the path only; the components stay this reference's.
    FeatureRef& operator=(const FeatureRef& oOther);

    const FeatureRefComponents& GetFeatureRefComponents() const { return m_oComponents; }
    DataModelFeatureServices& GetDataModelFeatureServicesRef() const
    {
        return *m_oComponents.poFeatureServices;
    }
    DataModelFeatureServices& GetFeatureServices() const
    {
        return *m_oComponents.poFeatureServices;
    }
    Settings& GetCurrentSettingsRef() const { return *m_oComponents.poSettings; }
    const FeaturePolicies& GetFeaturePoliciesRef() const
    {
        return *m_oComponents.poFeaturePolicies;
    }
    CapabilitiesManager& GetCapabilitiesRef() const { return *m_oComponents.poCapabilitiesManager; }
    DefaultSettings& GetDefaultSettingsRef() const { return *m_oComponents.poDefaultSettings; }
    /// The constraint engine's state-info manager, as the capabilities
    /// manager holds it; null while the data model has none.
    const IStateInfoManager* GetStateInfoManagerPtr() const;
    /// The default value of the path, owned by the caller; null when none.
    std::unique_ptr<AttributeValue> GetDefaultValueOfPath() const;

    /// One change of the store under a transaction (see the class comment).
    /// `oRestorePath` is the setting the change may alter; it is put back
    /// when the change fails.
    class ChangeTransaction
    {
    public:
        ChangeTransaction(const FeatureRef& oReference, const SettingIdWithContext& oRestorePath);
        ChangeTransaction(const ChangeTransaction&) = delete;
        ChangeTransaction& operator=(const ChangeTransaction&) = delete;
        /// Without `Commit`: closes the transaction asking for undo and puts
        /// the setting back as it was.
        ~ChangeTransaction();
        /// Delivers the staged notifications and closes the transaction.
        void Commit();

    private:
        const FeatureRef& m_oReference;
        const SettingIdWithContext& m_oRestorePath;
        std::unique_ptr<TransactionRef> m_poTransaction;
        std::unique_ptr<AttributeValue> m_poBefore;  ///< the value before the change
        bool m_fHadValue = false;
        bool m_fCommitted = false;
    };

    /// Runs `fnChange(store)` as one change of `oRestorePath`.
    template <class Fn>
    void ApplyChange(const SettingIdWithContext& oRestorePath, Fn&& fnChange) const
    {
        ChangeTransaction oTransaction(*this, oRestorePath);
        fnChange(GetCurrentSettingsRef());
        oTransaction.Commit();
    }

private:
    FeatureRefComponents m_oComponents;
    FeatureIdWithContext m_oPath;
};
