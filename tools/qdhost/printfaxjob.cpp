// "qdhost print --fax": the job's DEVMODE made a LAN fax job, as the fax
// page of the printing preferences leaves it: job type fax, a cover sheet
// with the recipients and the sender shown, the sender's name and
// organisation on it, Letter size. The settings are made through the
// driver's settings API, in a session on the job's DEVMODE, so the driver
// writes its own private block.
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "qdhost/qdhost.h"

#include <cstdint>
#include <string>

namespace qdhost
{
namespace
{

// The fax settings by keyword path: the job type, then the members of the
// fax collection and of its cover sheet.
constexpr const char16_t* kCoverSheet = u"fax-out-col/vdrv-lanfax-coversheet-col/";

struct FaxOption
{
    const char16_t* pszKeyword;
    const char16_t* pszValue;
};

constexpr FaxOption kFaxOptions[] = {
    {u"vdrv-job-type", u"fax"},
    {u"fax-out-col/vdrv-lanfax-coversheet", u"lanfax-coversheet-on"},
    {u"fax-out-col/vdrv-lanfax-recipientinfo", u"lanfax-recipientinfo-show"},
    {u"fax-out-col/vdrv-lanfax-senderinfo", u"lanfax-senderinfo-show"},
};

/// Sets the fax settings in the open session and applies them; the first
/// failing call's code.
HRESULT SetFaxSettings(IVelkorDriverSettingsHelper& ro, const std::u16string& sSender,
                       const std::u16string& sOrganisation)
{
    const std::u16string sCover(kCoverSheet);
    HRESULT hr = ro.BeginMassSet();
    for (const FaxOption& o : kFaxOptions)
        if (SUCCEEDED(hr))
            hr = ro.SetStringOrKeywordValue(o.pszKeyword, o.pszValue);
    if (SUCCEEDED(hr))
        hr = ro.SetStringOrKeywordValue((sCover + u"vdrv-lanfax-coversheet-name").c_str(),
                                        sSender.c_str());
    if (SUCCEEDED(hr))
        hr = ro.SetStringOrKeywordValue((sCover + u"vdrv-lanfax-coversheet-organization").c_str(),
                                        sOrganisation.c_str());
    // Letter, in tenths of a millimetre, drawn blended.
    if (SUCCEEDED(hr))
        hr = ro.SetIntValue((sCover + u"vdrv-lanfax-coversheet-media-size-x").c_str(), 2159);
    if (SUCCEEDED(hr))
        hr = ro.SetIntValue((sCover + u"vdrv-lanfax-coversheet-media-size-y").c_str(), 2794);
    if (SUCCEEDED(hr))
        hr = ro.SetStringOrKeywordValue(
            (sCover + u"vdrv-lanfax-coversheet-watermark-drawmode").c_str(), u"blended");
    const HRESULT hrEnd = ro.EndMassSet();
    if (SUCCEEDED(hr))
        hr = hrEnd;
    if (SUCCEEDED(hr))
        hr = ro.Apply();
    return hr;
}

}  // namespace

IVelkorDriverSettingsHelper* CreateSettingsHelper(const PluginEntries& oEntries, HRESULT& rhr)
{
    void* pvFactory = nullptr;
    rhr = oEntries.fnGetClassObject(CLSID_VelkorPrintDriverApi, IID_IClassFactory, &pvFactory);
    if (FAILED(rhr))
        return nullptr;
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pv = nullptr;
    rhr = poFactory->CreateInstance(nullptr, IID_IVelkorDriverSettingsHelper, &pv);
    poFactory->Release();
    if (SUCCEEDED(rhr) && pv == nullptr)
        rhr = E_FAIL;
    return FAILED(rhr) ? nullptr : static_cast<IVelkorDriverSettingsHelper*>(pv);
}

HRESULT MakeFaxJobDevmode(std::vector<BYTE>& vbDevmode, const std::string& sPrinter,
                          const std::string& sSender, const std::string& sOrganisation)
{
    if (vbDevmode.size() < sizeof(DEVMODEW))
        return E_INVALIDARG;
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
    if (static_cast<std::size_t>(poDevmode->dmSize) + poDevmode->dmDriverExtra > vbDevmode.size())
        return E_INVALIDARG;
    PluginLoadFailure oFailure;
    const std::optional<PluginEntries> oEntries = LoadPlugin(oFailure);
    if (!oEntries)
        return oFailure.hr;
    HRESULT hr = S_OK;
    IVelkorDriverSettingsHelper* poApi = CreateSettingsHelper(*oEntries, hr);
    if (poApi != nullptr)
    {
        // The session writes into the DEVMODE itself at Apply.
        hr = poApi->CreateDevmodeSessionObject(VelkorPrintDriverApiHandler::kNormalCallerA,
                                               platform::Utf8ToUtf16(sPrinter).c_str(), poDevmode);
        if (SUCCEEDED(hr))
            hr = SetFaxSettings(*poApi, platform::Utf8ToUtf16(sSender),
                                platform::Utf8ToUtf16(sOrganisation));
        poApi->Release();
    }
    if (oEntries->fnCanUnloadNow() == S_OK)
        platform::FreeLibrary(oEntries->hModule);
    return hr;
}

}  // namespace qdhost
