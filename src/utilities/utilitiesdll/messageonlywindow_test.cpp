// Message-only windows: results posted from a worker thread handled on the
// owner's thread, one window per object, class names taken by another
// procedure, and the messages of creation and destruction.
#include "utilities/utilitiesdll/messageonlywindow.h"

#include "platform/modules/moduleloader.h"
#include "platform/threads/currentthread.h"
#include "platform/windows/messagewindow.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

class RecordingWindow final : public MessageOnlyWindow
{
public:
    LRESULT HandleWindowMessage(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam) override
    {
        m_vuiMessages.push_back(uiMessage);
        if (uiMessage == kMessageOnlyWindowEventMessage)
        {
            m_vwEvents.push_back(wParam);
            m_vdwThreads.push_back(platform::GetCurrentThreadId());
            return 0;
        }
        return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
    }

    std::vector<UINT> m_vuiMessages;
    std::vector<WPARAM> m_vwEvents;
    std::vector<DWORD> m_vdwThreads;
};

LRESULT OtherProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

}  // namespace

TEST(MessageOnlyWindowTest, AWorkerHandsResultsToTheOwnersThread)
{
    RecordingWindow oWindow;
    oWindow.CreateMessageWindow(CVString(u"DeviceStatusWindow"));
    ASSERT_TRUE(oWindow.IsMessageWindowActive());
    EXPECT_EQ(platform::GetParent(oWindow.GetWindowHandle()), HWND_MESSAGE);
    const HWND hWindow = oWindow.GetWindowHandle();
    std::thread(
        [hWindow]
        {
            for (WPARAM w = 1; w <= 3; ++w)
                platform::PostMessage(hWindow, kMessageOnlyWindowEventMessage, w, 0);
        })
        .join();
    MSG oMessage;
    while (platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE))
        platform::DispatchMessage(&oMessage);
    EXPECT_EQ(oWindow.m_vwEvents, (std::vector<WPARAM>{1, 2, 3}));
    for (const DWORD dwThread : oWindow.m_vdwThreads)
        EXPECT_EQ(dwThread, platform::GetCurrentThreadId());
}

TEST(MessageOnlyWindowTest, ASecondCreateKeepsTheFirstWindow)
{
    RecordingWindow oWindow;
    oWindow.CreateMessageWindow(CVString(u"FirstClass"));
    const HWND hFirst = oWindow.GetWindowHandle();
    oWindow.CreateMessageWindow(CVString(u"SecondClass"));
    EXPECT_EQ(oWindow.GetWindowHandle(), hFirst);
    EXPECT_EQ(oWindow.GetClassName().ToUtf8(), "FirstClass");
    oWindow.DestroyMessageWindow();
    EXPECT_FALSE(oWindow.IsMessageWindowActive());
    EXPECT_FALSE(platform::IsWindow(hFirst));
    EXPECT_TRUE(oWindow.GetClassName().IsEmpty());
    // The class went with the window: the name can be made again.
    oWindow.CreateMessageWindow(CVString(u"FirstClass"));
    EXPECT_TRUE(oWindow.IsMessageWindowActive());
}

TEST(MessageOnlyWindowTest, AClassNameOfAnotherProcedureGivesNoWindow)
{
    WNDCLASSEXW oClass{};
    oClass.lpfnWndProc = OtherProcedure;
    oClass.hInstance = platform::GetModuleHandleFromAddress(
        reinterpret_cast<const void*>(&MessageOnlyWindow::WindowProcedure));
    oClass.lpszClassName = u"TakenClass";
    ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    RecordingWindow oWindow;
    oWindow.CreateMessageWindow(CVString(u"TakenClass"));
    EXPECT_FALSE(oWindow.IsMessageWindowActive());
    platform::UnregisterClass(u"TakenClass", oClass.hInstance);

    // Two objects of one class share its registration.
    RecordingWindow oFirst, oSecond;
    oFirst.CreateMessageWindow(CVString(u"SharedClass"));
    oSecond.CreateMessageWindow(CVString(u"SharedClass"));
    EXPECT_TRUE(oFirst.IsMessageWindowActive());
    EXPECT_TRUE(oSecond.IsMessageWindowActive());
}

TEST(MessageOnlyWindowTest, CreationAndDestructionReachTheObject)
{
    RecordingWindow oWindow;
    oWindow.CreateMessageWindow(CVString(u"LifecycleClass"));
    ASSERT_GE(oWindow.m_vuiMessages.size(), 2u);
    EXPECT_EQ(oWindow.m_vuiMessages[0], WM_NCCREATE);
    EXPECT_EQ(oWindow.m_vuiMessages[1], WM_CREATE);
    const HWND hWindow = oWindow.GetWindowHandle();
    oWindow.DestroyMessageWindow();
    EXPECT_EQ(oWindow.m_vuiMessages.back(), WM_NCDESTROY);
    EXPECT_EQ(platform::GetProp(hWindow, u"mow"), nullptr);
}

TEST(MessageOnlyWindowTest, DestroyingTheObjectTakesTheWindowWithoutCallingTheGoneHandler)
{
    HWND hWindow = nullptr;
    {
        RecordingWindow oWindow;
        oWindow.CreateMessageWindow(CVString(u"ScopedClass"));
        hWindow = oWindow.GetWindowHandle();
        ASSERT_NE(hWindow, nullptr);
    }  // the derived part is destroyed before the base destroys the window
    EXPECT_FALSE(platform::IsWindow(hWindow));
    WNDCLASSEXW oClass{};
    EXPECT_FALSE(platform::GetClassInfoEx(
        platform::GetModuleHandleFromAddress(
            reinterpret_cast<const void*>(&MessageOnlyWindow::WindowProcedure)),
        u"ScopedClass", oClass));
}
