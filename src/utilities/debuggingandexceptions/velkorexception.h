// The exception family: the abstract base `VelkorException` that every failure
// of the libraries derives from, the throw macros that every throw site uses,
// and (included at the end) every concrete class with its factory function.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/debuggingandexceptions/sourcesitetext.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstdint>
#include <exception>
#include <memory>

class DebugMessageCategories;

/// The base of every exception the libraries throw. Carries the throw site's
/// message, source file, line and function, a copy of the throwing thread's
/// execution-context stack (sharing its contexts), and through its class a
/// type code ("019:000"). Made by a factory function `Get<class>` inside
/// `QD_THROW`, thrown by value, caught by reference. An exception belongs to
/// the thread that throws and catches it (the stack copy's counts are plain
/// integers). The long texts are built only when asked for.
class QDSUPPORT_API VelkorException : public std::exception
{
public:
    /// Copies the stack when `poStack` is not null (the copy shares the
    /// context objects).
    VelkorException(const CVString& sMessage, const CVString& sFile, std::int32_t iLine,
                    const CVString& sFunction, const ExecutionContextStack* poStack);
    VelkorException& operator=(const VelkorException&) = delete;
    ~VelkorException() override;

    /// The description (`GetExceptionDescription`) in the ANSI code page, cut
    /// to 2047 bytes and terminated. The buffer is made by the first call and
    /// reused by later ones, so a pointer returned earlier stays valid while
    /// the exception lives (and then shows the latest text).
    const char* what() const noexcept override;
    /// Does nothing.
    virtual void Dump() const;
    /// The class's type code: three digits, a colon, three digits.
    virtual CVString GetExceptionTypeByNumericCode() const = 0;

    // Accessors.
    CVString GetExceptionLocationFileName() const { return m_sFile; }
    CVString GetExceptionLocationFunctionName() const { return m_sFunction; }
    CVString GetExceptionMesage() const { return m_sMessage; }  // (spelled so)
    std::uint32_t GetExceptionLocationLineNumber() const
    {
        return static_cast<std::uint32_t>(m_iLine);
    }
    const ExecutionContextStack& GetExecutionContextStack() const { return m_oStack; }

    /// "class " and the class name ("class ExceptionFeatureNotFound").
    CVString GetExceptionType() const;
    /// The type code, ":" and the line in at least four digits ("019:000:0184").
    CVString GetExceptionIdentifierForUserDisplay() const;
    /// The member's result for a family exception, "000:000:000" for any other.
    static CVString GetExceptionIdentifierForUserDisplay(const std::exception& oException);
    /// Whether the exception belongs to the family.
    static bool IsVelkorException(const std::exception& oException);
    /// "Object of class X thrown from:\r\n\r\n" with path, file, method, line,
    /// the stack and the details for a family exception; for any other the
    /// type name and its own `what` text.
    static CVString GetExceptionDescription(const std::exception& oException);

    /// The throw sites' hook for breaking into a debugger: never asks for it
    /// (returns false) and has no effect.
    static bool AllowForExceptionDebug(const CVString& sClassName, const CVString& sTraceText,
                                       const CVString& sFile, std::int32_t iLine,
                                       const CVString& sFunction, bool fThrowing,
                                       const ExecutionContextStack* poStack,
                                       const DebugMessageCategories& oCategories);
    /// The same hook without a category set (what `QD_THROW` calls).
    static bool AllowForExceptionDebug(const CVString& sClassName, const CVString& sTraceText,
                                       const CVString& sFile, std::int32_t iLine,
                                       const CVString& sFunction, bool fThrowing,
                                       const ExecutionContextStack* poStack);
    /// Returns false and does nothing else.
    static bool ProcessFailedAssertion(const CVString& s1, const CVString& s2, const CVString& s3,
                                       bool f1, const CVString& s4, const CVString& s5,
                                       std::int32_t iLine, const CVString& s6, bool f2,
                                       const ExecutionContextStack* poStack,
                                       const DebugMessageCategories& oCategories);

    /// Shows an exception to the user in a message box through the platform
    /// presenter. The standard out-of-memory exception always gets the
    /// out-of-memory box (texts 962 and 775). Otherwise nothing is shown when
    /// `fSuppress` is set, nor, unless `fForce` is set, in a process that may
    /// be non-interactive or inside the spooler, the filter pipeline or the
    /// isolation host acting as spooler. The caption is the owner window's
    /// text, else its parent's, else text 962; the message is a pair of texts
    /// chosen by the kind of exception, then the exception's identifier.
    /// File, line, function, stack, title and further text have no effect.
    /// Reports no failure.
    static void DisplayExceptionMessage(bool fForce, bool fSuppress,
                                        const std::exception* poException, const CVString& sFile,
                                        std::int32_t iLine, const CVString& sFunction,
                                        const ExecutionContextStack* poStack, HWND hOwner,
                                        const CVString& sTitle, const CVString& sFurtherText);
    static void DisplayExceptionMessage(bool fForce, bool fSuppress,
                                        const std::exception* poException, const CVString& sFile,
                                        std::int32_t iLine, const CVString& sFunction,
                                        const ExecutionContextStack* poStack, HWND hOwner,
                                        UINT uiTitleId, const CVString& sFurtherText);

    // The steps of `QD_THROW`; called only through the macros.
    /// Evaluates the site's message; when that throws, the fixed text that
    /// says so.
    template <typename MakeMessage>
    static CVString EvaluateThrowMessage(MakeMessage&& fnMakeMessage)
    {
        try
        {
            return fnMakeMessage();
        }
        catch (...)
        {
        }
        return CVString(s_pszUnevaluableMessage);
    }
    /// No message.
    static CVString MakeThrowMessage() { return CVString(); }
    /// A finished text, taken as it is.
    static CVString MakeThrowMessage(const CVString& sMessage) { return sMessage; }
    /// A format (a literal alone is a format too) and its arguments; a format
    /// that fails gives the empty message.
    template <typename... Args>
    static CVString MakeThrowMessage(const char16_t* pszFormat, const Args&... oArgs)
    {
        return VelkorUtilities::SafeFormatString(pszFormat, oArgs...);
    }
    /// Traces "*Throwing* <class>: <message>" to the debug hook and returns the
    /// calling thread's execution-context stack (null when `fWithStack` is
    /// false or the thread's stack cannot be had).
    static const ExecutionContextStack* PrepareThrow(const char16_t* pszClassName,
                                                     const CVString& sMessage,
                                                     const CVString& sFile, std::int32_t iLine,
                                                     const CVString& sFunction, bool fWithStack);

    /// The message of a throw site whose message arguments threw.
    static constexpr const char16_t* s_pszUnevaluableMessage =
        u"A message argument was supplied, but the resulting string is empty. The argument list "
        u"for this message causes a crash. Some code that executes to marshal the arguments to "
        u"pass to the format string method causes a crash (e.g., a NULL pointer indirection). "
        u"Look at the message arguments at the file and line number indicated above.";

protected:
    /// Copies file, line, function, message and stack; the narrow text of the
    /// copy starts empty.
    VelkorException(const VelkorException& oOther);

    /// "Path:\t...\r\nFile:\t...\r\nMethod:\t...()\r\nLine:\t...\r\n", the
    /// stack's lines when a stack is given, and "\r\nDetails:\r\n\t<message>\r\n"
    /// when the message is not empty.
    static CVString GetLocationAndMessageDescription(const CVString& sMessage,
                                                     const CVString& sFile, std::uint32_t uiLine,
                                                     const CVString& sFunction,
                                                     const ExecutionContextStack* poStack);

private:
    CVString m_sFile;
    std::int32_t m_iLine;
    CVString m_sFunction;
    CVString m_sMessage;
    ExecutionContextStack m_oStack;                   ///< empty when none was given
    mutable std::unique_ptr<char[]> m_pszNarrowText;  ///< what `what` returned last
};

#define QD_THROW_CONCAT_(a, b) a##b

/// Throws a new `ExceptionClass` for this site: the message (no argument, one
/// text, or a format and its arguments) is evaluated under a guard, the trace
/// "*Throwing* ExceptionClass: message" goes to the debug hook, and the
/// factory `GetExceptionClass` makes the exception with the message, this
/// file, line and function, and the calling thread's execution-context stack.
///     QD_THROW(ExceptionIndexOutOfBounds, u"index %d of %d", iIndex, iCount);
#define QD_THROW(ExceptionClass, ...) \
    QD_THROW_IMPL_(ExceptionClass, QD_THROW_CONCAT_(Get, ExceptionClass), true, (), __VA_ARGS__)

/// `QD_THROW` without the execution-context stack, for the sites that must not
/// touch it (the per-thread storage itself).
#define QD_THROW_WITHOUT_STACK(ExceptionClass, ...) \
    QD_THROW_IMPL_(ExceptionClass, QD_THROW_CONCAT_(Get, ExceptionClass), false, (), __VA_ARGS__)

/// Throws a `VelkorComException` carrying `hresult`.
#define QD_THROW_COM(hresult, ...) \
    QD_THROW_IMPL_(VelkorComException, GetVelkorComException, true, (, (hresult)), __VA_ARGS__)

/// Throws a `VpifParseException` carrying the parse code `code`.
#define QD_THROW_VPIF_PARSE(code, ...) \
    QD_THROW_IMPL_(VpifParseException, GetVpifParseException, true, (, (code)), __VA_ARGS__)

#define QD_THROW_EXTRA_(...) __VA_ARGS__
#define QD_THROW_IMPL_(ExceptionClass, factory, fWithStack, extra, ...)                           \
    do                                                                                            \
    {                                                                                             \
        QD_DECLARE_SOURCE_SITE_STRINGS(s_sQdThrowFile, s_sQdThrowFunction);                       \
        const CVString sQdThrowMessage = ::VelkorException::EvaluateThrowMessage(                 \
            [&]() -> CVString { return ::VelkorException::MakeThrowMessage(__VA_ARGS__); });      \
        const ExecutionContextStack* const poQdThrowStack =                                       \
            ::VelkorException::PrepareThrow(u"" #ExceptionClass, sQdThrowMessage, s_sQdThrowFile, \
                                            __LINE__, s_sQdThrowFunction, (fWithStack));          \
        throw factory(sQdThrowMessage, s_sQdThrowFile, __LINE__, s_sQdThrowFunction,              \
                      poQdThrowStack QD_THROW_EXTRA_ extra);                                      \
    } while (false)

#include "utilities/debuggingandexceptions/velkorcomexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/debuggingandexceptions/vpifparseexception.h"
