// DeviceStatus: the device-data object that holds what the printer reports
// about itself (the `DeviceStatusRecord`: alerts, toner levels, input trays,
// saved-job disk space, directory servers, location) and writes it into the
// data model's current settings. The readers that fill the record over SNMP
// or the device status service derive from it.
//
// Cache: the value "VDeviceStatus" below the port's cache key, in the record's
// cache forms (devicestatusrecord.h): form 1 (the raw service answer) when
// the product data names "VBDS_SUPPORT", else form 2.
#pragma once

#include "deviceinterface/devicestatusrecord.h"
#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <atomic>
#include <cstdint>
#include <vector>

class SourceDataIntegratorInterfaces;

/// The record, its cache and the data-model update; abstract. Thread rules
/// are those of `ThreadedBidi`: `Update` runs on a download thread and hands
/// its record over through `StoreRecord`, under the object's lock; the
/// data-model update copies the record and clears the changed flag under the
/// lock, then writes the settings on the data model's thread, outside it; a
/// record handed over meanwhile stays marked changed for the next update.
/// Exceptions of the data model pass out of the update, the mass set and the
/// transaction ended on the way, and leave the record marked changed.
class QDENGINE_API DeviceStatus : public DataSource, public ThreadedBidi
{
public:
    /// The cache value name.
    static constexpr const char16_t* s_pszCacheValueName = u"VDeviceStatus";
    /// The oldest cached record that counts as fresh, in seconds.
    static constexpr LONG s_lMaximumCacheAge = 600;

    /// `ullStatusOptions`: bit flags that select what a download reads.
    explicit DeviceStatus(std::uint64_t ullStatusOptions);
    ~DeviceStatus() override;
    DeviceStatus(const DeviceStatus&) = delete;
    DeviceStatus& operator=(const DeviceStatus&) = delete;

    // --- DataSource ------------------------------------------------------------
    /// Keeps the integrator (for the service's documents and the media
    /// handler); nothing else.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    /// Nothing: the settings are written by the data-model update.
    void UpdateCurrentSettings(FeatureServices& oServices) override;

    // --- what a reader provides -------------------------------------------------
    /// The download: reads the device and hands the record over through
    /// `StoreRecord`; true when the device gave a usable answer.
    virtual bool Update() = 0;
    /// Reads the directory server data; true when it was read.
    virtual bool GetLDAPServerData() = 0;

    // --- the record --------------------------------------------------------------
    /// A copy of the record, taken under the lock.
    DeviceStatusRecord GetRecord();
    /// The first tray of the record whose tray identifier is `dwTray`, copied;
    /// false when there is none.
    bool GetTrayById(DWORD dwTray, _TrayState& oTray);
    /// Diagnostics; nothing.
    void DumpTrays() const {}
    void DumpTrays(const std::vector<_TrayState>&) const {}

    /// Whether the record differs from what the data model last received.
    bool IsChanged() const { return m_bChanged; }
    /// The result of the last download.
    bool IsAnswered() const { return m_bAnswered; }
    std::uint64_t GetStatusOptions() const { return m_ullStatusOptions; }
    /// Whether the product data names the device status service
    /// ("VBDS_SUPPORT" not blank); known once `Initialize` copied it.
    bool UsesStatusService() const { return m_bUsesStatusService; }

    /// Always true; learns on the way whether the service is used.
    bool ProceedWithBidi() override;

protected:
    /// Replaces the record by `oRecord` under the lock, marking it changed when
    /// it differs in anything that reaches the settings or the cache.
    void StoreRecord(const DeviceStatusRecord& oRecord);
    /// Marks the record changed (a reader that found a difference itself).
    void SetChanged() { m_bChanged = true; }
    /// Runs `fnChange(DeviceStatusRecord&)` on the record under the lock: a
    /// reader's way to swap in a list or write a level it built apart.
    template <typename Fn>
    void WithRecord(Fn&& fnChange)
    {
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        fnChange(m_oRecord);
    }

    // --- ThreadedBidi -----------------------------------------------------------
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    /// Without an answer, "vdrv-device-connection" becomes
    /// "device-connection-disconnected" (only when it is not already) and the
    /// record counts as changed; otherwise the data-model update.
    bool UpdateDataModelWithBidiInfo() override;
    /// The data-model update.
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;

private:
    /// Writes the record into the current settings in one transaction and one
    /// mass set (or hands the service's answer to the data model's import),
    /// then delivers event 21041; nothing when the record did not change.
    bool UpdateDataModelInternal();
    /// Writes `oRecord` into the settings; false when there is nothing to
    /// write (the service's answer is empty). Exceptions pass on.
    bool WriteRecord(FeatureServices& oServices, const DeviceStatusRecord& oRecord);
    void WriteTrays(FeatureServices& oServices, const DeviceStatusRecord& oRecord);

    DeviceStatusRecord m_oRecord;  ///< guarded by the lock
    std::atomic<bool> m_bChanged{true};
    std::atomic<bool> m_bAnswered{false};
    const std::uint64_t m_ullStatusOptions;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    std::atomic<bool> m_bUsesStatusService{false};
};
