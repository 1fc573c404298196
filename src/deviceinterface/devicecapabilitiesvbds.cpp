// The colour-adjustment capabilities over the device status service.
#include "deviceinterface/devicecapabilitiesvbds.h"

#include "datamodel/translators/attributetranslator.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/deviceinterface_internal.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <cstdint>
#include <utility>

// Asks the device for a fixed list of attributes, keeps the answers as shared buffers and merges
// them into the data model. `Store` appends under the lock, while importing and packing work on a
// copy of the pointer list, so the lock is not held during either. For the cache the answers are
// packed as length-prefixed records; unpacking fills a second list, which keeps cached answers
// apart from downloaded ones.
DeviceCapabilitiesVBDS::DeviceCapabilitiesVBDS(const CVString& sLanguage)
    : VBDSAttributes(DataModelIds::EVENT_UPDATE_DEV_CAPS_VBDS_DATA, CVString(s_pszCacheValueName),
                     sLanguage)
{
}

DeviceCapabilitiesVBDS::~DeviceCapabilitiesVBDS()
{
    ShutDownThreads();
}

bool DeviceCapabilitiesVBDS::ProceedWithBidi()
{
    // The base class decides first; the product code is looked up only when it agrees.
    if (!VBDSAttributes::ProceedWithBidi())
        return false;
    // The product codes (exact) whose colour capabilities are not asked for.
    return !deviceinterfaceinternal::IsOneOf(
        GetProductData().GetPrinterProductUniqueId(),
        DeviceInterface::GetProductCodes(&GetProductData()).vsWithoutColorCapabilities);
}

// An answer "abc" alone gives 11 bytes: 03 00 00 00, then 61 62 63, then 00 00 00 00. Without
// answers the payload is the four zero bytes, not empty.
ByteBuffer DeviceCapabilitiesVBDS::BuildCachePayload(const Answers& voAnswers)
{
    ByteBuffer oPayload;
    const auto Append32 = [&oPayload](std::uint32_t u)
    {
        // Shifting writes the lowest byte first whatever the byte order of the host.
        for (int i = 0; i < 4; ++i)
            oPayload.push_back(static_cast<BYTE>(u >> (8 * i)));
    };
    for (const std::shared_ptr<ByteBuffer>& po : voAnswers)
    {
        // A record of length 0 would read back as the end mark and hide the answers behind it.
        if (po == nullptr || po->empty())
            continue;
        Append32(static_cast<std::uint32_t>(po->size()));
        oPayload.insert(oPayload.end(), po->begin(), po->end());
    }
    Append32(0);
    return oPayload;
}

DeviceCapabilitiesVBDS::Answers DeviceCapabilitiesVBDS::ReadCachePayload(const ByteBuffer& oPayload)
{
    Answers vo;
    std::size_t i = 0;
    // `i` never passes the size, so this unsigned subtraction cannot wrap.
    while (oPayload.size() - i >= 4)
    {
        std::uint32_t uiLength = 0;
        for (int j = 0; j < 4; ++j)
            uiLength |= static_cast<std::uint32_t>(oPayload[i + static_cast<std::size_t>(j)])
                        << (8 * j);
        i += 4;
        // The length is compared with what is left rather than added to `i`, which avoids an
        // overflow. With 11 bytes and `i` at 4, a length of 7 fits and 8 ends the loop; records
        // read before that are kept.
        if (uiLength == 0 || uiLength > oPayload.size() - i)
            break;
        const auto itStart = oPayload.begin() + static_cast<std::ptrdiff_t>(i);
        vo.push_back(std::make_shared<ByteBuffer>(itStart, itStart + uiLength));
        i += uiLength;
    }
    return vo;
}

std::shared_ptr<BidiDownload> DeviceCapabilitiesVBDS::RunDownloadThread()
{
    return StartQuery(ECIE_THREAD_RUN_DEVICE_CAPABILITIES_VBDS, u"devicecapabilitiesvbds",
                      u"RunDeviceCapabilitiesVBDSDownload", s_pszAttributes);
}

void DeviceCapabilitiesVBDS::Store(ByteBuffer oAnswer)
{
    // The buffer is allocated before the lock is taken, which keeps the locked part short.
    auto po = std::make_shared<ByteBuffer>(std::move(oAnswer));
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    m_voAnswers.push_back(std::move(po));
}

void DeviceCapabilitiesVBDS::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    VBDSAttributes::IntegrateSourceData(oInterfaces);
    UpdateDataModel(GetKeptObservers(), nullptr, GetKeptCapabilities());
}

void DeviceCapabilitiesVBDS::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poServices = &oServices;
}

bool DeviceCapabilitiesVBDS::UpdateDataModelWithBidiInfo()
{
    bool bImported = false;
    // `Import` stands left of the `||`, so an earlier success does not skip the remaining answers.
    for (const std::shared_ptr<ByteBuffer>& po : GetAnswers())
        bImported = Import(*po, E_ACTION_MERGE) || bImported;
    return bImported;
}

bool DeviceCapabilitiesVBDS::UpdateDataModelWithCachedBidiInfo()
{
    const Answers vo = GetCachedAnswers();
    if (!vo.empty())
        Import(*vo.front(), E_ACTION_MERGE);
    return true;
}

bool DeviceCapabilitiesVBDS::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    oPayload = BuildCachePayload(GetAnswers());
    InvalidateDevmodesIfChanged(oPayload);
    return true;
}

bool DeviceCapabilitiesVBDS::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    Answers vo = ReadCachePayload(oPayload);
    // `vo` is declared before the lock, so the old answers it holds after the swap are released
    // once the lock is free again.
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    m_voCachedAnswers.swap(vo);
    return true;
}

DeviceCapabilitiesVBDS::Answers DeviceCapabilitiesVBDS::GetAnswers()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // The copy is made before the lock goes; the buffers themselves are shared, not copied.
    return m_voAnswers;
}

DeviceCapabilitiesVBDS::Answers DeviceCapabilitiesVBDS::GetCachedAnswers()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_voCachedAnswers;
}
