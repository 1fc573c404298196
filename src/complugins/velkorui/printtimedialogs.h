// The dialogs that the vertical features show at print time: the secure-print
// passcode, the accounting ids, the directory (LDAP) login, the smart-card
// warning and the PDF-reader warning. Each but the PDF-reader warning runs
// modally on a worker thread of its own while the caller waits; the templates
// are this library's resources and every text comes by id from the language
// library. A dialog that cannot be shown counts as cancelled.
#pragma once

#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <array>
#include <cstdint>

class LDAPPhonebook;

namespace printtimedialogs
{

/// Template ids of the dialogs (resources of this library).
inline constexpr int kSecurePrintTemplate = 104;
inline constexpr int kLdapLoginTemplate = 1027;
inline constexpr int kReaderWarningTemplate = 8;

/// The private messages a dialog posts itself once it is up.
inline constexpr UINT kBringToFrontMessage = 0x8064;
inline constexpr UINT kLdapBringToFrontMessage = 0x812C;

/// The data record of the secure-print dialog.
struct SecurePrintPasscodeRecord
{
    CVString sUserName;
    CVString sPasscode;  ///< in: the proposed text; out: the text entered
    bool bNonNumericAllowed = false;
    CVString sAllowedCharacters;
    CVString sLastAcceptedText;  ///< undoes a rejected keystroke in the passcode edit
    int iMinimumLength = 0;
    int iMaximumLength = 0;
    bool bReprompt = false;  ///< asked again: expired, or to be given every time
};

/// The data record of the directory-login dialog.
struct LdapLoginCredentials
{
    CVString sEmailAddress;  ///< or user name
    CVString sPassword;
    bool bPasswordRequired = true;
    int iAuthenticationMode = 0;  ///< 1 directory server, 2 domain, 0 none
    LDAPPhonebook* poPhonebook = nullptr;
};

/// The data record of the accounting dialog (value ids of the accounting
/// features).
struct AccountingDialogData
{
    CVString sUserId;
    CVString sAccountId;
    CVString sProductCode;
    int iAccountTypeIndex = -1;  ///< 0 default group, 1 general, 2 group, -1 not set
    int iAccountingSystem = 0;
    int iPromptOption = 0;
    int iSaveIdsOption = 0;
    int iMaskUserId = 0;
    int iMaskAccountId = 0;
    int iMaskBillingId = 0;
    int iFdiOption = 0;
    CVString sBillingId;
    CVString sUserPasscode;
    CVString sBillingPasscode;
    bool bSuspendPromptEnabled = false;
    bool bEnterAtDevice = false;
    int iMaximumIdLength = 33;
    bool bLongIds = false;
    int iControllerKind = 0;
};

/// The parameter block of one dialog run: allocated and freed by the caller,
/// written by the worker thread only while the caller waits.
struct DialogThreadParameters
{
    HANDLE hPrinter = nullptr;
    HINSTANCE hModule = nullptr;
    HINSTANCE hLanguage = nullptr;
    CVString sHelpReference;
    void* pvRecord = nullptr;
    bool bCancelled = false;
    bool bAuthenticated = false;  ///< the directory login only
    std::uint16_t uiHotKeyId = 0;
    std::int32_t iTemplateId = 0;
    /// The confirmation edit's own last accepted text (secure print).
    CVString sLastAcceptedConfirmation;
};

/// How one field of templates 4 and 6 is used by an accounting system.
enum class FieldUse
{
    Required = 0,
    NotUsed = 1,  ///< emptied and disabled
    Optional = 2
};
/// The fields of templates 4 and 6, in the order of the table's columns.
enum FieldColumn
{
    kUserIdColumn,
    kUserPasscodeColumn,
    kAccountIdColumn,
    kBillingIdColumn,
    kBillingPasscodeColumn,
    kFieldColumns
};
struct AccountingFieldRow
{
    int iSystem;
    std::array<FieldUse, kFieldColumns> aeUse;
};
/// One row per accounting system of templates 4 and 6.
extern const std::array<AccountingFieldRow, 4> AccountingFieldTable;
/// The row of a system; null for a system outside the table.
const AccountingFieldRow* FindAccountingFieldRow(int iSystem);
/// The control id of a column.
int ControlOfColumn(int iColumn);

/// The accounting template for a system and fdi option.
int ChooseAccountingTemplate(int iAccountingSystem, int iFdiOption);

// --- Runners ---

bool RunSecurePrintDialogThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                                const CVString& sHelpReference, SecurePrintPasscodeRecord& oRecord);
bool RunLdapLoginDialogThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                              const CVString& sHelpReference, LdapLoginCredentials& oRecord);
bool RunAccountingDialogThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                               const CVString& sHelpReference, AccountingDialogData* poRecord);
void ShowSmartCardMessageThread(HANDLE hPrinter, HINSTANCE hModule, HINSTANCE hLanguage,
                                UINT uiCaptionId, UINT uiTextId);

/// Authenticates the block's credentials with an activity indicator on the
/// owner; see the directory-login dialog. Stores the answer in the block.
bool AuthenticateLdapUserWithProgress(HWND hOwner, DialogThreadParameters& oBlock);

/// The text of `uiId` from the block's language library, at most 256
/// characters; empty when absent.
CVString LoadDialogText(const DialogThreadParameters& oBlock, UINT uiId);

/// The PDF-reader warning's answer: byte 0 "Fix" chosen, byte 1 "Do Not Show
/// This Again" ticked.
struct ReaderWarningResult
{
    std::array<std::uint8_t, 2> abResult{};
    CVString sApplicationVersion;  ///< in: the calling application's version
};
/// Runs the PDF-reader warning on the calling thread; the dialog's result
/// (1 OK, 2 cancelled, -1 not shown).
INT_PTR RunReaderWarningDialog(HINSTANCE hModule, HINSTANCE hLanguage,
                               ReaderWarningResult& oResult);

// --- Dialog procedures ---

INT_PTR SecurePrintDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);
INT_PTR LdapLoginDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);
INT_PTR AccountingDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);
INT_PTR ReaderWarningDialogHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);

// --- Edit-control filters of the accounting dialog ---

/// Replaces the edit's procedure with `pfnFilter`, keeping the old one under
/// "SubClassWin".
void SubclassEditControl(HWND hEdit, WNDPROC pfnFilter);
LRESULT AlphanumericEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam);
LRESULT PrintableLatin1EditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam);
LRESULT PrintableAsciiEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam);
LRESULT NoPasteEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam);
LRESULT ExtendedCharsEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam);
LRESULT AccountIdEditProc(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam);
LRESULT AccountIdEditProcStrict(HWND hEdit, UINT uiMessage, WPARAM wParam, LPARAM lParam);

/// Replaces the check whether the internet is reachable (null: the device
/// network library's answer).
void SetInternetAccessCheckForTesting(bool (*pfnCheck)());

/// The product codes of the device family whose account ids take no comma.
bool IsCommaRefusingProduct(const CVString& sProductCode);

}  // namespace printtimedialogs
