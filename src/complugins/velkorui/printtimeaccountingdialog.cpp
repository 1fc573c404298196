// The accounting dialog of the print-time dialogs: its fields by accounting
// system, the filters of its edits, its procedure and its run.
#include "complugins/velkorui/printtimedialogs.h"
#include "complugins/velkorui/printtimedialogs_internal.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/messagewindow.h"
#include "utilities/utilitiesdll/windowhelpers.h"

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

using namespace internal;

namespace
{

// ---------------------------------------------------------------------------
// Accounting

AccountingDialogData& AccountingRecordOf(DialogThreadParameters& oBlock)
{
    // The block carries its record untyped. The cast holds because RunAccountingDialogThread puts
    // an AccountingDialogData into the block it shows with this dialog's handler.
    return *static_cast<AccountingDialogData*>(oBlock.pvRecord);
}

// An empty text counts as blank too, so callers that treat empty and spaces differently must test
// for empty themselves. Other white space, such as a tab, is not blank.
bool IsBlank(const std::u16string& sText)
{
    return std::all_of(sText.begin(), sText.end(), [](char16_t ch) { return ch == u' '; });
}

// Without a selection the combo box answers -1, which is not the first type; an empty combo box
// therefore gives false.
bool IsFirstAccountTypeChosen(HWND hDialog)
{
    return platform::SendDlgItemMessage(hDialog, 1002, platform::CB_GETCURSEL, 0, 0) == 0;
}

/// The pixels of a dialog-unit offset in the dialog.
SIZE ScaleDialogOffset(HWND hDialog, int cx, int cy)
{
    // Mapping a square of 200 units gives the pixels per unit as a fraction, where mapping a small
    // offset would round early. If 200 vertical units map to 325 pixels, the factor is 1.625 /
    // 1.62, and cy = 40 yields 40 after truncation.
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
    // In the standard system the account limit follows the chosen type, so the selection must be
    // set before this runs. With short ids, index 2 allows 3 characters and any other index 5;
    // with long ids the type makes no difference.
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

// Reads the limit back from the edit, so a caller need not repeat the rules of SetIdLimits.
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
        // With the first radio button checked the ids are left to the device, so empty fields are
        // fine.
        if (iTemplate == 7 && platform::IsDlgButtonChecked(hDialog, 1013) == platform::BST_CHECKED)
            return true;
        if (!Filled(1001))
            return false;
        // The first account type of the standard system takes no account id; its field is disabled
        // and must not hold back OK.
        const bool bAccountNeeded =
            !(oRecord.iAccountingSystem == kStandardSystem && IsFirstAccountTypeChosen(hDialog));
        return !bAccountNeeded || Filled(1005);
    }
    // Systems with a row in the field table are judged by it; the others fall through to the
    // switch below.
    if (const AccountingFieldRow* poRow = FindAccountingFieldRow(oRecord.iAccountingSystem))
    {
        for (int iColumn = 0; iColumn < kFieldColumns; ++iColumn)
        {
            const int iId = ControlOfColumn(iColumn);
            // A template need not contain every column's control; a missing one cannot block OK.
            if (platform::GetDlgItem(hDialog, iId) == nullptr)
                continue;
            const std::u16string sText = Text(iId);
            const FieldUse eUse = poRow->aeUse[static_cast<std::size_t>(iColumn)];
            if (eUse == FieldUse::Required && IsBlank(sText))
                return false;
            // An optional field may be left empty, but spaces alone are refused: "" passes, "  "
            // does not.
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

// Must run after every change to a text, the account type or the radio buttons, since OK is
// derived from their current state and not tracked.
void UpdateAccountingOk(HWND hDialog, const DialogThreadParameters& oBlock)
{
    EnableItem(hDialog, IDOK, IsAccountingInputComplete(hDialog, oBlock));
}

/// A non-empty id enables its passcode; an empty one clears and disables it.
void UpdatePasscodeOfId(HWND hDialog, int iIdControl, int iPasscodeControl, bool bAllowed)
{
    if (platform::GetDlgItem(hDialog, iPasscodeControl) == nullptr)
        return;
    // Any character counts as an id here, even a space; whether the id is good enough for OK is
    // decided in IsAccountingInputComplete. An id with bAllowed false disables the passcode but
    // does not clear it.
    const bool bHasId = !platform::GetDlgItemText(hDialog, iIdControl).empty();
    if (!bHasId && !platform::GetDlgItemText(hDialog, iPasscodeControl).empty())
        WipeEdit(hDialog, iPasscodeControl);
    EnableItem(hDialog, iPasscodeControl, bHasId && bAllowed);
}

// Only takes fields away: columns the row uses keep the state they have. It therefore has to
// follow UpdatePasscodeOfId, which could otherwise enable an unused passcode again.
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
    // Null means that the edit keeps its own procedure. Only kind 2 also filters the billing id
    // and the two passcodes.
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
    // One list serves all templates; ids that the current template lacks are skipped.
    for (const auto& oText : s_aTexts)
    {
        if (platform::GetDlgItem(hDialog, oText.iId) != nullptr)
            SetItemText(hDialog, oText.iId, Text(oText.uiText));
    }
    // The passcodes start disabled because their ids are still empty; UpdatePasscodeOfId enables
    // them once an id is there.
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
    // The filters see typed and pasted characters only, so the remembered ids set further down do
    // not pass through them.
    for (const int iId : {1001, 1005, 1008, 1010, 1012})
    {
        const HWND hEdit = platform::GetDlgItem(hDialog, iId);
        if (hEdit == nullptr)
            continue;
        if (const WNDPROC pfnFilter = IdFilterOf(oRecord, iId))
            SubclassEditControl(hEdit, pfnFilter);
    }
    // Ids from an earlier run are shown only if one of the two saving options is set and the
    // suspend prompt is off.
    const bool bRemembered =
        (oRecord.iSaveIdsOption == kSaveIds1 || oRecord.iSaveIdsOption == kSaveIds2) &&
        !oRecord.bSuspendPromptEnabled;
    const bool bStandard = oRecord.iAccountingSystem == kStandardSystem;
    if (iTemplate == 1 || iTemplate == 7)
    {
        if (bStandard)
        {
            // The order of these entries matters, because the code works with their index: 0 needs
            // no account id, and 2 shortens the limit of a short account id to 3.
            for (const UINT uiText : {3553u, 2640u, 1623u})
            {
                // The text is held in a local so that the pointer in the message stays valid until
                // the call returns.
                const CVString sItem = Text(uiText);
                platform::SendDlgItemMessage(hDialog, 1002, platform::CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(sItem.GetString()));
            }
        }
        else
        {
            // Other systems have no account type. Its label and combo box are hidden, and the
            // account id with its label moves up into the gap.
            platform::ShowWindow(platform::GetDlgItem(hDialog, 1002), platform::SW_HIDE);
            platform::ShowWindow(platform::GetDlgItem(hDialog, 1003), platform::SW_HIDE);
            const SIZE oOffset = ScaleDialogOffset(hDialog, 0, 40);
            MoveUp(hDialog, 1004, oOffset.cy);
            MoveUp(hDialog, 1005, oOffset.cy);
        }
        // The stored index may be out of range, for instance -1 after a cancelled run, and then
        // falls back to the first type.
        int iType = 0;
        if (bRemembered && bStandard)
            iType = oRecord.iAccountTypeIndex >= 0 && oRecord.iAccountTypeIndex <= 2
                        ? oRecord.iAccountTypeIndex
                        : 0;
        if (bStandard)
            platform::SendDlgItemMessage(hDialog, 1002, platform::CB_SETCURSEL,
                                         static_cast<WPARAM>(iType), 0);
        // Has to stand between the selection, on which the account limit depends, and the
        // remembered ids, which are measured against the limits.
        SetIdLimits(hDialog, oRecord);
        if (bRemembered)
        {
            // An id that exceeds the limit is dropped, not cut, as a shortened id would be a
            // different one. With a limit of 12, a remembered id of 14 characters leaves the field
            // empty. The check is needed because an edit's limit does not apply to text set by the
            // program.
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
            // Entry at the device disables the fields whatever the account type set above. In the
            // other case only the button is checked, and the state chosen for the account id
            // stays.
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
        // The same lengths are used when AccountingOk reads these fields, so a change here needs
        // one there.
        LimitItem(hDialog, 1001, 32);
        LimitItem(hDialog, 1005, 32);
        LimitItem(hDialog, 1010, 24);
        LimitItem(hDialog, 1008, 12);
        LimitItem(hDialog, 1012, 12);
        // Only the ids are restored; the user has to enter the passcodes again each time.
        if (bRemembered)
        {
            SetItemText(hDialog, 1001, oRecord.sUserId);
            SetItemText(hDialog, 1005, oRecord.sAccountId);
            SetItemText(hDialog, 1010, oRecord.sBillingId);
        }
        // Reads the ids just filled in, so it cannot move above them. The field table comes
        // afterwards and has the last word on unused fields.
        UpdatePasscodeOfId(hDialog, 1001, 1008, oRecord.iAccountingSystem != kNetworkBilling);
        UpdatePasscodeOfId(hDialog, 1010, 1012, true);
        if (const AccountingFieldRow* poRow = FindAccountingFieldRow(oRecord.iAccountingSystem))
            ApplyFieldTable(hDialog, *poRow);
    }
    // Comes after all fields, buttons and selections are set, since it judges what they hold now.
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
        // With short ids a new type may lower the limit, say from 5 to 3, and a longer text
        // already in the edit would stay. The account id is therefore cleared before the new limit
        // is set. Long ids have one limit for all types, so the text is kept.
        if (!oRecord.bLongIds)
        {
            WipeEdit(hDialog, 1005);
            SetIdLimits(hDialog, oRecord);
        }
    }
    else if ((iId == 1013 || iId == 1014) && uiCode == platform::BN_CLICKED && iTemplate == 7)
    {
        // 1014 means that the ids are entered now, 1013 that they are entered at the device.
        const bool bNow = iId == 1014;
        for (const int iField : {1000, 1001, 1003, 1002})
            EnableItem(hDialog, iField, bNow);
        // Going back to entry now must not enable the account id blindly: under the first account
        // type of the standard system it stays disabled.
        const bool bAccount = bNow && !(oRecord.iAccountingSystem == kStandardSystem &&
                                        IsFirstAccountTypeChosen(hDialog));
        EnableItem(hDialog, 1004, bAccount);
        EnableItem(hDialog, 1005, bAccount);
    }
    else if (uiCode == platform::EN_CHANGE && iTemplate != 1 && iTemplate != 7)
    {
        const AccountingFieldRow* poRow = FindAccountingFieldRow(oRecord.iAccountingSystem);
        // Without a row every column is in use. With one, this keeps typing from undoing
        // ApplyFieldTable: in system 7629 a user id must not enable the user passcode.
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
        // Templates 1 and 7 have no passcodes, so they finish here without the length check below.
        oRecord.sUserId = ItemText(hDialog, 1001, oRecord.iMaximumIdLength);
        oRecord.sAccountId = ItemText(hDialog, 1005, oRecord.iMaximumIdLength);
        // Yields -1 where the combo box was left empty, which is the case for the systems other
        // than the standard one.
        oRecord.iAccountTypeIndex = static_cast<int>(
            platform::SendDlgItemMessage(hDialog, 1002, platform::CB_GETCURSEL, 0, 0));
        if (iTemplate == 7)
            oRecord.bEnterAtDevice =
                platform::IsDlgButtonChecked(hDialog, 1013) == platform::BST_CHECKED;
        EndWith(hDialog, kAccountingProperty, IDOK);
        return;
    }
    // Each template writes just the fields it has: 2 user and account, 3 user, 4 billing, 5
    // account, 6 all three. Other members of the record keep what the caller put there.
    if (iTemplate == 2 || iTemplate == 3 || iTemplate == 6)
    {
        oRecord.sUserId = ItemText(hDialog, 1001, 32);
        // The old passcode is wiped before it is replaced, since an assignment alone does not
        // promise to clear the old characters.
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
    // A passcode is either left out or has at least 4 characters: lengths 0 and 4 pass, 1 to 3 do
    // not.
    const auto TooShort = [](const CVString& sPasscode)
    { return sPasscode.GetLength() >= 1 && sPasscode.GetLength() <= 3; };
    // The record already holds the new values at this point. The dialog stays open after the
    // warning, so they are overwritten by the next OK or wiped when the run is cancelled.
    if (TooShort(oRecord.sUserPasscode) || TooShort(oRecord.sBillingPasscode))
    {
        ShowWarning(hDialog, LoadDialogText(oBlock, 1232), LoadDialogText(oBlock, 2412));
        return;
    }
    EndWith(hDialog, kAccountingProperty, IDOK);
}

void AccountingHelp(HWND hDialog, DialogThreadParameters& oBlock)
{
    // Works on a copy, so the block keeps the unexpanded reference for the next click.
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
    // Plain ranges keep the answer independent of the locale; accented letters are refused.
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

bool IsIn(char16_t ch, std::u16string_view sSet)
{
    return sSet.find(ch) != std::u16string_view::npos;
}

using CharacterRule = bool (*)(HWND hEdit, char16_t ch);

// A backspace arrives as a character message too. Each rule has to accept it, or the user could
// not delete with that key.
bool AlphanumericRule(HWND /*hEdit*/, char16_t ch)
{
    return IsAsciiAlphanumeric(ch) || ch == platform::VK_BACK;
}

// Both bounds belong to the range: 255 is accepted, while the euro sign at 8364 is refused.
bool Latin1Rule(HWND /*hEdit*/, char16_t ch)
{
    return (ch >= 32 && ch <= 255) || ch == platform::VK_BACK;
}

bool AsciiRule(HWND /*hEdit*/, char16_t ch)
{
    return (ch >= 32 && ch <= 126) || ch == platform::VK_BACK;
}

// Accepts what AccountIdStrictRule accepts and the apostrophe besides; the comma is refused by
// both.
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

// Adds the comma to the strict set unless the product refuses it. The product code is reached
// through the block attached to the edit's parent dialog; without a block the comma is accepted.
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
    // Fetched before the switch because destruction removes the property, while the message still
    // has to be passed on afterwards.
    const WNDPROC pfnPrevious = PreviousProcedure(hEdit);
    switch (uiMessage)
    {
        case platform::WM_CHAR:
            // Returning here swallows the character: the edit's own procedure does not get to see
            // it.
            if (!pfnRule(hEdit, static_cast<char16_t>(wParam)))
                return 0;
            break;
        case platform::WM_PASTE:
        {
            // The edit inserts the pasted text first, so its own limit and caret handling apply;
            // then the whole content is filtered. With the alphanumeric rule, pasting "1;2" after
            // "AB" gives "AB1;2" for a moment and then "AB12".
            const LRESULT iResult =
                platform::CallWindowProc(pfnPrevious, hEdit, uiMessage, wParam, lParam);
            std::u16string sText = platform::GetWindowText(hEdit);
            std::u16string sKept;
            // The rules accept a backspace as a key, but as part of a pasted text it has no place
            // and is taken out.
            std::copy_if(sText.begin(), sText.end(), std::back_inserter(sKept),
                         [&](char16_t ch)
                         { return ch != platform::VK_BACK && pfnRule(hEdit, ch); });
            // Equal sizes mean that nothing was removed. The text is then left alone, which also
            // leaves the caret where the paste put it.
            if (sKept.size() != sText.size())
                platform::SetWindowText(hEdit, sKept);
            // Both copies may hold an id or a passcode, so they are wiped before their storage is
            // given back.
            Wipe(sText);
            Wipe(sKept);
            return iResult;
        }
        case WM_DESTROY:
            // Undoes SubclassEditControl while the window still exists; the message then goes on
            // to the restored procedure.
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

// Null is a normal answer: 7623 to 7627, for example, have no row, and callers then use their own
// rules. The row belongs to the constant table and must not be freed.
const AccountingFieldRow* FindAccountingFieldRow(int iSystem)
{
    for (const AccountingFieldRow& oRow : AccountingFieldTable)
    {
        if (oRow.iSystem == iSystem)
            return &oRow;
    }
    return nullptr;
}

// The order has to match the columns of AccountingFieldTable: column 2 is the account id, 1005. An
// index out of range gives 0.
int ControlOfColumn(int iColumn)
{
    static constexpr int s_aiControls[kFieldColumns] = {1001, 1008, 1005, 1010, 1012};
    return iColumn >= 0 && iColumn < kFieldColumns ? s_aiControls[iColumn] : 0;
}

// Systems 7628 to 7631 share template 6 with 7627 and are told apart by their field rows, while
// 7627 has none and uses all fields. The second argument counts only for systems not listed here.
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
    // The view compares the characters, not the pointers, and the whole code must match: "VK4525"
    // is found, a longer code that begins with it is not.
    return std::any_of(std::begin(s_apszCodes), std::end(s_apszCodes),
                       [&](const char16_t* pszCode) { return sProductCode.GetView() == pszCode; });
}

INT_PTR AccountingDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
    {
        auto* poBlock = reinterpret_cast<DialogThreadParameters*>(lParam);
        // The block is attached before the fields are filled, because setting texts can send
        // notifications back to this handler, which needs the block to treat them.
        platform::SetProp(hDialog, kAccountingProperty, poBlock);
        InitAccounting(hDialog, *poBlock);
        // Posted rather than sent, so it is handled after the initialisation has returned.
        platform::PostMessage(hDialog, kBringToFrontMessage, 0, 0);
        return TRUE;
    }
    // Messages that arrive before the block is attached are left to the default handling.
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
    // The low word names the control, the high word the event: 0x030003E9 is a text change
    // (0x0300) in control 1001 (0x3E9).
    const int iId = LoWord(wParam);
    const WORD uiCode = HiWord(wParam);
    if (iId == IDOK && uiCode == platform::BN_CLICKED)
        AccountingOk(hDialog, *poBlock);
    else if (iId == IDCANCEL)
    {
        // The notification code is not checked, so a cancel by keyboard counts like a click. The
        // warning comes first, while the dialog still exists to own it.
        ShowWarning(hDialog, LoadDialogText(*poBlock, 1319), LoadDialogText(*poBlock, 3540));
        EndWith(hDialog, kAccountingProperty, IDCANCEL);
    }
    else if (iId == 1006 && uiCode == platform::BN_CLICKED)
        AccountingHelp(hDialog, *poBlock);
    else
        AccountingChanged(hDialog, iId, uiCode, *poBlock);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Filters

void SubclassEditControl(HWND hEdit, WNDPROC pfnFilter)
{
    // Call this once per edit. The property has room for one previous procedure; a second call
    // would store a filter there, and that filter would then find itself as its predecessor and
    // call itself without end.
    const LONG_PTR iPrevious =
        platform::SetWindowLongPtr(hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnFilter));
    platform::SetProp(hEdit, kSubclassProperty, reinterpret_cast<HANDLE>(iPrevious));
}

// A window procedure has no parameter for a rule, so each rule needs a procedure of its own that
// passes it to FilterMessage.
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
    // Typed characters all pass. The call still goes through FilterMessage, which forwards to the
    // edit's procedure and undoes the subclassing on destruction.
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

// Chosen for long ids; with this rule the comma is refused whatever the product.
LRESULT AccountIdEditProcStrict(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(hEdit, uiMessage, wParam, lParam, &AccountIdStrictRule);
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
    // Without a block no dialog is shown, and the record stays as the caller passed it.
    if (poBlock == nullptr)
        return false;
    // Cancelled is the starting assumption, so a dialog that does not come up at all is treated
    // like one the user gave up.
    poBlock->bCancelled = true;
    // The lambda refers to the block by reference and the flag is read right afterwards, so this
    // relies on the call returning only when the dialog is done.
    RunOnWorkerThread(hPrinter, false,
                      [&] { ShowDialogOfBlock(*poBlock, &AccountingDialogHandler); });
    if (poBlock->bCancelled)
    {
        // A cancelled run clears the caller's ids and passcodes too, including the ones passed in,
        // and AccountingOk may have stored some before a warning. The index -1 is read as the
        // first type by the next InitAccounting.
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

}  // namespace printtimedialogs
