// The base of the exception family: its texts, the identifier for users and
// the throw sites' steps.
#include "utilities/debuggingandexceptions/velkorexception.h"

#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

/// Room of the narrow text that `what` returns, terminator included.
constexpr std::size_t s_nNarrowTextSize = 2048;

/// The run-time type name as the descriptions show it: "class " and the
/// class name ("class ExceptionFeatureNotFound", "class std::bad_alloc").
std::string RuntimeTypeName(const std::exception& oException)
{
    const char* pszMangled = typeid(oException).name();
    int iStatus = 0;
    char* pszDemangled = abi::__cxa_demangle(pszMangled, nullptr, nullptr, &iStatus);
    std::string sName("class ");
    sName += iStatus == 0 && pszDemangled != nullptr ? pszDemangled : pszMangled;
    std::free(pszDemangled);
    return sName;
}

}  // namespace

VelkorException::VelkorException(const CVString& sMessage, const CVString& sFile,
                                 std::int32_t iLine, const CVString& sFunction,
                                 const ExecutionContextStack* poStack)
    : m_sFile(sFile), m_iLine(iLine), m_sFunction(sFunction), m_sMessage(sMessage)
{
    if (poStack != nullptr)
        m_oStack = *poStack;
}

VelkorException::VelkorException(const VelkorException& oOther)
    : std::exception(oOther),
      m_sFile(oOther.m_sFile),
      m_iLine(oOther.m_iLine),
      m_sFunction(oOther.m_sFunction),
      m_sMessage(oOther.m_sMessage),
      m_oStack(oOther.m_oStack)
{
}

VelkorException::~VelkorException() = default;

const char* VelkorException::what() const noexcept
{
    try
    {
        if (!m_pszNarrowText)
            m_pszNarrowText = std::make_unique<char[]>(s_nNarrowTextSize);
        const std::vector<char> vchText = GetExceptionDescription(*this).GetAsMultiByte(0);
        // The ANSI code page has one byte a character, so any cut is at a
        // character boundary. The vector ends with its terminator.
        const std::size_t nBytes =
            std::min(vchText.empty() ? 0 : vchText.size() - 1, s_nNarrowTextSize - 1);
        std::memcpy(m_pszNarrowText.get(), vchText.data(), nBytes);
        m_pszNarrowText[nBytes] = '\0';
        return m_pszNarrowText.get();
    }
    catch (...)
    {
        // Out of memory while building the text: what is there, else a fixed text.
    }
    if (m_pszNarrowText)
    {
        std::strncpy(m_pszNarrowText.get(), "VelkorException", s_nNarrowTextSize - 1);
        return m_pszNarrowText.get();
    }
    return "VelkorException";
}

void VelkorException::Dump() const {}

CVString VelkorException::GetExceptionType() const
{
    return CVString(RuntimeTypeName(*this).c_str());
}

CVString VelkorException::GetExceptionIdentifierForUserDisplay() const
{
    return GetExceptionTypeByNumericCode() +
           VelkorUtilities::SafeFormatString(u":%04u", GetExceptionLocationLineNumber());
}

CVString VelkorException::GetExceptionIdentifierForUserDisplay(const std::exception& oException)
{
    if (const auto* poVelkor = dynamic_cast<const VelkorException*>(&oException))
        return poVelkor->GetExceptionIdentifierForUserDisplay();
    return CVString(u"000:000:000");
}

bool VelkorException::IsVelkorException(const std::exception& oException)
{
    return dynamic_cast<const VelkorException*>(&oException) != nullptr;
}

CVString VelkorException::GetExceptionDescription(const std::exception& oException)
{
    CVString sText(u"Object of std::exception");
    const CVString sObject =
        VelkorUtilities::SafeFormatString(u"Object of %S", RuntimeTypeName(oException).c_str());
    if (!sObject.IsEmpty())
        sText = sObject;

    const auto* poVelkor = dynamic_cast<const VelkorException*>(&oException);
    if (poVelkor != nullptr)
    {
        try
        {
            // A stack that was not given is empty, and then no stack lines are
            // printed.
            const ExecutionContextStack* poStack =
                poVelkor->m_oStack.IsEmpty() ? nullptr : &poVelkor->m_oStack;
            CVString sFamily =
                sText + u" thrown from:\r\n\r\n" +
                GetLocationAndMessageDescription(poVelkor->m_sMessage, poVelkor->m_sFile,
                                                 poVelkor->GetExceptionLocationLineNumber(),
                                                 poVelkor->m_sFunction, poStack);
            if (const auto* poCom = dynamic_cast<const VelkorComException*>(poVelkor))
                sFamily = sFamily + u"\n\t" +
                          VelkorComException::GetAdditionalExceptionDescription(poCom) + u"\n\n";
            return sFamily;
        }
        catch (...)
        {
            // Fall through to the short form.
        }
    }

    // A family exception's own `what` would come back here, so only other
    // exceptions contribute their text.
    const char* pszWhat = poVelkor == nullptr ? oException.what() : nullptr;
    if (pszWhat != nullptr && *pszWhat != '\0')
        sText += VelkorUtilities::SafeFormatString(u"\r\n\r\n\t%S\r\n", pszWhat);
    else
        sText += u"\r\n\r\n\tNo additional information available.\r\n";
    return sText;
}

CVString VelkorException::GetLocationAndMessageDescription(const CVString& sMessage,
                                                           const CVString& sFile,
                                                           std::uint32_t uiLine,
                                                           const CVString& sFunction,
                                                           const ExecutionContextStack* poStack)
{
    CVString sText = VelkorUtilities::SafeFormatString(u"Path:\t%s\r\n",
                                                       VelkorUtilities::getPathFromFileName(sFile));
    sText += VelkorUtilities::SafeFormatString(u"File:\t%s\r\n",
                                               VelkorUtilities::getFileNameFromFullPath(sFile));
    sText += VelkorUtilities::SafeFormatString(u"Method:\t%s()\r\n", sFunction);
    sText += VelkorUtilities::SafeFormatString(u"Line:\t%u\r\n", uiLine);
    if (poStack != nullptr)
        sText += poStack->GetMultiLineDisplayString(true);
    if (!sMessage.IsEmpty())
    {
        sText += u"\r\nDetails:\r\n\t";
        sText += sMessage;
        sText += u"\r\n";
    }
    return sText;
}

bool VelkorException::AllowForExceptionDebug(const CVString& /*sClassName*/,
                                             const CVString& /*sTraceText*/,
                                             const CVString& /*sFile*/, std::int32_t /*iLine*/,
                                             const CVString& /*sFunction*/, bool /*fThrowing*/,
                                             const ExecutionContextStack* /*poStack*/,
                                             const DebugMessageCategories& /*oCategories*/)
{
    return false;
}

bool VelkorException::AllowForExceptionDebug(const CVString& /*sClassName*/,
                                             const CVString& /*sTraceText*/,
                                             const CVString& /*sFile*/, std::int32_t /*iLine*/,
                                             const CVString& /*sFunction*/, bool /*fThrowing*/,
                                             const ExecutionContextStack* /*poStack*/)
{
    return false;
}

bool VelkorException::ProcessFailedAssertion(const CVString& /*s1*/, const CVString& /*s2*/,
                                             const CVString& /*s3*/, bool /*f1*/,
                                             const CVString& /*s4*/, const CVString& /*s5*/,
                                             std::int32_t /*iLine*/, const CVString& /*s6*/,
                                             bool /*f2*/, const ExecutionContextStack* /*poStack*/,
                                             const DebugMessageCategories& /*oCategories*/)
{
    return false;
}

const ExecutionContextStack* VelkorException::PrepareThrow(
    const char16_t* pszClassName, const CVString& sMessage, const CVString& sFile,
    std::int32_t iLine, const CVString& sFunction, bool fWithStack)
{
    const ExecutionContextStack* poStack = nullptr;
    if (fWithStack)
    {
        try
        {
            poStack = &UtilitiesDllPerThreadStorage::GetExecutionContextStack();
        }
        catch (...)
        {
            // A site that cannot obtain the thread's stack throws without one.
        }
    }
    // "*Throwing* <class>: %s" filled with the message.
    const CVString sClassName(pszClassName);
    const CVString sTrace = u"*Throwing* " + sClassName + u": " + sMessage;
    if (AllowForExceptionDebug(sClassName, sTrace, sFile, iLine, sFunction, true, poStack))
    {
        // The hook never asks to break into a debugger; nothing to do.
    }
    return poStack;
}
