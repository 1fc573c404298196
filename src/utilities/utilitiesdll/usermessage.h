// A message box as the driver shows it to the user: caption, text, flags and
// severity, an optional owner window and an optional associated exception
// whose identifier ends the text. It adapts its flags to processes that may
// have no interactive desktop, where the box goes to the service notification
// desktop.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <exception>
#include <memory>

/// One message box. After every change of owner, flags or severity the flags
/// are fixed: the severity sets the icon, a possibly non-interactive process
/// gets a service notification in the foreground without owner, and the box
/// is task-modal exactly when it has no owner. Shown through the platform
/// presenter. The associated exception is not owned; the caller keeps it
/// alive while the message lives. Belongs to one thread.
class QDSUPPORT_API UserMessage
{
public:
    /// How serious the message is; stored by callers; never renumber.
    enum MessageSeverityEnum : std::int32_t
    {
        SeverityInformation = 1,  ///< icon MB_ICONINFORMATION
        SeverityWarning = 2,      ///< icon MB_ICONWARNING
        SeverityError = 3,        ///< icon MB_ICONERROR; also for any unknown value
        SeverityQuestion = 4,     ///< icon MB_ICONQUESTION
    };

    /// Empty caption and text, MB_OK, error severity.
    explicit UserMessage(HWND hOwner = nullptr);
    UserMessage(HWND hOwner, const CVString& sTitle, const CVString& sMessage, UINT uiFlags,
                MessageSeverityEnum eSeverity);
    /// Caption and text loaded by string id (`TextResourceLoader::LoadStringW`).
    UserMessage(HWND hOwner, std::uint64_t uiTitleId, std::uint64_t uiMessageId, UINT uiFlags,
                MessageSeverityEnum eSeverity);
    /// Without owner.
    UserMessage(const CVString& sTitle, const CVString& sMessage, UINT uiFlags,
                MessageSeverityEnum eSeverity);
    /// Without owner; the calling thread gets the English library first when
    /// it has no language library.
    UserMessage(std::uint64_t uiTitleId, std::uint64_t uiMessageId, UINT uiFlags,
                MessageSeverityEnum eSeverity);
    UserMessage(const UserMessage& oOther);
    UserMessage& operator=(const UserMessage& oOther);
    virtual ~UserMessage();

    void SetOwningWindow(HWND hOwner);
    void SetTitle(const CVString& sTitle);
    void SetTitle(std::uint64_t uiTitleId);
    /// The text, followed by the associated exception's identifier when one is set.
    void SetMessage(const CVString& sMessage);
    void SetMessage(std::uint64_t uiMessageId);
    void SetMessageSeverity(MessageSeverityEnum eSeverity);
    /// Replaces the flags, then fixes icon and window bits.
    void SetMessageBoxFlags(UINT uiFlags);
    /// Remembers the exception and appends "\r\n\r\n" and its identifier for
    /// users to the text (again each time it is called).
    void SetAssociatedException(const std::exception* poException);

    /// Shows the box through the platform presenter; the button chosen, 0 when
    /// no box could be shown.
    int Display() const;
    /// Sets caption, text, flags and severity as the setters do, then shows.
    int Display(const CVString& sTitle, const CVString& sMessage, UINT uiFlags,
                MessageSeverityEnum eSeverity);
    int Display(std::uint64_t uiTitleId, std::uint64_t uiMessageId, UINT uiFlags,
                MessageSeverityEnum eSeverity);
    /// The owner first (with its window adjustment), then as above.
    int Display(HWND hOwner, std::uint64_t uiTitleId, std::uint64_t uiMessageId, UINT uiFlags,
                MessageSeverityEnum eSeverity);

    // Accessors.
    HWND GetOwningWindow() const { return m_hOwner; }
    const CVString& GetTitle() const { return m_sTitle; }
    const CVString& GetMessage() const { return m_sMessage; }
    UINT GetMessageBoxFlags() const { return m_uiFlags; }

protected:
    /// The text, or with an exception the text, "\r\n\r\n" and its identifier.
    static CVString ModifyMessageWithExceptionInfo(const CVString& sMessage,
                                                   const std::exception* poException);

private:
    void SetFlagsAndSeverity(UINT uiFlags, MessageSeverityEnum eSeverity);
    void AdjustForWindow();
    void AdjustIcon();

    HWND m_hOwner;
    CVString m_sTitle;
    CVString m_sMessage;
    UINT m_uiFlags;
    MessageSeverityEnum m_eSeverity;
    const std::exception* m_poException;  ///< not owned
};

/// The message for a failure while reading or writing a job ticket: the
/// caption joins a product text with the caller's text, the text is chosen
/// from the kind of exception (a parse code, a file that could not be created,
/// written, opened or read), followed by the exception's identifier.
class QDSUPPORT_API JobTicketUserMessage final : public UserMessage
{
public:
    /// Caption: the text of `uiTitleId` followed by `sTitle`; text: `uiMessageId`.
    JobTicketUserMessage(HWND hOwner, std::uint64_t uiTitleId, const CVString& sTitle,
                         std::uint64_t uiMessageId);
    /// The text chosen from `oException`, which the caller keeps alive.
    JobTicketUserMessage(HWND hOwner, std::uint64_t uiTitleId, const CVString& sTitle,
                         const std::exception& oException);
    JobTicketUserMessage(const JobTicketUserMessage& oOther) = default;
    JobTicketUserMessage& operator=(const JobTicketUserMessage& oOther) = default;

    /// A new copy of this message.
    std::unique_ptr<UserMessage> Clone() const;

    /// The text id of a job-ticket parse code.
    static std::uint64_t GetMessageIdFromVpifParseCode(int iParseCode);
    /// The text id for an exception of the job-ticket readers and writers.
    static std::uint64_t GetMessageIdFromException(const std::exception& oException);

private:
    void SetJobTicketTitle(std::uint64_t uiTitleId, const CVString& sTitle);
};
