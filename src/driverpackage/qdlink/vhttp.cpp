// HTTP downloads over libcurl.
#include "driverpackage/qdlink/vhttp.h"

#include "driverpackage/qdlink/deviceaddress_internal.h"
#include "platform/core/text.h"
#include "platform/events/namedevent.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace
{

// Downloads go through one private routine, Transfer, which configures a fresh libcurl handle,
// runs it and turns the outcome into a status. The public methods first check or build the URL,
// then hand over a BodySink that collects the body in memory or in a temporary file. The caller's
// buffer or target file receives the body only after a success, so a partial or error page is not
// handed out. During a transfer two callbacks share a TransferContext: one feeds the sink, the
// other watches the stop event.
constexpr char s_szHexDigits[] = "0123456789ABCDEF";

// libcurl's process-wide set-up, once, on first use.
bool InitializeCurl()
{
    static std::once_flag s_oOnce;
    static bool s_bInitialized = false;
    // The result is kept as well, so a failed set-up is not tried again and later transfers fail
    // too.
    std::call_once(s_oOnce, [] { s_bInitialized = curl_global_init(CURL_GLOBAL_DEFAULT) == 0; });
    return s_bInitialized;
}

// Null and an empty string give the same result, so callers that must tell them apart test the
// pointer.
std::string ToUtf8(const WCHAR* psz)
{
    return psz == nullptr ? std::string() : platform::Utf16ToUtf8(psz);
}

// Checks an absolute URL with libcurl's own parser: a scheme of http or https
// (https only when asked), a host, and no character outside printable ASCII.
bool CheckFullUrl(const std::string& sUrl, DWORD dwProtocol)
{
    for (const char ch : sUrl)
    {
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative.
        // Spaces, line breaks and other control characters are refused here too.
        if (static_cast<unsigned char>(ch) <= 0x20 || static_cast<unsigned char>(ch) >= 0x7F)
            return false;
    }
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> pUrl(curl_url(), &curl_url_cleanup);
    // Without flags the parser does not guess a scheme, so "host/page" is refused.
    if (!pUrl || curl_url_set(pUrl.get(), CURLUPART_URL, sUrl.c_str(), 0) != CURLUE_OK)
        return false;
    // Both start as null because the chain below may stop early, and curl_free accepts null.
    char* pszScheme = nullptr;
    char* pszHost = nullptr;
    bool bOk = curl_url_get(pUrl.get(), CURLUPART_SCHEME, &pszScheme, 0) == CURLUE_OK &&
               curl_url_get(pUrl.get(), CURLUPART_HOST, &pszHost, 0) == CURLUE_OK &&
               pszHost[0] != '\0';
    if (bOk)
    {
        // The view points into pszScheme, so the comparison must be finished before the string is
        // freed.
        const std::string_view sScheme = pszScheme;
        bOk = sScheme == "https" || (sScheme == "http" && dwProtocol == VHttp::PROTOCOL_AS_URL);
    }
    curl_free(pszScheme);
    curl_free(pszHost);
    // A protocol value other than the two known ones is refused, even for an https URL.
    return bOk &&
           (dwProtocol == VHttp::PROTOCOL_AS_URL || dwProtocol == VHttp::PROTOCOL_HTTPS_ONLY);
}

}  // namespace

// Where the body of a transfer goes: a byte vector or an open file. Counts
// the bytes so that a body over the bound ends the transfer.
namespace qdlink
{

// The sink borrows its destination and neither closes nor frees it. One of the two must be given,
// as a null buffer sends the bytes to the file.
class BodySink
{
public:
    explicit BodySink(ByteBuffer* poBuffer, std::FILE* pFile = nullptr)
        : m_poBuffer(poBuffer), m_pFile(pFile)
    {
    }

    // False ends the transfer: too large, or the file could not be written.
    bool Write(const char* pbData, std::size_t cbData)
    {
        // m_cbWritten never exceeds the bound, so the subtraction cannot wrap, whereas adding
        // cbData first could. With 10 bytes left, a piece of 10 is taken and one of 11 is refused
        // whole.
        if (cbData > VHttp::s_cbMaxDownload - m_cbWritten)
        {
            m_bTooLarge = true;
            return false;
        }
        m_cbWritten += cbData;
        if (m_poBuffer != nullptr)
        {
            m_poBuffer->insert(m_poBuffer->end(), pbData, pbData + cbData);
            return true;
        }
        // A short write returns false without setting m_bTooLarge, so Transfer reports it as a
        // plain failure.
        return std::fwrite(pbData, 1, cbData, m_pFile) == cbData;
    }

    bool TooLarge() const { return m_bTooLarge; }

private:
    ByteBuffer* m_poBuffer;
    std::FILE* m_pFile;
    std::size_t m_cbWritten = 0;
    bool m_bTooLarge = false;
};

}  // namespace qdlink

namespace
{

// Lives on the stack of Transfer, and libcurl holds its address until the transfer ends.
struct TransferContext
{
    qdlink::BodySink* poSink;
    HANDLE hStopEvent;
    bool bCancelled = false;
};

// True (and the event signalled again, as a look at an auto-reset event
// takes its signal) when the stop event is set.
bool IsStopSet(HANDLE hStopEvent)
{
    if (hStopEvent == nullptr)
        return false;
    if (platform::WaitForEvents(1, &hStopEvent, 0) != WAIT_OBJECT_0)
        return false;
    platform::SetEvent(hStopEvent);
    return true;
}

}  // namespace

VHttp::VHttp(HANDLE hStopEvent, DWORD dwTimeout, HWND hWnd)
    : m_hStopEvent(hStopEvent), m_dwTimeout(dwTimeout), m_hWnd(hWnd)
{
}

VHttp::VHttp(HANDLE hStopEvent, HWND hWnd) : VHttp(hStopEvent, s_dwDefaultTimeout, hWnd) {}

// The values apply from the next transfer on, and 0 leaves the limit concerned unset.
void VHttp::SetStallLimits(DWORD dwConnectTimeout, DWORD dwLowSpeedTime)
{
    m_dwConnectTimeout = dwConnectTimeout;
    m_dwLowSpeedTime = dwLowSpeedTime;
}

// The path is only stored here and is resolved at each transfer. Null or an empty string goes back
// to libcurl's default authorities.
void VHttp::SetCertificateAuthorities(const WCHAR* pszBundle)
{
    m_sBundle = pszBundle == nullptr ? std::u16string() : std::u16string(pszBundle);
}

VHttp::~VHttp() = default;

bool VHttp::StopRequested() const
{
    return IsStopSet(m_hStopEvent);
}

HTTP_REQ_STATUS VHttp::Transfer(const std::string& sUrl, bool bDirect, const WCHAR* pszUserName,
                                const WCHAR* pszPassword, qdlink::BodySink& oSink,
                                DWORD* pdwHttpCode, bool bHttpsOnly)
{
    // Cleared first, so that an early return does not leave the code of a previous request.
    if (pdwHttpCode != nullptr)
        *pdwHttpCode = 0;
    if (StopRequested())
        return HTTP_REQ_CANCELLED;
    if (!InitializeCurl())
        return HTTP_REQ_FAILED;

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> pCurl(curl_easy_init(), &curl_easy_cleanup);
    if (!pCurl)
        return HTTP_REQ_FAILED;
    CURL* const p = pCurl.get();

    TransferContext oContext{&oSink, m_hStopEvent};
    using WriteFn = size_t (*)(char*, size_t, size_t, void*);
    using ProgressFn = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    // curl_easy_setopt is variadic and converts nothing, so the lambda is turned into a plain
    // function pointer here.
    const WriteFn fnWrite = [](char* pbData, size_t cbSize, size_t nItems, void* pv) -> size_t
    {
        auto* poContext = static_cast<TransferContext*>(pv);
        const size_t cbData = cbSize * nItems;
        // Returning a count other than the one received makes libcurl end the transfer with a
        // write error.
        return poContext->poSink->Write(pbData, cbData) ? cbData : 0;
    };
    const ProgressFn fnProgress = [](void* pv, curl_off_t, curl_off_t, curl_off_t,
                                     curl_off_t) -> int
    {
        auto* poContext = static_cast<TransferContext*>(pv);
        if (IsStopSet(poContext->hStopEvent))
        {
            // The non-zero return aborts the transfer, and the flag records that the stop event
            // was the reason.
            poContext->bCancelled = true;
            return 1;
        }
        return 0;
    };

    const std::string sUser = ToUtf8(pszUserName);
    const std::string sPassword = ToUtf8(pszPassword);
    std::filesystem::path oBundle;
    if (!m_sBundle.empty() && platform::MapWindowsPath(m_sBundle, oBundle) != ERROR_SUCCESS)
        return HTTP_REQ_FAILED;  // never the system's store in place of the named file
    const std::string sBundle = oBundle.string();

    curl_easy_setopt(p, CURLOPT_URL, sUrl.c_str());
    const char* const pszProtocols = bHttpsOnly ? "https" : "http,https";
    curl_easy_setopt(p, CURLOPT_PROTOCOLS_STR, pszProtocols);
    curl_easy_setopt(p, CURLOPT_REDIR_PROTOCOLS_STR, pszProtocols);
    // Redirects are not followed, so a 302 ends up as HTTP_REQ_HTTP_ERROR.
    curl_easy_setopt(p, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for time-outs, which would disturb a process with several
    // threads.
    curl_easy_setopt(p, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(p, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host of the URL.
    curl_easy_setopt(p, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!sBundle.empty())
    {
        // The file's authorities alone: no certificate folder beside it.
        curl_easy_setopt(p, CURLOPT_CAINFO, sBundle.c_str());
        curl_easy_setopt(p, CURLOPT_CAPATH, nullptr);
    }
    // This refuses a body whose announced length is over the bound. The sink counts the bytes that
    // arrive and so also covers a body of unannounced length.
    curl_easy_setopt(p, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s_cbMaxDownload));
    curl_easy_setopt(p, CURLOPT_WRITEFUNCTION, fnWrite);
    curl_easy_setopt(p, CURLOPT_WRITEDATA, &oContext);
    // Progress reports are off by default, and without them the stop event would not be looked at
    // during a transfer.
    curl_easy_setopt(p, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(p, CURLOPT_XFERINFOFUNCTION, fnProgress);
    curl_easy_setopt(p, CURLOPT_XFERINFODATA, &oContext);
    if (m_dwTimeout != INFINITE)
    {
        // 0 would mean "no limit" to libcurl: the shortest limit is 1 ms.
        const long lTimeout = m_dwTimeout == 0 ? 1L : static_cast<long>(m_dwTimeout);
        curl_easy_setopt(p, CURLOPT_TIMEOUT_MS, lTimeout);
        curl_easy_setopt(p, CURLOPT_CONNECTTIMEOUT_MS, lTimeout);
    }
    // Must follow the block above, as it replaces the connect limit set there.
    if (m_dwConnectTimeout != 0)
        curl_easy_setopt(p, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_dwConnectTimeout));
    // Ends a transfer that stays below 1 byte per second for the given time. libcurl takes whole
    // seconds, so the milliseconds are rounded up: 1500 becomes 2, and 500 becomes 1 rather than
    // 0, which would switch the check off.
    if (m_dwLowSpeedTime != 0)
    {
        curl_easy_setopt(p, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(p, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>((m_dwLowSpeedTime + 999) / 1000));
    }
    // The asterisk matches every host, so proxies named in the environment are bypassed too.
    if (bDirect)
        curl_easy_setopt(p, CURLOPT_NOPROXY, "*");
    // One of the two is enough to turn on authentication, and the missing one is sent as an empty
    // string.
    if (pszUserName != nullptr || pszPassword != nullptr)
    {
        curl_easy_setopt(p, CURLOPT_USERNAME, sUser.c_str());
        curl_easy_setopt(p, CURLOPT_PASSWORD, sPassword.c_str());
        // Lets libcurl choose among the methods the server offers, which may take an extra round
        // trip.
        curl_easy_setopt(p, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }

    const CURLcode eResult = curl_easy_perform(p);
    long lCode = 0;
    curl_easy_getinfo(p, CURLINFO_RESPONSE_CODE, &lCode);
    if (pdwHttpCode != nullptr)
        *pdwHttpCode = static_cast<DWORD>(lCode);

    // A cancelled or oversized transfer also makes libcurl return an error, so both are tested
    // before the general failure.
    if (oContext.bCancelled)
        return HTTP_REQ_CANCELLED;
    if (oSink.TooLarge() || eResult == CURLE_FILESIZE_EXCEEDED)
        return HTTP_REQ_TOO_LARGE;
    if (eResult != CURLE_OK)
        return HTTP_REQ_FAILED;
    // An HTTP error page still counts as a completed transfer for libcurl, so the response code
    // decides from here on.
    if (lCode >= 200 && lCode < 300)
        return HTTP_REQ_SUCCESS;
    if (lCode == 404)
        return HTTP_REQ_NOT_FOUND;
    if (lCode == 401 || lCode == 403)
        return HTTP_REQ_ACCESS_DENIED;
    return HTTP_REQ_HTTP_ERROR;
}

HTTP_REQ_STATUS VHttp::DownloadHttpContent(const WCHAR* pszDeviceAddress, const WCHAR* pszQuery,
                                           ByteBuffer& oOut, bool bDirect, const WCHAR* pszUserName,
                                           const WCHAR* pszPassword, DWORD* pdwHttpCode)
{
    oOut.clear();
    // Also cleared here, because a bad address returns before Transfer is reached.
    if (pdwHttpCode != nullptr)
        *pdwHttpCode = 0;
    qdlink::DeviceAddress oAddress;
    if (pszDeviceAddress == nullptr || !qdlink::ParseDeviceAddress(pszDeviceAddress, oAddress))
        return m_eLastStatus = HTTP_REQ_INVALID_ADDRESS;

    const std::string sUrl = qdlink::BuildDeviceUrl(oAddress, pszQuery == nullptr ? u"" : pszQuery);

    // The body is gathered apart from oOut, which stays empty unless the status is a success.
    ByteBuffer oBody;
    qdlink::BodySink oSink(&oBody);
    m_eLastStatus = Transfer(sUrl, bDirect, pszUserName, pszPassword, oSink, pdwHttpCode);
    if (m_eLastStatus == HTTP_REQ_SUCCESS)
        oOut.swap(oBody);
    return m_eLastStatus;
}

bool VHttp::DownloadHttpContentToByteBufferUsingFullURL(const WCHAR* pszURL, bool bDirect,
                                                        const WCHAR* pszUserName,
                                                        const WCHAR* pszPassword, DWORD dwProtocol,
                                                        ByteBuffer& oOut)
{
    oOut.clear();
    const std::string sUrl = ToUtf8(pszURL);
    if (pszURL == nullptr || !CheckFullUrl(sUrl, dwProtocol))
    {
        m_eLastStatus = HTTP_REQ_INVALID_ADDRESS;
        return false;
    }
    ByteBuffer oBody;
    qdlink::BodySink oSink(&oBody);
    m_eLastStatus = Transfer(sUrl, bDirect, pszUserName, pszPassword, oSink, nullptr,
                             dwProtocol == PROTOCOL_HTTPS_ONLY);
    if (m_eLastStatus != HTTP_REQ_SUCCESS)
        return false;
    oOut.swap(oBody);
    return true;
}

bool VHttp::DownloadHttpContentToFileUsingFullURL(const WCHAR* pszURL, const WCHAR* pszFilePath,
                                                  bool bDirect, const WCHAR* pszUserName,
                                                  const WCHAR* pszPassword, DWORD dwProtocol)
{
    const std::string sUrl = ToUtf8(pszURL);
    std::filesystem::path oTarget;
    if (pszURL == nullptr || pszFilePath == nullptr || !CheckFullUrl(sUrl, dwProtocol) ||
        platform::MapWindowsPath(pszFilePath, oTarget) != ERROR_SUCCESS)
    {
        m_eLastStatus = HTTP_REQ_INVALID_ADDRESS;
        return false;
    }

    // A temporary file of its own in the target's folder, so that the rename
    // that publishes the answer stays on one file system.
    std::string sTemplate =
        (oTarget.parent_path() / (oTarget.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the file and writes the chosen name over the X characters, so sTemplate
    // names the real file from here on.
    const int iFile = ::mkstemp(sTemplate.data());
    if (iFile < 0)
    {
        m_eLastStatus = HTTP_REQ_FAILED;
        return false;
    }
    // On success the stream owns the descriptor and fclose closes it. On failure the descriptor is
    // still open and must be closed by hand.
    std::FILE* pFile = ::fdopen(iFile, "wb");
    if (pFile == nullptr)
    {
        ::close(iFile);
        ::unlink(sTemplate.c_str());
        m_eLastStatus = HTTP_REQ_FAILED;
        return false;
    }

    qdlink::BodySink oSink(nullptr, pFile);
    m_eLastStatus = Transfer(sUrl, bDirect, pszUserName, pszPassword, oSink, nullptr,
                             dwProtocol == PROTOCOL_HTTPS_ONLY);
    // Closing flushes the buffered bytes, so a full disk may show up only here. The result must be
    // known before the file is published.
    const bool bClosed = std::fclose(pFile) == 0;
    std::error_code oError;
    if (m_eLastStatus == HTTP_REQ_SUCCESS && bClosed)
    {
        // The rename replaces an existing target in one step, so a reader sees either the old file
        // or the complete new one.
        std::filesystem::rename(sTemplate, oTarget, oError);
        if (!oError)
            return true;
        m_eLastStatus = HTTP_REQ_FAILED;
    }
    else if (m_eLastStatus == HTTP_REQ_SUCCESS)
    {
        m_eLastStatus = HTTP_REQ_FAILED;
    }
    // Failures after the transfer began end here: the temporary file goes and an existing target
    // is left as it was.
    std::filesystem::remove(sTemplate, oError);
    return false;
}

// Works on the UTF-8 bytes: letters, digits, "-", "." and "~" stay, and any other byte becomes "_"
// and two hex digits. "a b" turns into "a_20b" and "é" into "_C3_A9". The underscore itself
// becomes "_5F", so a "_" in the result always starts an encoded byte.
void VHttp::UnderscoreEncodeStringForUseAsUrlParameter(CVString& sText)
{
    const std::string sUtf8 = sText.ToUtf8();
    std::u16string sOut;
    sOut.reserve(sUtf8.size());
    for (const char chByte : sUtf8)
    {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F as
        // well.
        const auto ch = static_cast<unsigned char>(chByte);
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
            ch == '-' || ch == '.' || ch == '~')
        {
            sOut += static_cast<char16_t>(ch);
        }
        else
        {
            sOut += u'_';
            sOut += static_cast<char16_t>(s_szHexDigits[ch >> 4]);
            sOut += static_cast<char16_t>(s_szHexDigits[ch & 0x0F]);
        }
    }
    sText = CVString(std::u16string_view(sOut));
}
