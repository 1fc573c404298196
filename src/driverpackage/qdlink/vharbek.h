// VHarbek: whether a printer's fax service answers and whether it demands a
// fax passcode, asked of the device's web server.
//
// The question is one HTTP GET of the device's page "fax/passcode-status"
// ("http://<host>/fax/passcode-status"), bounded by a short time-out. The
// page is plain text of "name=value" lines, of which two are read (names and
// values compared without case, blanks around them ignored, other lines
// skipped):
//
//     service=ready        the fax service takes jobs (any other value: not)
//     passcode=required    a fax job needs a passcode (any other value: none)
//
// The fax service is ready when the page answered 200 and says
// "service=ready"; no answer, another status, a stall past the time-out or a
// page without that line is "not ready".
#pragma once

#include "driverpackage/qdlink/qdlinkapi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <string>

/// Asks once, at the first of `IsReady` and `IsPasswordRequired`, and keeps
/// the answer. Not copyable; one thread at a time. Never throws except
/// `std::bad_alloc`.
class QDLINK_API VHarbek final
{
public:
    /// The page asked for, below the device's root.
    static constexpr const char16_t* s_pszStatusPage = u"fax/passcode-status";
    /// The bound of the request in milliseconds, unless one is given.
    static constexpr DWORD s_dwDefaultTimeout = 3000;

    /// `sHost`: the device's host name or address, optionally with ":port".
    /// `fDirect` connects to the device itself, past any proxy.
    VHarbek(const CVString& sHost, bool fDirect, DWORD dwTimeout = s_dwDefaultTimeout);
    ~VHarbek();
    VHarbek(const VHarbek&) = delete;
    VHarbek& operator=(const VHarbek&) = delete;

    /// Whether the fax service of the device answers.
    bool IsReady();
    /// Whether the device demands a fax passcode (false when not ready).
    bool IsPasswordRequired();

    /// Reads a status page into the two answers.
    static void ReadStatusPage(const std::string& sPage, bool& fReady, bool& fPasswordRequired);

private:
    void Ask();

    CVString m_sHost;
    bool m_fDirect;
    DWORD m_dwTimeout;
    bool m_fAsked = false;
    bool m_fReady = false;
    bool m_fPasswordRequired = false;
};
