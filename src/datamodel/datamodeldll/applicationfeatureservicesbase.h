// ApplicationFeatureServicesBase: the application side's services object that
// the user-interface plug-in hands to the data model. Through it the data
// model and its media handlers ask about what only the printer and the print
// system know: page sizes, forms, margins, resolutions and the trays.
#pragma once

#include "datamodel/pagesizes/pagesizetype.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

class CapabilitiesManager;
class DataModelFeatureServices;
class Dimension;
class FeatureServices;
class MSDeviceCapabilities;
class PageSize;
class PageSizeDictionary;
class ProductData;
class Resolution;
class SourceDataIntegratorInterfaces;
class TrayHandler;
class ValueId;
class VDevmode;
struct _tag_InputBinRec;

/// Every operation is pure; the implementation is the plug-in's. The data
/// model calls it synchronously on its own thread; it owns nothing of the
/// model and the model owns nothing of it. The base keeps the product data
/// the services were built with (not owned; may be null).
class QDENGINE_API ApplicationFeatureServicesBase
{
public:
    explicit ApplicationFeatureServicesBase(ProductData* poProductData = nullptr)
        : m_poProductData(poProductData)
    {
    }
    virtual ~ApplicationFeatureServicesBase() = default;

    ProductData* GetProductData() const { return m_poProductData; }

    /// Stores the four faces of the data model (all null: forget them).
    virtual void SetDataModelInterfaces(FeatureServices* poServices,
                                        CapabilitiesManager* poCapabilities,
                                        SourceDataIntegratorInterfaces* poIntegrator,
                                        DataModelFeatureServices* poModel) = 0;
    virtual PageSizeDictionary* GetPageSizeDictionary(bool fUseProductStrings) = 0;
    virtual TrayHandler* GetTrayHandler(bool fRecreate) = 0;
    virtual bool AnyExist(const Dimension& oWidth, const Dimension& oLength) = 0;
    /// False for an entry flagged for deletion.
    virtual bool Exists(const ValueId& oValue) = 0;
    virtual void CollectPageSizesByName(PageSizeDictionary& oDictionary, const CVString& sName,
                                        std::vector<PageSize>& voSizes) = 0;
    virtual void CollectPageSizesByMsId(PageSizeDictionary& oDictionary, int iMsId, bool fNoForms,
                                        std::vector<PageSize>& voSizes) = 0;
    virtual void CollectPageSizesByDimensions(PageSizeDictionary& oDictionary,
                                              const Dimension& oWidth, const Dimension& oLength,
                                              bool fFilter, bool fMakeIfNone,
                                              std::vector<PageSize>& voSizes) = 0;
    virtual std::vector<PageSize> GetPageSizes(const CVString& sName) = 0;
    virtual std::vector<PageSize> GetPageSizes(int iMsId, bool fNoForms) = 0;
    virtual std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum eType) = 0;
    /// The sizes of those dimensions; with `fMakeIfNone` a transient size
    /// when none matches.
    virtual std::vector<PageSize> GetPageSizes(const Dimension& oWidth, const Dimension& oLength,
                                               bool fFilter, bool fMakeIfNone) = 0;
    virtual PageSize GetPageSizeFromDictionary(PageSizeDictionary& oDictionary,
                                               const ValueId& oValue) = 0;
    virtual PageSize GetPageSize(const ValueId& oValue) = 0;
    virtual PageSize GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                          const ValueId& oMediaType, bool fPreferDefault,
                                          std::vector<PageSize>* pvoCandidates) = 0;
    virtual int GetMsTrayId(const ValueId& oTray, bool fDeviceOnly) = 0;
    virtual ValueId GetTrayValueId(unsigned int uiMsBin) = 0;
    virtual std::int32_t GetTrayMediaType(const ValueId& oTray) = 0;
    virtual std::int32_t GetTrayEnum(unsigned int uiMsBin) = 0;
    virtual CVString GetTrayName(unsigned int uiMsBin) = 0;
    virtual CVString GetTrayName(const ValueId& oTray, bool fDeviceOnly) = 0;
    virtual void GetDefaultMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                                   Dimension& oMargin4) = 0;
    virtual Resolution GetDefaultResolution() = 0;
    virtual ValueId GetDefaultCustomSizeUnits() = 0;
    virtual HRESULT GetCachedDeviceCapabilities(std::uint16_t uiCapability, void* pvOutput,
                                                std::uint32_t* puiCount) = 0;
    virtual VDevmode* GetVDevmode(bool fCreate) = 0;
    virtual bool IsTrayMediaType(const ValueId& oTray) = 0;
    virtual bool IsTrayMappingEnabled() = 0;
    virtual void GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays) = 0;
    virtual bool PersistMappedTrayInformation(CVString& sDisplay,
                                              std::vector<_tag_InputBinRec>& voTrays) = 0;
    virtual bool PersistMappedTrayInformation(CVString& sDisplay) = 0;
    virtual PageSize AddNewMsForm(const Dimension& oWidth, const Dimension& oLength,
                                  const ValueId& oUnits, bool fMakeName, int iMsId,
                                  CVString& sFormName) = 0;
    virtual void SetMsTrayIdWithProductName(const ValueId& oTray, unsigned int uiMsBin) = 0;
    virtual void SetMsTrayId(const ValueId& oTray, unsigned int uiMsBin, const CVString& sName) = 0;
    virtual void SetMsTrayId(std::int32_t iTray, unsigned int uiMsBin, const CVString& sName) = 0;
    virtual void SetDefaultMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                                   const Dimension& oMargin3, const Dimension& oMargin4) = 0;
    virtual PageSize AddTransientPageSize(const Dimension& oWidth, const Dimension& oLength,
                                          const CVString& sName, int iMsId,
                                          DataModelIds::PageSizeTypeEnum eType,
                                          bool fAddToCapabilities) = 0;
    virtual void UpdateTraysCapabilities() = 0;
    /// Clears the page-size data, the resolution mapping and the tray
    /// mappings and forgets the data model's faces.
    virtual void Reset() = 0;
    virtual void RefreshAfterDevmodeChange() = 0;
    virtual void UpdatePageSizesFromDevice(bool fForce, bool fUseProductStrings) = 0;
    virtual void UpdateResolutionsFromDevice() = 0;
    virtual bool IsResolutionSupported(const Resolution& oResolution) = 0;
    virtual bool IsTraySupported(unsigned int uiMsBin) = 0;
    virtual bool IsTraySupported(const ValueId& oTray) = 0;
    virtual bool ContainsPageSizeOfType(const std::vector<PageSize>& voSizes,
                                        DataModelIds::PageSizeTypeEnum eType) = 0;
    virtual bool ContainsCustomPageSize(const std::vector<PageSize>& voSizes, int iMsId) = 0;
    virtual bool IsCustomMsPaperId(int iMsId) = 0;
    virtual CapabilitiesManager* GetCapabilitiesManager() = 0;
    virtual void ClearCaches() = 0;
    virtual void ClearPageSizeData() = 0;
    virtual void ClearResolutionMapping() = 0;
    virtual void ClearTrayMappings(bool fRecreate) = 0;
    virtual CVString GetMappingDriverEmulation() = 0;
    virtual CVString GetMappingEntriesDebug(unsigned int uiMsBin) = 0;
    virtual void Dump() = 0;
    virtual PageSizeDictionary* GetQuickPageSizeDictionary(bool fUseProductStrings) = 0;

protected:
    ApplicationFeatureServicesBase(const ApplicationFeatureServicesBase&) = default;
    ApplicationFeatureServicesBase& operator=(const ApplicationFeatureServicesBase&) = default;

private:
    ProductData* m_poProductData;
};
