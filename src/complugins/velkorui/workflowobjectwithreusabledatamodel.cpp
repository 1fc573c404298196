// The plug-in object's hold on a workflow library and its data model.
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"

#include "complugins/appfeatures/applicationfeatureservices.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/msdevmode/msdevmodeservices.h"
#include "complugins/msdevmode/msdevmodeusingiprintcorehelper.h"
#include "complugins/msdevmode/msdevmodeusingoptitems.h"
#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "environment/printer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <exception>

WorkflowObjectWithReusableDataModel::WorkflowObjectWithReusableDataModel() = default;

WorkflowObjectWithReusableDataModel::~WorkflowObjectWithReusableDataModel()
{
    try
    {
        ReleaseDataModel();
    }
    catch (const VelkorException&)
    {
    }
}

bool WorkflowObjectWithReusableDataModel::BindToPrinter(HANDLE hPrinter)
{
    if (!WorkflowObject::BindToPrinter(hPrinter))
        return false;
    SetDataSourceProviderPtr(this);
    SetDevmodeAddress(GetDevmodeAddress());
    return true;
}

bool WorkflowObjectWithReusableDataModel::PrepareForMode(int iMode, HANDLE hPrinter,
                                                         DEVMODEW* poDevmode, DWORD cbDevmode,
                                                         IPrintCoreHelper* poHelper)
{
    m_iMode = iMode;
    // The data sources ask for the printer's name and paper list again and
    // again: they are read once for the whole preparation.
    const PrinterFactsScope oFacts;
    // The data model finds its page sizes and trays through the application
    // feature services: the ones a caller gave the provider, else this
    // object's own, made (or brought up to date) for the printer and the
    // DEVMODE.
    ApplicationFeatureServicesBase* poServices = GetApplicationFeatureServicesPtr();
    if (BindToPrinter(hPrinter) && (poServices == nullptr || poServices == m_poServices.get()))
        poServices = GetApplicationFeatureServices(hPrinter, poDevmode, GetMSDeviceCapabilities());
    if (iMode != 1 && GetMsFeatureManager() == nullptr)
        CreateMsFeatureManagerFromDevmode(hPrinter, poDevmode, cbDevmode, poHelper, poServices);
    // Mode 1 (printer properties) has no DEVMODE and asks no core driver.
    InitializeDataSources(*this, hPrinter, poServices, iMode != 1 && AskAdvancedPrinting(),
                          iMode == 2);
    return true;
}

bool WorkflowObjectWithReusableDataModel::CreateMsFeatureManagerFromDevmode(
    HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbDevmode, IPrintCoreHelper* poHelper,
    ApplicationFeatureServicesBase* poServices)
{
    if (!IsBound())
        QD_THROW(ExceptionWorkflowObjectNotInitialized);
    VDevmode& oDevmode = GetVDevmode();
    const bool fAttached = oDevmode.AttachToDevmode(poDevmode, cbDevmode, true);
    if (!fAttached && oDevmode.GetPublicDevmode() == nullptr &&
        !oDevmode.LoadUserDefaultDevmode(hPrinter, true))
        QD_THROW(ExceptionWorkflowObjectCreateMsFeatureMgrFailed);
    std::unique_ptr<IWorkflowFeatureManager> poManager;
    if (m_fnMakeFeatureManager)
        poManager = m_fnMakeFeatureManager(hPrinter, oDevmode, poHelper, poServices);
    else
        poManager = CreateMsFeatureManager(hPrinter, &oDevmode, poHelper,
                                           dynamic_cast<MsDevmodeServices*>(poServices));
    if (!poManager)
        QD_THROW(ExceptionWorkflowObjectCreateMsFeatureMgrFailed);
    SetMsFeatureManagerObject(std::move(poManager));
    SetMsFeatureManager(GetMsFeatureManager());
    return fAttached;
}

void WorkflowObjectWithReusableDataModel::CreateMsFeatureManagerFromDevmodeForGui(
    HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbDevmode, IPrintCoreHelper* poHelper,
    IPrintOemDriverUI* poDriverUi, OEMCUIPPARAM* poParam,
    ApplicationFeatureServicesBase* poServices)
{
    if (!IsBound())
        QD_THROW(ExceptionWorkflowObjectNotInitialized);
    if (m_fnMakeFeatureManager || (poHelper == nullptr && poParam == nullptr))
    {
        CreateMsFeatureManagerFromDevmode(hPrinter, poDevmode, cbDevmode, poHelper, poServices);
        return;
    }
    VDevmode& oDevmode = GetVDevmode();
    if (!oDevmode.AttachToDevmode(poDevmode, cbDevmode, true))
        QD_THROW(ExceptionWorkflowObjectCreateMsFeatureMgrFailed);
    DEVMODEW* poPublic = oDevmode.GetPublicDevmode();
    const DWORD cbPublic = oDevmode.GetPublicDevmodeSize();
    std::unique_ptr<MsDevmodeBase> poStrategy;
    if (poHelper != nullptr)
        poStrategy = std::make_unique<MsDevmodeUsingIPrintCoreHelper>(hPrinter, poHelper, poPublic,
                                                                      poPublic, cbPublic);
    else
    {
        // The sheet's input-tray item selects among the printer's bins: the
        // strategy needs their list to find it.
        MSDeviceCapabilities* poCapabilities = GetMSDeviceCapabilities();
        poStrategy = std::make_unique<MsDevmodeUsingOptitems>(
            poParam, poDriverUi, poPublic, cbPublic,
            [hPrinter, poCapabilities, &oDevmode]
            { return MsDevmodeUsingOptitems::GetInputBins(hPrinter, poCapabilities, &oDevmode); });
    }
    std::unique_ptr<IWorkflowFeatureManager> poManager = std::make_unique<MsFeatureManager>(
        hPrinter, std::move(poStrategy), &oDevmode, dynamic_cast<MsDevmodeServices*>(poServices));
    SetMsFeatureManagerObject(std::move(poManager));
    SetMsFeatureManager(GetMsFeatureManager());
}

ApplicationFeatureServicesBase* WorkflowObjectWithReusableDataModel::GetApplicationFeatureServices(
    HANDLE hPrinter, DEVMODEW* poDevmode, MSDeviceCapabilities* poCaps)
{
    if (!IsBound())
        QD_THROW(ExceptionWorkflowObjectNotInitialized);
    if (m_poServices == nullptr)
        m_poServices = std::make_unique<ApplicationFeatureServices>(
            GetProductDataObj(), GetProductStringLoader(), poDevmode, hPrinter, poCaps);
    else
        m_poServices->Update(GetProductDataObj(), GetProductStringLoader(), poDevmode, hPrinter);
    SetApplicationFeatureServicesPtr(m_poServices.get());
    SetApplicationFeatureServicesBase(m_poServices.get());
    return m_poServices.get();
}

BYTE* WorkflowObjectWithReusableDataModel::KeepDevmodeCopy(const DEVMODEW* poDevmode)
{
    if (poDevmode == nullptr || poDevmode->dmSize == 0)
        return nullptr;
    const auto* pb = reinterpret_cast<const BYTE*>(poDevmode);
    // A feature manager made on the copy before reads its bytes: it goes with
    // them, and the next preparation makes one on the new copy.
    if (m_poDevmodeCopy != nullptr && GetMsFeatureManager() != nullptr)
    {
        SetMsFeatureManager(nullptr);
        SetMsFeatureManagerObject(nullptr);
    }
    m_poDevmodeCopy = std::make_unique<ByteBuffer>(
        pb, static_cast<DWORD>(poDevmode->dmSize + poDevmode->dmDriverExtra));
    return m_poDevmodeCopy->data();
}

void WorkflowObjectWithReusableDataModel::ReleaseDataModel()
{
    ++m_iDataModelReleases;
    // The data sources and the copy go also when the library's release throws.
    // The feature services go before the data sources: they hold the device
    // capabilities source and detach from it when they end.
    struct ReleaseRest
    {
        WorkflowObjectWithReusableDataModel& r;
        ~ReleaseRest()
        {
            r.SetApplicationFeatureServicesPtr(nullptr);
            r.m_poServices.reset();
            r.ReleaseDataSources();
            r.m_poDevmodeCopy.reset();
        }
    } oRest{*this};
    ReleaseWorkflowLibrary();
}

WorkflowObjectWithReusableDataModelLock::~WorkflowObjectWithReusableDataModelLock()
{
    try
    {
        if (m_rObject.m_iUseCount == 1)
            m_rObject.ReleaseDataModel();
    }
    catch (const VelkorException& e)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &e, CVString(u"workflowobjectwithreusabledatamodel"), __LINE__,
            CVString(u"WorkflowObjectWithReusableDataModelLock::~"
                     u"WorkflowObjectWithReusableDataModelLock"),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
    }
    --m_rObject.m_iUseCount;
}
