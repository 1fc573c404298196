// Dialogs answered from a script.
#include "platform/presenter/scriptedpresenter.h"

#include "platform/core/text.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Turns a text of answers into queues of actions, one per dialog template id, and plays them into
// dialogs as they open. FromFile vets and reads the file, then the constructor parses it, all or
// nothing. DriveDialog takes actions through Next until the dialog ends or its queue is empty,
// then closes what is still open. Message boxes and menus do not consult the script; boxes,
// dialogs and help targets are recorded for later queries. One mutex guards the queues and the
// records.
constexpr std::size_t kMaximumScriptBytes = 1 << 20;

std::string_view Trimmed(std::string_view sText)
{
    while (!sText.empty() && (sText.front() == ' ' || sText.front() == '\t'))
        sText.remove_prefix(1);
    while (!sText.empty() && (sText.back() == ' ' || sText.back() == '\t' || sText.back() == '\r'))
        sText.remove_suffix(1);
    return sText;
}

// The whole text must be the number: "12x" stops early and fails, as do an empty text, a leading
// blank and a value beyond int. A minus sign is accepted.
bool ToInt(std::string_view sText, int& iValue)
{
    const auto [pEnd, eError] = std::from_chars(sText.data(), sText.data() + sText.size(), iValue);
    return eError == std::errc() && pEnd == sText.data() + sText.size() && !sText.empty();
}

}  // namespace

ScriptedPresenter::ScriptedPresenter(std::string_view sScript, std::string* psError)
{
    int iLine = 0;
    while (!sScript.empty())
    {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // file.
        ++iLine;
        const std::size_t uiEnd = sScript.find('\n');
        std::string_view sLine = sScript.substr(0, uiEnd);
        // Cut off before any `continue`, so every round shortens the script. A last line without a
        // newline consumes the rest and ends the loop.
        sScript.remove_prefix(uiEnd == std::string_view::npos ? sScript.size() : uiEnd + 1);
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.remove_suffix(1);
        const std::string_view sTrimmed = Trimmed(sLine);
        if (sTrimmed.empty() || sTrimmed.front() == '#')
            continue;
        // "<dialog>[.<control>] <verb>[ <value>]": the value is the rest of the
        // line after one space, kept as it stands.
        const std::size_t uiSpace = sTrimmed.find(' ');
        // Exactly one space parts target and verb. With two, the rest starts with a space, the
        // verb comes out empty and the line is refused. Further blanks in front of a value belong
        // to it, but those at the end of the line are already trimmed.
        const std::string_view sTarget = sTrimmed.substr(0, uiSpace);
        std::string_view sRest =
            uiSpace == std::string_view::npos ? std::string_view() : sTrimmed.substr(uiSpace + 1);
        const std::size_t uiVerbEnd = sRest.find(' ');
        const std::string_view sVerb = sRest.substr(0, uiVerbEnd);
        const std::string_view sValue =
            uiVerbEnd == std::string_view::npos ? std::string_view() : sRest.substr(uiVerbEnd + 1);
        const std::size_t uiDot = sTarget.find('.');
        int iDialog = 0;
        int iControl = 0;
        // For "104.1019" the dot is at 3, giving dialog 104 and control 1019. Without a dot the
        // whole target is the dialog and the control stays 0.
        bool bGood =
            ToInt(sTarget.substr(0, uiDot), iDialog) &&
            (uiDot == std::string_view::npos || ToInt(sTarget.substr(uiDot + 1), iControl));
        Action oAction{Action::Kind::Press, iControl, Utf8ToUtf16(sValue)};
        if (sVerb == "type")
            oAction.eKind = Action::Kind::Type;
        else if (sVerb == "paste")
            oAction.eKind = Action::Kind::Paste;
        else if (sVerb == "select")
        {
            int iIndex = 0;
            oAction.eKind = Action::Kind::Select;
            // The index is parsed here only to refuse a bad line early; the action keeps the text,
            // and DriveDialog parses it again.
            bGood = bGood && ToInt(Trimmed(sValue), iIndex);
        }
        else if (sVerb == "press")
            oAction.eKind = Action::Kind::Press;
        else if (sVerb == "close")
            oAction.eKind = Action::Kind::Close;
        else
            bGood = false;
        // Only close works on the dialog as a whole: "104 close" is good, "104 press" is not.
        if (bGood && oAction.eKind != Action::Kind::Close && uiDot == std::string_view::npos)
            bGood = false;
        if (!bGood)
        {
            // Only the line's number: the line itself may hold a passcode.
            if (psError != nullptr)
                *psError = "line " + std::to_string(iLine) + " of the answers cannot be read";
            // One bad line voids the earlier ones as well, so a half-read script never answers;
            // any dialog would then just be closed.
            m_mapActions.clear();
            return;
        }
        // Lines for different dialogs may be mixed; each queue keeps the order of its own lines.
        m_mapActions[iDialog].push_back(std::move(oAction));
    }
}

ScriptedPresenter::~ScriptedPresenter() = default;

// Returns null with the reason in `sError`. Pass `sError` in empty: it is also how the checks
// below signal failure, so leftover text would make a good file fail.
std::unique_ptr<ScriptedPresenter> ScriptedPresenter::FromFile(const std::string& sPath,
                                                               std::string& sError)
{
    // O_NOFOLLOW makes a link as the last part of the path fail with ELOOP, which gets its own
    // message. O_NONBLOCK keeps the open from waiting on a pipe without a writer, so the type
    // check below can refuse it.
    const int iFile = ::open(sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (iFile < 0)
    {
        sError = errno == ELOOP
                     ? "the answers file is a link"
                     : "the answers file cannot be opened: " + std::string(std::strerror(errno));
        return nullptr;
    }
    struct stat oStat
    {
    };
    std::string sScript;
    // The checks look at the open descriptor, not the path, so they concern the very file that is
    // read. Any group or other permission bit refuses it: 0640 & 077 is 040, while 0600 & 077 is
    // 0.
    if (::fstat(iFile, &oStat) != 0 || !S_ISREG(oStat.st_mode))
        sError = "the answers file is not a regular file";
    else if (oStat.st_uid != ::geteuid())
        sError = "the answers file belongs to another user";
    else if ((oStat.st_mode & 077) != 0)
        sError = "others may read the answers file: give it mode 0600";
    else if (static_cast<std::uint64_t>(oStat.st_size) > kMaximumScriptBytes)
        sError = "the answers file is too large";
    else
    {
        char szBuffer[4096];
        ssize_t iRead = 0;
        // The size was checked before reading, so the loop has its own bound for a file that grows
        // meanwhile: it stops at most one buffer past the limit.
        while ((iRead = ::read(iFile, szBuffer, sizeof szBuffer)) > 0 &&
               sScript.size() <= kMaximumScriptBytes)
            sScript.append(szBuffer, static_cast<std::size_t>(iRead));
        if (iRead < 0)
            sError = "the answers file cannot be read";
    }
    ::close(iFile);
    if (!sError.empty())
        return nullptr;
    std::string sParseError;
    auto poPresenter = std::make_unique<ScriptedPresenter>(sScript, &sParseError);
    std::fill(sScript.begin(), sScript.end(), '\0');
    if (!sParseError.empty())
    {
        sError = sParseError;
        return nullptr;
    }
    return poPresenter;
}

int ScriptedPresenter::ShowMessageBox(HWND /*hOwner*/, std::u16string_view sText,
                                      std::u16string_view sCaption, UINT uiFlags)
{
    // The script has no say here: MB_YESNO gives IDNO even while answers are queued.
    const int iAnswer = SafeDefaultAnswer(uiFlags);
    {
        const std::lock_guard oLock(m_oMutex);
        m_voBoxes.push_back(Box{std::u16string(sText), std::u16string(sCaption), uiFlags, iAnswer});
    }
    if (m_bLog)
        std::fputs(
            ("[message box] " + Utf16ToUtf8(sCaption) + ": " + Utf16ToUtf8(sText) + "\n").c_str(),
            stderr);
    return iAnswer;
}

UINT ScriptedPresenter::TrackPopupMenu(HWND /*hOwner*/, const std::vector<MenuEntry>& /*voEntries*/,
                                       int /*iX*/, int /*iY*/)
{
    return 0;
}

void ScriptedPresenter::ShowActivity(HWND /*hWindow*/, std::u16string_view /*sTitle*/,
                                     std::u16string_view /*sMessage*/, int /*iPosition*/,
                                     int /*iRange*/, bool /*bVisible*/)
{
}

// Hands out each action once, in order. A used-up queue stays in the map, hence the test for
// empty. A dialog shown again carries on where its last showing stopped.
bool ScriptedPresenter::Next(int iDialog, Action& oAction)
{
    const std::lock_guard oLock(m_oMutex);
    const auto it = m_mapActions.find(iDialog);
    if (it == m_mapActions.end() || it->second.empty())
        return false;
    oAction = std::move(it->second.front());
    it->second.pop_front();
    return true;
}

bool ScriptedPresenter::DriveDialog(IDialogSession& oDialog)
{
    const int iDialog = oDialog.GetTemplateId();
    {
        // The lock covers just this push. The dialog's procedure runs during the calls below and
        // may show a message box, which takes the same mutex.
        const std::lock_guard oLock(m_oMutex);
        m_viDialogs.push_back(iDialog);
    }
    Action oAction;
    // IsEnded is asked first: the other way round, an ended dialog would still use up an action
    // meant for its next showing.
    while (!oDialog.IsEnded() && Next(iDialog, oAction))
    {
        bool bDone = true;
        switch (oAction.eKind)
        {
            case Action::Kind::Type:
                bDone = oDialog.Type(oAction.iControl, oAction.sValue);
                break;
            case Action::Kind::Paste:
                bDone = oDialog.Paste(oAction.iControl, oAction.sValue);
                break;
            case Action::Kind::Select:
            {
                int iIndex = 0;
                ToInt(Trimmed(Utf16ToUtf8(oAction.sValue)), iIndex);
                bDone = oDialog.Select(oAction.iControl, iIndex);
                break;
            }
            case Action::Kind::Press:
                bDone = oDialog.Press(oAction.iControl);
                break;
            case Action::Kind::Close:
                oDialog.Close();
                break;
        }
        std::fill(oAction.sValue.begin(), oAction.sValue.end(), u'\0');
        // A refused action is logged by control, without its value, and the loop goes on, so later
        // lines can correct it.
        if (!bDone && m_bLog)
            std::fputs(("[dialog] " + std::to_string(iDialog) + ": control " +
                        std::to_string(oAction.iControl) + " cannot take the answer\n")
                           .c_str(),
                       stderr);
    }
    if (!oDialog.IsEnded())
        oDialog.Close();  // no further answer: the dialog is cancelled
    // True says that the dialog was worked, not that it was accepted; a cancelled one returns true
    // as well.
    return true;
}

bool ScriptedPresenter::OpenHelp(std::u16string_view sTarget)
{
    // Only records the target and reports success; nothing is opened.
    const std::lock_guard oLock(m_oMutex);
    m_vsHelp.emplace_back(sTarget);
    return true;
}

std::vector<ScriptedPresenter::Box> ScriptedPresenter::GetBoxes() const
{
    // The copy is made under the lock, so the caller can walk it while other threads add boxes.
    const std::lock_guard oLock(m_oMutex);
    return m_voBoxes;
}

std::vector<int> ScriptedPresenter::GetDialogs() const
{
    const std::lock_guard oLock(m_oMutex);
    return m_viDialogs;
}

std::vector<std::u16string> ScriptedPresenter::GetHelpOpened() const
{
    const std::lock_guard oLock(m_oMutex);
    return m_vsHelp;
}

}  // namespace platform
