// Text watermarks: the time stamp, the page geometry, and the three printer
// encoders of the recorded text path (PostScript procedures, HP-GL/2
// polygons in PCL 5, PCL XL path operators); screen drawing with path
// painting.
#include "environment/operatingsystem.h"
#include "platform/clock/localeformats.h"
#include "platform/core/text.h"
#include "renderingutilities/watermark/ctxtwatermark.h"
#include "renderingutilities/watermark/pclxlemitter.h"
#include "renderingutilities/watermark/watermarkoutput_internal.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <cmath>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

using watermarkoutput::Bounded;
using watermarkoutput::TextPath;
using watermarkoutput::WriteText;

namespace
{

// Ten decimals are ample here: the constant only turns font escapements, in tenths of a degree,
// into radians for sin and cos.
constexpr double s_dPi = 3.1415926535;

// True only when every bit of the mask is set, so a mask of several bits is an "all of" test and
// not an "any of" test. A mask of zero would give true.
bool Has(DWORD dwFlags, DWORD dwBits)
{
    return (dwFlags & dwBits) == dwBits;
}

// ---------------------------------------------------------------------------
// PostScript

struct PostScriptJob
{
    // Both callers of WritePostScript fill this struct by position, so a field added or moved here
    // has to be added or moved in both brace lists.
    DWORD dwFlags;
    int iResolution;
    int W;  ///< half the printable width, pixels
    int H;  ///< half the printable height, pixels
    // Left and top unprintable margins in points (1/72 inch), unlike W and H, which are in pixels.
    double mL;
    double mT;
    bool bColour;
    COLORREF crColour;
    // The low seven bits choose the painting operator: 1 is even-odd fill, 2 is a stroke, anything
    // else a plain fill. Bit 0x80 chooses a different tile for the pattern.
    BYTE byStyle;
};

// Returns the PostScript that moves the origin to the centre of the page or of its half sheet,
// because the recorded points are relative to that centre. The branch for 0x4000 returns early.
// Each of the three later placements (raw n-up, driver n-up, plain page) takes one operand off the
// stack, so a new branch has to do the same to keep the stack level.
std::string PageSetUp(const PostScriptJob& o)
{
    const DWORD f = o.dwFlags;
    const int R = o.iResolution;
    const int W = o.W;
    const int H = o.H;
    // Full printable height in points. With H = 3300 and 600 dpi this is 6600 * 72 / 600 = 792.
    const int iHpt = static_cast<int>(std::lround(2.0 * H * 72.0 / R));
    // PostScript's y axis points up while the recorded rows count down, so the portrait matrix has
    // a negative y scale and starts from the top edge. Row 0 lands at u, and row 2H lands at u -
    // iHpt, which is mT.
    const double u = iHpt + o.mT;
    const bool bDriverNup = Has(f, 0x40) && !Has(f, 0x1) && !Has(f, 0x4000);
    const bool bRawNup = Has(f, 0x80) && Has(f, 0x100) && !Has(f, 0x1) && !Has(f, 0x4000);
    const bool bRaw = Has(f, 0x100) && !Has(f, 0x1);
    const bool bPortrait = Has(f, 0x800);
    std::string s;
    // Here the matrix replaces whatever was current: initgraphics resets the state and concat
    // applies pixels-to-points scaling, 72 / R for each pixel.
    if (Has(f, 0x4000))
    {
        if (bPortrait)
            s += Bounded(
                "/WMmatrix [72 %d vV 0 0 -72 %d vV %.2lf %.2lf] d\ninitgraphics WMmatrix concat\n",
                R, R, o.mL, u);
        else
            s += Bounded(
                "/WMmatrix [0 72 %d vV 72 %d vV 0 %.2lf %.2lf] d\ninitgraphics WMmatrix concat\n",
                R, R, o.mL, o.mL);
        // The clip is given while the origin is still the corner of the printable area. After the
        // translate, (0, 0) is its centre, and the same rectangle would cut off three quarters of
        // the page.
        s += Bounded("0 0 %u %u rectclip\n%u %u translate\n", 2 * W, 2 * H, W, H);
        return s;
    }
    // Driver n-up keeps the page matrix that is already in force, so neither WMmatrix nor the page
    // procedure is emitted for it.
    if (!bDriverNup)
    {
        // The two tails use WMmatrix differently. The raw one applies the numbers written below.
        // The other has currentmatrix overwrite them with the present matrix, lets initgraphics
        // reset the rest of the state, and then puts that matrix back.
        const char* pszTail = bRaw ? "initgraphics WMmatrix concat\n"
                                   : "WMmatrix currentmatrix initgraphics setmatrix\n";
        if (bPortrait)
            s += Bounded("/WMmatrix [72 %d vV 0 0 -72 %d vV %.2lf %.2lf] d\n", R, R, o.mL, u);
        else
            s += Bounded("/WMmatrix [0 72 %d vV 72 %d vV 0 %.2lf %.2lf] d\n", R, R, o.mL, o.mT);
        s += pszTail;
        // The procedure runs only if the print stream has defined it; "where" leaves a dictionary
        // on success, which the pop removes.
        s += "/VlkObFtpPage where {pop VlkObFtpPage} if\n";
    }
    if (bRawNup)
    {
        // Neither turning flag is set, so the two pages lie one above the other. The operand on
        // the stack tells which half is meant, and flag 0x10000 reverses its sense. With Rot180
        // false and H = 3300, the centre is at y = 1650 for one value and at 1650 + 3300 = 4950
        // for the other; x stays at W.
        if (!Has(f, 0x1000) && !Has(f, 0x2000))
        {
            if (Has(f, 0x10000))
                s += Bounded(
                    "%d exch %d exch true eq {V3DBMd/Rot180 get{neg}if %d add }if translate\n", W,
                    H / 2, H);
            else
                s += Bounded(
                    "%d exch %d exch false eq {V3DBMd/Rot180 get{neg}if %d add }if translate\n", W,
                    H / 2, H);
            s += Has(f, 0x40000) ? "V3DBMd/Rot180 get {90}{-90}ifelse rotate\n"
                                 : "V3DBMd/Rot180 get {-90}{90}ifelse rotate\n";
        }
        else
        {
            // The pages lie side by side. W / 2 is negated when the stack operand equals Rot180,
            // then W is added: with W = 2400 the centre is at x = 1200 or 3600, and y stays at H.
            s += Bounded("%d exch V3DBMd/Rot180 get eq {neg}if %d add %d translate\n", W / 2, W, H);
            if (Has(f, 0x10000) && Has(f, 0x1000))
                s += "V3DBMd/Rot180 get {90}{-90}ifelse rotate\n";
            else if (!Has(f, 0x1000))
                s += Has(f, 0x2000000) ? "V3DBMd/Rot180 get {90}{90}ifelse rotate\n"
                                       : "V3DBMd/Rot180 get {-90}{-90}ifelse rotate\n";
            else
                s += "V3DBMd/Rot180 get {-90}{90}ifelse rotate\n";
        }
        // Mirrors left to right about the centre. It has to follow the translate, or the text
        // would be thrown off the page.
        if (Has(f, 0x8000000))
            s += "-1 1 scale \n";
    }
    else if (bDriverNup)
    {
        // Defines the procedure that WritePostScript calls after the text with nupangle, pgx_nup
        // and pgy_nup as operands. The flag test here and the one there have to agree, or the call
        // would name an undefined procedure.
        if (Has(f, 0x10))
        {
            s += "/VWMstartnup{/pgy_nup ~ store/pgx_nup ~ store nupv aload !/ny_nup ~ store/nx_nup "
                 "~ store/pageh_nup ~ store/pagew_nup ~ store/borderlinewidth ~ store @/nupangle ~ "
                 "store R\n";
            s += "clippath /nups pathbbox 3 -1 $ sub papermarg_nup sub ny_nup V pagemarg_nup sub "
                 "pageh_nup V ~ 3 -1 $ sub papermarg_nup sub nx_nup V pagemarg_nup sub pagew_nup V "
                 "2 copy gt{~}if\n";
            s +=
                "! store nups @ +S/paperw_nup pagew_nup pagemarg_nup nups V add store/paperh_nup "
                "pageh_nup pagemarg_nup nups V add store pathbbox $m aload ! pagemarg_nup nups V\n";
            s +=
                "@ 8 ^ 11 ^ sub paperh_nup ny_nup mul sub add 2 V ~ 9 ^ 12 ^ sub paperw_nup nx_nup "
                "mul sub add 2 V 7 ^ 0 eq{8 -4 $ 4 2 $ 8 4 $}if 8 -2 $ add 0 gt{9}{neg 7}\n";
            s += "? ^ add 4 -1 $ sub ~ 5 -2 $ add 0 gt{5}{neg 3}? ^ add 3 -1 $ sub 2 copy/yoffset "
                 "~ store/xoffset ~ store + ! ! ! !/paperw_nup paperw_nup paperh_nup $m\n";
            s += "idtransform abs/paperh_nup ~ store abs store/pagew_nup pagew_nup pageh_nup $m "
                 "idtransform abs/pageh_nup ~ store abs store $m 0 get abs $m 1 get abs lt{/nx_nup "
                 "ny_nup/ny_nup nx_nup store store}if\n";
            s += "borderlinewidth 0 gt{.48 nups V @/borderlinewidth ~ store Lw}{/framenup F d}?} "
                 "d\n";
        }
        // The version is queried only when 0x20000 is set, because the && chain stops early. If
        // the query fails, the browser does not count as old.
        WORD wMajor = 0, wMinor = 0, wBuild = 0, wRevision = 0;
        const bool bOldBrowser =
            Has(f, 0x20000) &&
            OperatingSystem().GetInternetExplorerVersion(wMajor, wMinor, wBuild, wRevision) &&
            wMajor < 10;
        // This space is already in pixels, so the factors are 1 and -1, and vX is another name for
        // mul. Xy writes every coordinate as a product with vSX or vSY.
        if (bOldBrowser || Has(f, 0x400000))
        {
            s += "/vSX 1 d/vSY vSX neg d /vX/mul , d\npop\n";
            s += Bounded("%u %u translate\n", W, H);
            // The -1 in vSY and the "1 -1 scale" cancel, so y keeps its sign. With 0x8000000, the
            // 180 degree turn followed by the "-1 1 scale" further down comes to the same "1 -1
            // scale".
            s += Has(f, 0x8000000) ? "180 rotate\n" : "1 -1 scale \n";
        }
        else
        {
            // Coordinates are scaled as they are written, not through the matrix: at 600 dpi vSX
            // is 0.125, so x = 800 becomes 100. vSY is the negative, which turns the downward rows
            // into PostScript's upward y.
            s += Bounded("/vSX %f d/vSY vSX neg d /vX/mul , d\npop\n", 75.0 / R);
            int iW2 = 2 * W, iH2 = 2 * H;
            // Landscape exchanges the sides here, since this branch has no WMmatrix to turn the
            // page.
            if (!bPortrait)
                std::swap(iW2, iH2);
            if (Has(f, 0x800000))
            {
                // Half the printable width in points; the two factors of 600 cancel out. W = 2400
                // at 600 dpi gives 288. The cast drops any fraction.
                int iHalfW = static_cast<int>(W * 600.0 / R * 72.0 / 600.0);
                int iHalfH = static_cast<int>(H * 600.0 / R * 72.0 / 600.0);
                if (!bPortrait)
                    std::swap(iHalfW, iHalfH);
                s += Bounded("0 0 %u %u rectclip\n%u %u translate\n", iW2, iH2, iHalfW, iHalfH);
            }
            else
            {
                // Takes the centre from the page size of the device and not from W and H: the two
                // sizes are halved on the stack in turn, with exch bringing up the other one and
                // then restoring the order.
                s += Bounded(
                    "0 0 %u %u rectclip\ncurrentpagedevice /PageSize get aload pop 2 div exch 2 "
                    "div exch translate\n",
                    iW2, iH2);
            }
        }
        // The turn applies only in the scaled-coordinate case. When both turning flags are set,
        // 0x2000 decides.
        if ((Has(f, 0x1000) || Has(f, 0x2000)) && !Has(f, 0x20000) && !Has(f, 0x400000))
        {
            if (!Has(f, 0x2000))
                s += (Has(f, 0x40000) && Has(f, 0x8000000)) ? "-90 rotate\n" : "90 rotate\n";
            else
            {
                s += (Has(f, 0x40000) && Has(f, 0x8000000)) ? "90 rotate\n" : "-90 rotate\n";
                if (Has(f, 0x8000000) && !Has(f, 0x40000))
                    s += "-180 rotate\n";
            }
        }
        if (Has(f, 0x8000000))
            s += "-1 1 scale \n";
    }
    else
    {
        s += Bounded("pop 0 0 %u %u rectclip\n%u %u translate\n", 2 * W, 2 * H, W, H);
        // VlkRotate180 works once: if it is true the page is turned and the entry is set to false
        // in userdict, so a later watermark is not turned again until something sets it anew.
        if (!Has(f, 0x2000) || Has(f, 0x8000000))
            s += "userdict/VlkRotate180 where{pop VlkRotate180 {180 rotate begin /VlkRotate180 "
                 "false def end}{pop} ifelse} if\n";
        else
            s += "180 rotate\n";
        if (Has(f, 0x8000000))
            s += "-1 1 scale \n";
    }
    return s;
}

// In a Pattern space with an underlying colour space, setcolor takes the colour components first
// and then the pattern. vV divides, so a red of 255 becomes 255 / 255 = 1, the range PostScript
// expects.
std::string ColourLine(const PostScriptJob& o)
{
    if (o.bColour)
        return Bounded(
            "[/Pattern /DeviceRGB] setcolorspace\n%d 255 vV %d 255 vV %d 255 vV mypattern "
            "setcolor\n",
            GetRValue(o.crColour), GetGValue(o.crColour), GetBValue(o.crColour));
    return Bounded("[/Pattern /DeviceGray] setcolorspace\n%d 255 vV mypattern setcolor\n",
                   watermarkoutput::GreyOf(o.crColour));
}

// Writes in two steps: first the set-up (short names, page placement, pattern, colour), then the
// glyphs with the lines that restore the state. An empty path writes nothing at all, so the saved
// state is never left open.
void WritePostScript(HANDLE hFile, const PostScriptJob& o, const TextPath& oPath)
{
    if (oPath.vPoints.empty())
        return;
    const DWORD f = o.dwFlags;
    // This has to stay the same test as in PageSetUp, because vSX, vSY and vX are defined only in
    // its driver n-up branch and Xy relies on them.
    const bool bDriverNup = Has(f, 0x40) && !Has(f, 0x1) && !Has(f, 0x4000);
    const bool bRawNup = Has(f, 0x80) && Has(f, 0x100) && !Has(f, 0x1) && !Has(f, 0x4000);
    // Defines short names for the operators, since they repeat for every point. "," stands for
    // load, so each name is bound to the operator itself. PageSetUp's output already uses d and
    // vV, so this has to come first.
    std::string s =
        "/d/def load def/,/load load d /vP/put , d/vV/div , d/vM/moveto , d/-x/rlineto , "
        "d/vN/newpath , d/vC/closepath , d/vL/lineto , d/-xc/curveto , d/vF/fill , d/vEO/eofill , "
        "d\n";
    // Keeps a copy of the graphics state for the closing setgstate. If VWMStateFlag already exists
    // and VWMNupFlag is true, one grestore is done and the flag is set to true, which makes the
    // last line of the output do the matching gsave.
    s += "/VWMgstate gstate d\n/VWMStateFlag where {pop VWMNupFlag{globaldict/VWMStateFlag true vP "
         "grestore}if}{globaldict/VWMStateFlag false vP}ifelse\n";
    s += PageSetUp(o);
    if (Has(f, 0x4000))
        s += ColourLine(o);
    // PaintType 2 makes a pattern without a colour of its own. It takes the components given to
    // setcolor, so one tile serves both grey and RGB.
    s += "\n<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8]/XStep 8/YStep 8\n/PaintProc{ "
         "pop 8 8 true [ 1 0 0 1 0 0] ";
    if ((o.byStyle & 0x80) != 0)
        s += Has(f, 0x8000) ? "{< B6 6D DA B5 6B D6 AD 5B >}" : "{< AA 55 AA 55 AA 55 AA 55 >}";
    else
        s += "{< FF FF FF FF FF FF FF FF >}";
    s += " imagemask}\n>>matrix makepattern /mypattern exch d\n";
    if (!Has(f, 0x4000))
    {
        s += ColourLine(o);
        // Halves the glyphs about the centre set by PageSetUp, for two pages on a sheet. It comes
        // after makepattern, which ties the tile to the matrix of that moment, so the tile keeps
        // its size while the letters shrink.
        if (bRawNup)
            s += "0.5 0.5 scale\n";
    }
    WriteText(hFile, s);

    // The path, character by character.
    const double dHalfDiagonal =
        std::sqrt(static_cast<double>(o.W) * o.W + static_cast<double>(o.H) * o.H);
    // Writes one point after a leading blank, so that points and operators can be joined without
    // separators.
    const auto Xy = [bDriverNup](LONG x, LONG y)
    {
        return bDriverNup
                   ? Bounded(" %d vSX vX %d vSY vX", static_cast<int>(x), static_cast<int>(y))
                   : Bounded(" %d %d", static_cast<int>(x), static_cast<int>(y));
    };
    // Masks off the tile bit, so 0x82 and 2 both stroke, and 0x81 and 1 both fill by the even-odd
    // rule.
    const int iPaint = o.byStyle & 0x7F;
    const std::string sPaint = iPaint == 1   ? " vEO\n"
                               : iPaint == 2 ? Bounded(" %d setlinewidth stroke\n", 2)
                                             : " vF\n";
    std::size_t iPoint = 0;
    // Counts the points written over all glyphs, for the limit checked in the loop.
    int nWritten = 0;
    int nInRow = 0;
    bool bAfterClose = false;
    std::string sOut;
    // A glyph is painted once, after all its contours: painting after each
    // closed contour would fill the inner contour of O, B, D or A on its own
    // and print the letter solid. The paint consumes the path, so the next
    // glyph starts from an empty one.
    bool bUnpainted = false;
    for (const int nChar : oPath.vCharPoints)
    {
        const std::size_t iFirst = iPoint;
        // Moves on before any of the skips below, so a glyph left out does not shift the points of
        // the glyphs after it.
        iPoint += static_cast<std::size_t>(nChar);
        // A glyph without an outline has no points and needs no painting.
        if (nChar <= 0 || iFirst >= oPath.vPoints.size())
            continue;
        // The limit is on the whole text and is tested before a glyph is started. The text is
        // therefore cut between letters and never in the middle of a contour.
        if (nWritten + nChar > 7100)
            break;
        const POINT p0 = oPath.vPoints[iFirst];
        // Leaves out a glyph whose first point lies farther from the centre, along either axis,
        // than the corners of the page. With W = 2400 and H = 3200 the limit is 4000.
        if (std::fabs(static_cast<double>(p0.x)) > dHalfDiagonal ||
            std::fabs(static_cast<double>(p0.y)) > dHalfDiagonal)
            continue;
        nWritten += nChar;
        // Keeps the loop inside the arrays if the counts add up to more points than were recorded.
        const std::size_t iEnd = std::min(iPoint, oPath.vPoints.size());
        for (std::size_t i = iFirst; i < iEnd; ++i)
        {
            // The close mark is a bit added to the point type, so it has to be removed before
            // types are compared.
            const BYTE byType = oPath.vTypes[i] & ~platform::PT_CLOSEFIGURE;
            const bool bClose = (oPath.vTypes[i] & platform::PT_CLOSEFIGURE) != 0;
            if (byType == platform::PT_MOVETO && bAfterClose)
            {
                // A new glyph's first figure of more than one point after a
                // painted one. Inside a glyph the path must keep its earlier
                // contours until the glyph is painted.
                if (!bUnpainted && i + 1 < iEnd &&
                    (oPath.vTypes[i + 1] & ~platform::PT_CLOSEFIGURE) != platform::PT_MOVETO)
                    sOut += "vN ";
                bAfterClose = false;
            }
            std::string sPoint;
            std::string sOperator;
            // A curve takes three points: two control points and the end point. If fewer than
            // three are left in the glyph, the point falls through to the other branch and becomes
            // a straight line.
            if (byType == platform::PT_BEZIERTO && i + 2 < iEnd)
            {
                const POINT c1 = oPath.vPoints[i], c2 = oPath.vPoints[i + 1],
                            e = oPath.vPoints[i + 2];
                // The last factor, "vSX neg", has the same value as vSY.
                if (bDriverNup)
                    sPoint = Bounded(
                        " %d vSX vX %d vSY vX %d vSX vX %d vSY vX %d vSX vX %d vSX neg vX",
                        static_cast<int>(c1.x), static_cast<int>(c1.y), static_cast<int>(c2.x),
                        static_cast<int>(c2.y), static_cast<int>(e.x), static_cast<int>(e.y));
                else
                    sPoint = Bounded(" %d %d %d %d %d %d", static_cast<int>(c1.x),
                                     static_cast<int>(c1.y), static_cast<int>(c2.x),
                                     static_cast<int>(c2.y), static_cast<int>(e.x),
                                     static_cast<int>(e.y));
                sOperator = " -xc";
                // Together with the loop's own ++i this passes the three points just used. It also
                // leaves i on the end point, where the close mark of a curve is read next.
                i += 2;
            }
            else
            {
                sPoint = Xy(oPath.vPoints[i].x, oPath.vPoints[i].y);
                sOperator = byType == platform::PT_MOVETO ? " vM" : " vL";
            }
            const bool bClosing = (oPath.vTypes[i] & platform::PT_CLOSEFIGURE) != 0 || bClose;
            bUnpainted = true;
            if (bClosing)
            {
                sOut += sPoint;
                sOut += sOperator;
                sOut += " vC\n";
                nInRow = 0;
                // A line is broken after ten operators or after a closed figure, so nInRow starts
                // again at 0 in both cases.
                bAfterClose = true;
            }
            else if (++nInRow == 10)
            {
                sOut += sPoint + sOperator + "\n";
                nInRow = 0;
            }
            else
            {
                sOut += sPoint + sOperator;
            }
        }
        // Paints the glyph even if its last figure was not closed, and sets bAfterClose so that
        // the next glyph can start with a newpath.
        if (bUnpainted)
        {
            if (nInRow != 0)
                sOut += "\n";
            sOut += sPaint;
            nInRow = 0;
            bUnpainted = false;
            bAfterClose = true;
        }
    }
    std::string sEnd;
    // These lines are written even when every glyph was left out, because the set-up has already
    // changed the state and has to be undone. The gsave balances the grestore of the set-up and
    // runs only when that one did.
    if (bDriverNup && Has(f, 0x10))
        sEnd += " nupangle pgx_nup pgy_nup VWMstartnup\n";
    sEnd += " VWMgstate setgstate\n";
    sEnd += " VWMStateFlag {gsave}if\n";
    WriteText(hFile, sOut + sEnd);
}

// ---------------------------------------------------------------------------
// HP-GL/2 in PCL 5

void WriteHpgl(HANDLE hFile, CTxtWaterMark& oRecord, DWORD dwFlags, bool bColour, COLORREF cr,
               int iResolution, int iHalfW, int iHalfH, SIZE oHalftone,
               const ByteBuffer& thresholds, const ByteBuffer& tones, const TextPath& oPath,
               const CVString& sText)
{
    std::string s = "\x1B";
    s += "%1BIN;TR0SC0,";
    // SC wants plotter units per pixel. There are 1016 to the inch, so 600 dpi gives 1.693333 and
    // 300 dpi gives 3.386667. Points can then be sent in device pixels.
    std::string sScale = Bounded("%.6f", 600.0 / iResolution * 1.69333333);
    const CVString sSeparator = TextResourceLoader::LoadStringW(3792);
    // In a locale with a decimal comma the number would read "1,693333", and the printer would
    // take it for two parameters. The separator is therefore changed back to a point.
    if (!sSeparator.IsEmpty() && sSeparator.GetAt(0) != u'.' && sSeparator.GetAt(0) < 128)
    {
        for (char& ch : sScale)
            if (ch == static_cast<char>(sSeparator.GetAt(0)))
                ch = '.';
    }
    // The negative second factor makes y grow downwards, as the recorded points do.
    s += Bounded("%s,0,-%s,", sScale.c_str(), sScale.c_str());
    s += "2;RO0IR0,100,100,0;WU0;PW0.000000;LT;LA2,1;LA1,1;LA3";
    s += bColour ? ",0.000000;NP12;PC0,255,255,255;PC1,0,0,0;" : ",0.000000;SP1PP1;FT1;AC0,0;";
    // Raster operation 160 (0xA0) ands the fill with what is already on the page, so the text
    // beneath stays visible; 240 (0xF0) puts the fill over it. WritePclXl uses the same pair.
    s += Bounded("MC1,%d;", Has(dwFlags, 0x2) ? 160 : 240);
    if (oPath.vPoints.empty())
    {
        WriteText(hFile, s);
        return;
    }
    if (bColour)
    {
        // Pen 7 gets the watermark's colour here and is selected just before the polygon is
        // filled.
        s += Bounded("IW;PC7,%d,%d,%d;", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    }
    else
    {
        std::vector<BYTE> vMatrix;
        int iWidth = 16, iHeight = 16;
        // The caller's halftone is used only if it has at least cx * cy thresholds, which keeps
        // the copy inside the buffer. Otherwise the built-in matrix is used with the 16 x 16 size
        // set above.
        if (oHalftone.cx > 0 && oHalftone.cy > 0 && !thresholds.empty() &&
            thresholds.size() >= static_cast<std::size_t>(oHalftone.cx) * oHalftone.cy)
        {
            iWidth = oHalftone.cx;
            iHeight = oHalftone.cy;
            vMatrix.assign(thresholds.begin(),
                           thresholds.begin() + static_cast<std::ptrdiff_t>(iWidth) * iHeight);
        }
        else
        {
            watermarkoutput::BuiltInDitherMatrix(vMatrix);
        }
        const BYTE byGrey = watermarkoutput::GreyOf(cr);
        // The tone table is indexed by a grey of 0 to 255, so a shorter table is ignored and the
        // grey is used as it is.
        const BYTE byTone = tones.size() >= 256 ? tones[byGrey] : byGrey;
        s += Bounded("IW;RF1,%d,%d,", iWidth, iHeight);
        for (std::size_t i = 0; i < vMatrix.size(); ++i)
        {
            // A cell is printed where the tone lies below its threshold: tone 128 against
            // threshold 200 gives 1, against 100 gives 0. Dark greys thus fill more cells, and
            // tone 255 fills none.
            s += byTone < vMatrix[i] ? "1" : "0";
            s += i + 1 < vMatrix.size() ? "," : ";";
        }
    }
    // The polygons.
    std::size_t iPoint = 0;
    bool bFirst = true;
    POINT oLast{0, 0};
    // The bound is <= and not < because the path was recorded with one blank added to sText, so
    // there is one count more than the text has characters.
    for (int iChar = 0;
         iChar < static_cast<int>(oPath.vCharPoints.size()) && iChar <= sText.GetLength(); ++iChar)
    {
        const std::size_t iEnd = std::min(
            iPoint + static_cast<std::size_t>(oPath.vCharPoints[static_cast<std::size_t>(iChar)]),
            oPath.vPoints.size());
        bool bFirstOfChar = true;
        for (; iPoint < iEnd; ++iPoint)
        {
            // The points are relative to the page centre; adding the half sizes makes them
            // relative to the corner of the printable area.
            const POINT p{oPath.vPoints[iPoint].x + iHalfW, oPath.vPoints[iPoint].y + iHalfH};
            const BYTE byType = oPath.vTypes[iPoint] & ~platform::PT_CLOSEFIGURE;
            // The first point is sent as an absolute move with the pen up, before PM opens polygon
            // mode. All later points are differences from oLast, which keeps the encoded numbers
            // short.
            if (bFirst)
            {
                s += "PE<=";
                watermarkoutput::EncodeNumber(s, p.x);
                watermarkoutput::EncodeNumber(s, p.y);
                s += ";PM;PE";
                bFirst = false;
            }
            else
            {
                // A move inside a glyph ends the current contour with PM1 and goes to the next
                // with the pen up. The first move of a glyph is exempt, because the end of the
                // glyph before it has already written this. Every other point becomes a straight
                // edge; there is no case for curves.
                if (byType == platform::PT_MOVETO && !bFirstOfChar)
                    s += ";PM1;PE<";
                watermarkoutput::EncodeNumber(s, p.x - oLast.x);
                watermarkoutput::EncodeNumber(s, p.y - oLast.y);
            }
            oLast = p;
            // The count is not reset here, so it runs on over the outline and the body of the same
            // watermark.
            ++oRecord.m_iHpglCount;
            bFirstOfChar = false;
        }
        if (!bFirstOfChar)
            s += ";PM1;PE<";
    }
    oRecord.m_iHpglLastX = oLast.x;
    oRecord.m_iHpglLastY = oLast.y;
    s += ";PM2;";
    // Selects the fill prepared above: pen 7 in colour, or raster fill 1 as defined by RF1. FP0
    // fills by the even-odd rule, which keeps the inside of letters such as O open, and the final
    // escape leads back to PCL.
    s += bColour ? "SP7" : "FT11,1;";
    s += "FP0;SV0;\x1B%0A";
    WriteText(hFile, s);
}

// ---------------------------------------------------------------------------
// PCL XL

void WritePclXl(HANDLE hFile, DWORD dwFlags, bool bColour, COLORREF cr, int iHalfW, int iHalfH,
                const TextPath& oPath, int nChars)
{
    // All operators are gathered in one buffer and written at the end. With an empty path only the
    // state settings go out.
    PCLXLEmitter o;
    ByteBuffer b;
    o.xl_setcliptopage(b);
    if (bColour)
        o.xl_setpageorigin(std::int16_t{50}, std::int16_t{50}, b);
    else
        o.xl_setpageorigin(std::int16_t{100}, std::int16_t{100}, b);
    o.xl_setpagescale(1.0f, 1.0f, b);
    o.xl_setcolorspace_simple(bColour ? 2 : 1, b);
    o.xl_setpainttxmode(0, b);
    o.xl_setrop(Has(dwFlags, 0x2) ? 160 : 240, b);
    // Fill mode 1 is even-odd, so inner contours stay open although all glyphs share one path.
    o.xl_setfillmode(1, b);
    // Without a pen, painting the path fills it and draws no line around it.
    o.xl_setpensource_null(b);
    if (!oPath.vPoints.empty())
    {
        if (bColour)
            o.xl_setbrushsource_rgb(cr, b);
        else
            o.xl_setbrushsource_gray(watermarkoutput::GreyOf(cr), b);
        // The points are shifted in advance into an array of their own, because the path calls
        // below take a pointer to a run of neighbouring points.
        std::vector<POINTL> vPoints(oPath.vPoints.size());
        for (std::size_t i = 0; i < vPoints.size(); ++i)
            vPoints[i] = {oPath.vPoints[i].x + iHalfW, oPath.vPoints[i].y + iHalfH};
        o.xl_newpath(b);
        POINTL oLast{0, 0};
        std::size_t iPoint = 0;
        for (int iChar = 0; iChar < nChars && iChar < static_cast<int>(oPath.vCharPoints.size());
             ++iChar)
        {
            const std::size_t iEnd = std::min(
                iPoint +
                    static_cast<std::size_t>(oPath.vCharPoints[static_cast<std::size_t>(iChar)]),
                vPoints.size());
            while (iPoint < iEnd)
            {
                const BYTE byType = oPath.vTypes[iPoint] & ~platform::PT_CLOSEFIGURE;
                // A move starts a new figure and becomes the reference point in oLast for the run
                // that follows.
                if (byType == platform::PT_MOVETO)
                {
                    o.xl_setcursor(vPoints[iPoint], b);
                    oLast = vPoints[iPoint];
                    if ((oPath.vTypes[iPoint] & platform::PT_CLOSEFIGURE) != 0)
                        o.xl_closesubpath(b);
                    ++iPoint;
                    continue;
                }
                // A run of points of one kind.
                std::size_t iRunEnd = iPoint;
                bool bClosed = false;
                // A run ends where the type changes or just after a point with the close mark,
                // since the figure has to be closed before further points are added. The first
                // point always matches its own type, so the outer loop moves on each time.
                while (iRunEnd < iEnd &&
                       (oPath.vTypes[iRunEnd] & ~platform::PT_CLOSEFIGURE) == byType)
                {
                    bClosed = (oPath.vTypes[iRunEnd] & platform::PT_CLOSEFIGURE) != 0;
                    ++iRunEnd;
                    if (bClosed)
                        break;
                }
                const long n = static_cast<long>(iRunEnd - iPoint);
                if (byType == platform::PT_LINETO)
                    o.xl_linepath(n, vPoints.data() + iPoint, &oLast, b);
                else
                    o.xl_bezierpath(n - n % 3, vPoints.data() + iPoint, &oLast, b);
                if (bClosed)
                    o.xl_closesubpath(b);
                iPoint = iRunEnd;
            }
        }
        o.xl_paintpath(b);
    }
    watermarkoutput::WriteBytes(hFile, b.data(), b.size());
}

}  // namespace

CVString CTxtWaterMark::MakeTimeStamp() const
{
    // The two halves form a count of 100-nanosecond steps since 1601. Subtracting the offset to
    // 1970 and dividing by ten million gives Unix seconds. A job time that is zero or not later
    // than 1970 is replaced by the current time.
    const std::uint64_t ullTime =
        (static_cast<std::uint64_t>(m_oJobTime.dwHighDateTime) << 32) | m_oJobTime.dwLowDateTime;
    std::time_t tTime =
        ullTime > 116444736000000000ull
            ? static_cast<std::time_t>((ullTime - 116444736000000000ull) / 10000000ull)
            : std::time(nullptr);
    std::tm oLocal{};
    localtime_r(&tTime, &oLocal);
    // The user's short date, time format and abbreviated weekday.
    const platform::UserTimeTexts oTexts = platform::FormatUserTime(oLocal);
    const std::string& sDate = oTexts.sShortDate;
    const std::string& sTime = oTexts.sTime;
    const std::string& sDay = oTexts.sAbbreviatedDay;
    // The zone's name for standard or daylight time, as the zone rules give
    // it.
    const std::string sZone = oLocal.tm_zone != nullptr ? oLocal.tm_zone : "";
    // Adds the separating blank only to a part that has text, so an empty weekday or date leaves
    // no double blank. An empty zone at the end still leaves the blank of the part before it.
    const auto Part = [](const std::string& s) { return s.empty() ? s : s + " "; };
    std::string s;
    switch (m_byTimeStampFormat)
    {
        case 1:
            s = sDate;
            break;
        case 2:
            s = sTime;
            break;
        case 3:
            s = Part(sDay) + Part(sDate) + sTime;
            break;
        case 4:
            s = Part(sDay) + sDate;
            break;
        case 5:
            s = Part(sDate) + Part(sTime) + sZone;
            break;
        case 6:
            s = Part(sTime) + sZone;
            break;
        case 7:
            s = Part(sDay) + Part(sDate) + Part(sTime) + sZone;
            break;
        // Format 0 and every value above 7 come here: date and time.
        default:
            s = Part(sDate) + sTime;
            break;
    }
    return CVString::FromUtf8(s);
}

// Paints nothing on hdc, which serves to measure and to record the glyph outlines. The encoded
// result goes to hFile, in one pass for the body and, if wanted, one before it for the outline.
// Returns 0 if a font cannot be created and 1 otherwise. The halftone, thresholds and tones matter
// only for grey HP-GL/2.
int CTxtWaterMark::DrawForPrinting(HDC hdc, DWORD dwFlags, int iColor, int iPaperWidth,
                                   int iPaperLength, int iResolution, int iScale, HANDLE hFile,
                                   DWORD dwLanguageBits, SIZE oHalftone,
                                   const ByteBuffer& thresholds, const ByteBuffer& tones)
{
    // Both values are divisors further down, so zero or less is replaced by a default.
    if (iResolution <= 0)
        iResolution = 600;
    if (iScale <= 0)
        iScale = 100;
    m_hOutputFile = hFile;
    LOGFONTW oFont = m_oFont;
    SetStyleFlags(dwFlags);
    const bool bPostScript = Has(dwFlags, 0x4) && !Has(dwFlags, 0x1);
    CVString sText = m_byAutoTimeStamp == 1 ? MakeTimeStamp() : m_sText;

    const int iSaved = platform::SaveDC(hdc);
    const int iDpiY = platform::GetDeviceCaps(hdc, platform::LOGPIXELSY);
    // The stored height is in points; the negative result asks for a character height in pixels.
    // 48 points at 600 dpi give -400, and with a scale of 50 the result is -800, making up for a
    // page that is later halved.
    oFont.lfHeight =
        -static_cast<LONG>(std::lround(m_oFont.lfHeight * static_cast<double>(iDpiY) / 72.0)) *
        100 / iScale;
    const int iPrintW = platform::GetDeviceCaps(hdc, platform::DESKTOPHORZRES);
    const int iPrintH = platform::GetDeviceCaps(hdc, platform::DESKTOPVERTRES);
    const int iPhysW = platform::GetDeviceCaps(hdc, platform::PHYSICALWIDTH);
    const int iPhysH = platform::GetDeviceCaps(hdc, platform::PHYSICALHEIGHT);
    const int iOldMap = platform::SetMapMode(hdc, platform::MM_TEXT);
    POINT oOldWindow{}, oOldViewport{};
    platform::SetWindowOrgEx(hdc, 0, 0, &oOldWindow);
    // With 0x8 the centre is added to the origin already set on the device context; otherwise it
    // replaces that origin.
    if (Has(dwFlags, 0x8))
        platform::OffsetViewportOrgEx(hdc, iPrintW / 2, iPrintH / 2, &oOldViewport);
    else
        platform::SetViewportOrgEx(hdc, iPrintW / 2, iPrintH / 2, &oOldViewport);

    // The metrics are taken from an unrotated copy of the font, and the descent is then projected
    // onto the axes by the angle.
    LOGFONTW oUpright = oFont;
    oUpright.lfEscapement = 0;
    oUpright.lfOrientation = 0;
    HGDIOBJ hUpright = platform::CreateFontIndirectW(&oUpright);
    if (hUpright == nullptr)
    {
        platform::RestoreDC(hdc, iSaved);
        return 0;
    }
    platform::SelectObject(hdc, hUpright);
    TEXTMETRICW oMetrics{};
    platform::GetTextMetricsW(hdc, &oMetrics);
    // Turns each letter by the same angle as the baseline.
    oFont.lfOrientation = oFont.lfEscapement;
    HGDIOBJ hFont = platform::CreateFontIndirectW(&oFont);
    if (hFont == nullptr)
    {
        platform::DeleteObject(hUpright);
        platform::RestoreDC(hdc, iSaved);
        return 0;
    }
    platform::SelectObject(hdc, hFont);
    // Escapement is in tenths of a degree: 450 is 45 degrees, or about 0.785.
    const double dAngle = oFont.lfEscapement * s_dPi / 1800.0;
    platform::SetTextAlign(hdc, platform::TA_BASELINE | platform::TA_CENTER);

    // Ascent minus height is the negative descent; the sign is lost in the fabs below. Upright
    // text with a descent of 40 pixels gives margins of 0 across and 20 down.
    const double dDescent = static_cast<double>(oMetrics.tmAscent - oMetrics.tmHeight);
    const double dMarginX = std::fabs(std::sin(dAngle) * dDescent * 0.5);
    const double dMarginY = std::fabs(std::cos(dAngle) * dDescent * 0.5);
    // The physical size is passed in tenths of a millimetre: 5100 pixels at 600 dpi give 5100 *
    // 254 / 600 = 2159. The y offset is negated because device rows count downwards.
    const double dX = watermarkoutput::RescaleOffset(m_sXOffset, iPaperWidth,
                                                     iPhysW * 254 / iResolution, dMarginX);
    const double dY = watermarkoutput::RescaleOffset(-m_sYOffset, iPaperLength,
                                                     iPhysH * 254 / iResolution, dMarginY);
    // The offsets are in hundredths of an inch: 150 at 600 dpi is 900 pixels.
    const int x = static_cast<int>(std::lround(dX * iResolution / 100.0));
    const int y = static_cast<int>(std::lround(dY * iResolution / 100.0));

    const COLORREF crColour = RGB(watermarkoutput::Lighten(m_byRed, m_byDensity),
                                  watermarkoutput::Lighten(m_byGreen, m_byDensity),
                                  watermarkoutput::Lighten(m_byBlue, m_byDensity));
    const CVString sPlain = sText;
    const CVString sOutlined = CVString(u" ") + sText + CVString(u" ");
    // A fax is sent in grey whatever the job's colour setting, as the bitmap
    // watermarks already are.
    const bool bColour = iColor == 2 && m_dwColourDevice != 0 && !Has(dwFlags, 0x4000);
    const int iHalfW = iPrintW / 2;
    const int iHalfH = iPrintH / 2;
    // Half the difference between sheet and printable area, in points: (5100 - 4900) / 2 / 600 *
    // 72 = 12.
    const double mL = (iPhysW - iPrintW) / 2.0 / iResolution * 72.0;
    const double mT = (iPhysH - iPrintH) / 2.0 / iResolution * 72.0;

    // One pass: records the path anew and hands it to one encoder. PostScript is tested first,
    // then the PCL XL bit, and HP-GL/2 takes the rest. byStyle reaches only WritePostScript.
    const auto Encode =
        [&](int iBk, BYTE byStyle, const CVString& sDrawn, const CVString& sForPostScript)
    {
        TextPath oPath;
        if (bPostScript)
        {
            watermarkoutput::RecordTextPath(hdc, x, y, sForPostScript + CVString(u" "), iBk, false,
                                            oPath);
            WritePostScript(
                hFile, {dwFlags, iResolution, iHalfW, iHalfH, mL, mT, bColour, crColour, byStyle},
                oPath);
        }
        else if ((dwLanguageBits & 0x40) != 0)
        {
            watermarkoutput::RecordTextPath(hdc, x, y, sDrawn, iBk, false, oPath);
            // No blank is added to this text, so its length is also the number of glyphs to
            // encode.
            WritePclXl(hFile, dwFlags, bColour, crColour, iHalfW, iHalfH, oPath,
                       sDrawn.GetLength());
        }
        else
        {
            // The added blank is the extra glyph that the <= in WriteHpgl's loop allows for.
            watermarkoutput::RecordTextPath(hdc, x, y, sDrawn + CVString(u" "), iBk, true, oPath);
            WriteHpgl(hFile, *this, dwFlags, bColour, crColour, iResolution, iHalfW, iHalfH,
                      oHalftone, thresholds, tones, oPath, sDrawn);
        }
    };
    const bool bTransparent = Has(dwFlags, 0x2);
    const CVString& sDrawn = m_dwOutline != 0 ? sOutlined : sPlain;
    // The outline goes out first, so the body is painted over the inner half of its line.
    if (m_dwOutline != 0)
        Encode(platform::OPAQUE, bTransparent ? 0x82 : 2, sOutlined, sOutlined);
    // The pattern takes precedence over the opaque setting.
    if (m_dwPattern != 0)
        Encode(platform::TRANSPARENT, 0x80, sDrawn, sPlain);
    else if (m_dwOpaque != 0)
        Encode(platform::OPAQUE, bTransparent ? 0x81 : 1, sDrawn, sPlain);
    else
        Encode(platform::TRANSPARENT, bTransparent ? 0x80 : 0, sDrawn, sPlain);

    platform::SetWindowOrgEx(hdc, oOldWindow.x, oOldWindow.y, nullptr);
    platform::SetViewportOrgEx(hdc, oOldViewport.x, oOldViewport.y, nullptr);
    platform::SetMapMode(hdc, iOldMap);
    // The saved state has to be restored before the fonts are deleted, because hFont is still
    // selected until then.
    platform::RestoreDC(hdc, iSaved);
    platform::DeleteObject(hFont);
    platform::DeleteObject(hUpright);
    return 1;
}

// Either writes PostScript to hFile or paints the glyph paths straight onto hdc; hFile is not
// touched in the second case.
int CTxtWaterMark::DrawOnScreen(HDC hdc, DWORD dwFlags, int iPaperWidth, int iPaperLength,
                                int iResolution, int iScale, HANDLE hFile)
{
    if (iResolution <= 0)
        iResolution = 96;
    if (iScale <= 0)
        iScale = 100;
    SetStyleFlags(dwFlags);
    CVString sText = m_byAutoTimeStamp == 1 ? MakeTimeStamp() : m_sText;
    const int iSaved = platform::SaveDC(hdc);
    LOGFONTW oFont = m_oFont;
    const int iDpiY = platform::GetDeviceCaps(hdc, platform::LOGPIXELSY);
    oFont.lfHeight =
        -static_cast<LONG>(std::lround(m_oFont.lfHeight * static_cast<double>(iDpiY) / 72.0)) *
        100 / iScale;
    oFont.lfOrientation = oFont.lfEscapement;
    platform::SetMapMode(hdc, platform::MM_TEXT);
    platform::SetWindowOrgEx(hdc, 0, 0, nullptr);
    // The paper size is in tenths of a millimetre, 254 to the inch, and 508 halves it as well,
    // which gives the centre: 2100 at 96 dpi is 396 pixels.
    platform::SetViewportOrgEx(hdc, iPaperWidth * iResolution / 508,
                               iPaperLength * iResolution / 508, nullptr);
    HGDIOBJ hFont = platform::CreateFontIndirectW(&oFont);
    if (hFont == nullptr)
    {
        platform::RestoreDC(hdc, iSaved);
        return 0;
    }
    platform::SelectObject(hdc, hFont);
    TEXTMETRICW oMetrics{};
    platform::GetTextMetricsW(hdc, &oMetrics);
    platform::SetTextAlign(hdc, platform::TA_BASELINE | platform::TA_CENTER);
    const double dAngle = oFont.lfEscapement * s_dPi / 1800.0;
    // Moves the baseline away from the centre by a quarter of the text height, at right angles to
    // the writing. Upright text 80 pixels high starts 20 pixels lower. The offsets are in
    // hundredths of an inch, with positive y upwards.
    const int x = static_cast<int>(std::sin(dAngle) * (oMetrics.tmHeight * 0.5) * 0.5 +
                                   iResolution * m_sXOffset / 100.0);
    const int y = static_cast<int>(std::cos(dAngle) * (oMetrics.tmHeight * 0.5) * 0.5 -
                                   iResolution * m_sYOffset / 100.0);
    const bool bPostScript = Has(dwFlags, 0x4) && !Has(dwFlags, 0x1);
    // The PostScript branch adds its own blank when it records the path, so either way exactly one
    // is added.
    if (!bPostScript)
        sText += CVString(u" ");
    const COLORREF crColour = RGB(watermarkoutput::Lighten(m_byRed, m_byDensity),
                                  watermarkoutput::Lighten(m_byGreen, m_byDensity),
                                  watermarkoutput::Lighten(m_byBlue, m_byDensity));
    if (bPostScript)
    {
        const BYTE byStyle = m_dwPattern != 0 ? 0x80 : m_dwOpaque != 0 ? 1 : 0;
        TextPath oPath;
        watermarkoutput::RecordTextPath(hdc, x, y, sText + CVString(u" "), platform::TRANSPARENT,
                                        false, oPath);
        WritePostScript(
            hFile, {dwFlags, iResolution, 0, 0, 0.0, 0.0, m_dwColourDevice != 0, crColour, byStyle},
            oPath);
        // The pen and brush do not exist yet, so this exit has only the font to release.
        platform::RestoreDC(hdc, iSaved);
        platform::DeleteObject(hFont);
        return 1;
    }
    // The masking mode combines the ink with the pixels already there by a bitwise and, like
    // raster operation 160 on the printer.
    platform::SetROP2(hdc, Has(dwFlags, 0x2) ? platform::R2_MASKPEN : platform::R2_COPYPEN);
    platform::SetTextColor(hdc, crColour);
    // The outline's pen (solid, width 2), the solid brush and the pattern's
    // brush (an 8 x 8 monochrome pattern whose bits of 0 take the text
    // colour, the watermark's), selected for the painting that uses them.
    static constexpr BYTE s_abPattern[8] = {0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55, 0xAA};
    HGDIOBJ hPen = platform::CreatePen(platform::PS_SOLID, 2, crColour);
    HGDIOBJ hBrush = m_dwPattern != 0 ? platform::CreateMonochromePatternBrush(s_abPattern)
                                      : platform::CreateSolidBrush(crColour);
    platform::SelectObject(hdc, hPen);
    platform::SelectObject(hdc, hBrush);
    // Text put out between BeginPath and EndPath is collected as outlines and not drawn. Painting
    // uses the path up, so each pass has to build it again.
    const auto Paint = [&](const CVString& s, int iBk, bool (*fnPaint)(HDC))
    {
        platform::SetBkMode(hdc, iBk);
        platform::BeginPath(hdc);
        platform::TextOutW(hdc, x, y, s.GetString(), s.GetLength());
        platform::EndPath(hdc);
        fnPaint(hdc);
    };
    // The outline is stroked before the body, in the same order as when printing.
    if (m_dwOutline != 0)
        Paint(CVString(u" ") + sText + CVString(u" "), platform::OPAQUE, platform::StrokePath);
    if (m_dwPattern != 0)
        Paint(sText, platform::OPAQUE, platform::FillPath);
    else if (m_dwOpaque != 0)
        Paint(sText, platform::OPAQUE, platform::StrokeAndFillPath);
    else
        Paint(sText, platform::TRANSPARENT, platform::FillPath);
    // Puts the former pen, brush and font back into the device context, so that ours are no longer
    // selected when they are deleted.
    platform::RestoreDC(hdc, iSaved);
    platform::DeleteObject(hBrush);
    platform::DeleteObject(hPen);
    platform::DeleteObject(hFont);
    return 1;
}
