// ApplicationFeatureServices: the plug-in's answers to what the data model
// asks of the printer and the print system: the page sizes (built-in, forms,
// device sizes, custom and transient ones), the default margins, the default
// and supported resolutions, the tray mapping and the cached device
// capabilities.
#pragma once

#include "complugins/devcaps/devicecapabilitygroups.h"
#include "complugins/msdevmode/msdevmodeservices.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CForms;
class PageSizeDictionaryEntry;
class DeviceCapabilityLists;
class ProductStringLoader;

/// Page sizes live in two dictionaries made on first need: the quick one
/// (Letter, A4 and the custom sizes) answers without reading the device, the
/// main one (every built-in size) is merged with the device's paper list
/// first. The device's paper and resolution lists are read once and kept
/// until cleared; once the data model is attached the paper list is read
/// again only when forced. Tray questions go to the owned `TrayHandler`,
/// made only for a valid printer; without one they get the defaults.
///
/// The product data, string loader, DEVMODE and `MSDeviceCapabilities` given
/// are borrowed; a missing `MSDeviceCapabilities` is made and owned. One
/// thread at a time (the thread of the workflow object that owns it). Errors
/// of the page-size dictionary pass to the caller.
///
/// It also answers the DEVMODE helpers and the value mapper (the
/// `MsDevmodeServices` face) from the same dictionaries and trays.
class ApplicationFeatureServices final : public ApplicationFeatureServicesBase,
                                         public MsDevmodeServices
{
public:
    /// Letter, A4 and the two paper numbers the quick dictionary answers.
    static constexpr DataModelIds::tagValueEnum s_eLetter =
        DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
    static constexpr DataModelIds::tagValueEnum s_eA4 =
        DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;
    /// "iso-b5-envelope-b5", which counts as no envelope.
    static constexpr DataModelIds::tagValueEnum s_eIsoB5Envelope =
        DataModelIds::VAL_ISO_B5_ENVELOPE_B5;

    /// Keeps the five (a DEVMODE is wrapped in an owned `VDevmode`), then
    /// `Reset`. The DEVMODE counts as replaced.
    ApplicationFeatureServices(ProductData* poProductData, ProductStringLoader* poLoader,
                               DEVMODEW* poDevmode, HANDLE hPrinter,
                               MSDeviceCapabilities* poCapabilities);
    /// Over the DEVMODE of a `VDevmode` that stays the caller's; no product
    /// data or loader; an `MSDeviceCapabilities` is made when needed.
    ApplicationFeatureServices(VDevmode* poDevmode, HANDLE hPrinter);
    ~ApplicationFeatureServices() override;
    ApplicationFeatureServices(const ApplicationFeatureServices&) = delete;
    ApplicationFeatureServices& operator=(const ApplicationFeatureServices&) = delete;

    /// The owner's later call with other product data, loader, DEVMODE or
    /// printer: the fields are updated, the DEVMODE counts as replaced and
    /// `Reset` runs.
    void Update(ProductData* poProductData, ProductStringLoader* poLoader, DEVMODEW* poDevmode,
                HANDLE hPrinter);
    /// Replaces the reader of the device lists (not owned; null: the
    /// process's), and hands it to the tray handler.
    void SetDeviceCapabilityLists(DeviceCapabilityLists* poLists);

    // ApplicationFeatureServicesBase.
    void SetDataModelInterfaces(FeatureServices* poServices, CapabilitiesManager* poCapabilities,
                                SourceDataIntegratorInterfaces* poIntegrator,
                                DataModelFeatureServices* poModel) override;
    PageSizeDictionary* GetPageSizeDictionary(bool fUseProductStrings) override;
    TrayHandler* GetTrayHandler(bool fRecreate) override;
    bool AnyExist(const Dimension& oWidth, const Dimension& oLength) override;
    bool Exists(const ValueId& oValue) override;
    void CollectPageSizesByName(PageSizeDictionary& oDictionary, const CVString& sName,
                                std::vector<PageSize>& voSizes) override;
    void CollectPageSizesByMsId(PageSizeDictionary& oDictionary, int iMsId, bool fNoForms,
                                std::vector<PageSize>& voSizes) override;
    void CollectPageSizesByDimensions(PageSizeDictionary& oDictionary, const Dimension& oWidth,
                                      const Dimension& oLength, bool fFilter, bool fMakeIfNone,
                                      std::vector<PageSize>& voSizes) override;
    std::vector<PageSize> GetPageSizes(const CVString& sName) override;
    std::vector<PageSize> GetPageSizes(int iMsId, bool fNoForms) override;
    std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum eType) override;
    std::vector<PageSize> GetPageSizes(const Dimension& oWidth, const Dimension& oLength,
                                       bool fFilter, bool fMakeIfNone) override;
    PageSize GetPageSizeFromDictionary(PageSizeDictionary& oDictionary,
                                       const ValueId& oValue) override;
    PageSize GetPageSize(const ValueId& oValue) override;
    PageSize GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const ValueId& oMediaType, bool fPreferDefault,
                                  std::vector<PageSize>* pvoCandidates) override;
    int GetMsTrayId(const ValueId& oTray, bool fDeviceOnly) override;
    ValueId GetTrayValueId(unsigned int uiMsBin) override;
    std::int32_t GetTrayMediaType(const ValueId& oTray) override;
    std::int32_t GetTrayEnum(unsigned int uiMsBin) override;
    CVString GetTrayName(unsigned int uiMsBin) override;
    CVString GetTrayName(const ValueId& oTray, bool fDeviceOnly) override;
    void GetDefaultMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                           Dimension& oMargin4) override;
    Resolution GetDefaultResolution() override;
    ValueId GetDefaultCustomSizeUnits() override;
    HRESULT GetCachedDeviceCapabilities(std::uint16_t uiCapability, void* pvOutput,
                                        std::uint32_t* puiCount) override;
    VDevmode* GetVDevmode(bool fCreate) override;
    bool IsTrayMediaType(const ValueId& oTray) override;
    bool IsTrayMappingEnabled() override;
    void GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays) override;
    bool PersistMappedTrayInformation(CVString& sDisplay,
                                      std::vector<_tag_InputBinRec>& voTrays) override;
    bool PersistMappedTrayInformation(CVString& sDisplay) override;
    PageSize AddNewMsForm(const Dimension& oWidth, const Dimension& oLength, const ValueId& oUnits,
                          bool fMakeName, int iMsId, CVString& sFormName) override;
    void SetMsTrayIdWithProductName(const ValueId& oTray, unsigned int uiMsBin) override;
    void SetMsTrayId(const ValueId& oTray, unsigned int uiMsBin, const CVString& sName) override;
    void SetMsTrayId(std::int32_t iTray, unsigned int uiMsBin, const CVString& sName) override;
    void SetDefaultMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                           const Dimension& oMargin3, const Dimension& oMargin4) override;
    PageSize AddTransientPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const CVString& sName, int iMsId,
                                  DataModelIds::PageSizeTypeEnum eType,
                                  bool fAddToCapabilities) override;
    void UpdateTraysCapabilities() override;
    void Reset() override;
    void RefreshAfterDevmodeChange() override;
    void UpdatePageSizesFromDevice(bool fForce, bool fUseProductStrings) override;
    void UpdateResolutionsFromDevice() override;
    bool IsResolutionSupported(const Resolution& oResolution) override;
    bool IsTraySupported(unsigned int uiMsBin) override;
    bool IsTraySupported(const ValueId& oTray) override;
    /// A group type (25009 any custom: 25003, 25005, 25007, 25008; 25010:
    /// 25001, 25002; 25011: 25001, 25002, 25004; 25012: 25001, 25004) or a
    /// single one; for the single type 25002 a B5 envelope answers false.
    bool ContainsPageSizeOfType(const std::vector<PageSize>& voSizes,
                                DataModelIds::PageSizeTypeEnum eType) override;
    bool ContainsCustomPageSize(const std::vector<PageSize>& voSizes, int iMsId) override;
    bool IsCustomMsPaperId(int iMsId) override;
    CapabilitiesManager* GetCapabilitiesManager() override;
    void ClearCaches() override;
    void ClearPageSizeData() override;
    void ClearResolutionMapping() override;
    void ClearTrayMappings(bool fRecreate) override;
    CVString GetMappingDriverEmulation() override;
    CVString GetMappingEntriesDebug(unsigned int uiMsBin) override;
    void Dump() override {}
    PageSizeDictionary* GetQuickPageSizeDictionary(bool fUseProductStrings) override;

    // MsDevmodeServices.
    std::vector<DevmodePageSize> GetPageSizesByPaperNumber(short sPaperNumber) override;
    std::vector<DevmodePageSize> GetPageSizesByFormName(const CVString& sFormName) override;
    /// `fFilter` and `fMakeIfNone` as for `GetPageSizes` by dimensions.
    std::vector<DevmodePageSize> GetPageSizesByDimensions(LONG lWidth, LONG lLength, bool fFilter,
                                                          bool fMakeIfNone) override;
    std::int32_t GetPaperUnits() override;
    /// False for a value the dictionaries do not hold.
    bool GetPageSizeOfValue(std::int32_t iValue, DevmodePageSize& oPageSize) override;
    DevmodePageSize GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                         std::int32_t iMediaType, bool fPreferDefault,
                                         const std::vector<DevmodePageSize>& voCandidates) override;
    bool IsResolutionSupported(const DevmodeResolution& oResolution) override;
    /// The supported resolution nearest in the sum of both differences; the
    /// given one when none is known.
    DevmodeResolution GetNearestSupportedResolution(const DevmodeResolution& oResolution) override;
    ProductData* GetProductData() override { return m_poProductData; }
    bool IsTraySupported(short sDefaultSource) override;
    /// A new DEVMODE counts as replaced, and what depends on it is read
    /// again (`RefreshAfterDevmodeChange`).
    void SetDevmode(DEVMODEW* poDevmode, DWORD cbReceived) override;
    short GetMsTrayId(std::int32_t iTrayValueId) override;
    std::int32_t GetTrayValueId(short sBin) override;

    /// The members of a page-size type: itself, or a group's members in
    /// their order.
    static std::vector<DataModelIds::PageSizeTypeEnum> TypesOf(
        DataModelIds::PageSizeTypeEnum eType);
    /// The handler used for the device lists (made when none was given).
    MSDeviceCapabilities& GetDeviceCapabilities();
    bool HasMainDictionary() const { return m_poMainDictionary != nullptr; }
    bool HasQuickDictionary() const { return m_poQuickDictionary != nullptr; }

private:
    bool HasPrinter() const;
    DeviceCapabilityLists& Lists() const;
    /// Hands the tray handler's mapped trays to the device-capability handler.
    void ConnectMappedTrays();
    CVString ProductString(unsigned int uiId) const;
    void CollectEntries(PageSizeDictionary& oDictionary,
                        const std::vector<const PageSizeDictionaryEntry*>& vpoEntries,
                        std::vector<PageSize>& voSizes);

    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    DataModelFeatureServices* m_poModel = nullptr;
    CapabilitiesManager* m_poCapabilities = nullptr;
    FeatureServices* m_poServices = nullptr;
    DEVMODEW* m_poDevmode = nullptr;
    DWORD m_cbDevmode = 0;  ///< bytes received with it; 0: dmSize + dmDriverExtra
    HANDLE m_hPrinter = nullptr;
    ProductStringLoader* m_poLoader = nullptr;
    ProductData* m_poProductData = nullptr;
    bool m_fDevmodeReplaced = false;
    std::vector<DevCapsPaperEntry> m_voPapers;
    std::vector<DevCapsResolutionEntry> m_voResolutions;
    MSDeviceCapabilities* m_poDeviceCapabilities = nullptr;
    std::unique_ptr<MSDeviceCapabilities> m_poOwnedDeviceCapabilities;
    std::unique_ptr<TrayHandler> m_poTrayHandler;
    std::unique_ptr<PageSizeDictionary> m_poMainDictionary;
    std::unique_ptr<PageSizeDictionary> m_poQuickDictionary;
    /// Letter and A4 of the quick dictionary, found on first use.
    const PageSizeDictionaryEntry* m_poQuickLetter = nullptr;
    const PageSizeDictionaryEntry* m_poQuickA4 = nullptr;
    std::unique_ptr<VDevmode> m_poOwnedVDevmode;
    VDevmode* m_poVDevmode = nullptr;
    bool m_fPageSizesLoaded = false;
    /// What an empty paper list was read under: the span of the task (a
    /// merge's step, `PrinterFactsScope`), the printer, the DEVMODE, the
    /// list's kind, the process's cache writes and the DEVMODE's entry 1.
    /// While all are the same the list is not asked for again (the media
    /// handler asks for the page sizes many times per data model); outside a
    /// span it is asked for on every question.
    struct EmptyPaperListRead
    {
        std::uint64_t uiSpan = 0;
        HANDLE hPrinter = nullptr;
        const VDevmode* poDevmode = nullptr;
        DWORD dwKind = 0;
        std::uint64_t uiCacheWrites = 0;
        ByteBuffer oEntry1;
    };
    std::optional<EmptyPaperListRead> m_oEmptyPaperListRead;
    bool m_fResolutionsLoaded = false;
    ValueId m_oCustomSizeUnits;
    std::unique_ptr<CForms> m_poForms;
    DeviceCapabilityLists* m_poLists = nullptr;  ///< not owned; null: the process's
};
