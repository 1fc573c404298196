/*
 * Builds, compares and updates the records of page sizes, and turns a width and a length into
 * display text. The constructor and SetDimensions both finish with OrderDimensions, while
 * GetPageSizeStringFromDimensions sorts copies of its own, so either orientation gives the same
 * text. Sides shown in inches pass through SnapToTenthOfInch first, and both unit systems end in
 * FormatSides, which picks a language format or a built-in one. Assignment and comparison leave
 * out the same three fields, so an entry equals its source after an assignment; a change to one of
 * them has to be matched in the other.
 */
#include "datamodel/pagesizes/pagesizedictionaryentry.h"

#include "environment/operatingsystem.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <utility>

namespace
{

// Given to each rounding conversion here, so that comparing, snapping and printing a side all
// round alike.
constexpr double s_dRounding = 0.499999;
constexpr std::uint64_t s_uiInchFormatText = 1838;
constexpr std::uint64_t s_uiMillimeterFormatText = 1859;

// Compares with no decimals: 210.3 mm equals 210 mm, but 210.6 mm, which rounds to 211, does not.
bool AreEquivalentInWholeMillimeters(const Dimension& oA, const Dimension& oB)
{
    return Dimension::IsEquivalent(oA, oB, Dimension::UNITS_MILLIMETERS, 0, s_dRounding);
}

/// A side within 0.019 inch of a tenth of an inch becomes that tenth.
Dimension SnapToTenthOfInch(const Dimension& oSide)
{
    const int iThousandths =
        Number(oSide.GetValue(Dimension::UNITS_THOUSANDTHS_OF_INCHES)).GetIntValue(s_dRounding);
    // The nearest tenth, scaled to thousandths so that the two can be subtracted: 8.481 inches is
    // 84.81 tenths, rounded to 85, hence 8500.
    const int iTenths =
        100 * Number(oSide.GetValue(Dimension::UNITS_TENTHS_OF_INCHES)).GetIntValue(s_dRounding);
    const int iDifference = iThousandths - iTenths;
    // 8.481 inches gives 8481 - 8500 = -19 and becomes 8.5; 8.48 inches gives -20 and is returned
    // as it came.
    if (iDifference >= -19 && iDifference <= 19)
        return Dimension(static_cast<double>(iTenths), Dimension::UNITS_THOUSANDTHS_OF_INCHES);
    return oSide;
}

/// Whether a format from the language texts takes exactly two texts ("%s"
/// twice, "%%" aside) and nothing else.
bool IsFormatOfTwoTexts(const CVString& sFormat)
{
    const std::u16string_view sView = sFormat.GetView();
    int nTexts = 0;
    for (std::size_t i = 0; i < sView.size(); ++i)
    {
        if (sView[i] != u'%')
            continue;
        // A percent sign at the very end starts no complete specifier; this test also keeps the
        // reads of i + 1 inside the view.
        if (i + 1 >= sView.size())
            return false;
        if (sView[i + 1] == u's')
            ++nTexts;
        else if (sView[i + 1] != u'%')
            return false;
        // Steps over the second character, so that in "%%s" the s counts as plain text and not as
        // a specifier.
        ++i;
    }
    // An empty text counts 0 and fails here, which sends a missing language text to the plain
    // format.
    return nTexts == 2;
}

/// The format of two sides: the language text when localised and usable,
/// else the plain one.
CVString FormatSides(std::uint64_t uiTextId, const char16_t* pszPlainFormat, bool fLocalized,
                     const CVString& sWidth, const CVString& sLength)
{
    if (fLocalized)
    {
        const CVString sFormat = TextResourceLoader::LoadStringW(uiTextId);
        // The format comes from outside the code and is checked first, because exactly two texts
        // are passed to fill it; a "%d" would not match them.
        if (IsFormatOfTwoTexts(sFormat))
            return VelkorUtilities::SafeFormatString(sFormat, sWidth, sLength);
    }
    return VelkorUtilities::formatString(pszPlainFormat, sWidth, sLength);
}

}  // namespace

// The default text is built from the parameters, not the members, so it depends neither on the
// order of member initialisation nor on the swap in the body.
PageSizeDictionaryEntry::PageSizeDictionaryEntry(
    const ValueId& oValueId, const Dimension& oWidth, const Dimension& oLength,
    const ValueId& oDisplayUnits, const CVString& sOverrideDisplayString, int iMsId,
    const CVString& sMsFormName, const Dimension& oMargin1, const Dimension& oMargin2,
    const Dimension& oMargin3, const Dimension& oMargin4, DataModelIds::PageSizeTypeEnum eType,
    const CVString& sAdobeName, const CVString& sMsPageMediaSizeOptionName,
    bool fPredefinedMsOptionName, bool fLocalized)
    : m_oValueId(oValueId),
      m_oWidth(oWidth),
      m_oLength(oLength),
      m_oDisplayUnits(oDisplayUnits),
      m_sDefaultDisplayString(
          GetPageSizeStringFromDimensions(oWidth, oLength, oDisplayUnits, fLocalized)),
      m_sOverrideDisplayString(sOverrideDisplayString),
      m_iMsId(iMsId),
      m_sMsFormName(sMsFormName),
      m_aoMargins{oMargin1, oMargin2, oMargin3, oMargin4},
      m_eType(eType),
      m_sAdobeName(sAdobeName),
      m_sMsPageMediaSizeOptionName(sMsPageMediaSizeOptionName),
      m_fPredefinedMsOptionName(fPredefinedMsOptionName)
{
    OrderDimensions();
}

// Because the copy constructor takes every field and this operator does not, std::swap on two
// entries exchanges all but the three fields left out here.
PageSizeDictionaryEntry& PageSizeDictionaryEntry::operator=(const PageSizeDictionaryEntry& oOther)
{
    if (&oOther == this)
        return *this;
    m_oValueId = oOther.m_oValueId;
    m_oWidth = oOther.m_oWidth;
    m_oLength = oOther.m_oLength;
    m_oDisplayUnits = oOther.m_oDisplayUnits;
    m_sDefaultDisplayString = oOther.m_sDefaultDisplayString;
    m_sOverrideDisplayString = oOther.m_sOverrideDisplayString;
    m_iMsId = oOther.m_iMsId;
    m_sMsFormName = oOther.m_sMsFormName;
    for (int i = 0; i < 4; ++i)
        m_aoMargins[i] = oOther.m_aoMargins[i];
    m_eType = oOther.m_eType;
    m_fFlaggedForDeletion = oOther.m_fFlaggedForDeletion;
    return *this;
}

bool PageSizeDictionaryEntry::operator==(const PageSizeDictionaryEntry& oOther) const
{
    if (m_oValueId != oOther.m_oValueId || m_oDisplayUnits != oOther.m_oDisplayUnits)
        return false;
    if (!AreEquivalentInWholeMillimeters(m_oWidth, oOther.m_oWidth) ||
        !AreEquivalentInWholeMillimeters(m_oLength, oOther.m_oLength))
        return false;
    // The default text is compared as stored, so an entry resized to another's dimensions still
    // differs from it if their texts were made from different sizes.
    if (m_sDefaultDisplayString != oOther.m_sDefaultDisplayString ||
        m_sOverrideDisplayString != oOther.m_sOverrideDisplayString ||
        m_sMsFormName != oOther.m_sMsFormName || m_iMsId != oOther.m_iMsId)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        if (!AreEquivalentInWholeMillimeters(m_aoMargins[i], oOther.m_aoMargins[i]))
            return false;
    }
    return m_eType == oOther.m_eType && m_fFlaggedForDeletion == oOther.m_fFlaggedForDeletion;
}

// Gives the margins in the order in which SetMargins and the constructor take them, exactly as
// stored; no default is put in for an unset one.
void PageSizeDictionaryEntry::GetMargins(Dimension& oMargin1, Dimension& oMargin2,
                                         Dimension& oMargin3, Dimension& oMargin4) const
{
    oMargin1 = m_aoMargins[0];
    oMargin2 = m_aoMargins[1];
    oMargin3 = m_aoMargins[2];
    oMargin4 = m_aoMargins[3];
}

void PageSizeDictionaryEntry::SetDimensions(const Dimension& oWidth, const Dimension& oLength)
{
    m_oWidth = oWidth;
    m_oLength = oLength;
    // Must wait until both sides are new. Going from 210 by 297 to 500 by 600, a swap after the
    // first assignment would move 297 into the width, and the result would be 297 by 600.
    OrderDimensions();
}

void PageSizeDictionaryEntry::SetDisplayUnits(const ValueId& oUnits)
{
    // GetDisplayUnits hands out a reference to this member, so a caller can pass the entry's own
    // units back in.
    if (&oUnits != &m_oDisplayUnits)
        m_oDisplayUnits = oUnits;
}

void PageSizeDictionaryEntry::SetMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                                         const Dimension& oMargin3, const Dimension& oMargin4)
{
    m_aoMargins[0] = oMargin1;
    m_aoMargins[1] = oMargin2;
    m_aoMargins[2] = oMargin3;
    m_aoMargins[3] = oMargin4;
}

void PageSizeDictionaryEntry::OrderDimensions()
{
    // The comparison is strict, so a square size is left as it is.
    if (m_oLength < m_oWidth)
        std::swap(m_oWidth, m_oLength);
}

CVString PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(const Dimension& oWidth,
                                                                  const Dimension& oLength,
                                                                  const ValueId& oUnits,
                                                                  bool fLocalized)
{
    // The constructor calls this with its raw arguments, which may be 297 by 210, so the order
    // can't be relied on.
    Dimension oShort = oWidth;
    Dimension oLong = oLength;
    if (oLong < oShort)
        std::swap(oShort, oLong);

    bool fInches = false;
    // The locale is asked only when the units name neither system, as the system default does.
    // Explicit inches or millimetres never depend on it.
    if (oUnits.GetValueEnum() == s_eUnitsInches)
        fInches = true;
    else if (oUnits.GetValueEnum() != s_eUnitsMillimeters)
        fInches = OperatingSystem::IsEnglishPaperSizeLocale();

    if (!fInches)
    {
        const CVString sShort =
            oShort.GetStringValue(Dimension::UNITS_MILLIMETERS, 0, s_dRounding, false, fLocalized);
        const CVString sLong =
            oLong.GetStringValue(Dimension::UNITS_MILLIMETERS, 0, s_dRounding, false, fLocalized);
        return FormatSides(s_uiMillimeterFormatText, u"%s x %s mm", fLocalized, sShort, sLong);
    }
    // Snapping affects the text alone. 3.876 inches is 24 thousandths from 3.9, so it is kept and
    // shown as 3.88.
    const CVString sShort = SnapToTenthOfInch(oShort).GetStringValue(Dimension::UNITS_INCHES, 2,
                                                                     s_dRounding, true, fLocalized);
    const CVString sLong = SnapToTenthOfInch(oLong).GetStringValue(Dimension::UNITS_INCHES, 2,
                                                                   s_dRounding, true, fLocalized);
    return FormatSides(s_uiInchFormatText, u"%s x %s", fLocalized, sShort, sLong);
}
