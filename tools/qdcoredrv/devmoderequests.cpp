// The stand-in core driver's answer to the print system's DocumentProperties:
// its DEVMODE of its personality (corehelper.h) built around the UI
// plug-in's private block, the plug-in asked for the block's size, defaults
// and merge as the print system's core driver asks it; and its answers to
// the other requests of the print system (device capabilities, job
// attributes, printer and document events), each through the plug-in.
#include "platform/com/unknown.h"
#include "platform/core/eventcounters.h"
#include "platform/core/lasterror.h"
#include "platform/core/neverdestroyed.h"
#include "platform/exports.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/threads/loadedmodulethreadlocal.h"
#include "qdcoredrv/coredriver_internal.h"
#include "qdcoredrv/corehelper.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace qdcoredrv;

constexpr DWORD kPublicSize = 220;
/// The model the core driver's helper answers for: PCL XL, colour.
constexpr DWORD kModel = 0x40 | 0x800;
/// The DEVMODE fields through dmDriverExtra.
constexpr DWORD kSizeFields = 72;

DWORD PrivateAreaSize()
{
    return QdCoreDriverGetPersonality() == QD_COREDRV_PSCRIPT ? 160 : 64;
}

DWORD SizeWordOffset()
{
    return QdCoreDriverGetPersonality() == QD_COREDRV_PSCRIPT ? 114 : 8;
}

/// The plug-in of the driver's dependent files and its class-object entry,
/// loaded and looked up on first use and kept for the process, as the print
/// system keeps this module itself; a null entry when the plug-in has none.
struct LoadedPlugin
{
    HMODULE hModule = nullptr;
    PFN_DllGetClassObject fnGetClassObject = nullptr;
};

LoadedPlugin CachedPlugin(const DriverFiles& roFiles)
{
    // By the driver's files; a process knows few drivers.
    struct Plugins
    {
        std::mutex oLock;
        std::vector<std::pair<DriverFiles, LoadedPlugin>> voModules;
    };
    static platform::NeverDestroyed<Plugins> s_oPlugins;
    Plugins& r = s_oPlugins.Get();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    for (const auto& [oFiles, oKnown] : r.voModules)
        if (oFiles.sConfigFile == roFiles.sConfigFile &&
            oFiles.vsDependentFiles == roFiles.vsDependentFiles)
            return oKnown;
    std::u16string sPath;
    LoadedPlugin oPlugin;
    oPlugin.hModule = LoadPlugin(roFiles, sPath);
    if (oPlugin.hModule == nullptr)
        return oPlugin;
    oPlugin.fnGetClassObject = reinterpret_cast<PFN_DllGetClassObject>(
        platform::GetProcAddress(oPlugin.hModule, "DllGetClassObject"));
    r.voModules.emplace_back(roFiles, oPlugin);
    return oPlugin;
}

/// One plug-in object for one request: the object created through the
/// plug-in's class factory and given the driver UI helper and the core
/// helper; both released at the end.
class PluginSession
{
public:
    explicit PluginSession(HANDLE hPrinter)
    {
        DriverFiles oFiles;
        if (ReadDriverFiles(hPrinter, oFiles) != ERROR_SUCCESS)
            return;
        Start(oFiles);
    }
    /// For a driver without a printer (driver events).
    explicit PluginSession(const DriverFiles& roFiles) { Start(roFiles); }
    ~PluginSession()
    {
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        if (m_poCore != nullptr)
            m_poCore->Release();
    }
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    IPrintOemUI* Plugin() const { return m_poPlugin; }

private:
    void Start(const DriverFiles& oFiles)
    {
        const LoadedPlugin oPlugin = CachedPlugin(oFiles);
        if (oPlugin.fnGetClassObject == nullptr)
            return;
        void* pv = nullptr;
        if (FAILED(oPlugin.fnGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pv)) || pv == nullptr)
            return;
        auto* poFactory = static_cast<IClassFactory*>(pv);
        void* pvPlugin = nullptr;
        if (SUCCEEDED(poFactory->CreateInstance(nullptr, IID_IPrintOemUI2, &pvPlugin)))
            m_poPlugin = static_cast<IPrintOemUI2*>(pvPlugin);
        else if (SUCCEEDED(poFactory->CreateInstance(nullptr, IID_IPrintOemUI, &pvPlugin)))
            m_poPlugin = static_cast<IPrintOemUI*>(pvPlugin);
        poFactory->Release();
        if (m_poPlugin == nullptr)
            return;
        m_poCore = QdCoreDriverCreateCoreHelper(kModel);
        m_poPlugin->PublishDriverInterface(static_cast<IPrintOemDriverUI*>(&m_oDriverUi));
        m_poPlugin->PublishDriverInterface(m_poCore);
    }

    IPrintOemUI* m_poPlugin = nullptr;
    IPrintCoreHelper* m_poCore = nullptr;
    DriverUiHelper m_oDriverUi;
};

/// A public field that the input's dmFields says it sets.
struct PublicField
{
    DWORD dwBit;
    std::size_t cbOffset;
    std::size_t cbSize;
};

#define QD_FIELD(bit, field)                                    \
    {                                                           \
        bit, offsetof(DEVMODEW, field), sizeof(DEVMODEW::field) \
    }

constexpr PublicField kaoPublicFields[] = {
    QD_FIELD(DM_ORIENTATION, dmOrientation),
    QD_FIELD(DM_PAPERSIZE, dmPaperSize),
    QD_FIELD(DM_PAPERLENGTH, dmPaperLength),
    QD_FIELD(DM_PAPERWIDTH, dmPaperWidth),
    QD_FIELD(DM_SCALE, dmScale),
    QD_FIELD(DM_COPIES, dmCopies),
    QD_FIELD(DM_DEFAULTSOURCE, dmDefaultSource),
    QD_FIELD(DM_PRINTQUALITY, dmPrintQuality),
    QD_FIELD(DM_COLOR, dmColor),
    QD_FIELD(DM_DUPLEX, dmDuplex),
    QD_FIELD(DM_YRESOLUTION, dmYResolution),
    QD_FIELD(0x4000, dmTTOption),
    QD_FIELD(0x8000, dmCollate),
    QD_FIELD(DM_FORMNAME, dmFormName),
    QD_FIELD(0x40000, dmNup),
    QD_FIELD(DM_ICMMETHOD, dmICMMethod),
    QD_FIELD(0x1000000, dmICMIntent),
    QD_FIELD(0x2000000, dmMediaType),
    QD_FIELD(0x4000000, dmDitherType),
};

#undef QD_FIELD

/// The fields the input sets and holds (within its dmSize) into the output.
void MergePublicFields(const BYTE* pbIn, BYTE* pbOut)
{
    const auto* poIn = reinterpret_cast<const DEVMODEW*>(pbIn);
    auto* poOut = reinterpret_cast<DEVMODEW*>(pbOut);
    // An input that ends before dmFields sets none.
    if (poIn->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD))
    {
        platform::CountEvent(platform::kDevmodeInputWithoutFields);
        return;
    }
    for (const PublicField& o : kaoPublicFields)
    {
        if ((poIn->dmFields & o.dwBit) == 0 || o.cbOffset + o.cbSize > poIn->dmSize)
            continue;
        std::memcpy(pbOut + o.cbOffset, pbIn + o.cbOffset, o.cbSize);
        poOut->dmFields |= o.dwBit;
    }
    // A paper given by number alone stands for its own sizes.
    if ((poIn->dmFields & DM_PAPERSIZE) != 0 &&
        (poIn->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == 0)
        poOut->dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
}

/// The plug-in's block in an input of this core driver's layout: behind the
/// public part (of whatever dmSize) and the core driver's own area, when
/// dmDriverExtra holds both; else null.
void* InputBlock(std::vector<BYTE>& vbIn, DWORD cbBlock)
{
    const auto* poIn = reinterpret_cast<const DEVMODEW*>(vbIn.data());
    const DWORD dwWordAt = SizeWordOffset();
    if (cbBlock == 0 || poIn->dmDriverExtra < dwWordAt + sizeof(WORD))
        return nullptr;
    WORD wArea = 0;
    std::memcpy(&wArea, vbIn.data() + poIn->dmSize + dwWordAt, sizeof wArea);
    if (wArea != PrivateAreaSize() || poIn->dmDriverExtra < wArea + cbBlock)
        return nullptr;
    return vbIn.data() + poIn->dmSize + wArea;
}

/// The core driver's DEVMODE for the plug-in with the block of `cbBlock`
/// bytes: the defaults, with `vbIn` (when not empty) merged into them.
std::vector<BYTE> BuildDevmode(IPrintOemUI* poPlugin, HANDLE hPrinter, const WCHAR* pszDeviceName,
                               DWORD cbBlock, std::vector<BYTE>& vbIn)
{
    const DWORD cbArea = PrivateAreaSize();
    const DWORD cbOwn = kPublicSize + cbArea + cbBlock;
    // The defaults: the core driver's own, then the plug-in's block.
    const DWORD cbDefault = QdCoreDriverWriteDefaultDevmode(kModel, nullptr, 0);
    std::vector<BYTE> vbOut(std::max(cbOwn, cbDefault), 0);
    QdCoreDriverWriteDefaultDevmode(kModel, vbOut.data(), static_cast<DWORD>(vbOut.size()));
    auto* poOut = reinterpret_cast<DEVMODEW*>(vbOut.data());
    poOut->dmDriverExtra = static_cast<WORD>(cbArea + cbBlock);
    std::memset(vbOut.data() + kPublicSize + cbArea, 0, vbOut.size() - kPublicSize - cbArea);
    if (pszDeviceName != nullptr)
    {
        std::memset(poOut->dmDeviceName, 0, sizeof poOut->dmDeviceName);
        for (std::size_t i = 0; i + 1 < std::size(poOut->dmDeviceName) && pszDeviceName[i] != 0;
             ++i)
            poOut->dmDeviceName[i] = pszDeviceName[i];
    }
    void* pvOutBlock = cbBlock != 0 ? vbOut.data() + kPublicSize + cbArea : nullptr;
    OEMDMPARAM oDefault{};
    oDefault.cbSize = sizeof oDefault;
    oDefault.hPrinter = hPrinter;
    oDefault.pPublicDMIn = poOut;
    oDefault.pPublicDMOut = poOut;
    oDefault.pOEMDMOut = pvOutBlock;
    oDefault.cbBufSize = cbBlock;
    poPlugin->DevMode(OEMDM_DEFAULT, &oDefault);

    if (!vbIn.empty())
    {
        MergePublicFields(vbIn.data(), vbOut.data());
        // The plug-in merges from a public part of this system's size: an
        // input of an older, shorter one is brought to it first (its fields
        // within its dmSize over zeros, without a driver-private area).
        std::vector<BYTE> vbConverted;
        const auto* poIn = reinterpret_cast<const DEVMODEW*>(vbIn.data());
        // The core driver's own settings: a private area of its layout after
        // a public part of this system's size is taken over whole.
        if (poIn->dmSize == kPublicSize && poIn->dmDriverExtra >= cbArea &&
            vbIn.size() >= kPublicSize + cbArea)
        {
            WORD wArea = 0;
            std::memcpy(&wArea, vbIn.data() + kPublicSize + SizeWordOffset(), sizeof wArea);
            if (wArea == cbArea)
                std::memcpy(vbOut.data() + kPublicSize, vbIn.data() + kPublicSize, cbArea);
        }
        if (poIn->dmSize < kPublicSize)
        {
            vbConverted.assign(kPublicSize, 0);
            std::memcpy(vbConverted.data(), vbIn.data(), poIn->dmSize);
            auto* poConverted = reinterpret_cast<DEVMODEW*>(vbConverted.data());
            poConverted->dmSize = static_cast<WORD>(kPublicSize);
            poConverted->dmDriverExtra = 0;
        }
        OEMDMPARAM oMerge{};
        oMerge.cbSize = sizeof oMerge;
        oMerge.hPrinter = hPrinter;
        oMerge.pPublicDMIn =
            reinterpret_cast<DEVMODEW*>(vbConverted.empty() ? vbIn.data() : vbConverted.data());
        oMerge.pPublicDMOut = poOut;
        oMerge.pOEMDMIn = vbConverted.empty() ? InputBlock(vbIn, cbBlock) : nullptr;
        // A private part that is not of this driver's layout is left out.
        if (vbConverted.empty() && oMerge.pOEMDMIn == nullptr && cbBlock != 0 &&
            poIn->dmDriverExtra != 0)
            platform::CountEvent(platform::kDevmodeInputBlockNotFound);
        oMerge.pOEMDMOut = pvOutBlock;
        oMerge.cbBufSize = cbBlock;
        poPlugin->DevMode(OEMDM_MERGE, &oMerge);
    }
    vbOut.resize(cbOwn);
    return vbOut;
}

/// The plug-in's block size: its answer to OEMDM_SIZE, 0 when it has none.
DWORD PluginBlockSize(IPrintOemUI* poPlugin, HANDLE hPrinter)
{
    OEMDMPARAM oSize{};
    oSize.cbSize = sizeof oSize;
    oSize.hPrinter = hPrinter;
    return SUCCEEDED(poPlugin->DevMode(OEMDM_SIZE, &oSize)) ? oSize.cbBufSize : 0;
}

/// The input as the caller holds it: the bytes it claims; empty (and false)
/// when it does not hold its own size fields or holds fewer bytes than they
/// give. A DEVMODE cut short is refused whole: the settings it lost would
/// otherwise be read as zeros and printed with.
bool CopyInput(const DEVMODEW* poInput, DWORD cbInput, std::vector<BYTE>& vbIn)
{
    if (cbInput < kSizeFields || poInput->dmSize < kSizeFields)
        return false;
    const DWORD cbClaimed = static_cast<DWORD>(poInput->dmSize) + poInput->dmDriverExtra;
    if (cbInput < cbClaimed)
    {
        platform::CountEvent(platform::kDevmodeInputCutShort);
        return false;
    }
    vbIn.assign(reinterpret_cast<const BYTE*>(poInput),
                reinterpret_cast<const BYTE*>(poInput) + cbClaimed);
    return true;
}

/// The plug-in object that serves the document events of one device
/// context, from its first event to DELETEDC, and the DEVMODE of the last
/// CREATEDCPRE or RESETDCPRE: the plug-in's own, which it frees at the
/// matching post event, and the core driver's copy that the context uses.
struct EventSession
{
    std::unique_ptr<PluginSession> poSession;
    IPrintOemUI2* poPlugin = nullptr;
    DEVMODEW* poPluginDevmode = nullptr;
    std::vector<BYTE> vbDevmodeCopy;

    ~EventSession()
    {
        if (poPlugin != nullptr)
            poPlugin->Release();
    }
};

/// The sessions by the printer handle that the print system holds for each
/// context (one handle a context).
struct EventSessions
{
    std::mutex oLock;
    std::map<HANDLE, std::shared_ptr<EventSession>> mSessions;
};

EventSessions& TheEventSessions()
{
    static platform::NeverDestroyed<EventSessions> s_oSessions;
    return s_oSessions.Get();
}

/// The session of the handle; made when `fMake` and there is none (null when
/// the plug-in cannot be reached).
std::shared_ptr<EventSession> SessionOf(HANDLE hPrinter, bool fMake)
{
    EventSessions& r = TheEventSessions();
    {
        const std::lock_guard<std::mutex> oGuard(r.oLock);
        const auto it = r.mSessions.find(hPrinter);
        if (it != r.mSessions.end() || !fMake)
            return it != r.mSessions.end() ? it->second : nullptr;
    }
    auto po = std::make_shared<EventSession>();
    po->poSession = std::make_unique<PluginSession>(hPrinter);
    void* pv = nullptr;
    if (po->poSession->Plugin() == nullptr ||
        FAILED(po->poSession->Plugin()->QueryInterface(IID_IPrintOemUI2, &pv)) || pv == nullptr)
        return nullptr;
    po->poPlugin = static_cast<IPrintOemUI2*>(pv);
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    r.mSessions[hPrinter] = po;
    return po;
}

void EndSession(HANDLE hPrinter)
{
    std::shared_ptr<EventSession> po;
    EventSessions& r = TheEventSessions();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    const auto it = r.mSessions.find(hPrinter);
    if (it == r.mSessions.end())
        return;
    po = std::move(it->second);
    r.mSessions.erase(it);
}

LONG Fail(DWORD dwError)
{
    platform::SetLastError(dwError);
    return -1;
}

}  // namespace

extern "C" QD_EXPORT LONG QdDrvDocumentProperties(HANDLE hPrinter, const WCHAR* pszDeviceName,
                                                  DEVMODEW* poOutput, DWORD cbOutput,
                                                  const DEVMODEW* poInput, DWORD cbInput,
                                                  DWORD dwMode)
{
    // The input is read, within the bytes the caller holds, before anything
    // is written: input and output may be one buffer.
    std::vector<BYTE> vbIn;
    if ((dwMode & platform::DM_IN_BUFFER) != 0 && poInput != nullptr &&
        !CopyInput(poInput, cbInput, vbIn))
        return Fail(ERROR_INVALID_PARAMETER);

    PluginSession oSession(hPrinter);
    IPrintOemUI* poPlugin = oSession.Plugin();
    if (poPlugin == nullptr)
        return Fail(ERROR_MOD_NOT_FOUND);
    const DWORD cbBlock = PluginBlockSize(poPlugin, hPrinter);
    const DWORD cbArea = PrivateAreaSize();
    const DWORD cbOwn = kPublicSize + cbArea + cbBlock;
    if (dwMode == 0)
        return static_cast<LONG>(cbOwn);
    if ((dwMode & platform::DM_OUT_BUFFER) == 0)
        return platform::IDOK;
    if (poOutput == nullptr || cbOutput < cbOwn)
        return Fail(ERROR_INSUFFICIENT_BUFFER);

    // Without the caller's DEVMODE the answer starts from the stored default,
    // so that the printing preferences reach the documents printed later.
    if (vbIn.empty())
        vbIn = platform::GetStoredDevmode(hPrinter, 9);
    if (vbIn.empty())
        vbIn = platform::GetStoredDevmode(hPrinter, 8);
    const std::vector<BYTE> vbOut = BuildDevmode(poPlugin, hPrinter, pszDeviceName, cbBlock, vbIn);
    std::memcpy(poOutput, vbOut.data(), cbOwn);
    return platform::IDOK;
}

namespace qdcoredrv
{

/// The papers of the core driver: the print system's forms that carry a
/// standard paper number, in the order of the forms.
std::vector<Paper> CorePapers(HANDLE hPrinter)
{
    static const struct
    {
        const char16_t* pszForm;
        WORD wNumber;
    } s_aNumbers[] = {{u"Letter", 1},      {u"Tabloid", 3},   {u"Legal", 5},
                      {u"Executive", 7},   {u"A3", 8},        {u"A4", 9},
                      {u"A5", 11},         {u"B5 (JIS)", 13}, {u"Envelope #10", 20},
                      {u"Envelope DL", 27}};
    DWORD cbNeeded = 0;
    DWORD cForms = 0;
    if (platform::EnumForms(hPrinter, 1, nullptr, 0, &cbNeeded, &cForms) !=
            ERROR_INSUFFICIENT_BUFFER ||
        cbNeeded == 0)
        return {};
    std::vector<BYTE> vb(cbNeeded);
    if (platform::EnumForms(hPrinter, 1, vb.data(), cbNeeded, &cbNeeded, &cForms) != ERROR_SUCCESS)
        return {};
    const auto* paForms = reinterpret_cast<const platform::FORM_INFO_1W*>(vb.data());
    std::vector<Paper> vo;
    for (DWORD i = 0; i < cForms; ++i)
    {
        if (paForms[i].pName == nullptr)
            continue;
        const std::u16string sName(paForms[i].pName);
        for (const auto& o : s_aNumbers)
            if (sName == o.pszForm)
                vo.push_back(Paper{o.wNumber, sName, (paForms[i].Size.cx + 50) / 100,
                                   (paForms[i].Size.cy + 50) / 100});
    }
    return vo;
}

}  // namespace qdcoredrv

namespace
{

/// The bytes of one array element of a capability; 0 for a scalar answer,
/// kUnknownElement for an index only the plug-in knows.
constexpr DWORD kUnknownElement = 0xFFFFFFFF;
/// The scratch an index of unknown element size is answered into.
constexpr DWORD kUnknownScratch = 65536;
// The DEVMODE events pass the address of a pointer to the DEVMODE, and the
// size of that pointer.
constexpr DWORD kPointerSize = sizeof(void*);

/// The core driver's own answer to a paper request (DC_PAPERS, DC_PAPERNAMES
/// or DC_PAPERSIZE) written into `vbOut` (when not empty, as many papers as
/// fit); the number of papers.
DWORD WriteCorePapers(HANDLE hPrinter, WORD wCapability, std::vector<BYTE>& vbOut)
{
    const std::vector<Paper> voPapers = CorePapers(hPrinter);
    const DWORD cbElement = wCapability == 2 ? 2 : wCapability == 3 ? 8 : 128;
    for (std::size_t i = 0; i < voPapers.size() && (i + 1) * cbElement <= vbOut.size(); ++i)
    {
        BYTE* pb = vbOut.data() + i * cbElement;
        const Paper& o = voPapers[i];
        if (wCapability == 2)
            std::memcpy(pb, &o.wNumber, sizeof o.wNumber);
        else if (wCapability == 3)
        {
            std::memcpy(pb, &o.lWidth, sizeof o.lWidth);
            std::memcpy(pb + 4, &o.lLength, sizeof o.lLength);
        }
        else
        {
            // 64 characters, the last one always 0.
            const std::size_t cch = std::min<std::size_t>(o.sName.size(), 63);
            std::memcpy(pb, o.sName.data(), cch * sizeof(char16_t));
        }
    }
    return static_cast<DWORD>(voPapers.size());
}

bool IsPaperRequest(WORD wCapability)
{
    return wCapability == 2 || wCapability == 3 || wCapability == 16;  // papers, sizes, names
}

DWORD ElementSize(WORD wCapability)
{
    switch (wCapability)
    {
        case 2:  // DC_PAPERS
        case 6:  // DC_BINS
            return 2;
        case 3:   // DC_PAPERSIZE
        case 13:  // DC_ENUMRESOLUTIONS
            return 8;
        case 12:  // DC_BINNAMES
            return 48;
        case 14:  // DC_FILEDEPENDENCIES
        case 16:  // DC_PAPERNAMES
        case 29:  // DC_MEDIAREADY
        case 34:  // DC_MEDIATYPENAMES
            return 128;
        case 35:  // DC_MEDIATYPES
            return 4;
        case 65518:  // the margins of the DEVMODE's paper, a count of bytes
            return 1;
        case 65525:  // the forms list, records of 152 bytes
            return 152;
        default:
            return wCapability >= 0xFF00 ? kUnknownElement : 0;
    }
}

}  // namespace

extern "C" QD_EXPORT LONG QdDrvDeviceCapabilities(HANDLE hPrinter, const WCHAR* pszDeviceName,
                                                  WORD wCapability, void* pvOutput, DWORD cbOutput,
                                                  const DEVMODEW* poDevmode, DWORD cbDevmode)
{
    std::vector<BYTE> vbIn;
    if (poDevmode != nullptr && !CopyInput(poDevmode, cbDevmode, vbIn))
        return Fail(ERROR_INVALID_PARAMETER);
    PluginSession oSession(hPrinter);
    IPrintOemUI* poPlugin = oSession.Plugin();
    if (poPlugin == nullptr)
        return Fail(ERROR_MOD_NOT_FOUND);
    const DWORD cbBlock = PluginBlockSize(poPlugin, hPrinter);
    // The caller's DEVMODE as it is when it is the core driver's own, else
    // the defaults with it merged.
    std::vector<BYTE> vbDevmode =
        vbIn.size() == kPublicSize + PrivateAreaSize() + cbBlock &&
                InputBlock(vbIn, cbBlock) == vbIn.data() + kPublicSize + PrivateAreaSize()
            ? vbIn
            : BuildDevmode(poPlugin, hPrinter, pszDeviceName, cbBlock, vbIn);
    auto* poPublic = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
    void* pvBlock = cbBlock != 0 ? vbDevmode.data() + kPublicSize + PrivateAreaSize() : nullptr;

    // The core driver's own answer comes first and goes to the plug-in as the
    // old result; for a filling request the count is the plug-in's to
    // remember (0xFFFFFFFF).
    // The bins and the papers are the core driver's own; the plug-in may
    // change what it answers.
    std::vector<BYTE> vbNone;
    const bool fOwnAnswer = wCapability == 6 || IsPaperRequest(wCapability);
    const DWORD dwOwnCount = wCapability == 6 ? QdCoreDriverGetBins(nullptr, 0)
                             : IsPaperRequest(wCapability)
                                 ? WriteCorePapers(hPrinter, wCapability, vbNone)
                                 : 0;
    DWORD dwResult = 0;
    HRESULT hr = poPlugin->DeviceCapabilitiesW(nullptr, hPrinter, pszDeviceName, wCapability,
                                               nullptr, poPublic, pvBlock, dwOwnCount, &dwResult);
    if (FAILED(hr))
    {
        if (!fOwnAnswer)
            return Fail(ERROR_NOT_SUPPORTED);
        dwResult = dwOwnCount;
    }
    if (pvOutput == nullptr)
        return static_cast<LONG>(dwResult);

    const DWORD cbElement = ElementSize(wCapability);
    if (cbElement == 0)
        return static_cast<LONG>(dwResult);
    // An index only the plug-in knows gets a scratch well beyond any record
    // of its count.
    const std::uint64_t cbNeeded =
        cbElement == kUnknownElement
            ? std::uint64_t{kUnknownScratch} + std::uint64_t{256} * dwResult
            : std::uint64_t{cbElement} * dwResult;
    if (cbNeeded > std::uint64_t{kUnknownScratch} * 16)
        return Fail(ERROR_INVALID_DATA);
    if (cbElement != kUnknownElement && cbOutput < cbNeeded)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    // The plug-in writes into a scratch as long as its own count says, never
    // into the caller's buffer.
    std::vector<BYTE> vbScratch(static_cast<std::size_t>(std::max<std::uint64_t>(cbNeeded, 16)), 0);
    DWORD dwFilled = 0;
    if (SUCCEEDED(hr))
        hr = poPlugin->DeviceCapabilitiesW(nullptr, hPrinter, pszDeviceName, wCapability,
                                           vbScratch.data(), poPublic, pvBlock, 0xFFFFFFFF,
                                           &dwFilled);
    if (FAILED(hr))
    {
        // What the plug-in refuses the core driver answers where it can.
        if (!fOwnAnswer)
            return Fail(ERROR_NOT_SUPPORTED);
        std::fill(vbScratch.begin(), vbScratch.end(), BYTE{0});
        if (wCapability == 6)
            dwFilled = QdCoreDriverGetBins(reinterpret_cast<WORD*>(vbScratch.data()),
                                           static_cast<DWORD>(vbScratch.size() / sizeof(WORD)));
        else
            dwFilled = WriteCorePapers(hPrinter, wCapability, vbScratch);
        dwFilled = std::min<DWORD>(dwFilled, static_cast<DWORD>(vbScratch.size() / cbElement));
    }
    std::memcpy(pvOutput, vbScratch.data(),
                static_cast<std::size_t>(std::min<std::uint64_t>(cbNeeded, cbOutput)));
    return static_cast<LONG>(dwFilled);
}

extern "C" QD_EXPORT HRESULT QdDrvQueryJobAttributes(HANDLE hPrinter, const DEVMODEW* poDevmode,
                                                     DWORD cbDevmode, DWORD dwLevel, BYTE* pbInfo,
                                                     DWORD cbInfo)
{
    // The record's bytes by level: seven fields, then one, two and five more.
    constexpr DWORD kaRecordBytes[] = {0, 28, 32, 36, 56};
    if (dwLevel == 0 || dwLevel > 4 || pbInfo == nullptr || cbInfo < kaRecordBytes[dwLevel])
        return E_INVALIDARG;
    std::vector<BYTE> vbIn;
    if (poDevmode != nullptr && !CopyInput(poDevmode, cbDevmode, vbIn))
        return E_INVALIDARG;
    PluginSession oSession(hPrinter);
    IPrintOemUI* poPlugin = oSession.Plugin();
    if (poPlugin == nullptr)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    void* pv = nullptr;
    if (FAILED(poPlugin->QueryInterface(IID_IPrintOemUI2, &pv)) || pv == nullptr)
        return E_NOTIMPL;
    auto* poPlugin2 = static_cast<IPrintOemUI2*>(pv);
    const DWORD cbBlock = PluginBlockSize(poPlugin, hPrinter);
    std::vector<BYTE> vbDevmode = BuildDevmode(poPlugin, hPrinter, nullptr, cbBlock, vbIn);
    // The plug-in fills a whole record of the highest level; the caller gets
    // its level's part.
    std::vector<BYTE> vbRecord(kaRecordBytes[4], 0);
    const HRESULT hr = poPlugin2->QueryJobAttributes(
        hPrinter, reinterpret_cast<DEVMODEW*>(vbDevmode.data()), dwLevel, vbRecord.data());
    poPlugin2->Release();
    if (SUCCEEDED(hr))
        std::memcpy(pbInfo, vbRecord.data(), kaRecordBytes[dwLevel]);
    return hr;
}

extern "C" QD_EXPORT BOOL QdDrvPrinterEvent(const WCHAR* pszPrinterName, int iEvent, DWORD dwFlags,
                                            LONG_PTR lParam)
{
    HANDLE hPrinter = nullptr;
    if (platform::OpenPrinter(pszPrinterName, &hPrinter, nullptr) != ERROR_SUCCESS)
        return FALSE;
    BOOL fResult = FALSE;
    {
        PluginSession oSession(hPrinter);
        IPrintOemUI* poPlugin = oSession.Plugin();
        if (poPlugin == nullptr)
            platform::SetLastError(ERROR_MOD_NOT_FOUND);
        else if (FAILED(poPlugin->PrinterEvent(pszPrinterName, iEvent, dwFlags, lParam)))
            platform::SetLastError(ERROR_INVALID_FUNCTION);
        else
            fResult = TRUE;
    }
    platform::ClosePrinter(hPrinter);
    return fResult;
}

extern "C" QD_EXPORT BOOL QdDrvUpgradePrinter(DWORD dwLevel, BYTE* pbUpgradeInfo)
{
    if ((dwLevel != 1 && dwLevel != 2) || pbUpgradeInfo == nullptr)
    {
        platform::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const WCHAR* pszPrinterName =
        reinterpret_cast<const platform::DRIVER_UPGRADE_INFO_1W*>(pbUpgradeInfo)->pPrinterName;
    HANDLE hPrinter = nullptr;
    if (pszPrinterName == nullptr ||
        platform::OpenPrinter(pszPrinterName, &hPrinter, nullptr) != ERROR_SUCCESS)
        return FALSE;
    BOOL fResult = FALSE;
    {
        PluginSession oSession(hPrinter);
        IPrintOemUI* poPlugin = oSession.Plugin();
        if (poPlugin == nullptr)
            platform::SetLastError(ERROR_MOD_NOT_FOUND);
        else if (FAILED(poPlugin->UpgradePrinter(dwLevel, pbUpgradeInfo)))
            platform::SetLastError(ERROR_INVALID_FUNCTION);
        else
            fResult = TRUE;
    }
    platform::ClosePrinter(hPrinter);
    return fResult;
}

extern "C" QD_EXPORT BOOL QdDrvDriverEvent(DWORD dwDriverEvent, DWORD dwLevel, BYTE* pbDriverInfo,
                                           LONG_PTR lParam)
{
    // The plug-in is found among the dependent files of the record.
    if (dwLevel != 3 || pbDriverInfo == nullptr)
    {
        platform::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* poInfo = reinterpret_cast<const platform::DRIVER_INFO_3W*>(pbDriverInfo);
    DriverFiles oFiles;
    if (poInfo->pConfigFile != nullptr)
        oFiles.sConfigFile = poInfo->pConfigFile;
    for (const WCHAR* psz = poInfo->pDependentFiles; psz != nullptr && *psz != 0;)
    {
        oFiles.vsDependentFiles.emplace_back(psz);
        psz += oFiles.vsDependentFiles.back().size() + 1;
    }
    PluginSession oSession(oFiles);
    IPrintOemUI* poPlugin = oSession.Plugin();
    if (poPlugin == nullptr)
    {
        platform::SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (FAILED(poPlugin->DriverEvent(dwDriverEvent, dwLevel, pbDriverInfo, lParam)))
    {
        platform::SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    return TRUE;
}

namespace
{

/// The run whose common-property-sheet calls are recorded (one sheet at a
/// time per thread).
QD_LOADED_MODULE_THREAD_LOCAL platform::QdPropertySheetRun* t_poSheetRun = nullptr;

LONG_PTR RecordComPropSheetCall(HANDLE hSheet, UINT uFunction, LONG_PTR lParam1, LONG_PTR lParam2)
{
    platform::QdPropertySheetRun* po = t_poSheetRun;
    if (po != nullptr && po->cCalls < std::size(po->aoCalls))
        po->aoCalls[po->cCalls++] = {reinterpret_cast<ULONG_PTR>(hSheet), uFunction, lParam1,
                                     lParam2};
    return 1;
}

/// The core driver's items of a sheet: the document page's form, orientation
/// and a resource-named item, the printer page's two items; then the hiding
/// item when asked for.
std::vector<OPTITEM> SheetItems(bool fDevice, bool fHideDeviceTab)
{
    const auto fnItem = [](const char16_t* pszName, BYTE bPubId)
    {
        OPTITEM o{};
        o.cbSize = sizeof o;
        o.pName = pszName;
        o.DMPubID = bPubId;
        return o;
    };
    std::vector<OPTITEM> vo;
    if (fDevice)
    {
        vo.push_back(fnItem(u"Installable Options", 0));
        vo.push_back(fnItem(u"Printer Memory", 0));
    }
    else
    {
        vo.push_back(fnItem(u"Paper Size", 9));
        vo.push_back(fnItem(u"Orientation", 1));
        vo.push_back(fnItem(reinterpret_cast<const char16_t*>(std::uintptr_t{419}), 0));
    }
    if (fHideDeviceTab)
        vo.push_back(fnItem(u"#HIDE_DEV_SET_TAB#", 0));
    return vo;
}

}  // namespace

extern "C" QD_EXPORT HRESULT QdDrvPropertySheets(HANDLE hPrinter,
                                                 platform::QdPropertySheetRun* poRun)
{
    if (poRun == nullptr)
        return E_INVALIDARG;
    std::vector<BYTE> vbIn;
    if (poRun->pbDevmode != nullptr && poRun->cbDevmode != 0 &&
        !CopyInput(reinterpret_cast<const DEVMODEW*>(poRun->pbDevmode), poRun->cbDevmode, vbIn))
        return E_INVALIDARG;
    PluginSession oSession(hPrinter);
    IPrintOemUI* poPlugin = oSession.Plugin();
    if (poPlugin == nullptr)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    std::vector<BYTE> vbDevmode =
        BuildDevmode(poPlugin, hPrinter, nullptr, PluginBlockSize(poPlugin, hPrinter), vbIn);

    // The item list: sized first, then handed over with the lists.
    std::vector<OPTITEM> voItems =
        SheetItems(poRun->fDevice != FALSE, poRun->fHideDeviceTab != FALSE);
    OPTITEM oNoPluginItem{};
    OEMCUIPPARAM oItems{};
    oItems.cbSize = sizeof oItems;
    oItems.hPrinter = hPrinter;
    oItems.pPublicDM = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
    oItems.pDrvOptItems = voItems.data();
    oItems.cDrvOptItems = static_cast<DWORD>(voItems.size());
    const DWORD dwMode = poRun->fDevice ? OEMCUIP_PRNPROP : OEMCUIP_DOCPROP;
    poPlugin->CommonUIProp(dwMode, &oItems);
    oItems.pOEMOptItems = &oNoPluginItem;
    poPlugin->CommonUIProp(dwMode, &oItems);
    poRun->cItems = 0;
    for (const OPTITEM& r : voItems)
    {
        if (poRun->cItems == std::size(poRun->aoItems))
            break;
        platform::QdPropertySheetItem& ro = poRun->aoItems[poRun->cItems++];
        ro = platform::QdPropertySheetItem{};
        if ((reinterpret_cast<std::uintptr_t>(r.pName) & ~std::uintptr_t{0xFFFF}) == 0)
            ro.wResourceName = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(r.pName));
        else
            for (std::size_t i = 0; i + 1 < std::size(ro.szName) && r.pName[i] != 0; ++i)
                ro.szName[i] = r.pName[i];
        ro.bDmPubId = r.DMPubID;
        ro.dwFlags = r.Flags;
    }

    OEMUIPSPARAM oParam{};
    oParam.cbSize = sizeof oParam;
    oParam.hPrinter = hPrinter;
    oParam.pPublicDM = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
    if (poRun->fNoPermission)
        oParam.dwFlags = poRun->fDevice ? DPS_NOPERMISSION : DM_NOPERMISSION;
    PROPSHEETUI_INFO oInfo{};
    oInfo.cbSize = sizeof oInfo;
    oInfo.Version = PROPSHEETUI_INFO_VERSION;
    oInfo.hComPropSheet = reinterpret_cast<HANDLE>(std::uintptr_t{0x10003});
    oInfo.pfnComPropSheet = &RecordComPropSheetCall;
    oInfo.lParamInit = reinterpret_cast<LONG_PTR>(&oParam);
    poRun->cCalls = 0;
    t_poSheetRun = poRun;
    const auto fnRequest = [&](WORD wReason, LONG_PTR lParam)
    {
        oInfo.Reason = wReason;
        return poRun->fDevice ? poPlugin->DevicePropertySheets(&oInfo, lParam)
                              : poPlugin->DocumentPropertySheets(&oInfo, lParam);
    };
    poRun->hrInit = fnRequest(PROPSHEETUI_REASON_INIT, poRun->lParam);
    poRun->hrSetResult = fnRequest(PROPSHEETUI_REASON_SET_RESULT, 0);
    poRun->hrDestroy = fnRequest(PROPSHEETUI_REASON_DESTROY, 0);
    t_poSheetRun = nullptr;

    poRun->cbDevmode = static_cast<DWORD>(vbDevmode.size());
    if (poRun->pbDevmode != nullptr && poRun->cbCapacity >= vbDevmode.size())
        std::memcpy(poRun->pbDevmode, vbDevmode.data(), vbDevmode.size());
    return S_OK;
}

extern "C" QD_EXPORT int QdDrvDocumentEvent(HANDLE hPrinter, void* hdc, int iEscape, ULONG cbIn,
                                            void* pvIn, ULONG cbOut, void* pvOut)
{
    const int iEvent = iEscape & 0xFFFF;
    const bool fFirst = iEvent == platform::DOCUMENTEVENT_QUERYFILTER ||
                        iEvent == platform::DOCUMENTEVENT_CREATEDCPRE;
    std::shared_ptr<EventSession> po = SessionOf(hPrinter, fFirst);
    if (po == nullptr)
        return platform::DOCUMENTEVENT_UNSUPPORTED;
    // The post events give the plug-in back the DEVMODE it made at the pre
    // event, which it frees; the context keeps the core driver's copy.
    const bool fPost = iEvent == platform::DOCUMENTEVENT_CREATEDCPOST ||
                       iEvent == platform::DOCUMENTEVENT_RESETDCPOST;
    DEVMODEW* poPluginDevmode = po->poPluginDevmode;
    if (fPost)
    {
        pvIn = &poPluginDevmode;
        cbIn = kPointerSize;
        po->poPluginDevmode = nullptr;
    }
    int iResult = platform::DOCUMENTEVENT_UNSUPPORTED;
    const HRESULT hr =
        po->poPlugin->DocumentEvent(hPrinter, hdc, iEscape, cbIn, pvIn, cbOut, pvOut, &iResult);
    if (hr == E_NOTIMPL)
        iResult = platform::DOCUMENTEVENT_UNSUPPORTED;
    const bool fPre = iEvent == platform::DOCUMENTEVENT_CREATEDCPRE ||
                      iEvent == platform::DOCUMENTEVENT_RESETDCPRE;
    if (fPre && pvOut != nullptr && cbOut >= kPointerSize)
    {
        auto** ppoOut = static_cast<DEVMODEW**>(pvOut);
        po->poPluginDevmode = *ppoOut;
        if (*ppoOut != nullptr && (*ppoOut)->dmSize != 0)
        {
            const auto* pb = reinterpret_cast<const BYTE*>(*ppoOut);
            po->vbDevmodeCopy.assign(pb, pb + (*ppoOut)->dmSize + (*ppoOut)->dmDriverExtra);
            *ppoOut = reinterpret_cast<DEVMODEW*>(po->vbDevmodeCopy.data());
        }
    }
    if ((iEvent == platform::DOCUMENTEVENT_CREATEDCPRE &&
         iResult == platform::DOCUMENTEVENT_FAILURE) ||
        iEvent == platform::DOCUMENTEVENT_DELETEDC)
    {
        // The context is not made, or is gone: so is its session. A DEVMODE
        // the plug-in made for a refused context is its own to free.
        EndSession(hPrinter);
    }
    return iResult;
}
