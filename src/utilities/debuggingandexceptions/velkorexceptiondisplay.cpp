// Showing an exception to the user: the message box of the exception family.
#include "environment/driverloadedcontext.h"
#include "platform/windows/messagewindow.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/usermessage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <new>

namespace
{

// Text ids of the language libraries.
constexpr std::uint64_t s_uiDefaultCaptionId = 962;
constexpr std::uint64_t s_uiOutOfMemoryMessageId = 775;

/// The first and second paragraph of the message for each kind of exception.
struct MessageIds
{
    std::uint64_t uiFirst;
    std::uint64_t uiSecond;
};

MessageIds ChooseMessageIds(const std::exception* poException)
{
    if (poException != nullptr && !VelkorException::IsVelkorException(*poException))
        return {766, 3782};
    if (dynamic_cast<const VpifParseException*>(poException) != nullptr)
        return {2200, 324};
    if (dynamic_cast<const ExceptionCreateFileForReading*>(poException) != nullptr ||
        dynamic_cast<const ExceptionReadFile*>(poException) != nullptr)
        return {2951, 2172};
    return {766, 2878};
}

/// The text of a window, at most 254 characters.
CVString ReadWindowText(HWND hWindow)
{
    CVString sText;
    sText.GetWindowTextW(hWindow);
    if (sText.GetLength() > 254)
        sText = sText.Left(254);
    return sText;
}

/// The parent of a window; a message-only window's mailbox parent is none.
HWND GetParentWindow(HWND hWindow)
{
    const HWND hParent = platform::GetParent(hWindow);
    return hParent == HWND_MESSAGE ? nullptr : hParent;
}

/// The owner's window text, else its parent's, else the default caption.
CVString ChooseCaption(HWND hOwner)
{
    CVString sCaption;
    if (hOwner != nullptr)
    {
        sCaption = ReadWindowText(hOwner);
        if (sCaption.IsEmpty())
        {
            const HWND hParent = GetParentWindow(hOwner);
            if (hParent != nullptr)
                sCaption = ReadWindowText(hParent);
        }
    }
    if (sCaption.IsEmpty())
        sCaption = TextResourceLoader::LoadStringW(s_uiDefaultCaptionId);
    return sCaption;
}

void Display(bool fForce, bool fSuppress, const std::exception* poException, HWND hOwner)
{
    if (dynamic_cast<const std::bad_alloc*>(poException) != nullptr)
    {
        // Out of memory: a box made of loaded texts only, whatever the flags say.
        const UserMessage oMessage(hOwner, s_uiDefaultCaptionId, s_uiOutOfMemoryMessageId, 0,
                                   UserMessage::SeverityError);
        oMessage.Display();
        return;
    }
    if (fSuppress)
        return;
    if (!fForce && (VelkorUtilities::MayBeANonInteractiveProcess() ||
                    DriverLoadedContext().IsSpoolerOrFilterPipelineExeContext()))
        return;

    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
    const CVString sCaption = ChooseCaption(hOwner);
    const MessageIds oIds = ChooseMessageIds(poException);
    const CVString sText = TextResourceLoader::LoadStringW(oIds.uiFirst) + u"\r\n\r\n" +
                           TextResourceLoader::LoadStringW(oIds.uiSecond);
    UserMessage oMessage(hOwner, sCaption, sText, 0, UserMessage::SeverityError);
    if (poException != nullptr)
        oMessage.SetAssociatedException(poException);
    oMessage.Display();
}

}  // namespace

void VelkorException::DisplayExceptionMessage(
    bool fForce, bool fSuppress, const std::exception* poException, const CVString& /*sFile*/,
    std::int32_t /*iLine*/, const CVString& /*sFunction*/, const ExecutionContextStack* /*poStack*/,
    HWND hOwner, const CVString& /*sTitle*/, const CVString& /*sFurtherText*/)
{
    try
    {
        Display(fForce, fSuppress, poException, hOwner);
    }
    catch (...)
    {
        // Showing a failure must not fail in turn; nothing is reported.
    }
}

void VelkorException::DisplayExceptionMessage(bool fForce, bool fSuppress,
                                              const std::exception* poException,
                                              const CVString& /*sFile*/, std::int32_t /*iLine*/,
                                              const CVString& /*sFunction*/,
                                              const ExecutionContextStack* /*poStack*/, HWND hOwner,
                                              UINT /*uiTitleId*/, const CVString& /*sFurtherText*/)
{
    try
    {
        Display(fForce, fSuppress, poException, hOwner);
    }
    catch (...)
    {
        // Showing a failure must not fail in turn; nothing is reported.
    }
}
