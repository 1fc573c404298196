// The print-time dialogs, their procedures and the threads they run on.
#include "complugins/velkorui/printtimedialogs.h"

#include "lanfax/ldapphonebook/ldapphonebook.h"
#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/modules/delayload.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/moduleresources.h"
#include "utilities/utilitiesdll/activityindicator.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/windowhelpers.h"
#include "utilities/utilitiesdll/wipetext.h"
#include "utilitiesstaticlib/dlldelayloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

namespace
{

constexpr const char16_t* kSecurePrintProperty = u"VLK_ADVSECPRT_UI_THREAD_DATA";
constexpr const char16_t* kLdapProperty = u"VLK_LDAPPRT_UI_THREAD_DATA";
constexpr const char16_t* kAccountingProperty = u"VLK_ACCT_UI_THREAD_DATA";
constexpr const char16_t* kReaderProperty = u"VLK_ACROBAT_READER_UI_THREAD_DATA";
constexpr const char16_t* kSubclassProperty = u"SubClassWin";

constexpr int kMaximumTextLength = 256;

// The accounting systems (value ids of feature 239) and options.
constexpr int kStandardSystem = 7621;
constexpr int kFdiInstalled = 7643;
constexpr int kSaveIds1 = 7650;
constexpr int kSaveIds2 = 7651;
constexpr int kMaskUserId = 7660;
constexpr int kMaskAccountId = 7670;
constexpr int kMaskBillingId = 10325;
constexpr int kNetworkBilling = 7629;

// Whether the internet is reachable comes from the device network library,
// loaded by name (`NetworkInterfaces::CanUserAccessInternet`).
platform::DelayImportLibrary g_oLinkLibrary("qdlink.dll", &g_pfnDelayLoadNotifyHook);
platform::DelayImport<BOOL()> g_fnCanUserAccessInternet(g_oLinkLibrary,
                                                        "QdLinkCanUserAccessInternet");
std::atomic<bool (*)()> g_pfnInternetCheckForTesting{nullptr};

bool CanUserAccessInternet()
{
    if (bool (*pfnCheck)() = g_pfnInternetCheckForTesting.load())
        return pfnCheck();
    try
    {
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
    std::fill(sText.begin(), sText.end(), u'\0');
    sText.clear();
}

/// The text of a control, cut to `iMaximum` characters.
CVString ItemText(HWND hDialog, int iId, int iMaximum)
{
    std::u16string sText = platform::GetDlgItemText(hDialog, iId);
    if (iMaximum >= 0 && sText.size() > static_cast<std::size_t>(iMaximum))
        sText.resize(static_cast<std::size_t>(iMaximum));
    CVString sResult(sText.c_str());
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
    platform::SendDlgItemMessage(hDialog, iId, platform::EM_LIMITTEXT, static_cast<WPARAM>(iLimit),
                                 0);
}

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
    platform::SetWindowPos(hDialog, platform::HWND_TOPMOST, 0, 0, 0, 0,
                           platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    platform::BringWindowToTop(hDialog);
}

/// What every dialog procedure does the same way; true when it handled the
/// message.
bool HandleCommonMessage(HWND hDialog, UINT uiMessage, WPARAM wParam,
                         const DialogThreadParameters* poBlock, UINT uiFrontMessage)
{
    if (uiMessage == uiFrontMessage)
    {
        BringToFront(hDialog);
        return true;
    }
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
    platform::RemoveProp(hDialog, pszProperty);
    platform::EndDialog(hDialog, iResult);
}

void LogNotShown(int iTemplateId, INT_PTR iResult)
{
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
    std::mutex oMutex;
    std::condition_variable oEnded;
    bool bEnded = false;
    std::thread oWorker(
        [&]
        {
            try
            {
                TextResourceLoader::Initialize(hPrinter, false);
                fnDialog();
            }
            catch (const std::exception&)
            {
                // The dialog counts as cancelled: its block keeps what it had.
            }
            const std::lock_guard oLock(oMutex);
            bEnded = true;
            oEnded.notify_all();
        });
    if (bPeek)
    {
        std::unique_lock oLock(oMutex);
        while (!bEnded)
        {
            oEnded.wait_for(oLock, std::chrono::milliseconds(100), [&] { return bEnded; });
            if (bEnded)
                break;
            oLock.unlock();
            MSG oMessage;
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
        oEnded.wait(oLock, [&] { return bEnded; });
    }
    oWorker.join();
}

/// Shows the dialog of the block on the calling (worker) thread and sets the
/// cancelled flag for every end but OK: a dialog that could not be shown was
/// accepted by nobody.
void ShowDialogOfBlock(DialogThreadParameters& oBlock, platform::DLGPROC pfnProcedure)
{
    const INT_PTR iResult =
        platform::DialogBoxParam(oBlock.hModule, oBlock.iTemplateId, nullptr, pfnProcedure,
                                 reinterpret_cast<LPARAM>(&oBlock));
    LogNotShown(oBlock.iTemplateId, iResult);
    oBlock.bCancelled = iResult != IDOK;
}

std::unique_ptr<DialogThreadParameters> MakeBlock(HANDLE hPrinter, HINSTANCE hModule,
                                                  HINSTANCE hLanguage,
                                                  const CVString& sHelpReference, void* pvRecord,
                                                  int iTemplateId)
{
    std::unique_ptr<DialogThreadParameters> poBlock(new (std::nothrow) DialogThreadParameters());
    if (poBlock == nullptr)
        return nullptr;
    poBlock->hPrinter = hPrinter;
    poBlock->hModule = hModule;
    poBlock->hLanguage = hLanguage;
    poBlock->sHelpReference = sHelpReference;
    poBlock->pvRecord = pvRecord;
    poBlock->bCancelled = false;
    poBlock->uiHotKeyId = 0;
    poBlock->iTemplateId = iTemplateId;
    return poBlock;
}

// ---------------------------------------------------------------------------
// Secure print

SecurePrintPasscodeRecord& SecureRecordOf(DialogThreadParameters& oBlock)
{
    return *static_cast<SecurePrintPasscodeRecord*>(oBlock.pvRecord);
}

bool IsPasscodeConfirmationValid(HWND hDialog, const SecurePrintPasscodeRecord& oRecord)
{
    std::u16string sPasscode = platform::GetDlgItemText(hDialog, 1017);
    std::u16string sConfirmation = platform::GetDlgItemText(hDialog, 1019);
    const auto iLength = static_cast<int>(sPasscode.size());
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
            platform::SetWindowLongPtr(
                hEdit, GWL_STYLE,
                platform::GetWindowLongPtr(hEdit, GWL_STYLE) | platform::ES_NUMBER);
        }
    }
    SetItemText(hDialog, 1021, oRecord.sUserName);
    oRecord.sLastAcceptedText = oRecord.sPasscode;
    oBlock.sLastAcceptedConfirmation = oRecord.sPasscode;
    SetItemText(hDialog, 1017, oRecord.sPasscode);
    SetItemText(hDialog, 1019, oRecord.sPasscode);
    platform::SetFocus(platform::GetDlgItem(hDialog, 1017));
    EnableItem(hDialog, IDOK, !oRecord.sPasscode.IsEmpty());
}

// A change of one of the two edits: with free characters every character
// must be an allowed one, else the keystroke is undone.
void SecurePrintEditChanged(HWND hDialog, int iId, DialogThreadParameters& oBlock)
{
    SecurePrintPasscodeRecord& oRecord = SecureRecordOf(oBlock);
    if (oRecord.bNonNumericAllowed)
    {
        CVString& sLastAccepted =
            iId == 1017 ? oRecord.sLastAcceptedText : oBlock.sLastAcceptedConfirmation;
        std::u16string sText = platform::GetDlgItemText(hDialog, iId);
        const bool bRejected =
            std::any_of(sText.begin(), sText.end(),
                        [&](char16_t ch) { return oRecord.sAllowedCharacters.Find(ch) < 0; });
        if (bRejected)
        {
            platform::Beep(1000, 200);
            DWORD dwCaret = 0;
            platform::SendDlgItemMessage(hDialog, iId, platform::EM_GETSEL,
                                         reinterpret_cast<WPARAM>(&dwCaret), 0);
            SetItemText(hDialog, iId, sLastAccepted);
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
    EnableItem(hDialog, IDOK, IsPasscodeConfirmationValid(hDialog, oRecord));
}

void SecurePrintOk(HWND hDialog, DialogThreadParameters& oBlock)
{
    SecurePrintPasscodeRecord& oRecord = SecureRecordOf(oBlock);
    Wipe(oRecord.sPasscode);
    oRecord.sPasscode = ItemText(hDialog, 1019, oRecord.iMaximumLength);
    const int iLength = oRecord.sPasscode.GetLength();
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
    return !oRecord.bPasswordRequired || !platform::GetDlgItemText(hDialog, 1017).empty();
}

// ---------------------------------------------------------------------------
// Accounting

AccountingDialogData& AccountingRecordOf(DialogThreadParameters& oBlock)
{
    return *static_cast<AccountingDialogData*>(oBlock.pvRecord);
}

bool IsBlank(const std::u16string& sText)
{
    return std::all_of(sText.begin(), sText.end(), [](char16_t ch) { return ch == u' '; });
}

bool IsFirstAccountTypeChosen(HWND hDialog)
{
    return platform::SendDlgItemMessage(hDialog, 1002, platform::CB_GETCURSEL, 0, 0) == 0;
}

/// The pixels of a dialog-unit offset in the dialog.
SIZE ScaleDialogOffset(HWND hDialog, int cx, int cy)
{
    RECT oRect{0, 0, 200, 200};
    platform::MapDialogRect(hDialog, oRect);
    const double dHorizontal = (oRect.right / 200.0) / 1.5;
    const double dVertical = (oRect.bottom / 200.0) / 1.62;
    return SIZE{static_cast<LONG>(cx * dHorizontal), static_cast<LONG>(cy * dVertical)};
}

void MoveUp(HWND hDialog, int iId, LONG iPixels)
{
    const HWND hControl = platform::GetDlgItem(hDialog, iId);
    RECT oRect{};
    if (hControl == nullptr || !platform::GetWindowRect(hControl, &oRect))
        return;
    platform::SetWindowPos(hControl, nullptr, oRect.left, oRect.top - iPixels, 0, 0,
                           platform::SWP_NOSIZE);
}

/// The limits of the ids of templates 1 and 7.
void SetIdLimits(HWND hDialog, const AccountingDialogData& oRecord)
{
    if (oRecord.iAccountingSystem == kStandardSystem)
    {
        LimitItem(hDialog, 1001, oRecord.bLongIds ? 32 : 12);
        const LRESULT iType =
            platform::SendDlgItemMessage(hDialog, 1002, platform::CB_GETCURSEL, 0, 0);
        LimitItem(hDialog, 1005, oRecord.bLongIds ? 32 : (iType == 2 ? 3 : 5));
    }
    else
    {
        LimitItem(hDialog, 1001, oRecord.bLongIds ? 64 : 32);
        LimitItem(hDialog, 1005, oRecord.bLongIds ? 64 : 32);
    }
}

int IdLimitOf(HWND hDialog, int iId)
{
    return static_cast<int>(
        platform::SendDlgItemMessage(hDialog, iId, platform::EM_GETLIMITTEXT, 0, 0));
}

/// Whether the fields are complete enough for OK.
bool IsAccountingInputComplete(HWND hDialog, const DialogThreadParameters& oBlock)
{
    const auto& oRecord = *static_cast<const AccountingDialogData*>(oBlock.pvRecord);
    const auto Text = [&](int iId) { return platform::GetDlgItemText(hDialog, iId); };
    const auto Filled = [&](int iId) { return !IsBlank(Text(iId)); };
    const int iTemplate = oBlock.iTemplateId;
    if (iTemplate == 1 || iTemplate == 7)
    {
        if (iTemplate == 7 && platform::IsDlgButtonChecked(hDialog, 1013) == platform::BST_CHECKED)
            return true;
        if (!Filled(1001))
            return false;
        const bool bAccountNeeded =
            !(oRecord.iAccountingSystem == kStandardSystem && IsFirstAccountTypeChosen(hDialog));
        return !bAccountNeeded || Filled(1005);
    }
    if (const AccountingFieldRow* poRow = FindAccountingFieldRow(oRecord.iAccountingSystem))
    {
        for (int iColumn = 0; iColumn < kFieldColumns; ++iColumn)
        {
            const int iId = ControlOfColumn(iColumn);
            if (platform::GetDlgItem(hDialog, iId) == nullptr)
                continue;
            const std::u16string sText = Text(iId);
            const FieldUse eUse = poRow->aeUse[static_cast<std::size_t>(iColumn)];
            if (eUse == FieldUse::Required && IsBlank(sText))
                return false;
            if (eUse == FieldUse::Optional && !sText.empty() && IsBlank(sText))
                return false;
        }
        return true;
    }
    switch (oRecord.iAccountingSystem)
    {
        case 7623:
            return Filled(1001);
        case 7624:
            return Filled(1005);
        case 7625:
            return Filled(1010);
        case 7626:
            return Filled(1001) && Filled(1005);
        case 7627:
            return Filled(1001) && Filled(1005) && Filled(1010);
        default:
            return Filled(1001);
    }
}

void UpdateAccountingOk(HWND hDialog, const DialogThreadParameters& oBlock)
{
    EnableItem(hDialog, IDOK, IsAccountingInputComplete(hDialog, oBlock));
}

/// A non-empty id enables its passcode; an empty one clears and disables it.
void UpdatePasscodeOfId(HWND hDialog, int iIdControl, int iPasscodeControl, bool bAllowed)
{
    if (platform::GetDlgItem(hDialog, iPasscodeControl) == nullptr)
        return;
    const bool bHasId = !platform::GetDlgItemText(hDialog, iIdControl).empty();
    if (!bHasId && !platform::GetDlgItemText(hDialog, iPasscodeControl).empty())
        WipeEdit(hDialog, iPasscodeControl);
    EnableItem(hDialog, iPasscodeControl, bHasId && bAllowed);
}

void ApplyFieldTable(HWND hDialog, const AccountingFieldRow& oRow)
{
    for (int iColumn = 0; iColumn < kFieldColumns; ++iColumn)
    {
        if (oRow.aeUse[static_cast<std::size_t>(iColumn)] != FieldUse::NotUsed)
            continue;
        const int iId = ControlOfColumn(iColumn);
        if (platform::GetDlgItem(hDialog, iId) == nullptr)
            continue;
        WipeEdit(hDialog, iId);
        EnableItem(hDialog, iId, false);
    }
}

/// The filter of an id edit, by the controller kind.
WNDPROC IdFilterOf(const AccountingDialogData& oRecord, int iId)
{
    switch (oRecord.iControllerKind)
    {
        case 1:
            return (iId == 1001 || iId == 1005) ? &AlphanumericEditProc : nullptr;
        case 2:
            if (iId == 1001 || iId == 1010)
                return &PrintableLatin1EditProc;
            if (iId == 1005)
                return &PrintableAsciiEditProc;
            if (iId == 1008 || iId == 1012)
                return &NoPasteEditProc;
            return nullptr;
        case 3:
            return (iId == 1001 || iId == 1005) ? &ExtendedCharsEditProc : nullptr;
        default:
            if (iId == 1001 || iId == 1005)
                return oRecord.bLongIds ? &AccountIdEditProcStrict : &AccountIdEditProc;
            return nullptr;
    }
}

void InitAccounting(HWND hDialog, DialogThreadParameters& oBlock)
{
    AccountingDialogData& oRecord = AccountingRecordOf(oBlock);
    const auto Text = [&](UINT uiId) { return LoadDialogText(oBlock, uiId); };
    const int iTemplate = oBlock.iTemplateId;
    platform::SetWindowText(hDialog, Text(2715).GetView());
    platform::SetWindowLongPtr(hDialog, GWL_EXSTYLE,
                               platform::GetWindowLongPtr(hDialog, GWL_EXSTYLE) &
                                   ~static_cast<LONG_PTR>(platform::WS_EX_CONTEXTHELP));
    oBlock.uiHotKeyId = HotKeyHandler::RegisterSetForegroundWindowHotKey(hDialog);
    static const struct
    {
        int iId;
        UINT uiText;
    } s_aTexts[] = {{1000, 2252}, {1003, 2944}, {1004, 2265}, {1007, 83},
                    {1009, 3821}, {1011, 83},   {1013, 548},  {1014, 1747},
                    {1015, 3812}, {1006, 2350}, {IDOK, 3705}, {IDCANCEL, 2433}};
    for (const auto& oText : s_aTexts)
    {
        if (platform::GetDlgItem(hDialog, oText.iId) != nullptr)
            SetItemText(hDialog, oText.iId, Text(oText.uiText));
    }
    EnableItem(hDialog, 1008, false);
    EnableItem(hDialog, 1012, false);
    const auto Mask = [&](int iId, bool bMask)
    {
        if (bMask)
            platform::SendDlgItemMessage(hDialog, iId, platform::EM_SETPASSWORDCHAR, u'*', 0);
    };
    Mask(1001, oRecord.iMaskUserId == kMaskUserId);
    Mask(1005, oRecord.iMaskAccountId == kMaskAccountId);
    Mask(1010, oRecord.iMaskBillingId == kMaskBillingId);
    for (const int iId : {1001, 1005, 1008, 1010, 1012})
    {
        const HWND hEdit = platform::GetDlgItem(hDialog, iId);
        if (hEdit == nullptr)
            continue;
        if (const WNDPROC pfnFilter = IdFilterOf(oRecord, iId))
            SubclassEditControl(hEdit, pfnFilter);
    }
    const bool bRemembered =
        (oRecord.iSaveIdsOption == kSaveIds1 || oRecord.iSaveIdsOption == kSaveIds2) &&
        !oRecord.bSuspendPromptEnabled;
    const bool bStandard = oRecord.iAccountingSystem == kStandardSystem;
    if (iTemplate == 1 || iTemplate == 7)
    {
        if (bStandard)
        {
            for (const UINT uiText : {3553u, 2640u, 1623u})
            {
                const CVString sItem = Text(uiText);
                platform::SendDlgItemMessage(hDialog, 1002, platform::CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(sItem.GetString()));
            }
        }
        else
        {
            platform::ShowWindow(platform::GetDlgItem(hDialog, 1002), platform::SW_HIDE);
            platform::ShowWindow(platform::GetDlgItem(hDialog, 1003), platform::SW_HIDE);
            const SIZE oOffset = ScaleDialogOffset(hDialog, 0, 40);
            MoveUp(hDialog, 1004, oOffset.cy);
            MoveUp(hDialog, 1005, oOffset.cy);
        }
        int iType = 0;
        if (bRemembered && bStandard)
            iType = oRecord.iAccountTypeIndex >= 0 && oRecord.iAccountTypeIndex <= 2
                        ? oRecord.iAccountTypeIndex
                        : 0;
        if (bStandard)
            platform::SendDlgItemMessage(hDialog, 1002, platform::CB_SETCURSEL,
                                         static_cast<WPARAM>(iType), 0);
        SetIdLimits(hDialog, oRecord);
        if (bRemembered)
        {
            const auto Show = [&](int iId, const CVString& sId) {
                SetItemText(hDialog, iId,
                            sId.GetLength() > IdLimitOf(hDialog, iId) ? CVString() : sId);
            };
            Show(1001, oRecord.sUserId);
            Show(1005, oRecord.sAccountId);
        }
        if (bStandard && IsFirstAccountTypeChosen(hDialog))
        {
            EnableItem(hDialog, 1004, false);
            EnableItem(hDialog, 1005, false);
        }
        if (iTemplate == 7)
        {
            if (oRecord.bEnterAtDevice)
            {
                platform::CheckRadioButton(hDialog, 1013, 1014, 1013);
                for (const int iId : {1004, 1005, 1000, 1001, 1003, 1002})
                    EnableItem(hDialog, iId, false);
            }
            else
            {
                platform::CheckRadioButton(hDialog, 1013, 1014, 1014);
            }
        }
    }
    else
    {
        LimitItem(hDialog, 1001, 32);
        LimitItem(hDialog, 1005, 32);
        LimitItem(hDialog, 1010, 24);
        LimitItem(hDialog, 1008, 12);
        LimitItem(hDialog, 1012, 12);
        if (bRemembered)
        {
            SetItemText(hDialog, 1001, oRecord.sUserId);
            SetItemText(hDialog, 1005, oRecord.sAccountId);
            SetItemText(hDialog, 1010, oRecord.sBillingId);
        }
        UpdatePasscodeOfId(hDialog, 1001, 1008, oRecord.iAccountingSystem != kNetworkBilling);
        UpdatePasscodeOfId(hDialog, 1010, 1012, true);
        if (const AccountingFieldRow* poRow = FindAccountingFieldRow(oRecord.iAccountingSystem))
            ApplyFieldTable(hDialog, *poRow);
    }
    UpdateAccountingOk(hDialog, oBlock);
    if (!bRemembered && iTemplate != 1 && iTemplate != 7)
        EnableItem(hDialog, IDOK, false);
}

void AccountingChanged(HWND hDialog, int iId, WORD uiCode, DialogThreadParameters& oBlock)
{
    AccountingDialogData& oRecord = AccountingRecordOf(oBlock);
    const int iTemplate = oBlock.iTemplateId;
    if (iId == 1002 && uiCode == platform::CBN_SELCHANGE)
    {
        const bool bFirst = IsFirstAccountTypeChosen(hDialog);
        EnableItem(hDialog, 1004, !bFirst);
        EnableItem(hDialog, 1005, !bFirst);
        if (!oRecord.bLongIds)
        {
            WipeEdit(hDialog, 1005);
            SetIdLimits(hDialog, oRecord);
        }
    }
    else if ((iId == 1013 || iId == 1014) && uiCode == platform::BN_CLICKED && iTemplate == 7)
    {
        const bool bNow = iId == 1014;
        for (const int iField : {1000, 1001, 1003, 1002})
            EnableItem(hDialog, iField, bNow);
        const bool bAccount = bNow && !(oRecord.iAccountingSystem == kStandardSystem &&
                                        IsFirstAccountTypeChosen(hDialog));
        EnableItem(hDialog, 1004, bAccount);
        EnableItem(hDialog, 1005, bAccount);
    }
    else if (uiCode == platform::EN_CHANGE && iTemplate != 1 && iTemplate != 7)
    {
        const AccountingFieldRow* poRow = FindAccountingFieldRow(oRecord.iAccountingSystem);
        const auto Used = [&](int iColumn)
        {
            return poRow == nullptr ||
                   poRow->aeUse[static_cast<std::size_t>(iColumn)] != FieldUse::NotUsed;
        };
        if (iId == 1001)
            UpdatePasscodeOfId(
                hDialog, 1001, 1008,
                oRecord.iAccountingSystem != kNetworkBilling && Used(kUserPasscodeColumn));
        if (iId == 1010)
            UpdatePasscodeOfId(hDialog, 1010, 1012, Used(kBillingPasscodeColumn));
    }
    UpdateAccountingOk(hDialog, oBlock);
}

void AccountingOk(HWND hDialog, DialogThreadParameters& oBlock)
{
    AccountingDialogData& oRecord = AccountingRecordOf(oBlock);
    const int iTemplate = oBlock.iTemplateId;
    if (iTemplate == 1 || iTemplate == 7)
    {
        oRecord.sUserId = ItemText(hDialog, 1001, oRecord.iMaximumIdLength);
        oRecord.sAccountId = ItemText(hDialog, 1005, oRecord.iMaximumIdLength);
        oRecord.iAccountTypeIndex = static_cast<int>(
            platform::SendDlgItemMessage(hDialog, 1002, platform::CB_GETCURSEL, 0, 0));
        if (iTemplate == 7)
            oRecord.bEnterAtDevice =
                platform::IsDlgButtonChecked(hDialog, 1013) == platform::BST_CHECKED;
        EndWith(hDialog, kAccountingProperty, IDOK);
        return;
    }
    if (iTemplate == 2 || iTemplate == 3 || iTemplate == 6)
    {
        oRecord.sUserId = ItemText(hDialog, 1001, 32);
        Wipe(oRecord.sUserPasscode);
        oRecord.sUserPasscode = ItemText(hDialog, 1008, 12);
    }
    if (iTemplate == 2 || iTemplate == 5 || iTemplate == 6)
        oRecord.sAccountId = ItemText(hDialog, 1005, 32);
    if (iTemplate == 4 || iTemplate == 6)
    {
        oRecord.sBillingId = ItemText(hDialog, 1010, 24);
        Wipe(oRecord.sBillingPasscode);
        oRecord.sBillingPasscode = ItemText(hDialog, 1012, 12);
    }
    const auto TooShort = [](const CVString& sPasscode)
    { return sPasscode.GetLength() >= 1 && sPasscode.GetLength() <= 3; };
    if (TooShort(oRecord.sUserPasscode) || TooShort(oRecord.sBillingPasscode))
    {
        ShowWarning(hDialog, LoadDialogText(oBlock, 1232), LoadDialogText(oBlock, 2412));
        return;
    }
    EndWith(hDialog, kAccountingProperty, IDOK);
}

void AccountingHelp(HWND hDialog, DialogThreadParameters& oBlock)
{
    CVString sTarget = oBlock.sHelpReference;
    if (sTarget.IsEmpty())
        return;
    if (sTarget.Find(u"%s") >= 0)
        sTarget = CVString::Format(sTarget.GetString(), u"db_accounting");
    if (sTarget.Find(u"http:") >= 0 && !CanUserAccessInternet())
    {
        ShowWarning(hDialog, LoadDialogText(oBlock, 1768), LoadDialogText(oBlock, 1312));
        return;
    }
    platform::IPresenter::Default().OpenHelp(sTarget.GetView());
}

// ---------------------------------------------------------------------------
// Filters of the accounting edits

bool IsAsciiAlphanumeric(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

bool IsIn(char16_t ch, std::u16string_view sSet)
{
    return sSet.find(ch) != std::u16string_view::npos;
}

using CharacterRule = bool (*)(HWND hEdit, char16_t ch);

bool AlphanumericRule(HWND /*hEdit*/, char16_t ch)
{
    return IsAsciiAlphanumeric(ch) || ch == platform::VK_BACK;
}

bool Latin1Rule(HWND /*hEdit*/, char16_t ch)
{
    return (ch >= 32 && ch <= 255) || ch == platform::VK_BACK;
}

bool AsciiRule(HWND /*hEdit*/, char16_t ch)
{
    return (ch >= 32 && ch <= 126) || ch == platform::VK_BACK;
}

bool ExtendedRule(HWND /*hEdit*/, char16_t ch)
{
    return IsAsciiAlphanumeric(ch) || ch == platform::VK_BACK ||
           IsIn(ch, u" @-~!#$%^&*()_=\\:/.'{}|");
}

bool AccountIdStrictRule(HWND /*hEdit*/, char16_t ch)
{
    return IsAsciiAlphanumeric(ch) || ch == platform::VK_BACK ||
           IsIn(ch, u" {}|@():./\\-=~!#$%^*_&");
}

bool AccountIdRule(HWND hEdit, char16_t ch)
{
    if (AccountIdStrictRule(hEdit, ch))
        return true;
    if (ch != u',')
        return false;
    const DialogThreadParameters* poBlock =
        BlockOf(platform::GetParent(hEdit), kAccountingProperty);
    const auto* poRecord =
        poBlock == nullptr ? nullptr : static_cast<const AccountingDialogData*>(poBlock->pvRecord);
    return poRecord == nullptr || !IsCommaRefusingProduct(poRecord->sProductCode);
}

WNDPROC PreviousProcedure(HWND hEdit)
{
    return reinterpret_cast<WNDPROC>(platform::GetProp(hEdit, kSubclassProperty));
}

LRESULT FilterMessage(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam,
                      CharacterRule pfnRule)
{
    const WNDPROC pfnPrevious = PreviousProcedure(hEdit);
    switch (uiMessage)
    {
        case platform::WM_CHAR:
            if (!pfnRule(hEdit, static_cast<char16_t>(wParam)))
                return 0;
            break;
        case platform::WM_PASTE:
        {
            const LRESULT iResult =
                platform::CallWindowProc(pfnPrevious, hEdit, uiMessage, wParam, lParam);
            std::u16string sText = platform::GetWindowText(hEdit);
            std::u16string sKept;
            std::copy_if(sText.begin(), sText.end(), std::back_inserter(sKept),
                         [&](char16_t ch)
                         { return ch != platform::VK_BACK && pfnRule(hEdit, ch); });
            if (sKept.size() != sText.size())
                platform::SetWindowText(hEdit, sKept);
            Wipe(sText);
            Wipe(sKept);
            return iResult;
        }
        case WM_DESTROY:
            platform::SetWindowLongPtr(hEdit, GWLP_WNDPROC,
                                       reinterpret_cast<LONG_PTR>(pfnPrevious));
            platform::RemoveProp(hEdit, kSubclassProperty);
            break;
        default:
            break;
    }
    return platform::CallWindowProc(pfnPrevious, hEdit, uiMessage, wParam, lParam);
}

}  // namespace

void SetInternetAccessCheckForTesting(bool (*pfnCheck)())
{
    g_pfnInternetCheckForTesting.store(pfnCheck);
}

// ---------------------------------------------------------------------------
// Tables

const std::array<AccountingFieldRow, 4> AccountingFieldTable = {{
    {7630,
     {FieldUse::Required, FieldUse::Optional, FieldUse::NotUsed, FieldUse::Optional,
      FieldUse::Optional}},
    {7629,
     {FieldUse::Required, FieldUse::NotUsed, FieldUse::Required, FieldUse::Optional,
      FieldUse::Optional}},
    {7628,
     {FieldUse::Required, FieldUse::Optional, FieldUse::Optional, FieldUse::Optional,
      FieldUse::Optional}},
    {7631,
     {FieldUse::NotUsed, FieldUse::NotUsed, FieldUse::NotUsed, FieldUse::Required,
      FieldUse::Optional}},
}};

const AccountingFieldRow* FindAccountingFieldRow(int iSystem)
{
    for (const AccountingFieldRow& oRow : AccountingFieldTable)
    {
        if (oRow.iSystem == iSystem)
            return &oRow;
    }
    return nullptr;
}

int ControlOfColumn(int iColumn)
{
    static constexpr int s_aiControls[kFieldColumns] = {1001, 1008, 1005, 1010, 1012};
    return iColumn >= 0 && iColumn < kFieldColumns ? s_aiControls[iColumn] : 0;
}

int ChooseAccountingTemplate(int iAccountingSystem, int iFdiOption)
{
    switch (iAccountingSystem)
    {
        case 7623:
            return 3;
        case 7624:
            return 5;
        case 7625:
            return 4;
        case 7626:
            return 2;
        case 7627:
        case 7628:
        case 7629:
        case 7630:
        case 7631:
            return 6;
        default:
            return iFdiOption == kFdiInstalled ? 7 : 1;
    }
}

bool IsCommaRefusingProduct(const CVString& sProductCode)
{
    // One device family's controllers read a comma in an account id as a
    // separator.
    static constexpr const char16_t* s_apszCodes[] = {u"VK4525", u"VK4530", u"VK4535"};
    return std::any_of(std::begin(s_apszCodes), std::end(s_apszCodes),
                       [&](const char16_t* pszCode) { return sProductCode.GetView() == pszCode; });
}

CVString LoadDialogText(const DialogThreadParameters& oBlock, UINT uiId)
{
    const std::optional<std::u16string_view> sText =
        oBlock.hLanguage == nullptr ? std::nullopt
                                    : platform::FindStringResource(oBlock.hLanguage, uiId);
    if (!sText.has_value())
        return CVString();
    return CVString(std::u16string(sText->substr(0, kMaximumTextLength)).c_str());
}

// ---------------------------------------------------------------------------
// Dialog procedures

INT_PTR SecurePrintDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
    {
        auto* poBlock = reinterpret_cast<DialogThreadParameters*>(lParam);
        platform::SetProp(hDialog, kSecurePrintProperty, poBlock);
        InitSecurePrint(hDialog, *poBlock);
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
        oRecord.sEmailAddress = ItemText(hDialog, 1021, kMaximumTextLength);
        Wipe(oRecord.sPassword);
        oRecord.sPassword = ItemText(hDialog, 1017, kMaximumTextLength);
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

INT_PTR AccountingDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
    {
        auto* poBlock = reinterpret_cast<DialogThreadParameters*>(lParam);
        platform::SetProp(hDialog, kAccountingProperty, poBlock);
        InitAccounting(hDialog, *poBlock);
        platform::PostMessage(hDialog, kBringToFrontMessage, 0, 0);
        return TRUE;
    }
    DialogThreadParameters* poBlock = BlockOf(hDialog, kAccountingProperty);
    if (poBlock == nullptr)
        return FALSE;
    if (HandleCommonMessage(hDialog, uiMessage, wParam, poBlock, kBringToFrontMessage))
        return TRUE;
    if (uiMessage == platform::WM_HELP)
    {
        // Context help on the id fields: a help popup, which needs a help
        // viewer this system does not have; the presenter is told nothing.
        return TRUE;
    }
    if (uiMessage != WM_COMMAND)
        return FALSE;
    const int iId = LoWord(wParam);
    const WORD uiCode = HiWord(wParam);
    if (iId == IDOK && uiCode == platform::BN_CLICKED)
        AccountingOk(hDialog, *poBlock);
    else if (iId == IDCANCEL)
    {
        ShowWarning(hDialog, LoadDialogText(*poBlock, 1319), LoadDialogText(*poBlock, 3540));
        EndWith(hDialog, kAccountingProperty, IDCANCEL);
    }
    else if (iId == 1006 && uiCode == platform::BN_CLICKED)
        AccountingHelp(hDialog, *poBlock);
    else
        AccountingChanged(hDialog, iId, uiCode, *poBlock);
    return TRUE;
}

INT_PTR ReaderWarningDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
    {
        auto* poBlock = reinterpret_cast<DialogThreadParameters*>(lParam);
        platform::SetProp(hDialog, kReaderProperty, poBlock);
        auto& oResult = *static_cast<ReaderWarningResult*>(poBlock->pvRecord);
        const CVString& sVersion = oResult.sApplicationVersion;
        const int iDot = sVersion.Find(u'.');
        const CVString sMajor = iDot < 0 ? sVersion : sVersion.Left(iDot);
        const auto Text = [&](UINT uiId) { return LoadDialogText(*poBlock, uiId); };
        platform::SetWindowText(hDialog, Text(1689).GetView());
        const CVString sFormat = Text(4569) + u"\r\n\r\n" + Text(4571) + u"\r\n\r\n" + Text(4570);
        SetItemText(hDialog, 2000, CVString::Format(sFormat.GetString(), sMajor, sMajor, sMajor));
        SetItemText(hDialog, 2007, CVString::Format(Text(4568).GetString(), sMajor));
        SetItemText(hDialog, 2005, CVString::Format(Text(4573).GetString(), sMajor));
        SetItemText(hDialog, 2004, Text(378));
        SetItemText(hDialog, 2006, Text(3371));
        SetItemText(hDialog, IDOK, Text(3705));
        platform::CheckRadioButton(hDialog, 2004, 2007, 2007);
        platform::CheckDlgButton(hDialog, 2006, platform::BST_UNCHECKED);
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
// Filters

void SubclassEditControl(HWND hEdit, WNDPROC pfnFilter)
{
    const LONG_PTR iPrevious =
        platform::SetWindowLongPtr(hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnFilter));
    platform::SetProp(hEdit, kSubclassProperty, reinterpret_cast<HANDLE>(iPrevious));
}

LRESULT AlphanumericEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(hEdit, uiMessage, wParam, lParam, &AlphanumericRule);
}

LRESULT PrintableLatin1EditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(hEdit, uiMessage, wParam, lParam, &Latin1Rule);
}

LRESULT PrintableAsciiEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(hEdit, uiMessage, wParam, lParam, &AsciiRule);
}

LRESULT NoPasteEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == platform::WM_PASTE)
    {
        platform::MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
    return FilterMessage(hEdit, uiMessage, wParam, lParam, [](HWND, char16_t) { return true; });
}

LRESULT ExtendedCharsEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(hEdit, uiMessage, wParam, lParam, &ExtendedRule);
}

LRESULT AccountIdEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(hEdit, uiMessage, wParam, lParam, &AccountIdRule);
}

LRESULT AccountIdEditProcStrict(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(hEdit, uiMessage, wParam, lParam, &AccountIdStrictRule);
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
    const bool bAuthenticated =
        oRecord.poPhonebook != nullptr &&
        oRecord.poPhonebook->LDAPAuthentication(oRecord.sEmailAddress, oRecord.sPassword,
                                                oRecord.iAuthenticationMode);
    oBlock.bAuthenticated = bAuthenticated;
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
    RunOnWorkerThread(hPrinter, true,
                      [&] { ShowDialogOfBlock(*poBlock, &SecurePrintDialogHandler); });
    const bool bCancelled = poBlock->bCancelled;
    Wipe(poBlock->sLastAcceptedConfirmation);
    Wipe(oRecord.sLastAcceptedText);
    if (bCancelled)
    {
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
        Wipe(oRecord.sPassword);
        return false;
    }
    return true;
}

bool RunAccountingDialogThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                               const CVString& sHelpReference, AccountingDialogData* poRecord)
{
    if (poRecord == nullptr)
        return false;
    const int iTemplate =
        ChooseAccountingTemplate(poRecord->iAccountingSystem, poRecord->iFdiOption);
    std::unique_ptr<DialogThreadParameters> poBlock =
        MakeBlock(hPrinter, hModule, hLanguage, sHelpReference, poRecord, iTemplate);
    if (poBlock == nullptr)
        return false;
    poBlock->bCancelled = true;
    RunOnWorkerThread(hPrinter, false,
                      [&] { ShowDialogOfBlock(*poBlock, &AccountingDialogHandler); });
    if (poBlock->bCancelled)
    {
        Wipe(poRecord->sUserId);
        Wipe(poRecord->sAccountId);
        Wipe(poRecord->sBillingId);
        Wipe(poRecord->sUserPasscode);
        Wipe(poRecord->sBillingPasscode);
        poRecord->iAccountTypeIndex = -1;
        poRecord->bEnterAtDevice = false;
        return false;
    }
    return true;
}

void ShowSmartCardMessageThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                                UINT uiCaptionId, UINT uiTextId)
{
    std::unique_ptr<DialogThreadParameters> poBlock =
        MakeBlock(hPrinter, hModule, hLanguage, CVString(), nullptr, 0);
    if (poBlock == nullptr)
        return;
    RunOnWorkerThread(
        hPrinter, false,
        [&]
        {
            CVString sCaption = LoadDialogText(*poBlock, uiCaptionId).Left(128);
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
    DialogThreadParameters oBlock;
    oBlock.hModule = hModule;
    oBlock.hLanguage = hLanguage;
    oBlock.pvRecord = &oResult;
    oBlock.iTemplateId = kReaderWarningTemplate;
    const INT_PTR iResult =
        platform::DialogBoxParam(hModule, kReaderWarningTemplate, nullptr,
                                 &ReaderWarningDialogHandler, reinterpret_cast<LPARAM>(&oBlock));
    LogNotShown(kReaderWarningTemplate, iResult);
    if (iResult != IDOK)
        oResult.abResult = {0, 0};
    return iResult;
}

}  // namespace printtimedialogs
