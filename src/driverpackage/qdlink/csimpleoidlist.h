// CSimpleOIDList: the objects of one multi-object SNMP request.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "driverpackage/qdlink/simpleoid.h"
#include "platform/wintypes.h"

#include <vector>

/// An ordered list of `SimpleOID` entries. Built with a non-zero `bOwnsEntries`
/// the list deletes every entry it holds when it goes (entries given to
/// `AddItem` must then come from `new`); built with 0 it deletes only the
/// entries that `AddOID` made. Not copyable. Not thread-safe.
class QDLINK_API CSimpleOIDList final
{
public:
    explicit CSimpleOIDList(BOOL bOwnsEntries = TRUE);
    ~CSimpleOIDList();
    CSimpleOIDList(const CSimpleOIDList&) = delete;
    CSimpleOIDList& operator=(const CSimpleOIDList&) = delete;

    /// A new entry for `pszOID` (cut to 511 units), its value empty until an
    /// answer fills it; null for a null identifier. The list owns the entry.
    SimpleOID* AddOID(const WCHAR* pszOID);
    /// Adds the caller's entry at the end; null is ignored.
    void AddItem(SimpleOID* poEntry);

    int GetSize() const { return static_cast<int>(m_vpoEntries.size()); }
    /// The entry at `iIndex`; null outside 0 .. GetSize() - 1.
    SimpleOID* GetAt(int iIndex) const;
    SimpleOID* operator[](int iIndex) const { return GetAt(iIndex); }

    /// Empties the list, deleting the entries it owns.
    void RemoveAll();

private:
    BOOL m_bOwnsEntries;
    std::vector<SimpleOID*> m_vpoEntries;  ///< in order
    std::vector<bool> m_vbOwned;           ///< parallel to m_vpoEntries
};
