// PageSizeDictionary: the catalogue of every page size the driver knows: the
// built-in sheets and envelopes, the user's named custom sizes, the sizes
// added at run time, and one private custom-size entry.
#pragma once

#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "platform/exports.h"
#include "utilities/dictionary/dictionary.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"

#include <memory>
#include <vector>

class PageSizeDimensionIndex;
class PageSizeMsFormNameIndex;
class PageSizeMsIdIndex;
class PageSizeTypeIndex;
class PageSizeValueEnumIndex;
class PageSizeVelkorNameIndex;
class ProductStringLoader;

/// The entries live in a `Dictionary` with six indexes (value, dimensions,
/// kind, paper number, form name, display name; the last three are made on
/// first use). Entries are never removed and are changed in place, so entry
/// references and `PageSize` handles stay valid for the dictionary's life,
/// except a reference to the custom-size entry (value 6730), which
/// `DefaultCustomSizeUnitsChanged` replaces.
///
/// Per-user registry data: the named custom sizes under "Velkor Custom Paper
/// Sizes" (one sub-key per size, named by `GetCustomSizeKeyName`) and their
/// Windows paper numbers under "Generated Custom Form Ids"; numbers are
/// handed out under a lock that all processes share.
///
/// One dictionary is used by one thread at a time; the store's lock guards
/// updates only. Queries never throw for a missing key. Updates of an entry
/// that is not filed raise `ExceptionUnknownKeyRequest`, storing a value that
/// is filed already `ExceptionDuplicateDictionaryIndexEntry`; the dictionary
/// is then unchanged.
class QDENGINE_API PageSizeDictionary
{
public:
    /// Names of the per-user registry data, below the driver's user key.
    static constexpr const char16_t* s_pszCustomPaperSizesKey = u"Velkor Custom Paper Sizes";
    static constexpr const char16_t* s_pszGeneratedCustomFormIdsKey = u"Generated Custom Form Ids";
    static constexpr const char16_t* s_pszNextCustomFormIdValue = u"Next Custom Form Id";
    static constexpr const char16_t* s_pszWidthValue = u"WidthInThousandthsOfAMillimeter";
    static constexpr const char16_t* s_pszLengthValue = u"LengthInThousandthsOfAMillimeter";
    static constexpr const char16_t* s_pszIsMetricUnitsValue = u"IsMetricUnits";
    /// The lock under which "Next Custom Form Id" is read and advanced.
    static constexpr const char16_t* s_pszCustomFormIdLockName = u"VelkorCustomFormIdResource";
    /// The first Windows paper number of a custom size.
    static constexpr int s_iFirstCustomFormId = 10000;
    /// The value of the private custom-size entry ("VelkorCustom").
    static constexpr DataModelIds::tagValueEnum s_eCustomSizeValue = DataModelIds::VAL_VELKORCUSTOM;
    /// The value of Letter, the answer for unknown values.
    static constexpr DataModelIds::tagValueEnum s_eLetterValue =
        DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
    /// "vdrv-media-size-option", the feature of the page-size values.
    static constexpr DataModelIds::tagFeatureEnum s_eMediaSizeOptionFeature =
        DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;

    /// Builds the catalogue: Letter and A4, and with `fFullCatalogue` the
    /// other built-in sizes; outside the print spooler, also the user's named
    /// custom sizes (a malformed one is skipped). `poLoader` (may be null)
    /// names the built-in sizes.
    PageSizeDictionary(ProductStringLoader* poLoader, bool fFullCatalogue);
    PageSizeDictionary(const PageSizeDictionary&) = delete;
    PageSizeDictionary& operator=(const PageSizeDictionary&) = delete;
    /// Deletes the custom-size entry, then the store with its entries.
    virtual ~PageSizeDictionary();
    /// Does nothing.
    virtual void Dump() const {}

    // Margins.
    /// 1 thousandth of a millimetre: in an entry's margin it means "unset".
    const Dimension& GetInitialMarginValue() const { return m_oInitialMarginValue; }
    void GetDefaultMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                           Dimension& oMargin4) const;
    void SetDefaultMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                           const Dimension& oMargin3, const Dimension& oMargin4);

    // Queries; the vectors point into the store.
    /// True for the custom-size value, else whether the value is filed.
    bool Exists(const ValueId& oValue) const;
    /// Whether a size of these dimensions (either orientation, whole mm) is filed.
    bool AnyExist(const Dimension& oWidth, const Dimension& oLength) const;
    bool AnyExist(DataModelIds::PageSizeTypeEnum eType) const;
    /// False for 0 without looking.
    bool AnyExist(int iMsId) const;
    /// A display name or else a Windows form name.
    bool AnyExist(const CVString& sName) const;
    /// The entry of the value; the custom-size entry for 6730 (made when
    /// needed); Letter for any value that is not filed.
    const PageSizeDictionaryEntry& GetPageSizeEntryRef(const ValueId& oValue) const;
    std::vector<const PageSizeDictionaryEntry*> GetPageSizeEntryRefs(
        const Dimension& oWidth, const Dimension& oLength) const;
    std::vector<const PageSizeDictionaryEntry*> GetPageSizeEntryRefs(
        DataModelIds::PageSizeTypeEnum eType) const;
    /// Empty for 0.
    std::vector<const PageSizeDictionaryEntry*> GetPageSizeEntryRefs(int iMsId) const;
    /// The entries of the display name, then those of the form name (an entry
    /// found by both appears twice).
    std::vector<const PageSizeDictionaryEntry*> GetPageSizeEntryRefs(const CVString& sName) const;

    // Changes; each returns the stored entry.
    /// A size not of a custom kind merges into the first filed size of the
    /// same dimensions that is not of a custom kind (taking the name, form
    /// name and paper number that are given); otherwise a new entry gets a
    /// new value named after `sName` (or `sFormName`, or the generated
    /// base name), numbered " 2", " 3", ... when taken.
    const PageSizeDictionaryEntry& AddNewEntry(const Dimension& oWidth, const Dimension& oLength,
                                               const ValueId& oUnits,
                                               DataModelIds::PageSizeTypeEnum eType,
                                               const CVString& sName, int iMsId,
                                               const CVString& sFormName);
    /// Stores a copy of a finished entry.
    const PageSizeDictionaryEntry& AddNewEntry(const PageSizeDictionaryEntry& oEntry);
    /// The stored entry of `oNewContents`' value takes its contents (but keeps
    /// its Adobe name, option name and predefined flag) and is refiled.
    const PageSizeDictionaryEntry& ReplaceEntry(const PageSizeDictionaryEntry& oStored,
                                                const PageSizeDictionaryEntry& oNewContents);
    const PageSizeDictionaryEntry& SetDimensions(const PageSizeDictionaryEntry& oEntry,
                                                 const Dimension& oWidth, const Dimension& oLength);
    const PageSizeDictionaryEntry& SetDisplayUnits(const PageSizeDictionaryEntry& oEntry,
                                                   const ValueId& oUnits);
    const PageSizeDictionaryEntry& SetOverrideDisplayString(const PageSizeDictionaryEntry& oEntry,
                                                            const CVString& sText);
    const PageSizeDictionaryEntry& SetMsId(const PageSizeDictionaryEntry& oEntry, int iMsId);
    const PageSizeDictionaryEntry& SetMsFormName(const PageSizeDictionaryEntry& oEntry,
                                                 const CVString& sName);
    const PageSizeDictionaryEntry& SetPageSizeType(const PageSizeDictionaryEntry& oEntry,
                                                   DataModelIds::PageSizeTypeEnum eType);
    /// Margins are no key: the stored entry is changed without refiling.
    const PageSizeDictionaryEntry& SetMargins(const PageSizeDictionaryEntry& oEntry,
                                              const Dimension& oMargin1, const Dimension& oMargin2,
                                              const Dimension& oMargin3, const Dimension& oMargin4);
    /// Adds a user's named custom size; false (nothing changed) when a size of
    /// that name exists or the name is empty.
    bool AddCustomSize(CVString sName, const Dimension& oWidth, const Dimension& oLength,
                       DataModelIds::tagValueEnum eUnits, int iMsId);
    /// Replaces the custom-size entry by a Letter (for inches) or A4 one in
    /// the given units.
    void DefaultCustomSizeUnitsChanged(const ValueId& oUnits);

    // The user's custom sizes in the registry.
    /// "custom_size[" + name + "]", the keyword of a named custom size.
    static CVString CreateCustomSizeValueString(const CVString& sName);
    /// The Windows paper number of the custom size `sName`, from 10000 up,
    /// kept per user and per name and handed out once: the stored number, or
    /// the next free one, which is stored for the name. 0 for an empty name,
    /// or when no number could be handed out safely.
    static int GetCustomSizeMsId(const CVString& sName);
    /// The sub-key name of a custom size: the name with '%', backslashes and
    /// control characters escaped as "%XX", "." and ".." as "%2E" and
    /// "%2E%2E", so that no name reaches another key. Empty for an empty name.
    static CVString GetCustomSizeKeyName(const CVString& sName);
    /// The name of a custom size back from its sub-key name.
    static CVString GetCustomSizeNameFromKeyName(const CVString& sKeyName);
    /// The name of the value that holds a custom size's paper number under
    /// "Generated Custom Form Ids": the name escaped as for a key, and set
    /// apart when it reads like "Next Custom Form Id", so that no size name
    /// can change the counter. Empty for an empty name.
    static CVString GetCustomSizeFormIdValueName(const CVString& sName);

private:
    /// Files one built-in size, without the store's lock.
    void AddEntry(const ValueId& oValue, const int& iWidth, const int& iLength,
                  const ValueId& oUnits, DataModelIds::PageSizeTypeEnum eType,
                  const CVString& sAdobeName, const CVString& sOptionName, bool fPredefined,
                  const int& iMsId);
    /// Reads the user's custom sizes from the registry.
    void LoadCustomSizes();
    /// The display text of a value from the product's string tables.
    CVString GetProductText(DataModelIds::tagValueEnum eValue) const;
    /// Under the store's lock, the stored entry of `oNewContents`' value takes
    /// its contents and is refiled in every index.
    PageSizeDictionaryEntry& UpdateStoredEntry(const PageSizeDictionaryEntry& oNewContents);
    /// Files a finished entry without the store's lock.
    PageSizeDictionaryEntry& FileEntry(std::unique_ptr<PageSizeDictionaryEntry> poEntry);

    PageSizeMsIdIndex& GetPageSizeMsIdIndex() const;
    PageSizeMsFormNameIndex& GetPageSizeMsFormNameIndex() const;
    PageSizeVelkorNameIndex& GetPageSizeVelkorNameIndex() const;
    const PageSizeDictionaryEntry& GetCustomPageSizeDictionaryEntryRef() const;
    /// The entry of Letter, always filed.
    const PageSizeDictionaryEntry& GetLetterEntryRef() const;

    /// Owns the indexes and, through the primary index, the entries; grows on
    /// first use of the three late indexes, hence mutable.
    mutable Dictionary<PageSizeDictionaryEntry> m_oStore;
    ProductStringLoader* m_poLoader;  ///< not owned; may be null
    PageSizeValueEnumIndex* m_poValueEnumIndex;
    PageSizeDimensionIndex* m_poDimensionIndex;
    PageSizeTypeIndex* m_poTypeIndex;
    mutable PageSizeMsIdIndex* m_poMsIdIndex = nullptr;
    mutable PageSizeMsFormNameIndex* m_poMsFormNameIndex = nullptr;
    mutable PageSizeVelkorNameIndex* m_poVelkorNameIndex = nullptr;
    Dimension m_oInitialMarginValue;
    Dimension m_aoDefaultMargins[4];
    /// The private custom-size entry, never filed; made on first need.
    mutable std::unique_ptr<PageSizeDictionaryEntry> m_poCustomEntry;
};
