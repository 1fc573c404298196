// DataSource: the base of the data model's suppliers of settings.
#include "utilities/utilitiesdll/idatasource.h"

DataSource::DataSource() = default;

DataSource::~DataSource() = default;

void DataSource::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& /*vpoDataSources*/) {}

void DataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& /*oInterfaces*/)
{
}

void DataSource::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& /*oInterfaces*/)
{
}

void DataSource::UnregisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& /*oInterfaces*/)
{
}

void DataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& /*oInterfaces*/) {}

void DataSource::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& /*oServices*/) {}

void DataSource::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& /*oInterfaces*/)
{
}

bool DataSource::ExportSettings(AttributeBytesNameSpacesId& /*oNameSpace*/,
                                AttributeBytesRawList& /*oList*/)
{
    return false;
}

void DataSource::Dump() const {}
