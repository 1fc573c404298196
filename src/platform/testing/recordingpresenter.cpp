// The recording presenter of the tests.
#include "platform/testing/recordingpresenter.h"

#include "platform/windows/dialogcontrols.h"

namespace platform
{

// Keeps a copy of each box, dialog, menu and progress state the program shows and answers from
// what the test scripted beforehand. One mutex guards the records and the scripted answers, so the
// program may show things on one thread while the test reads on another. The getters return copies
// made under that lock, which stay valid while recording goes on. An answer is taken at the moment
// of the call, so scripting it later does not alter what was already recorded.
RecordingPresenter::RecordingPresenter()
{
    IPresenter::SetForTesting(this);
}

RecordingPresenter::~RecordingPresenter()
{
    // Puts back null, not the presenter installed before, so lifetimes of two recorders should not
    // overlap.
    IPresenter::SetForTesting(nullptr);
}

int RecordingPresenter::ShowMessageBox(HWND hOwner, std::u16string_view sText,
                                       std::u16string_view sCaption, UINT uiFlags)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    // The fallback when nothing is scripted. With SetReply(1) and QueueReplies({6, 7}), four boxes
    // answer 6, 7, 1, 1.
    int iAnswer = SafeDefaultAnswer(uiFlags);
    if (!m_qiReplies.empty())
    {
        iAnswer = m_qiReplies.front();
        m_qiReplies.pop_front();
    }
    else if (m_bHasReply)
    {
        // The flag, not the value, tells that a reply was set, so a fixed reply of 0 counts too.
        iAnswer = m_iReply;
    }
    m_voBoxes.push_back(Box{hOwner, std::u16string(sText), std::u16string(sCaption), uiFlags,
                            iAnswer, GetBeepCount()});
    return iAnswer;
}

bool RecordingPresenter::DriveDialog(IDialogSession& oDialog)
{
    int iPress = 0;
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        // Copied before the press, which may change the controls or end the dialog; a dialog that
        // is not pressed is recorded as well.
        m_voDialogs.push_back(
            Dialog{oDialog.GetTemplateId(), oDialog.GetCaption(), oDialog.GetControls()});
        iPress = m_iDialogPress;
    }
    if (iPress == 0)
        return false;
    // The procedure runs outside the lock: it may show boxes of its own.
    if (!oDialog.Press(iPress) && !oDialog.IsEnded())
        oDialog.Close();
    // Also true when the press failed and the dialog was closed instead.
    return true;
}

void RecordingPresenter::SetDialogPress(int iControl)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_iDialogPress = iControl;
}

std::vector<RecordingPresenter::Dialog> RecordingPresenter::GetDialogs() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_voDialogs;
}

UINT RecordingPresenter::TrackPopupMenu(HWND hOwner, const std::vector<MenuEntry>& voEntries,
                                        int iX, int iY)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_voMenus.push_back(Menu{hOwner, voEntries, iX, iY});
    // Not checked against the entries, so a command the menu lacks is returned all the same.
    return m_uiMenuReply;
}

void RecordingPresenter::ShowActivity(HWND hWindow, std::u16string_view sTitle,
                                      std::u16string_view sMessage, int iPosition, int iRange,
                                      bool bVisible)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_voActivities.push_back(Activity{hWindow, std::u16string(sTitle), std::u16string(sMessage),
                                      iPosition, iRange, bVisible});
}

void RecordingPresenter::SetMenuReply(UINT uiCommand)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_uiMenuReply = uiCommand;
}

std::vector<RecordingPresenter::Menu> RecordingPresenter::GetMenus() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_voMenus;
}

std::vector<RecordingPresenter::Activity> RecordingPresenter::GetActivities() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_voActivities;
}

void RecordingPresenter::SetReply(int iAnswer)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_bHasReply = true;
    m_iReply = iAnswer;
}

void RecordingPresenter::QueueReplies(std::initializer_list<int> aiAnswers)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    // Appends, so replies left from an earlier call are used first.
    m_qiReplies.insert(m_qiReplies.end(), aiAnswers.begin(), aiAnswers.end());
}

std::vector<RecordingPresenter::Box> RecordingPresenter::GetBoxes() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_voBoxes;
}

std::size_t RecordingPresenter::GetBoxCount() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_voBoxes.size();
}

void RecordingPresenter::Clear()
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    // Menus, dialogs and activities stay recorded.
    m_voBoxes.clear();
}

}  // namespace platform
