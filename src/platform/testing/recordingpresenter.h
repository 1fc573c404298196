// A presenter for tests: records every message box that the system shows and
// answers what the test scripted.
#pragma once

#include "platform/exports.h"
#include "platform/presenter/ipresenter.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

/// Installs itself as the process's presenter for its lifetime and restores the
/// headless default when destroyed. Answers, in this order of preference: the
/// queued replies one by one, the fixed reply, the safe default of the box.
/// Safe to call from any thread.
class QDPLATFORM_API RecordingPresenter final : public IPresenter
{
public:
    /// One box as it was asked for, with the answer given.
    struct Box
    {
        HWND hOwner;
        std::u16string sText;
        std::u16string sCaption;
        UINT uiFlags;
        int iAnswer;
        std::uint64_t uiBeepsBefore;  ///< the process's beeps when the box came
    };
    /// One dialog as it was shown on arrival.
    struct Dialog
    {
        int iTemplateId;
        std::u16string sCaption;
        std::vector<IDialogSession::Control> voControls;
    };

    RecordingPresenter();
    ~RecordingPresenter() override;
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    int ShowMessageBox(HWND hOwner, std::u16string_view sText, std::u16string_view sCaption,
                       UINT uiFlags) override;

    UINT TrackPopupMenu(HWND hOwner, const std::vector<MenuEntry>& voEntries, int iX,
                        int iY) override;
    void ShowActivity(HWND hWindow, std::u16string_view sTitle, std::u16string_view sMessage,
                      int iPosition, int iRange, bool bVisible) override;
    /// Records the dialog; with a button set (`SetDialogPress`) presses it,
    /// else shows nothing (the dialog ends as cancelled), as before.
    bool DriveDialog(IDialogSession& oDialog) override;
    /// A test's presenter stands for a person who answers boxes.
    bool CanAskUser() const override { return true; }

    /// Every later dialog is shown and its control `iControl` pressed; 0
    /// shows none.
    void SetDialogPress(int iControl);
    std::vector<Dialog> GetDialogs() const;

    /// One menu as it was shown.
    struct Menu
    {
        HWND hOwner;
        std::vector<MenuEntry> voEntries;
        int iX;
        int iY;
    };
    /// One state of a progress window.
    struct Activity
    {
        HWND hWindow;
        std::u16string sTitle;
        std::u16string sMessage;
        int iPosition;
        int iRange;
        bool bVisible;
    };
    /// Every later menu answers `uiCommand` (0: cancelled, the default).
    void SetMenuReply(UINT uiCommand);
    std::vector<Menu> GetMenus() const;
    std::vector<Activity> GetActivities() const;

    /// Every later box, once the queue is empty, answers `iAnswer`.
    void SetReply(int iAnswer);
    /// The next boxes answer these, in order.
    void QueueReplies(std::initializer_list<int> aiAnswers);

    /// The boxes shown so far, oldest first.
    std::vector<Box> GetBoxes() const;
    std::size_t GetBoxCount() const;
    /// Forgets the boxes (the replies stay).
    void Clear();

private:
    mutable std::mutex m_oMutex;
    std::vector<Box> m_voBoxes;
    std::vector<Menu> m_voMenus;
    std::vector<Activity> m_voActivities;
    std::vector<Dialog> m_voDialogs;
    int m_iDialogPress = 0;
    UINT m_uiMenuReply = 0;
    std::deque<int> m_qiReplies;
    bool m_bHasReply = false;
    int m_iReply = 0;
};

}  // namespace platform
