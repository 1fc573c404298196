// The exception of a failed COM call.
#include "utilities/debuggingandexceptions/velkorcomexception.h"

#include "platform/core/systemmessage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

VelkorComException::VelkorComException(const CVString& sMessage, const CVString& sFile,
                                       std::int32_t iLine, const CVString& sFunction,
                                       const ExecutionContextStack* poStack, HRESULT hr)
    : VelkorException(sMessage, sFile, iLine, sFunction, poStack), m_hr(hr)
{
}

VelkorComException::VelkorComException(const VelkorComException& oOther)
    : VelkorException(oOther), m_hr(oOther.m_hr)
{
}

VelkorComException::~VelkorComException() = default;

CVString VelkorComException::GetExceptionTypeByNumericCode() const
{
    return CVString(u"071:000");
}

CVString VelkorComException::GetAdditionalExceptionDescription(
    const VelkorComException* poException)
{
    const HRESULT hr = poException->GetHresult();
    const auto uiHr = static_cast<std::uint32_t>(hr);
    std::u16string sText;
    platform::GetSystemMessageText(uiHr, sText);
    CVString sError{std::u16string_view(sText)};
    // The system's texts end with a line break, which is left out here.
    while (!sError.IsEmpty() &&
           (sError[sError.GetLength() - 1] == u'\n' || sError[sError.GetLength() - 1] == u'\r'))
        sError = sError.Left(sError.GetLength() - 1);
    if (sError.IsEmpty())
    {
        if (uiHr >= 0x80040201u && uiHr <= 0x8004FFFFu)
            sError = VelkorUtilities::SafeFormatString(
                u"IDispatch error #%d", static_cast<std::int32_t>(uiHr - 0x80040200u));
        else
            sError = VelkorUtilities::SafeFormatString(u"Unknown error 0x%0lX", uiHr);
    }
    return VelkorUtilities::SafeFormatString(u"COM Error HRESULT = 0x%x (%s).", uiHr, sError);
}

VelkorComException GetVelkorComException(const CVString& sMessage, const CVString& sFile,
                                         std::int32_t iLine, const CVString& sFunction,
                                         const ExecutionContextStack* poStack, HRESULT hr)
{
    return VelkorComException(sMessage, sFile, iLine, sFunction, poStack, hr);
}
