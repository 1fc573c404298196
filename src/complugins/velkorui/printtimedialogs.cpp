// The print-time dialogs, their procedures and the threads they run on: the
// shared helpers and worker thread, the secure print, directory login and
// reader warning dialogs and the smart-card message. The accounting dialog is
// in printtimeaccountingdialog.cpp.
#include "complugins/velkorui/printtimedialogs.h"

#include "complugins/velkorui/printtimedialogs_internal.h"
#include "lanfax/ldapphonebook/ldapphonebook.h"
#include "platform/core/lasterror.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/moduleresources.h"
#include "platform/windows/windowservices.h"
#include "utilities/utilitiesdll/activityindicator.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/windowhelpers.h"
#include "utilities/utilitiesdll/wipetext.h"
#include "utilitiesstaticlib/dlldelayloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

namespace printtimedialogs
{

namespace internal
{
// Whether the internet is reachable comes from the device network library,
// loaded by name (`NetworkInterfaces::CanUserAccessInternet`).
platform::DelayImportLibrary g_oLinkLibrary("qdlink.dll", &g_pfnDelayLoadNotifyHook);
// The wrapper below turns an exception from this call into false, so ask through
// CanUserAccessInternet rather than calling the import directly.
platform::DelayImport<BOOL()> g_fnCanUserAccessInternet(g_oLinkLibrary,
                                                        "QdLinkCanUserAccessInternet");
// Null, the starting value, means that the real library is asked. A function stored here replaces
// that answer completely.
std::atomic<bool (*)()> g_pfnInternetCheckForTesting{nullptr};

bool CanUserAccessInternet()
{
    // The pointer is loaded once into a local, so the function that was tested is the one called,
    // even if another thread stores a new value in between.
    if (bool (*pfnCheck)() = g_pfnInternetCheckForTesting.load())
        return pfnCheck();
    try
    {
        // A BOOL may be any nonzero number, so it is compared with FALSE and not with TRUE.
        return g_fnCanUserAccessInternet() != FALSE;
    }
    catch (...)
    {
        return false;  // without the library nothing says the internet is there
    }
}

// ---------------------------------------------------------------------------
// Small helpers

/// Overwrites a text's characters before emptying it: it may be a secret.
void Wipe(CVString& sText)
{
    WipeText(sText);
}

void Wipe(std::u16string& sText)
{
    // The fill has to come before clear(), which only sets the length to zero and leaves the
    // characters in the buffer.
    std::fill(sText.begin(), sText.end(), u'\0');
    sText.clear();
}

/// The text of a control, cut to `iMaximum` characters.
CVString ItemText(HWND hDialog, int iId, int iMaximum)
{
    std::u16string sText = platform::GetDlgItemText(hDialog, iId);
    // A negative maximum means no cut. The sign is tested first because the cast would turn -1
    // into a huge size. With a maximum of 8, a text of 10 characters keeps its first 8.
    if (iMaximum >= 0 && sText.size() > static_cast<std::size_t>(iMaximum))
        sText.resize(static_cast<std::size_t>(iMaximum));
    CVString sResult(sText.c_str());
    // The result holds its own text by now, and this working copy may hold a passcode or password,
    // so it is wiped before it goes out of scope.
    Wipe(sText);
    return sResult;
}

void SetItemText(HWND hDialog, int iId, const CVString& sText)
{
    platform::SetDlgItemText(hDialog, iId, sText.GetString());
}

/// Overwrites an edit's text with zeros, then empties it.
void WipeEdit(HWND hDialog, int iId)
{
    const HWND hEdit = platform::GetDlgItem(hDialog, iId);
    if (hEdit == nullptr)
        return;
    // The filler is the digit '0', not a null character: WM_SETTEXT reads up to the first null, so
    // a string of nulls would count as empty. A text of five characters gives "00000".
    const std::u16string sZeros(platform::GetWindowText(hEdit).size(), u'0');
    platform::DefWindowProc(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sZeros.c_str()));
    platform::DefWindowProc(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
}

void EnableItem(HWND hDialog, int iId, bool bEnable)
{
    if (const HWND hControl = platform::GetDlgItem(hDialog, iId))
        platform::EnableWindow(hControl, bEnable);
}

void LimitItem(HWND hDialog, int iId, int iLimit)
{
    // The limit applies to what the user enters. Text put in by SetItemText is not cut by it,
    // which is why lengths are checked again when the dialog is accepted.
    platform::SendDlgItemMessage(hDialog, iId, platform::EM_LIMITTEXT, static_cast<WPARAM>(iLimit),
                                 0);
}

// Gives null before WM_INITDIALOG has stored the block and again after EndWith has removed it.
// Each dialog procedure must test for that before it uses the result.
DialogThreadParameters* BlockOf(HWND hDialog, const char16_t* pszProperty)
{
    return static_cast<DialogThreadParameters*>(platform::GetProp(hDialog, pszProperty));
}

void ShowWarning(HWND hOwner, const CVString& sText, const CVString& sCaption)
{
    UINT uiFlags = MB_OK | MB_ICONWARNING;
    if (TextResourceLoader::IsRightToLeftLanguage())
        uiFlags |= MB_RTLREADING;
    platform::IPresenter::Default().ShowMessageBox(hOwner, sText.GetView(), sCaption.GetView(),
                                                   uiFlags);
}

void BringToFront(HWND hDialog)
{
    platform::SetForegroundWindow(hDialog);
    // The position and size zeros are ignored because of the two flags; only the stacking order
    // changes. The dialog stays topmost afterwards, since nothing here takes that back.
    platform::SetWindowPos(hDialog, platform::HWND_TOPMOST, 0, 0, 0, 0,
                           platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    platform::BringWindowToTop(hDialog);
}

/// What every dialog procedure does the same way; true when it handled the
/// message.
bool HandleCommonMessage(HWND hDialog, UINT uiMessage, WPARAM wParam,
                         const DialogThreadParameters* poBlock, UINT uiFrontMessage)
{
    // The number of this message is passed in because the secure print and directory login dialogs
    // each post their own one to themselves.
    if (uiMessage == uiFrontMessage)
    {
        BringToFront(hDialog);
        return true;
    }
    // An id of 0 stands for no hot key. MakeBlock starts with 0, and as long as that stands
    // WM_HOTKEY goes unhandled here.
    if (uiMessage == WM_HOTKEY && poBlock != nullptr && poBlock->uiHotKeyId != 0 &&
        wParam == poBlock->uiHotKeyId)
    {
        HotKeyHandler::HandleSetForegroundHotKey(hDialog, poBlock->uiHotKeyId);
        return true;
    }
    return false;
}

void EndWith(HWND hDialog, const char16_t* pszProperty, INT_PTR iResult)
{
    // The property goes first, because EndDialog does not destroy the window at once. Messages
    // that still arrive find no block, and the procedures return FALSE instead of working on a
    // dialog that has ended.
    platform::RemoveProp(hDialog, pszProperty);
    platform::EndDialog(hDialog, iResult);
}

void LogNotShown(int iTemplateId, INT_PTR iResult)
{
    // -1 is what DialogBoxParam returns on failure, and also the value ShowDialogOfBlock starts
    // with when the activation context cannot be used. An ordinary cancel has another value and is
    // not logged.
    if (iResult == -1)
        std::fprintf(stderr,
                     "[print-time dialog] %d was not shown (error %u): counted as cancelled\n",
                     iTemplateId, static_cast<unsigned>(platform::GetLastError()));
}

// ---------------------------------------------------------------------------
// The worker thread of a dialog run

/// Runs `fnDialog` on a worker thread that first gives itself the printer's
/// texts. The caller waits: with `bPeek` in 100 ms steps, peeking (without
/// removing) at most 100 messages of its own queue after each, so that what
/// is sent to its windows is answered; else without a time-out. The thread
/// is joined before this returns, whatever happens.
void RunOnWorkerThread(HANDLE hPrinter, bool bPeek, const std::function<void()>& fnDialog)
{
    // These three live on the caller's stack and the worker uses them by reference, so this
    // function must not return while the worker can still touch them.
    std::mutex oMutex;
    std::condition_variable oEnded;
    bool bEnded = false;
    std::thread oWorker(
        [&]
        {
            try
            {
                // This runs on the worker itself and before the dialog, so the texts are set up by
                // the time fnDialog needs them. If it throws a std::exception, the dialog is
                // skipped and the caller is still woken below.
                TextResourceLoader::Initialize(hPrinter, false);
                fnDialog();
            }
            catch (const std::exception&)
            {
                // The dialog counts as cancelled: its block keeps what it had.
            }
            // The flag changes under the lock. Otherwise the caller could test it, find it false
            // and start waiting just after the notification had passed, and the wait without a
            // time-out would never end.
            const std::lock_guard oLock(oMutex);
            bEnded = true;
            oEnded.notify_all();
        });
    if (bPeek)
    {
        std::unique_lock oLock(oMutex);
        while (!bEnded)
        {
            // The wait gives up the lock while it sleeps and returns after 100 ms or as soon as
            // the worker has ended. The predicate filters out wake-ups without a cause.
            oEnded.wait_for(oLock, std::chrono::milliseconds(100), [&] { return bEnded; });
            if (bEnded)
                break;
            // PeekMessage can run window procedures of this thread, which may take long. Without
            // the unlock the worker could not set its flag during that time.
            oLock.unlock();
            MSG oMessage;
            // A peek first delivers messages sent from other threads, and that is what it is
            // called for. Posted ones stay in the queue because of PM_NOREMOVE, so one waiting
            // message is seen again at every turn; the bound of 100 keeps the loop from spinning
            // on it.
            for (int i = 0; i < 100; ++i)
            {
                if (!platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_NOREMOVE))
                    break;
            }
            oLock.lock();
        }
    }
    else
    {
        std::unique_lock oLock(oMutex);
        // No messages are handled here, so windows of the calling thread do not answer until the
        // dialog has ended.
        oEnded.wait(oLock, [&] { return bEnded; });
    }
    // Still needed once the flag is set: the worker may be inside notify_all, using the condition
    // variable that is about to be destroyed. Destroying a std::thread that was not joined would
    // also end the process.
    oWorker.join();
}

/// Shows the dialog of the block on the calling (worker) thread and sets the
/// cancelled flag for every end but OK: a dialog that could not be shown was
/// accepted by nobody.
void ShowDialogOfBlock(DialogThreadParameters& oBlock, platform::DLGPROC pfnProcedure)
{
    // Inside the activation context of the library that holds the dialog's
    // template (its manifest, resource 2); -1 when it cannot be activated.
    INT_PTR iResult = -1;
    const HANDLE hContext = CreateActivationContextFromResource(
        oBlock.hModule, reinterpret_cast<const WCHAR*>(std::uintptr_t{2}));
    ULONG_PTR ulCookie = 0;
    if (hContext != INVALID_HANDLE_VALUE && platform::ActivateActCtx(hContext, &ulCookie))
    {
        // There is no owner window, so the dialog disables no other window. The call returns only
        // after EndDialog, so the block need only outlive this call.
        iResult = platform::DialogBoxParam(oBlock.hModule, oBlock.iTemplateId, nullptr,
                                           pfnProcedure, reinterpret_cast<LPARAM>(&oBlock));
        platform::DeactivateActCtx(0, ulCookie);
    }
    // A context that was created but could not be activated has to be released as well, so this
    // stands outside the branch above.
    if (hContext != INVALID_HANDLE_VALUE)
        platform::ReleaseActCtx(hContext);
    LogNotShown(oBlock.iTemplateId, iResult);
    // IDCANCEL and the -1 of a dialog that never appeared both become cancelled here; the runners
    // do not tell them apart.
    oBlock.bCancelled = iResult != IDOK;
}

std::unique_ptr<DialogThreadParameters> MakeBlock(HANDLE hPrinter, HINSTANCE hModule,
                                                  HINSTANCE hLanguage,
                                                  const CVString& sHelpReference, void* pvRecord,
                                                  int iTemplateId)
{
    // A failed allocation of the block gives null instead of an exception, and the runners then
    // return without starting a thread.
    std::unique_ptr<DialogThreadParameters> poBlock(new (std::nothrow) DialogThreadParameters());
    if (poBlock == nullptr)
        return nullptr;
    poBlock->hPrinter = hPrinter;
    poBlock->hModule = hModule;
    poBlock->hLanguage = hLanguage;
    poBlock->sHelpReference = sHelpReference;
    // The block only points at the caller's record and does not own it. The record must outlive
    // the dialog, and its type must be the one the dialog's procedure casts back to.
    poBlock->pvRecord = pvRecord;
    // The runners that show a dialog set this to true before they start the thread, so that a
    // worker that fails early counts as cancelled.
    poBlock->bCancelled = false;
    poBlock->uiHotKeyId = 0;
    poBlock->iTemplateId = iTemplateId;
    return poBlock;
}

}  // namespace internal

using namespace internal;

namespace
{

// ---------------------------------------------------------------------------
// Secure print

SecurePrintPasscodeRecord& SecureRecordOf(DialogThreadParameters& oBlock)
{
    // Nothing checks this cast. It holds because RunSecurePrintDialogThread puts a
    // SecurePrintPasscodeRecord into the block that goes with this dialog's procedure.
    return *static_cast<SecurePrintPasscodeRecord*>(oBlock.pvRecord);
}

bool IsPasscodeConfirmationValid(HWND hDialog, const SecurePrintPasscodeRecord& oRecord)
{
    std::u16string sPasscode = platform::GetDlgItemText(hDialog, 1017);
    std::u16string sConfirmation = platform::GetDlgItemText(hDialog, 1019);
    const auto iLength = static_cast<int>(sPasscode.size());
    // With limits 4 and 8, "12345" in both edits is valid, while "123" in both is too short. An
    // empty passcode is refused even if the minimum is 0.
    const bool bValid = sPasscode == sConfirmation && !sPasscode.empty() &&
                        iLength >= oRecord.iMinimumLength && iLength <= oRecord.iMaximumLength;
    Wipe(sPasscode);
    Wipe(sConfirmation);
    return bValid;
}

void InitSecurePrint(HWND hDialog, DialogThreadParameters& oBlock)
{
    SecurePrintPasscodeRecord& oRecord = SecureRecordOf(oBlock);
    const auto Text = [&](UINT uiId) { return LoadDialogText(oBlock, uiId); };
    platform::SetWindowText(hDialog, Text(1169).GetView());
    SetItemText(hDialog, 1016, Text(83));
    SetItemText(hDialog, 1018, Text(2373));
    SetItemText(hDialog, 1020, Text(4317));
    SetItemText(hDialog, 1022, Text(113));
    SetItemText(hDialog, IDOK, Text(3705));
    SetItemText(hDialog, IDCANCEL, Text(2433));
    CVString sHint;
    // Equal limits take a hint with one number, for example 4 and 4; limits 4 and 8 take the hint
    // with both. Only the first kind has separate texts for digits and for free characters.
    if (oRecord.iMinimumLength == oRecord.iMaximumLength)
        sHint = CVString::Format(Text(oRecord.bNonNumericAllowed ? 197 : 1447).GetString(),
                                 oRecord.iMinimumLength);
    else
        sHint = CVString::Format(Text(2017).GetString(), oRecord.iMinimumLength,
                                 oRecord.iMaximumLength);
    SetItemText(hDialog, 1023, sHint);
    SetItemText(hDialog, 1024, sHint);
    for (const int iId : {1017, 1019})
    {
        LimitItem(hDialog, iId, oRecord.iMaximumLength);
        if (!oRecord.bNonNumericAllowed)
        {
            const HWND hEdit = platform::GetDlgItem(hDialog, iId);
            // The style is read and written back with one bit added, so the edit keeps the styles
            // from its template.
            platform::SetWindowLongPtr(
                hEdit, GWL_STYLE,
                platform::GetWindowLongPtr(hEdit, GWL_STYLE) | platform::ES_NUMBER);
        }
    }
    SetItemText(hDialog, 1021, oRecord.sUserName);
    // Both fallbacks are set before the edits get their text: setting a text can raise EN_CHANGE
    // as well, and the handler then already needs them. They also let the first rejected keystroke
    // return to the preset passcode.
    oRecord.sLastAcceptedText = oRecord.sPasscode;
    oBlock.sLastAcceptedConfirmation = oRecord.sPasscode;
    SetItemText(hDialog, 1017, oRecord.sPasscode);
    SetItemText(hDialog, 1019, oRecord.sPasscode);
    platform::SetFocus(platform::GetDlgItem(hDialog, 1017));
    // A preset passcode enables OK whatever its length. SecurePrintOk checks the length again, so
    // a preset one that is too short brings a warning there.
    EnableItem(hDialog, IDOK, !oRecord.sPasscode.IsEmpty());
}

// A change of one of the two edits: with free characters every character
// must be an allowed one, else the keystroke is undone.
void SecurePrintEditChanged(HWND hDialog, int iId, DialogThreadParameters& oBlock)
{
    SecurePrintPasscodeRecord& oRecord = SecureRecordOf(oBlock);
    if (oRecord.bNonNumericAllowed)
    {
        // Each edit has its own fallback, since the two texts differ while the user is typing. The
        // one for 1017 is in the record, the one for 1019 in the block.
        CVString& sLastAccepted =
            iId == 1017 ? oRecord.sLastAcceptedText : oBlock.sLastAcceptedConfirmation;
        std::u16string sText = platform::GetDlgItemText(hDialog, iId);
        // An empty text has no character to reject, so clearing an edit is accepted and becomes
        // the new fallback.
        const bool bRejected =
            std::any_of(sText.begin(), sText.end(),
                        [&](char16_t ch) { return oRecord.sAllowedCharacters.Find(ch) < 0; });
        if (bRejected)
        {
            platform::Beep(1000, 200);
            DWORD dwCaret = 0;
            // The caret must be read before the text is replaced, because setting a new text moves
            // it to the start.
            platform::SendDlgItemMessage(hDialog, iId, platform::EM_GETSEL,
                                         reinterpret_cast<WPARAM>(&dwCaret), 0);
            SetItemText(hDialog, iId, sLastAccepted);
            // The caret stands behind the character just typed, so it goes back by one. Typing a
            // forbidden "#" after "12" gives "12#" with the caret at 3; the text returns to "12"
            // and the caret to 2. At 0 it stays at 0.
            const auto iCaret = static_cast<LPARAM>(dwCaret > 0 ? dwCaret - 1 : 0);
            platform::SendDlgItemMessage(hDialog, iId, platform::EM_SETSEL,
                                         static_cast<WPARAM>(iCaret), iCaret);
        }
        else
        {
            sLastAccepted = CVString(sText.c_str());
        }
        Wipe(sText);
    }
    // This comes after a possible restore and reads the edits anew, so OK follows what is on the
    // screen and not the rejected text.
    EnableItem(hDialog, IDOK, IsPasscodeConfirmationValid(hDialog, oRecord));
}

void SecurePrintOk(HWND hDialog, DialogThreadParameters& oBlock)
{
    SecurePrintPasscodeRecord& oRecord = SecureRecordOf(oBlock);
    Wipe(oRecord.sPasscode);
    // The passcode comes from the confirmation edit. After a change OK is enabled only while both
    // edits match, so one of them is enough.
    oRecord.sPasscode = ItemText(hDialog, 1019, oRecord.iMaximumLength);
    const int iLength = oRecord.sPasscode.GetLength();
    // If the length is out of range, the warning below is shown and the dialog stays open, as
    // EndWith is not reached.
    if (iLength >= oRecord.iMinimumLength && iLength <= oRecord.iMaximumLength)
    {
        EndWith(hDialog, kSecurePrintProperty, IDOK);
        return;
    }
    const CVString sTitle = LoadDialogText(oBlock, 1169);
    const CVString sText =
        oRecord.iMinimumLength == oRecord.iMaximumLength
            ? CVString::Format(LoadDialogText(oBlock, 2983).GetString(), oRecord.iMinimumLength,
                               sTitle)
            : CVString::Format(LoadDialogText(oBlock, 2899).GetString(), oRecord.iMinimumLength,
                               oRecord.iMaximumLength, sTitle);
    ShowWarning(hDialog, sText, LoadDialogText(oBlock, 2412));
}

void SecurePrintCancel(HWND hDialog, DialogThreadParameters& oBlock)
{
    const SecurePrintPasscodeRecord& oRecord = SecureRecordOf(oBlock);
    ShowWarning(hDialog, LoadDialogText(oBlock, oRecord.bReprompt ? 1758 : 1349),
                LoadDialogText(oBlock, oRecord.bReprompt ? 1802 : 1169));
    // The passcode is left in the record here. RunSecurePrintDialogThread wipes it when it sees
    // that the dialog was cancelled.
    EndWith(hDialog, kSecurePrintProperty, IDCANCEL);
}

// ---------------------------------------------------------------------------
// Directory login

LdapLoginCredentials& LdapRecordOf(DialogThreadParameters& oBlock)
{
    return *static_cast<LdapLoginCredentials*>(oBlock.pvRecord);
}

bool IsLdapLoginComplete(HWND hDialog, const LdapLoginCredentials& oRecord)
{
    if (platform::GetDlgItemText(hDialog, 1021).empty())
        return false;
    // The user name in 1021 is needed in each case, the password in 1017 only if the record asks
    // for one.
    return !oRecord.bPasswordRequired || !platform::GetDlgItemText(hDialog, 1017).empty();
}

}  // namespace

void SetInternetAccessCheckForTesting(bool (*pfnCheck)())
{
    // Storing null brings the real library back.
    g_pfnInternetCheckForTesting.store(pfnCheck);
}

CVString LoadDialogText(const DialogThreadParameters& oBlock, UINT uiId)
{
    // A missing language library and an unknown id both end in an empty text, so callers get no
    // error to handle.
    const std::optional<std::u16string_view> sText =
        oBlock.hLanguage == nullptr ? std::nullopt
                                    : platform::FindStringResource(oBlock.hLanguage, uiId);
    if (!sText.has_value())
        return CVString();
    // A string view need not end with a null character, so the cut part is copied into a string
    // before c_str() is used.
    return CVString(std::u16string(sText->substr(0, kMaximumTextLength)).c_str());
}

// ---------------------------------------------------------------------------
// Dialog procedures

INT_PTR SecurePrintDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
    {
        auto* poBlock = reinterpret_cast<DialogThreadParameters*>(lParam);
        // Only WM_INITDIALOG carries the block in lParam. Later messages find it through this
        // property, so it must be set before InitSecurePrint, whose changes to the edits can
        // already call this procedure again.
        platform::SetProp(hDialog, kSecurePrintProperty, poBlock);
        InitSecurePrint(hDialog, *poBlock);
        // Posted, not done at once, because the dialog is not yet visible during WM_INITDIALOG. It
        // is handled when the dialog's message loop runs.
        platform::PostMessage(hDialog, kBringToFrontMessage, 0, 0);
        return FALSE;  // the focus is set
    }
    DialogThreadParameters* poBlock = BlockOf(hDialog, kSecurePrintProperty);
    if (poBlock == nullptr)
        return FALSE;
    if (HandleCommonMessage(hDialog, uiMessage, wParam, poBlock, kBringToFrontMessage))
        return TRUE;
    if (uiMessage != WM_COMMAND)
        return FALSE;
    const int iId = LoWord(wParam);
    const WORD uiCode = HiWord(wParam);
    if ((iId == 1017 || iId == 1019) && uiCode == platform::EN_CHANGE)
        SecurePrintEditChanged(hDialog, iId, *poBlock);
    else if (iId == IDOK)
        SecurePrintOk(hDialog, *poBlock);
    else if (iId == IDCANCEL)
        SecurePrintCancel(hDialog, *poBlock);
    else
        return FALSE;
    return TRUE;
}

INT_PTR LdapLoginDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
    {
        auto* poBlock = reinterpret_cast<DialogThreadParameters*>(lParam);
        platform::SetProp(hDialog, kLdapProperty, poBlock);
        const LdapLoginCredentials& oRecord = LdapRecordOf(*poBlock);
        platform::SetWindowText(hDialog, LoadDialogText(*poBlock, 4539).GetView());
        SetItemText(hDialog, 1020, LoadDialogText(*poBlock, 1416));
        SetItemText(hDialog, 1016, LoadDialogText(*poBlock, 4538));
        SetItemText(hDialog, IDOK, LoadDialogText(*poBlock, 3705));
        LimitItem(hDialog, 1021, 257);
        LimitItem(hDialog, 1017, 257);
        SetItemText(hDialog, 1021, oRecord.sEmailAddress);
        // With a known user name the focus goes straight to the password. Since the focus is set
        // here, the branch returns FALSE so that Windows does not move it.
        platform::SetFocus(
            platform::GetDlgItem(hDialog, oRecord.sEmailAddress.IsEmpty() ? 1021 : 1017));
        EnableItem(hDialog, IDOK, IsLdapLoginComplete(hDialog, oRecord));
        platform::PostMessage(hDialog, kLdapBringToFrontMessage, 0, 0);
        return FALSE;
    }
    DialogThreadParameters* poBlock = BlockOf(hDialog, kLdapProperty);
    if (poBlock == nullptr)
        return FALSE;
    if (HandleCommonMessage(hDialog, uiMessage, wParam, poBlock, kLdapBringToFrontMessage))
        return TRUE;
    if (uiMessage != WM_COMMAND)
        return FALSE;
    LdapLoginCredentials& oRecord = LdapRecordOf(*poBlock);
    const int iId = LoWord(wParam);
    const WORD uiCode = HiWord(wParam);
    if ((iId == 1021 || iId == 1017) && uiCode == platform::EN_CHANGE)
    {
        EnableItem(hDialog, IDOK, IsLdapLoginComplete(hDialog, oRecord));
        return TRUE;
    }
    if (iId == IDOK)
    {
        // Authentication reads both values from the record, not from the edits, so they are stored
        // first. After a failed try the user name stays in the record.
        oRecord.sEmailAddress = ItemText(hDialog, 1021, kMaximumTextLength);
        Wipe(oRecord.sPassword);
        oRecord.sPassword = ItemText(hDialog, 1017, kMaximumTextLength);
        // False comes back only in mode 1. In other modes the dialog closes with OK even after a
        // failed authentication, and the result is kept in the block for the runner.
        if (!AuthenticateLdapUserWithProgress(hDialog, *poBlock))
            return TRUE;  // stays open for another try
        WipeEdit(hDialog, 1017);
        EndWith(hDialog, kLdapProperty, IDOK);
        return TRUE;
    }
    if (iId == IDCANCEL)
    {
        ShowWarning(hDialog, LoadDialogText(*poBlock, 4542), LoadDialogText(*poBlock, 4539));
        WipeEdit(hDialog, 1017);
        EndWith(hDialog, kLdapProperty, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR ReaderWarningDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
    {
        auto* poBlock = reinterpret_cast<DialogThreadParameters*>(lParam);
        platform::SetProp(hDialog, kReaderProperty, poBlock);
        auto& oResult = *static_cast<ReaderWarningResult*>(poBlock->pvRecord);
        const CVString& sVersion = oResult.sApplicationVersion;
        // Only the part before the first dot is shown: "11.0.3" gives "11", and a version without
        // a dot is used whole.
        const int iDot = sVersion.Find(u'.');
        const CVString sMajor = iDot < 0 ? sVersion : sVersion.Left(iDot);
        const auto Text = [&](UINT uiId) { return LoadDialogText(*poBlock, uiId); };
        platform::SetWindowText(hDialog, Text(1689).GetView());
        // The three texts are joined first and formatted once, so together they may use no more
        // than the three arguments given below.
        const CVString sFormat = Text(4569) + u"\r\n\r\n" + Text(4571) + u"\r\n\r\n" + Text(4570);
        SetItemText(hDialog, 2000, CVString::Format(sFormat.GetString(), sMajor, sMajor, sMajor));
        SetItemText(hDialog, 2007, CVString::Format(Text(4568).GetString(), sMajor));
        SetItemText(hDialog, 2005, CVString::Format(Text(4573).GetString(), sMajor));
        SetItemText(hDialog, 2004, Text(378));
        SetItemText(hDialog, 2006, Text(3371));
        SetItemText(hDialog, IDOK, Text(3705));
        // The range includes both ends and so also covers 2006, which is a choice of its own and
        // is read separately on OK.
        platform::CheckRadioButton(hDialog, 2004, 2007, 2007);
        platform::CheckDlgButton(hDialog, 2006, platform::BST_UNCHECKED);
        // Cleared at the start, so a cancel leaves zeros and not what the caller had in it.
        oResult.abResult = {0, 0};
        return TRUE;
    }
    DialogThreadParameters* poBlock = BlockOf(hDialog, kReaderProperty);
    if (poBlock == nullptr || uiMessage != WM_COMMAND)
        return FALSE;
    const int iId = LoWord(wParam);
    if (iId == IDOK)
    {
        auto& oResult = *static_cast<ReaderWarningResult*>(poBlock->pvRecord);
        // The first entry tells whether 2007 is selected, the second whether 2006 is ticked.
        // Pressing OK without touching anything gives {1, 0}.
        oResult.abResult[0] =
            platform::IsDlgButtonChecked(hDialog, 2007) == platform::BST_CHECKED ? 1 : 0;
        oResult.abResult[1] =
            platform::IsDlgButtonChecked(hDialog, 2006) == platform::BST_CHECKED ? 1 : 0;
        EndWith(hDialog, kReaderProperty, IDOK);
        return TRUE;
    }
    if (iId == IDCANCEL)
    {
        EndWith(hDialog, kReaderProperty, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Runners

bool AuthenticateLdapUserWithProgress(HWND hOwner, DialogThreadParameters& oBlock)
{
    LdapLoginCredentials& oRecord = LdapRecordOf(oBlock);
    CActivityIndicator oIndicator(hOwner, kActivityOptionForeground);
    oIndicator.StartActivity(LoadDialogText(oBlock, 4539),
                             LoadDialogText(oBlock, oRecord.iAuthenticationMode == 1 ? 4543 : 4557),
                             100, 200);
    // Without a phonebook the login counts as failed and no call is made.
    const bool bAuthenticated =
        oRecord.poPhonebook != nullptr &&
        oRecord.poPhonebook->LDAPAuthentication(oRecord.sEmailAddress, oRecord.sPassword,
                                                oRecord.iAuthenticationMode);
    // The return value only says whether the dialog may close. The real outcome is kept here, and
    // RunLdapLoginDialogThread checks it.
    oBlock.bAuthenticated = bAuthenticated;
    // Stopped before the warning, so the progress display is not left running while the message
    // box waits for the user.
    oIndicator.StopActivity();
    if (oRecord.iAuthenticationMode == 1 && !bAuthenticated)
    {
        ShowWarning(hOwner, LoadDialogText(oBlock, 4554), LoadDialogText(oBlock, 4539));
        return false;
    }
    return true;
}

bool RunSecurePrintDialogThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                                const CVString& sHelpReference, SecurePrintPasscodeRecord& oRecord)
{
    std::unique_ptr<DialogThreadParameters> poBlock =
        MakeBlock(hPrinter, hModule, hLanguage, sHelpReference, &oRecord, kSecurePrintTemplate);
    if (poBlock == nullptr)
        return false;
    poBlock->bCancelled = true;  // until the dialog says otherwise
    // The caller peeks while it waits, unlike in the directory login, so its windows can still
    // answer messages sent to them.
    RunOnWorkerThread(hPrinter, true,
                      [&] { ShowDialogOfBlock(*poBlock, &SecurePrintDialogHandler); });
    const bool bCancelled = poBlock->bCancelled;
    // These fallback copies hold passcode text too and are of no use after the dialog, so they are
    // wiped for OK and cancel alike.
    Wipe(poBlock->sLastAcceptedConfirmation);
    Wipe(oRecord.sLastAcceptedText);
    if (bCancelled)
    {
        // This also removes a passcode that the caller had preset. After OK it stays in the
        // record, as it is the result.
        Wipe(oRecord.sPasscode);
        return false;
    }
    return true;
}

bool RunLdapLoginDialogThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                              const CVString& sHelpReference, LdapLoginCredentials& oRecord)
{
    std::unique_ptr<DialogThreadParameters> poBlock =
        MakeBlock(hPrinter, hModule, hLanguage, sHelpReference, &oRecord, kLdapLoginTemplate);
    if (poBlock == nullptr)
        return false;
    poBlock->bCancelled = true;
    RunOnWorkerThread(hPrinter, false,
                      [&] { ShowDialogOfBlock(*poBlock, &LdapLoginDialogHandler); });
    // Accepted means authenticated: the dialog ends with OK only then.
    if (poBlock->bCancelled || !poBlock->bAuthenticated)
    {
        // Also reached when the dialog ended with OK: in modes other than 1 it closes after a
        // failed authentication, and then only bAuthenticated tells.
        Wipe(oRecord.sPassword);
        return false;
    }
    return true;
}

void ShowSmartCardMessageThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                                UINT uiCaptionId, UINT uiTextId)
{
    // No dialog template is shown here, hence the template id 0 and no record. The block only
    // carries the language library for LoadDialogText.
    std::unique_ptr<DialogThreadParameters> poBlock =
        MakeBlock(hPrinter, hModule, hLanguage, CVString(), nullptr, 0);
    if (poBlock == nullptr)
        return;
    RunOnWorkerThread(
        hPrinter, false,
        [&]
        {
            CVString sCaption = LoadDialogText(*poBlock, uiCaptionId).Left(128);
            // Stays in use, empty, if the resource is not found. If it is found, the lookup below
            // replaces it with up to 511 characters.
            CVString sText = LoadDialogText(*poBlock, uiTextId);
            // The text may be longer than one resource line allows.
            if (const auto sFull = hLanguage == nullptr
                                       ? std::nullopt
                                       : platform::FindStringResource(hLanguage, uiTextId))
                sText = CVString(std::u16string(sFull->substr(0, 511)).c_str());
            ShowWarning(nullptr, sText, sCaption);
        });
}

INT_PTR RunReaderWarningDialog(HINSTANCE hModule, HINSTANCE hLanguage, ReaderWarningResult& oResult)
{
    // This dialog runs on the calling thread without a worker, so the block can live on the stack:
    // DialogBoxParam returns only after the dialog has ended.
    DialogThreadParameters oBlock;
    oBlock.hModule = hModule;
    oBlock.hLanguage = hLanguage;
    oBlock.pvRecord = &oResult;
    oBlock.iTemplateId = kReaderWarningTemplate;
    const INT_PTR iResult =
        platform::DialogBoxParam(hModule, kReaderWarningTemplate, nullptr,
                                 &ReaderWarningDialogHandler, reinterpret_cast<LPARAM>(&oBlock));
    LogNotShown(kReaderWarningTemplate, iResult);
    // Covers a dialog that could not be shown as well: its WM_INITDIALOG never cleared the result,
    // so old values would otherwise remain.
    if (iResult != IDOK)
        oResult.abResult = {0, 0};
    return iResult;
}

}  // namespace printtimedialogs
