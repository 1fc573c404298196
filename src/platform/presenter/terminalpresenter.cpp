// Message boxes and dialogs on a terminal.
#include "platform/presenter/terminalpresenter.h"

#include "platform/core/text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Asks a person at a text terminal what message boxes and dialogs would ask, and turns the typed
// lines into answers or dialog actions. Output goes through Write and input through ReadLine, on
// the two descriptors set at construction. Message boxes, activity lines and dialogs hold one
// recursive mutex, so the texts of different threads do not mix. DriveDialog asks for a dialog's
// controls in rounds, presses OK after a complete round and closes a dialog that has not ended. At
// the end of the input a question box gets its default answer and a dialog is closed.
extern char** environ;

namespace platform
{

namespace
{

// Bounds DriveDialog: a dialog still open after 20 rounds of questions is closed, so refused
// entries cannot keep it asking forever.
constexpr int kMaximumRounds = 20;

/// Echo off on a terminal for the lifetime of the object.
class EchoOff
{
public:
    explicit EchoOff(int iDescriptor) : m_iDescriptor(iDescriptor)
    {
        // Fails when the descriptor is no terminal, such as a pipe; the line is then read as it
        // comes and the destructor restores nothing.
        m_bChanged = ::tcgetattr(iDescriptor, &m_oBefore) == 0;
        if (m_bChanged)
        {
            termios oQuiet = m_oBefore;
            oQuiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
            // TCSAFLUSH also discards input not read yet, so keys typed before the prompt do not
            // end up in the secret line.
            m_bChanged = ::tcsetattr(iDescriptor, TCSAFLUSH, &oQuiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (m_bChanged)
            ::tcsetattr(m_iDescriptor, TCSAFLUSH, &m_oBefore);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_iDescriptor;
    termios m_oBefore{};
    bool m_bChanged = false;
};

// Compares exactly, so "YES" or " y" counts as no.
bool IsYes(std::string_view sAnswer)
{
    return sAnswer == "y" || sAnswer == "Y" || sAnswer == "yes" || sAnswer == "Yes";
}

}  // namespace

TerminalPresenter::TerminalPresenter(int iInput, int iOutput) : m_iInput(iInput), m_iOutput(iOutput)
{
}

TerminalPresenter::~TerminalPresenter()
{
    // Set by Open for "/dev/tty" alone; descriptors given to the constructor stay open.
    if (m_iOwnedDescriptor >= 0)
        ::close(m_iOwnedDescriptor);
}

std::unique_ptr<TerminalPresenter> TerminalPresenter::Open()
{
    // Reaches the person even when standard input and output are redirected.
    const int iTerminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (iTerminal >= 0)
    {
        auto poPresenter = std::make_unique<TerminalPresenter>(iTerminal, iTerminal);
        poPresenter->m_iOwnedDescriptor = iTerminal;
        return poPresenter;
    }
    if (::isatty(0) == 1 && ::isatty(1) == 1)
        return std::make_unique<TerminalPresenter>(0, 1);
    return nullptr;
}

void TerminalPresenter::Write(std::string_view sText)
{
    // A write may take only part of the text, so the rest is sent again. An interrupted call is
    // repeated; on another error the remaining text is dropped without a report.
    while (!sText.empty())
    {
        const ssize_t iWritten = ::write(m_iOutput, sText.data(), sText.size());
        if (iWritten < 0 && errno == EINTR)
            continue;
        if (iWritten <= 0)
            return;
        sText.remove_prefix(static_cast<std::size_t>(iWritten));
    }
}

bool TerminalPresenter::ReadLine(std::string_view sPrompt, std::string& sLine, bool bSecret)
{
    sLine.clear();
    // Echo goes off before the prompt, so nothing typed after it shows.
    std::unique_ptr<EchoOff> poEchoOff;
    if (bSecret)
        poEchoOff = std::make_unique<EchoOff>(m_iInput);
    Write(sPrompt);
    bool bAny = false;
    for (;;)
    {
        // Reading one byte at a time takes nothing beyond the line end, so the next ReadLine finds
        // the following line whole.
        char ch = 0;
        const ssize_t iRead = ::read(m_iInput, &ch, 1);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            break;
        bAny = true;
        if (ch == '\n')
        {
            // With echo off the person's Enter moves no cursor, so the line break is written here.
            if (bSecret)
                Write("\n");
            return true;
        }
        if (ch != '\r')
            sLine.push_back(ch);
    }
    if (bSecret)
        Write("\n");
    std::fill(sLine.begin(), sLine.end(), '\0');
    sLine.clear();
    (void)bAny;
    return false;  // the end of the input, also inside a line
}

int TerminalPresenter::ShowMessageBox(HWND /*hOwner*/, std::u16string_view sText,
                                      std::u16string_view sCaption, UINT uiFlags)
{
    // DriveDialog holds this mutex while it calls into the dialog. As it is recursive, a box shown
    // from there on the same thread gets through, while other threads wait.
    const std::lock_guard oLock(m_oMutex);
    Write("\n[" + Utf16ToUtf8(sCaption) + "] " + Utf16ToUtf8(sText) + "\n");
    const UINT uiType = uiFlags & MB_TYPEMASK;
    if (uiType == MB_OK)
        return IDOK;
    const bool bYesNo = uiType == MB_YESNO || uiType == MB_YESNOCANCEL;
    std::string sAnswer;
    if (!ReadLine(bYesNo ? "Yes? (y/N) " : "OK? (y/N) ", sAnswer, false))
        return SafeDefaultAnswer(uiFlags);
    // "y" gives IDYES for MB_YESNO, IDRETRY for MB_RETRYCANCEL and IDOK for MB_OKCANCEL. Another
    // answer, an empty line included, takes the same default as the end of the input.
    if (IsYes(sAnswer))
        return bYesNo ? IDYES : (uiType == MB_RETRYCANCEL ? IDRETRY : IDOK);
    return SafeDefaultAnswer(uiFlags);
}

UINT TerminalPresenter::TrackPopupMenu(HWND /*hOwner*/, const std::vector<MenuEntry>& /*voEntries*/,
                                       int /*iX*/, int /*iY*/)
{
    return 0;
}

void TerminalPresenter::ShowActivity(HWND /*hWindow*/, std::u16string_view sTitle,
                                     std::u16string_view sMessage, int /*iPosition*/,
                                     int /*iRange*/, bool bVisible)
{
    if (!bVisible || sMessage.empty())
        return;
    const std::lock_guard oLock(m_oMutex);
    Write("(" + Utf16ToUtf8(sTitle) + ": " + Utf16ToUtf8(sMessage) + ")\n");
}

bool TerminalPresenter::DriveDialog(IDialogSession& oDialog)
{
    const std::lock_guard oLock(m_oMutex);
    Write("\n== " + Utf16ToUtf8(oDialog.GetCaption()) + " ==\n");
    std::string sAnswer;
    for (int iRound = 0; iRound < kMaximumRounds && !oDialog.IsEnded(); ++iRound)
    {
        std::string sLabel;
        bool bEndOfInput = false;
        for (const IDialogSession::Control& oControl : oDialog.GetControls())
        {
            if (oDialog.IsEnded() || bEndOfInput)
                break;
            if (!oControl.bVisible)
                continue;
            const std::string sText = Utf16ToUtf8(oControl.sText);
            if (oControl.sClass == u"Static")
            {
                // A static text is held back as the label of the control after it. With "Note" and
                // "Name:" before an edit, "Note" gets a line of its own and "Name:" becomes the
                // prompt.
                if (!sLabel.empty())
                    Write(sLabel + "\n");
                sLabel = sText;
            }
            else if (oControl.sClass == u"Edit")
            {
                const bool bReadOnly = (oControl.dwStyle & 0x0800) != 0;  // ES_READONLY
                if (!oControl.bEnabled || bReadOnly)
                {
                    // A password's content is left out here too; only its label is shown.
                    Write(sLabel + " " + (oControl.bPassword ? std::string() : sText) + "\n");
                }
                else
                {
                    std::string sPrompt = sLabel;
                    // Label "Name:" with the text "Bob" prompts "Name: [Bob] ". An empty line then
                    // keeps "Bob", whereas a password edit, whose prompt shows no value, takes
                    // even an empty line as its new text.
                    if (!oControl.bPassword && !sText.empty())
                        sPrompt += " [" + sText + "]";
                    sPrompt += " ";
                    if (!ReadLine(sPrompt, sAnswer, oControl.bPassword))
                        bEndOfInput = true;
                    else if (!sAnswer.empty() || oControl.bPassword)
                        oDialog.Type(oControl.iId, Utf8ToUtf16(sAnswer));
                    std::fill(sAnswer.begin(), sAnswer.end(), '\0');
                }
                sLabel.clear();
            }
            else if (oControl.sClass == u"ComboBox" && oControl.bEnabled)
            {
                Write(sLabel + "\n");
                for (std::size_t i = 0; i < oControl.vsItems.size(); ++i)
                    Write("  " + std::to_string(i + 1) + ") " + Utf16ToUtf8(oControl.vsItems[i]) +
                          "\n");
                if (!ReadLine("Choice [" + std::to_string(oControl.iSelection + 1) + "] ", sAnswer,
                              false))
                    bEndOfInput = true;
                else
                {
                    // The list is shown from 1 but Select counts from 0, so "2" selects index 1.
                    // An empty line, a word or a number too large for int fails to parse and
                    // leaves the selection alone.
                    int iChoice = 0;
                    const auto [pEnd, eError] =
                        std::from_chars(sAnswer.data(), sAnswer.data() + sAnswer.size(), iChoice);
                    if (eError == std::errc() && iChoice >= 1)
                        oDialog.Select(oControl.iId, iChoice - 1);
                }
                sLabel.clear();
            }
            else if (oControl.sClass == u"Button" && oControl.bEnabled)
            {
                const DWORD dwType = oControl.dwStyle & 0x000F;  // BS_TYPEMASK
                if (dwType == 0x0003 || dwType == 0x0009)        // check box, radio button
                {
                    // Pressing is done only to change the state. "n" unchecks a checked box, but
                    // does nothing to a checked radio button, which is left by choosing another.
                    // An empty line keeps the state.
                    if (!ReadLine(sText + (oControl.bChecked ? " [yes]" : " [no]") + " (y/n) ",
                                  sAnswer, false))
                        bEndOfInput = true;
                    else if (!sAnswer.empty() && IsYes(sAnswer) != oControl.bChecked &&
                             (dwType == 0x0003 || !oControl.bChecked))
                        oDialog.Press(oControl.iId);
                }
            }
        }
        if (!sLabel.empty() && !oDialog.IsEnded() && !bEndOfInput)
            Write(sLabel + "\n");
        if (bEndOfInput)
            break;
        if (oDialog.IsEnded())
            break;
        // Push buttons are never offered in the round; OK stands for them. When it is refused, the
        // next round asks again with the controls' current values.
        if (!oDialog.Press(IDOK))
            Write("(The entries are not complete.)\n");
    }
    // Reached with the dialog open after the end of the input or the last round.
    if (!oDialog.IsEnded())
        oDialog.Close();
    return true;
}

bool TerminalPresenter::OpenHelp(std::u16string_view sTarget)
{
    const std::string sArgument = Utf16ToUtf8(sTarget);
    char szProgram[] = "xdg-open";
    // The target is one argument of its own, so spaces and shell characters in it reach the
    // program unchanged.
    char* apszArguments[] = {szProgram, const_cast<char*>(sArgument.c_str()), nullptr};
    pid_t iChild = 0;
    if (::posix_spawnp(&iChild, szProgram, nullptr, nullptr, apszArguments, environ) != 0)
        return false;
    int iStatus = 0;
    // Waits until the program ends, which also reaps the child; the caller is blocked that long.
    while (::waitpid(iChild, &iStatus, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

}  // namespace platform
