// The DOM engine's error.
#include "utilities/xmlparser/comerror.h"

#include <cstdio>

namespace
{

// The system's texts of the codes that the DOM binding raises.
const char16_t* FindSystemText(HRESULT hr)
{
    switch (hr)
    {
        case E_POINTER:
            return u"Invalid pointer";
        case E_OUTOFMEMORY:
            return u"Not enough memory resources are available to complete this operation.";
        case E_INVALIDARG:
            return u"The parameter is incorrect.";
        case E_FAIL:
            return u"Unspecified error";
        case E_NOTIMPL:
            return u"Not implemented";
        case E_NOINTERFACE:
            return u"No such interface supported";
        case E_UNEXPECTED:
            return u"Catastrophic failure";
        case E_ACCESSDENIED:
            return u"Access is denied.";
        default:
            return nullptr;
    }
}

std::string MakeWhat(HRESULT hr, const CVString& sDescription)
{
    char szCode[32];
    std::snprintf(szCode, sizeof(szCode), "COM error 0x%08X", static_cast<unsigned>(hr));
    std::string sWhat(szCode);
    if (!sDescription.IsEmpty())
        sWhat += ": " + sDescription.ToUtf8();
    return sWhat;
}

}  // namespace

ComError::ComError(HRESULT hr) : ComError(hr, CVString(), CVString()) {}

ComError::ComError(HRESULT hr, const CVString& sSource, const CVString& sDescription)
    : m_hr(hr),
      m_sSource(sSource),
      m_sDescription(sDescription),
      m_sWhat(MakeWhat(hr, sDescription))
{
}

ComError::ComError(const ComError& oOther) = default;
ComError& ComError::operator=(const ComError& oOther) = default;
ComError::~ComError() = default;

CVString ComError::ErrorMessage() const
{
    if (const char16_t* pszText = FindSystemText(m_hr))
        return CVString(pszText);
    const auto uiCode = static_cast<std::uint32_t>(m_hr);
    if (uiCode >= 0x80040201u && uiCode <= 0x8004FFFFu)
        return CVString::Format(u"IDispatch error #%d", static_cast<int>(uiCode - 0x80040200u));
    return CVString::Format(u"Unknown error 0x%0lX", uiCode);
}

const char* ComError::what() const noexcept
{
    return m_sWhat.c_str();
}
