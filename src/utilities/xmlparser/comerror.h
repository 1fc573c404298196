// The error that a failing call into the DOM engine raises: the stand-in for
// the platform's COM error type, carrying an HRESULT.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <exception>
#include <string>

/// A failed call into the DOM engine (an empty wrapper used, memory exhausted,
/// a name or a tree change the engine refuses). Carries the HRESULT and, when
/// the engine said more, a source and a description. Not a member of the
/// exception family: the parser turns it into `VpifParseException`, and code
/// that walks the DOM directly lets it pass to whoever converts it.
class QDSUPPORT_API ComError final : public std::exception
{
public:
    explicit ComError(HRESULT hr);
    ComError(HRESULT hr, const CVString& sSource, const CVString& sDescription);
    ComError(const ComError& oOther);
    ComError& operator=(const ComError& oOther);
    ~ComError() override;

    /// The HRESULT.
    HRESULT Error() const noexcept { return m_hr; }
    /// The message text of the HRESULT: the system's text for the codes the
    /// engine raises, "IDispatch error #n" for 0x80040201 to 0x8004FFFF (n =
    /// HRESULT - 0x80040200), else "Unknown error 0x%0lX".
    CVString ErrorMessage() const;
    /// Who raised it; empty when the engine said nothing.
    CVString Source() const { return m_sSource; }
    /// What went wrong in the engine's words; empty when it said nothing.
    CVString Description() const { return m_sDescription; }

    /// "COM error 0x80004003" and the description when there is one.
    const char* what() const noexcept override;

private:
    HRESULT m_hr;
    CVString m_sSource;
    CVString m_sDescription;
    std::string m_sWhat;  ///< built at construction so that `what` cannot fail
};
