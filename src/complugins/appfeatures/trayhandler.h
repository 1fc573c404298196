// TrayHandler: how the printer's Windows input bins (the bin numbers of
// dmDefaultSource and of the device-capability bin lists) correspond to the
// data model's trays (values of "input-tray"), and the user's tray mappings
// kept per printer in the printer data (layout in traymappingblob.h).
#pragma once

#include "complugins/devcaps/devicecapabilitygroups.h"
#include "datamodel/attributes/valueid.h"
#include "environment/productdata.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <map>
#include <vector>

class CapabilitiesManager;
class DataModelFeatureServices;
class DeviceCapabilityLists;
class FeatureServices;
class MSDeviceCapabilities;
class ProductStringLoader;
class SourceDataIntegratorInterfaces;
class VDevmode;

/// Owned and made by the application feature services, which forward every
/// tray operation to it. Two sources: the device bin map, read once from the
/// printer's input-bin list, and the mapped-tray records of the printer data
/// "TrayMappings", reread whenever "TrayMappingCRC" changes. A mapped record
/// hides a device bin of the same number. Everything it is given is
/// borrowed. One thread at a time; nothing throws.
class TrayHandler
{
public:
    /// Bin 15 and the tray value it always stands for.
    static constexpr unsigned int s_uiAutomaticBin = 15;
    static constexpr DataModelIds::tagValueEnum s_eAutomaticTray =
        DataModelIds::VAL_MEDIA_AUTOMATIC;

    /// `poLists` (may be null: the process's reader) reads the bin list.
    TrayHandler(ProductStringLoader* poLoader, VDevmode* poDevmode, HANDLE hPrinter,
                MSDeviceCapabilities* poCapabilities, DeviceCapabilityLists* poLists = nullptr);
    virtual ~TrayHandler();
    TrayHandler(const TrayHandler&) = delete;
    TrayHandler& operator=(const TrayHandler&) = delete;

    void SetDataModelInterfaces(FeatureServices* poServices, CapabilitiesManager* poCapabilities,
                                SourceDataIntegratorInterfaces* poIntegrator,
                                DataModelFeatureServices* poModel);

    // Queries; each loads the device bins first when they are neither loaded
    // nor being loaded.
    /// Unless `fDeviceOnly`, the first mapped record of the tray; then the
    /// first device bin (in bin order) of it; else 0.
    int GetMsTrayId(const ValueId& oTray, bool fDeviceOnly);
    /// Bin 15 "automatic"; a mapped record's tray; the device bin's; else
    /// "automatic".
    ValueId GetTrayValueId(unsigned int uiMsBin);
    /// Mapped record, then device bin; else 5001.
    std::int32_t GetTrayEnum(unsigned int uiMsBin);
    /// Unless `fDeviceOnly` a mapped record's name; a device bin's name; the
    /// product string of the tray (of its media type for a media-type tray);
    /// its display string; else product string 2218.
    CVString GetTrayName(const ValueId& oTray, bool fDeviceOnly);
    /// A non-zero bin's mapped or device name; otherwise the product string of
    /// "automatic" when the tray is a required feature, else product string 2218.
    CVString GetTrayName(unsigned int uiMsBin);
    bool IsTraySupported(const ValueId& oTray);
    bool IsTraySupported(unsigned int uiMsBin);
    /// The tray value's keyword is also a "media-type" keyword.
    bool IsTrayMediaType(const ValueId& oTray);
    /// That media type's value below 11166, else 5001.
    std::int32_t GetTrayMediaType(const ValueId& oTray);
    /// Records the device bin (an empty name: the tray's product string).
    void SetMsTrayId(std::int32_t iTray, unsigned int uiMsBin, const CVString& sName);
    /// The mapping text while mapped records exist, else empty.
    CVString GetMappingDriverEmulation();
    /// "\"<name>\" (<bin>) is mapped to \"<keyword>\"" for the first mapped
    /// record of the bin, else "Unmapped (<bin>)".
    CVString GetMappingEntriesDebug(unsigned int uiMsBin);

    // Mapped trays.
    bool IsTrayMappingEnabled();
    void GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays);
    /// Replaces the mapped records, then stores them with the text.
    bool PersistMappedTrayInformation(CVString& sText, std::vector<_tag_InputBinRec>& voTrays);
    /// Stores the mapped records with the text: "TrayMappings", then
    /// "TrayMappingCRC". False without a valid printer handle or when either
    /// write fails; when the blob is not written the stored CRC stays as it
    /// was. On success the device-capability caches and the first-level
    /// DEVMODE cache of the printer are invalidated.
    bool PersistMappedTrayInformation(CVString& sText);
    /// Clears the loaded flag and empties the device bin map.
    void ClearTrayMappings();
    /// Publishes the trays that stand for media types as trays and drops
    /// mapped records whose tray the data model does not support.
    void UpdateTraysCapabilities();

    /// Rereads the mapped records when there are none or "TrayMappingCRC"
    /// changed. A blob that is refused (CRC, version, length, one that does
    /// not expand) leaves no mapped records; it is logged.
    void LoadMappedTrays();
    /// Loads the mapped trays, then (once) the device bin map.
    void LoadDeviceBins();

    DWORD GetLastAcceptedCrc() const { return m_dwLastCrc; }
    /// Replaces the device bin list reader (not owned; null: the process's).
    void SetDeviceCapabilityLists(DeviceCapabilityLists* poLists) { m_poLists = poLists; }

private:
    struct DeviceBin
    {
        ValueId oTray;
        CVString sName;
    };
    const _tag_InputBinRec* FindMappedByBin(unsigned int uiMsBin) const;
    const _tag_InputBinRec* FindMappedByTray(std::int32_t iTray) const;
    bool IsValidPrinter() const;
    CVString ProductString(std::int32_t iValue) const;
    CVString ProductStringId(unsigned int uiId) const;
    void LoadDeviceBinsIfNeeded();

    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    std::map<std::int32_t, DeviceBin> m_oDeviceBins;
    std::vector<_tag_InputBinRec> m_voMapped;
    CVString m_sMappingText;
    DataModelFeatureServices* m_poModel = nullptr;
    CapabilitiesManager* m_poCapabilities = nullptr;
    FeatureServices* m_poServices = nullptr;
    ProductStringLoader* m_poLoader;
    MSDeviceCapabilities* m_poDeviceCapabilities;
    HANDLE m_hPrinter;
    VDevmode* m_poDevmode;
    DeviceCapabilityLists* m_poLists;
    bool m_fDeviceBinsLoaded = false;
    bool m_fLoading = false;
    DWORD m_dwLastCrc = 0;
    ProductData m_oProductData;  ///< initialised from the printer on first use
};
