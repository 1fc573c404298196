// The stand-in core driver's answer to the print system's DocumentProperties:
// its DEVMODE of its personality (corehelper.h) built around the UI
// plug-in's private block, the plug-in asked for the block's size, defaults
// and merge as the print system's core driver asks it.
#include "platform/com/unknown.h"
#include "platform/core/lasterror.h"
#include "platform/exports.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "qdcoredrv/coredriver_internal.h"
#include "qdcoredrv/corehelper.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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

/// One plug-in object for one request: the plug-in loaded from the driver's
/// dependent files, the object created through its class factory and given
/// the driver UI helper and the core helper; all released at the end.
class PluginSession
{
public:
    explicit PluginSession(HANDLE hPrinter)
    {
        DriverFiles oFiles;
        if (ReadDriverFiles(hPrinter, oFiles) != ERROR_SUCCESS)
            return;
        std::u16string sPath;
        m_hPlugin = LoadPlugin(oFiles, sPath);
        if (m_hPlugin == nullptr)
            return;
        auto fnGetClassObject = reinterpret_cast<PFN_DllGetClassObject>(
            platform::GetProcAddress(m_hPlugin, "DllGetClassObject"));
        void* pv = nullptr;
        if (FAILED(fnGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pv)) || pv == nullptr)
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
    ~PluginSession()
    {
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        if (m_poCore != nullptr)
            m_poCore->Release();
        if (m_hPlugin != nullptr)
            platform::FreeLibrary(m_hPlugin);
    }
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    IPrintOemUI* Plugin() const { return m_poPlugin; }

private:
    HMODULE m_hPlugin = nullptr;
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
    if ((dwMode & platform::DM_IN_BUFFER) != 0 && poInput != nullptr)
    {
        if (cbInput < kSizeFields)
            return Fail(ERROR_INVALID_PARAMETER);
        const DWORD cbClaimed = static_cast<DWORD>(poInput->dmSize) + poInput->dmDriverExtra;
        if (poInput->dmSize < kSizeFields)
            return Fail(ERROR_INVALID_PARAMETER);
        // Bytes the input claims beyond those held read as zero.
        vbIn.assign(cbClaimed, 0);
        std::memcpy(vbIn.data(), poInput, std::min(cbClaimed, cbInput));
    }

    PluginSession oSession(hPrinter);
    IPrintOemUI* poPlugin = oSession.Plugin();
    if (poPlugin == nullptr)
        return Fail(ERROR_MOD_NOT_FOUND);
    OEMDMPARAM oSize{};
    oSize.cbSize = sizeof oSize;
    oSize.hPrinter = hPrinter;
    const DWORD cbBlock = SUCCEEDED(poPlugin->DevMode(OEMDM_SIZE, &oSize)) ? oSize.cbBufSize : 0;
    const DWORD cbArea = PrivateAreaSize();
    const DWORD cbOwn = kPublicSize + cbArea + cbBlock;
    if (dwMode == 0)
        return static_cast<LONG>(cbOwn);
    if ((dwMode & platform::DM_OUT_BUFFER) == 0)
        return platform::IDOK;
    if (poOutput == nullptr || cbOutput < cbOwn)
        return Fail(ERROR_INSUFFICIENT_BUFFER);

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
        OEMDMPARAM oMerge{};
        oMerge.cbSize = sizeof oMerge;
        oMerge.hPrinter = hPrinter;
        oMerge.pPublicDMIn = reinterpret_cast<DEVMODEW*>(vbIn.data());
        oMerge.pPublicDMOut = poOut;
        oMerge.pOEMDMIn = InputBlock(vbIn, cbBlock);
        oMerge.pOEMDMOut = pvOutBlock;
        oMerge.cbBufSize = cbBlock;
        poPlugin->DevMode(OEMDM_MERGE, &oMerge);
    }
    std::memcpy(poOutput, vbOut.data(), cbOwn);
    return platform::IDOK;
}
