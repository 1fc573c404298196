// The answers kept for the pages of one XPS job.
#include "filterpipeline/filterutilities/xpsfilterjobanswers.h"

#include <algorithm>
#include <cstring>

namespace
{

/// Fonts are compared field by field through their bytes: the record has no
/// padding, and the face's unused units are zeroed by whoever fills it.
bool SameFont(const LOGFONTW& oLeft, const LOGFONTW& oRight)
{
    // The comparison covers the entire face array, including units after the terminating null. Two
    // equal names with different leftovers there count as different fonts, which costs a second
    // measurement but never returns another font's extent.
    return std::memcmp(&oLeft, &oRight, sizeof(LOGFONTW)) == 0;
}

}  // namespace

bool XpsFilterJobAnswers::FindTextExtent(const CVString& sPrinterName, const LOGFONTW& oFont,
                                         const CVString& sText, SIZE& oExtent, LONG& lDescent) const
{
    // A linear search, bounded because the list never grows past kMaxKept entries. On a miss the
    // two outputs keep whatever the caller had in them.
    const auto it = std::find_if(m_vTexts.begin(), m_vTexts.end(),
                                 [&](const TextEntry& o)
                                 {
                                     return o.sText == sText.GetView() &&
                                            SameFont(o.oFont, oFont) &&
                                            o.sPrinterName == sPrinterName.GetView();
                                 });
    if (it == m_vTexts.end())
        return false;
    oExtent = it->oExtent;
    lDescent = it->lDescent;
    return true;
}

void XpsFilterJobAnswers::KeepTextExtent(const CVString& sPrinterName, const LOGFONTW& oFont,
                                         const CVString& sText, const SIZE& oExtent, LONG lDescent)
{
    SIZE oKept{};
    LONG lKept = 0;
    // A full list drops the new answer and evicts nothing: with 64 entries kept, the 65th text is
    // measured again each time. A key already present keeps its first answer. The two locals exist
    // only to satisfy the lookup.
    if (m_vTexts.size() >= kMaxKept || FindTextExtent(sPrinterName, oFont, sText, oKept, lKept))
        return;
    // The entry owns copies of both strings, so it does not depend on the caller's strings living
    // on.
    m_vTexts.push_back({std::u16string(sPrinterName.GetView()), oFont,
                        std::u16string(sText.GetView()), oExtent, lDescent});
}

bool XpsFilterJobAnswers::FindPageMargins(const CVString& sPrinterName,
                                          const std::vector<BYTE>& vbDevmode,
                                          XpsFilterPageMargins& oMargins) const
{
    // The DEVMODE is compared by length and then byte by byte, so one changed byte makes it a new
    // question.
    const auto it = std::find_if(
        m_vMargins.begin(), m_vMargins.end(),
        [&](const MarginsEntry& o)
        { return o.vbDevmode == vbDevmode && o.sPrinterName == sPrinterName.GetView(); });
    if (it == m_vMargins.end())
        return false;
    oMargins = it->oMargins;
    return true;
}

void XpsFilterJobAnswers::KeepPageMargins(const CVString& sPrinterName,
                                          const std::vector<BYTE>& vbDevmode,
                                          const XpsFilterPageMargins& oMargins)
{
    XpsFilterPageMargins oKept;
    // The same rule as for texts, with a separate count: a full text list does not stop margins
    // from being kept.
    if (m_vMargins.size() >= kMaxKept || FindPageMargins(sPrinterName, vbDevmode, oKept))
        return;
    m_vMargins.push_back({std::u16string(sPrinterName.GetView()), vbDevmode, oMargins});
}
