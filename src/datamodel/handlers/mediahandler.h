// MediaHandler: the data model's media rules and its page-size and tray
// queries, which it answers through the application feature services.
#pragma once

#include "datamodel/pagesizes/pagesize.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"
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
class PageSizeDictionary;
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
    /// Adds, with application services, the custom sizes and mixed sizes to
    /// the job's size option, the features of the custom size, the
    /// application's page size, the anchor point and the output size with
    /// their capabilities, and the country's default page size at both ends
    /// of the page-size chain.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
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
    /// The application's best page size for the dimensions and media type,
    /// without a list of candidates; `ExceptionInvalidArgument` without
    /// application services.
    PageSize GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const ValueId& oMediaType);
    /// Brings the output size back to the application's page size: the
    /// job's application and effective size options both take the
    /// application's value and the last output size is no longer honoured.
    /// Nothing before the current settings were handed over.
    void ResetOutputSizeToMatchApplicationSize();

    void SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* po)
    {
        m_poApplicationFeatureServices = po;
    }
    ApplicationFeatureServicesBase* GetApplicationFeatureServicesBase() const
    {
        return m_poApplicationFeatureServices;
    }

    // Custom sizes, for the workflow libraries; after population, with
    // application services. Lengths are compared in whole units, rounded
    // half up.
    /// Whether a custom size of that name is filed and not marked deleted.
    bool DoesCustomSizeNameAlreadyExist(CVString sName);
    /// Whether the printer's size range (media-col/media-size x- and
    /// y-dimension) holds the size upright or turned, in hundredths of an
    /// inch; `unspecified` and mixed sizes always fit, and a standard or
    /// envelope size that the job's size option offers fits whatever its
    /// dimensions.
    bool IsMediaSizeInRange(const ValueId& oSize);
    /// Whether the custom width and length of the context fit the printer's
    /// range (the fixed wrap-cover range under `wrap-cover-col`), upright or
    /// turned. A length outside a bound but equal to it in tenths of an inch
    /// passes and is set onto the bound. Nothing is changed when it fails;
    /// a context without both lengths is not valid.
    bool IsCustomSizeValid(const FeatureIdWithContext& oContext);
    /// Sets the length feature into its own range, in whole thousandths of a
    /// millimetre; it is written also when it was inside. Nothing is written
    /// when the feature holds no length or has no range.
    void NormalizeDimensionFeatureIfOutOfRange(const FeatureIdWithContext& oFeature);
    /// The page-size dictionary's custom size takes the new units, and the
    /// default (and, once known, current) custom width, length and units
    /// follow it.
    void DefaultCustomSizeUnitsChanged(const ValueId& oUnits);

    /// After named papers were imported into the printer's paper database
    /// (`fPrinterDatabase`, the job-level `media-col-database`) or the
    /// user's (`vdrv-user-paper-col`), each paper gets its effective page size
    /// and media type (its own type first), its weight option and its coating
    /// summaries. After population.
    void StreamlineNamedPaperImport(bool fPrinterDatabase);

    /// The percentage by which the job's effective page size scales the
    /// application's: the smaller of the width and length ratios, rounded;
    /// 100 when either size is unspecified or mixed.
    int CalculateAutoScale() const;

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
    // The rest of the forwarded queries: each needs the application services
    // (a null pointer is the caller's fault), except where said.
    CVString GetTrayName(unsigned int uiMsBin);
    /// Nothing without application services.
    void ClearCaches();
    /// Always asks for the mappings without recreating them; nothing without
    /// application services.
    void ClearTrayMappings();
    std::vector<PageSize> GetPageSizes(const Dimension& oWidth, const Dimension& oLength,
                                       bool fFilter, bool fMakeIfNone);
    std::vector<PageSize> GetPageSizes(int iMsId, bool fNoForms);
    std::vector<PageSize> GetPageSizes(const CVString& sName);
    PageSize GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                  const ValueId& oMediaType, bool fPreferDefault,
                                  std::vector<PageSize>* pvoCandidates);
    bool IsTraySupported(const ValueId& oTray);
    bool IsTraySupported(unsigned int uiMsBin);
    ValueId GetTrayValueId(unsigned int uiMsBin);
    void GetDefaultMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                           Dimension& oMargin4) const;
    void SetDefaultMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                           const Dimension& oMargin3, const Dimension& oMargin4);
    /// `unspecified` without application services.
    std::int32_t GetTrayMediaType(const ValueId& oTray);
    /// Empty without application services.
    CVString GetMappingDriverEmulation();
    /// "No mapping debug entries" without application services.
    CVString GetMappingEntriesDebug(unsigned int uiMsBin);
    /// False without application services.
    bool PersistMappedTrayInformation(CVString& sDisplay);
    bool PersistMappedTrayInformation(CVString& sDisplay, std::vector<_tag_InputBinRec>& voTrays);

public:
    /// The references one synchronisation of the media type works on.
    struct MediaTypeRefs;

private:
    struct PathLess
    {
        bool operator()(const std::shared_ptr<FeatureIdWithContext>& a,
                        const std::shared_ptr<FeatureIdWithContext>& b) const;
    };
    using ChangeSet = std::set<std::shared_ptr<FeatureIdWithContext>, PathLess>;

    void SynchronizeMediaType(const FeatureIdWithContext& oChanged, ChangeSet& oChanges);
    /// The effective media type from the user's attributes.
    void DeriveEffectiveMediaType(const MediaTypeRefs& oRefs) const;
    /// The effective media type spread back into the user's attributes.
    void SpreadEffectiveMediaType(const MediaTypeRefs& oRefs) const;

    /// A size range: width (x) and length (y) bounds.
    struct SizeRange
    {
        Dimension oMinX;
        Dimension oMaxX;
        Dimension oMinY;
        Dimension oMaxY;
    };
    /// The application services' dictionary; `ExceptionInvalidArgument`
    /// without them.
    PageSizeDictionary& Dictionary() const;
    SizeRange PrinterSizeRange() const;
    static SizeRange WrapCoverRange();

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
