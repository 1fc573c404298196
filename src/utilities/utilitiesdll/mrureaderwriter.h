// The last values a user entered in the text fields of the printing
// preferences, up to ten per feature, per printer and per user.
//
// Registry: through `User` for the component "PrinterDriver", versioned, key
// <printer key>\<list subkey>; entry k (0 = most recent) is the text value
// "MRU<k>", k from 0 to 9.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

namespace DataModelIds
{
enum tagFeatureEnum : std::int32_t;
}  // namespace DataModelIds

/// One row of the table of lists: the feature, the number of entries and the
/// registry subkey of its list.
struct MruPersistenceRow
{
    DataModelIds::tagFeatureEnum m_eFeature;
    std::uint32_t m_uiEntries;
    const char16_t* m_pszSubKey;
};

/// Reads and updates the lists of one printer. Every operation does nothing
/// on an object that was not initialised or for a feature without a list.
/// Nothing throws for registry failures: failed reads count as empty entries
/// and failed stores are skipped. Belongs to one thread.
class QDSUPPORT_API MRUReaderWriter
{
public:
    MRUReaderWriter();
    MRUReaderWriter(const MRUReaderWriter&) = default;
    MRUReaderWriter& operator=(const MRUReaderWriter&) = default;
    virtual ~MRUReaderWriter() = default;

    /// Takes the printer's registry key name from its name and handle.
    void Initialize(const CVString& sPrinterName, HANDLE hPrinter);

    /// Appends the list's non-empty entries, most recent first (`voOut` is
    /// not cleared).
    void GetMostRecentlyUsedStrings(DataModelIds::tagFeatureEnum eFeature,
                                    std::vector<CVString>& voOut) const;
    /// Makes `sValue` the most recent entry: an equal entry (compared with
    /// regard to case) moves to the front, a new one pushes the others down
    /// and the last drops out.
    void UpdateMostRecentlyUsedValues(DataModelIds::tagFeatureEnum eFeature,
                                      const CVString& sValue);
    /// Deletes the list's key.
    void ClearMostRecentlyUsedValues(DataModelIds::tagFeatureEnum eFeature);

private:
    const MruPersistenceRow* findMRUDataByFeature(DataModelIds::tagFeatureEnum eFeature) const;
    CVString ReadEntry(const MruPersistenceRow& oRow, std::uint32_t k) const;
    void StoreEntry(const MruPersistenceRow& oRow, std::uint32_t k, const CVString& sValue) const;

    std::uint32_t m_uiRows;
    CVString m_sPrinterKey;
    bool m_bInitialized;
};
