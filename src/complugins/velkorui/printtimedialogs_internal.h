// What the print-time dialogs' source files share: the window properties
// of the dialogs' blocks, the accounting systems and options, whether the
// internet is reachable, the small helpers of the dialogs and the worker
// thread a dialog runs on. Used only inside this folder.
#pragma once

#include "complugins/velkorui/printtimedialogs.h"
#include "platform/windows/dialogs.h"

#include <functional>
#include <memory>
#include <string>

namespace printtimedialogs::internal
{

inline constexpr const char16_t* kSecurePrintProperty = u"VLK_ADVSECPRT_UI_THREAD_DATA";
inline constexpr const char16_t* kLdapProperty = u"VLK_LDAPPRT_UI_THREAD_DATA";
inline constexpr const char16_t* kAccountingProperty = u"VLK_ACCT_UI_THREAD_DATA";
inline constexpr const char16_t* kReaderProperty = u"VLK_ACROBAT_READER_UI_THREAD_DATA";
inline constexpr const char16_t* kSubclassProperty = u"SubClassWin";

inline constexpr int kMaximumTextLength = 256;

// The accounting systems (value ids of feature 239) and options.
inline constexpr int kStandardSystem = 7621;
inline constexpr int kFdiInstalled = 7643;
inline constexpr int kSaveIds1 = 7650;
inline constexpr int kSaveIds2 = 7651;
inline constexpr int kMaskUserId = 7660;
inline constexpr int kMaskAccountId = 7670;
inline constexpr int kMaskBillingId = 10325;
inline constexpr int kNetworkBilling = 7629;

/// Whether the internet is reachable, from the device network library (false
/// without it), or what the test hook answers.
bool CanUserAccessInternet();

// ---------------------------------------------------------------------------
// Small helpers

/// Overwrites a text's characters before emptying it: it may be a secret.
void Wipe(CVString& sText);

void Wipe(std::u16string& sText);

/// The text of a control, cut to `iMaximum` characters.
CVString ItemText(HWND hDialog, int iId, int iMaximum);

void SetItemText(HWND hDialog, int iId, const CVString& sText);

/// Overwrites an edit's text with zeros, then empties it.
void WipeEdit(HWND hDialog, int iId);

void EnableItem(HWND hDialog, int iId, bool bEnable);

void LimitItem(HWND hDialog, int iId, int iLimit);

DialogThreadParameters* BlockOf(HWND hDialog, const char16_t* pszProperty);

void ShowWarning(HWND hOwner, const CVString& sText, const CVString& sCaption);

void BringToFront(HWND hDialog);

/// What every dialog procedure does the same way; true when it handled the
/// message.
bool HandleCommonMessage(HWND hDialog, UINT uiMessage, WPARAM wParam,
                         const DialogThreadParameters* poBlock, UINT uiFrontMessage);

void EndWith(HWND hDialog, const char16_t* pszProperty, INT_PTR iResult);

void LogNotShown(int iTemplateId, INT_PTR iResult);

// ---------------------------------------------------------------------------
// The worker thread of a dialog run

/// Runs `fnDialog` on a worker thread that first gives itself the printer's
/// texts. The caller waits: with `bPeek` in 100 ms steps, peeking (without
/// removing) at most 100 messages of its own queue after each, so that what
/// is sent to its windows is answered; else without a time-out. The thread
/// is joined before this returns, whatever happens.
void RunOnWorkerThread(HANDLE hPrinter, bool bPeek, const std::function<void()>& fnDialog);

/// Shows the dialog of the block on the calling (worker) thread and sets the
/// cancelled flag for every end but OK: a dialog that could not be shown was
/// accepted by nobody.
void ShowDialogOfBlock(DialogThreadParameters& oBlock, platform::DLGPROC pfnProcedure);

std::unique_ptr<DialogThreadParameters> MakeBlock(HANDLE hPrinter, HINSTANCE hModule,
                                                  HINSTANCE hLanguage,
                                                  const CVString& sHelpReference, void* pvRecord,
                                                  int iTemplateId);

}  // namespace printtimedialogs::internal
