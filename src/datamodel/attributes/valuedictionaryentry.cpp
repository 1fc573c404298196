/*
 * Builds and copies the record kept for one value. Each path leaves the syntax at AVTE_OPTION, and
 * the display string equals the keyword until it is set separately.
 */
#include "datamodel/attributes/valuedictionaryentry.h"

ValueDictionaryEntry::ValueDictionaryEntry(DataModelIds::tagValueEnum eValue,
                                           const FeatureIdList& oFeatures,
                                           AttributeValueEnum /*eSyntax*/, const CVString& sKeyword)
    : m_eValue(eValue),
      m_oFeatures(oFeatures),
      m_eSyntax(AVTE_OPTION),
      m_sKeyword(sKeyword),
      m_sDisplayString(sKeyword)
{
}

ValueDictionaryEntry::ValueDictionaryEntry(const ValueDictionaryEntry& oOther) = default;

ValueDictionaryEntry& ValueDictionaryEntry::operator=(const ValueDictionaryEntry& oOther)
{
    if (&oOther == this)
        return *this;
    m_eValue = oOther.m_eValue;
    m_oFeatures = oOther.m_oFeatures;
    // Equal to copying the field, since each constructor already leaves AVTE_OPTION in the source.
    m_eSyntax = AVTE_OPTION;
    m_sKeyword = oOther.m_sKeyword;
    m_sDisplayString = oOther.m_sDisplayString;
    return *this;
}

ValueDictionaryEntry::~ValueDictionaryEntry() = default;

void ValueDictionaryEntry::PrepareForSharing() const
{
    // Only the feature list needs this step here; the two strings are left untouched.
    m_oFeatures.PrepareForSharing();
}
