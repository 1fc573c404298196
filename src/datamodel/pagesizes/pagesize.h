// PageSize: the handle through which the media code reads and changes one page
// size of a page-size dictionary.
#pragma once

#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "platform/exports.h"

#include <vector>

class PageSizeDictionary;

/// A dictionary and one of its entries; owns neither, and the dictionary
/// must outlive the handle. Changes go through the dictionary, which changes
/// stored entries in place, so the handle stays valid. A default-constructed
/// handle has neither and may only be assigned, compared and destroyed.
/// Nothing throws except what the dictionary's updates throw.
class QDENGINE_API PageSize
{
public:
    PageSize() = default;
    PageSize(PageSizeDictionary& oDictionary, const PageSizeDictionaryEntry& oEntry)
        : m_poDictionary(&oDictionary), m_poEntry(&oEntry)
    {
    }
    PageSize(const PageSize& oOther) = default;
    PageSize& operator=(const PageSize& oOther) = default;
    ~PageSize() = default;

    /// The same entry, or entries of the same value; a handle without an
    /// entry equals only another such handle.
    bool operator==(const PageSize& oOther) const;
    bool operator!=(const PageSize& oOther) const { return !(*this == oOther); }
    /// A handle without an entry sorts first; otherwise by value number.
    bool operator<(const PageSize& oOther) const;

    // The entry's fields.
    const ValueId& GetValueId() const { return m_poEntry->GetValueId(); }
    const Dimension& GetWidth() const { return m_poEntry->GetWidth(); }
    const Dimension& GetLength() const { return m_poEntry->GetLength(); }
    const ValueId& GetDisplayUnits() const { return m_poEntry->GetDisplayUnits(); }
    int GetMsId() const { return m_poEntry->GetMsId(); }
    const CVString& GetMsFormName() const { return m_poEntry->GetMsFormName(); }
    const CVString& GetMsPageMediaSizeOptionName() const
    {
        return m_poEntry->GetMsPageMediaSizeOptionName();
    }
    bool IsPredefinedMsOptionName() const { return m_poEntry->IsPredefinedMsOptionName(); }
    DataModelIds::PageSizeTypeEnum GetType() const { return m_poEntry->GetType(); }
    CVString GetAdobeNameString() const { return m_poEntry->GetAdobeNameString(); }
    CVString GetDefaultDisplayString() const { return m_poEntry->GetDefaultDisplayString(); }
    /// The override display string, else the Windows form name, else the
    /// default display string.
    CVString GetDisplayString() const;
    /// The entry's margins, each unset one (the dictionary's initial margin
    /// value) replaced by the dictionary's default margin.
    void GetMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                    Dimension& oMargin4) const;
    const PageSizeDictionaryEntry* GetEntryPtr() const { return m_poEntry; }
    PageSizeDictionary* GetDictionaryPtr() const { return m_poDictionary; }

    // Changes through the dictionary; `ExceptionUnknownKeyRequest` for an
    // entry the dictionary has not filed (its custom-size entry).
    void SetDimensions(const Dimension& oWidth, const Dimension& oLength);
    void SetDisplayUnits(const ValueId& oUnits);
    void SetOverrideDisplayString(const CVString& sText);
    void SetMsId(int iMsId);
    void SetMsFormName(const CVString& sName);
    void SetMargins(const Dimension& oMargin1, const Dimension& oMargin2, const Dimension& oMargin3,
                    const Dimension& oMargin4);
    void SetType(DataModelIds::PageSizeTypeEnum eType);

    /// "PageSize: " and the dump text of the value.
    CVString GetDumpDisplayString(bool fVerbose) const;
    /// Does nothing.
    void Dump(bool /*fVerbose*/) const {}

private:
    PageSizeDictionary* m_poDictionary = nullptr;
    const PageSizeDictionaryEntry* m_poEntry = nullptr;
};

/// The media handler's lists of page sizes.
using PageSizeVector = std::vector<PageSize>;
