// The stand-in core driver's rendering side: job items kept per device context.
#include "qdcoredrv/renderer.h"

#include "platform/core/text.h"
#include "platform/exports.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/gdi/gdi.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "qdcoredrv/coredriver_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

constexpr int kStoreItem = static_cast<int>(0xF43574AAu);
constexpr int kItemSize = static_cast<int>(0xF43574ABu);
constexpr int kFetchItem = static_cast<int>(0xF43574ACu);
/// The watermark of the job as a printer macro (a PDLMACRO record).
constexpr int kWatermarkMacro = static_cast<int>(0xF4357504u);

std::uint32_t ReadU32(const void* pv)
{
    const auto* pb = static_cast<const BYTE*>(pv);
    return static_cast<std::uint32_t>(pb[0]) | static_cast<std::uint32_t>(pb[1]) << 8 |
           static_cast<std::uint32_t>(pb[2]) << 16 | static_cast<std::uint32_t>(pb[3]) << 24;
}

std::vector<BYTE> U32Bytes(std::uint32_t u)
{
    return {static_cast<BYTE>(u), static_cast<BYTE>(u >> 8), static_cast<BYTE>(u >> 16),
            static_cast<BYTE>(u >> 24)};
}

/// Job item 5: 1 when the job's output goes to the port of item 6 ("NUL").
constexpr std::uint32_t kItemOutputToPort = 5;

/// The three parts of a job's printer macro (PDLMACRO: the total size, the
/// flags, then offset and length of the per-page, the end-of-job and the
/// start-of-job part, each a 32-bit number; the parts' bytes follow).
struct Macro
{
    std::string sPerPage;
    std::string sEndOfJob;
    std::string sStartOfJob;
};

/// The parts of a PDLMACRO record of `cb` bytes; false for a record whose
/// header does not fit it or whose parts lie outside it.
bool ReadMacro(const BYTE* pb, std::size_t cb, Macro& roMacro)
{
    constexpr std::size_t kHeader = 32;
    if (pb == nullptr || cb < kHeader)
        return false;
    const std::uint32_t cbTotal = ReadU32(pb);
    if (cbTotal < kHeader || cbTotal > cb)
        return false;
    std::string* apsParts[] = {&roMacro.sPerPage, &roMacro.sEndOfJob, &roMacro.sStartOfJob};
    for (std::size_t i = 0; i < 3; ++i)
    {
        const std::uint32_t uiOffset = ReadU32(pb + 8 + 8 * i);
        const std::uint32_t cbPart = ReadU32(pb + 12 + 8 * i);
        if (cbPart == 0)
        {
            apsParts[i]->clear();
            continue;
        }
        if (uiOffset < kHeader || uiOffset > cbTotal || cbPart > cbTotal - uiOffset)
            return false;
        apsParts[i]->assign(reinterpret_cast<const char*>(pb + uiOffset), cbPart);
    }
    return true;
}

/// The page geometry of a context, in device pixels.
struct PageGeometry
{
    int iResolution = 600;
    int iWidth = 5100;
    int iHeight = 6600;
    int iOffsetX = 100;
    int iOffsetY = 100;
};

/// The output of one document as it is made: the pass-through bytes where
/// they came, one page mark for each page.
struct Document
{
    DWORD dwJobId = 0;
    std::u16string sOutput;  ///< Windows form
    std::string sBody;
    DWORD cPages = 0;
    DWORD dwLanguage = 0;  ///< QD_RENDERER_PCL5, QD_RENDERER_PCLXL or 0 (PostScript)
    PageGeometry oPage;
    short sPaper = 0;       ///< the context's dmPaperSize at the document's start
    std::string sSetup;     ///< the job's set-up: the macro's start-of-job part
    std::string sEndOfJob;  ///< the macro's end-of-job part
    bool fStartPlaced = false;
};

/// The PostScript driver's resources that a watermark's placement reads
/// (the turn of the sheet's second page), defined unless the printer has
/// them.
constexpr const char kWatermarkResources[] =
    "userdict /V3DBMd known not {userdict /V3DBMd 1 dict dup /Rot180 false put put} if\n";

/// The PostScript page set-up of a watermark's per-page part: the device
/// pixels of the page at its resolution, the origin at the top left of the
/// printable area, y growing down, as the PostScript core driver sets each
/// page up before the page's own drawing; the operand that the page set-up
/// takes (whether the page is the second of an N-up pair) is given, and the
/// part runs inside its own graphics state with whatever it leaves on the
/// operand stack removed.
std::string PostScriptPageMacro(const PageGeometry& ro, const std::string& sPerPage)
{
    const double dScale = 72.0 / ro.iResolution;
    char ach[256];
    std::snprintf(ach, sizeof ach,
                  "%%%%BeginPageSetup\ngsave mark\n0 %.4f translate %.6f %.6f scale\n%d %d "
                  "translate\n%%%%EndPageSetup\nfalse\n",
                  ro.iHeight * dScale, dScale, -dScale, ro.iOffsetX, ro.iOffsetY);
    return ach + sPerPage + "\ncleartomark grestore\n";
}

/// The PJL universal exit and end of job that close a PCL stream.
constexpr const char kPjlEndOfJob[] = "\x1b%-12345X@PJL EOJ\n\x1b%-12345X";
/// What opens each PCL XL page: the session's attributes before BeginPage.
constexpr const char kPclXlPageStart[] = "\x41\xC0\x01\xF8\x88\xC0\x02\xF8\x82\x48";

/// The spool file of a job without an output file of its own.
std::u16string SpoolFileOf(DWORD dwJobId)
{
    char ach[32];
    std::snprintf(ach, sizeof ach, "%05u.ps", static_cast<unsigned>(dwJobId));
    return platform::GetSystemDirectory() + u"\\spool\\PRINTERS\\" + platform::Utf8ToUtf16(ach);
}

/// The paper of the document as a PostScript driver names it in its set-up:
/// a standard paper by its name, any other as the custom page size.
std::string PaperFeature(short sPaper)
{
    static const struct
    {
        short sPaper;
        const char* pszName;
    } s_aPapers[] = {{1, "Letter"}, {5, "Legal"}, {9, "A4"}, {11, "A5"}};
    for (const auto& o : s_aPapers)
        if (o.sPaper == sPaper)
            return std::string("%%BeginFeature: *PageSize ") + o.pszName + "\n%%EndFeature\n";
    return "%%BeginFeature: *CustomPageSize True\n%%EndFeature\n";
}

/// The page device of the document: its size, in points, as the context
/// has the page (a landscape page wider than high), so that the default
/// user space, which a watermark's macro returns to, is the page's.
std::string PageDevice(const PageGeometry& ro)
{
    const double dScale = 72.0 / ro.iResolution;
    char ach[96];
    std::snprintf(ach, sizeof ach, "<< /PageSize [%.2f %.2f] >> setpagedevice\n",
                  ro.iWidth * dScale, ro.iHeight * dScale);
    return ach;
}

/// Writes the PostScript file of the document: the header comments, the
/// body and the trailer with the page count.
void WriteOutput(const Document& ro)
{
    std::string s;
    if (ro.dwLanguage == QD_RENDERER_PCL5)
        s = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=PCL\n\x1b"
            "E" +
            ro.sBody +
            "\x1b"
            "E" +
            kPjlEndOfJob;
    else if (ro.dwLanguage == QD_RENDERER_PCLXL)
        s = std::string("\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0\n") + ro.sBody +
            "\x49\x42" + kPjlEndOfJob;
    else
        s = "%!PS-Adobe-3.0\n%%Creator: Velkor core driver\n%%Pages: (atend)\n"
            "%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\n" +
            PaperFeature(ro.sPaper) + PageDevice(ro.oPage) +
            (ro.fStartPlaced ? std::string(kWatermarkResources) + ro.sSetup + "\n"
                             : std::string()) +
            "%%EndSetup\n" + ro.sBody + ro.sEndOfJob +
            "%%Trailer\n%%Pages: " + std::to_string(ro.cPages) + "\n%%EOF\n";
    const std::size_t iFolder = ro.sOutput.find_last_of(u'\\');
    if (iFolder != std::u16string::npos)
        platform::CreateDirectoryTree(ro.sOutput.substr(0, iFolder));
    platform::File oFile;
    if (platform::File::Open(ro.sOutput, platform::GENERIC_WRITE, platform::CREATE_ALWAYS, oFile) !=
        ERROR_SUCCESS)
        return;
    DWORD cbWritten = 0;
    oFile.Write(s.data(), static_cast<DWORD>(s.size()), cbWritten);
}

/// The renderer of one driver: the items of each of its contexts.
class Renderer final : public platform::IEscapeResponder
{
public:
    void SetOptions(DWORD dwOptions)
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        m_dwOptions = dwOptions;
    }

    void OnCreateContext(HDC hdc, const DEVMODEW* pDevMode) override
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        auto& mItems = m_mJobs[hdc];
        mItems.clear();
        // The context's copy: never more than the application handed over.
        if (pDevMode != nullptr)
            mItems[1] = platform::GetContextDevmode(hdc);
    }

    void OnStartDoc(HDC hdc, DWORD dwJobId, const WCHAR* pszOutput) override
    {
        PageGeometry oPage;
        oPage.iResolution = platform::GetDeviceCaps(hdc, platform::LOGPIXELSY);
        oPage.iWidth = platform::GetDeviceCaps(hdc, platform::PHYSICALWIDTH);
        oPage.iHeight = platform::GetDeviceCaps(hdc, platform::PHYSICALHEIGHT);
        oPage.iOffsetX = platform::GetDeviceCaps(hdc, platform::PHYSICALOFFSETX);
        oPage.iOffsetY = platform::GetDeviceCaps(hdc, platform::PHYSICALOFFSETY);
        if (oPage.iResolution <= 0)
            oPage = PageGeometry{};
        std::lock_guard<std::mutex> oGuard(m_oLock);
        auto& mItems = m_mJobs[hdc];
        mItems[11] = U32Bytes(0);
        mItems[16] = U32Bytes(dwJobId);
        Document& ro = m_mDocuments[hdc];
        ro = Document{};
        ro.dwJobId = dwJobId;
        ro.dwLanguage = m_dwOptions & (QD_RENDERER_PCL5 | QD_RENDERER_PCLXL);
        ro.oPage = oPage;
        const std::vector<BYTE> vbDevmode = platform::GetContextDevmode(hdc);
        if (vbDevmode.size() >= sizeof(DEVMODEW))
            ro.sPaper = reinterpret_cast<const DEVMODEW*>(vbDevmode.data())->dmPaperSize;
        ro.sOutput = pszOutput != nullptr && *pszOutput != 0 ? std::u16string(pszOutput)
                                                             : SpoolFileOf(dwJobId);
    }

    void OnPage(HDC hdc, bool fEnd) override
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        const auto it = m_mDocuments.find(hdc);
        if (it == m_mDocuments.end())
            return;
        Document& ro = it->second;
        if (ro.dwLanguage == QD_RENDERER_PCL5)
        {
            if (fEnd)
                ro.sBody += "\f";
            return;
        }
        if (ro.dwLanguage == QD_RENDERER_PCLXL)
        {
            ro.sBody += fEnd ? std::string("\x44") : std::string(kPclXlPageStart, 10);
            return;
        }
        if (!fEnd)
        {
            ++ro.cPages;
            const std::string sPage = std::to_string(ro.cPages);
            ro.sBody += "%%Page: " + sPage + " " + sPage + "\n";
            // The job's watermark: defined once before the first page, drawn
            // on every page before the page's own drawing.
            const auto itMacro = m_mMacros.find(hdc);
            if (itMacro != m_mMacros.end())
            {
                if (!ro.fStartPlaced)
                {
                    ro.sSetup = itMacro->second.sStartOfJob;
                    ro.sEndOfJob = itMacro->second.sEndOfJob;
                    ro.fStartPlaced = true;
                }
                if (!itMacro->second.sPerPage.empty())
                    ro.sBody += PostScriptPageMacro(ro.oPage, itMacro->second.sPerPage);
            }
            return;
        }
        // A rule across the foot of the page marks where it was drawn.
        ro.sBody += "newpath 72 72 moveto 468 0 rlineto stroke\nshowpage\n";
    }

    void OnEndDoc(HDC hdc, bool fAborted) override
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        const auto it = m_mDocuments.find(hdc);
        if (it == m_mDocuments.end())
            return;
        // A job whose output goes to the port "NUL" (a refused one) and an
        // abandoned one write nothing.
        const auto& mItems = m_mJobs[hdc];
        const auto itPort = mItems.find(kItemOutputToPort);
        const bool fToPort = itPort != mItems.end() && itPort->second.size() >= 4 &&
                             ReadU32(itPort->second.data()) == 1;
        if (!fAborted && !fToPort)
            WriteOutput(it->second);
        m_mDocuments.erase(it);
        m_mMacros.erase(hdc);  // the watermark was the job's
    }

    int OnEscape(HDC hdc, int iCode, int cbIn, const void* pvIn, int cbOut, void* pvOut) override
    {
        if (iCode == platform::PASSTHROUGH)
            return PassThrough(hdc, cbIn, pvIn);
        if (iCode == kWatermarkMacro)
            return KeepMacro(hdc, cbIn, pvIn);
        if (iCode != kStoreItem && iCode != kItemSize && iCode != kFetchItem)
            return 1;  // not the renderer's: taken
        if (pvIn == nullptr || cbIn < 4)
            return 0;
        const std::uint32_t uiItem = ReadU32(pvIn);
        std::lock_guard<std::mutex> oGuard(m_oLock);
        auto& mItems = m_mJobs[hdc];
        if (iCode == kStoreItem)
        {
            if (cbIn < 8)
                return 0;
            const std::uint32_t cbData = ReadU32(static_cast<const BYTE*>(pvIn) + 4);
            if (cbData > static_cast<std::uint32_t>(cbIn) - 8)
                return 0;
            const BYTE* pb = static_cast<const BYTE*>(pvIn) + 8;
            mItems[uiItem].assign(pb, pb + cbData);
            return 1;
        }
        if (pvOut == nullptr || cbOut < 0)
            return 0;
        const auto it = mItems.find(uiItem);
        if (iCode == kItemSize)
        {
            if (cbOut < 4)
                return 0;
            const std::vector<BYTE> vbSize =
                U32Bytes(it != mItems.end() ? static_cast<std::uint32_t>(it->second.size()) : 0);
            std::memcpy(pvOut, vbSize.data(), 4);
            return 1;
        }
        if ((m_dwOptions & QD_RENDERER_FAIL_FETCHES) != 0)
            return 0;
        auto* pbOut = static_cast<BYTE*>(pvOut);
        std::memset(pbOut, 0, static_cast<std::size_t>(cbOut));
        if (it != mItems.end())
            std::memcpy(pbOut, it->second.data(),
                        std::min(it->second.size(), static_cast<std::size_t>(cbOut)));
        return 1;
    }

    /// A paper given by number is the print system's form of that number:
    /// the page of the document, its page device and the placement of what
    /// is drawn on it all follow the job's paper.
    bool GetPaperSize(const WCHAR* pszDevice, short sPaper, int& riWidth, int& riLength) override
    {
        HANDLE hPrinter = nullptr;
        if (pszDevice == nullptr || sPaper <= 0 ||
            platform::OpenPrinter(pszDevice, &hPrinter, nullptr) != ERROR_SUCCESS)
            return false;
        const std::vector<qdcoredrv::Paper> voPapers = qdcoredrv::CorePapers(hPrinter);
        platform::ClosePrinter(hPrinter);
        for (const qdcoredrv::Paper& o : voPapers)
        {
            if (o.wNumber != static_cast<WORD>(sPaper))
                continue;
            riWidth = static_cast<int>(o.lWidth);
            riLength = static_cast<int>(o.lLength);
            return true;
        }
        return false;
    }

    void OnDeleteContext(HDC hdc) override
    {
        std::lock_guard<std::mutex> oGuard(m_oLock);
        m_mJobs.erase(hdc);
        m_mDocuments.erase(hdc);
        m_mMacros.erase(hdc);
    }

private:
    /// 0xF4357504: the job's watermark as a printer macro, kept for the
    /// context's job (a later one replaces it); 1, or 0 for a record that
    /// does not hold together. The marker record that a capture context gets
    /// is kept as any other and never reaches a document.
    int KeepMacro(HDC hdc, int cbIn, const void* pvIn)
    {
        Macro oMacro;
        if (cbIn <= 0 ||
            !ReadMacro(static_cast<const BYTE*>(pvIn), static_cast<std::size_t>(cbIn), oMacro))
            return 0;
        std::lock_guard<std::mutex> oGuard(m_oLock);
        m_mMacros[hdc] = std::move(oMacro);
        return 1;
    }

    /// PASSTHROUGH: a 16-bit count, then the bytes; the count, 0 when the
    /// input does not hold it or no document runs.
    int PassThrough(HDC hdc, int cbIn, const void* pvIn)
    {
        if (pvIn == nullptr || cbIn < 2)
            return 0;
        const auto* pb = static_cast<const BYTE*>(pvIn);
        const int cb = pb[0] | pb[1] << 8;
        if (cb > cbIn - 2)
            return 0;
        std::lock_guard<std::mutex> oGuard(m_oLock);
        const auto it = m_mDocuments.find(hdc);
        if (it == m_mDocuments.end())
            return 0;
        it->second.sBody.append(reinterpret_cast<const char*>(pb + 2),
                                static_cast<std::size_t>(cb));
        return cb;
    }

    std::mutex m_oLock;
    DWORD m_dwOptions = 0;
    std::map<HDC, std::map<std::uint32_t, std::vector<BYTE>>> m_mJobs;
    std::map<HDC, Document> m_mDocuments;  ///< the running document of each context
    std::map<HDC, Macro> m_mMacros;        ///< the watermark of each context's job
};

/// The renderers by upper-cased driver name; never destroyed, as contexts
/// keep the renderer they were made with.
std::map<std::u16string, std::unique_ptr<Renderer>>& Renderers()
{
    static auto* s_pm = new std::map<std::u16string, std::unique_ptr<Renderer>>;
    return *s_pm;
}

std::mutex& RenderersLock()
{
    static auto* s_po = new std::mutex;
    return *s_po;
}

}  // namespace

extern "C" QD_EXPORT HRESULT QdCoreDriverInstallRenderer(const WCHAR* pszDriverName,
                                                         DWORD dwOptions)
{
    if (pszDriverName == nullptr)
        return E_POINTER;
    std::lock_guard<std::mutex> oGuard(RenderersLock());
    auto& po = Renderers()[platform::UpperCase(pszDriverName)];
    if (po == nullptr)
        po = std::make_unique<Renderer>();
    po->SetOptions(dwOptions);
    platform::SetEscapeResponder(pszDriverName, po.get());
    return S_OK;
}

extern "C" QD_EXPORT HRESULT QdCoreDriverRemoveRenderer(const WCHAR* pszDriverName)
{
    if (pszDriverName == nullptr)
        return E_POINTER;
    platform::SetEscapeResponder(pszDriverName, nullptr);
    return S_OK;
}
