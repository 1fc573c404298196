// The fax feature's part of the start of a document.
#include "complugins/appfeatures/applicationfeatureservices.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/velkorui/documenteventfax_internal.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "environment/productdata.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <memory>

namespace documentevents
{

namespace
{

constexpr int kTextCaption = 3505;
constexpr int kTextNoRecipients = 3858;
// Used twice in CheckFaxJob: as the sound for MessageBeep and as the icon of the message box.
constexpr UINT kIconExclamation = 0x30;
constexpr UINT kSetForeground = 0x10000;
constexpr UINT kTopmost = 0x40000;
constexpr UINT kRightToLeftReading = 0x2000;

// Gives null both for an empty slot and for a data source of another type; callers treat the two
// alike, as a holder without a fax feature.
LanFaxVerticalFeature* FaxFeatureOf(WorkflowObjectWithReusableDataModel& roHolder)
{
    return dynamic_cast<LanFaxVerticalFeature*>(
        roHolder.GetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX));
}

// A buffer too short for the public DEVMODE gives null instead of a pointer to partial data. The
// result points into the buffer, so it must not be used after the buffer is resized or destroyed.
DEVMODEW* DevmodeOf(ByteBuffer& oJobDevmode)
{
    return oJobDevmode.size() >= sizeof(DEVMODEW) ? reinterpret_cast<DEVMODEW*>(oJobDevmode.data())
                                                  : nullptr;
}

}  // namespace

LanFaxVerticalFeature* PrepareFaxAtStartDocPost(WorkflowObjectWithReusableDataModel& roHolder,
                                                HANDLE hPrinter)
{
    // The holder is asked for product data and workflow type only when it is bound; unbound, it
    // ends as not capable and no feature is made.
    ProductData* poProduct = roHolder.IsBound() ? roHolder.GetProductDataObj() : nullptr;
    CVString sLanFax;
    const bool fCapable =
        (poProduct != nullptr && poProduct->GetInfo(ProductData::InfoLanFax, sLanFax) &&
         !sLanFax.IsEmpty()) ||
        (roHolder.IsBound() && roHolder.GetWorkFlowType() == 2);
    if (!fCapable)
        return nullptr;
    LanFaxVerticalFeature* po = FaxFeatureOf(roHolder);
    if (po == nullptr)
    {
        auto poNew = std::make_unique<LanFaxVerticalFeature>();
        // The plain pointer is taken before the move, which leaves poNew null. From then on the
        // holder owns the feature, and callers must not delete what this function returns.
        po = poNew.get();
        roHolder.SetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX, std::move(poNew));
    }
    // Done for a feature found in the holder as well as for a new one, so each call binds it to
    // the printer at hand. The product data may be null when only the workflow type made the
    // printer capable.
    po->InitializeForPrinter(hPrinter, poProduct, true, true);
    return po;
}

int FaxKindOf(LanFaxVerticalFeature* poFax, HANDLE hdc, ByteBuffer& oJobDevmode)
{
    bool fHandled = false;
    if (poFax == nullptr || hdc == nullptr ||
        !poFax->IsFaxJob(static_cast<HDC>(hdc), DevmodeOf(oJobDevmode), fHandled))
        return kNoFaxJob;
    return fHandled ? 1 : 2;
}

HRESULT CheckFaxJob(LanFaxVerticalFeature* poFax, HANDLE hdc, ByteBuffer& oJobDevmode,
                    bool fInteractive)
{
    if (poFax == nullptr || hdc == nullptr)
        return S_OK;
    // Refuses without looking at the job, so the caller must already know from FaxKindOf that it
    // is a fax; an ordinary job from a process that cannot ask would fail here too.
    if (!fInteractive)
        return E_FAIL;
    DEVMODEW* poDevmode = DevmodeOf(oJobDevmode);
    bool fHandled = false;
    // fHandled is the flag that FaxKindOf turns into kind 1, so only a job of kind 2 goes on to
    // the message.
    if (!poFax->IsFaxJob(static_cast<HDC>(hdc), poDevmode, fHandled) || fHandled)
        return S_OK;
    // A fax job without recipients cannot be sent.
    platform::MessageBeep(kIconExclamation);
    // The box has no owner window, so these flags are what bring it in front of the printing
    // application.
    UINT uiFlags = kIconExclamation | kSetForeground | kTopmost;
    if (TextResourceLoader::IsRightToLeftLanguage())
        uiFlags |= kRightToLeftReading;
    platform::IPresenter::Default().ShowMessageBox(
        nullptr, TextResourceLoader::LoadStringW(kTextNoRecipients).GetView(),
        TextResourceLoader::LoadStringW(kTextCaption).GetView(), uiFlags);
    return E_FAIL;
}

void ProcessFaxJobAtStart(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                          HANDLE hdc, DEVMODEW* poJobDevmode)
{
    // Only looks the feature up and never makes one: without an earlier PrepareFaxAtStartDocPost
    // on this holder there may be nothing to process.
    LanFaxVerticalFeature* po = FaxFeatureOf(roHolder);
    if (po == nullptr)
        return;
    ApplicationFeatureServices* poServices = nullptr;
    if (roHolder.IsBound())
    {
        try
        {
            // Services the holder already has are used again; they are built from the job's
            // DEVMODE only when there are none. Either call may throw, and the job then goes on
            // with null services.
            ApplicationFeatureServicesBase* poBase = roHolder.GetApplicationFeatureServicesPtr();
            if (poBase == nullptr)
                poBase = roHolder.GetApplicationFeatureServices(hPrinter, poJobDevmode,
                                                                roHolder.GetMSDeviceCapabilities());
            poServices = dynamic_cast<ApplicationFeatureServices*>(poBase);
        }
        catch (const VelkorException&)
        {
            // The cover sheet goes out on custom paper of its size.
        }
    }
    po->ProcessFaxJob(poServices, hPrinter, static_cast<HDC>(hdc), nullptr);
}

void AbortFaxJob(LanFaxVerticalFeature* poFax, ByteBuffer& oJobDevmode)
{
    if (poFax != nullptr)
        poFax->AbortJob(DevmodeOf(oJobDevmode), nullptr);
}

}  // namespace documentevents
