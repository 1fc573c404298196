// The HTTP client through which the driver fetches a printer's service answers
// and web pages, compatibility-pack manifests and packs.
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <string>

class ByteBuffer;
class CVString;

namespace qdlink
{
class BodySink;  // where a transfer's body goes
}

/// Results of `VHttp::DownloadHttpContent`. Stored by no one; callers test
/// for 0 and 2 only.
enum HTTP_REQ_STATUS : DWORD
{
    HTTP_REQ_SUCCESS = 0,          ///< a 2xx answer; its body is in the buffer
    HTTP_REQ_FAILED = 1,           ///< no answer: name lookup, connection, TLS or time-out
    HTTP_REQ_NOT_FOUND = 2,        ///< HTTP 404: the device does not offer the query
    HTTP_REQ_HTTP_ERROR = 3,       ///< any other answer outside 2xx
    HTTP_REQ_ACCESS_DENIED = 4,    ///< HTTP 401 or 403: credentials missing or refused
    HTTP_REQ_CANCELLED = 5,        ///< the stop event was set before or during the transfer
    HTTP_REQ_TOO_LARGE = 6,        ///< the body exceeds VHttp::s_cbMaxDownload
    HTTP_REQ_INVALID_ADDRESS = 7,  ///< the address or URL was refused before any traffic
};

/// One HTTP client bound to an optional stop event and a time-out. Requests
/// go over http or https only, follow no redirects and verify TLS peers and
/// host names against the system's certificate store, or against the
/// authorities of one file (`SetCertificateAuthorities`). Credentials are offered
/// only after the server asks for them, in the safest scheme it names, and
/// are never logged.
///
/// The stop event (a handle of platform/events/namedevent.h, or null) is
/// looked at before a transfer starts and from the transfer's progress
/// callback, which runs at least once a second while nothing arrives, so
/// setting it ends a running download within about a second. The event is
/// left signalled for the other threads that wait for it.
///
/// Not copyable. One object must not be used from two threads at once; two
/// objects may run at once. Never throws except for `std::bad_alloc`.
class QDLINK_API VHttp final
{
public:
    /// Downloads larger than this are refused (HTTP_REQ_TOO_LARGE, false).
    static constexpr std::size_t s_cbMaxDownload = std::size_t{16} * 1024 * 1024;
    /// Time-out of the constructor without one, in milliseconds.
    static constexpr DWORD s_dwDefaultTimeout = 30000;

    /// Protocols that the full-URL downloads accept.
    enum ProtocolEnum : DWORD
    {
        PROTOCOL_AS_URL = 0,     ///< http or https, as the URL names it
        PROTOCOL_HTTPS_ONLY = 1  ///< https only
    };

    /// `hStopEvent` ends a download when set (null: none); `dwTimeout` is the
    /// longest a whole request may take in milliseconds, INFINITE for no
    /// limit; `hWnd` is kept for callers that name a window and never used.
    VHttp(HANDLE hStopEvent, DWORD dwTimeout, HWND hWnd);
    /// As above with the default time-out.
    explicit VHttp(HANDLE hStopEvent, HWND hWnd = nullptr);
    ~VHttp();
    VHttp(const VHttp&) = delete;
    VHttp& operator=(const VHttp&) = delete;

    /// Fetches "http://<device address>/<query>". `pszDeviceAddress` is a
    /// host name, an IPv4 or IPv6 address (bare or in brackets), optionally
    /// with ":port"; anything else (user information, paths, schemes, white
    /// space) is refused with HTTP_REQ_INVALID_ADDRESS before any traffic.
    /// `pszQuery` is the path and query below the device's root; characters
    /// that a URL may not hold (white space, '#', '\', controls, non-ASCII as
    /// UTF-8 bytes, and a '%' not followed by two hex digits) are
    /// percent-encoded, so a query never changes the host. Parameter values
    /// are encoded by the caller with `UnderscoreEncodeStringForUseAsUrlParameter`.
    /// `bDirect` connects to the device itself, bypassing any proxy that the
    /// environment names. `pszUserName` and `pszPassword` (either may be
    /// null) are the HTTP credentials. `pdwHttpCode`, when not null, receives
    /// the HTTP status code (0 when no answer came).
    /// On HTTP_REQ_SUCCESS `oOut` holds the body; on any other result it is
    /// empty.
    HTTP_REQ_STATUS DownloadHttpContent(const WCHAR* pszDeviceAddress, const WCHAR* pszQuery,
                                        ByteBuffer& oOut, bool bDirect,
                                        const WCHAR* pszUserName = nullptr,
                                        const WCHAR* pszPassword = nullptr,
                                        DWORD* pdwHttpCode = nullptr);

    /// Fetches an absolute http or https URL into `oOut`. True when a 2xx
    /// answer came; `oOut` is then its body, else empty. `dwProtocol` is a
    /// ProtocolEnum value; the other arguments are those of DownloadHttpContent.
    bool DownloadHttpContentToByteBufferUsingFullURL(const WCHAR* pszURL, bool bDirect,
                                                     const WCHAR* pszUserName,
                                                     const WCHAR* pszPassword, DWORD dwProtocol,
                                                     ByteBuffer& oOut);

    /// Fetches an absolute http or https URL into the file `pszFilePath` (a
    /// Windows-form path below the machine root, in an existing folder). The
    /// body is written to a temporary file beside it that replaces the file
    /// only when the whole answer arrived; on failure the file is left as it
    /// was. True on success.
    bool DownloadHttpContentToFileUsingFullURL(const WCHAR* pszURL, const WCHAR* pszFilePath,
                                               bool bDirect, const WCHAR* pszUserName,
                                               const WCHAR* pszPassword, DWORD dwProtocol);

    /// Makes a text safe as one query parameter value: ASCII letters, digits,
    /// '-', '.' and '~' stay; every other character becomes '_' followed by
    /// the two upper-case hex digits of each of its UTF-8 bytes ("a b" ->
    /// "a_20b", "_" -> "_5F", "é" -> "_C3_A9"). The result holds none of
    /// "& = ? # % / +" and no white space.
    static void UnderscoreEncodeStringForUseAsUrlParameter(CVString& sText);

    /// Bounds a transfer without an overall time-out: `dwConnectTimeout`
    /// milliseconds to connect, and ends it when fewer than one byte a second
    /// arrived for `dwLowSpeedTime` milliseconds (rounded up to whole
    /// seconds). 0 leaves that bound off.
    void SetStallLimits(DWORD dwConnectTimeout, DWORD dwLowSpeedTime);

    /// Verifies TLS peers against the certificate authorities of the PEM file
    /// `pszBundle` (a Windows-form path below the machine root) alone, in
    /// place of the system's store; null or empty: the system's store again.
    /// A path that does not map fails every request before any traffic, and
    /// a file that cannot be read every https request (HTTP_REQ_FAILED):
    /// there is no falling back to the system's store.
    void SetCertificateAuthorities(const WCHAR* pszBundle);

    /// The status of the last request (HTTP_REQ_SUCCESS before the first).
    HTTP_REQ_STATUS GetLastStatus() const { return m_eLastStatus; }

private:
    HTTP_REQ_STATUS Transfer(const std::string& sUrl, bool bDirect, const WCHAR* pszUserName,
                             const WCHAR* pszPassword, qdlink::BodySink& oSink, DWORD* pdwHttpCode,
                             bool bHttpsOnly = false);
    bool StopRequested() const;

    HANDLE m_hStopEvent;           ///< not owned; null for none
    DWORD m_dwTimeout;             ///< milliseconds; INFINITE for none
    DWORD m_dwConnectTimeout = 0;  ///< milliseconds; 0 for the overall limit alone
    DWORD m_dwLowSpeedTime = 0;    ///< milliseconds; 0 for none
    std::u16string m_sBundle;      ///< the authorities' file; empty for the system's store
    [[maybe_unused]] HWND m_hWnd;  ///< unused
    HTTP_REQ_STATUS m_eLastStatus = HTTP_REQ_SUCCESS;
};
