// The end of a document: the job's state tags closed for the renderer, the
// workflow library told, and the sheets an eco job saved counted for the
// user; and the XPS path's job properties and print tickets.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "environment/accesscontrol.h"
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printjob.h"
#include "environment/user.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/gdi/gdi.h"
#include "platform/identity/identity.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/velkorcomexception.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <memory>
#include <string>

namespace
{

using namespace documentevents;

constexpr int kGreenFeatures = DataModelIds::FEAT_VDRV_GREEN_FEATURES;
constexpr int kGreenFeaturesEnabled = 9780;
constexpr int kPageLayout = 215;
constexpr int kSides = 46;
// Not the only value read as one-sided; see the test of iSides in CountSheetsSaved.
constexpr int kSidesOneSided = 5420;
/// Private attribute 4: the user who printed the job.
constexpr WORD kAttrUserName = 4;
/// The local users read, write and add to the store folder of the counts
/// (the generic read and write rights of a file, 0x120089 | 0x120116).
constexpr DWORD kVerdamoUserRights = 0x12019F;
/// "Everyone" is refused the traverse right.
constexpr DWORD kVerdamoDeniedRights = 0x20;

/// The owner of the job; empty when the job cannot be read.
CVString JobUserName(HANDLE hPrinter, DWORD dwJobId)
{
    // Id 0 stands for no known job, so the print system is not asked.
    if (dwJobId == 0)
        return CVString();
    PrintJob oJob;
    // The last argument is the level of the record and must fit the type of the cast: 1 for
    // JOB_INFO_1W here, 2 for JOB_INFO_2W in CountSheetsSaved.
    const auto* po =
        reinterpret_cast<const platform::JOB_INFO_1W*>(oJob.GetJobInfo(hPrinter, dwJobId, 1));
    return po != nullptr && po->pUserName != nullptr ? CVString(po->pUserName) : CVString();
}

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
    // Raising 0 and negative values to 1 keeps the division below from dividing by zero.
    const int iPerSide = iPagesPerSide < 1 ? 1 : iPagesPerSide;
    // Adding one less than the divisor rounds up: 11 pages at 4 to a side give 14 / 4 = 3 sides.
    int cSheets = (cPages + iPerSide - 1) / iPerSide;
    if (fTwoSided)
        cSheets = (cSheets + 1) / 2;
    // Not negative, since at one page or more to a side the sheets cannot outnumber the pages.
    return cPages - cSheets;
}

// Takes the page count from the job items or the print system and the layout and sides from the
// DEVMODE, then adds the saving to the store that fits the process. True means a new count was
// written; false covers a job that saved nothing as well as a missing user name or a failed write.
bool VelkorUI::CountSheetsSaved(HANDLE hPrinter, VirtualizedPDevJobDataMgr& roJobData,
                                VDevmode& roDevmode)
{
    DWORD dwJobId = 0;
    roJobData.GetJobDataDword(DocumentJobItem::kXpsJobId, dwJobId);
    DWORD dwPages = 0;
    // The sources are tried in order, and a count of 0 is passed over like a missing one: first
    // the page count, then the sheet count, and last, when the job id is known, the total the
    // print system gives for the job.
    if (!roJobData.GetJobDataDword(DocumentJobItem::kPageCount, dwPages) || dwPages < 1)
        roJobData.GetJobDataDword(DocumentJobItem::kSheetCount, dwPages);
    if (dwPages < 1 && dwJobId != 0)
    {
        PrintJob oJob;
        const auto* po =
            reinterpret_cast<const platform::JOB_INFO_2W*>(oJob.GetJobInfo(hPrinter, dwJobId, 2));
        // If the job cannot be read the count stays 0, SheetsSaved returns 0 and nothing is
        // stored.
        if (po != nullptr)
            dwPages = po->TotalPages;
    }
    const int iLayout =
        static_cast<int>(roDevmode.GetOptionValueFromAttributeBytes(AttrId(kPageLayout)));
    const int iSides = static_cast<int>(roDevmode.GetOptionValueFromAttributeBytes(AttrId(kSides)));
    // Two-sided is decided by exclusion: the three values named here read as one-sided and any
    // other value as two-sided.
    const bool fTwoSided = iSides != kSidesOneSided && iSides != 5001 && iSides != 0;
    // For example, 10 pages with layout 7242 and two-sided: 4 to a side gives 3 sides, then 2
    // sheets, so 8 are saved.
    const int cSaved = SheetsSaved(static_cast<int>(dwPages), PagesPerSide(iLayout), fTwoSided);
    if (cSaved <= 0)
        return false;
    CVString sPrinter = PrinterNameOf(hPrinter);
    if (GetDriverLoadedContext().IsSpoolerContext())
    {
        // The spooler acts for every user: the job's user (the name the
        // application side wrote into the DEVMODE, else the job's owner)
        // keys the count in the shared store.
        CVString sUser;
        if (!roDevmode.GetAttributeString(kAttrUserName, sUser) || sUser.IsEmpty())
            sUser = JobUserName(hPrinter, dwJobId);
        // The name is the key of the entry; without one there is nobody to count for, and the job
        // is left out.
        if (sUser.IsEmpty())
            return false;
        const CVString sFolder =
            PrintDriver::GetVelkorDriverDataFilePath(CVString()) + u"\\Verdamo";
        // The folder comes before the file in it, because its rights are set when it is made.
        if (!CreateVerdamoFolder(sFolder))
            return false;
        const CVString sFile = sFolder + u"\\VlkVerdamo.ini";
        const UTF8Ini oIni;
        // A user without an entry starts from 0. With 7 stored and 3 saved now, 10 is written back
        // under the same printer and user.
        const auto iBefore = static_cast<int>(oIni.GetPrivateProfileIntW(
            sPrinter.GetString(), sUser.GetString(), 0, sFile.GetString()));
        return oIni.WritePrivateProfileInt(sPrinter.GetString(), sUser.GetString(),
                                           iBefore + cSaved, sFile.GetString());
    }
    // Outside the spooler the process runs for the user who prints, so the count goes to that
    // user's own registry data, with one key per printer and no user name in it.
    const User oUser{CVString(u"PrinterDriver")};
    const CVString sKey = CVString(u"Verdamo\\") + sPrinter;
    const LONG lBefore =
        oUser.GetUserDataLongFromRegistry(sKey, CVString(u"SheetsSaved"), 0, false);
    return oUser.StoreUserDataLongInRegistry(sKey, CVString(u"SheetsSaved"), false,
                                             lBefore + cSaved, false);
}

// A folder that already exists is accepted as it stands; rights are set only on one that this call
// creates.
bool VelkorUI::CreateVerdamoFolder(const CVString& sPath)
{
    if (OperatingSystem::FolderExists(sPath))
        return true;
    if (!OperatingSystem::CreateDirectoryW(sPath))
        return false;
    CVString sUsers;
    // Account names differ with the language of Windows, so they are looked up from the fixed
    // SIDs; the English names serve only when the lookup fails.
    if (!ResourceAccessControl::GetTrusteeNameFromStringSid(CVString(platform::SID_BUILTIN_USERS),
                                                            sUsers))
        sUsers = u"Users";
    CVString sEveryone;
    if (!ResourceAccessControl::GetTrusteeNameFromStringSid(CVString(platform::SID_EVERYONE),
                                                            sEveryone))
        sEveryone = u"Everyone";
    FileAccessControl oAccess(sPath, true);
    // The denial is tried only after the grant has worked, and both must succeed for the result to
    // be true. The denied bit 0x20 is not part of 0x12019F, so the two entries do not contradict
    // each other.
    return oAccess.GrantAccessRights(kVerdamoUserRights, sUsers) &&
           oAccess.DenyAccessRights(kVerdamoDeniedRights, sEveryone);
}

// Counts the sheets from the job's stored DEVMODE, then prepares the holder, tells the workflow
// library and marks the watermark state as ended. The outcome of the count is not read, so a job
// that could not be counted still ends normally.
int VelkorUI::OnEndDoc(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                       ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
{
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    // Jobs are counted here only when none of the shared path bits is set in the driver's PDL
    // capability.
    if ((PrintDriver().GetDriverCapability(hPrinter, kPdlMask) & kSharedPathBits) == 0)
    {
        ByteBuffer oJobDevmode;
        oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oJobDevmode);
        VDevmode oDevmode;
        // The order matters: the view is attached only to a DEVMODE that is there, and the eco
        // option is read only once the attaching has worked. The view works on oJobDevmode, so
        // that buffer must outlive it.
        if (!oJobDevmode.empty() &&
            oDevmode.AttachToDevmode(reinterpret_cast<DEVMODEW*>(oJobDevmode.data()),
                                     static_cast<DWORD>(oJobDevmode.size()), true) &&
            static_cast<int>(oDevmode.GetOptionValueFromAttributeBytes(AttrId(kGreenFeatures))) ==
                kGreenFeaturesEnabled)
            CountSheetsSaved(hPrinter, oJobData, oDevmode);
    }
    // The holder is made ready for this printer before the watermark feature and the workflow
    // library use it.
    PrepareHolder(roHolder, hPrinter);
    EnsureWatermarkFeature(roHolder).Initialize(hPrinter, true, false);
    SendToWorkflowLibrary(
        roHolder, WholeDocumentEvent(hPrinter, hdc, platform::DOCUMENTEVENT_ENDDOC, cbIn, pvIn,
                                     cbOut, pvOut));
    // Written after the library has had the event, as the last step of this handler.
    oJobData.SetJobDataDword(DocumentJobItem::kWatermarkState, DocumentJobItem::kJobEnded);
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnEndDocPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                           HANDLE hdc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
{
    PrepareHolder(roHolder, hPrinter);
    // The fax state is closed only when the holder has a fax feature for this printer; other jobs
    // get no such item. Unlike the watermark state in OnEndDoc, it is set before the library is
    // told.
    if (LanFaxVerticalFeature* poFax = EnsureLanFaxFeature(roHolder, hPrinter))
    {
        (void)poFax;
        VirtualizedPDevJobDataMgr(hdc, hPrinter)
            .SetJobDataDword(DocumentJobItem::kLanFaxState, DocumentJobItem::kJobEnded);
    }
    SendToWorkflowLibrary(
        roHolder, WholeDocumentEvent(hPrinter, hdc, platform::DOCUMENTEVENT_ENDDOCPOST, cbIn, pvIn,
                                     cbOut, pvOut));
    return platform::DOCUMENTEVENT_SUCCESS;
}

namespace
{

/// Print tickets of at most this many bytes are not converted.
constexpr DWORD kSmallestTicket = 2000;
/// Item 36 before any ticket was converted: every scope is broader.
constexpr DWORD kNoTicketScope = 15;
/// DOCINFO as the start of a document on the XPS path gives it (its
/// platform size).
constexpr ULONG kDocInfoSize = 40;

// A property without a name matches nothing, and upper and lower case are treated alike.
bool NameIs(const WCHAR* psz, const char16_t* pszName)
{
    return psz != nullptr && CVString(psz).CompareNoCase(pszName) == 0;
}

}  // namespace

// Goes through the collection twice, because its order is not given: the identifier must be
// settled first, since a new job clears the job's items. In a single pass, a job name placed
// before the identifier would be stored and then removed again.
void VelkorUI::RecordXpsJobProperties(VirtualizedPDevJobDataMgr& roJobData, void* pvProperties)
{
    const auto* poCollection =
        static_cast<const platform::PrintPropertiesCollection*>(pvProperties);
    if (poCollection == nullptr || poCollection->propertiesCollection == nullptr)
        return;
    // Stays 0 when the collection has no identifier; if there are several, the last one counts.
    DWORD dwIdentifier = 0;
    for (ULONG i = 0; i < poCollection->ulNumberOfProperties; ++i)
    {
        const platform::PrintNamedProperty& ro = poCollection->propertiesCollection[i];
        if (NameIs(ro.propertyName, u"JobIdentifier"))
            dwIdentifier = static_cast<DWORD>(ro.propertyValue.value.propertyInt32);
    }
    DWORD dwKnown = 0;
    roJobData.GetJobDataDword(DocumentJobItem::kXpsJobId, dwKnown);
    // With id 12 stored and 13 arriving, the old items go and the state starts afresh. When 13
    // arrives again the items stay, so a DEVMODE and ticket scope already recorded for the job are
    // kept.
    if (dwIdentifier != dwKnown)
    {
        // A new job: the items of the one before go.
        roJobData.RemoveJobEntry();
        // These three items have to follow the removal, which would take them away too. The
        // pending mark of 1 is what lets ApplyXpsPrintTicket accept tickets for the job.
        roJobData.SetJobDataDword(DocumentJobItem::kXpsStartPending, 1);
        roJobData.SetJobDataDword(DocumentJobItem::kXpsTicketScope, kNoTicketScope);
        roJobData.SetJobDataDword(DocumentJobItem::kXpsJobId, dwIdentifier);
    }
    for (ULONG i = 0; i < poCollection->ulNumberOfProperties; ++i)
    {
        const platform::PrintNamedProperty& ro = poCollection->propertiesCollection[i];
        // The type is tested before the value is read as a string, because the value is a union.
        if (NameIs(ro.propertyName, u"JobName") &&
            ro.propertyValue.ePropertyType == platform::kPropertyTypeString &&
            ro.propertyValue.value.propertyString != nullptr)
            roJobData.SetJobDataString(DocumentJobItem::kDeviceJobName,
                                       CVString(ro.propertyValue.value.propertyString));
    }
}

// Runs the two start handlers of the ordinary document events, one after the other, for a job on
// the XPS path. It builds their input from the job items that RecordXpsJobProperties and
// ApplyXpsPrintTicket have stored.
void VelkorUI::RunXpsStartOfDocument(HANDLE hdc, HANDLE hPrinter)
{
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    ByteBuffer oDevmode;
    oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oDevmode);
    // No DEVMODE is stored when no print ticket was converted. The user's default then takes its
    // place and is saved as the job's, so that later readers of the item find the same settings.
    if (oDevmode.empty())
    {
        try
        {
            VDevmode oDefault;
            if (oDefault.LoadUserDefaultDevmode(hPrinter, true))
            {
                const DEVMODEW* po = oDefault.GetPublicDevmode();
                oDevmode.setWithLpbyte(reinterpret_cast<const BYTE*>(po),
                                       static_cast<DWORD>(po->dmSize) + po->dmDriverExtra);
                oJobData.SendJobDataBlock(oDevmode);
            }
        }
        catch (const VelkorException&)
        {
            // Without a DEVMODE the start is given up and neither handler runs; the test below
            // does the same when the default could not be loaded but nothing was thrown.
            return;
        }
    }
    if (oDevmode.empty())
        return;
    // Held until the method returns, so both handlers work on the shared per-call holder under one
    // lock.
    WorkflowObjectWithReusableDataModelLock oLock(m_oPerCallWorkflow);
    CVString sName;
    oJobData.GetJobDataString(DocumentJobItem::kDeviceJobName, sName);
    DWORD dwJobId = 0;
    oJobData.GetJobDataDword(DocumentJobItem::kXpsJobId, dwJobId);
    // Owns the text that oInfo points to, so it has to live until OnStartDoc has returned.
    const std::u16string sDocument(sName.GetView());
    platform::DOCINFOW oInfo{static_cast<int>(kDocInfoSize), sDocument.c_str(), nullptr, nullptr,
                             0};
    platform::DOCINFOW* poInfo = &oInfo;
    // The input is the address of a pointer to the DOCINFO, as the start event of a document
    // passes it, while the size given is that of the structure itself.
    OnStartDoc(m_oPerCallWorkflow, hPrinter, hdc, kDocInfoSize, &poInfo, 0, nullptr);
    // Released after each handler, so OnStartDocPost does not go on with the data model that
    // OnStartDoc used.
    m_oPerCallWorkflow.ReleaseDataModel();
    // For this event the input is the job id itself, passed by address with the size of a DWORD.
    OnStartDocPost(m_oPerCallWorkflow, hPrinter, hdc, sizeof dwJobId, &dwJobId, 0, nullptr);
    m_oPerCallWorkflow.ReleaseDataModel();
}

// Makes a print ticket's settings the job's DEVMODE while the start is pending, and only if the
// ticket comes from a broader scope than the one used so far. A lower event number counts as
// broader.
void VelkorUI::ApplyXpsPrintTicket(VirtualizedPDevJobDataMgr& roJobData, int iEvent,
                                   void* pvProperties)
{
    DWORD dwPending = 0;
    if (!roJobData.GetJobDataDword(DocumentJobItem::kXpsStartPending, dwPending) || dwPending != 1)
        return;
    DWORD dwScope = kNoTicketScope;
    // Set again after a failed read, so the comparison does not depend on what the call left in
    // the variable.
    if (!roJobData.GetJobDataDword(DocumentJobItem::kXpsTicketScope, dwScope))
        dwScope = kNoTicketScope;
    // From the starting scope of 15, event 3 is taken, a later 5 is ignored and a later 1 replaces
    // it. A second ticket of the same event is ignored, and a negative event becomes a huge DWORD
    // and is ignored too.
    if (static_cast<DWORD>(iEvent) >= dwScope)
        return;
    ByteBuffer oDevmode;
    // A collection without a usable ticket changes neither the stored DEVMODE nor the scope, so a
    // later event can still supply one.
    if (GetDevmodeFromXpsPrintTicket(pvProperties, oDevmode) != S_OK)
        return;
    roJobData.SendJobDataBlock(oDevmode);
    roJobData.SetJobDataDword(DocumentJobItem::kXpsTicketScope, static_cast<DWORD>(iEvent));
}

// Returns S_FALSE when no property is a usable ticket, otherwise the result of the conversion. The
// loop does not stop at the first ticket, so with several the last one converted decides.
HRESULT VelkorUI::GetDevmodeFromXpsPrintTicket(const void* pvProperties, ByteBuffer& roDevmode)
{
    roDevmode.clear();
    const auto* poCollection =
        static_cast<const platform::PrintPropertiesCollection*>(pvProperties);
    if (poCollection == nullptr || poCollection->propertiesCollection == nullptr)
        return S_FALSE;
    HRESULT hr = S_FALSE;
    for (ULONG i = 0; i < poCollection->ulNumberOfProperties; ++i)
    {
        const platform::PrintNamedProperty& ro = poCollection->propertiesCollection[i];
        // Both are only copied out at this point; the bytes are not touched until the name has
        // matched.
        const DWORD cb = ro.propertyValue.value.propertyBlob.cbBuf;
        const auto* pb = static_cast<const BYTE*>(ro.propertyValue.value.propertyBlob.pBuf);
        // The limit itself is excluded: a ticket of 2000 bytes is skipped and one of 2001 is
        // converted.
        if (!NameIs(ro.propertyName, u"PrintTicket") || pb == nullptr || cb <= kSmallestTicket)
            continue;
        // The ticket's bytes from its first "<" go to the print-ticket
        // manager as they are, which reads their encoding from the
        // declaration or the bytes.
        DWORD iStart = 0;
        // Skips what stands before the markup, such as the 3 bytes of a UTF-8 byte order mark,
        // which leaves cb - 3 bytes to convert. Without any "<" the index stops at cb and a length
        // of 0 is passed on.
        while (iStart < cb && pb[iStart] != '<')
            ++iStart;
        hr =
            PrintTicketManager::GetDevmodeFromPrintTicketBytes(pb + iStart, cb - iStart, roDevmode);
    }
    // A failed conversion may have left bytes in the buffer; clearing it means that a caller gets
    // a DEVMODE only together with S_OK.
    if (hr != S_OK)
        roDevmode.clear();
    return hr;
}
