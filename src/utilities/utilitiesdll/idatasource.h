// DataSource: the base of everything that supplies settings to the data model
// and keeps them up to date (feature handlers, device objects, the device
// mode and saved-settings providers).
#pragma once

#include "platform/exports.h"

#include <vector>

class AttributeBytesNameSpacesId;
class AttributeBytesRawList;
class DataModelObserverInterfaces;
class FeatureServices;
class SourceDataIntegratorInterfaces;

/// A supplier of settings. The data model calls the operations in its
/// population order: provide additional sources, register for integration,
/// integrate, unregister, register for current-settings changes, update the
/// current settings, unregister. The upgrade-handling operations let a source
/// keep the interfaces for later use. The interfaces passed belong to the core
/// library. Every operation but the two pure ones does nothing here;
/// `ExportSettings` answers false.
class QDSUPPORT_API DataSource
{
public:
    DataSource();
    virtual ~DataSource();

    /// Appends further sources for the data model to use.
    virtual void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpoDataSources);
    virtual void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces);
    virtual void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& oInterfaces);
    /// Puts the source's data into the data model.
    virtual void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) = 0;
    virtual void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces);
    virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces);
    virtual void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& oServices);
    /// Brings the current settings up to date with the source.
    virtual void UpdateCurrentSettings(FeatureServices& oServices) = 0;
    virtual void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces);
    /// Files the source's own settings under a name space; false here.
    virtual bool ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                                AttributeBytesRawList& oList);
    virtual void Dump() const;

protected:
    DataSource(const DataSource&) = default;
    DataSource& operator=(const DataSource&) = default;
};
