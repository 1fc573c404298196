// FeatureRef: the kind check of a new reference, the operations common to all
// kinds, and the transaction every change runs in.
#include "datamodel/featureref/featureref.h"

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/transactions/transactionref.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Maps a value kind to the reference kind that serves it. Unspecified and page-size values share
// the option reference; a number outside the listed kinds leaves the switch and is answered as an
// option too.
FeatureRefEnum FeatureRef::GetFeatureRefTypeForSyntax(AttributeValueEnum eSyntax)
{
    switch (eSyntax)
    {
        case AVTE_UNSPECIFIED:
        case AVTE_OPTION:
        case AVTE_PAGESIZE:
            return FEATURE_REF_OPTION_FEATURE;
        case AVTE_INTEGER:
            return FEATURE_REF_INTEGER_FEATURE;
        case AVTE_DIMENSION:
            return FEATURE_REF_DIMENSION_FEATURE;
        case AVTE_STRING:
            return FEATURE_REF_STRING_FEATURE;
        case AVTE_BOOLEAN:
            return FEATURE_REF_BOOLEAN_FEATURE;
        case AVTE_RANGEOFINTEGER:
            return FEATURE_REF_RANGE_FEATURE;
        case AVTE_RANGEOFDIMENSION:
            return FEATURE_REF_RANGE_OF_DIMENSION_FEATURE;
        case AVTE_RESOLUTION:
            return FEATURE_REF_RESOLUTION_FEATURE;
        case AVTE_LISTOFVALUES:
            return FEATURE_REF_LIST_OF_VALUES;
        case AVTE_LISTOFATTRIBUTES:
            return FEATURE_REF_LIST_OF_FEATURES;
        case AVTE_BYTES:
            return FEATURE_REF_BYTES_FEATURE;
        case AVTE_DATETIME:
            return FEATURE_REF_DATETIME_FEATURE;
    }
    return FEATURE_REF_OPTION_FEATURE;
}

// Works out in eActual which kind the setting admits and compares it with eKind, which the derived
// class passes for itself. The checks run on m_oPath, a copy, so the caller's path stays as it
// was.
FeatureRef::FeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath,
                       FeatureRefEnum eKind)
    : m_oComponents(oComponents), m_oPath(oPath)
{
    m_oPath.EnsureParentListOfValuesHaveItemIds();
    SharedListOfValuesItemIdPtr poItem;
    const SettingId& oLeaf = m_oPath.GetSetting(poItem);
    FeatureRefEnum eActual;
    // A wildcard leaf is served by option references alone; any other kind ends in the throw
    // below.
    if (oLeaf.IsWildcard())
    {
        eActual = FEATURE_REF_OPTION_FEATURE;
    }
    else if (oLeaf.GetUniqueSyntax() == AVTE_LISTOFVALUES && poItem.Get() == nullptr)
    {
        // Read before the push below changes m_oPath, the path oLeaf was obtained from.
        const AttributeValueEnum eElement = oLeaf.GetSyntax();
        if (eKind == FEATURE_REF_LIST_OF_VALUES)
        {
            eActual = FEATURE_REF_LIST_OF_VALUES;
        }
        else
        {
            // A scalar reference on a list addresses its first element.
            m_oPath.PushListOfValuesItemId(ListOfValuesItemId(0));
            eActual = GetFeatureRefTypeForSyntax(eElement);
        }
    }
    else
    {
        // A list whose path already names an item also arrives here and is judged by its element
        // kind: item 2 of a list of options admits an option reference but not a whole-list
        // reference.
        eActual = GetFeatureRefTypeForSyntax(oLeaf.GetSyntax());
    }
    if (eActual != eKind)
        QD_THROW(ExceptionFeatureIsOfADifferentType);
}

FeatureRef::~FeatureRef() = default;

FeatureRef& FeatureRef::operator=(const FeatureRef& oOther)
{
    if (&oOther != this)
        m_oPath = oOther.m_oPath;
    return *this;
}

const FeatureId& FeatureRef::GetFeatureIdRef() const
{
    return static_cast<const FeatureId&>(m_oPath.GetSetting());
}

SettingsInstanceId FeatureRef::GetSettingsInstanceId() const
{
    return GetCurrentSettingsRef().GetSettingsContext().GetSettingsInstanceId();
}

bool FeatureRef::IsSpecified() const
{
    return GetCurrentSettingsRef().IsSettingSpecified(m_oPath);
}

std::unique_ptr<AttributeValue> FeatureRef::GetDefaultValueOfPath() const
{
    // Where the default was found is of no use to the callers, so eSource and poFoundPath are
    // dropped and just the value is passed on.
    DefaultSettingsEnum eSource = DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<SettingIdWithContext> poFoundPath;
    return GetDefaultSettingsRef().GetDefaultValue(m_oPath, eSource, poFoundPath);
}

bool FeatureRef::IsDefaultSpecified() const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    return poDefault && poDefault->IsSpecified();
}

const IStateInfoManager* FeatureRef::GetStateInfoManagerPtr() const
{
    return GetCapabilitiesRef().GetStateInfoManagerPtr();
}

void FeatureRef::SetIsSpecified(bool fSpecified, bool /*fFlag*/)
{
    ApplyChange(m_oPath, [&](Settings& oStore) { oStore.SetIsSpecified(m_oPath, fSpecified); });
}

void FeatureRef::SetToDefaultValue()
{
    // The default is looked up inside the change, so an exception from the lookup also ends in the
    // undo of ChangeTransaction.
    ApplyChange(m_oPath, [&](Settings& oStore)
                { oStore.SetOrClearValue(GetDefaultValueOfPath(), m_oPath); });
}

void FeatureRef::CopyFrom(const FeatureRef& oOther)
{
    // Of oOther only the path is used. A reference into another data model therefore makes this
    // copy read that path in this reference's store, not the other model's value.
    ApplyChange(m_oPath, [&](Settings& oStore) { oStore.CopyValue(oOther.m_oPath, m_oPath); });
}

void FeatureRef::CopyFromIfValuesLogicallyDiffer(const FeatureRef& oOther)
{
    const Settings& oStore = GetCurrentSettingsRef();
    SettingStateEnum eThis = SETTING_ABSENT;
    SettingStateEnum eOther = SETTING_ABSENT;
    const std::unique_ptr<AttributeValue> poThis = oStore.CloneAttributeValue(m_oPath, eThis);
    const std::unique_ptr<AttributeValue> poOther =
        oStore.CloneAttributeValue(oOther.m_oPath, eOther);
    const bool fThisSpecified = eThis == SETTING_SPECIFIED;
    const bool fOtherSpecified = eOther == SETTING_SPECIFIED;
    // With equal flags IsEqual runs just when both are specified, so neither pointer is
    // dereferenced for an absent setting. Specified 3 against unspecified 3 copies; unspecified 3
    // against unspecified 5 does nothing.
    if (fThisSpecified != fOtherSpecified || (fThisSpecified && !poThis->IsEqual(*poOther)))
        CopyFrom(oOther);
}

void FeatureRef::RegisterObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                  unsigned int uiPriority) const
{
    // m_oPath is the path after the constructor's work, so a scalar reference on a list observes
    // item 0 rather than the whole list.
    GetDataModelFeatureServicesRef().RegisterObserver(oObserver, oInstance, m_oPath, uiPriority);
}

void FeatureRef::UnregisterObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                    unsigned int uiPriority) const
{
    // Pass the observer, instance and priority used for registering. Assigning to this reference
    // in between changes the path passed here.
    GetDataModelFeatureServicesRef().UnregisterObserver(oObserver, oInstance, m_oPath, uiPriority);
}

CVString FeatureRef::GetDebugDisplayString(FeatureRefEnum eKind)
{
    switch (eKind)
    {
        case FEATURE_REF_LIST_OF_FEATURES:
            return u"FEATURE_REF_LIST_OF_FEATURES";
        case FEATURE_REF_LIST_OF_VALUES:
            return u"FEATURE_REF_LIST_OF_VALUES";
        case FEATURE_REF_OPTION_FEATURE:
            return u"FEATURE_REF_OPTION_FEATURE";
        case FEATURE_REF_INTEGER_FEATURE:
            return u"FEATURE_REF_INTEGER_FEATURE";
        case FEATURE_REF_DIMENSION_FEATURE:
            return u"FEATURE_REF_DIMENSION_FEATURE";
        case FEATURE_REF_STRING_FEATURE:
            return u"FEATURE_REF_STRING_FEATURE";
        case FEATURE_REF_RESOLUTION_FEATURE:
            return u"FEATURE_REF_RESOLUTION_FEATURE";
        case FEATURE_REF_RANGE_FEATURE:
            return u"FEATURE_REF_RANGE_FEATURE";
        case FEATURE_REF_RANGE_OF_DIMENSION_FEATURE:
            return u"FEATURE_REF_RANGE_OF_DIMENSION_FEATURE";
        case FEATURE_REF_BOOLEAN_FEATURE:
            return u"FEATURE_REF_BOOLEAN_FEATURE";
        case FEATURE_REF_BYTES_FEATURE:
            return u"FEATURE_REF_BYTES_FEATURE";
        case FEATURE_REF_DATETIME_FEATURE:
            return u"FEATURE_REF_DATETIME_FEATURE";
    }
    return u"UNKNOWN!";
}

// The transaction of one change.

FeatureRef::ChangeTransaction::ChangeTransaction(const FeatureRef& oReference,
                                                 const SettingIdWithContext& oRestorePath)
    : m_oReference(oReference), m_oRestorePath(oRestorePath)
{
    // The new object keeps references to oReference and oRestorePath, so both must outlive it;
    // ApplyChange meets this by holding it as a local.
    DataModelFeatureServices& oServices = oReference.GetDataModelFeatureServicesRef();
    m_poTransaction = oServices.GetOpenTransactionRef();
    // The transaction can put a failed change back only where it records
    // (recording on, a transactable setting), so the value before the change
    // is kept as well.
    SettingStateEnum eState = SETTING_ABSENT;
    m_poBefore = oReference.GetCurrentSettingsRef().CloneAttributeValue(oRestorePath, eState);
    // A null copy means the setting was absent, in which case the roll-back clears it instead of
    // writing a value.
    m_fHadValue = m_poBefore != nullptr;
}

FeatureRef::ChangeTransaction::~ChangeTransaction()
{
    if (m_fCommitted)
        return;
    // A failed change: undo what the transaction recorded and close it, so
    // that the level does not stay open, and put the setting back.
    try
    {
        if (m_poTransaction)
            m_poTransaction->Close(false);
        // Written after the transaction has closed, so the kept copy has the last word. If 2
        // became 3 and an observer threw, the 2 is stored again here.
        Settings& oStore = m_oReference.GetCurrentSettingsRef();
        if (m_fHadValue)
            oStore.SetValueFromCopy(m_oRestorePath, *m_poBefore);
        else
            oStore.SetOrClearValue(nullptr, m_oRestorePath);
        // Observers may already have seen the failed value, so they are told of the restored one.
        m_oReference.GetDataModelFeatureServicesRef().NotifyObservers();
    }
    catch (...)
    {
        // The original exception is on its way to the caller; a second one
        // from the clean-up must not replace it.
    }
}

void FeatureRef::ChangeTransaction::Commit()
{
    m_oReference.GetDataModelFeatureServicesRef().NotifyObservers();
    // Set after the observers have run, so that a throwing observer still finds it false and the
    // destructor rolls back. From here on the destructor does nothing, even if Close throws.
    m_fCommitted = true;
    m_poTransaction->Close(true);
}
