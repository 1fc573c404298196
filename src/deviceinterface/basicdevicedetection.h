// BasicDeviceDetection: who the printer at the port is, asked over SNMP on
// the caller's thread (its system object identifier and model name). The
// device interface reads the answer right after `Initialize`.
#pragma once

#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

/// A device-data object apart from the data model (event 21001, data-model
/// mode 0) that caches nothing, so every `Initialize` asks the device at once.
/// The address is the port name, with the port's configured SNMP port number.
class QDENGINE_API BasicDeviceDetection final : public ThreadedBidi
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VBasicDeviceDetection";

    /// `sCommunityName`: the read community (empty: "public").
    explicit BasicDeviceDetection(const CVString& sCommunityName);
    ~BasicDeviceDetection() override;

    bool IsIdentified() const { return m_bIdentified; }
    /// The model name and system object identifier the device reported.
    const CVString& GetModelName() const { return m_sModelName; }
    const CVString& GetSysObjectID() const { return m_sSysObjectID; }

    /// No answer is ever cached or taken from a cache (`ProvideCacheDataBytes`
    /// and `UnpackCachedDataBytes` refuse), so the store is not searched for
    /// one: every identification asks the device.
    bool RetrieveCachedBidiData() override { return false; }

    /// Whether the identification may ask the device status service: it may
    /// for a universal driver's installation (its own product code, or one
    /// the universal product-code list names, `DeviceInterface::ProductCodes`)
    /// and for a product whose "VBDS_SUPPORT" is not blank.
    static bool MayUseDeviceStatusService(ProductData& oProduct);

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override { return false; }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
    bool UnpackCachedDataBytes(const ByteBuffer&) override { return false; }

private:
    bool Detect();

    CVString m_sModelName;
    CVString m_sSysObjectID;
    std::atomic<bool> m_bIdentified{false};
    const CVString m_sCommunityName;
};
