// PageSizeDictionaryEntry: one page size of the page-size dictionary, with its
// dimensions, display texts, Windows paper number and form name, margins and kind.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "datamodel/pagesizes/pagesizetype.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"

#include <cstdint>

/// The record of one page size, keyed by its value in the media-size
/// vocabulary. The width is never greater than the length: the constructor
/// and `SetDimensions` swap them when needed. The default display string is
/// made once, from the dimensions given to the constructor; no setter changes it.
///
/// Entries are owned by their `PageSizeDictionary`, which hands out const
/// references and changes entries only in place. A plain value; only
/// allocation failures pass through.
class QDENGINE_API PageSizeDictionaryEntry
{
public:
    /// The display units of the units vocabulary.
    static constexpr DataModelIds::tagValueEnum s_eUnitsSystemDefault =
        DataModelIds::VAL_DRV_UNITS_SYSTEM_DEFAULT;
    static constexpr DataModelIds::tagValueEnum s_eUnitsMillimeters =
        DataModelIds::VAL_DRV_UNITS_MILLIMETERS;
    static constexpr DataModelIds::tagValueEnum s_eUnitsInches = DataModelIds::VAL_DRV_UNITS_INCHES;

    /// Stores the fields in order (`fLocalized` only chooses the form of the
    /// default display string and is not kept), clears the deletion mark and
    /// then orders width and length.
    PageSizeDictionaryEntry(const ValueId& oValueId, const Dimension& oWidth,
                            const Dimension& oLength, const ValueId& oDisplayUnits,
                            const CVString& sOverrideDisplayString, int iMsId,
                            const CVString& sMsFormName, const Dimension& oMargin1,
                            const Dimension& oMargin2, const Dimension& oMargin3,
                            const Dimension& oMargin4, DataModelIds::PageSizeTypeEnum eType,
                            const CVString& sAdobeName, const CVString& sMsPageMediaSizeOptionName,
                            bool fPredefinedMsOptionName, bool fLocalized);
    /// Copies every field.
    PageSizeDictionaryEntry(const PageSizeDictionaryEntry& oOther) = default;
    /// Copies every field but the Adobe name, the Print Schema option name and
    /// the predefined flag, which keep this entry's values.
    PageSizeDictionaryEntry& operator=(const PageSizeDictionaryEntry& oOther);
    ~PageSizeDictionaryEntry() = default;

    /// Equal value ids, units, display strings, form names, paper numbers,
    /// kinds and deletion marks, and dimensions and margins that agree in
    /// whole millimetres. The Adobe name, option name and predefined flag take
    /// no part.
    bool operator==(const PageSizeDictionaryEntry& oOther) const;
    bool operator!=(const PageSizeDictionaryEntry& oOther) const { return !(*this == oOther); }

    // Accessors.
    const ValueId& GetValueId() const { return m_oValueId; }
    const Dimension& GetWidth() const { return m_oWidth; }
    const Dimension& GetLength() const { return m_oLength; }
    const ValueId& GetDisplayUnits() const { return m_oDisplayUnits; }
    const CVString& GetDefaultDisplayString() const { return m_sDefaultDisplayString; }
    const CVString& GetOverrideDisplayString() const { return m_sOverrideDisplayString; }
    int GetMsId() const { return m_iMsId; }
    const CVString& GetMsFormName() const { return m_sMsFormName; }
    const CVString& GetAdobeNameString() const { return m_sAdobeName; }
    const CVString& GetMsPageMediaSizeOptionName() const { return m_sMsPageMediaSizeOptionName; }
    bool IsPredefinedMsOptionName() const { return m_fPredefinedMsOptionName; }
    DataModelIds::PageSizeTypeEnum GetType() const { return m_eType; }
    bool IsFlaggedForDeletion() const { return m_fFlaggedForDeletion; }
    void GetMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                    Dimension& oMargin4) const;

    // Setters; none of them changes the default display string.
    /// Assigns both and swaps them when the length is the shorter.
    void SetDimensions(const Dimension& oWidth, const Dimension& oLength);
    void SetDisplayUnits(const ValueId& oUnits);
    void SetOverrideDisplayString(const CVString& sText) { m_sOverrideDisplayString = sText; }
    void SetMsId(int iMsId) { m_iMsId = iMsId; }
    void SetMsFormName(const CVString& sName) { m_sMsFormName = sName; }
    void SetMargins(const Dimension& oMargin1, const Dimension& oMargin2, const Dimension& oMargin3,
                    const Dimension& oMargin4);
    void SetType(DataModelIds::PageSizeTypeEnum eType) { m_eType = eType; }
    void SetFlagForDeletion(bool fFlag) { m_fFlaggedForDeletion = fFlag; }

    /// Does nothing.
    void Dump() const {}

    /// The text of a size, shorter side first: whole millimetres ("210 x 297
    /// mm") for the units 7491, inches with up to two decimals ("8.5 x 11")
    /// for 7492, and for other units as the locale prefers. Sides within
    /// 0.019 inch of a tenth of an inch are shown as that tenth. Localised
    /// texts take their formats and digits from the language texts (1838,
    /// 1859), falling back to the plain forms when a text is missing.
    static CVString GetPageSizeStringFromDimensions(const Dimension& oWidth,
                                                    const Dimension& oLength, const ValueId& oUnits,
                                                    bool fLocalized);

private:
    /// Swaps width and length when the length compares less.
    void OrderDimensions();

    ValueId m_oValueId;
    Dimension m_oWidth;
    Dimension m_oLength;
    ValueId m_oDisplayUnits;
    CVString m_sDefaultDisplayString;
    CVString m_sOverrideDisplayString;
    int m_iMsId;  ///< the DEVMODE paper code; 0 for none, 10000 and up for custom sizes
    CVString m_sMsFormName;
    Dimension m_aoMargins[4];  ///< as passed; the dictionary's initial margin value means unset
    DataModelIds::PageSizeTypeEnum m_eType;
    bool m_fFlaggedForDeletion = false;
    CVString m_sAdobeName;
    CVString m_sMsPageMediaSizeOptionName;
    bool m_fPredefinedMsOptionName;
};
