/*
 * Answers questions about a list of features in a settings store from feature sets instead of
 * walking the list for each question. A view with given sets answers from what
 * AddFeaturesAtSpecificIndex put in; otherwise the first query fetches the set from the store's
 * cache and keeps it in `m_oSets`. Size and membership queries go through
 * GetAsSharedFeatureIdIndexedSets and so trigger that fetch, while GetVectorOfFeatures walks the
 * list itself to keep its order. RemoveFeatureIdFromList changes the list and refreshes the cached
 * set in one step.
 */
#include "datamodel/attributes/listoffeaturessettingsreference.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/settings/settings.h"

ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(Settings& oSettings,
                                                                 const SettingIdWithContext& oPath)
    : m_poSettings(&oSettings), m_poPath(oPath.Clone()), m_poList(nullptr), m_fSetsGiven(false)
{
    // A missing setting, or one whose value is not a list of values, leaves `m_poList` null. The
    // const is cast away because RemoveFeatureIdFromList edits the list through this pointer.
    const AttributeValue* poValue = oSettings.FindValue(oPath);
    if (poValue != nullptr && poValue->GetAttributeValueType() == AVTE_LISTOFVALUES)
        m_poList = const_cast<ListOfValues*>(static_cast<const ListOfValues*>(poValue));
}

// The list is taken without a look-up: the caller vouches that it is the value at `oPath`, the key
// under which the cache is asked later.
ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(Settings& oSettings,
                                                                 const SettingIdWithContext& oPath,
                                                                 ListOfValues* poList,
                                                                 bool fSetsGiven)
    : m_poSettings(&oSettings), m_poPath(oPath.Clone()), m_poList(poList), m_fSetsGiven(fSetsGiven)
{
}

// Each view owns its path, hence the clone; store and list are only pointed to, so both views see
// the same tree. Sets already fetched come along with their flag, which spares the copy a fetch.
ListOfFeaturesSettingsReference::ListOfFeaturesSettingsReference(
    const ListOfFeaturesSettingsReference& oOther)
    : m_poSettings(oOther.m_poSettings),
      m_poPath(oOther.m_poPath->Clone()),
      m_poList(oOther.m_poList),
      m_fSetsGiven(oOther.m_fSetsGiven),
      m_oSets(oOther.m_oSets),
      m_fSetsFilled(oOther.m_fSetsFilled)
{
}

ListOfFeaturesSettingsReference& ListOfFeaturesSettingsReference::operator=(
    const ListOfFeaturesSettingsReference& oOther)
{
    if (&oOther != this)
    {
        m_poSettings = oOther.m_poSettings;
        m_poPath = oOther.m_poPath->Clone();
        m_poList = oOther.m_poList;
        m_fSetsGiven = oOther.m_fSetsGiven;
        m_oSets = oOther.m_oSets;
        m_fSetsFilled = oOther.m_fSetsFilled;
    }
    return *this;
}

// Defined here because the header only declares SettingIdWithContext, and the unique_ptr needs the
// complete type to destroy it.
ListOfFeaturesSettingsReference::~ListOfFeaturesSettingsReference() = default;

const SharedFeatureIdIndexedSets& ListOfFeaturesSettingsReference::GetAsSharedFeatureIdIndexedSets()
    const
{
    if (!m_fSetsGiven && !m_fSetsFilled)
    {
        if (m_poList != nullptr)
            m_oSets = SharedFeatureIdIndexedSets(
                m_poSettings->GetFeatureListCaches().GetFeatureIdSet(*m_poPath, *m_poList));
        // Set without a list too, so that the empty result stands for later calls.
        m_fSetsFilled = true;
    }
    return m_oSets;
}

bool ListOfFeaturesSettingsReference::IsEmpty() const
{
    return GetAsSharedFeatureIdIndexedSets().GetTotalSize() == 0;
}

std::size_t ListOfFeaturesSettingsReference::GetSize() const
{
    return GetAsSharedFeatureIdIndexedSets().GetTotalSize();
}

bool ListOfFeaturesSettingsReference::IsFeatureIdInList(const FeatureId& oFeature) const
{
    return GetAsSharedFeatureIdIndexedSets().IsFeatureIdInAnySet(oFeature);
}

bool ListOfFeaturesSettingsReference::HasAtLeastOneFeatureInCommon(
    const ListOfFeaturesSettingsReference& oOther) const
{
    return !GetAsSharedFeatureIdIndexedSets()
                .GetIntersection(oOther.GetAsSharedFeatureIdIndexedSets())
                .IsEmpty();
}

void ListOfFeaturesSettingsReference::GetVectorOfFeatures(std::vector<FeatureId>& voFeatures) const
{
    if (m_fSetsGiven)
    {
        auto& oSets = m_oSets;
        for (std::size_t u = 0; u < oSets.GetNumSharedFeatureIdSets(); ++u)
            oSets.GetSharedFeatureIdSetRef(u).GetVectorOfFeatures(voFeatures);
        return;
    }
    if (m_poList == nullptr)
        return;
    // Features are appended in list order and with repeats, which a set would not keep. Values
    // that are not options, and options holding another kind of id, are skipped.
    for (std::uint32_t u = 0; u < m_poList->GetNumberOfAttributes(); ++u)
    {
        const AttributeValue* poValue = m_poList->GetAttributeValueByIndex(u);
        if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_OPTION)
            continue;
        const AttributeId& oHeld = static_cast<const OptionValue&>(*poValue).GetValue();
        if (oHeld.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            voFeatures.push_back(static_cast<const FeatureId&>(oHeld));
    }
}

void ListOfFeaturesSettingsReference::AddFeaturesAtSpecificIndex(const SharedFeatureIdSet& oSet,
                                                                 std::size_t uIndex)
{
    // Works on `m_oSets` only; the list in the store stays as it is. The view must have been built
    // with `fSetsGiven`, since otherwise a first query made afterwards fills `m_oSets` from the
    // cache and replaces what was added.
    if (uIndex < m_oSets.GetNumSharedFeatureIdSets())
    {
        SharedFeatureIdSet& oThere = m_oSets.GetSharedFeatureIdSetRef(uIndex);
        for (const auto& po : oSet.GetSet())
            oThere.InsertFeatureId(po);
        return;
    }
    m_oSets.SetSharedFeatureIdSet(oSet, uIndex);
}

bool ListOfFeaturesSettingsReference::RemoveFeatureIdFromList(const FeatureId& oFeature)
{
    if (m_poList == nullptr)
        return false;
    for (std::uint32_t u = 0; u < m_poList->GetNumberOfAttributes(); ++u)
    {
        const AttributeValue* poValue = m_poList->GetAttributeValueByIndex(u);
        if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_OPTION)
            continue;
        const AttributeId& oHeld = static_cast<const OptionValue&>(*poValue).GetValue();
        if (oHeld.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE ||
            static_cast<const FeatureId&>(oHeld).GetFeatureEnum() != oFeature.GetFeatureEnum())
            continue;
        // The element goes first, because the cache is then handed the list as it now stands. The
        // search ends here: only the first element with this feature is removed, and the indexes
        // behind it have moved down by one.
        m_poList->DeleteAttributeByIndex(u);
        m_oSets = SharedFeatureIdIndexedSets(
            m_poSettings->GetFeatureListCaches().ReplaceFeatureIdSet(*m_poPath, *m_poList));
        m_fSetsFilled = true;
        return true;
    }
    return false;
}
