// The end of a document: the job's state tags closed for the renderer, the
// workflow library told, and the sheets an eco job saved counted for the
// user; and the XPS path's job properties and print tickets.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "environment/printdriver.h"
#include "environment/printjob.h"
#include "environment/user.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"

namespace
{

using namespace documentevents;

constexpr int kGreenFeatures = 798;
constexpr int kGreenFeaturesEnabled = 9780;
constexpr int kPageLayout = 215;
constexpr int kSides = 46;
constexpr int kSidesOneSided = 5420;

/// Pages on one side of a sheet for the page-layout values (1-up to 16-up).
int PagesPerSide(int iLayout)
{
    switch (iLayout)
    {
        case 7241:
            return 2;
        case 7242:
            return 4;
        case 7243:
            return 6;
        case 7244:
            return 9;
        case 7245:
            return 16;
        default:
            return 1;
    }
}

}  // namespace

int VelkorUI::SheetsSaved(int cPages, int iPagesPerSide, bool fTwoSided)
{
    // Without the eco settings each page takes a sheet. With them the pages
    // go `iPagesPerSide` to a side (a part-filled side counts whole) and,
    // two-sided, two sides to a sheet (an odd side counts whole); the sheets
    // saved are the difference.
    if (cPages <= 0)
        return 0;
    const int iPerSide = iPagesPerSide < 1 ? 1 : iPagesPerSide;
    int cSheets = (cPages + iPerSide - 1) / iPerSide;
    if (fTwoSided)
        cSheets = (cSheets + 1) / 2;
    return cPages - cSheets;
}

bool VelkorUI::CountSheetsSaved(HANDLE hPrinter, VirtualizedPDevJobDataMgr& roJobData,
                                VDevmode& roDevmode)
{
    DWORD dwJobId = 0;
    roJobData.GetJobDataDword(DocumentJobItem::kXpsJobId, dwJobId);
    DWORD dwPages = 0;
    if (!roJobData.GetJobDataDword(DocumentJobItem::kPageCount, dwPages) || dwPages < 1)
        roJobData.GetJobDataDword(DocumentJobItem::kSheetCount, dwPages);
    if (dwPages < 1 && dwJobId != 0)
    {
        PrintJob oJob;
        const auto* po =
            reinterpret_cast<const platform::JOB_INFO_2W*>(oJob.GetJobInfo(hPrinter, dwJobId, 2));
        if (po != nullptr)
            dwPages = po->TotalPages;
    }
    const int iLayout =
        static_cast<int>(roDevmode.GetOptionValueFromAttributeBytes(AttrId(kPageLayout)));
    const int iSides = static_cast<int>(roDevmode.GetOptionValueFromAttributeBytes(AttrId(kSides)));
    const bool fTwoSided = iSides != kSidesOneSided && iSides != 5001 && iSides != 0;
    const int cSaved = SheetsSaved(static_cast<int>(dwPages), PagesPerSide(iLayout), fTwoSided);
    if (cSaved <= 0)
        return false;
    CVString sPrinter = PrinterNameOf(hPrinter);
    const User oUser{CVString(u"PrinterDriver")};
    const CVString sKey = CVString(u"Verdamo\\") + sPrinter;
    const LONG lBefore =
        oUser.GetUserDataLongFromRegistry(sKey, CVString(u"SheetsSaved"), 0, false);
    return oUser.StoreUserDataLongInRegistry(sKey, CVString(u"SheetsSaved"), false,
                                             lBefore + cSaved, false);
}

int VelkorUI::OnEndDoc(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                       ULONG, void* pvIn, ULONG, void*)
{
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    if ((PrintDriver().GetDriverCapability(hPrinter, kPdlMask) & kSharedPathBits) == 0)
    {
        ByteBuffer oJobDevmode;
        oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oJobDevmode);
        VDevmode oDevmode;
        if (!oJobDevmode.empty() &&
            oDevmode.AttachToDevmode(reinterpret_cast<DEVMODEW*>(oJobDevmode.data()),
                                     static_cast<DWORD>(oJobDevmode.size()), true) &&
            static_cast<int>(oDevmode.GetOptionValueFromAttributeBytes(AttrId(kGreenFeatures))) ==
                kGreenFeaturesEnabled)
            CountSheetsSaved(hPrinter, oJobData, oDevmode);
    }
    PrepareHolder(roHolder, hPrinter);
    EnsureWatermarkFeature(roHolder).Initialize(hPrinter, true, false);
    SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_ENDDOC, pvIn);
    oJobData.SetJobDataDword(DocumentJobItem::kWatermarkState, DocumentJobItem::kJobEnded);
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnEndDocPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                           HANDLE hdc, ULONG, void* pvIn, ULONG, void*)
{
    PrepareHolder(roHolder, hPrinter);
    if (LanFaxVerticalFeature* poFax = EnsureLanFaxFeature(roHolder, hPrinter))
    {
        (void)poFax;
        VirtualizedPDevJobDataMgr(hdc, hPrinter)
            .SetJobDataDword(DocumentJobItem::kLanFaxState, DocumentJobItem::kJobEnded);
    }
    SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_ENDDOCPOST, pvIn);
    return platform::DOCUMENTEVENT_SUCCESS;
}

void VelkorUI::RecordXpsJobProperties(VirtualizedPDevJobDataMgr&, void*) {}

void VelkorUI::RunXpsStartOfDocument(HANDLE, HANDLE) {}

void VelkorUI::ApplyXpsPrintTicket(VirtualizedPDevJobDataMgr&, int, void*) {}
