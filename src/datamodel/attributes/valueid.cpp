/*
 * Resolves, compares, prints and creates value numbers, with names and feature links held in the
 * calling thread's dictionary. An id carries just its number, so property reads go through
 * GetValueDictionaryEntry, while comparisons need no lookup. Creation checks the keyword, settles
 * the number, collects the features and then hands the finished entry to the dictionary. Changes
 * to an existing display string copy the entry, alter the copy and put it back. The counter for
 * run-time numbers is shared by the process, unlike the dictionaries.
 */
#include "datamodel/attributes/valueid.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/valuedictionary.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

std::atomic<std::int32_t> ValueId::m_sveNextAvailableValueEnum{DataModelIds::VAL_FIRST_DYNAMIC};

// The feature is part of the key because one keyword can name different values: "normal" is 7070
// under one feature and 9712 under another.
ValueId::ValueId(const FeatureId& oFeature, const CVString& sKeyword)
    : AttributeId(ATTRIBUTE_ID_VALUE),
      m_eValue(ValueDictionary::GetCallingThreadEntry(oFeature.GetFeatureEnum(), sKeyword)
                   .GetValueEnum())
{
}

CVString ValueId::GetAsCpssString() const
{
    // The wildcard has an entry of its own with the keyword "unspecified", so without this test
    // that word would appear in the text.
    if (m_eValue == DataModelIds::VAL_UNSPECIFIED)
        return CVString();
    return GetValueDictionaryEntry().GetKeyword();
}

std::unique_ptr<AttributeId> ValueId::Clone() const
{
    return std::make_unique<ValueId>(*this);
}

bool ValueId::IsEqual(const AttributeId& oOther) const
{
    // The kind is compared first because the cast is valid only when the other id really is a
    // ValueId.
    return oOther.GetAttributeIdEnum() == ATTRIBUTE_ID_VALUE &&
           static_cast<const ValueId&>(oOther).m_eValue == m_eValue;
}

// A wildcard on either side matches, so this relation is not transitive: 7070 matches 5001 and
// 5001 matches 7071, yet 7070 does not match 7071. It cannot serve as the equality of a sorted or
// hashed container.
bool ValueId::IsEqualWithWildcards(const AttributeId& oOther) const
{
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_VALUE)
        return false;
    const DataModelIds::tagValueEnum eOther = static_cast<const ValueId&>(oOther).m_eValue;
    return m_eValue == DataModelIds::VAL_UNSPECIFIED || eOther == m_eValue ||
           eOther == DataModelIds::VAL_UNSPECIFIED;
}

// The order of operands matters: 7070 against 5001 is true, but 5001 against 7070 is false.
bool ValueId::IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const
{
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_VALUE)
        return false;
    const DataModelIds::tagValueEnum eOther = static_cast<const ValueId&>(oOther).m_eValue;
    return eOther == DataModelIds::VAL_UNSPECIFIED || eOther == m_eValue;
}

bool ValueId::LessThan(const AttributeId& oOther) const
{
    // Ids of different kinds have no comparable numbers, so the base class orders them.
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_VALUE)
        return AttributeId::operator<(oOther);
    return m_eValue < static_cast<const ValueId&>(oOther).m_eValue;
}

CVString ValueId::GetDumpDisplayString(bool fVerbose) const
{
    const auto iValue = static_cast<std::int32_t>(m_eValue);
    const bool fDynamic = m_eValue >= DataModelIds::VAL_FIRST_DYNAMIC;
    // Returning before any lookup lets a short dump work even for a compiled-in range number that
    // has no entry; 7070 gives "7070 (0x1b9e)".
    if (!fVerbose && !fDynamic)
        return CVString::Format(u"%ld (0x%lx)", iValue, iValue);
    // The name is looked up only where a format prints it.
    CVString sName;
    // 11166 marks the start of the run-time range and may have no entry in this thread, in which
    // case GetValueName would raise. Other numbers that reach this point without an entry do
    // raise.
    if (m_eValue == DataModelIds::VAL_FIRST_DYNAMIC && !DoesValueIdExist(m_eValue))
        sName = u"<first dynamic enum>";
    else
        sName = GetValueName();
    // The name appears twice in this form, quoted and then bare: number 11166 named "one" prints
    // as "'one' one 11166 (0x2b9e)".
    if (fDynamic && fVerbose)
        return CVString::Format(u"'%s' %s %ld (0x%lx)", sName, sName, iValue, iValue);
    if (fDynamic)
        return CVString::Format(u"%s %ld (0x%lx)", sName, iValue, iValue);
    return CVString::Format(u"'%s' %ld (0x%lx)", sName, iValue, iValue);
}

AttributeValueEnum ValueId::GetSyntax() const
{
    return GetValueDictionaryEntry().GetSyntax();
}

CVString ValueId::GetValueName() const
{
    return GetValueDictionaryEntry().GetKeyword();
}

CVString ValueId::GetDisplayString() const
{
    return GetValueDictionaryEntry().GetDisplayString();
}

const FeatureIdList& ValueId::GetAssociatedFeatures() const
{
    // The list belongs to the dictionary entry, not to this id, so its lifetime is not tied to
    // this object.
    return GetValueDictionaryEntry().GetAssociatedFeatures();
}

bool ValueId::IsAssociatedWithThisFeature(const FeatureId& oFeature) const
{
    return GetAssociatedFeatures().IsFeatureInList(oFeature.GetFeatureEnum());
}

bool ValueId::IsAssociatedWithAnyFeature() const
{
    return GetAssociatedFeatures().IsFeatureInList(DataModelIds::FEAT_ANY);
}

void ValueId::ChangeAssociatedDisplayString(const CVString& sDisplay) const
{
    // Working on a copy leaves the current entry unaltered, which matters because it may be a
    // compiled-in one that other threads read. Number and keyword stay the same, so the
    // replacement has the same keys.
    ValueDictionaryEntry oReplacement(GetValueDictionaryEntry());
    oReplacement.SetDisplayString(sDisplay);
    GetValueDictionaryInstance().ReplaceEntry(oReplacement);
}

bool ValueId::DoesValueIdExist(const FeatureId& oFeature, const CVString& sKeyword)
{
    // The Find form answers null for a missing entry, where the Get form used by the constructor
    // raises.
    return ValueDictionary::FindCallingThreadEntry(oFeature.GetFeatureEnum(), sKeyword) != nullptr;
}

bool ValueId::DoesValueIdExist(DataModelIds::tagValueEnum eValue)
{
    return ValueDictionary::FindCallingThreadEntry(eValue) != nullptr;
}

ValueId ValueId::GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sKeyword)
{
    // A null pointer means that no display text was given; an empty string passed by the other
    // overload is still stored as the text.
    return GetValueIdForStringValueHelper(oFeature, sKeyword, nullptr);
}

ValueId ValueId::GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sKeyword,
                                          const CVString& sDisplay)
{
    return GetValueIdForStringValueHelper(oFeature, sKeyword, &sDisplay);
}

ValueId ValueId::CreateNewValue(const FeatureId& oFeature, const CVString& sKeyword,
                                DataModelIds::tagValueEnum eValue)
{
    return CreateNewValueHelper(oFeature, sKeyword, nullptr, eValue);
}

ValueId ValueId::CreateNewValue(const FeatureId& oFeature, const CVString& sKeyword,
                                const CVString& sDisplay, DataModelIds::tagValueEnum eValue)
{
    return CreateNewValueHelper(oFeature, sKeyword, &sDisplay, eValue);
}

ValueId ValueId::CreateNewValueHelper(const FeatureId& oFeature, const CVString& sKeyword,
                                      const CVString* psDisplay, DataModelIds::tagValueEnum eValue)
{
    ValueDictionary& oDictionary = GetValueDictionaryInstance();
    // Both duplicate checks come before AddEntry, so a refused call leaves the dictionary as it
    // was. Checking the keyword first also avoids using up a run-time number for a rejected
    // keyword.
    if (oDictionary.FindEntry(oFeature.GetFeatureEnum(), sKeyword) != nullptr)
        QD_THROW(ExceptionDuplicateDictionaryIndexEntry);
    if (eValue == DataModelIds::VAL_UNSPECIFIED)
        eValue = GenerateUniqueValueEnum();
    else if (oDictionary.FindEntry(eValue) != nullptr)
        QD_THROW(ExceptionDuplicateDictionaryIndexEntry);

    FeatureIdList oFeatures = FeatureId(oFeature.GetFeatureEnum()).GetFeaturesWithSameValues();
    // The feature is added explicitly so that the entry lists it even when its group is empty.
    oFeatures.AddFeature(oFeature.GetFeatureEnum());
    // The entry's constructor ignores the syntax argument, so a value made for a string feature
    // still reports AVTE_OPTION.
    auto poEntry = std::make_unique<ValueDictionaryEntry>(
        eValue, oFeatures, FeatureId(oFeature.GetFeatureEnum()).GetSyntax(), sKeyword);
    if (psDisplay != nullptr)
        poEntry->SetDisplayString(*psDisplay);
    // Ownership passes to the dictionary and poEntry is null afterwards, so the result is built
    // from eValue.
    oDictionary.AddEntry(std::move(poEntry));
    return ValueId(eValue);
}

ValueId ValueId::GetValueIdForStringValueHelper(const FeatureId& oFeature, const CVString& sKeyword,
                                                const CVString* psDisplay)
{
    ValueDictionary& oDictionary = GetValueDictionaryInstance();
    const ValueDictionaryEntry* poEntry =
        oDictionary.FindEntry(oFeature.GetFeatureEnum(), sKeyword);
    // An unknown keyword under a feature that does not allow run-time values skips both branches
    // and reaches the final constructor, which raises ExceptionUnknownKeyRequest.
    if (poEntry == nullptr && oFeature.AreDynamicallyGeneratedValuesAllowed())
        return CreateNewValueHelper(oFeature, sKeyword, psDisplay, DataModelIds::VAL_UNSPECIFIED);
    if (poEntry != nullptr && psDisplay != nullptr)
    {
        // The entry found is const, so the new text goes into a copy. Without a display argument
        // an existing entry keeps the text it has.
        ValueDictionaryEntry oReplacement(*poEntry);
        oReplacement.SetDisplayString(*psDisplay);
        oDictionary.ReplaceEntry(oReplacement);
    }
    return ValueId(oFeature, sKeyword);
}

void ValueId::ShareValuesBetweenTheseFeatures(const FeatureId& oFirst, const FeatureId& oSecond)
{
    ValueDictionary& oDictionary = GetValueDictionaryInstance();
    // The numbers of each feature's values, taken before either is changed.
    auto fnValuesOf = [&](const FeatureId& oFeature)
    {
        // Numbers are kept rather than entry pointers because associating a feature can put a
        // different entry in place of the one found.
        std::vector<DataModelIds::tagValueEnum> veValues;
        for (const ValueDictionaryEntry* poEntry :
             oDictionary.FindValuesOfFeature(oFeature.GetFeatureEnum()))
            veValues.push_back(poEntry->GetValueEnum());
        return veValues;
    };
    // With values {11166} and {11167}, both lists are complete before the first association; read
    // later, a list would already contain numbers received from the other feature.
    const std::vector<DataModelIds::tagValueEnum> veFirst = fnValuesOf(oFirst);
    const std::vector<DataModelIds::tagValueEnum> veSecond = fnValuesOf(oSecond);
    AssociateFeatureWithValues(oFirst, veSecond);
    AssociateFeatureWithValues(oSecond, veFirst);
}

void ValueId::AssociateFeatureWithValues(const FeatureId& oFeature,
                                         const std::vector<DataModelIds::tagValueEnum>& veValues)
{
    ValueDictionary& oDictionary = GetValueDictionaryInstance();
    for (const DataModelIds::tagValueEnum eValue : veValues)
        oDictionary.AssociateFeature(eValue, oFeature.GetFeatureEnum());
}

CVString ValueId::GetCpssDisplayStringForValueList(const std::vector<ValueId>& voValues)
{
    CVString sText;
    for (std::size_t i = 0; i < voValues.size(); ++i)
    {
        // The separator precedes each element but the first, so an empty vector gives an empty
        // string. A wildcard adds no text but keeps its separator: 5001 and 7070 give ", normal".
        if (i != 0)
            sText += u", ";
        sText += voValues[i].GetAsCpssString();
    }
    return sText;
}

CVString ValueId::GetVectorOfValuesDumpDisplayString(const std::vector<ValueId>& voValues)
{
    CVString sText;
    for (std::size_t i = 0; i < voValues.size(); ++i)
    {
        if (i != 0)
            sText += u", ";
        // The short form looks up names for run-time numbers only, so such a number without an
        // entry can make the whole list raise.
        sText += voValues[i].GetDumpDisplayString(false);
    }
    return sText;
}

CVString ValueId::GetValueEnumDumpString(DataModelIds::tagValueEnum /*eValue*/, bool /*fVerbose*/)
{
    return CVString();
}

ValueDictionary& ValueId::GetValueDictionaryInstance()
{
    // An entry added through this reference goes into the calling thread's dictionary, even though
    // its number is unique across the process.
    return CoreDllPerThreadStorage::Get().GetValueDictionary();
}

const ValueDictionaryEntry& ValueId::GetValueDictionaryEntry() const
{
    // Looking up by number each time means that ids made before a replacement show the new display
    // string.
    return ValueDictionary::GetCallingThreadEntry(m_eValue);
}

DataModelIds::tagValueEnum ValueId::GenerateUniqueValueEnum()
{
    // fetch_add returns the value before the increment, so the first number handed out is 11166,
    // and two threads calling at once receive different numbers.
    return static_cast<DataModelIds::tagValueEnum>(m_sveNextAvailableValueEnum.fetch_add(1));
}
