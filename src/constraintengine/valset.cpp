// ValSet's construction, set algebra, order and dump.
#include "constraintengine/valset.h"

#include "constraintengine/valsetiterator.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <initializer_list>

namespace
{

// Enums from this one on are handed out while the program runs; their names
// live only in the value dictionary.
constexpr std::int32_t kFirstRunTimeValueEnum = DataModelIds::VAL_FIRST_DYNAMIC;

}  // namespace

ValSet::ValSet(std::int32_t e1, std::int32_t e2, std::int32_t e3, std::int32_t e4, std::int32_t e5,
               std::int32_t e6, std::int32_t e7, std::int32_t e8, std::int32_t e9, std::int32_t e10,
               std::int32_t e11, std::int32_t e12, std::int32_t e13, std::int32_t e14,
               std::int32_t e15, std::int32_t e16, std::int32_t e17, std::int32_t e18,
               std::int32_t e19, std::int32_t e20, std::int32_t e21, std::int32_t e22,
               std::int32_t e23, std::int32_t e24, std::int32_t e25, std::int32_t e26,
               std::int32_t e27, std::int32_t e28, std::int32_t e29, std::int32_t e30,
               std::int32_t e31, std::int32_t e32, std::int32_t e33, std::int32_t e34,
               std::int32_t e35)
{
    for (std::int32_t eValue :
         {e1,  e2,  e3,  e4,  e5,  e6,  e7,  e8,  e9,  e10, e11, e12, e13, e14, e15, e16, e17, e18,
          e19, e20, e21, e22, e23, e24, e25, e26, e27, e28, e29, e30, e31, e32, e33, e34, e35})
    {
        // The marker ends the list instead of being skipped: 5001, -1, 6732 gives {5001}, and a
        // leading -1 gives the empty set.
        if (eValue == kEndOfValues)
            break;
        // The set sorts and drops repeats, so 7365, 7363, 7364 is kept as 7363, 7364, 7365.
        Add(static_cast<DataModelIds::tagValueEnum>(eValue));
    }
}

// The order of the vector is lost and values with the same enum collapse into one, so the set can
// be smaller than the vector.
ValSet::ValSet(const std::vector<ValueId>& voValues) : m_oValues(voValues.begin(), voValues.end())
{
}

ValSet::ValSet(const ListOfValues& oList)
{
    // The flag is tested before the elements, so an unspecified list that still holds elements
    // gives only the unspecified value. A specified empty list gives the empty set instead.
    if (!oList.IsSpecified())
    {
        Add(DataModelIds::VAL_UNSPECIFIED);
        return;
    }
    const std::uint32_t uCount = oList.GetNumberOfAttributes();
    for (std::uint32_t uIndex = 0; uIndex < uCount; ++uIndex)
    {
        // The pointer form of dynamic_cast gives null for an element of another type, and the test
        // below then skips that element without an error.
        const auto* poOption =
            dynamic_cast<const OptionValue*>(oList.GetAttributeValueByIndex(uIndex));
        if (poOption != nullptr)
            Add(poOption->GetValueIdValue());
    }
}

ValSet& ValSet::operator=(const ValSet& oOther)
{
    if (this != &oOther)
        m_oValues = oOther.m_oValues;
    return *this;
}

void ValSet::AddSet(const ValSet& oOther)
{
    // The range insert of std::set must not be given iterators into the same set, hence the test.
    // A value whose enum is already present is not replaced.
    if (this != &oOther)
        m_oValues.insert(oOther.m_oValues.begin(), oOther.m_oValues.end());
}

void ValSet::RemoveSet(const ValSet& oOther)
{
    // Removing a set from itself leaves nothing; walking it while erasing
    // from it would not.
    if (this == &oOther)
    {
        m_oValues.clear();
        return;
    }
    // Erasing a value that is absent does nothing: {6001, 6002, 6003} without {6002, 6009} leaves
    // {6001, 6003}.
    for (const ValueId& oValue : oOther.m_oValues)
        m_oValues.erase(oValue);
}

bool ValSet::Contains(DataModelIds::tagValueEnum eValue) const
{
    return m_oValues.count(ValueId(eValue)) != 0;
}

bool ValSet::Contains(const ValSet& oOther) const
{
    // std::includes needs both ranges sorted by the comparator it is given, so this must stay the
    // one that orders the sets.
    return std::includes(m_oValues.begin(), m_oValues.end(), oOther.m_oValues.begin(),
                         oOther.m_oValues.end(), ValueEnumLess());
}

bool ValSet::AreAnyValuesCommon(const ValSet& oOther) const
{
    // The loop stops at the first hit, and its length depends on the argument's size, not on this
    // set's.
    for (const ValueId& oValue : oOther.m_oValues)
    {
        if (m_oValues.count(oValue) != 0)
            return true;
    }
    return false;
}

bool ValSet::operator==(const ValSet& oOther) const
{
    // The sizes must be compared first: this form of std::equal has no end for the right range and
    // would run past a shorter one. The lambda compares enums alone, so equality agrees with the
    // order of the set.
    return m_oValues.size() == oOther.m_oValues.size() &&
           std::equal(m_oValues.begin(), m_oValues.end(), oOther.m_oValues.begin(),
                      [](const ValueId& oLeft, const ValueId& oRight)
                      { return oLeft.GetValueEnum() == oRight.GetValueEnum(); });
}

bool ValSet::operator<(const ValSet& oOther) const
{
    // The first differing enum decides, and a prefix comes before the longer set: {5001, 6001} is
    // less than {5001, 6002} and than {5001, 6001, 7001}. Neither of two sets is less exactly when
    // operator== holds, which lets a ValSet serve as a key in ordered containers.
    return std::lexicographical_compare(m_oValues.begin(), m_oValues.end(),
                                        oOther.m_oValues.begin(), oOther.m_oValues.end(),
                                        ValueEnumLess());
}

ValSetIterator ValSet::GetIterator() const
{
    return ValSetIterator(m_oValues);
}

SharedPtr<std::vector<ValueId>> ValSet::GetValuesAsVectorOfValueId() const
{
    return SharedPtr<std::vector<ValueId>>(
        new std::vector<ValueId>(m_oValues.begin(), m_oValues.end()));
}

CVString ValSet::GetDumpDisplayString(bool /*fVerbose*/) const
{
    CVString sDump(u"{");
    bool fFirst = true;
    for (const ValueId& oValue : m_oValues)
    {
        // The separator goes before each value but the first, so an empty set gives "{}" and three
        // values give two separators.
        if (!fFirst)
            sDump += u", ";
        fFirst = false;
        // The boundary value itself already counts as a run-time value and is looked up in the
        // dictionary.
        if (static_cast<std::int32_t>(oValue.GetValueEnum()) >= kFirstRunTimeValueEnum)
            sDump += oValue.GetValueDictionaryEntry().GetDisplayString();
        else
            sDump += ValueId::GetValueEnumDumpString(oValue.GetValueEnum(), true);
    }
    sDump += u"}";
    return sDump;
}
