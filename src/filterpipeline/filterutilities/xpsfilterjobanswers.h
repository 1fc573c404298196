// What the pages of one XPS job ask again and again and what does not change
// within the job: the extent of a watermark text in a font and the printer's
// answer to the page-margins query for a DEVMODE. A filter keeps one for its
// job and hands it to the ticket and page helpers, which then ask the
// measurer and the device capabilities once for each distinct question.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gditypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The margins record of the margins query's answer (16 bytes): left, top,
/// right and bottom, signed 32-bit micrometres.
struct XpsFilterPageMargins
{
    std::int32_t iLeft = 0;
    std::int32_t iTop = 0;
    std::int32_t iRight = 0;
    std::int32_t iBottom = 0;
};
static_assert(sizeof(XpsFilterPageMargins) == 16, "the handler's record layout");

/// Keeps successful answers only: a failed measurement or query is asked
/// again by the next page. At most `kMaxKept` answers of each kind are kept
/// (a job whose time-stamp text changes every page keeps the first ones).
/// Used on the filter's thread.
class QDTICKET_API XpsFilterJobAnswers
{
public:
    static constexpr std::size_t kMaxKept = 64;

    /// The kept extent and descent of the text in the font for the printer;
    /// false when not kept.
    bool FindTextExtent(const CVString& sPrinterName, const LOGFONTW& oFont, const CVString& sText,
                        SIZE& oExtent, LONG& lDescent) const;
    void KeepTextExtent(const CVString& sPrinterName, const LOGFONTW& oFont, const CVString& sText,
                        const SIZE& oExtent, LONG lDescent);

    /// The kept margins of the printer's answer to the query with exactly
    /// this DEVMODE; false when not kept.
    bool FindPageMargins(const CVString& sPrinterName, const std::vector<BYTE>& vbDevmode,
                         XpsFilterPageMargins& oMargins) const;
    void KeepPageMargins(const CVString& sPrinterName, const std::vector<BYTE>& vbDevmode,
                         const XpsFilterPageMargins& oMargins);

private:
    struct TextEntry
    {
        std::u16string sPrinterName;
        LOGFONTW oFont;
        std::u16string sText;
        SIZE oExtent;
        LONG lDescent;
    };
    struct MarginsEntry
    {
        std::u16string sPrinterName;
        std::vector<BYTE> vbDevmode;
        XpsFilterPageMargins oMargins;
    };

    std::vector<TextEntry> m_vTexts;
    std::vector<MarginsEntry> m_vMargins;
};
