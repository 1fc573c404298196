// Message boxes for the user with flags fixed for the process and severity.
#include "utilities/utilitiesdll/usermessage.h"

#include "platform/presenter/ipresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/vpifparseexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

namespace
{

/// The icon bits that the severity replaces.
constexpr UINT s_uiIconBits = 0x70;

}  // namespace

UserMessage::UserMessage(HWND hOwner)
    : m_hOwner(hOwner), m_uiFlags(MB_OK), m_eSeverity(SeverityError), m_poException(nullptr)
{
    AdjustForWindow();
    AdjustIcon();
}

UserMessage::UserMessage(HWND hOwner, const CVString& sTitle, const CVString& sMessage,
                         UINT uiFlags, MessageSeverityEnum eSeverity)
    : m_hOwner(hOwner),
      m_sTitle(sTitle),
      m_sMessage(sMessage),
      m_uiFlags(uiFlags),
      m_eSeverity(eSeverity),
      m_poException(nullptr)
{
    AdjustForWindow();
    AdjustIcon();
}

UserMessage::UserMessage(HWND hOwner, std::uint64_t uiTitleId, std::uint64_t uiMessageId,
                         UINT uiFlags, MessageSeverityEnum eSeverity)
    : UserMessage(hOwner, TextResourceLoader::LoadStringW(uiTitleId),
                  TextResourceLoader::LoadStringW(uiMessageId), uiFlags, eSeverity)
{
}

UserMessage::UserMessage(const CVString& sTitle, const CVString& sMessage, UINT uiFlags,
                         MessageSeverityEnum eSeverity)
    : UserMessage(nullptr, sTitle, sMessage, uiFlags, eSeverity)
{
}

UserMessage::UserMessage(std::uint64_t uiTitleId, std::uint64_t uiMessageId, UINT uiFlags,
                         MessageSeverityEnum eSeverity)
    : UserMessage(nullptr)
{
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    m_sTitle = TextResourceLoader::LoadStringW(uiTitleId);
    m_sMessage = TextResourceLoader::LoadStringW(uiMessageId);
    m_uiFlags = uiFlags;
    m_eSeverity = eSeverity;
    AdjustForWindow();
    AdjustIcon();
}

UserMessage::UserMessage(const UserMessage& oOther)
    : m_hOwner(oOther.m_hOwner),
      m_sTitle(oOther.m_sTitle),
      m_sMessage(oOther.m_sMessage),
      m_uiFlags(oOther.m_uiFlags),
      m_eSeverity(oOther.m_eSeverity),
      m_poException(oOther.m_poException)
{
    AdjustForWindow();
    AdjustIcon();
}

UserMessage& UserMessage::operator=(const UserMessage& oOther) = default;
UserMessage::~UserMessage() = default;

void UserMessage::SetOwningWindow(HWND hOwner)
{
    m_hOwner = hOwner;
    AdjustForWindow();
}

void UserMessage::SetTitle(const CVString& sTitle)
{
    m_sTitle = sTitle;
}

void UserMessage::SetTitle(std::uint64_t uiTitleId)
{
    m_sTitle = TextResourceLoader::LoadStringW(uiTitleId);
}

void UserMessage::SetMessage(const CVString& sMessage)
{
    m_sMessage = ModifyMessageWithExceptionInfo(sMessage, m_poException);
}

void UserMessage::SetMessage(std::uint64_t uiMessageId)
{
    SetMessage(TextResourceLoader::LoadStringW(uiMessageId));
}

void UserMessage::SetMessageSeverity(MessageSeverityEnum eSeverity)
{
    m_eSeverity = eSeverity;
    AdjustIcon();
}

void UserMessage::SetMessageBoxFlags(UINT uiFlags)
{
    m_uiFlags = uiFlags;
    AdjustIcon();
    AdjustForWindow();
}

void UserMessage::SetAssociatedException(const std::exception* poException)
{
    m_poException = poException;
    m_sMessage = ModifyMessageWithExceptionInfo(m_sMessage, poException);
}

int UserMessage::Display() const
{
    return platform::IPresenter::Default().ShowMessageBox(m_hOwner, m_sMessage.GetView(),
                                                          m_sTitle.GetView(), m_uiFlags);
}

void UserMessage::SetFlagsAndSeverity(UINT uiFlags, MessageSeverityEnum eSeverity)
{
    m_uiFlags = uiFlags;
    AdjustIcon();
    AdjustForWindow();
    m_eSeverity = eSeverity;
    AdjustIcon();
}

int UserMessage::Display(const CVString& sTitle, const CVString& sMessage, UINT uiFlags,
                         MessageSeverityEnum eSeverity)
{
    SetTitle(sTitle);
    SetMessage(sMessage);
    SetFlagsAndSeverity(uiFlags, eSeverity);
    return Display();
}

int UserMessage::Display(std::uint64_t uiTitleId, std::uint64_t uiMessageId, UINT uiFlags,
                         MessageSeverityEnum eSeverity)
{
    SetTitle(uiTitleId);
    SetMessage(uiMessageId);
    SetFlagsAndSeverity(uiFlags, eSeverity);
    return Display();
}

int UserMessage::Display(HWND hOwner, std::uint64_t uiTitleId, std::uint64_t uiMessageId,
                         UINT uiFlags, MessageSeverityEnum eSeverity)
{
    SetOwningWindow(hOwner);
    return Display(uiTitleId, uiMessageId, uiFlags, eSeverity);
}

CVString UserMessage::ModifyMessageWithExceptionInfo(const CVString& sMessage,
                                                     const std::exception* poException)
{
    if (poException == nullptr)
        return sMessage;
    return sMessage + u"\r\n\r\n" +
           VelkorException::GetExceptionIdentifierForUserDisplay(*poException);
}

void UserMessage::AdjustForWindow()
{
    if (VelkorUtilities::MayBeANonInteractiveProcess())
    {
        m_uiFlags |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
        m_hOwner = nullptr;
    }
    if (m_hOwner == nullptr)
        m_uiFlags |= MB_TASKMODAL;
    else
        m_uiFlags &= ~MB_TASKMODAL;
}

void UserMessage::AdjustIcon()
{
    UINT uiIcon = MB_ICONERROR;
    switch (m_eSeverity)
    {
        case SeverityInformation:
            uiIcon = MB_ICONINFORMATION;
            break;
        case SeverityWarning:
            uiIcon = MB_ICONWARNING;
            break;
        case SeverityQuestion:
            uiIcon = MB_ICONQUESTION;
            break;
        default:
            break;
    }
    m_uiFlags = (m_uiFlags & ~s_uiIconBits) | uiIcon;
}

JobTicketUserMessage::JobTicketUserMessage(HWND hOwner, std::uint64_t uiTitleId,
                                           const CVString& sTitle, std::uint64_t uiMessageId)
    : UserMessage(hOwner)
{
    SetJobTicketTitle(uiTitleId, sTitle);
    SetMessage(uiMessageId);
}

JobTicketUserMessage::JobTicketUserMessage(HWND hOwner, std::uint64_t uiTitleId,
                                           const CVString& sTitle, const std::exception& oException)
    : UserMessage(hOwner)
{
    SetJobTicketTitle(uiTitleId, sTitle);
    SetMessage(GetMessageIdFromException(oException));
    SetAssociatedException(&oException);
}

std::unique_ptr<UserMessage> JobTicketUserMessage::Clone() const
{
    return std::make_unique<JobTicketUserMessage>(*this);
}

void JobTicketUserMessage::SetJobTicketTitle(std::uint64_t uiTitleId, const CVString& sTitle)
{
    SetTitle(TextResourceLoader::LoadStringW(uiTitleId) + sTitle);
}

std::uint64_t JobTicketUserMessage::GetMessageIdFromVpifParseCode(int iParseCode)
{
    switch (iParseCode)
    {
        case 1:
        case 2:
            return 2431;
        case 3:
        case 4:
        case 6:
        case 7:
        case 19:
            return 1873;
        case 5:
        case 12:
        case 13:
        case 14:
            return 1385;
        case 15:
        case 25:
            return 751;
        case 17:
            return 2499;
        default:
            return 2472;
    }
}

std::uint64_t JobTicketUserMessage::GetMessageIdFromException(const std::exception& oException)
{
    if (const auto* poParse = dynamic_cast<const VpifParseException*>(&oException))
        return GetMessageIdFromVpifParseCode(static_cast<int>(poParse->GetCode()));
    if (dynamic_cast<const ExceptionCreateFileForWriting*>(&oException) != nullptr)
        return 2499;
    if (dynamic_cast<const ExceptionWriteFile*>(&oException) != nullptr)
        return 1873;
    if (dynamic_cast<const ExceptionCreateFileForReading*>(&oException) != nullptr)
        return 751;
    if (dynamic_cast<const ExceptionReadFile*>(&oException) != nullptr)
        return 1385;
    return 2472;
}
