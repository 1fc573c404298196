// The fax service's readiness and passcode demand, from the device's page.
#include "driverpackage/qdlink/vharbek.h"

#include "driverpackage/qdlink/vhttp.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{

// Both questions go through one lazy request: the first caller fetches the status page, and later
// callers read the stored flags. The page is cut into lines, each split at its first equals sign,
// then trimmed and lowered before it is compared. The flags start out false and are filled only
// after a successful download, so a failure of any kind reads as not ready.
std::string Trimmed(const std::string& s)
{
    const auto IsBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t uFirst = 0;
    std::size_t uEnd = s.size();
    while (uFirst < uEnd && IsBlank(s[uFirst]))
        ++uFirst;
    while (uEnd > uFirst && IsBlank(s[uEnd - 1]))
        --uEnd;
    return s.substr(uFirst, uEnd - uFirst);
}

std::string Lower(std::string s)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

VHarbek::VHarbek(const CVString& sHost, bool fDirect, DWORD dwTimeout)
    : m_sHost(sHost), m_fDirect(fDirect), m_dwTimeout(dwTimeout)
{
}

VHarbek::~VHarbek() = default;

bool VHarbek::IsReady()
{
    Ask();
    return m_fReady;
}

bool VHarbek::IsPasswordRequired()
{
    Ask();
    return m_fReady && m_fPasswordRequired;
}

void VHarbek::ReadStatusPage(const std::string& sPage, bool& fReady, bool& fPasswordRequired)
{
    fReady = false;
    fPasswordRequired = false;
    std::size_t uStart = 0;
    while (uStart <= sPage.size())
    {
        // A last line without a newline makes find return npos, which min cuts to the page size.
        // For "service=ready" uEnd is 13 and uStart becomes 14, which ends the loop.
        const std::size_t uEnd = std::min(sPage.find('\n', uStart), sPage.size());
        const std::string sLine = sPage.substr(uStart, uEnd - uStart);
        uStart = uEnd + 1;
        const std::size_t uEquals = sLine.find('=');
        if (uEquals == std::string::npos)
            continue;
        const std::string sName = Lower(Trimmed(sLine.substr(0, uEquals)));
        const std::string sValue = Lower(Trimmed(sLine.substr(uEquals + 1)));
        // A repeated name overwrites the earlier answer, so the last such line counts.
        if (sName == "service")
            fReady = sValue == "ready";
        else if (sName == "passcode")
            fPasswordRequired = sValue == "required";
    }
}

void VHarbek::Ask()
{
    if (m_fAsked)
        return;
    // Set before the request, so that a failed one is kept as the answer and not repeated.
    m_fAsked = true;
    if (m_sHost.IsEmpty())
        return;
    VHttp oHttp(nullptr, m_dwTimeout, nullptr);
    ByteBuffer oPage;
    if (oHttp.DownloadHttpContent(m_sHost.GetString(), CVString(s_pszStatusPage).GetString(), oPage,
                                  m_fDirect) != HTTP_REQ_SUCCESS)
        return;
    ReadStatusPage(std::string(oPage.begin(), oPage.end()), m_fReady, m_fPasswordRequired);
}
