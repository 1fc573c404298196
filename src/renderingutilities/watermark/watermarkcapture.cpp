// The capture of a watermark as a printer macro.
#include "renderingutilities/watermark/watermarkcapture.h"

#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/pclxlemitter.h"
#include "renderingutilities/watermark/watermarkdrawing.h"
#include "renderingutilities/watermark/watermarkenvironment_internal.h"
#include "renderingutilities/watermark/watermarkoutput_internal.h"
#include "renderingutilities/watermark/watermarkstore.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

using watermarkoutput::Bounded;

namespace
{

// Turns one stored watermark into a block of printer data that can be sent at the start of a job,
// on each page and at the end of the job. Gen5vGenerateWmPDL settles the paper size in its own
// copy of the DEVMODE, opens a printer device context and lets vWmDraw write the drawing to a
// temporary file. BuildRecord reads that file back and wraps it for the printer language in the
// language bits, and Pack lays the parts out behind a 32-byte header. The forms source is the one
// state kept between calls and has to be set before a capture that should look up paper forms.
constexpr std::size_t s_cbMaxCapture = std::size_t{256} * 1024 * 1024;

// Holds the pointer inside a function so that it is ready, as null, whenever it is first asked
// for. The object is not owned here.
IWatermarkFormsSource*& Source()
{
    static IWatermarkFormsSource* s_po = nullptr;
    return s_po;
}

// True only if every bit of the mask is set: 0x80 tested against 0x180 gives false.
bool Has(DWORD dwFlags, DWORD dwBits)
{
    return (dwFlags & dwBits) == dwBits;
}

// Writes the low byte first, whatever the byte order of the machine: 64 becomes 40 00 00 00. The
// vector must already reach to i + 4, as nothing is grown here.
void Put32(std::vector<BYTE>& v, std::size_t i, DWORD dw)
{
    for (int k = 0; k < 4; ++k)
        v[i + static_cast<std::size_t>(k)] = static_cast<BYTE>(dw >> (8 * k));
}

// The record: per-page, end-of-job and start-of-job parts; an empty part
// gets the offset the layout gives it.
PDLMACRO* Pack(DWORD dwFlags, const std::string& sPerPage, DWORD dwEndOffset,
               const std::string& sEnd, DWORD dwStartOffset, const std::string& sStart)
{
    // The parts lie in the order per-page, end-of-job, start-of-job, and the caller's offsets have
    // to agree with that. A per-page part of 14 bytes with no end part puts the start part at 32 +
    // 14 = 46.
    const std::size_t cbTotal = 32 + sPerPage.size() + sEnd.size() + sStart.size();
    // Taken with malloc because Gen5vGenerateWmPDLCleanup gives the record back with free.
    auto* pb = static_cast<BYTE*>(std::malloc(cbTotal));
    if (pb == nullptr)
        return nullptr;
    std::vector<BYTE> vHeader(32, 0);
    Put32(vHeader, 0, static_cast<DWORD>(cbTotal));
    Put32(vHeader, 4, dwFlags);
    Put32(vHeader, 8, 32);
    Put32(vHeader, 12, static_cast<DWORD>(sPerPage.size()));
    Put32(vHeader, 16, dwEndOffset);
    Put32(vHeader, 20, static_cast<DWORD>(sEnd.size()));
    Put32(vHeader, 24, dwStartOffset);
    Put32(vHeader, 28, static_cast<DWORD>(sStart.size()));
    std::memcpy(pb, vHeader.data(), 32);
    // The three parts as bytes, with no terminator of their own.
    BYTE* pbPart = std::copy(sPerPage.begin(), sPerPage.end(), pb + 32);
    pbPart = std::copy(sEnd.begin(), sEnd.end(), pbPart);
    std::copy(sStart.begin(), sStart.end(), pbPart);
    return reinterpret_cast<PDLMACRO*>(pb);
}

// The default stands in for a missing ProductData, a failed lookup and an empty value alike, so
// the stream header does not end up with an empty field.
std::string ProductValue(ProductData* po, int iType, const char* pszDefault)
{
    CVString sValue;
    if (po == nullptr || !po->GetInfo(iType, sValue) || sValue.IsEmpty())
        return pszDefault;
    std::vector<char> v = sValue.GetAsMultiByte(0);
    return std::string(v.data());
}

// Reads the captured drawing back and wraps it for one language. The bits are tested in the order
// 0x200, 0x80, 0x40, so the first match wins when several are set. The result is null when the
// capture is empty or no known bit is set.
PDLMACRO* BuildRecord(const std::u16string& sTemporary, const WCHAR* pszStore, int iId,
                      DWORD dwFlags, DWORD dwLanguageBits, ProductData* poProductData)
{
    HANDLE hFile =
        platform::CreateFileHandle(sTemporary, platform::GENERIC_READ, platform::OPEN_EXISTING);
    if (hFile == INVALID_HANDLE_VALUE)
        return nullptr;
    std::uint64_t cbSize = 0;
    std::string sCaptured;
    // A file that is empty or larger than 256 MiB is not read, which leaves the string empty and
    // ends in null below. The limit also keeps the size within the DWORD that the read call takes.
    if (platform::GetFileHandleSize(hFile, cbSize) && cbSize > 0 && cbSize <= s_cbMaxCapture)
    {
        sCaptured.resize(static_cast<std::size_t>(cbSize));
        DWORD cbRead = 0;
        if (!platform::ReadFileHandle(hFile, sCaptured.data(), static_cast<DWORD>(cbSize), &cbRead))
            cbRead = 0;
        // Cuts the string to what was really read, so a short read leaves no zero bytes at the end
        // of the stream.
        sCaptured.resize(cbRead);
    }
    platform::CloseFileHandle(hFile);
    if (sCaptured.empty())
        return nullptr;

    // The macro number goes into the name under which the drawing is defined and called, so both
    // sides must use this same value.
    const int iMacro = vWmGetMacroId(pszStore);
    if ((dwLanguageBits & 0x200) != 0)
    {
        if (vWmGetType(pszStore, iId) == VWMTYPE_TEXT)
        {
            // Bits 0x80 and 0x100 must both be set and 0x1 clear: 0x180 gives true, 0x181 false.
            const bool bNupInStream =
                Has(dwFlags, 0x80) && Has(dwFlags, 0x100) && !Has(dwFlags, 0x1);
            std::string sStart, sBodyEnd, sCall;
            if (Has(dwFlags, 0x4000))
            {
                // The text is a printf-style format, so four percent signs come out as the two of
                // a PostScript comment.
                sStart = Bounded(
                    "\n%%%%Velkor Text Watermark (Gen5)\n/DoLanFaxWatermark_%d 30 dict\nbegin {\n",
                    iMacro);
                // The end comes before def so that the private dictionary is closed first and the
                // name is defined in the dictionary outside it.
                sBodyEnd = "} end def\n";
                sCall = Bounded("DoLanFaxWatermark_%d\n", iMacro);
            }
            else
            {
                sStart = Bounded(
                    "\n%%%%Velkor Nup Watermark (Gen5)/VlkNupWmLHProc {gsave 1 0 0 setrgbcolor 2 "
                    "setlinewidth clippath stroke DoWatermark_23456(VlkWmLHProc invoked) print "
                    "flush grestore } bind def /nupshowpage where { begin /realshowpage_xorig "
                    "/realshowpage load def /realshowpage {(real showpage called) print flush "
                    "VlkNupWmLHProc realshowpage_xorig } bind def /LH {(LH redefinition) print "
                    "flush VlkNupWmLHProc showpage } bind def /nupshowpage_xorig /nupshowpage load "
                    "def /nupshowpage { (nupshowpage invoked) print flush VlkNupWmLHProc "
                    "nupshowpage_xorig} bind def end }if \n%%%%Velkor Text Watermark "
                    "(Gen5)\ncurrentglobal true setglobal globaldict\n/VWMStateFlag where {pop "
                    "globaldict/VWMStateFlag undef}if\nglobaldict/VWMNupFlag /nupv where {pop "
                    "true}{false}ifelse put VWMNupFlag{globaldict/VWMStateFlag true "
                    "put}if\n/DoWatermark_%d 30 dict begin {\n",
                    iMacro);
                // Closes what the start text left open: end drops the private dictionary, put
                // stores the procedure in globaldict under its name, and setglobal takes the value
                // that currentglobal pushed at the beginning. Changing one text without the other
                // unbalances the operand stack.
                sBodyEnd = "} end put setglobal\n";
                sCall = Bounded("DoWatermark_%d\n", iMacro);
            }
            // Definition and call travel together in the per-page part, so this form has nothing
            // for the start of the job.
            if (bNupInStream)
                return Pack(dwFlags, sStart + sCaptured + sBodyEnd + sCall, 0, "", 0, "");
            // The drawing is defined once at the start of the job and each page carries only the
            // short call. With "DoWatermark_5" and its newline, 14 bytes, the start part begins at
            // 46.
            return Pack(dwFlags, sCall, 0, "", static_cast<DWORD>(32 + sCall.size()),
                        sStart + sCaptured + sBodyEnd);
        }
        // A bitmap is not made into a procedure: the whole capture goes into the per-page part,
        // and the start part is just a comment line. These strings are not formats, so two percent
        // signs are enough.
        const std::string sPerPage = "\n%%VLK Bitmap Watermark (Gen5)\n" + sCaptured;
        return Pack(dwFlags, sPerPage, 0, "", static_cast<DWORD>(32 + sPerPage.size()),
                    "\n%%VLK Bitmap Watermark Initialization (Gen5)\n");
    }
    if ((dwLanguageBits & 0x80) != 0)
    {
        // PCL selects the macro number with &f#Y and then acts on it with &f#X: 3 calls it, 8
        // deletes it, 0 starts its definition and 1 ends it. The captured drawing stands between 0
        // and 1, with the cursor first moved to 0,0.
        const std::string sPerPage = Bounded("\x1B&f%dY\x1B&f3X", iMacro);
        const std::string sEnd = Bounded("\x1B&f%dY\x1B&f8X", iMacro);
        const std::string sStart =
            Bounded("\x1B&f%dY\x1B&f0X\x1B*p0x0Y", iMacro) + sCaptured + "\x1B&f1X";
        // With macro 5 the call and the delete sequence are 10 bytes each, so the end part starts
        // at 42 and the start part at 52.
        return Pack(dwFlags, sPerPage, static_cast<DWORD>(32 + sPerPage.size()), sEnd,
                    static_cast<DWORD>(32 + sPerPage.size() + sEnd.size()), sStart);
    }
    if ((dwLanguageBits & 0x40) != 0)
    {
        // The page part runs the stream by this name and the start part defines it, so both must
        // be given the same string.
        const CVString sName = CVString::FromUtf8(Bounded("VlKUserStream %d", iMacro));
        PCLXLEmitter oEmitter;
        ByteBuffer perPage;
        oEmitter.xl_tag(0x61, perPage);  // PushGS
        // Origin and raster operation are set between PushGS and PopGS, so the page gets its own
        // values back. The clip is set after PopGS and therefore stays in force for what follows.
        oEmitter.xl_setpageorigin(std::int16_t{0}, std::int16_t{0}, perPage);
        if (Has(dwFlags, 0x2))
            oEmitter.xl_setrop(204, perPage);
        oEmitter.xl_execstream(sName, perPage);
        oEmitter.xl_tag(0x60, perPage);  // PopGS
        oEmitter.xl_setcliptopage(perPage);
        const std::string sHeader = Bounded(") HP-PCL XL;%s;%s;Comment Velkor watermark stream\n",
                                            ProductValue(poProductData, 21, "2").c_str(),
                                            ProductValue(poProductData, 20, "0").c_str());
        // Counts the header line and the capture together. Exactly this many bytes must follow the
        // embedded data header, or the printer would take the next operator from the wrong place.
        const DWORD cbStream = static_cast<DWORD>(sCaptured.size() + sHeader.size());
        ByteBuffer start;
        oEmitter.xl_beginstream(sName, start);
        oEmitter.xl_readstream(cbStream, start);
        oEmitter.xl_embeddeddata_hdr(cbStream, start);
        oEmitter.xlputstring(CVString::FromUtf8(sHeader), start);
        start.insert(start.end(), sCaptured.begin(), sCaptured.end());
        oEmitter.xl_tag(0x5D, start);  // EndStream
        const std::string sPerPage(perPage.begin(), perPage.end());
        // The end part is empty and shares its offset with the start part, which follows directly.
        const DWORD dwAfter = static_cast<DWORD>(32 + sPerPage.size());
        return Pack(dwFlags, sPerPage, dwAfter, "", dwAfter,
                    std::string(start.begin(), start.end()));
    }
    return nullptr;
}

}  // namespace

// Only the pointer is kept, so the source must outlive its use here; passing null takes it away
// again.
void IWatermarkFormsSource::SetSource(IWatermarkFormsSource* poSource)
{
    Source() = poSource;
}

IWatermarkFormsSource* IWatermarkFormsSource::GetSource()
{
    return Source();
}

// Builds a fixed record in the same layout as Pack: 32 header bytes, a per-page part of 15 bytes
// at 32 and a start-of-job part of 17 bytes at 47, together 64. There is no end-of-job part. A
// change to either text means changing its length, the second offset and the total.
std::vector<BYTE> MakeWatermarkMarkerRecord()
{
    std::vector<BYTE> v(64, 0);
    Put32(v, 0, 64);
    Put32(v, 4, 32);
    Put32(v, 8, 32);
    Put32(v, 12, 15);
    Put32(v, 16, 0);
    Put32(v, 20, 0);
    Put32(v, 24, 47);
    Put32(v, 28, 17);
    std::memcpy(v.data() + 32, "EnDVlKWaTeRmArK", 15);
    std::memcpy(v.data() + 47, "BeGiNVlKWaTeRmArK", 17);
    return v;
}

// Returns a record that the caller must hand to Gen5vGenerateWmPDLCleanup, or null for unusable
// arguments, a printer, device context or temporary file that cannot be opened, or an empty
// capture. The device context passed in is not used; the drawing gets one of its own.
PDLMACRO* Gen5vGenerateWmPDL(HDC, const DEVMODEW* pDevMode, const WCHAR* pszPrinter,
                             const WCHAR* pszStore, int iId, int iScale, DWORD dwFlags,
                             DWORD dwLanguageBits, SIZE oHalftone, ByteBuffer& thresholds,
                             ByteBuffer& tones, ProductData* poProductData, int iLast)
{
    if (iId <= 0 || pDevMode == nullptr || pszPrinter == nullptr || pszStore == nullptr)
        return nullptr;
    // The whole DEVMODE, public and private parts; never less than the
    // public record this code reads.
    const std::size_t cbDevMode = std::max<std::size_t>(
        sizeof(DEVMODEW), static_cast<std::size_t>(pDevMode->dmSize) + pDevMode->dmDriverExtra);
    // Orientation, scale and paper size are changed below, and working on a copy keeps those
    // changes out of the caller's DEVMODE.
    std::vector<BYTE> vbDevMode(cbDevMode, 0);
    std::memcpy(vbDevMode.data(), pDevMode,
                std::min<std::size_t>(cbDevMode, static_cast<std::size_t>(pDevMode->dmSize) +
                                                     pDevMode->dmDriverExtra));
    if (pDevMode->dmSize + pDevMode->dmDriverExtra < sizeof(DEVMODEW))
        std::memcpy(vbDevMode.data(), pDevMode, sizeof(DEVMODEW));
    auto* pCopy = reinterpret_cast<DEVMODEW*>(vbDevMode.data());

    LONG lWidth = 0, lLength = 0;
    // Both sizes must be given, in tenths of a millimetre; with only one of them set, the size
    // comes from the forms or the default.
    if (Has(pCopy->dmFields, DM_PAPERWIDTH) && Has(pCopy->dmFields, DM_PAPERLENGTH))
    {
        lWidth = pCopy->dmPaperWidth;
        lLength = pCopy->dmPaperLength;
    }
    else
    {
        // Without a source the list stays empty, and both searches fall through to the default
        // paper.
        std::vector<WatermarkFormRecord> vForms;
        if (Source() != nullptr)
            vForms = Source()->GetForms(pszPrinter, pCopy);
        const WatermarkFormRecord* poMatch = nullptr;
        for (const WatermarkFormRecord& oForm : vForms)
        {
            // The paper code is tried over the whole list before any name is compared, and the
            // first match wins.
            if (oForm.wPaperCode == static_cast<WORD>(pCopy->dmPaperSize))
            {
                poMatch = &oForm;
                break;
            }
        }
        if (poMatch == nullptr)
        {
            // The name may fill all 32 characters with no terminator, so the search for its end is
            // bounded.
            const std::u16string_view sFormName(
                pCopy->dmFormName,
                std::find(pCopy->dmFormName, pCopy->dmFormName + 32, u'\0') - pCopy->dmFormName);
            for (const WatermarkFormRecord& oForm : vForms)
            {
                if (oForm.sName == sFormName)
                {
                    poMatch = &oForm;
                    break;
                }
            }
        }
        if (poMatch != nullptr)
        {
            lWidth = poMatch->lWidth;
            lLength = poMatch->lHeight;
        }
        else if (WatermarkEnvironment::UseEnglishPaperSizes())
        {
            // Letter, 215.9 x 279.4 mm; the other branch is A4, 210 x 297 mm.
            lWidth = 2159;
            lLength = 2794;
        }
        else
        {
            lWidth = 2100;
            lLength = 2970;
        }
    }
    // The same bit selects the DoLanFaxWatermark wrapper in BuildRecord. Such a drawing is made in
    // portrait at full scale, whatever the job asked for.
    if (Has(dwFlags, 0x4000))
    {
        pCopy->dmOrientation = 1;
        pCopy->dmScale = 100;
        pCopy->dmFields |= DM_ORIENTATION | DM_SCALE;
    }
    // The size is written back with its field bits even when it came from a form or the default,
    // so the device context and the drawing work from the same explicit paper size.
    pCopy->dmPaperWidth = static_cast<std::int16_t>(lWidth);
    pCopy->dmPaperLength = static_cast<std::int16_t>(lLength);
    pCopy->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;

    Printer oPrinter;  // owns the handle and closes it when the capture ends
    HANDLE hPrinter = WatermarkEnvironment::OpenPrinterHandle(oPrinter, pszPrinter);
    if (hPrinter == nullptr || hPrinter == INVALID_HANDLE_VALUE)
        return nullptr;
    const CVString sDriver = WatermarkEnvironment::GetDriverName(pszPrinter);
    // Tried with the driver's name first; if that is unknown or fails, a second attempt gives the
    // printer name alone.
    HDC hdc =
        sDriver.IsEmpty() ? nullptr : platform::CreateDCW(sDriver, pszPrinter, nullptr, pCopy);
    if (hdc == nullptr)
        hdc = platform::CreateDCW(nullptr, pszPrinter, nullptr, pCopy);
    if (hdc == nullptr)
        return nullptr;
    const BYTE abJobData[15] = {11, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    platform::ExtEscape(hdc, s_iJobDataEscape, 15, abJobData, 0, nullptr);
    // The marker record is sent for the other languages and left out for bit 0x200, the PostScript
    // branch of BuildRecord.
    if ((dwLanguageBits & 0x200) == 0)
    {
        const std::vector<BYTE> vbMarker = MakeWatermarkMarkerRecord();
        platform::ExtEscape(hdc, s_iPdlMacroEscape, 64, vbMarker.data(), 0, nullptr);
    }

    const CVString sTemporary = WatermarkEnvironment::GetTempFileNameW(u"VWM");
    HANDLE hFile = sTemporary.IsEmpty()
                       ? INVALID_HANDLE_VALUE
                       : platform::CreateFileHandle(
                             sTemporary.GetView(), platform::GENERIC_READ | platform::GENERIC_WRITE,
                             platform::CREATE_ALWAYS);
    // A name may have been handed out although the file could not be opened, so the path is
    // deleted as well as the device context.
    if (hFile == INVALID_HANDLE_VALUE)
    {
        if (!sTemporary.IsEmpty())
            platform::DeleteFile(sTemporary.GetView());
        platform::DeleteDC(hdc);
        return nullptr;
    }
    const auto llNow = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // FILETIME counts steps of 100 ns from 1601, so microseconds are multiplied by 10 and the
    // distance to 1970 is added. One second after 1970 gives 10000000 + 116444736000000000 =
    // 116444736010000000, which is then split into low and high halves.
    const std::uint64_t ullNow = static_cast<std::uint64_t>(llNow) * 10 + 116444736000000000ull;
    const FILETIME oNow{static_cast<DWORD>(ullNow), static_cast<DWORD>(ullNow >> 32)};
    // The drawing closes the file, whether it drew or not.
    vWmDraw(hPrinter, hdc, iId, dwFlags, oNow, pCopy, iScale, pszStore, hFile, dwLanguageBits,
            oHalftone, thresholds, tones, iLast);
    platform::DeleteDC(hdc);

    // Opens the temporary file again by name, so it has to run after the drawing has closed it and
    // before it is deleted.
    PDLMACRO* pMacro = BuildRecord(std::u16string(sTemporary.GetView()), pszStore, iId, dwFlags,
                                   dwLanguageBits, poProductData);
    // Done whether or not a record was built, so a failed capture leaves no file behind.
    platform::DeleteFile(sTemporary.GetView());
    if (pMacro != nullptr)
        pMacro->dwFlags = dwFlags;
    return pMacro;
}

// Null is accepted, as free ignores it. The null result lets a caller write p =
// Gen5vGenerateWmPDLCleanup(p) and keep no stale pointer.
PDLMACRO* Gen5vGenerateWmPDLCleanup(PDLMACRO* pMacro)
{
    std::free(pMacro);
    return nullptr;
}
