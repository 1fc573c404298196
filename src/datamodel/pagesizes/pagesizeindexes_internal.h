// The six indexes of the page-size dictionary: by value, by dimensions, by
// kind, by Windows paper number, by Windows form name and by display name.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "utilities/dictionary/cvstringhashtraits.h"
#include "utilities/dictionary/dictionaryindexwithduplicate.h"
#include "utilities/dictionary/dictionaryindexwithunique.h"
#include "utilities/dictionary/enumhashtraits.h"

#include <cstdint>

/// The key of a width and length in either orientation: both rounded to
/// whole millimetres, the longer side in the upper 16 bits and the shorter in
/// the lower, plus 65536.
int GetPageSizeDimensionKey(const Dimension& oWidth, const Dimension& oLength);

/// The primary index, owner of the entries: one entry per value.
class PageSizeValueEnumIndex final
    : public DictionaryIndexWithUnique<DataModelIds::tagValueEnum, PageSizeDictionaryEntry,
                                       EnumHashTraits<DataModelIds::tagValueEnum>>
{
public:
    DataModelIds::tagValueEnum GetKeyOfEntry(const PageSizeDictionaryEntry& oEntry, int /*iKey*/,
                                             bool& fMore) const override
    {
        fMore = false;
        return oEntry.GetValueId().GetValueEnum();
    }
    CVString GetKeyAsText(const DataModelIds::tagValueEnum& eKey) const override
    {
        return CVString::Format(u"%ld", static_cast<std::int32_t>(eKey));
    }
};

/// The entries of a size, in either orientation, to the whole millimetre.
class PageSizeDimensionIndex final
    : public DictionaryIndexWithDuplicate<int, PageSizeDictionaryEntry, EnumHashTraits<int>>
{
public:
    int GetKeyOfEntry(const PageSizeDictionaryEntry& oEntry, int /*iKey*/,
                      bool& fMore) const override
    {
        fMore = false;
        return GetPageSizeDimensionKey(oEntry.GetWidth(), oEntry.GetLength());
    }
    CVString GetKeyAsText(const int& iKey) const override { return CVString::Format(u"%ld", iKey); }
};

/// The entries of each kind.
class PageSizeTypeIndex final
    : public DictionaryIndexWithDuplicate<int, PageSizeDictionaryEntry, EnumHashTraits<int>>
{
public:
    int GetKeyOfEntry(const PageSizeDictionaryEntry& oEntry, int /*iKey*/,
                      bool& fMore) const override
    {
        fMore = false;
        return static_cast<int>(oEntry.GetType());
    }
    CVString GetKeyAsText(const int& iKey) const override { return CVString::Format(u"%ld", iKey); }
};

/// The entries of each Windows paper number, 0 included.
class PageSizeMsIdIndex final
    : public DictionaryIndexWithDuplicate<int, PageSizeDictionaryEntry, EnumHashTraits<int>>
{
public:
    int GetKeyOfEntry(const PageSizeDictionaryEntry& oEntry, int /*iKey*/,
                      bool& fMore) const override
    {
        fMore = false;
        return oEntry.GetMsId();
    }
    CVString GetKeyAsText(const int& iKey) const override { return CVString::Format(u"%ld", iKey); }
};

/// The entries of each Windows form name, the empty name included.
class PageSizeMsFormNameIndex final
    : public DictionaryIndexWithDuplicate<CVString, PageSizeDictionaryEntry, CVStringHashTraits>
{
public:
    CVString GetKeyOfEntry(const PageSizeDictionaryEntry& oEntry, int /*iKey*/,
                           bool& fMore) const override
    {
        fMore = false;
        return oEntry.GetMsFormName();
    }
    CVString GetKeyAsText(const CVString& sKey) const override { return sKey; }
};

/// The entries of each display name: the override display string, or the
/// default one when there is no override.
class PageSizeVelkorNameIndex final
    : public DictionaryIndexWithDuplicate<CVString, PageSizeDictionaryEntry, CVStringHashTraits>
{
public:
    CVString GetKeyOfEntry(const PageSizeDictionaryEntry& oEntry, int /*iKey*/,
                           bool& fMore) const override
    {
        fMore = false;
        return oEntry.GetOverrideDisplayString().IsEmpty() ? oEntry.GetDefaultDisplayString()
                                                           : oEntry.GetOverrideDisplayString();
    }
    CVString GetKeyAsText(const CVString& sKey) const override { return sKey; }
};
