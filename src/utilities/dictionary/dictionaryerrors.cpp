#include "utilities/dictionary/dictionaryerrors.h"

#include "platform/threads/currentthread.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <string>

void DictionaryErrors::ThrowUnknownKey(const char16_t* pszFile, std::int32_t iLine,
                                       const CVString& sFunction)
{
    const CVString sMessage;
    const ExecutionContextStack* poStack = VelkorException::PrepareThrow(
        u"ExceptionUnknownKeyRequest", sMessage, pszFile, iLine, sFunction.GetString(), true);
    throw GetExceptionUnknownKeyRequest(sMessage, CVString(pszFile), iLine, sFunction, poStack);
}

void DictionaryErrors::ThrowDuplicateEntry(const char16_t* pszFile, std::int32_t iLine,
                                           const CVString& sFunction)
{
    const CVString sMessage;
    const ExecutionContextStack* poStack =
        VelkorException::PrepareThrow(u"ExceptionDuplicateDictionaryIndexEntry", sMessage, pszFile,
                                      iLine, sFunction.GetString(), true);
    throw GetExceptionDuplicateDictionaryIndexEntry(sMessage, CVString(pszFile), iLine, sFunction,
                                                    poStack);
}

CVString DictionaryErrors::TypeNameFromSignature(std::string_view sSignature)
{
    const std::size_t uStart = sSignature.find("T = ");
    if (uStart == std::string_view::npos)
        return CVString(std::string(sSignature).c_str());
    std::size_t uEnd = sSignature.find_first_of(";]", uStart);
    if (uEnd == std::string_view::npos)
        uEnd = sSignature.size();
    const std::string sName(sSignature.substr(uStart + 4, uEnd - uStart - 4));
    return CVString(sName.c_str());
}

std::uint32_t DictionaryErrors::GetCurrentThreadId()
{
    return platform::GetCurrentThreadId();
}
