// The group builders of MSDeviceCapabilities and its data-source and
// observer operations: what it computes from a populated data model.
#include "complugins/devcaps/msdevicecapabilities.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"

using namespace devcaps;

void MSDeviceCapabilities::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) {}

void MSDeviceCapabilities::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    m_poFeatureServices = nullptr;
}

void MSDeviceCapabilities::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&)
{
    RebuildCapabilityGroups(m_dwRebuildMask);
}

void MSDeviceCapabilities::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
    RebuildCapabilityGroups(0x97FF);
}

void MSDeviceCapabilities::ProcessNotification(const INotification&, std::uint32_t) {}

void MSDeviceCapabilities::RebuildCapabilityGroups(DWORD dwMask)
{
    if (m_poIntegrator == nullptr)
        return;
    if (dwMask & DCB_PAPERS)
        BuildPaperCaps();
    if (dwMask & DCB_BINS)
        BuildBinCaps();
    if (dwMask & DCB_MEDIA_TYPES)
        BuildMediaTypeCaps();
    if (dwMask & DCB_MEDIA_READY)
        BuildMediaReadyCaps();
    if (dwMask & DCB_DEPENDENT_FILES)
        BuildDependentFilesCaps();
    if (dwMask & DCB_DEVICE_VALUES)
        BuildDevCaps();
    if (dwMask & DCB_RESOLUTIONS)
        BuildResolutionCaps();
    if (dwMask & DCB_STAPLE)
        BuildStapleCaps();
}

bool MSDeviceCapabilities::IsFeatureSupportedPath(std::initializer_list<int>)
{
    return false;
}

void MSDeviceCapabilities::BuildPaperCaps() {}
void MSDeviceCapabilities::BuildBinCaps() {}
void MSDeviceCapabilities::BuildMediaTypeCaps() {}
void MSDeviceCapabilities::BuildMediaReadyCaps() {}
void MSDeviceCapabilities::BuildDependentFilesCaps() {}
void MSDeviceCapabilities::BuildDevCaps() {}
void MSDeviceCapabilities::BuildStapleCaps() {}
void MSDeviceCapabilities::BuildResolutionCaps() {}

bool MSDeviceCapabilities::UpdateFormsDatabase()
{
    m_dwSetup |= 0x200;
    return true;
}

bool MSDeviceCapabilities::MapFormsToPageSizes()
{
    return false;
}

bool MSDeviceCapabilities::MapCachedPapersToPageSizes()
{
    return false;
}

void MSDeviceCapabilities::PublishCapabilities() {}
