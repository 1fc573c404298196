// The DOM engine's error.
#include "utilities/xmlparser/comerror.h"

#include "platform/core/systemmessage.h"

#include <cstdio>
#include <string>

namespace
{

std::string MakeWhat(HRESULT hr, const CVString& sDescription)
{
    // The fixed text and eight hex digits take 20 characters plus the terminator, so 32 bytes
    // always hold the whole code.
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
    // The system's text of the code, without the line break it ends with.
    std::u16string sText;
    if (platform::GetSystemMessageText(static_cast<DWORD>(m_hr), sText))
    {
        // The system text may end in CR LF, so one pop is not enough; the empty test stops the
        // loop on text made of breaks alone.
        while (!sText.empty() && (sText.back() == u'\n' || sText.back() == u'\r'))
            sText.pop_back();
        return CVString(std::u16string_view(sText));
    }
    // HRESULT is signed and failure codes are negative, so the range test needs the unsigned
    // value. 0x80040205 gives 5, while 0x80040200 itself lies below the range and counts as
    // unknown.
    const auto uiCode = static_cast<std::uint32_t>(m_hr);
    if (uiCode >= 0x80040201u && uiCode <= 0x8004FFFFu)
        return CVString::Format(u"IDispatch error #%d", static_cast<int>(uiCode - 0x80040200u));
    return CVString::Format(u"Unknown error 0x%0lX", uiCode);
}

const char* ComError::what() const noexcept
{
    // The pointer stays valid until this object is assigned to or destroyed.
    return m_sWhat.c_str();
}
