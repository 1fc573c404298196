// The default text measurer over the platform's drawing contexts.
#include "filterpipeline/filterutilities/ixpsfiltertextmeasurer.h"

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

namespace
{

/// Measures on a 96-dot context: the height and descent from the font's
/// metrics, the width from the text's outline.
class GdiTextMeasurer final : public IXpsFilterTextMeasurer
{
public:
    // The printer name plays no part here. Both outputs are written only after the metrics were
    // read, so a false result leaves the caller's values as they were.
    bool MeasureText(const CVString& /*sPrinterName*/, const LOGFONTW& oFont, const CVString& sText,
                     SIZE& oExtent, LONG& lDescent) override
    {
        platform::DeviceFacts oFacts;
        // With 96 dots on both axes one unit of the results is 1/96 inch, so nothing is converted
        // afterwards.
        oFacts.iDpiX = 96;
        oFacts.iDpiY = 96;
        HDC hdc = platform::CreateContextWithFacts(oFacts);
        if (hdc == nullptr)
            return false;
        // Works on a copy with the rotation cleared: the width is taken along x, and a text turned
        // by 90 degrees would give its height there.
        LOGFONTW oUnrotated = oFont;
        oUnrotated.lfEscapement = 0;
        oUnrotated.lfOrientation = 0;
        HGDIOBJ hFont = platform::CreateFontIndirectW(&oUnrotated);
        bool bMeasured = false;
        if (hFont != nullptr)
        {
            // The previous font is kept because a font must be selected out of the context before
            // it is deleted.
            HGDIOBJ hOld = platform::SelectObject(hdc, hFont);
            TEXTMETRICW oMetrics{};
            if (platform::GetTextMetricsW(hdc, &oMetrics))
            {
                oExtent.cx = 0;
                oExtent.cy = oMetrics.tmHeight;
                lDescent = oMetrics.tmDescent;
                // Success is settled before the outline is tried, so an empty text, or one without
                // outline points such as a blank, still succeeds with width 0.
                bMeasured = true;
                if (!sText.IsEmpty() && platform::BeginPath(hdc) &&
                    platform::TextOutW(hdc, 0, 0, sText.GetString(), sText.GetLength()) &&
                    platform::EndPath(hdc))
                {
                    // A size of 0 asks only for the number of points; the second call fills the
                    // arrays.
                    const int nPoints = platform::GetPath(hdc, nullptr, nullptr, 0);
                    if (nPoints > 0)
                    {
                        std::vector<POINT> vPoints(static_cast<std::size_t>(nPoints));
                        std::vector<BYTE> vTypes(static_cast<std::size_t>(nPoints));
                        if (platform::GetPath(hdc, vPoints.data(), vTypes.data(), nPoints) > 0)
                        {
                            LONG lMin = INT32_MAX;
                            LONG lMax = INT32_MIN;
                            for (const POINT& o : vPoints)
                            {
                                lMin = std::min(lMin, o.x);
                                lMax = std::max(lMax, o.x);
                            }
                            // The width runs from the origin, or from the leftmost point if that
                            // lies left of it: points from 2 to 50 give 50, points from -3 to 50
                            // give 53.
                            oExtent.cx = std::max<LONG>(0, lMax - std::min<LONG>(lMin, 0));
                        }
                    }
                    platform::AbortPath(hdc);
                }
            }
            platform::SelectObject(hdc, hOld);
            platform::DeleteObject(hFont);
        }
        platform::DeleteDC(hdc);
        return bMeasured;
    }
};

std::atomic<IXpsFilterTextMeasurer*> g_poMeasurer{nullptr};

}  // namespace

IXpsFilterTextMeasurer& IXpsFilterTextMeasurer::Get()
{
    // Built on the first call and kept for the life of the program, so there is a measurer to
    // return even with none installed.
    static GdiTextMeasurer s_oDefault;
    IXpsFilterTextMeasurer* po = g_poMeasurer.load();
    return po != nullptr ? *po : s_oDefault;
}

void IXpsFilterTextMeasurer::Set(IXpsFilterTextMeasurer* poMeasurer)
{
    g_poMeasurer.store(poMeasurer);
}
