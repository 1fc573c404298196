// The exception of a failed COM call, carrying its HRESULT. Include
// velkorexception.h rather than this file.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

/// A COM call failed; carries the HRESULT, which the handler at a COM
/// boundary returns. Type code "071:000". Its description ends with
/// "COM Error HRESULT = 0x80070005 (<text of the code>).".
class QDSUPPORT_API VelkorComException final : public VelkorException
{
public:
    VelkorComException(const CVString& sMessage, const CVString& sFile, std::int32_t iLine,
                       const CVString& sFunction, const ExecutionContextStack* poStack, HRESULT hr);
    VelkorComException(const VelkorComException& oOther);
    VelkorComException& operator=(const VelkorComException&) = delete;
    ~VelkorComException() override;

    HRESULT GetHresult() const { return m_hr; }

    /// "COM Error HRESULT = 0x%x (%s)." with the HRESULT and its text: the
    /// system's message for it, else "IDispatch error #n" for 0x80040201 to
    /// 0x8004FFFF (n = HRESULT - 0x80040200), else "Unknown error 0x%0lX".
    /// Requires: `poException` is not null.
    static CVString GetAdditionalExceptionDescription(const VelkorComException* poException);

private:
    CVString GetExceptionTypeByNumericCode() const override;

    HRESULT m_hr;
};

QDSUPPORT_API VelkorComException GetVelkorComException(const CVString& sMessage,
                                                       const CVString& sFile, std::int32_t iLine,
                                                       const CVString& sFunction,
                                                       const ExecutionContextStack* poStack,
                                                       HRESULT hr);
