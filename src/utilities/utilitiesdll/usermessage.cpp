// Message boxes for the user with flags fixed for the process and severity.
#include "utilities/utilitiesdll/usermessage.h"

#include "platform/presenter/ipresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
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
