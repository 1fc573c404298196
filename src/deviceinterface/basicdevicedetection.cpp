// The synchronous identification of the printer at the port.
#include "deviceinterface/basicdevicedetection.h"

#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/deviceinterface_internal.h"
#include "deviceinterface/devicelink.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

BasicDeviceDetection::BasicDeviceDetection(const CVString& sCommunityName)
    : ThreadedBidi(DataModelIds::EVENT_ANY, DATA_MODEL_MODE_DETACHED, CVString(s_pszCacheValueName),
                   s_dwCommonCacheSeed, -1),
      m_sCommunityName(sCommunityName)
{
}

BasicDeviceDetection::~BasicDeviceDetection()
{
    ShutDownThreads();
}

std::shared_ptr<BidiDownload> BasicDeviceDetection::RunDownloadThread()
{
    // The identification, which the device interface waits for, runs on the
    // interface's constructing thread.
    return RunDownloadOnConstructingThread(
        [this]
        {
            const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
                ECIE_THREAD_BASIC_DEVICE_DETECTION,
                CVString(u"src/deviceinterface/basicdevicedetection"),
                CVString(u"RunBasicDeviceDetection_Thread"), 162, false, CVString()));
            return Detect();
        });
}

bool BasicDeviceDetection::MayUseDeviceStatusService(ProductData& oProduct)
{
    CVString sSupport = oProduct.GetInfo(CVString(u"VBDS_SUPPORT"));
    sSupport.TrimRight();
    const CVString sCode = oProduct.GetPrinterProductUniqueId();
    // The same universal list as the rest of the device interface decides by.
    const bool bUniversal = sCode == CVString(ProductData::s_pszUniversalDriverProductCode) ||
                            deviceinterfaceinternal::IsOneOf(
                                sCode, DeviceInterface::GetProductCodes(&oProduct).vsUniversal);
    return bUniversal || !sSupport.IsEmpty();
}

bool BasicDeviceDetection::Detect()
{
    // The device status service may answer the identification, except for a
    // product of its own that does not name the service.
    const bool bMayUseService = MayUseDeviceStatusService(GetProductData());

    CVString sModel;
    CVString sSysObjectID;
    const DeviceEndpoints oEndpoints(GetPortName());
    const bool bIdentified =
        DeviceLink::IdentifyDevice(oEndpoints.SnmpAddress(oEndpoints.GetHost()), true,
                                   bMayUseService, m_sCommunityName, sModel, sSysObjectID);
    if (bIdentified)
    {
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        m_sModelName = sModel;
        m_sSysObjectID = sSysObjectID;
    }
    m_bIdentified = bIdentified;
    return bIdentified;
}
