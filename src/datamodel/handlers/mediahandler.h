// MediaHandler: the data model's media rules and its page-size and tray
// queries, which it answers through the application feature services.
#pragma once

#include "datamodel/pagesizes/pagesize.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class ApplicationFeatureServicesBase;
class Dimension;
class DataModelFeatureServices;
class DataModelObserverInterfaces;
class FeatureChangeObserverManager;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;
class ProductStringLoader;
class SettingIdWithContext;
class ValueId;
struct _tag_InputBinRec;

/// Made by the data model on first request and kept for its life. It keeps
/// the effective media type of every media collection of the current
/// settings in step with the user's media attributes (derived when an
/// attribute changes, spread back when the effective type changes); its
/// queries forward to the application feature services. One thread at a time.
class QDENGINE_API MediaHandler final : public IObserver, public DataSource
{
public:
    MediaHandler(ProductStringLoader& oStrings, DataModelFeatureServices& oServices,
                 FeatureChangeObserverManager& oChanges, ApplicationFeatureServicesBase* poApp);

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    /// Learns from the first media-type context which attributes take part
    /// in the media-type synchronisation, and stops watching the others.
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    /// Ignores everything that arrives before the current settings were
    /// updated (no feature services yet).
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    bool IsWeightIndependentFromMediaType() const { return !m_fWeightDependsOnMediaType; }
    bool IsDrilledIndependentFromMediaType() const { return !m_fDrilledDependsOnMediaType; }
    bool IsCoatingIndependentFromMediaType() const { return !m_fCoatingDependsOnMediaType; }

    /// Whether page sizes can be asked: only with application services.
    bool CanGetPageSizes() const { return m_poApplicationFeatureServices != nullptr; }
    /// The page size of a page-size option, from the application services;
    /// `ExceptionInvalidArgument` without them.
    PageSize GetPageSize(const ValueId& oValue);
    /// Brings the output size back to the application's page size.
    void ResetOutputSizeToMatchApplicationSize();

    // Page-size and tray queries of the device capabilities, forwarded to the
    // application services; without them the answers are empty, 0 or false
    // and the changes do nothing (AddNewMsForm throws
    // `ExceptionInvalidArgument`).
    std::vector<PageSize> GetPageSizes(const Dimension& oWidth, const Dimension& oLength);
    std::vector<PageSize> GetPageSizes(DataModelIds::PageSizeTypeEnum eType);
    bool AnyExist(const Dimension& oWidth, const Dimension& oLength);
    bool Exists(const ValueId& oValue);
    PageSize AddNewMsForm(const Dimension& oWidth, const Dimension& oLength, const ValueId& oUnits,
                          bool fUserForm, int iFormNumber, CVString& sName);
    void ClearPageSizeData();
    void ClearResolutionMapping();
    int GetMsTrayId(const ValueId& oTray, bool fDeviceOnly);
    void SetMsTrayId(const ValueId& oTray, unsigned int uiMsBin, const CVString& sName);
    std::int32_t GetTrayEnum(unsigned int uiMsBin);
    CVString GetTrayName(const ValueId& oTray, bool fDeviceOnly);
    bool IsTrayMediaType(const ValueId& oTray);
    bool IsTrayMappingEnabled();
    void GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays);

private:
    struct PathLess
    {
        bool operator()(const std::shared_ptr<FeatureIdWithContext>& a,
                        const std::shared_ptr<FeatureIdWithContext>& b) const;
    };
    using ChangeSet = std::set<std::shared_ptr<FeatureIdWithContext>, PathLess>;

    void SynchronizeMediaType(const FeatureIdWithContext& oChanged, ChangeSet& oChanges);

    DataModelFeatureServices* m_poDataModelFeatureServices;
    FeatureChangeObserverManager* m_poFeatureChangeObserverManager;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    bool m_fWeightDependsOnMediaType = false;
    bool m_fDrilledDependsOnMediaType = false;
    bool m_fPrePrintedDependsOnMediaType = false;
    bool m_fRecycledDependsOnMediaType = false;
    bool m_fCoatingDependsOnMediaType = false;
    bool m_fToothDependsOnMediaType = false;
    bool m_fFirstFeatureSyncPending = true;
};
