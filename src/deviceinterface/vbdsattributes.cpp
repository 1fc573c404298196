// The device status service's attribute queries: query, download, the
// processing of the answer, its import and the change test of the cache.
#include "deviceinterface/vbdsattributes.h"

#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/translators/attributetranslator.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/devicelink.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <string_view>
#include <utility>

namespace
{

constexpr std::string_view s_sCreationStart = "<date-time-at-creation syntax";
constexpr std::string_view s_sCreationEnd = "</date-time-at-creation>";

}  // namespace

VBDSAttributes::VBDSAttributes(DataModelIds::EventEnum eEvent, const CVString& sCacheValueName,
                               const CVString& sLanguage)
    : ThreadedBidi(eEvent, DATA_MODEL_MODE_ATTACHED, sCacheValueName, s_dwCommonCacheSeed, -1),
      m_sLanguage(sLanguage)
{
}

CVString VBDSAttributes::CurrentLanguage(HANDLE hPrinter)
{
    if (Printer::IsValidHandle(hPrinter))
        TextResourceLoader::Initialize(hPrinter, false);
    else
        TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
    return TextResourceLoader::GetCurrentLanguage();
}

CVString VBDSAttributes::BuildQuery(const CVString& sLanguage, const CVString& sUser,
                                    const CVString& sDomain, const char16_t* pszAttributes)
{
    std::u16string s =
        u"get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=";
    s += sLanguage.GetView();
    s += u"&document-format=application_2Foctet-stream&job-originating-user-name=";
    s += sUser.GetView();
    s += u"&job-originating-user-domain=";
    s += sDomain.GetView();
    s += u"&requested-attributes=";
    s += pszAttributes;
    return CVString(s);
}

std::string VBDSAttributes::ProcessAnswer(std::string sAnswer)
{
    if (sAnswer.find(s_pszAnswerMarker) == std::string::npos)
        return std::string();
    const std::size_t iStart = sAnswer.find(s_sCreationStart);
    if (iStart != std::string::npos)
    {
        const std::size_t iEnd = sAnswer.find(s_sCreationEnd, iStart);
        if (iEnd != std::string::npos)
            sAnswer.erase(iStart, iEnd + s_sCreationEnd.size() - iStart);
    }
    return sAnswer;
}

bool VBDSAttributes::ProceedWithBidi()
{
    return !GetProductData().GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank();
}

void VBDSAttributes::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poKeptObservers = &oInterfaces;
}

void VBDSAttributes::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    m_poKeptCapabilities = &oInterfaces.GetCapabilitiesIntegrator();
}

bool VBDSAttributes::Download(const char16_t* pszAttributes)
{
    CVString sUser;
    CVString sDomain;
    User::GetCurrentUserName(sUser);
    User::GetCurrentUsersDomain(sDomain);
    const CVString sQuery =
        BuildQuery(DeviceLink::UnderscoreEncode(m_sLanguage), DeviceLink::UnderscoreEncode(sUser),
                   DeviceLink::UnderscoreEncode(sDomain), pszAttributes);
    const DeviceEndpoints oEndpoints(GetPortName());
    const CVString sAuthority = oEndpoints.HttpAuthority(oEndpoints.GetHost());
    const DWORD dwTimeout = IsShortTimeout() ? s_dwShortTimeout : s_dwTimeout;
    ByteBuffer oBody;
    DWORD dwStatus =
        DeviceLink::DownloadHttpContent(GetStopEvent(), dwTimeout, sAuthority, sQuery, oBody);
    if (dwStatus != 0 || oBody.empty())
    {
        if (!IsShortTimeout())
            return false;
        oBody.clear();
        dwStatus =
            DeviceLink::DownloadHttpContent(GetStopEvent(), dwTimeout, sAuthority, sQuery, oBody);
        if (dwStatus != 0 || oBody.empty())
            return false;
    }
    const std::string sKept = ProcessAnswer(std::string(oBody.begin(), oBody.end()));
    Store(ByteBuffer(sKept.begin(), sKept.end()));
    return true;
}

std::shared_ptr<BidiDownload> VBDSAttributes::StartQuery(std::int32_t iContextId,
                                                         const char16_t* pszFile,
                                                         const char16_t* pszFunction,
                                                         const char16_t* pszAttributes)
{
    return StartDownload(
        [this, iContextId, pszFile, pszFunction, pszAttributes]
        {
            const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
                iContextId, CVString(pszFile), CVString(pszFunction), 0, false, CVString()));
            return Download(pszAttributes);
        });
}

bool VBDSAttributes::Import(const ByteBuffer& oAnswer, ImportListOfValuesActionEnum eAction)
{
    if (oAnswer.empty() || m_poIntegrator == nullptr)
        return false;
    m_poIntegrator->ImportVsdfDocument(oAnswer, false, {}, ValueId(DataModelIds::VAL_UNSPECIFIED),
                                       E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, eAction);
    return true;
}

void VBDSAttributes::InvalidateDevmodesIfChanged(const ByteBuffer& oPayload)
{
    ByteBuffer oCached;
    try
    {
        DataCache oCache(GetPrinterHandle(), VelkorUtilities::GetRegistryHiveByContext(),
                         GetRegistryKey(), s_dwCommonCacheSeed, true);
        oCache.GetCachedBytesValue(GetCacheValueName().GetString(), oCached, nullptr);
    }
    catch (const VelkorException&)
    {
        oCached.clear();  // nothing to compare with: the payload is new
    }
    if (oCached != oPayload)
        Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(GetPrinterHandle());
}
