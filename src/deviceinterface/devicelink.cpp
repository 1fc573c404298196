// Device identification and HTTP downloads through the network library's C
// functions.
#include "deviceinterface/devicelink.h"

#include "deviceinterface/devicelink_internal.h"
#include "driverpackage/qdlink/devicequeryapi.h"
#include "utilitiesstaticlib/dlldelayloader.h"

#include <string>
#include <vector>

// Adapts the network library's C interface to `CVString`, `bool` and `ByteBuffer`. Each
// `DeviceLink` method turns its arguments into raw pointers and `BOOL`, calls one of the delayed
// imports below and converts the answer back; downloaded bytes arrive through the `AppendBody`
// callback. The imports share this one library object, which has external linkage because
// devicelink_internal.h offers it to the other device readers. It must stay above the imports,
// since objects of one file are constructed from top to bottom.
platform::DelayImportLibrary g_oDeviceLinkLibrary("qdlink.dll", &g_pfnDelayLoadNotifyHook);

namespace
{

// The template argument is the signature the call is made with, the string the export's name. The
// compiler cannot check one against the other, so both must match devicequeryapi.h.
platform::DelayImport<QdLinkIdentifyDeviceFn> g_fnIdentify(g_oDeviceLinkLibrary,
                                                           "QdLinkIdentifyDevice");
platform::DelayImport<QdLinkHttpDownloadFn> g_fnDownload(g_oDeviceLinkLibrary,
                                                         "QdLinkHttpDownload");
platform::DelayImport<QdLinkHttpDownloadWithCredentialsFn> g_fnDownloadWithCredentials(
    g_oDeviceLinkLibrary, "QdLinkHttpDownloadWithCredentials");
platform::DelayImport<QdLinkDownloadFullURLFn> g_fnDownloadFullURL(g_oDeviceLinkLibrary,
                                                                   "QdLinkDownloadFullURL");
platform::DelayImport<QdLinkIsVelkorDeviceFn> g_fnIsVelkorDevice(g_oDeviceLinkLibrary,
                                                                 "QdLinkIsVelkorDevice");
platform::DelayImport<QdLinkUnderscoreEncodeFn> g_fnEncode(g_oDeviceLinkLibrary,
                                                           "QdLinkUnderscoreEncode");
platform::DelayImport<QdLinkWrapIPv6URLFn> g_fnWrap(g_oDeviceLinkLibrary, "QdLinkWrapIPv6URL");
platform::DelayImport<QdLinkValidateIPFormatFn> g_fnValidate(g_oDeviceLinkLibrary,
                                                             "QdLinkValidateIPFormat");
platform::DelayImport<QdLinkQueryFaxPasscodeFn> g_fnQueryFaxPasscode(g_oDeviceLinkLibrary,
                                                                     "QdLinkQueryFaxPasscode");

/// Room for an identification text: the network library cuts longer ones.
constexpr DWORD s_cchIdentification = 1024;

// `pvContext` must be the `ByteBuffer` whose address the three download methods pass as their last
// argument; the cast has no way to check it.
void AppendBody(void* pvContext, const BYTE* pbBody, DWORD cbBody)
{
    auto* poBody = static_cast<ByteBuffer*>(pvContext);
    if (cbBody != 0)
        poBody->assign(pbBody, pbBody + cbBody);
}

// Gives up with an empty string at the first unit that is NUL or above 0x7E: "public" comes back
// unchanged, "café" gives "". `IdentifyDevice` passes null for that result, just as for an empty
// community.
std::string Narrow(const CVString& s)
{
    std::string sNarrow;
    for (char16_t ch : s.GetView())
    {
        if (ch == 0 || ch > 0x7E)
            return std::string();  // no community of the device can hold it
        sNarrow.push_back(static_cast<char>(ch));
    }
    return sNarrow;
}

}  // namespace

bool DeviceLink::IdentifyDevice(const CVString& sDeviceAddress, bool bReadModelName,
                                bool bMayUseDeviceStatusService, const CVString& sCommunity,
                                CVString& sModelName, CVString& sSysObjectID)
{
    // Both buffers must hold `s_cchIdentification` units, since that one size is passed for the
    // two of them. They start zeroed, so a text the library leaves untouched reads as empty.
    std::vector<WCHAR> vchModel(s_cchIdentification, 0);
    std::vector<WCHAR> vchOid(s_cchIdentification, 0);
    // A named local, because the pointer from `c_str()` has to stay valid during the call.
    const std::string sNarrow = Narrow(sCommunity);
    if (!g_fnIdentify(sDeviceAddress.GetString(), bReadModelName ? TRUE : FALSE,
                      bMayUseDeviceStatusService ? TRUE : FALSE,
                      sNarrow.empty() ? nullptr : sNarrow.c_str(), vchModel.data(), vchOid.data(),
                      s_cchIdentification))
        return false;
    // Reached only on success; after a failure the caller's two strings keep their former values.
    sModelName = vchModel.data();
    sSysObjectID = vchOid.data();
    return true;
}

DWORD DeviceLink::DownloadHttpContent(HANDLE hStopEvent, DWORD dwTimeout,
                                      const CVString& sDeviceAddress, const CVString& sQuery,
                                      ByteBuffer& oBody)
{
    oBody.clear();
    const DWORD dwStatus = g_fnDownload(hStopEvent, dwTimeout, sDeviceAddress.GetString(),
                                        sQuery.GetString(), TRUE, &AppendBody, &oBody);
    // 0 means success here, unlike the `BOOL` results in this file. The callback may already have
    // stored data when a transfer fails, so the buffer is emptied again.
    if (dwStatus != 0)
        oBody.clear();
    return dwStatus;
}

// Name and password are tested separately: "admin" with an empty password passes the name and a
// null password.
DWORD DeviceLink::DownloadHttpContent(HANDLE hStopEvent, DWORD dwTimeout,
                                      const CVString& sDeviceAddress, const CVString& sQuery,
                                      const CVString& sUserName, const CVString& sPassword,
                                      ByteBuffer& oBody)
{
    oBody.clear();
    const DWORD dwStatus = g_fnDownloadWithCredentials(
        hStopEvent, dwTimeout, sDeviceAddress.GetString(), sQuery.GetString(), TRUE,
        sUserName.IsEmpty() ? nullptr : sUserName.GetString(),
        sPassword.IsEmpty() ? nullptr : sPassword.GetString(), &AppendBody, &oBody);
    if (dwStatus != 0)
        oBody.clear();
    return dwStatus;
}

bool DeviceLink::DownloadFullURL(HANDLE hStopEvent, DWORD dwConnectTimeout, DWORD dwLowSpeedTime,
                                 const CVString& sCABundle, const CVString& sURL,
                                 const CVString& sFilePath, ByteBuffer& oBody)
{
    // Cleared before the call as well, so that bytes of an earlier download never pass for this
    // one's, even when the body goes to a file.
    oBody.clear();
    const bool bDone =
        g_fnDownloadFullURL(hStopEvent, dwConnectTimeout, dwLowSpeedTime,
                            sCABundle.IsEmpty() ? nullptr : sCABundle.GetString(), sURL.GetString(),
                            sFilePath.IsEmpty() ? nullptr : sFilePath.GetString(), &AppendBody,
                            &oBody) != FALSE;
    if (!bDone)
        oBody.clear();
    return bDone;
}

bool DeviceLink::IsVelkorDevice(const CVString& sSysObjectID)
{
    return g_fnIsVelkorDevice(sSysObjectID.GetString()) != FALSE;
}

CVString DeviceLink::UnderscoreEncode(const CVString& sText)
{
    // Nine units of room for each unit of input, plus the terminator: "a b" gets 3 * 9 + 1 = 28.
    std::u16string s(static_cast<std::size_t>(sText.GetLength()) * 9 + 1, u'\0');
    const DWORD n = g_fnEncode(sText.GetString(), s.data(), static_cast<DWORD>(s.size()));
    // Cuts the string to the reported length, at most the buffer without its terminator: for
    // "a_20b" that is min(5, 27) = 5.
    s.resize(std::min<std::size_t>(n, s.size() - 1));
    return CVString(s);
}

CVString DeviceLink::WrapIPv6URLIfNeeded(const CVString& sAddress)
{
    // Room for two brackets and the terminator: "fe80::1" has 7 units, the buffer 10, and
    // "[fe80::1]" fills 9 of them.
    std::u16string s(static_cast<std::size_t>(sAddress.GetLength()) + 3, u'\0');
    const DWORD n = g_fnWrap(sAddress.GetString(), s.data(), static_cast<DWORD>(s.size()));
    s.resize(std::min<std::size_t>(n, s.size() - 1));
    return CVString(s);
}

bool DeviceLink::ValidateIPFormat(const CVString& sAddress, DWORD dwIPVersion, bool bAllowPort)
{
    return g_fnValidate(sAddress.GetString(), dwIPVersion, bAllowPort ? TRUE : FALSE) != FALSE;
}

void DeviceLink::QueryFaxPasscode(const CVString& sHost, bool bDirect, DWORD dwTimeout,
                                  bool& bReady, bool& bPasswordRequired)
{
    // Preset to FALSE because the call's own result is not looked at: an answer the library does
    // not write counts as no.
    BOOL bReadyAnswer = FALSE;
    BOOL bRequiredAnswer = FALSE;
    g_fnQueryFaxPasscode(sHost.GetString(), bDirect ? TRUE : FALSE, dwTimeout, &bReadyAnswer,
                         &bRequiredAnswer);
    bReady = bReadyAnswer != FALSE;
    bPasswordRequired = bReady && bRequiredAnswer != FALSE;
}
