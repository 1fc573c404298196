// Device identification and HTTP downloads of the network library as plain C
// functions, for the libraries that load it by name ("qdlink.dll"): the
// device readers of qdengine reach `PrintingDevice` and `VHttp` through them.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"

extern "C"
{
    /// `PrintingDevice::GetIdentification` of `pszDeviceAddress`: on TRUE the
    /// model name and the system object identifier are copied into the two
    /// buffers (at most `cch` units each, always terminated, cut when longer).
    /// FALSE when the device did not answer; the buffers are then empty.
    QDLINK_API BOOL QdLinkIdentifyDevice(const WCHAR* pszDeviceAddress, BOOL bReadModelName,
                                         BOOL bMayUseDeviceStatusService, const char* pszCommunity,
                                         WCHAR* pszModelName, WCHAR* pszSysObjectID, DWORD cch);

    /// Receives a downloaded body: called once, with all of it.
    typedef void (*QdLinkBodySink)(void* pvContext, const BYTE* pbBody, DWORD cbBody);

    /// `VHttp::DownloadHttpContent` of "http://<address>/<query>" with the stop
    /// event `hStopEvent` (or null), `dwTimeout` milliseconds for the whole
    /// request, directly (no proxy) when `bDirect`. Answers the
    /// `HTTP_REQ_STATUS`; on success (0) the body goes to `pfnSink` first.
    QDLINK_API DWORD QdLinkHttpDownload(HANDLE hStopEvent, DWORD dwTimeout,
                                        const WCHAR* pszDeviceAddress, const WCHAR* pszQuery,
                                        BOOL bDirect, QdLinkBodySink pfnSink, void* pvContext);
    /// `QdLinkHttpDownload` with the credentials `pszUserName` and `pszPassword`
    /// (Basic or Digest, as the device asks; null: none).
    QDLINK_API DWORD QdLinkHttpDownloadWithCredentials(HANDLE hStopEvent, DWORD dwTimeout,
                                                       const WCHAR* pszDeviceAddress,
                                                       const WCHAR* pszQuery, BOOL bDirect,
                                                       const WCHAR* pszUserName,
                                                       const WCHAR* pszPassword,
                                                       QdLinkBodySink pfnSink, void* pvContext);

    /// The absolute https URL `pszURL` (any other scheme is refused before
    /// any traffic: `VHttp::PROTOCOL_HTTPS_ONLY`), the server's certificate
    /// and host name verified against the certificate authorities of the PEM
    /// file `pszCABundle` (a Windows-form path) or, null or empty, the
    /// system's store (`VHttp::SetCertificateAuthorities`), with no overall
    /// time-out but `dwConnectTimeout` milliseconds to connect and an end
    /// when less than a byte a second arrives for `dwLowSpeedTime`
    /// milliseconds (`VHttp::SetStallLimits`), ended early by `hStopEvent`.
    /// With `pszFilePath` the body replaces that file
    /// (`DownloadHttpContentToFileUsingFullURL`), else it goes to `pfnSink`.
    /// TRUE on a 2xx answer.
    QDLINK_API BOOL QdLinkDownloadFullURL(HANDLE hStopEvent, DWORD dwConnectTimeout,
                                          DWORD dwLowSpeedTime, const WCHAR* pszCABundle,
                                          const WCHAR* pszURL, const WCHAR* pszFilePath,
                                          QdLinkBodySink pfnSink, void* pvContext);

    /// `PrintingDevice::IsVelkorDevice`: whether the system object identifier
    /// lies in the maker's arc.
    QDLINK_API BOOL QdLinkIsVelkorDevice(const WCHAR* pszSysObjectID);

    /// `VHttp::UnderscoreEncodeStringForUseAsUrlParameter` of `pszText` into
    /// `pszOut` (at most `cch` units, terminated); answers the units the whole
    /// result needs without the terminator, so that a caller can ask again
    /// with more room.
    QDLINK_API DWORD QdLinkUnderscoreEncode(const WCHAR* pszText, WCHAR* pszOut, DWORD cch);

    /// `CIPAddress::WrapIPv6URLIfNeeded` of `pszAddress` into `pszOut`, as
    /// `QdLinkUnderscoreEncode` answers.
    QDLINK_API DWORD QdLinkWrapIPv6URL(const WCHAR* pszAddress, WCHAR* pszOut, DWORD cch);
    /// `CIPAddress::ValidateIPFormat`.
    QDLINK_API BOOL QdLinkValidateIPFormat(const WCHAR* pszAddress, DWORD dwIPVersion,
                                           BOOL bAllowPort);

    /// A `VHarbek` on `pszHost` (directly when `bDirect`, its request bounded
    /// by `dwTimeout` milliseconds): `*pbReady` = `IsReady`, then, only when
    /// ready, `*pbPasswordRequired` = `IsPasswordRequired` (FALSE otherwise).
    QDLINK_API void QdLinkQueryFaxPasscode(const WCHAR* pszHost, BOOL bDirect, DWORD dwTimeout,
                                           BOOL* pbReady, BOOL* pbPasswordRequired);
}

using QdLinkIdentifyDeviceFn = BOOL(const WCHAR*, BOOL, BOOL, const char*, WCHAR*, WCHAR*, DWORD);
using QdLinkHttpDownloadFn = DWORD(HANDLE, DWORD, const WCHAR*, const WCHAR*, BOOL, QdLinkBodySink,
                                   void*);
using QdLinkHttpDownloadWithCredentialsFn = DWORD(HANDLE, DWORD, const WCHAR*, const WCHAR*, BOOL,
                                                  const WCHAR*, const WCHAR*, QdLinkBodySink,
                                                  void*);
using QdLinkDownloadFullURLFn = BOOL(HANDLE, DWORD, DWORD, const WCHAR*, const WCHAR*, const WCHAR*,
                                     QdLinkBodySink, void*);
using QdLinkIsVelkorDeviceFn = BOOL(const WCHAR*);
using QdLinkUnderscoreEncodeFn = DWORD(const WCHAR*, WCHAR*, DWORD);
using QdLinkWrapIPv6URLFn = DWORD(const WCHAR*, WCHAR*, DWORD);
using QdLinkValidateIPFormatFn = BOOL(const WCHAR*, DWORD, BOOL);
using QdLinkQueryFaxPasscodeFn = void(const WCHAR*, BOOL, DWORD, BOOL*, BOOL*);
