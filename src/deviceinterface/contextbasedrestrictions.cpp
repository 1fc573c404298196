// The download of the printer's context-based restrictions.
#include "deviceinterface/contextbasedrestrictions.h"

#include "datamodel/attributes/featureid.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/devicelink.h"
#include "environment/application.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

#include <string>
#include <string_view>

namespace
{

// Asks the printer which restrictions apply to the current user, and keeps the answer as raw
// bytes. `RunDownloadThread` starts `Download`, which builds the query, checks the answer and
// stores it. The downloaded and the cached document are separate members, both guarded by the
// object's lock, and `GetRestrictions` prefers the downloaded one.
constexpr int VAL_QUORIN = DataModelIds::VAL_VDRV_QUORIN;

}  // namespace

ContextBasedRestrictions::ContextBasedRestrictions()
    : ThreadedBidi(DataModelIds::EVENT_ANY, DATA_MODEL_MODE_DETACHED, CVString(s_pszCacheValueName),
                   s_dwCommonCacheSeed, 120)
{
}

ContextBasedRestrictions::~ContextBasedRestrictions()
{
    // Called here because the base destructor runs only after this class's documents are gone, and
    // a download reaches them through `this`.
    ShutDownThreads();
}

bool ContextBasedRestrictions::ProceedWithBidi()
{
    ProductData& oProduct = GetProductData();
    const CVString sSupport = oProduct.GetInfo(CVString(u"CBR_SUPPORT"));
    // "1" passes. A lower number such as "0" does not refuse yet: the family and platform rule
    // below still decides.
    if (!sSupport.IsEmpty() && Number(sSupport, false).GetDoubleValue() >= 0.9)
        return true;
    return oProduct.GetControllerFamily() == VAL_QUORIN && oProduct.GetPlatformVersion() >= 3.7;
}

bool ContextBasedRestrictions::UsesStatusService()
{
    CVString s = GetProductData().GetInfo(CVString(u"VBDS_SUPPORT"));
    // A value of blanks counts as none, while any other text, even "0", selects the service.
    s.TrimRight();
    return !s.IsEmpty();
}

// Both names go in as they are, so the caller encodes them first. Without the service, user `anna`
// gives `device.xml?&cbr=1&username=anna` and the application is ignored.
CVString ContextBasedRestrictions::BuildQuery(const CVString& sUser, const CVString& sApplication,
                                              bool bStatusService)
{
    const std::u16string_view sName = sUser.GetView();
    if (!bStatusService)
        return CVString(u"device.xml?&cbr=1&username=" + std::u16string(sName));
    std::u16string s =
        u"get-context-based-restrictions?attributes-charset=utf-8"
        u"&attributes-natural-language=en-us&requesting-user-name=";
    s += sName;
    s += u"&user-name=";
    s += sName;
    // For the job tracker, in any letter case, the query ends after the user name.
    if (sApplication.CompareNoCase(s_pszJobTracker) != 0)
    {
        s += u"&applications=";
        s += sApplication.GetView();
    }
    return CVString(s);
}

bool ContextBasedRestrictions::IsRestrictionsAnswer(const ByteBuffer& oAnswer)
{
    if (oAnswer.empty())
        return false;
    // The length is passed along because the buffer need not end in a zero.
    const std::u16string sText = CodePageConversion::AnsiToUtf16(
        std::string_view(reinterpret_cast<const char*>(oAnswer.data()), oAnswer.size()));
    const CVString sKeyword = FeatureId(CVString(u"context-based-restrictions")).GetUniqueName();
    // Only the keyword's presence is tested, so an error page delivered with status 0 is refused
    // unless it contains the keyword.
    return sText.find(sKeyword.GetView()) != std::u16string::npos;
}

std::shared_ptr<BidiDownload> ContextBasedRestrictions::RunDownloadThread()
{
    return StartDownload(
        [this]
        {
            const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
                ECIE_THREAD_LOAD_CBRS_FROM_DEVICE,
                CVString(u"src/deviceinterface/contextbasedrestrictions"),
                CVString(u"LoadCBRsFromDevice"), 280, false, CVString()));
            {
                // The lock has its own block so that it is not held during the request.
                OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
                // From here until a new answer is stored, `GetRestrictions` gives the cached
                // document; a failed download leaves it so.
                m_bHasDocument = false;
            }
            return !GetPortName().IsEmpty() && Download();
        });
}

bool ContextBasedRestrictions::Download()
{
    const CVString sUser = DeviceLink::UnderscoreEncode(User::GetUserNameW());
    const bool bStatusService = UsesStatusService();
    const CVString sApplication =
        bStatusService ? DeviceLink::UnderscoreEncode(
                             Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces())
                       : CVString();
    ByteBuffer oAnswer;
    // Fills a local buffer, so a failed or foreign answer never touches the stored document.
    const DWORD dwStatus =
        DownloadFromDevice(s_dwTimeout, BuildQuery(sUser, sApplication, bStatusService), oAnswer);
    if (dwStatus != 0 || !IsRestrictionsAnswer(oAnswer))
        return false;
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // The old document moves into `oAnswer`, which is declared before the lock and therefore freed
    // after its release.
    m_oDocument.swap(oAnswer);
    m_bHasDocument = true;
    return true;
}

bool ContextBasedRestrictions::GetRestrictions(ByteBuffer& oDocument)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // Hands out a copy, which stays valid when a later download replaces the member. The result is
    // false when neither document has content.
    oDocument = m_bHasDocument && !m_oDocument.empty() ? m_oDocument : m_oCachedDocument;
    return !oDocument.empty();
}

bool ContextBasedRestrictions::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // Only the downloaded document is offered to the cache, never the one that came from it.
    oPayload = m_oDocument;
    return true;
}

bool ContextBasedRestrictions::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // Kept apart from `m_oDocument`, so unpacking cannot overwrite a downloaded answer.
    m_oCachedDocument = oPayload;
    return true;
}
