// The fax cover sheet: printed as a one-page job of its own through the
// printer's driver to a file, and the page cut out of that file's
// PostScript, PCL 5 or PCL XL stream and joined with the fax watermark.
#include "complugins/appfeatures/applicationfeatureservices.h"
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "environment/printer.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/gdi/gdi.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

using namespace lanfax;

namespace
{

// The values down to kTypeText are compared with numbers from the job settings and cover sheet
// records, or with the watermark type worked out in CreateCoverSheet, so they must stay equal to
// what those records hold.
constexpr int kCoverSheetOn = 8211;
constexpr int kSenderHidden = 8371;
constexpr int kRecipientsHidden = 8361;
constexpr int kRecipientsCustom = 8362;
constexpr int kDrawBackground = 7170;
constexpr int kTypeText = 7202;
// Bits of m_ullDriverCapability. They are tested in the order PostScript, PCL 5, PCL XL and the
// first one set wins, so a driver with 0x280 is handled as PostScript.
constexpr std::uint64_t kCapPostScript = 0x200;
constexpr std::uint64_t kCapPcl5 = 0x80;
constexpr std::uint64_t kCapPclXl = 0x40;
constexpr std::int32_t kItemNotFax = 11;
/// The cover sheet's printer handle: READ_CONTROL | PRINTER_ACCESS_USE.
constexpr DWORD kSheetPrinterAccess = 0x20008;
/// Windows' custom paper number, and the page-size types whose paper number
/// also keeps the size (named custom and transient sizes).
constexpr short kCustomPaper = 256;
constexpr std::int32_t kNamedCustomSize = 25003;
constexpr std::int32_t kTransientSize = 25007;

/// The cover sheet's paper: the Windows paper of the size that the services
/// find for the record's width and length (tenths of a millimetre), else the
/// custom paper of that size.
void SetCoverSheetPaper(DEVMODEW& o, std::uint32_t uiWidth, std::uint32_t uiLength,
                        ApplicationFeatureServices* poServices)
{
    // The DEVMODE members are 16-bit signed, so a larger size is held at 32767 instead of turning
    // negative; 40000 becomes 32767.
    const auto lWidth = static_cast<LONG>(std::min<std::uint32_t>(uiWidth, 32767));
    const auto lLength = static_cast<LONG>(std::min<std::uint32_t>(uiLength, 32767));
    o.dmPaperWidth = static_cast<short>(lWidth);
    o.dmPaperLength = static_cast<short>(lLength);
    if (poServices != nullptr)
    {
        const std::vector<DevmodePageSize> vo =
            poServices->GetPageSizesByDimensions(lWidth, lLength, true, false);
        // Only the first size found is considered. A paper number of zero or one from the custom
        // range does not name a standard paper, so it falls through to the custom paper below.
        if (!vo.empty() && vo.front().wMsPaperNumber != 0 &&
            !poServices->IsCustomMsPaperId(vo.front().wMsPaperNumber))
        {
            o.dmPaperSize = static_cast<short>(vo.front().wMsPaperNumber);
            // dmFields decides which members a driver reads. The form name is dropped so that it
            // cannot compete with the paper number, and width and length are dropped because, when
            // flagged, they override that number.
            o.dmFields =
                (o.dmFields & ~(DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH)) | DM_PAPERSIZE;
            if (vo.front().iPageSizeType == kNamedCustomSize ||
                vo.front().iPageSizeType == kTransientSize)
                o.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
            return;
        }
    }
    // The number is stored but its flag is cleared, so the flagged width and length describe the
    // sheet.
    o.dmPaperSize = kCustomPaper;
    o.dmFields = (o.dmFields & ~(DM_FORMNAME | DM_PAPERSIZE)) | DM_PAPERWIDTH | DM_PAPERLENGTH;
}
// Text resource ids, loaded through TextResourceLoader in LayOutCoverSheet.
constexpr int kTextSenderTitle = 3470;
constexpr int kTextVoiceLabel = 2632;
constexpr int kTextFaxLabel = 1366;
constexpr int kTextRecipientsTitle = 619;
constexpr int kTextNotesTitle = 3476;

// Copies the characters without a terminating zero. That matters for search patterns, since
// FindByteSequence takes a zero byte in a pattern as a wildcard.
std::vector<BYTE> Bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

// The source must not lie inside vb, because growing the vector may move its storage.
void Append(std::vector<BYTE>& vb, const BYTE* pb, std::size_t cb)
{
    vb.insert(vb.end(), pb, pb + cb);
}

/// Part `i` (0 first, 1 second, 2 third) of a watermark macro, or nothing
/// when it lies outside the block.
void AppendPart(std::vector<BYTE>& vb, const PDLMACRO* po, int i)
{
    if (po == nullptr)
        return;
    // The index does not follow the order of a job: 0 is the per-page part, 1 the end of the job
    // and 2 its start. Callers therefore ask for 2, 0, 1 to get the parts in printing order. The
    // index itself is not checked.
    const DWORD adwOffset[3] = {po->dwPerPageOffset, po->dwEndOfJobOffset, po->dwStartOfJobOffset};
    const DWORD adwLength[3] = {po->dwPerPageLength, po->dwEndOfJobLength, po->dwStartOfJobLength};
    const DWORD dwOffset = adwOffset[i];
    const DWORD dwLength = adwLength[i];
    // The length is compared with what remains after the offset, because adding the two could wrap
    // around. With a size of 100, an offset of 90 and a length of 20, 20 is more than the 10 left
    // and nothing is added. Offsets count from the start of the PDLMACRO itself.
    if (dwOffset > po->dwSize || dwLength > po->dwSize - dwOffset)
        return;
    Append(vb, reinterpret_cast<const BYTE*>(po) + dwOffset, dwLength);
}

/// The cover sheet's temporary file: made exclusively, readable by the user
/// alone, in the user's own temporary folder, never through a link; removed
/// when the scope ends.
class TemporaryFile
{
public:
    TemporaryFile()
    {
        const std::u16string sFolder = platform::GetTempPath();
        // Cuts off the last character, the backslash that a Windows temporary path ends with, and
        // creates the folder so that the file below has a place to go.
        platform::CreateDirectoryTree(sFolder.substr(0, sFolder.size() - 1));
        // Tries up to eight names. If none can be created the path stays empty, which is how the
        // caller learns of the failure.
        for (int iTry = 0; iTry < 8 && m_sPath.empty(); ++iTry)
        {
            const CVString sName = OperatingSystem::GetTempFileNameW(
                CVString(std::u16string_view(sFolder)), CVString(u"VLF"), 0);
            platform::File oFile;
            // CREATE_NEW fails when the name is already taken, so an existing file is never
            // reused; the loop moves on to another name.
            if (platform::File::OpenNoFollow(sName.GetView(), platform::GENERIC_WRITE,
                                             platform::CREATE_NEW, oFile) != ERROR_SUCCESS)
                continue;
            oFile.Close();
            // The path is stored only once the file has been created here, so the destructor
            // deletes nothing that this object did not make.
            m_sPath = std::u16string(sName.GetView());
            std::filesystem::path oReal;
            std::error_code oError;
            if (platform::MapWindowsPath(m_sPath, oReal))
                std::filesystem::permissions(
                    oReal, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                    std::filesystem::perm_options::replace, oError);
        }
    }
    ~TemporaryFile()
    {
        if (!m_sPath.empty())
            platform::DeleteFile(m_sPath);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::u16string& Path() const { return m_sPath; }

private:
    std::u16string m_sPath;
};

/// The whole file; empty when it cannot be read.
std::vector<BYTE> ReadWhole(const CVString& sPath)
{
    std::vector<BYTE> vb;
    platform::File oFile;
    if (platform::File::OpenNoFollow(sPath.GetView(), platform::GENERIC_READ,
                                     platform::OPEN_EXISTING, oFile) != ERROR_SUCCESS)
        return vb;
    BYTE ab[65536];
    DWORD cbRead = 0;
    // A successful read of zero bytes is the end of the file. A failed read ends the loop as well,
    // and the blocks read before it are kept.
    while (oFile.Read(ab, sizeof ab, cbRead) == ERROR_SUCCESS && cbRead > 0)
        Append(vb, ab, cbRead);
    return vb;
}

/// Lines of `s` that fit `iWidth` in the selected font: broken at line
/// breaks and, between words, where the next word would not fit.
std::vector<std::u16string> WrapLines(HDC hdc, std::u16string_view s, int iWidth)
{
    std::vector<std::u16string> vs;
    std::size_t iStart = 0;
    // The comparison includes the end of the text, so an empty text yields one empty line and a
    // text ending in a line break yields an empty last line. LayOutCoverSheet counts these lines
    // when it works out heights.
    while (iStart <= s.size())
    {
        std::size_t iEnd = s.find(u'\n', iStart);
        if (iEnd == std::u16string_view::npos)
            iEnd = s.size();
        std::u16string_view sPara = s.substr(iStart, iEnd - iStart);
        // Lets texts with CR LF line breaks wrap the same way as texts with LF alone.
        if (!sPara.empty() && sPara.back() == u'\r')
            sPara.remove_suffix(1);
        std::u16string sLine;
        std::size_t i = 0;
        while (i < sPara.size())
        {
            // Words are separated by single spaces. A second space in a row gives an empty word,
            // which keeps the gap inside a line, while spaces at the start of a paragraph
            // disappear.
            std::size_t j = sPara.find(u' ', i);
            if (j == std::u16string_view::npos)
                j = sPara.size();
            const std::u16string sWord(sPara.substr(i, j - i));
            std::u16string sTry = sLine;
            if (!sTry.empty())
                sTry += u' ';
            sTry += sWord;
            SIZE oSize{0, 0};
            platform::GetTextExtentPoint32W(hdc, sTry.c_str(), static_cast<int>(sTry.size()),
                                            &oSize);
            // Example with a width of 100: words of 60 and 30 with a space of 5 make 95 and stay
            // together; a further word of 20 would make 120 and starts the next line. A word that
            // is too wide on its own is not split but gets a line to itself, as sLine is empty
            // then.
            if (oSize.cx > iWidth && !sLine.empty())
            {
                vs.push_back(sLine);
                sLine = sWord;
            }
            else
                sLine = sTry;
            i = j + 1;
        }
        // The rest of the paragraph is added even when empty, so blank lines in a note keep their
        // height on the page.
        vs.push_back(sLine);
        iStart = iEnd + 1;
    }
    return vs;
}

// Measures the font selected at the moment, so the right one must be selected first. The external
// leading is the gap the font asks for between two rows.
int LineHeight(HDC hdc)
{
    TEXTMETRICW oMetrics{};
    platform::GetTextMetricsW(hdc, &oMetrics);
    return oMetrics.tmHeight + oMetrics.tmExternalLeading;
}

// Distance from the top of a row to its baseline in the selected font. It turns the top edge of a
// layout rectangle into the baseline that path drawing needs.
int Ascent(HDC hdc)
{
    TEXTMETRICW oMetrics{};
    platform::GetTextMetricsW(hdc, &oMetrics);
    return oMetrics.tmAscent;
}

/// The fonts of the cover sheet, selected in turn.
class CoverSheetFonts
{
public:
    // Creates both weights, measures a line of each and leaves the regular font selected. The
    // context must outlive this object, because the destructor still selects into it.
    CoverSheetFonts(HDC hdc, int iDpi) : m_hdc(hdc)
    {
        LOGFONTW oFont{};
        // Ten points in device pixels, rounded to the nearest: at 300 dpi, 3036 / 72 gives 42 for
        // an exact 41.67. The minus sign asks GDI for this as the character height, not the cell
        // height.
        oFont.lfHeight = -((10 * iDpi + 36) / 72);
        std::u16string_view sFace(u"Arial");
        // The structure starts zeroed, so the copied name is terminated without further work.
        std::copy(sFace.begin(), sFace.end(), oFont.lfFaceName);
        oFont.lfWeight = 400;
        m_hRegular = platform::CreateFontIndirectW(&oFont);
        oFont.lfWeight = 700;
        m_hBold = platform::CreateFontIndirectW(&oFont);
        m_hOld = platform::SelectObject(hdc, m_hRegular);
        m_iRegular = LineHeight(hdc);
        platform::SelectObject(hdc, m_hBold);
        m_iBold = LineHeight(hdc);
        platform::SelectObject(hdc, m_hRegular);
    }
    ~CoverSheetFonts()
    {
        // The earlier font goes back first, since GDI does not delete an object that is still
        // selected into a context.
        platform::SelectObject(m_hdc, m_hOld);
        platform::DeleteObject(m_hRegular);
        platform::DeleteObject(m_hBold);
    }
    CoverSheetFonts(const CoverSheetFonts&) = delete;
    CoverSheetFonts& operator=(const CoverSheetFonts&) = delete;
    void Regular() { platform::SelectObject(m_hdc, m_hRegular); }
    void Bold() { platform::SelectObject(m_hdc, m_hBold); }
    int RegularLine() const { return m_iRegular; }
    int BoldLine() const { return m_iBold; }
    // Both fonts must exist. LayOutCoverSheet checks this and returns a layout without texts when
    // one could not be created.
    bool Usable() const { return m_hRegular != nullptr && m_hBold != nullptr; }

private:
    HDC m_hdc;
    HGDIOBJ m_hRegular = nullptr;
    HGDIOBJ m_hBold = nullptr;
    HGDIOBJ m_hOld = nullptr;
    int m_iRegular = 0;
    int m_iBold = 0;
};

/// Pass-through of printer-language bytes to a context, in blocks.
class PassThroughWriter
{
public:
    explicit PassThroughWriter(HDC hdc) : m_hdc(hdc) {}
    // Sends what is still buffered, so the context must still be open when the writer goes out of
    // scope.
    ~PassThroughWriter() { Flush(); }
    PassThroughWriter(const PassThroughWriter&) = delete;
    PassThroughWriter& operator=(const PassThroughWriter&) = delete;
    void Send(std::string_view s) { Send(reinterpret_cast<const BYTE*>(s.data()), s.size()); }
    void Send(const BYTE* pb, std::size_t cb)
    {
        // Bytes are gathered until a full block is there and then everything buffered goes out.
        // Small pieces thus keep their order without an escape call for each one.
        m_vb.insert(m_vb.end(), pb, pb + cb);
        if (m_vb.size() >= kBlock)
            Flush();
    }
    void Flush()
    {
        std::size_t i = 0;
        while (i < m_vb.size())
        {
            const std::size_t cb = std::min<std::size_t>(kBlock, m_vb.size() - i);
            // A PASSTHROUGH buffer begins with a 16-bit byte count, low byte first, followed by
            // the data. Sending 5000 bytes makes two blocks: 4096 with the prefix 00 10 and 904
            // with the prefix 88 03.
            std::vector<BYTE> vb(cb + 2);
            vb[0] = static_cast<BYTE>(cb & 0xFF);
            vb[1] = static_cast<BYTE>(cb >> 8);
            std::memcpy(vb.data() + 2, m_vb.data() + i, cb);
            platform::ExtEscape(m_hdc, platform::PASSTHROUGH, static_cast<int>(vb.size()),
                                vb.data(), 0, nullptr);
            i += cb;
        }
        m_vb.clear();
    }

private:
    static constexpr std::size_t kBlock = 4096;
    HDC m_hdc;
    std::vector<BYTE> m_vb;
};

std::string Format(const char* pszFormat, int a, int b)
{
    // Large enough for the path formats used here: two numbers of up to 11 characters each plus an
    // operator. Longer output would be cut off, not overrun the buffer.
    char ach[64];
    std::snprintf(ach, sizeof ach, pszFormat, a, b);
    return ach;
}

}  // namespace

// Returns the index of the first match at or after iStart or, going backwards, of the last match
// at or before it, and -1 when there is none. A zero byte in the pattern matches any byte, so a
// pattern cannot insist on a zero.
int LanFaxVerticalFeature::FindByteSequence(const std::vector<BYTE>& vbHaystack,
                                            const std::vector<BYTE>& vbPattern, int iStart,
                                            bool fBackwards)
{
    const int n = static_cast<int>(vbHaystack.size());
    const int m = static_cast<int>(vbPattern.size());
    // With a pattern longer than the data, n - m would be negative; an empty pattern would match
    // everywhere.
    if (m == 0 || m > n || iStart < 0)
        return -1;
    const auto Matches = [&](int i)
    {
        for (int k = 0; k < m; ++k)
            if (vbPattern[static_cast<std::size_t>(k)] != 0 &&
                vbPattern[static_cast<std::size_t>(k)] !=
                    vbHaystack[static_cast<std::size_t>(i) + static_cast<std::size_t>(k)])
                return false;
        return true;
    };
    if (fBackwards)
    {
        // Callers may simply pass the last index of the data. With 100 bytes, a pattern of 10 and
        // a start of 99, the search begins at 90, the last place where the pattern fits.
        for (int i = std::min(iStart, n - m); i >= 0; --i)
            if (Matches(i))
                return i;
        return -1;
    }
    for (int i = iStart; i <= n - m; ++i)
        if (Matches(i))
            return i;
    return -1;
}

// Finds the page between a start and an end marker that depend on the printer language, then joins
// it with the watermark macro in the order the draw mode asks for. The result goes into
// m_vbCoverSheetData, which stays empty when the file is empty or a marker is missing. A null
// macro just adds nothing.
HRESULT LanFaxVerticalFeature::BuildCoverSheetPages(const PDLMACRO* poMacro, const CVString& sFile,
                                                    int iDrawMode)
{
    m_vbCoverSheetData.clear();
    const std::vector<BYTE> vb = ReadWhole(sFile);
    if (vb.empty())
        return E_FAIL;
    const int iLast = static_cast<int>(vb.size()) - 1;
    int iBegin = -1;
    int iEnd = -1;
    const bool fPostScript = (m_ullDriverCapability & kCapPostScript) != 0;
    if (fPostScript)
    {
        // The page begins right behind the first start marker. The end marker is the line that
        // DrawCoverSheetPostScript sends last, looked for from the end of the file; it is left out
        // of the page.
        const std::vector<BYTE> vbStart = Bytes("%%BeginProlog");
        iBegin = FindByteSequence(vb, vbStart, 0, false);
        if (iBegin >= 0)
            iBegin += static_cast<int>(vbStart.size());
        iEnd = FindByteSequence(vb, Bytes("%%EnDVlKLaNfAx\r"), iLast, true);
    }
    else if ((m_ullDriverCapability & kCapPcl5) != 0)
    {
        // The line may end in LF or CR. The LF form is looked for through the whole file before
        // the CR form is tried.
        for (const char* psz : {"@PJL ENTER LANGUAGE=PCL\n", "@PJL ENTER LANGUAGE=PCL\r"})
        {
            const std::vector<BYTE> vbStart = Bytes(psz);
            iBegin = FindByteSequence(vb, vbStart, 0, false);
            if (iBegin >= 0)
            {
                iBegin += static_cast<int>(vbStart.size());
                break;
            }
        }
        // The page runs to its last form feed, which it keeps, else to the
        // job's end.
        iEnd = FindByteSequence(vb, {0x0C}, iLast, true);
        // A form feed in front of the page start does not count as the page's end. When it does
        // count, the index moves one on because iEnd is exclusive and the feed belongs to the
        // page.
        if (iEnd >= 0 && iEnd >= iBegin)
            ++iEnd;
        else
        {
            iEnd = FindByteSequence(vb, Bytes("\x1b%-12345X@PJL EOJ\n\x1b%-12345X"), iLast, true);
            if (iEnd < 0)
                iEnd =
                    FindByteSequence(vb, Bytes("\x1b%-12345X@PJL EOJ\r\x1b%-12345X"), iLast, true);
        }
    }
    else if ((m_ullDriverCapability & kCapPclXl) != 0)
    {
        // The zeros at index 2 and 6, and the one in the end pattern, are wildcards for
        // FindByteSequence, so the values at those places may differ from job to job.
        const std::vector<BYTE> vbStart = {0x41, 0xC0, 0x00, 0xF8, 0x88,
                                           0xC0, 0x00, 0xF8, 0x82, 0x48};
        iBegin = FindByteSequence(vb, vbStart, 0, false);
        if (iBegin >= 0)
            iBegin += static_cast<int>(vbStart.size());
        iEnd = FindByteSequence(vb, {0x49, 0x42, 0x00, 0x25, 0x2D, 0x31, 0x32, 0x33, 0x34, 0x35},
                                iLast, true);
    }
    // The first test also covers a driver with none of the three capability bits. The second
    // covers a missing end marker, as -1 is below any valid start.
    if (iBegin < 0 || iEnd < iBegin)
        return E_FAIL;
    const BYTE* pbPage = vb.data() + iBegin;
    const auto cbPage = static_cast<std::size_t>(iEnd - iBegin);
    std::vector<BYTE>& vbOut = m_vbCoverSheetData;
    if (iDrawMode == kDrawBackground)
    {
        // As a background the watermark has to come before the page so that the text is painted
        // over it. Only a text watermark adds its start and end parts here; the per-page part is
        // not added in this mode, since the PostScript drawing has already put it into the page.
        if (m_iCoverSheetWatermarkType == kTypeText)
        {
            AppendPart(vbOut, poMacro, 2);
            AppendPart(vbOut, poMacro, 1);
        }
        Append(vbOut, pbPage, cbPage);
    }
    else
    {
        // In the other modes the page comes first and the complete macro follows in printing
        // order, so the watermark lies on top.
        Append(vbOut, pbPage, cbPage);
        AppendPart(vbOut, poMacro, 2);
        AppendPart(vbOut, poMacro, 0);
        AppendPart(vbOut, poMacro, 1);
    }
    // The end marker is sent before the driver ends the page, so the cut-out part does not reach
    // the driver's own page output and needs this operator to print.
    if (fPostScript)
    {
        const std::vector<BYTE> vbShowPage = Bytes("showpage\r");
        Append(vbOut, vbShowPage.data(), vbShowPage.size());
    }
    return S_OK;
}

// Works out all text rows and their rectangles in device pixels without drawing anything; both
// drawing methods use the result. The context serves only to measure fonts, so it must be the one
// that is drawn on later. fPostScript changes only how the recipients are joined.
CoverSheetLayout LanFaxVerticalFeature::LayOutCoverSheet(HDC hdc, int iDpi, bool fPostScript)
{
    CoverSheetLayout o;
    const auto Inches = [](std::uint32_t uiTenthsMm)
    {
        // Two decimals of an inch.
        return static_cast<double>(static_cast<int>(uiTenthsMm / 254.0 * 100.0)) / 100.0;
    };
    // The inches are cut, not rounded, to two decimals: 2100 tenths of a millimetre are 8.267
    // inches and count as 8.26. A length of 2794 is exactly 11 inches, or 6600 pixels at 600 dpi.
    o.iWidth = static_cast<int>(Inches(GetUint32(m_abCoverSheet, coversheet::kWidth)) * iDpi);
    o.iHeight = static_cast<int>(Inches(GetUint32(m_abCoverSheet, coversheet::kLength)) * iDpi);
    // The left margin is a quarter of an inch, the top half an inch and the bottom three quarters.
    // At 300 dpi that is 75, 150 and 225 pixels, and a sheet 2550 wide has its right text edge at
    // 2325.
    const int L = iDpi / 4;
    const int T = iDpi / 2;
    const int B = iDpi * 3 / 4;
    const int iRight = o.iWidth - 3 * L;
    CoverSheetFonts oFonts(hdc, iDpi);
    if (!oFonts.Usable())
        return o;
    const int n = oFonts.RegularLine();
    const int b = oFonts.BoldLine();
    const auto Text = [](int i)
    { return TextResourceLoader::LoadStringW(static_cast<std::uint64_t>(i)); };
    const auto Add = [&o](bool fBold, int iTop, int iBottom, const std::u16string& s, int iLeft,
                          int iRightEdge) {
        // The rectangle is put together from arguments in another order: Add takes top and bottom
        // first, then the text, then left and right.
        o.voTexts.push_back({fBold, RECT{iLeft, iTop, iRightEdge, iBottom}, s});
    };
    int y = T;
    // 1. The sender.
    if (GetUint32(m_abJobSettings, settings::kSenderInfo) !=
        static_cast<std::uint32_t>(kSenderHidden))
    {
        Add(true, y, y + b, std::u16string(Text(kTextSenderTitle).GetView()), L, iRight);
        y += b;
        const auto Field = [&](std::size_t iOffset, std::size_t cChars, int iLabel)
        {
            const CVString s = GetText(m_abCoverSheet, iOffset, cChars);
            // An empty field takes up no row, so the fields after it move up and leave no gap.
            if (s.IsEmpty())
                return;
            // Label 0 means that the value stands alone, as for the name; otherwise the row reads
            // "label: value".
            const CVString sLine =
                iLabel == 0 ? s
                            : CVString::Format(u"%s: %s", Text(iLabel).GetString(), s.GetString());
            Add(false, y, y + n, std::u16string(sLine.GetView()), L, iRight);
            y += n;
        };
        Field(coversheet::kName, coversheet::kNameChars, 0);
        Field(coversheet::kOrganisation, coversheet::kOrganisationChars, 0);
        Field(coversheet::kEmail, coversheet::kEmailChars, 0);
        Field(coversheet::kVoiceNumber, coversheet::kVoiceNumberChars, kTextVoiceLabel);
        Field(coversheet::kFaxNumber, coversheet::kFaxNumberChars, kTextFaxLabel);
        y += n;
    }
    // The lower end of the sender block including its blank line, or simply the top margin when
    // the sender is hidden. The note height below is measured from here.
    const int ySender = y;
    // 2. The recipients' text, measured.
    const std::uint32_t uiRecipients = GetUint32(m_abJobSettings, settings::kRecipientInfo);
    const bool fRecipients = uiRecipients != static_cast<std::uint32_t>(kRecipientsHidden);
    std::u16string sRecipients;
    if (uiRecipients == static_cast<std::uint32_t>(kRecipientsCustom))
        sRecipients = std::u16string(
            GetText(m_abCoverSheet, coversheet::kRecipientText, coversheet::kRecipientTextChars)
                .GetView());
    else
    {
        for (const FAX_RECIPIENT& r : m_voRecipients)
        {
            const CVString sName =
                GetText(reinterpret_cast<const BYTE*>(r.name), sizeof r.name, 0, std::size(r.name));
            // For PostScript the names run on in one paragraph that wraps at the page width, "A;
            // B". For GDI each name has its own line and the last one is closed as well, "A;" and
            // then "B;".
            if (!sRecipients.empty())
                sRecipients += fPostScript ? u"; " : u";\n";
            sRecipients += sName.GetView();
        }
        if (!fPostScript && !sRecipients.empty())
            sRecipients += u";";
    }
    int yRecipientsTop = y + n;
    // WrapLines measures with the selected font, and these rows are later drawn in the regular
    // one, so it has to be selected for the breaks to fit.
    oFonts.Regular();
    const std::vector<std::u16string> vsRecipients = WrapLines(hdc, sRecipients, iRight - L);
    int yRecipientsBottom = yRecipientsTop + b + static_cast<int>(vsRecipients.size()) * n;
    // Held at the bottom margin, because rows beyond it are not added further down either.
    yRecipientsBottom = std::min(yRecipientsBottom, o.iHeight - B);
    // 3. The notes, measured.
    const std::u16string sNote(m_sCoverSheetNote.GetView());
    std::vector<std::u16string> vsNote;
    // A provisional position that serves to measure the notes; step 4 replaces it in both
    // branches. Without a note, top and bottom stay equal and the height comes out as zero.
    int yNotesTop = ySender + 3 * n + b;
    int yNotesBottom = yNotesTop;
    if (!sNote.empty())
    {
        vsNote = WrapLines(hdc, sNote, iRight - L);
        yNotesBottom = std::min(yNotesTop + static_cast<int>(vsNote.size()) * n, o.iHeight - B);
    }
    // 4. Where the recipients end and the notes start.
    if (!fRecipients)
        yNotesTop = yRecipientsTop + n;
    else
    {
        Add(true, yRecipientsTop, yRecipientsTop + b,
            std::u16string(Text(kTextRecipientsTitle).GetView()), L, iRight);
        int yLine = yRecipientsTop + b;
        for (const std::u16string& s : vsRecipients)
        {
            // A row is added only if it fits completely above the bottom margin; the remaining
            // recipients are left out.
            if (yLine + n > o.iHeight - B)
                break;
            Add(false, yLine, yLine + n, s, L, iRight);
            yLine += n;
        }
        const int iNotesHeight = yNotesBottom - (ySender + 3 * n + b);
        // When the space does not suffice, the notes are placed from the bottom up. With a height
        // of 3300, notes of 500, lines of 50 and a bottom margin of 225 the start is 2475; step 5
        // adds a blank line and the heading, so the text runs from 2575 to 3075, exactly the
        // margin. The maximum keeps the start from rising above the recipients' heading.
        if (o.iHeight < yRecipientsBottom + 3 * n + iNotesHeight)
            yNotesTop = std::max(yRecipientsTop, o.iHeight - iNotesHeight - b - n - B);
        else
            yNotesTop = yRecipientsBottom;
    }
    // 5. The notes.
    if (!vsNote.empty())
    {
        yNotesTop += n;
        Add(true, yNotesTop, yNotesTop + b, std::u16string(Text(kTextNotesTitle).GetView()), L,
            iRight);
        int yLine = yNotesTop + b;
        for (const std::u16string& s : vsNote)
        {
            // Notes may run into the lower margin, down to half of it, before rows are left out.
            if (yLine + n > o.iHeight - B / 2)
                break;
            Add(false, yLine, yLine + n, s, L, iRight);
            yLine += n;
        }
    }
    return o;
}

// Draws the layout with plain GDI text for the PCL drivers. The watermark macro has already been
// sent to the context by CreateCoverSheet.
void LanFaxVerticalFeature::DrawCoverSheetGdi(HDC hdc, DEVMODEW* poDevmode)
{
    // A positive print quality is a resolution in dpi; negative values are only grades such as
    // draft or high and give no number to work with, so 300 is taken.
    const int iDpi = poDevmode->dmPrintQuality > 0 ? poDevmode->dmPrintQuality : 300;
    const CoverSheetLayout o = LayOutCoverSheet(hdc, iDpi, false);
    CoverSheetFonts oFonts(hdc, iDpi);
    platform::SetMapMode(hdc, platform::MM_TEXT);
    // Keeps the text cells from painting a background over a watermark that lies beneath.
    platform::SetBkMode(hdc, platform::TRANSPARENT);
    for (const CoverSheetText& r : o.voTexts)
    {
        if (r.fBold)
            oFonts.Bold();
        else
            oFonts.Regular();
        // Working copies, since the layout is constant and the drawing call is handed a writable
        // text and rectangle.
        std::u16string s = r.sText;
        RECT oRect = r.oRect;
        // The rows are already wrapped, so each is drawn as a single line. Without DT_NOPREFIX an
        // ampersand in a name would vanish and underline the next character.
        platform::DrawTextW(hdc, s.data(), static_cast<int>(s.size()), &oRect,
                            platform::DT_LEFT | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
    }
}

// Records each character as a GDI path, reads its points back and writes them with the short
// operators that DrawCoverSheetPostScript defines at its start. The caller must have sent those
// definitions, selected the font and set baseline alignment, because y is passed as a baseline.
void LanFaxVerticalFeature::DrawTextAsPostScriptPath(HDC hdc, PassThroughSink& oSink,
                                                     std::u16string_view sText, const RECT& oRect)
{
    // The text becomes outlines: no text of the user's reaches the program
    // as a PostScript string.
    const int yBaseline = oRect.top + Ascent(hdc);
    std::string s = "vN\r";
    int x = oRect.left;
    for (char16_t c : sText)
    {
        platform::BeginPath(hdc);
        platform::TextOutW(hdc, x, yBaseline, &c, 1);
        platform::EndPath(hdc);
        // A call with size 0 returns only the number of points, which sizes the two arrays for the
        // second call.
        const int cPoints = platform::GetPath(hdc, nullptr, nullptr, 0);
        SIZE oAdvance{0, 0};
        platform::GetTextExtentPoint32W(hdc, &c, 1, &oAdvance);
        // The position moves on before characters without an outline are skipped; otherwise a
        // space would take no room and the words would run together.
        x += oAdvance.cx;
        if (cPoints <= 0)
            continue;
        std::vector<POINT> vo(static_cast<std::size_t>(cPoints));
        std::vector<BYTE> vb(static_cast<std::size_t>(cPoints));
        if (platform::GetPath(hdc, vo.data(), vb.data(), cPoints) != cPoints)
            continue;
        s += "vN";
        int cOperators = 0;
        bool fOpen = false;
        for (int i = 0; i < cPoints; ++i)
        {
            // The close flag is a bit added to the point type, so it is masked out to compare the
            // type and read separately.
            const BYTE bType = vb[static_cast<std::size_t>(i)] & ~platform::PT_CLOSEFIGURE;
            bool fClose = (vb[static_cast<std::size_t>(i)] & platform::PT_CLOSEFIGURE) != 0;
            const POINT& p = vo[static_cast<std::size_t>(i)];
            if (bType == platform::PT_MOVETO)
            {
                s += Format(" %d %d vM", p.x, p.y);
                fOpen = true;
            }
            else if (bType == platform::PT_BEZIERTO && i + 2 < cPoints)
            {
                // A curve takes three points in a row, two control points and the end point. The
                // close flag sits on the last of them, and the index skips the two extra points so
                // that they are not read as new segments.
                const POINT& p2 = vo[static_cast<std::size_t>(i) + 1];
                const POINT& p3 = vo[static_cast<std::size_t>(i) + 2];
                s += Format(" %d %d", p.x, p.y) + Format(" %d %d", p2.x, p2.y) +
                     Format(" %d %d -xc", p3.x, p3.y);
                fClose = (vb[static_cast<std::size_t>(i) + 2] & platform::PT_CLOSEFIGURE) != 0;
                i += 2;
            }
            else
                s += Format(" %d %d vL", p.x, p.y);
            if (fClose)
            {
                s += " vC\n";
                fOpen = false;
                cOperators = 0;
            }
            else if (++cOperators == 10)
            {
                s += "\n";
                cOperators = 0;
            }
        }
        // Closes a figure that GDI left open. The fill after it belongs to this character alone,
        // since each character begins with a new path.
        if (fOpen)
            s += " vC\n";
        s += "vF\n";
    }
    oSink.Send(s);
}

// Sends the whole page as PostScript through the pass-through escape, ending with the marker that
// BuildCoverSheetPages cuts at. The order matters: operator definitions, coordinate system,
// colour, background watermark, then the texts.
void LanFaxVerticalFeature::DrawCoverSheetPostScript(HDC hdc, DEVMODEW* poDevmode,
                                                     PDLMACRO* poMacro)
{
    const int r = poDevmode->dmPrintQuality > 0 ? poDevmode->dmPrintQuality : 300;
    const CoverSheetLayout o = LayOutCoverSheet(hdc, r, true);
    PassThroughWriter oWriter(hdc);
    // The sink refers to the writer, so texts and direct output share one buffer and keep their
    // order.
    PassThroughSink oSink{[&oWriter](std::string_view s) { oWriter.Send(s); }};
    // Defines the short operators that the text outlines use, so a name changed here must be
    // changed in DrawTextAsPostScriptPath too. The gsave is matched by the grestore at the end.
    oWriter.Send(
        "%%Begin LanFax Coversheet\rgsave\r/d/def load def/,/load load d\r/vV/div , d/vM/moveto "
        ", d/-x/rlineto , d/vN/newpath , d/vC/closepath , d/vL/lineto , d/-xc/curveto , d/vF/fill "
        ", d/vEO/eofill , d\r");
    char ach[256];
    // Maps device pixels, counted downwards from the top left, to points counted upwards from the
    // bottom. At 600 dpi and a height of 6600 pixels the offset is 6600 * 72 / 600 = 792, so row 0
    // lies at 792 points and row 6600 at 0.
    std::snprintf(ach, sizeof ach,
                  "/LFMatrix [72 %d vV 0 0 -72 %d vV 0 %d] d\rinitgraphics LFMatrix concat\r", r, r,
                  o.iHeight * 72 / r);
    oWriter.Send(ach);
    // Without a watermark the graphics state is reset once more. If the name is defined, the
    // dictionary that "where" leaves is popped and the matrix set again; if not, the current
    // matrix is kept across the reset and drawing is clipped to the sheet, in pixels.
    if (poMacro == nullptr)
    {
        std::snprintf(ach, sizeof ach,
                      "/Pscript_WinNT_Min where {pop initgraphics LFMatrix concat}{LFMatrix "
                      "currentmatrix initgraphics setmatrix 0 0 %u %u rectclip}ifelse\r",
                      static_cast<unsigned>(o.iWidth), static_cast<unsigned>(o.iHeight));
        oWriter.Send(ach);
    }
    // An 8 by 8 tile with every bit set, so it fills solidly. PaintType 2 means that the tile
    // carries no colour; the setcolor below supplies it together with the pattern.
    oWriter.Send(
        "\r<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8]/XStep 8/YStep 8\r"
        "/PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] ");
    oWriter.Send("{< FF FF FF FF FF FF FF FF >}");
    oWriter.Send(" imagemask}\r>>matrix makepattern /mypattern exch d\r");
    // Colour jobs need three components for black and the others a single grey value; the count
    // must match the colour space named beside it.
    if (poDevmode->dmColor == 2)
        oWriter.Send("[/Pattern /DeviceRGB] setcolorspace\r0 0 0 mypattern setcolor\r");
    else
        oWriter.Send("[/Pattern /DeviceGray] setcolorspace\r0 mypattern setcolor\r");
    // Sent before the texts so that they cover the watermark. BuildCoverSheetPages leaves this
    // part out in the same mode, so it is not printed twice.
    if (poMacro != nullptr &&
        static_cast<int>(GetUint32(m_abCoverSheet, coversheet::kDrawMode)) == kDrawBackground)
    {
        std::vector<BYTE> vbPart;
        AppendPart(vbPart, poMacro, 0);
        oWriter.Send(vbPart.data(), vbPart.size());
    }
    CoverSheetFonts oFonts(hdc, r);
    platform::SetMapMode(hdc, platform::MM_TEXT);
    // DrawTextAsPostScriptPath passes baseline positions; with GDI's default alignment the
    // characters would hang below them.
    platform::SetTextAlign(hdc, platform::TA_BASELINE);
    platform::SetBkMode(hdc, platform::TRANSPARENT);
    for (const CoverSheetText& t : o.voTexts)
    {
        if (t.fBold)
            oFonts.Bold();
        else
            oFonts.Regular();
        DrawTextAsPostScriptPath(hdc, oSink, t.sText, t.oRect);
    }
    oWriter.Send("grestore\r%%End LanFax Coversheet\r\r");
    // Must match the PostScript end pattern in BuildCoverSheetPages byte for byte, or no page is
    // found and the cover sheet fails.
    oWriter.Send("%%EnDVlKLaNfAx\r");
    oWriter.Flush();
}

// Prints the sheet to a temporary file and leaves the cut-out page in m_vbCoverSheetData. Returns
// E_NOTIMPL when the job has no cover sheet, and E_FAIL for missing sizes, a missing DEVMODE or
// any failure on the way. The caller's DEVMODE is not changed.
HRESULT LanFaxVerticalFeature::CreateCoverSheet(HDC, DEVMODEW* poDevmode,
                                                ApplicationFeatureServices* poServices, void*)
{
    m_vbCoverSheetData.clear();
    if (!m_fCoverSheetRead || GetUint32(m_abJobSettings, settings::kCoverSheet) !=
                                  static_cast<std::uint32_t>(kCoverSheetOn))
        return static_cast<HRESULT>(0x80004001);
    const std::uint32_t uiWidth = GetUint32(m_abCoverSheet, coversheet::kWidth);
    const std::uint32_t uiLength = GetUint32(m_abCoverSheet, coversheet::kLength);
    if (uiWidth == 0 || uiLength == 0 || poDevmode == nullptr)
        return E_FAIL;
    // Declared outside the try block so that the clean-up at the end reaches both after an
    // exception as well.
    HDC hdcSheet = nullptr;
    PDLMACRO* poMacro = nullptr;
    HRESULT hr = E_FAIL;
    try
    {
        // 1. The watermark's type.
        const int iId = static_cast<int>(GetUint32(m_abCoverSheet, coversheet::kWatermarkId));
        // Type 1 from the store becomes 7201, type 2 becomes 7202, which BuildCoverSheetPages
        // treats as text, and anything else, or no watermark id, stays at 7200.
        m_iCoverSheetWatermarkType = 7200;
        if (iId > 0)
        {
            const CVString sStore = GetFaxWatermarkIniPath();
            const int iType = vWmGetType(sStore.IsEmpty() ? nullptr : sStore.GetString(), iId);
            m_iCoverSheetWatermarkType = iType == 1 ? 7201 : iType == 2 ? 7202 : 7200;
        }
        // 2. The job's DEVMODE on the cover sheet's paper, upright and whole.
        const std::size_t cbDevmode =
            static_cast<std::size_t>(poDevmode->dmSize) + poDevmode->dmDriverExtra;
        // Copies the driver's private data behind the public part too, because the driver expects
        // both in one block. poSheet points into this vector, so it must not be resized
        // afterwards.
        std::vector<BYTE> vbDevmode(reinterpret_cast<const BYTE*>(poDevmode),
                                    reinterpret_cast<const BYTE*>(poDevmode) + cbDevmode);
        auto* poSheet = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
        poSheet->dmOrientation = 1;
        poSheet->dmScale = 100;
        // The bits for orientation and scale, DM_ORIENTATION and DM_SCALE; without them a driver
        // may ignore the two values set above.
        poSheet->dmFields |= 0x11;
        SetCoverSheetPaper(*poSheet, uiWidth, uiLength, poServices);
        // 3. The sheet's own printer handle, then a context of the printer's
        // own driver.
        Printer oSheetPrinter;
        platform::PRINTER_DEFAULTSW oDefaults{const_cast<WCHAR*>(u"raw"), poSheet,
                                              kSheetPrinterAccess};
        if (oSheetPrinter.TryToCreateHandle(m_sPrinterName.GetString(), &oDefaults) ==
            INVALID_HANDLE_VALUE)
            return E_FAIL;
        const HANDLE hSheetPrinter = oSheetPrinter.GetPrinterHandle();
        hdcSheet =
            platform::CreateDCW(m_sDriverName.IsEmpty() ? nullptr : m_sDriverName.GetString(),
                                m_sPrinterName.GetString(), nullptr, poSheet);
        // A second attempt without a driver name, in case the context cannot be made with the
        // stored one.
        if (hdcSheet == nullptr)
            hdcSheet = platform::CreateDCW(nullptr, m_sPrinterName.GetString(), nullptr, poSheet);
        if (hdcSheet == nullptr)
            return E_FAIL;
        // 4. Never a fax itself; its watermark.
        VirtualizedPDevJobDataMgr(hdcSheet, hSheetPrinter).SetJobDataDword(kItemNotFax, 2);
        // The macro may be null, and the steps below check for that. It is needed until the page
        // has been assembled, so it is released only at the end.
        poMacro = CreateWatermark(hdcSheet, poSheet, nullptr);
        // 5. The document, printed to a file of its own.
        const TemporaryFile oFile;
        // This return skips the common clean-up below, so the context and the macro are released
        // here.
        if (oFile.Path().empty())
        {
            platform::DeleteDC(hdcSheet);
            Gen5vGenerateWmPDLCleanup(poMacro);
            return E_FAIL;
        }
        platform::DOCINFOW oInfo{};
        oInfo.cbSize = sizeof oInfo;
        oInfo.lpszDocName = u"LanFax Cover Sheet";
        // Points into the string held by oFile, which must therefore live until the document has
        // ended. The file is deleted when the try block is left, after the page has been read.
        oInfo.lpszOutput = oFile.Path().c_str();
        oInfo.lpszDatatype = u"raw";
        // The cover sheet's own document events must not take it for a fax.
        struct PrintingCoverSheet
        {
            // The destructor clears the flag even when drawing throws. The object lives to the end
            // of the try block, so ending the document and deleting the context are covered too.
            PrintingCoverSheet() { t_fPrintingCoverSheet = true; }
            ~PrintingCoverSheet() { t_fPrintingCoverSheet = false; }
            PrintingCoverSheet(const PrintingCoverSheet&) = delete;
            PrintingCoverSheet& operator=(const PrintingCoverSheet&) = delete;
        } const oPrinting;
        // StartDoc returns a positive job number on success; otherwise hr keeps E_FAIL and the
        // clean-up below deletes the context.
        if (platform::StartDocW(hdcSheet, &oInfo) > 0)
        {
            platform::StartPage(hdcSheet);
            // 6. The page.
            if ((m_ullDriverCapability & kCapPostScript) != 0)
                DrawCoverSheetPostScript(hdcSheet, poSheet, poMacro);
            else
            {
                // For PCL the whole macro goes to the driver before any text is drawn. PostScript
                // instead puts the needed part into the page itself.
                if (poMacro != nullptr)
                {
                    BYTE bOut = 0;
                    platform::ExtEscape(hdcSheet, s_iPdlMacroEscape,
                                        static_cast<int>(poMacro->dwSize), poMacro, 1, &bOut);
                }
                DrawCoverSheetGdi(hdcSheet, poSheet);
            }
            // 7. The page cut out of the file.
            platform::EndPage(hdcSheet);
            // The document must be ended before the file is read, or the end of the page could
            // still be missing. Setting the handle to null keeps the clean-up from deleting the
            // context a second time.
            platform::EndDoc(hdcSheet);
            platform::DeleteDC(hdcSheet);
            hdcSheet = nullptr;
            hr = BuildCoverSheetPages(
                poMacro, CVString(std::u16string_view(oFile.Path())),
                static_cast<int>(GetUint32(m_abCoverSheet, coversheet::kDrawMode)));
        }
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"lanfaxcoversheet"), __LINE__,
            CVString(u"LanFaxVerticalFeature::CreateCoverSheet"), nullptr, m_hOwner, CVString(),
            CVString());
        // Control goes on to the clean-up, so an exception ends as an ordinary failure and does
        // not leave this method.
        hr = E_FAIL;
    }
    if (hdcSheet != nullptr)
        platform::DeleteDC(hdcSheet);
    Gen5vGenerateWmPDLCleanup(poMacro);
    return hr;
}
