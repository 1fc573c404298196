// The application services of the tests: page sizes from the real page-size
// dictionary (the full built-in catalogue), default margins from it, and
// trays from a scripted map; everything that needs the printer or the print
// system answers as the services do without them.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/featureref/resolution.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "utilities/utilitiesdll/dimension.h"

#include <memory>
#include <vector>

/// One tray of the scripted map.
struct TestTray
{
    unsigned int uiMsBin;
    DataModelIds::tagValueEnum eTray;  ///< the input-tray value
    CVString sName;
    DataModelIds::tagValueEnum eMediaType;  ///< 5001 for a tray that is no media type
};

/// Counts what the data model asks of it, so that tests can see the calls
/// that matter (the reset before a media handler is built, the four faces).
class TestApplicationFeatureServices final : public ApplicationFeatureServicesBase
{
public:
    explicit TestApplicationFeatureServices(ProductData* poProductData = nullptr,
                                            std::vector<TestTray> voTrays = {})
        : ApplicationFeatureServicesBase(poProductData), m_voTrays(std::move(voTrays))
    {
    }

    void SetDataModelInterfaces(FeatureServices* poServices, CapabilitiesManager* poCapabilities,
                                SourceDataIntegratorInterfaces* poIntegrator,
                                DataModelFeatureServices* poModel) override
    {
        m_poServices = poServices;
        m_poCapabilities = poCapabilities;
        m_poIntegrator = poIntegrator;
        m_poModel = poModel;
    }
    PageSizeDictionary* GetPageSizeDictionary(bool /*fUseProductStrings*/) override
    {
        if (m_poDictionary == nullptr)
            m_poDictionary = std::make_unique<PageSizeDictionary>(nullptr, true);
        return m_poDictionary.get();
    }
    TrayHandler* GetTrayHandler(bool /*fRecreate*/) override { return nullptr; }
    bool AnyExist(const Dimension& oWidth, const Dimension& oLength) override
    {
        return Dictionary().AnyExist(oWidth, oLength);
    }
    bool Exists(const ValueId& oValue) override
    {
        return Dictionary().Exists(oValue) &&
               !Dictionary().GetPageSizeEntryRef(oValue).IsFlaggedForDeletion();
    }
    void CollectPageSizesByName(PageSizeDictionary& oDictionary, const CVString& sName,
                                std::vector<PageSize>& vo) override
    {
        vo.clear();
        if (!sName.IsEmpty())
            Collect(oDictionary, oDictionary.GetPageSizeEntryRefs(sName), vo);
    }
    void CollectPageSizesByMsId(PageSizeDictionary& oDictionary, int iMsId, bool /*fNoForms*/,
                                std::vector<PageSize>& vo) override
    {
        vo.clear();
        Collect(oDictionary, oDictionary.GetPageSizeEntryRefs(iMsId), vo);
    }
    void CollectPageSizesByDimensions(PageSizeDictionary& oDictionary, const Dimension& oWidth,
                                      const Dimension& oLength, bool /*fFilter*/, bool fMakeIfNone,
                                      std::vector<PageSize>& vo) override
    {
        vo.clear();
        Collect(oDictionary, oDictionary.GetPageSizeEntryRefs(oWidth, oLength), vo);
        if (vo.empty() && fMakeIfNone)
            vo.push_back(AddTransientPageSize(oWidth, oLength, CVString(), 0,
                                              DataModelIds::PST_TRANSIENT, false));
    }
    std::vector<PageSize> GetPageSizes(const CVString& sName) override
    {
        std::vector<PageSize> vo;
        CollectPageSizesByName(Dictionary(), sName, vo);
        return vo;
    }
    std::vector<PageSize> GetPageSizes(int iMsId, bool fNoForms) override
    {
        std::vector<PageSize> vo;
        CollectPageSizesByMsId(Dictionary(), iMsId, fNoForms, vo);
        return vo;
    }
    std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum eType) override
    {
        std::vector<PageSize> vo;
        Collect(Dictionary(), Dictionary().GetPageSizeEntryRefs(eType), vo);
        return vo;
    }
    std::vector<PageSize> GetPageSizes(const Dimension& oWidth, const Dimension& oLength,
                                       bool fFilter, bool fMakeIfNone) override
    {
        std::vector<PageSize> vo;
        CollectPageSizesByDimensions(Dictionary(), oWidth, oLength, fFilter, fMakeIfNone, vo);
        return vo;
    }
    PageSize GetPageSizeFromDictionary(PageSizeDictionary& oDictionary,
                                       const ValueId& oValue) override
    {
        return PageSize(oDictionary, oDictionary.GetPageSizeEntryRef(oValue));
    }
    PageSize GetPageSize(const ValueId& oValue) override
    {
        ++m_nPageSizeQueries;
        return GetPageSizeFromDictionary(Dictionary(), oValue);
    }
    PageSize GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const ValueId& /*oMediaType*/, bool /*fPreferDefault*/,
                                  std::vector<PageSize>* pvoCandidates) override
    {
        std::vector<PageSize> vo = GetPageSizes(oWidth, oLength, false, true);
        if (pvoCandidates != nullptr)
            *pvoCandidates = vo;
        return vo.front();
    }
    int GetMsTrayId(const ValueId& oTray, bool /*fDeviceOnly*/) override
    {
        const TestTray* po = FindTray(oTray);
        return po != nullptr ? static_cast<int>(po->uiMsBin) : 0;
    }
    ValueId GetTrayValueId(unsigned int uiMsBin) override
    {
        const TestTray* po = FindBin(uiMsBin);
        return ValueId(po != nullptr ? po->eTray : DataModelIds::VAL_UNSPECIFIED);
    }
    std::int32_t GetTrayMediaType(const ValueId& oTray) override
    {
        const TestTray* po = FindTray(oTray);
        return po != nullptr ? po->eMediaType : DataModelIds::VAL_UNSPECIFIED;
    }
    std::int32_t GetTrayEnum(unsigned int uiMsBin) override
    {
        const TestTray* po = FindBin(uiMsBin);
        return po != nullptr ? po->eTray : DataModelIds::VAL_UNSPECIFIED;
    }
    CVString GetTrayName(unsigned int uiMsBin) override
    {
        const TestTray* po = FindBin(uiMsBin);
        return po != nullptr ? po->sName : CVString();
    }
    CVString GetTrayName(const ValueId& oTray, bool /*fDeviceOnly*/) override
    {
        const TestTray* po = FindTray(oTray);
        return po != nullptr ? po->sName : CVString();
    }
    void GetDefaultMargins(Dimension& o1, Dimension& o2, Dimension& o3, Dimension& o4) override
    {
        Dictionary().GetDefaultMargins(o1, o2, o3, o4);
    }
    Resolution GetDefaultResolution() override { return Resolution(600, 600, 0); }
    ValueId GetDefaultCustomSizeUnits() override
    {
        return ValueId(static_cast<DataModelIds::tagValueEnum>(7491));
    }
    HRESULT GetCachedDeviceCapabilities(std::uint16_t, void*, std::uint32_t*) override
    {
        return static_cast<HRESULT>(0x80004005);  // E_FAIL: no printer
    }
    VDevmode* GetVDevmode(bool /*fCreate*/) override { return nullptr; }
    bool IsTrayMediaType(const ValueId& oTray) override
    {
        const TestTray* po = FindTray(oTray);
        return po != nullptr && po->eMediaType != DataModelIds::VAL_UNSPECIFIED;
    }
    bool IsTrayMappingEnabled() override { return !m_voTrays.empty(); }
    void GetMappedTrays(std::vector<_tag_InputBinRec>&) override {}
    bool PersistMappedTrayInformation(CVString&, std::vector<_tag_InputBinRec>&) override
    {
        return false;
    }
    bool PersistMappedTrayInformation(CVString&) override { return false; }
    PageSize AddNewMsForm(const Dimension& oWidth, const Dimension& oLength, const ValueId& oUnits,
                          bool /*fMakeName*/, int iMsId, CVString& sFormName) override
    {
        const PageSizeDictionaryEntry& o = Dictionary().AddNewEntry(
            oWidth, oLength, oUnits, DataModelIds::PST_MS_CUSTOM, sFormName, iMsId, sFormName);
        return PageSize(Dictionary(), o);
    }
    void SetMsTrayIdWithProductName(const ValueId&, unsigned int) override {}
    void SetMsTrayId(const ValueId&, unsigned int, const CVString&) override {}
    void SetMsTrayId(std::int32_t, unsigned int, const CVString&) override {}
    void SetDefaultMargins(const Dimension& o1, const Dimension& o2, const Dimension& o3,
                           const Dimension& o4) override
    {
        Dictionary().SetDefaultMargins(o1, o2, o3, o4);
    }
    PageSize AddTransientPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const CVString& sName, int iMsId,
                                  DataModelIds::PageSizeTypeEnum eType,
                                  bool /*fAddToCapabilities*/) override
    {
        const PageSizeDictionaryEntry& o = Dictionary().AddNewEntry(
            oWidth, oLength, GetDefaultCustomSizeUnits(), eType, sName, iMsId, sName);
        return PageSize(Dictionary(), o);
    }
    void UpdateTraysCapabilities() override { ++m_nTrayCapabilityUpdates; }
    void Reset() override
    {
        ++m_nResets;
        ClearPageSizeData();
        SetDataModelInterfaces(nullptr, nullptr, nullptr, nullptr);
    }
    void RefreshAfterDevmodeChange() override { ClearPageSizeData(); }
    void UpdatePageSizesFromDevice(bool, bool) override {}
    void UpdateResolutionsFromDevice() override {}
    bool IsResolutionSupported(const Resolution&) override { return true; }
    bool IsTraySupported(unsigned int uiMsBin) override { return FindBin(uiMsBin) != nullptr; }
    bool IsTraySupported(const ValueId& oTray) override { return FindTray(oTray) != nullptr; }
    bool ContainsPageSizeOfType(const std::vector<PageSize>& vo,
                                DataModelIds::PageSizeTypeEnum eType) override
    {
        for (const PageSize& o : vo)
            if (PageSizeType::IsOfType(o.GetType(), eType))
                return true;
        return false;
    }
    bool ContainsCustomPageSize(const std::vector<PageSize>& vo, int iMsId) override
    {
        if (iMsId > 9999 || vo.empty())
            return true;
        return ContainsPageSizeOfType(vo, DataModelIds::PST_ANY_CUSTOM);
    }
    bool IsCustomMsPaperId(int iMsId) override
    {
        return iMsId > 9999 || ContainsCustomPageSize(GetPageSizes(iMsId, false), iMsId);
    }
    CapabilitiesManager* GetCapabilitiesManager() override { return m_poCapabilities; }
    void ClearCaches() override {}
    void ClearPageSizeData() override {}
    void ClearResolutionMapping() override {}
    void ClearTrayMappings(bool) override {}
    CVString GetMappingDriverEmulation() override { return CVString(); }
    CVString GetMappingEntriesDebug(unsigned int) override
    {
        return CVString(u"No mapping debug entries");
    }
    void Dump() override {}
    PageSizeDictionary* GetQuickPageSizeDictionary(bool fUseProductStrings) override
    {
        return GetPageSizeDictionary(fUseProductStrings);
    }

    FeatureServices* m_poServices = nullptr;
    CapabilitiesManager* m_poCapabilities = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    DataModelFeatureServices* m_poModel = nullptr;
    int m_nResets = 0;
    int m_nPageSizeQueries = 0;
    int m_nTrayCapabilityUpdates = 0;

private:
    PageSizeDictionary& Dictionary() { return *GetPageSizeDictionary(true); }
    static void Collect(PageSizeDictionary& oDictionary,
                        const std::vector<const PageSizeDictionaryEntry*>& vpo,
                        std::vector<PageSize>& vo)
    {
        for (const PageSizeDictionaryEntry* po : vpo)
            if (!po->IsFlaggedForDeletion())
                vo.emplace_back(oDictionary, *po);
    }
    const TestTray* FindBin(unsigned int uiMsBin) const
    {
        for (const TestTray& o : m_voTrays)
            if (o.uiMsBin == uiMsBin)
                return &o;
        return nullptr;
    }
    const TestTray* FindTray(const ValueId& oTray) const
    {
        for (const TestTray& o : m_voTrays)
            if (o.eTray == oTray.GetValueEnum())
                return &o;
        return nullptr;
    }

    std::vector<TestTray> m_voTrays;
    std::unique_ptr<PageSizeDictionary> m_poDictionary;
};
