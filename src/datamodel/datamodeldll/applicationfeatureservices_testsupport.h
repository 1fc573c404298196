// The application services of the tests: the services of a model without a
// printer (page sizes and default margins from the real page-size dictionary)
// with trays from a scripted map, counting what the data model asks.
#pragma once

#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/dictionaryapplicationfeatureservices.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "utilities/utilitiesdll/dimension.h"

#include <memory>
#include <vector>

/// One tray of the scripted map.
struct TestTray
{
    // FindBin looks a tray up by this number. GetMsTrayId answers 0 for an unknown tray, so a
    // scripted bin of 0 could not be told from a missing tray through that call.
    unsigned int uiMsBin;
    DataModelIds::tagValueEnum eTray;  ///< the input-tray value
    CVString sName;
    DataModelIds::tagValueEnum eMediaType;  ///< 5001 for a tray that is no media type
};

/// Counts what the data model asks of it, so that tests can see the calls
/// that matter (the reset before a media handler is built, the four faces).
class TestApplicationFeatureServices final : public DictionaryApplicationFeatureServices
{
public:
    // Without trays the map is empty: every tray lookup then fails and IsTrayMappingEnabled
    // answers false. The vector is taken by value and moved in, so the caller's copy is not tied
    // to this object.
    explicit TestApplicationFeatureServices(ProductData* poProductData = nullptr,
                                            std::vector<TestTray> voTrays = {})
        : DictionaryApplicationFeatureServices(poProductData), m_voTrays(std::move(voTrays))
    {
    }

    void SetDataModelInterfaces(FeatureServices* poServices, CapabilitiesManager* poCapabilities,
                                SourceDataIntegratorInterfaces* poIntegrator,
                                DataModelFeatureServices* poModel) override
    {
        DictionaryApplicationFeatureServices::SetDataModelInterfaces(poServices, poCapabilities,
                                                                     poIntegrator, poModel);
        // The base gets the four pointers first; these copies exist for tests to compare. They are
        // not owned, and null is stored like any other value.
        m_poServices = poServices;
        m_poCapabilities = poCapabilities;
        m_poIntegrator = poIntegrator;
        m_poModel = poModel;
    }
    PageSize GetPageSize(const ValueId& oValue) override
    {
        // Counted before the dictionary is asked, so a value that it does not hold counts too.
        ++m_nPageSizeQueries;
        return DictionaryApplicationFeatureServices::GetPageSize(oValue);
    }
    int GetMsTrayId(const ValueId& oTray, bool /*fDeviceOnly*/) override
    {
        // The flag for device trays is ignored, since the script has only one kind of tray. An
        // unknown tray gives 0.
        const TestTray* po = FindTray(oTray);
        return po != nullptr ? static_cast<int>(po->uiMsBin) : 0;
    }
    ValueId GetTrayValueId(unsigned int uiMsBin) override
    {
        // An unknown bin gives a ValueId of VAL_UNSPECIFIED; GetTrayEnum answers the same case
        // with the bare enum value.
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
    bool IsTrayMediaType(const ValueId& oTray) override
    {
        const TestTray* po = FindTray(oTray);
        // False in two cases: the tray is not in the script, or its row carries VAL_UNSPECIFIED as
        // media type.
        return po != nullptr && po->eMediaType != DataModelIds::VAL_UNSPECIFIED;
    }
    // One scripted row is enough to enable the mapping.
    bool IsTrayMappingEnabled() override { return !m_voTrays.empty(); }
    void UpdateTraysCapabilities() override { ++m_nTrayCapabilityUpdates; }
    void Reset() override
    {
        // The base clears its own data, but the scripted trays and the counters stay, so the tray
        // answers are the same after a reset.
        ++m_nResets;
        DictionaryApplicationFeatureServices::Reset();
    }
    bool IsTraySupported(unsigned int uiMsBin) override { return FindBin(uiMsBin) != nullptr; }
    bool IsTraySupported(const ValueId& oTray) override { return FindTray(oTray) != nullptr; }

    FeatureServices* m_poServices = nullptr;
    CapabilitiesManager* m_poCapabilities = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    DataModelFeatureServices* m_poModel = nullptr;
    int m_nResets = 0;
    int m_nPageSizeQueries = 0;
    int m_nTrayCapabilityUpdates = 0;

private:
    const TestTray* FindBin(unsigned int uiMsBin) const
    {
        // The first matching row wins: with two rows of bin 7 the second is never found by bin.
        // The pointer goes into m_voTrays and stays good because no method changes that vector
        // after construction.
        for (const TestTray& o : m_voTrays)
            if (o.uiMsBin == uiMsBin)
                return &o;
        return nullptr;
    }
    const TestTray* FindTray(const ValueId& oTray) const
    {
        // Only the enum value of the ValueId is compared. As in FindBin, the first match wins and
        // null means not scripted.
        for (const TestTray& o : m_voTrays)
            if (o.eTray == oTray.GetValueEnum())
                return &o;
        return nullptr;
    }

    std::vector<TestTray> m_voTrays;
};
