// The C functions of device identification and HTTP downloads. Nothing
// escapes them: a failure for want of memory answers FALSE or
// HTTP_REQ_FAILED.
#include "driverpackage/qdlink/devicequeryapi.h"

#include "driverpackage/qdlink/cipaddress.h"
#include "driverpackage/qdlink/printingdevice.h"
#include "driverpackage/qdlink/vharbek.h"
#include "driverpackage/qdlink/vhttp.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <new>

namespace
{

void CopyOut(const CVString& s, WCHAR* psz, DWORD cch)
{
    if (psz == nullptr || cch == 0)
        return;
    const DWORD n = std::min<DWORD>(static_cast<DWORD>(s.GetLength()), cch - 1);
    std::copy_n(s.GetString(), n, psz);
    psz[n] = 0;
}

}  // namespace

extern "C" BOOL QdLinkIdentifyDevice(const WCHAR* pszDeviceAddress, BOOL bReadModelName,
                                     BOOL bMayUseDeviceStatusService, const char* pszCommunity,
                                     WCHAR* pszModelName, WCHAR* pszSysObjectID, DWORD cch)
{
    CopyOut(CVString(), pszModelName, cch);
    CopyOut(CVString(), pszSysObjectID, cch);
    try
    {
        PrintingDevice oDevice;
        if (!oDevice.GetIdentification(pszDeviceAddress, bReadModelName != FALSE, false,
                                       bMayUseDeviceStatusService != FALSE, pszCommunity))
            return FALSE;
        CopyOut(oDevice.GetModelName(), pszModelName, cch);
        CopyOut(oDevice.GetSysObjectID(), pszSysObjectID, cch);
        return TRUE;
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
}

extern "C" DWORD QdLinkHttpDownload(HANDLE hStopEvent, DWORD dwTimeout,
                                    const WCHAR* pszDeviceAddress, const WCHAR* pszQuery,
                                    BOOL bDirect, QdLinkBodySink pfnSink, void* pvContext)
{
    try
    {
        VHttp oHttp(hStopEvent, dwTimeout, nullptr);
        ByteBuffer oBody;
        const HTTP_REQ_STATUS eStatus =
            oHttp.DownloadHttpContent(pszDeviceAddress, pszQuery, oBody, bDirect != FALSE);
        if (eStatus == HTTP_REQ_SUCCESS && pfnSink != nullptr)
            pfnSink(pvContext, oBody.data(), static_cast<DWORD>(oBody.size()));
        return eStatus;
    }
    catch (const std::bad_alloc&)
    {
        return HTTP_REQ_FAILED;
    }
}

extern "C" BOOL QdLinkIsVelkorDevice(const WCHAR* pszSysObjectID)
{
    return PrintingDevice::IsVelkorDevice(pszSysObjectID) ? TRUE : FALSE;
}

extern "C" BOOL QdLinkDownloadFullURL(HANDLE hStopEvent, DWORD dwConnectTimeout,
                                      DWORD dwLowSpeedTime, const WCHAR* pszCABundle,
                                      const WCHAR* pszURL, const WCHAR* pszFilePath,
                                      QdLinkBodySink pfnSink, void* pvContext)
{
    try
    {
        VHttp oHttp(hStopEvent, INFINITE, nullptr);
        oHttp.SetStallLimits(dwConnectTimeout, dwLowSpeedTime);
        oHttp.SetCertificateAuthorities(pszCABundle);
        if (pszFilePath != nullptr)
            return oHttp.DownloadHttpContentToFileUsingFullURL(pszURL, pszFilePath, false, nullptr,
                                                               nullptr, VHttp::PROTOCOL_HTTPS_ONLY)
                       ? TRUE
                       : FALSE;
        ByteBuffer oBody;
        if (!oHttp.DownloadHttpContentToByteBufferUsingFullURL(pszURL, false, nullptr, nullptr,
                                                               VHttp::PROTOCOL_HTTPS_ONLY, oBody))
            return FALSE;
        if (pfnSink != nullptr)
            pfnSink(pvContext, oBody.data(), static_cast<DWORD>(oBody.size()));
        return TRUE;
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
}

extern "C" DWORD QdLinkHttpDownloadWithCredentials(HANDLE hStopEvent, DWORD dwTimeout,
                                                   const WCHAR* pszDeviceAddress,
                                                   const WCHAR* pszQuery, BOOL bDirect,
                                                   const WCHAR* pszUserName,
                                                   const WCHAR* pszPassword, QdLinkBodySink pfnSink,
                                                   void* pvContext)
{
    try
    {
        VHttp oHttp(hStopEvent, dwTimeout, nullptr);
        ByteBuffer oBody;
        const HTTP_REQ_STATUS eStatus = oHttp.DownloadHttpContent(
            pszDeviceAddress, pszQuery, oBody, bDirect != FALSE, pszUserName, pszPassword);
        if (eStatus == HTTP_REQ_SUCCESS && pfnSink != nullptr)
            pfnSink(pvContext, oBody.data(), static_cast<DWORD>(oBody.size()));
        return eStatus;
    }
    catch (const std::bad_alloc&)
    {
        return HTTP_REQ_FAILED;
    }
}

extern "C" DWORD QdLinkUnderscoreEncode(const WCHAR* pszText, WCHAR* pszOut, DWORD cch)
{
    try
    {
        CVString s(pszText != nullptr ? pszText : u"");
        VHttp::UnderscoreEncodeStringForUseAsUrlParameter(s);
        CopyOut(s, pszOut, cch);
        return static_cast<DWORD>(s.GetLength());
    }
    catch (const std::bad_alloc&)
    {
        CopyOut(CVString(), pszOut, cch);
        return 0;
    }
}

extern "C" DWORD QdLinkWrapIPv6URL(const WCHAR* pszAddress, WCHAR* pszOut, DWORD cch)
{
    try
    {
        CVString s(pszAddress != nullptr ? pszAddress : u"");
        CIPAddress::WrapIPv6URLIfNeeded(s);
        CopyOut(s, pszOut, cch);
        return static_cast<DWORD>(s.GetLength());
    }
    catch (const std::bad_alloc&)
    {
        CopyOut(CVString(), pszOut, cch);
        return 0;
    }
}

extern "C" BOOL QdLinkValidateIPFormat(const WCHAR* pszAddress, DWORD dwIPVersion, BOOL bAllowPort)
{
    return pszAddress != nullptr &&
                   CIPAddress::ValidateIPFormat(pszAddress, dwIPVersion, bAllowPort != FALSE)
               ? TRUE
               : FALSE;
}

extern "C" void QdLinkQueryFaxPasscode(const WCHAR* pszHost, BOOL bDirect, DWORD dwTimeout,
                                       BOOL* pbReady, BOOL* pbPasswordRequired)
{
    if (pbReady != nullptr)
        *pbReady = FALSE;
    if (pbPasswordRequired != nullptr)
        *pbPasswordRequired = FALSE;
    try
    {
        VHarbek oFax(CVString(pszHost != nullptr ? pszHost : u""), bDirect != FALSE, dwTimeout);
        const bool fReady = oFax.IsReady();
        if (pbReady != nullptr)
            *pbReady = fReady ? TRUE : FALSE;
        // The passcode is asked of a ready service only.
        if (fReady && pbPasswordRequired != nullptr)
            *pbPasswordRequired = oFax.IsPasswordRequired() ? TRUE : FALSE;
    }
    catch (const std::bad_alloc&)
    {
    }
}
