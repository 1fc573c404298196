// Library entry of qdui: its two exports, and the load-time set-up. On load
// the delay loader becomes active and the owner thread reads its settings; the
// libraries the delay loader obtained go when qdui goes.
#include "complugins/devcaps/devicecapabilitiesformssource.h"
#include "complugins/velkorui/oemcf.h"
#include "platform/exports.h"
#include "utilitiesstaticlib/dlldelayloader.h"
#include "utilitiesstaticlib/dllmanagerthread.h"

namespace
{

__attribute__((constructor)) void OnLibraryLoad()
{
    // qdui links qdsupport directly, so a missing sibling may raise the
    // support library's exception at once.
    DllDelayLoader::Instance().Activate(false);
    DllManagerThread::Instance().Initialize();
    LiveObjectRegistry::Instance();
    // The watermark capture takes its forms from the device capabilities.
    DeviceCapabilitiesFormsSource::Install();
}

}  // namespace

extern "C" QD_EXPORT HRESULT DllGetClassObject(const GUID& rclsid, const GUID& riid,
                                               void** ppv) noexcept
{
    return OemDllGetClassObject(rclsid, riid, ppv);
}

extern "C" QD_EXPORT HRESULT DllCanUnloadNow() noexcept
{
    return OemDllCanUnloadNow();
}
