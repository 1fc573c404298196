// Bitmap watermarks: the picture loaded into a packed DIB, lightened by the
// density, placed on the page, cropped or scaled, and written as a
// PostScript image program, a PCL 5 raster with delta rows, or a PCL XL
// image; on screen a recorded StretchDIBits.
#include "platform/gdi/bitmapfile.h"
#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/cbmpwatermark.h"
#include "renderingutilities/watermark/cwmutil.h"
#include "renderingutilities/watermark/pclxlemitter.h"
#include "renderingutilities/watermark/watermarkoutput_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using watermarkoutput::Bounded;
using watermarkoutput::WriteBytes;
using watermarkoutput::WriteText;

namespace
{

// True only when every bit of dwBits is set, so a mask of several bits asks for all of them
// together, and a mask of 0 is answered with true.
bool Has(DWORD dwFlags, DWORD dwBits)
{
    return (dwFlags & dwBits) == dwBits;
}

bool LoadPicture(const CVString& sPath, platform::PackedDib& oDib)
{
    return platform::LoadPictureFile(sPath.GetView(), oDib);
}

// One row from the top (index 0 = top) as RGB or grey bytes.
int EncodeRow(CWmUtil& oUtil, const platform::PackedDib& o, int iRowFromTop,
              const LOGPALETTE* pPalette, DWORD dwColour, BYTE* pbOut)
{
    // The rows lie bottom-up in vbBits and biHeight is taken as positive: of 100 rows, row 0 from
    // the top starts at 99 strides and row 99 at offset 0. The caller keeps iRowFromTop within 0
    // to biHeight - 1; nothing here checks it.
    const BYTE* pbRow =
        o.vbBits.data() + static_cast<std::size_t>(o.Stride()) *
                              static_cast<std::size_t>(o.oHeader.biHeight - 1 - iRowFromTop);
    const int iWidth = o.oHeader.biWidth;
    // The 24-bit encoder is given the row's length in bytes, the others a count of pixels. The
    // result is the number of bytes put into pbOut, which the caller sizes for three bytes a pixel
    // in colour and one in grey.
    switch (o.oHeader.biBitCount)
    {
        case 24:
            return oUtil.Encode24Bpp(pbRow, iWidth * 3, pbOut, dwColour);
        case 16:
            return oUtil.Encode16Bpp(pbRow, iWidth, pbOut, dwColour);
        case 1:
        case 4:
        case 8:
            return oUtil.EncodeImage(pbRow, iWidth, pbOut, o.oHeader.biBitCount, pPalette,
                                     dwColour);
        // Another depth writes nothing and gives 0, so pbOut keeps what it held before the call.
        default:
            return 0;
    }
}

// A LOGPALETTE of the DIB's own colour table (when no density palette was made).
std::vector<std::uint8_t> PaletteOf(const platform::PackedDib& o)
{
    // Four bytes hold the version and the entry count, and each colour takes four more: 256
    // colours need 1028 bytes. LOGPALETTE declares one entry only, so the vector's size is what
    // makes room for the rest. The caller keeps the vector alive as long as it uses a pointer into
    // it.
    std::vector<std::uint8_t> vb(4 + 4 * o.vPalette.size(), 0);
    auto* p = reinterpret_cast<LOGPALETTE*>(vb.data());
    p->palVersion = 0x300;
    p->palNumEntries = static_cast<WORD>(o.vPalette.size());
    for (std::size_t i = 0; i < o.vPalette.size(); ++i)
        p->palPalEntry[i] = {o.vPalette[i].rgbRed, o.vPalette[i].rgbGreen, o.vPalette[i].rgbBlue,
                             0};
    return vb;
}

// The target rectangle in device pixels from the top left of the page, y growing downward. O and P
// are the page's width and height, S and U the drawn width and height. At first iRight - iLeft is
// S and iBottom - iTop is U; whoever moves the edges unevenly has to set S and U again.
struct Placement
{
    int iLeft, iTop, iRight, iBottom;
    int O, P, S, U;
};

/// The bitmap's definition: the rows as strings of a user dictionary array,
/// ASCII85 encoded and run-length coded where that is shorter.
void WriteBitmapDefinition(HANDLE hFile, DWORD dwFlags, bool bColour,
                           const platform::PackedDib& oDib, const LOGPALETTE* pPalette)
{
    CWmUtil oUtil;
    oUtil.SetTrueGray(1);
    const int nRows = oDib.oHeader.biHeight;
    const int iWidth = oDib.oHeader.biWidth;
    // The length of one decoded row, which the PostScript reader also uses for its string: 100
    // pixels give 300 bytes in colour and 100 in grey. Both sides must agree, or readstring stops
    // at the wrong place in the data.
    const int cbRow = bColour ? 3 * iWidth : iWidth;
    const DWORD dwColour = bColour ? 1 : 0;
    // The userdict opened here stays open through the drawing part; the lone end in the last text
    // of WritePostScriptProgram closes it.
    std::string s = Bounded(
        "%%%%Begin Velkor Bitmap Watermark Definition\nuserdict begin %d array /vWMpicstr exch "
        "def\n",
        nRows);
    s += Bounded("/vWMline 0 def /readdata { 0 1 %d 1 sub { /vWMstrix exch def\n", nRows);
    // Each row is led by one marker byte. 110 is the character n, for a row in ASCII85 only; any
    // other marker, here r, adds the run-length filter. The letters handed to ASCII85Encode below
    // have to match this test.
    s += Bounded(
        "vWMpicstr vWMstrix currentfile read pop\n%d eq {currentfile /ASCII85Decode "
        "filter}{currentfile /ASCII85Decode filter /RunLengthDecode filter}ifelse\n%d string "
        "readstring pop put } for } bind def\n",
        110, cbRow);
    s += "readdata\n";
    // The text goes out before any row, because readdata takes the rows from currentfile, directly
    // behind its own name.
    WriteText(hFile, s);

    // bA decides with flag 0x2 which end of the picture is sent first. 0x2000 turns it round
    // unless 0x40 or 0x8000000 is set; 0x40 then forces it off, except when 0x8000000 and 0x1000
    // are both set. The second test must come last, as it overrides the first.
    bool bA = Has(dwFlags, 0x40000);
    if (Has(dwFlags, 0x2000) && !Has(dwFlags, 0x40) && !Has(dwFlags, 0x8000000))
        bA = !bA;
    if (Has(dwFlags, 0x40) && !(Has(dwFlags, 0x8000000) && Has(dwFlags, 0x1000)))
        bA = false;
    // The same as asking whether bA equals flag 0x2. With bA off, an opaque picture goes top row
    // first, as its image matrix puts the first row at unit y 0, the upper edge where y grows
    // downward. A transparent one has a negated height in its matrix, which puts the first row at
    // the other edge, so it goes bottom row first.
    const bool bTopDown = (bA && Has(dwFlags, 0x2)) || (!bA && !Has(dwFlags, 0x2));
    std::vector<BYTE> vRow(static_cast<std::size_t>(cbRow) + 4);
    std::vector<BYTE> vEncoded(static_cast<std::size_t>(cbRow) * 2 + 16);
    for (int i = 0; i < nRows; ++i)
    {
        const int iRow = bTopDown ? i : nRows - 1 - i;
        const int cb = EncodeRow(oUtil, oDib, iRow, pPalette, dwColour, vRow.data());
        // Mirrors the row left to right by exchanging whole pixels, so red, green and blue keep
        // their order. With a width of 5, pixels 0 and 4 and then 1 and 3 change places, and pixel
        // 2 stays.
        if (Has(dwFlags, 0x2000))
        {
            const int iBytes = bColour ? 3 : 1;
            for (int a = 0, b = iWidth - 1; a < b; ++a, --b)
                std::swap_ranges(vRow.begin() + static_cast<std::ptrdiff_t>(a) * iBytes,
                                 vRow.begin() + static_cast<std::ptrdiff_t>(a + 1) * iBytes,
                                 vRow.begin() + static_cast<std::ptrdiff_t>(b) * iBytes);
        }
        const int cbEncoded = CWmUtil::PostscriptRLE(vEncoded.data(), vRow.data(), cb,
                                                     static_cast<int>(vEncoded.size()));
        // Run-length data is used only when it is really shorter; an equal length or a result of 0
        // or less sends the plain row with the other marker.
        if (cbEncoded > 0 && cbEncoded < cb)
            CWmUtil::ASCII85Encode(hFile, vEncoded.data(), cbEncoded, 'r');
        else
            CWmUtil::ASCII85Encode(hFile, vRow.data(), cb, 'n');
    }
    WriteText(hFile, "\n%%End Velkor Watermark Definition\n");
}

/// The start of the drawing: the graphics state kept, the data procedure, the
/// matrix of the orientation and, for a transparent bitmap, the mask and strip
/// bounds.
std::string DrawPrologue(DWORD dwFlags, bool bColour, int nRows, const Placement& r,
                         int iResolution, double mL, double mT, int iOrientation)
{
    std::string s = "%%Begin Velkor Bitmap Watermark Draw (Gen5)\n";
    // The graphics state kept here is set again at the end of WritePostScriptProgram, so the
    // clips, matrices and colour spaces in between do not reach the page's own content.
    s += "/VWMgstate gstate def\n/VWMStateFlag where {pop currentdict/VWMStateFlag undef}if\n";
    s += "/VWMNupFlag /nupv where {pop true}{false}ifelse def VWMNupFlag{/VWMStateFlag true "
         "def}if\n";
    // When nupv is known, one grestore is done here and VWMStateFlag stays true; the closing text
    // then does a gsave for it. The two must be changed together, or the page's save and restore
    // nesting is left uneven.
    s += "/VWMStateFlag where {pop VWMNupFlag{/VWMStateFlag true def grestore}if}{/VWMStateFlag "
         "false def}ifelse\n";
    // Each call of picdata hands out the next row and moves line on. Once line reaches the row
    // count it gives an empty string, which image operators take as the end of the data.
    s += Bounded(
        "/line 0 def /picdata { line %d lt { vWMpicstr line get line 1 add /line exch def } { () } "
        "ifelse } bind def\n",
        nRows);
    const int R = iResolution;
    // Orientation 1 maps device pixels with the origin at the top left and y downward onto
    // PostScript's points. At 600 dpi a pixel is 0.12 points, and a page 6600 pixels high puts y 0
    // at 792 points plus mT. Any other orientation exchanges the two axes instead.
    if (iOrientation == 1)
        s += Bounded("/vWMmatrix [72 %d div 0 0 -72 %d div %.2lf %.2lf] def\n", R, R, mL,
                     r.P * 72.0 / R + mT);
    else
        s += Bounded("/vWMmatrix [0 72 %d div 72 %d div 0 %.2lf %.2lf] def\n", R, R, mL, mT);
    const bool bTransparent = Has(dwFlags, 0x2);
    if (bTransparent)
    {
        // The mask bit is 0 for a pure white pixel, which is left unpainted, and 1 for any other.
        // In colour the three bytes are ANDed together, so only 255 in all of them counts as
        // white.
        s += bColour ? "/VWMmask {ofs imageWidth lt{xscanline ofs 3 mul 3 getinterval 255 "
                       "exch{and} forall 255 eq {0}{1}ifelse}{1}ifelse} def\n"
                     : "/VWMmask {ofs imageWidth lt{xscanline ofs get 255 eq "
                       "{0}{1}ifelse}{1}ifelse} def\n";
        // clipwidth is fixed here and later serves as the XStep of the strip pattern, while
        // AppendImage defines StripBBox anew for every strip. flag, the alternation of the mask,
        // also gets its first value here, so this must run before the transparent image.
        s += Has(dwFlags, 0x8000)
                 ? "gsave matrix setmatrix newpath clippath pathbbox pop pop 1 add moveto 1 0 "
                   "rlineto 0 -1 rlineto -1 0 rlineto closepath clip\n/StripBBox [ pathbbox ] def "
                   "grestore /clipwidth  StripBBox 2 get StripBBox 0 get sub def /flag 1 def\n"
                 : "gsave newpath clippath pathbbox pop pop 1 add moveto 1 0 rlineto 0 -1 rlineto "
                   "-1 0 rlineto closepath clip\n/StripBBox [ clippath pathbbox ] def grestore "
                   "/clipwidth  StripBBox 2 get StripBBox 0 get sub def /flag 1 def\n";
    }
    return s;
}

/// The placement on the page: the device's own, the driver's n-up, the raw
/// n-up, or the flip of a rotated page.
void AppendPlacement(std::string& s, DWORD dwFlags, bool bColour, const Placement& r, int R)
{
    const bool bTransparent = Has(dwFlags, 0x2);
    // Flags 0x1 and 0x4000 rule out both n-up placements. The same tests stand in DrawForPrinting
    // and DrawOnScreen, which work out iLeft and iTop to suit; a change to one has to be made in
    // the others.
    const bool bDriverNup =
        Has(dwFlags, 0x40) && Has(dwFlags, 0x100) && !Has(dwFlags, 0x1) && !Has(dwFlags, 0x4000);
    const bool bRawNup =
        Has(dwFlags, 0x80) && Has(dwFlags, 0x100) && !Has(dwFlags, 0x1) && !Has(dwFlags, 0x4000);
    // On a page marked as rotated the picture starts at the opposite corner and is drawn backwards
    // by negative scales. With O 5000, iLeft 1000 and S 2000 it runs from x 4000 down to 2000. The
    // mark is then set to false, so that it serves one drawing only.
    const std::string sFlip = Bounded(
        "userdict/VlkRotate180 where{pop VlkRotate180 {%d %d translate %d %d scale begin "
        "/VlkRotate180 false def end}{pop %d %d translate %d %d scale} ifelse} if\n",
        r.O - r.iLeft, r.P - r.iTop, -r.S, -r.U, r.iLeft, r.iTop, r.S, r.U);
    if (Has(dwFlags, 0x4000))
    {
        // The false pushed here is what the pop before rectclip removes. The other placements push
        // nothing themselves and need an operand already on the stack: the raw n-up compares it
        // with false, the rest pop it.
        s += "false initgraphics vWMmatrix concat\n";
        s += "/DeviceGray setcolorspace\n";
        // rectclip takes a corner and a size, not two corners, hence S and U limited to the page's
        // width and height.
        s += Bounded("pop %d %d %d %d rectclip\n", std::max(r.iLeft, 0), std::max(r.iTop, 0),
                     std::min(r.S, r.O), std::min(r.U, r.P));
        s += sFlip;
    }
    else
    {
        if (bDriverNup)
        {
            s += "grestore\n";
            // The product of entries 3 and 4 of nupv picks a divisor from the array: 2 gives 8 and
            // so a vSX of 0.125, 6 gives 9. The array has 17 entries, so a product above 16 would
            // raise a range error. vSY is the negative of vSX because y is turned. vSC and vSCI
            // both take pixels to points, 600 at 600 dpi becoming 72.
            s += bTransparent ? Bounded(
                                    "1 [ 1 1 8 1 8 1 9 1 1 9 1 1 1 1 1 1 8] nupv 3 get nupv 4 get "
                                    "mul get div /vSX exch def/vSY vSX neg def/vSC{72 mul %d "
                                    "div}def/vSCI{%d div 72 mul}def\n",
                                    R, R)
                              : Bounded(
                                    "/vSX 0.125 def/vSY vSX neg def/vSC{72 mul %d div}def/vSCI{%d "
                                    "div 72 mul}def\n",
                                    R, R);
            s += "/Pscript_WinNT_Full where{pop initgraphics vWMmatrix concat}{vWMmatrix "
                 "currentmatrix initgraphics setmatrix}ifelse\n";
            s += "gsave\n";
        }
        else
        {
            // initgraphics drops the matrix and clip in force, so the concat that follows starts
            // from the device's default and the coordinates below are page pixels.
            s += "initgraphics vWMmatrix concat\n";
            s += "/VlkObFtpPage where {pop VlkObFtpPage} if\n";
        }
        s += bColour ? "/DeviceRGB setcolorspace\n" : "/DeviceGray setcolorspace\n";
        if (bRawNup)
        {
            if (bTransparent)
            {
                // vWMMD goes from points to device pixels, 72 becoming 600 at 600 dpi. The other
                // names are procedures that look into V3DBMd each time they are run, so that
                // dictionary has to exist when the page is printed.
                s += Bounded(
                    "/vWMMD {%d mul 72 div} def /vSX {V3DBMd/SX get} def /vSY {V3DBMd/SY get} def "
                    "/vWMX {V3DBMd/DPXMarg get} def /vWMY {V3DBMd/DPYMarg get} def/vWMMGC "
                    "{V3DBMd/Cgmax get} def\n",
                    R);
                s += "/vSC {V3DBMd/Sc get} def/vSPX {V3DBMd/SPX get} def /vSPY {V3DBMd/SPY get} "
                     "def /vseplw {V3DBMd/seplw get} def /vDPPX {V3DBMd/DPPX get} def /vDPPY "
                     "{V3DBMd/DPPY get} def\n/vDIFX {vSPX vDPPX sub} def /vDIFY {vSPY vDPPY sub} "
                     "def\n";
                s += "dup newpath {vDIFX 2 div vSC mul";
                s += "vSPX vDIFX 2 div vSC mul sub vWMX vSC mul add vseplw 2 mul sub vWMMD cvi "
                     "vSPY 2 div vWMY vSC mul sub vWMMD vSPY 2 div";
                s += "{vDIFX 2 div vSC mul";
                s += "vSPX vDIFX 2 div vSC mul sub vWMX vSC mul add vseplw 2 mul sub vWMMD cvi "
                     "vSPY 2 div vWMY vSC mul sub vWMMD cvi lineto";
                s += Bounded(
                    "vSPX vWMMD 2 div dup %d vSC mul sub exch vSC mul add cvi\nexch vSPY vWMMD 2 "
                    "div %d vSC mul sub %d 2 div vSC mul add exch {vSPY vWMMD 2 div add}if cvi "
                    "translate\n%d vSC mul neg %d vSC mul neg scale\n",
                    r.iLeft, r.iTop, r.U, r.S, r.U);
            }
            else
            {
                s += "/vSC {V3DBMd/Sc get} def\n";
                // Both forms test the waiting operand and, when it is false, shift by half the
                // page height P, one by adding and one by subtracting. Width and height then go
                // through vSC, the scale kept in V3DBMd.
                if (Has(dwFlags, 0x1000) || Has(dwFlags, 0x2000))
                    s += Bounded(
                        "%d %d sub vSC mul cvi exch false eq{%d add}if %d %d sub vSC mul cvi "
                        "translate\n%d vSC mul %d vSC mul scale\n",
                        r.iLeft, r.S, r.P / 2, r.iTop, r.U, r.S, r.U);
                else
                    s += Bounded(
                        "%d exch %d 2 div vSC mul exch exch false eq{%d sub}if sub cvi %d %d vSC "
                        "mul sub cvi translate\t\n%d vSC mul %d vSC mul scale\n",
                        r.iLeft, r.S, r.P / 2, r.iTop, r.U, r.S, r.U);
            }
        }
        else if (bDriverNup)
        {
            // vWNR becomes true for a product of 2 or 6 and makes the 0x800 branch below negate
            // both scales, which turns the picture by half a turn.
            s += "nupv 3 get nupv 4 get mul dup 2 eq exch 6 eq or /vWNR exch def paperw_nup "
                 "pagew_nup sub 2 div /VWMPgX exch def paperh_nup pageh_nup sub 2 mul vSCI /VWMPgY "
                 "exch def\n";
            // Limits the drawing to one page cell with its margins; without this clip a large
            // picture would run into the neighbouring cells.
            s += "newpath papermarg_nup 2 div papermarg_nup 2 div moveto\npapermarg_nup 2 div nupv "
                 "2 get pagemarg_nup 2 mul add 1 add lineto\nnupv 1 get pagemarg_nup 2 mul add 1 "
                 "add nupv 2 get pagemarg_nup 2 mul add 1 add lineto\nnupv 1 get pagemarg_nup 2 "
                 "mul add 1 add papermarg_nup 2 div lineto\nclosepath clip newpath\n";
            if (Has(dwFlags, 0x800))
            {
                s += Bounded(
                    "pop %d vSCI cvi %d dup 0 lt{pageh_nup exch sub vSCI VWMPgY 2 mul "
                    "sub}{paperh_nup exch sub vSCI VWMPgY sub}ifelse translate\n",
                    r.iLeft, r.iTop);
                s += Bounded(
                    "%d vSX mul vWNR{neg}if %d vSY mul vWNR{neg}if scale nupangle 2 mul rotate\n",
                    r.S, r.U);
            }
            else
            {
                s += Bounded(
                    "pop %d vSCI papermarg_nup 2 div add 1 sub cvi %d papermarg_nup 2 div sub 1 "
                    "add vSCI cvi translate\n%d vSX mul neg %d vSY mul neg scale\n90 rotate\n",
                    r.iTop, r.iLeft, r.U, r.S);
            }
        }
        else
        {
            s += "pop " + sFlip;
        }
    }
}

/// The image operators: in strips through a mask pattern for a transparent
/// bitmap, else one image dictionary.
void AppendImage(std::string& s, bool bColour, bool bTransparent, int nRows, int iWidth)
{
    // One pair for each component: three for RGB and one for grey, to fit the colour space set in
    // AppendPlacement.
    const char* pszDecode = bColour ? "0 1 0 1 0 1" : "0 1";
    if (bTransparent)
    {
        s += Bounded("/imageHeight %d def /imageWidth %d def\n", nRows, iWidth);
        // The mask has whole bytes and always one beyond the integer quotient: a width of 100
        // gives 13 bytes, or 104 bits, and a width of 96 gives 13 as well.
        s += "/masknumbytes imageWidth 8 idiv 1 add def /maskstr masknumbytes string def\n/xli 0 "
             "def /maskdata { /mask 0 def /ofs 0 def /flag flag 1 eq{0}{1}ifelse store /xscanline "
             "vWMpicstr\n";
        // flag changes with every bit, and a mask bit can be set only while it is 1, so at most
        // every second pixel is painted. A row has a whole number of bytes and thus an even number
        // of changes; the extra change at the start of maskdata shifts the next row by one pixel,
        // which makes a chequered pattern that lets the page show through.
        s += "xli get store 0 1 maskstr length 1 sub { maskstr exch mask 0 1 7 { exch 2 mul flag 1 "
             "eq{VWMmask add}if exch\n/flag flag 1 eq{0}{1} ifelse store /ofs ofs 1 add store\n";
        s += "pop } for put } for maskstr /xli xli 1 add store } bind def /stripheight 100 def 1 "
             "stripheight imageHeight {\n/strip_inity exch def /line strip_inity def strip_inity "
             "stripheight add imageHeight ge\n";
        s += "{ imageHeight strip_inity sub } { stripheight } ifelse /thisstripheight exch def "
             "gsave newpath\n0 imageHeight strip_inity sub imageHeight div moveto 1  0 rlineto 0 "
             "thisstripheight imageHeight div neg rlineto\n";
        s += "-1 0 rlineto closepath clip /StripBBox [ clippath pathbbox ] def grestore gsave << "
             "/PaintType 1 /PatternType 1\n";
        s += "/TilingType 3 /BBox StripBBox /XStep clipwidth /YStep StripBBox 3 get StripBBox 1 "
             "get sub /PaintProc { pop ";
        // The picture itself is the paint of a coloured pattern. line is set back to the strip's
        // first row inside PaintProc, so running the procedure again reads the same rows.
        s += Bounded(
            "%s /line strip_inity def << /ImageType 1 /Height thisstripheight /Width "
            "imageWidth\n/ImageMatrix [ imageWidth 0 0 imageHeight neg 0 imageHeight strip_inity "
            "sub ] /BitsPerComponent 8\n",
            bColour ? "1 1 1 setrgbcolor" : "1 setgray");
        s += Bounded(
            "/MultipleDataSources false /Decode [%s] /DataSource {picdata} >> image } >> matrix "
            "makepattern setpattern\n",
            pszDecode);
        // With Decode [1 0] imagemask paints where a bit is 1, so the bits from VWMmask decide
        // where the pattern shows. The width is that of the padded mask row, while the matrix
        // still scales by imageWidth to keep mask and picture in line.
        s += "<< /ImageType 1 /Height thisstripheight /Width masknumbytes 8 mul /ImageMatrix [ "
             "imageWidth 0 0 imageHeight neg 0 imageHeight strip_inity sub ]\n/Decode [1 0] "
             "/BitsPerComponent  1 /DataSource {maskdata} /Interpolate false def>> imagemask "
             "grestore } for\n";
    }
    else
    {
        s += Bounded("/imageHeight %d def /imageWidth %d def\n", nRows, iWidth);
        // The positive height in ImageMatrix puts the first row sent at unit y 0. The row order
        // chosen in WriteBitmapDefinition relies on it.
        s += "/vWMimgDict 20 dict def\nvWMimgDict begin\n/ImageType 1 def\n/Height imageHeight "
             "def\n/Width imageWidth def\n/ImageMatrix [Width 0 0 Height 0 0] "
             "def\n/MultipleDataSources false def\n/DataSource { picdata } cvx def\n";
        s += Bounded("/BitsPerComponent 8 def\n/Decode [%s] def\n/Interpolate false def\nend\n",
                     pszDecode);
        s += "vWMimgDict image\n";
    }
}

// The definition has to come first, since picdata and the mask read the rows it stored in
// vWMpicstr. The last text sets the saved graphics state again, balances the grestore of the
// prologue and closes the userdict.
void WritePostScriptProgram(HANDLE hFile, DWORD dwFlags, bool bColour,
                            const platform::PackedDib& oDib, const LOGPALETTE* pPalette,
                            const Placement& r, int iResolution, double mL, double mT,
                            int iOrientation)
{
    WriteBitmapDefinition(hFile, dwFlags, bColour, oDib, pPalette);
    const int nRows = oDib.oHeader.biHeight;
    std::string s = DrawPrologue(dwFlags, bColour, nRows, r, iResolution, mL, mT, iOrientation);
    AppendPlacement(s, dwFlags, bColour, r, iResolution);
    AppendImage(s, bColour, Has(dwFlags, 0x2), nRows, oDib.oHeader.biWidth);
    s += "VWMgstate setgstate\nVWMStateFlag {gsave}if\n";
    s += "end\n%%End Velkor Watermark Draw\n";
    WriteText(hFile, s);
}

void WritePcl5Raster(HANDLE hFile, DWORD dwFlags, bool bColour, const platform::PackedDib& oDib,
                     const LOGPALETTE* pPalette, const Placement& r, int iResolution,
                     SIZE oHalftone, const ByteBuffer& thresholds, const ByteBuffer& tones)
{
    std::string s;
    if (!bColour)
    {
        s += Bounded("\x1B*t%dJ", 5);
        s += Bounded("\x1B&b%dM", 1);
    }
    s += Bounded("\x1B*v%dN", 1);
    s += Bounded("\x1B*v%dO", 1);
    // The numbers are raster operation codes: 204 copies the source, 136 ANDs it with what is on
    // the page. In grey, as in PCL XL, transparency uses 136; only colour PCL 5 uses 184.
    if (bColour)
        s += Bounded("\x1B*l%dO", Has(dwFlags, 0x2) ? 184 : 204);
    else
    {
        s += Bounded("\x1B*l%dR", 1);
        s += Bounded("\x1B*l%dO", Has(dwFlags, 0x2) ? 136 : 204);
    }
    s += Bounded("\x1B*p%dX", r.iLeft);
    s += Bounded("\x1B*p%dY", r.iTop);
    // The destination size is given in tenths of a point: 1200 pixels at 600 dpi are 1440, or two
    // inches, and the printer does the scaling. Grey sends no size, because the caller has already
    // scaled the picture to S by U.
    if (bColour)
    {
        s += Bounded("\x1B&p%dS", 6);
        s += Bounded("\x1B*t%dH", r.S * 720 / iResolution);
        s += Bounded("\x1B*t%dV", r.U * 720 / iResolution);
    }
    const int iWidth = oDib.oHeader.biWidth;
    const int nRows = oDib.oHeader.biHeight;
    s += Bounded("\x1B*r%dS", iWidth);
    s += Bounded("\x1B*r%dT", nRows);
    // Mode 3 switches on scaling to the size given above, mode 1 starts at the cursor without it.
    s += bColour ? "\x1B*r3A" : "\x1B*r1A";
    WriteText(hFile, s);

    std::vector<std::vector<BYTE>> vRows;
    if (bColour)
    {
        CWmUtil oUtil;
        std::vector<BYTE> vRow(static_cast<std::size_t>(iWidth) * 3 + 4);
        for (int y = 0; y < nRows; ++y)
        {
            const int cb = EncodeRow(oUtil, oDib, y, pPalette, 1, vRow.data());
            vRows.emplace_back(vRow.begin(), vRow.begin() + cb);
        }
    }
    else
    {
        // Halftone the whole picture, top row first (the DIB is bottom-up:
        // halftone it as it lies, then take its rows from the end).
        const int cbOutRow = (iWidth + 7) / 8;
        std::vector<BYTE> vOut(static_cast<std::size_t>(cbOutRow) * static_cast<std::size_t>(nRows),
                               0xFF);
        std::vector<BYTE> vMatrix;
        int iCols = 16, iRowsM = 16;
        // The given threshold matrix is used only if both sides are positive and it has at least
        // cx times cy values; a shorter one would be read past its end.
        if (oHalftone.cx > 0 && oHalftone.cy > 0 &&
            thresholds.size() >= static_cast<std::size_t>(oHalftone.cx) * oHalftone.cy)
        {
            iCols = oHalftone.cx;
            iRowsM = oHalftone.cy;
            vMatrix.assign(thresholds.begin(),
                           thresholds.begin() + static_cast<std::ptrdiff_t>(iCols) * iRowsM);
        }
        else
        {
            // The fallback is a 16 by 16 matrix with values from 1 to 255: index 0 gives 1, index
            // 1 gives 38 and index 7 gives 5, since 259 % 255 + 1 is 5. As 37 and 255 share no
            // factor the values are well scattered, and only 1 comes twice.
            vMatrix.resize(256);
            for (int i = 0; i < 256; ++i)
                vMatrix[static_cast<std::size_t>(i)] =
                    static_cast<BYTE>(std::min(255, (i * 37) % 255 + 1));
        }
        CWmUtil oUtil;
        // The tone table is passed on only with its full 256 entries, else as null. The matrix's
        // rows come before its columns in this call.
        oUtil.HalfToneImage(oDib.vbBits.data(), pPalette, oDib.oHeader.biBitCount, iWidth, nRows,
                            iRowsM, iCols, vMatrix.data(),
                            tones.size() >= 256 ? tones.data() : nullptr, vOut.data(), cbOutRow);
        for (int y = 0; y < nRows; ++y)
        {
            const BYTE* p = vOut.data() + static_cast<std::size_t>(cbOutRow) *
                                              static_cast<std::size_t>(nRows - 1 - y);
            vRows.emplace_back(p, p + cbOutRow);
        }
    }
    // True while the printer is in the uncompressed method, as it is at the start of the raster.
    // It keeps the switch to method 3 from being repeated before each delta row.
    bool bLastPlain = true;
    for (std::size_t i = 0; i < vRows.size(); ++i)
    {
        const std::vector<BYTE>& vRow = vRows[i];
        const int cb = static_cast<int>(vRow.size());
        // The first row has no predecessor to differ from, so it is sent plain and becomes the
        // seed row of the next one.
        if (i == 0)
        {
            WriteText(hFile, Bounded("\x1B*b%dW", cb));
            WriteBytes(hFile, vRow.data(), vRow.size());
            continue;
        }
        // Room for every byte changed plus one command byte for each eight and one spare: a row of
        // 600 bytes gets 676.
        std::vector<BYTE> vDelta(static_cast<std::size_t>(cb + cb / 8 + 1));
        // The difference is taken from the row before as it was, not from its encoded form. That
        // is what the printer holds as its seed row, whichever way that row was sent.
        const int cbDelta = CWmUtil::DeltaRowEncoder(
            vDelta.data(), vRow.data(), vRows[i - 1].data(), cb, static_cast<int>(vDelta.size()));
        // A negative result means there is no usable delta; the row goes plain under method 0, and
        // bLastPlain makes the next delta row select method 3 again.
        if (cbDelta < 0)
        {
            WriteText(hFile, Bounded("\x1B*b%dM", 0) + Bounded("\x1B*b%dW", cb));
            WriteBytes(hFile, vRow.data(), vRow.size());
            bLastPlain = true;
        }
        else
        {
            std::string sHead;
            if (bLastPlain)
                sHead += Bounded("\x1B*b%dM", 3);
            sHead += Bounded("\x1B*b%dW", cbDelta);
            WriteText(hFile, sHead);
            // A row equal to the one before gives no delta bytes. Its transfer command with length
            // 0 must still be sent, as it makes the printer repeat the seed row.
            if (cbDelta > 0)
                WriteBytes(hFile, vDelta.data(), static_cast<std::size_t>(cbDelta));
            bLastPlain = false;
        }
    }
    WriteText(hFile, "\x1B*rC");
}

void WritePclXlImage(HANDLE hFile, DWORD dwFlags, bool bColour, const platform::PackedDib& oDib,
                     const LOGPALETTE* pPalette, const Placement& r)
{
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
    o.xl_setcursor({r.iLeft, r.iTop}, b);
    o.xl_setrop(Has(dwFlags, 0x2) ? 136 : 204, b);
    const int iWidth = oDib.oHeader.biWidth;
    const int nRows = oDib.oHeader.biHeight;
    // Width, height and target size are cut to 16 bits here; DrawForPrinting has refused larger
    // values before the call.
    o.xl_beginimage(0, 2, static_cast<WORD>(iWidth), static_cast<WORD>(nRows),
                    static_cast<WORD>(r.S), static_cast<WORD>(r.U), b);
    WriteBytes(hFile, b.data(), b.size());
    b.clear();

    const int cbRow = bColour ? 3 * iWidth : iWidth;
    // Rows are filled up to a multiple of four bytes: 101 colour pixels take 303 bytes and are
    // sent as 304.
    const int cbPadded = (cbRow + 3) / 4 * 4;
    const BYTE byPad = PCLXLEmitter::DeterminePadMultipleBytes(static_cast<WORD>(cbRow));
    CWmUtil oUtil(bColour ? 1 : 0, 1);
    std::vector<BYTE> vRow(static_cast<std::size_t>(cbPadded) + 4, 0);
    bool bDone = false;
    if (bColour)
    {
        BYTE* pbJpeg = nullptr;
        int cbJpeg = 0;
        int iResult = 0;
        // The encoder gets one row per call with its number counted from 1, and a negative result
        // ends the loop. Only a positive result after the last call lets the JPEG be written;
        // otherwise nothing of it has reached the file and the run-length rows below start afresh.
        for (int y = 0; y < nRows && iResult >= 0; ++y)
        {
            EncodeRow(oUtil, oDib, y, pPalette, 1, vRow.data());
            iResult = oUtil.JPEGEncoder(pbJpeg, vRow.data(), cbJpeg, iWidth, nRows, y + 1);
        }
        if (iResult > 0)
        {
            o.xl_readimage_hdr(0, static_cast<WORD>(nRows), 2, byPad, static_cast<DWORD>(cbJpeg),
                               b);
            WriteBytes(hFile, b.data(), b.size());
            WriteBytes(hFile, pbJpeg, static_cast<std::size_t>(cbJpeg));
            b.clear();
            bDone = true;
        }
        // The encoder's buffer belongs to this function and is freed whether or not it was
        // written; when none was made the pointer is still null.
        delete[] pbJpeg;
    }
    if (!bDone)
    {
        // Run-length rows in blocks of a little over 350000 bytes; also the
        // fallback when JPEG does not give a smaller image.
        ByteBuffer block;
        int iFirst = 0;
        int nInBlock = 0;
        std::vector<BYTE> vEncoded(static_cast<std::size_t>(cbPadded) * 2 + 16);
        // Writes the collected rows as one block: first the header with the starting row, the row
        // count and the byte length, then the data. It then moves iFirst on, so the blocks follow
        // each other without a gap. An empty block writes nothing, which makes the last call
        // harmless after a full one.
        const auto Flush = [&]()
        {
            if (nInBlock == 0)
                return;
            o.xl_readimage_hdr(static_cast<WORD>(iFirst), static_cast<WORD>(nInBlock), 1, byPad,
                               static_cast<DWORD>(block.size()), b);
            WriteBytes(hFile, b.data(), b.size());
            WriteBytes(hFile, block.data(), block.size());
            b.clear();
            block.clear();
            iFirst += nInBlock;
            nInBlock = 0;
        };
        for (int y = 0; y < nRows; ++y)
        {
            // Clears what the row before left, so that the padding bytes behind the pixels go out
            // as zeros.
            std::fill(vRow.begin(), vRow.end(), 0);
            EncodeRow(oUtil, oDib, y, pPalette, bColour ? 1 : 0, vRow.data());
            const int cb = CWmUtil::PostscriptRLE(vEncoded.data(), vRow.data(), cbPadded,
                                                  static_cast<int>(vEncoded.size()));
            block.insert(block.end(), vEncoded.begin(), vEncoded.begin() + std::max(cb, 0));
            ++nInBlock;
            // Tested after a row has been added, so a block ends with a whole row and can pass the
            // limit by almost one row.
            if (block.size() > 349999)
                Flush();
        }
        Flush();
    }
    o.xl_endimage(b);
    WriteBytes(hFile, b.data(), b.size());
}

}  // namespace

// Works out the page, the drawn size and the position in device pixels and then hands them to one
// of three writers. It gives 0 when the picture cannot be loaded, the resolution is not positive
// or a PCL XL size does not fit; in these cases nothing has been written to hFile. Otherwise it
// gives 1.
int CBmpWaterMark::DrawForPrinting(HDC hdc, DWORD dwFlags, int iResolution, int iOrientation,
                                   int iScale, HANDLE hFile, DWORD dwLanguageBits, SIZE oHalftone,
                                   const ByteBuffer& thresholds, const ByteBuffer& tones, int)
{
    // The output file is closed by the drawing call that handed it in.
    platform::PackedDib oDib;
    if (!LoadPicture(m_sPicturePath, oDib) || iResolution <= 0)
        return 0;
    const int R = iResolution;
    const bool bColour = m_dwColourDevice != 0 && !Has(dwFlags, 0x4000);
    // This comes before the choice of palette, since the density may change the picture and leave
    // a palette in m_oGdi.
    m_oGdi.ApplyDensity(oDib, m_byDensity, Has(dwFlags, 0x4000), bColour);
    std::vector<std::uint8_t> vbOwnPalette;
    const LOGPALETTE* pPalette = nullptr;
    // The palette of m_oGdi goes before the picture's own colour table. With neither, as for a
    // picture without a table, pPalette stays null. vbOwnPalette is declared outside so that it
    // outlives the pointer into it.
    if (m_oGdi.GetPalette() != nullptr)
        pPalette = m_oGdi.GetPalette();
    else if (!oDib.vPalette.empty())
    {
        vbOwnPalette = PaletteOf(oDib);
        pPalette = reinterpret_cast<const LOGPALETTE*>(vbOwnPalette.data());
    }

    const int iPhysW = platform::GetDeviceCaps(hdc, platform::PHYSICALWIDTH);
    const int iPhysH = platform::GetDeviceCaps(hdc, platform::PHYSICALHEIGHT);
    const int iPrintW = platform::GetDeviceCaps(hdc, platform::DESKTOPHORZRES);
    const int iPrintH = platform::GetDeviceCaps(hdc, platform::DESKTOPVERTRES);
    // The page size is rounded to whole tenths of a millimetre and taken back to pixels: 4961 at
    // 600 dpi is 2100 tenths and becomes 4960. The product is formed in 64 bits, so that it cannot
    // overflow.
    int O = static_cast<int>(static_cast<long long>(std::lround(iPhysW * 254.0 / R)) * R / 254);
    int P = static_cast<int>(static_cast<long long>(std::lround(iPhysH * 254.0 / R)) * R / 254);
    if (Has(dwFlags, 0x80000))
    {
        // The driver's n-up takes a fixed part of an inch off both sides, 480 or 300 pixels at 600
        // dpi. The other cases take off what the device cannot print, the physical size less the
        // printable one.
        if (Has(dwFlags, 0x40) && Has(dwFlags, 0x100) && !Has(dwFlags, 0x1) &&
            !Has(dwFlags, 0x4000))
        {
            const int iCut = static_cast<int>((Has(dwFlags, 0x100000) ? 0.8 : 0.5) * R);
            O -= iCut;
            P -= iCut;
        }
        else
        {
            O += iPrintW - iPhysW;
            P += iPrintH - iPhysH;
        }
    }
    // 4 mm in device pixels: 1134 / 7200 of an inch, which is 94 at 600 dpi after the fraction is
    // dropped.
    const int m4 = 1134 * R / 7200;
    // The caller's scale, held to 1 to 1000, times the watermark's own, both in percent: 150 and
    // 50 give 75. The division is in whole numbers.
    const int iScalePercent = std::clamp(iScale, 1, 1000) * GetScale() / 100;
    // The offset is carried over from the paper it was set for to this page, whose size is passed
    // in tenths of a millimetre. The result counts in hundredths of an inch: 50 moves the picture
    // by 300 pixels at 600 dpi. The Y offset goes in negated, as iTop grows downward.
    const double dX = watermarkoutput::RescaleOffset(m_sXOffset, static_cast<int>(m_dwPaperWidth),
                                                     O * 254 / R, 0);
    const double dY = watermarkoutput::RescaleOffset(-m_sYOffset, static_cast<int>(m_dwPaperHeight),
                                                     P * 254 / R, 0);
    // The picture's size in tenths of a millimetre from its pixels per metre: 1000 pixels at 5000
    // per metre are 2000, which at 600 dpi and 100 percent print 4724 pixels wide. Without a
    // resolution a pixel counts as one tenth.
    const auto Tenths = [](int iPixels, LONG lPpm)
    { return static_cast<double>(iPixels) * 10000.0 / (lPpm > 0 ? lPpm : 10000); };
    int S = static_cast<int>(R * Tenths(oDib.oHeader.biWidth, oDib.oHeader.biXPelsPerMeter) /
                             254.0 * iScalePercent / 100.0);
    int U = static_cast<int>(R * Tenths(oDib.oHeader.biHeight, oDib.oHeader.biYPelsPerMeter) /
                             254.0 * iScalePercent / 100.0);
    // A small picture at a low percentage comes out as 0 after the cast; one pixel is the least
    // that is drawn.
    S = std::max(S, 1);
    U = std::max(U, 1);
    Placement r{};
    r.O = O;
    r.P = P;
    const bool bRawNup =
        Has(dwFlags, 0x80) && Has(dwFlags, 0x100) && !Has(dwFlags, 0x1) && !Has(dwFlags, 0x4000);
    if (bRawNup)
    {
        // The raw n-up puts 0.3 of the free space before the picture instead of half: with O 5000
        // and S 3000 it starts at 600, not 1000.
        r.iLeft = static_cast<int>((O - S) * 0.6 * 0.5 + R * dX / 100.0);
        r.iTop = static_cast<int>((P - U) * 0.6 * 0.5 + R * dY / 100.0);
    }
    else
    {
        // The free space is halved in whole units.
        const int iHalfWidth = (O - S) / 2;
        const int iHalfHeight = (P - U) / 2;
        r.iLeft = static_cast<int>(iHalfWidth + R * dX / 100.0);
        r.iTop = static_cast<int>(iHalfHeight + R * dY / 100.0);
    }
    r.iRight = r.iLeft + S;
    r.iBottom = r.iTop + U;

    // Cropping to the page for PostScript and PCL 5: the rectangle is limited
    // to the page and moved in by 4 mm, the picture cut to what stays visible.
    const auto ClipToPage = [&](platform::PackedDib& oPicture)
    {
        // A picture wholly on the page is left as it is, so it also gets none of the 4 mm margin
        // below.
        if (r.iLeft >= 0 && r.iTop >= 0 && r.iRight <= O && r.iBottom <= P)
            return false;
        // Picture pixels for one device pixel, the reverse of the sum that gave S. At 100 percent,
        // 600 dpi and 5000 pixels per metre, 1000 device pixels cut off are 211 of the picture. It
        // has to be worked out before Crop replaces the picture.
        const double dPerPixel =
            100.0 / iScalePercent * 254.0 / R *
            (oDib.oHeader.biXPelsPerMeter > 0 ? oDib.oHeader.biXPelsPerMeter / 10000.0 : 1.0);
        const int iCutLeft = std::max(0, -r.iLeft), iCutTop = std::max(0, -r.iTop);
        const int iCutRight = std::max(0, r.iRight - O), iCutBottom = std::max(0, r.iBottom - P);
        const int W = oPicture.oHeader.biWidth, H = oPicture.oHeader.biHeight;
        // Each cut leaves at least one pixel, and the right and bottom cuts count what left and
        // top have already taken, so Crop never gets a width or height below 1.
        const int iPicLeft = std::min(W - 1, static_cast<int>(iCutLeft * dPerPixel));
        const int iPicTop = std::min(H - 1, static_cast<int>(iCutTop * dPerPixel));
        const int iPicRight = std::min(W - 1 - iPicLeft, static_cast<int>(iCutRight * dPerPixel));
        const int iPicBottom = std::min(H - 1 - iPicTop, static_cast<int>(iCutBottom * dPerPixel));
        oPicture = CGDIGeneric::Crop(oPicture, iPicLeft, iPicTop, W - iPicLeft - iPicRight,
                                     H - iPicTop - iPicBottom);
        r.iLeft = std::max(r.iLeft, 0) + m4;
        r.iTop = std::max(r.iTop, 0) + m4;
        r.iRight = std::min(r.iRight, O) - m4;
        r.iBottom = std::min(r.iBottom, P) - m4;
        // The edges have moved, so the drawn size is taken from them anew and kept at 1 or more.
        r.S = std::max(1, r.iRight - r.iLeft);
        r.U = std::max(1, r.iBottom - r.iTop);
        return true;
    };
    // Set before ClipToPage, which replaces them only when it does cut something.
    r.S = S;
    r.U = U;
    // Half of the unprintable width in points, for the matrix of the prologue: 5100 physical and
    // 4900 printable pixels at 600 dpi give 12.
    const double mL = (iPhysW - iPrintW) / 2.0 / R * 72.0;
    const double mT = (iPhysH - iPrintH) / 2.0 / R * 72.0;
    // Flag 0x4 without 0x1 takes PostScript whatever dwLanguageBits says; only after that does bit
    // 0x40 choose between PCL XL and PCL 5.
    if (Has(dwFlags, 0x4) && !Has(dwFlags, 0x1))
    {
        ClipToPage(oDib);
        WritePostScriptProgram(hFile, dwFlags, bColour, oDib, pPalette, r, R, mL, mT, iOrientation);
    }
    else if ((dwLanguageBits & 0x40) != 0)
    {
        // Clipped to the page as for PCL 5: the stream gives the picture's
        // and the destination's sizes in 16 bits, and a picture larger than
        // the page would otherwise wrap and print at a fraction of its size.
        r.iLeft -= m4;
        r.iTop -= m4;
        r.iRight -= m4;
        r.iBottom -= m4;
        ClipToPage(oDib);
        // Checked after the clipping, which may bring the sizes into range, and before the first
        // byte is written.
        constexpr int kMaxField = 0xFFFF;
        if (oDib.oHeader.biWidth > kMaxField || oDib.oHeader.biHeight > kMaxField ||
            r.S > kMaxField || r.U > kMaxField)
            return 0;
        WritePclXlImage(hFile, dwFlags, bColour, oDib, pPalette, r);
    }
    else
    {
        // The shift comes before the clipping and can itself push the picture over the edge: an
        // iLeft of 50 at 600 dpi becomes -44, so 44 pixels are cut and the rest starts at 94.
        r.iLeft -= m4;
        r.iTop -= m4;
        r.iRight -= m4;
        r.iBottom -= m4;
        const bool bClipped = ClipToPage(oDib);
        // Grey is halftoned to one bit per printer dot and sent without a destination size, so it
        // must already have exactly S by U pixels. Colour keeps its own size and is scaled by the
        // printer.
        if (!bColour)
            oDib = CGDIGeneric::Scale(oDib, 0, 0, oDib.oHeader.biWidth, oDib.oHeader.biHeight, r.S,
                                      r.U);
        (void)bClipped;
        WritePcl5Raster(hFile, dwFlags, bColour, oDib, pPalette, r, R, oHalftone, thresholds,
                        tones);
    }
    return 1;
}

// Places the picture much as DrawForPrinting does, but takes the paper size from the caller in
// tenths of a millimetre, 2100 being 4960 pixels at 600 dpi, and does no clipping. hFile is used
// only when the flags ask for PostScript.
int CBmpWaterMark::DrawOnScreen(HDC hdc, DWORD dwFlags, int iPaperWidth, int iPaperLength,
                                int iResolution, int iScale, HANDLE hFile)
{
    platform::PackedDib oDib;
    if (!LoadPicture(m_sPicturePath, oDib) || iResolution <= 0)
        return 0;
    const bool bColour = m_dwColourDevice != 0 && !Has(dwFlags, 0x4000);
    m_oGdi.ApplyDensity(oDib, m_byDensity, Has(dwFlags, 0x4000), bColour);
    const int R = iResolution;
    const int O = iPaperWidth * R / 254;
    const int P = iPaperLength * R / 254;
    const int iScalePercent = std::clamp(iScale, 1, 1000) * GetScale() / 100;
    // Here a picture pixel always counts as one tenth of a millimetre, whatever resolution the
    // header gives: 1000 pixels at 600 dpi and 100 percent are 2362 wide.
    const int S = std::max(1, static_cast<int>(static_cast<double>(R) * oDib.oHeader.biWidth /
                                               254.0 * iScalePercent / 100.0));
    const int U = std::max(1, static_cast<int>(static_cast<double>(R) * oDib.oHeader.biHeight /
                                               254.0 * iScalePercent / 100.0));
    const double dX = watermarkoutput::RescaleOffset(m_sXOffset, static_cast<int>(m_dwPaperWidth),
                                                     iPaperWidth, 0);
    const double dY = watermarkoutput::RescaleOffset(-m_sYOffset, static_cast<int>(m_dwPaperHeight),
                                                     iPaperLength, 0);
    const bool bRawNup =
        Has(dwFlags, 0x80) && Has(dwFlags, 0x100) && !Has(dwFlags, 0x1) && !Has(dwFlags, 0x4000);
    const double dFactor = bRawNup ? 0.6 * 0.5 : 0.5;
    const int iLeft = static_cast<int>((O - S) * dFactor + R * dX / 100.0);
    const int iTop = static_cast<int>((P - U) * dFactor + R * dY / 100.0);
    if (Has(dwFlags, 0x4) && !Has(dwFlags, 0x1))
    {
        std::vector<std::uint8_t> vbOwnPalette;
        const LOGPALETTE* pPalette = nullptr;
        if (m_oGdi.GetPalette() != nullptr)
            pPalette = m_oGdi.GetPalette();
        else if (!oDib.vPalette.empty())
        {
            vbOwnPalette = PaletteOf(oDib);
            pPalette = reinterpret_cast<const LOGPALETTE*>(vbOwnPalette.data());
        }
        // The values follow the order of the members in Placement, so reordering that struct would
        // silently mix up sizes and edges. The margins are passed as 0 and the orientation as 1.
        const Placement r{iLeft, iTop, iLeft + S, iTop + U, O, P, S, U};
        WritePostScriptProgram(hFile, dwFlags, bColour, oDib, pPalette, r, R, 0.0, 0.0, 1);
        return 1;
    }
    // The byte 0xCC or 0x88 in these codes is the 204 or 136 that the PCL XL writer sends. With
    // AND, white picture pixels leave the background as it is.
    constexpr DWORD s_dwSrcCopy = 0x00CC0020;
    constexpr DWORD s_dwSrcAnd = 0x008800C6;
    platform::StretchDIBits(hdc, iLeft, iTop, S, U, 0, 0, oDib.oHeader.biWidth,
                            oDib.oHeader.biHeight, oDib.vbBits.data(), &oDib.oHeader, 0,
                            Has(dwFlags, 0x2) ? s_dwSrcAnd : s_dwSrcCopy);
    return 1;
}
