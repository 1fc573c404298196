// DictionaryApplicationFeatureServices: the application services of a data
// model that runs without a printer or a print system, as the developer's host
// and the tests run it: page sizes and default margins from the page-size
// dictionary alone (the built-in catalogue and the user's custom sizes), no
// trays, no DEVMODE, no forms of the print system.
#pragma once

#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"

#include <memory>
#include <vector>

// Declares a stand-alone implementation of the application services interface, backed by a single
// dictionary that the object owns and a capabilities manager that it only points to. Methods that
// need page sizes or margins go through the protected Dictionary(), which in turn calls the
// virtual GetPageSizeDictionary, so creation happens in one place. The override list keeps the
// base class's full parameter lists, although many of the flags have no effect here. Nothing has
// to be called before page-size queries; SetDataModelInterfaces matters only to
// GetCapabilitiesManager.
class PageSizeDictionaryEntry;

/// The dictionary is made on first use, without product texts, and kept for
/// the object's life. Tray questions answer "no tray"; device questions fail
/// as they do without a printer. One thread at a time.
class QDENGINE_API DictionaryApplicationFeatureServices : public ApplicationFeatureServicesBase
{
public:
    // Product data is optional and is handed straight to the base class; the code of this class
    // does not use it. Construction does not build the dictionary.
    explicit DictionaryApplicationFeatureServices(ProductData* poProductData = nullptr);
    ~DictionaryApplicationFeatureServices() override;
    // Copying is ruled out because the object is the sole owner of its dictionary.
    DictionaryApplicationFeatureServices(const DictionaryApplicationFeatureServices&) = delete;
    DictionaryApplicationFeatureServices& operator=(const DictionaryApplicationFeatureServices&) =
        delete;

    // Only poCapabilities is stored. It must stay valid until it is replaced or Reset is called,
    // since GetCapabilitiesManager hands it out unchecked.
    void SetDataModelInterfaces(FeatureServices* poServices, CapabilitiesManager* poCapabilities,
                                SourceDataIntegratorInterfaces* poIntegrator,
                                DataModelFeatureServices* poModel) override;
    // The returned pointer stays owned by this object and must not be deleted by the caller. The
    // flag has no effect, so asking with true still gives a dictionary without product texts.
    PageSizeDictionary* GetPageSizeDictionary(bool fUseProductStrings) override;
    TrayHandler* GetTrayHandler(bool fRecreate) override;
    bool AnyExist(const Dimension& oWidth, const Dimension& oLength) override;
    bool Exists(const ValueId& oValue) override;
    // The three Collect methods replace the contents of voSizes rather than adding to them, and
    // they search the dictionary passed in, which the GetPageSizes overloads fill in with this
    // object's own.
    void CollectPageSizesByName(PageSizeDictionary& oDictionary, const CVString& sName,
                                std::vector<PageSize>& voSizes) override;
    // fNoForms changes nothing, as there are no print-system forms to leave out.
    void CollectPageSizesByMsId(PageSizeDictionary& oDictionary, int iMsId, bool fNoForms,
                                std::vector<PageSize>& voSizes) override;
    // fFilter is ignored. fMakeIfNone can turn the query into a write, adding a dictionary entry
    // for dimensions that have no usable match.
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
    // Gives a result for any dimensions, making a transient size if needed. pvoCandidates may be
    // null; otherwise its previous contents are replaced.
    PageSize GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const ValueId& oMediaType, bool fPreferDefault,
                                  std::vector<PageSize>* pvoCandidates) override;
    int GetMsTrayId(const ValueId& oTray, bool fDeviceOnly) override;
    ValueId GetTrayValueId(unsigned int uiMsBin) override;
    std::int32_t GetTrayMediaType(const ValueId& oTray) override;
    std::int32_t GetTrayEnum(unsigned int uiMsBin) override;
    CVString GetTrayName(unsigned int uiMsBin) override;
    CVString GetTrayName(const ValueId& oTray, bool fDeviceOnly) override;
    void GetDefaultMargins(Dimension& oLeft, Dimension& oTop, Dimension& oRight,
                           Dimension& oBottom) override;
    Resolution GetDefaultResolution() override;
    /// Millimetres.
    ValueId GetDefaultCustomSizeUnits() override;
    // Fails with E_FAIL for every capability, including the ones a driver would normally answer.
    HRESULT GetCachedDeviceCapabilities(std::uint16_t uiCapability, void* pvOutput,
                                        std::uint32_t* puiResult) override;
    VDevmode* GetVDevmode(bool fCreate) override;
    bool IsTrayMediaType(const ValueId& oTray) override;
    bool IsTrayMappingEnabled() override;
    void GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays) override;
    bool PersistMappedTrayInformation(CVString& sText,
                                      std::vector<_tag_InputBinRec>& voTrays) override;
    bool PersistMappedTrayInformation(CVString& sText) override;
    // sFormName is used as given, both as name and as text of the entry; fMakeName does not cause
    // one to be made up.
    PageSize AddNewMsForm(const Dimension& oWidth, const Dimension& oLength, const ValueId& oUnits,
                          bool fMakeName, int iMsId, CVString& sFormName) override;
    void SetMsTrayIdWithProductName(const ValueId& oTray, unsigned int uiMsBin) override;
    void SetMsTrayId(const ValueId& oTray, unsigned int uiMsBin, const CVString& sName) override;
    void SetMsTrayId(std::int32_t iTray, unsigned int uiMsBin, const CVString& sName) override;
    void SetDefaultMargins(const Dimension& oLeft, const Dimension& oTop, const Dimension& oRight,
                           const Dimension& oBottom) override;
    PageSize AddTransientPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const CVString& sName, int iMsId,
                                  DataModelIds::PageSizeTypeEnum eType,
                                  bool fAddToCapabilities) override;
    void UpdateTraysCapabilities() override;
    // Sets the capabilities manager back to null. The dictionary stays, so sizes added before the
    // call can still be found after it.
    void Reset() override;
    void RefreshAfterDevmodeChange() override;
    void UpdatePageSizesFromDevice(bool fFirst, bool fSecond) override;
    void UpdateResolutionsFromDevice() override;
    bool IsResolutionSupported(const Resolution& oResolution) override;
    bool IsTraySupported(unsigned int uiMsBin) override;
    bool IsTraySupported(const ValueId& oTray) override;
    bool ContainsPageSizeOfType(const std::vector<PageSize>& voSizes,
                                DataModelIds::PageSizeTypeEnum eType) override;
    // Not just a search of the list: an empty list or an id above 9999 gives true as well.
    bool ContainsCustomPageSize(const std::vector<PageSize>& voSizes, int iMsId) override;
    bool IsCustomMsPaperId(int iMsId) override;
    // Null until SetDataModelInterfaces has supplied a manager, and again after Reset.
    CapabilitiesManager* GetCapabilitiesManager() override;
    void ClearCaches() override;
    void ClearPageSizeData() override;
    void ClearResolutionMapping() override;
    void ClearTrayMappings(bool fAll) override;
    CVString GetMappingDriverEmulation() override;
    CVString GetMappingEntriesDebug(unsigned int uiFlags) override;
    void Dump() override;
    PageSizeDictionary* GetQuickPageSizeDictionary(bool fUseProductStrings) override;

protected:
    // Dereferences without a check, so an override of GetPageSizeDictionary must not return null.
    // Such an override also redirects the lookups made through this method.
    PageSizeDictionary& Dictionary() { return *GetPageSizeDictionary(true); }

private:
    CapabilitiesManager* m_poCapabilities = nullptr;  ///< not owned
    // Null until the first call of GetPageSizeDictionary, then unchanged until the object is
    // destroyed. Code should go through Dictionary() rather than read it directly.
    std::unique_ptr<PageSizeDictionary> m_poDictionary;
};
