// How the filters' watermark records measure a text: the extent of the text
// in a font, as an information context on the printer would give it.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gditypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The installed measurer, or the default one over the platform's drawing
/// contexts (96 dots an inch, the text's outline from the font's face).
class QDTICKET_API IXpsFilterTextMeasurer
{
public:
    virtual ~IXpsFilterTextMeasurer() = default;

    /// The extent of `sText` in the font (unrotated) and the font's descent,
    /// in 1/96 inch, for the printer named; false when there is no context or
    /// no font.
    virtual bool MeasureText(const CVString& sPrinterName, const LOGFONTW& oFont,
                             const CVString& sText, SIZE& oExtent, LONG& lDescent) = 0;

    /// The installed measurer; the default one when none is installed.
    static IXpsFilterTextMeasurer& Get();
    /// Installs `poMeasurer` (not owned; null restores the default).
    static void Set(IXpsFilterTextMeasurer* poMeasurer);
};
