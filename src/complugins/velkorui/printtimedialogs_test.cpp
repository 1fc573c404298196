// The print-time dialogs run through a scripted presenter: the templates of
// this library, the English texts of the language library, the worker threads.
#include "complugins/velkorui/printtimedialogs.h"

#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "platform/modules/moduleloader.h"
#include "platform/presenter/scriptedpresenter.h"
#include "platform/presenter/terminalpresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/messagewindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace printtimedialogs
{
namespace
{

using testsupport::Control;
using testsupport::ObservingPresenter;

// Plays each print-time dialog from a script of typed text and button presses, then compares the
// record, the message boxes and the controls with what is expected. The language library is loaded
// once for the suite; a test fills a record, creates its presenter before it calls a runner, and
// looks at the outcome once the runner has returned. A script that ends while its dialog is still
// open gives a run that is not accepted, which is how several tests reach the cancel path. Shown()
// gives a control as it first appeared, before the script acted, so a disabled OK can go with an
// accepted run. The beep counter and the internet check outlive a test, so the first is compared
// by difference and the second is put back.
class PrintTimeDialogTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The handle has to stay loaded until the last test has ended: the dialogs take their
        // texts from it, and Text() reads the expected strings from the same place, so both sides
        // of a comparison share one source.
        s_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(s_hLanguage, nullptr) << platform::GetLastLoadErrorText();
    }
    static void TearDownTestSuite() { platform::FreeLibrary(s_hLanguage); }

    static HINSTANCE Module() { return testsupport::ProgramModule(); }
    static HINSTANCE Language() { return s_hLanguage; }
    static std::u16string Text(UINT uiId) { return testsupport::Text(s_hLanguage, uiId); }

    static inline HINSTANCE s_hLanguage = nullptr;
};

// Builds a record that is not a re-prompt and proposes no passcode; tests that need either set it
// afterwards. The fixed user name is what the check of control 1021 looks for.
SecurePrintPasscodeRecord SecureRecord(int iMinimum, int iMaximum, bool bNonNumeric,
                                       const char16_t* pszAllowed = u"")
{
    SecurePrintPasscodeRecord oRecord;
    oRecord.sUserName = u"jsmith";
    oRecord.iMinimumLength = iMinimum;
    oRecord.iMaximumLength = iMaximum;
    oRecord.bNonNumericAllowed = bNonNumeric;
    oRecord.sAllowedCharacters = pszAllowed;
    return oRecord;
}

TEST_F(PrintTimeDialogTest, SecurePrintChecksWhatIsTyped)
{
    const std::u16string sTitle = Text(1169);
    // Each row is one complete dialog run. A row with an accepted result needs a script that ends
    // in a successful OK; in the rows that are not accepted the passcode must come back empty,
    // even where one was proposed.
    static const struct
    {
        const char* pszCase;
        SecurePrintPasscodeRecord oRecord;
        // Placed in the record before the run, as if proposed by the caller. It gets past the
        // filtering of keystrokes, so only the check at OK can catch a proposal of the wrong
        // length.
        const char16_t* pszProposed;
        bool bReprompt;
        // One action per line: template id, dot, control id, then the action. In 104 the passcode
        // edit is 1017, its confirmation 1019, OK is 1 and Cancel is 2. Typing goes through the
        // edit's filtering, so "12a34" leaves 1234.
        std::string sScript;
        bool bAccepted;
        const char16_t* pszPasscode;
        // The wording depends on the limits and on the kind of passcode: 4 and 4 with digits only
        // gives "4 digits", 3 and 3 with other characters allowed gives "3 characters", and a
        // range such as 4 to 8 says "characters" even when only digits are allowed.
        const char16_t* pszHint;
        // Text ids of the expected boxes, in the order they appear. A first run that is left
        // unaccepted ends with 1349, a re-prompt with 1758. So the short proposal gives 2983 for
        // the refusal and then 1349 for the end, while differing entries give 1349 alone.
        std::vector<UINT> vuiBoxes;
    } s_aCases[] = {
        {"four digits",
         SecureRecord(4, 4, false),
         u"",
         false,
         "104.1017 type 1234\n104.1019 type 1234\n104.1 press\n",
         true,
         u"1234",
         u"The passcode must be 4 digits long.",
         {}},
        {"letters are not digits",
         SecureRecord(4, 4, false),
         u"",
         false,
         "104.1017 type 12a34\n104.1019 type 1b234\n104.1 press\n",
         true,
         u"1234",
         u"The passcode must be 4 digits long.",
         {}},
        {"a range of lengths",
         SecureRecord(4, 8, false),
         u"",
         false,
         "104.1017 type 123456789\n104.1019 type 12345678\n104.1 press\n",
         true,
         u"12345678",
         u"The passcode must be 4 to 8 characters long.",
         {}},
        {"allowed characters: a refused keystroke is undone",
         SecureRecord(3, 3, true, u"abc12"),
         u"",
         false,
         "104.1017 type abxc\n104.1019 type azbc\n104.1 press\n",
         true,
         u"abc",
         u"The passcode must be 3 characters long.",
         {}},
        {"the confirmation undoes to its own text, not the passcode's",
         SecureRecord(3, 6, true, u"abc"),
         u"",
         false,
         "104.1017 type abc\n104.1019 type zabc\n104.1 press\n",
         true,
         u"abc",
         u"The passcode must be 3 to 6 characters long.",
         {}},
        {"the confirmation differs",
         SecureRecord(4, 4, false),
         u"",
         false,
         "104.1017 type 1234\n104.1019 type 1235\n104.1 press\n",
         false,
         u"",
         u"The passcode must be 4 digits long.",
         {1349}},
        {"a proposal too short is refused at OK",
         SecureRecord(4, 4, false),
         u"123",
         false,
         "104.1 press\n",
         false,
         u"",
         u"The passcode must be 4 digits long.",
         {2983, 1349}},
        {"a range refuses a short proposal",
         SecureRecord(4, 8, false),
         u"123",
         false,
         "104.1 press\n104.1017 type 1234\n104.1019 type 1234\n104.1 press\n",
         true,
         u"1234",
         u"The passcode must be 4 to 8 characters long.",
         {2899}},
        {"cancel of a re-prompt",
         SecureRecord(4, 4, false),
         u"",
         true,
         "104.2 press\n",
         false,
         u"",
         u"The passcode must be 4 digits long.",
         {1758}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ObservingPresenter oPresenter(oCase.sScript);
        // The runner writes its answer into the record, so each run works on a copy and the
        // constant table keeps its inputs.
        SecurePrintPasscodeRecord oRecord = oCase.oRecord;
        oRecord.sPasscode = oCase.pszProposed;
        oRecord.bReprompt = oCase.bReprompt;
        EXPECT_EQ(RunSecurePrintDialogThread(nullptr, Module(), Language(), CVString(), oRecord),
                  oCase.bAccepted);
        // Holds for both outcomes: the proposal "123" must not survive a run that was not
        // accepted, or a caller could take it for an answer.
        EXPECT_EQ(std::u16string(oRecord.sPasscode.GetView()), oCase.pszPasscode);
        const Control* poHint = oPresenter.Shown(104, 1023);
        ASSERT_NE(poHint, nullptr);
        EXPECT_EQ(poHint->sText, oCase.pszHint);
        const Control* poUser = oPresenter.Shown(104, 1021);
        ASSERT_NE(poUser, nullptr);
        EXPECT_EQ(poUser->sText, u"jsmith");
        const Control* poPasscode = oPresenter.Shown(104, 1017);
        ASSERT_NE(poPasscode, nullptr);
        EXPECT_TRUE(poPasscode->bPassword);
        EXPECT_TRUE(poPasscode->sText.empty());  // never handed out
        const std::vector<platform::ScriptedPresenter::Box> voBoxes = oPresenter.Boxes();
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(voBoxes.size(), oCase.vuiBoxes.size());
        for (std::size_t i = 0; i < voBoxes.size(); ++i)
        {
            const UINT uiText = oCase.vuiBoxes[i];
            // Texts 2983 and 2899 have the lengths and the dialog's title filled in, so they are
            // compared with the finished sentence; the other texts are shown just as the language
            // library holds them.
            if (uiText == 2983)
                EXPECT_EQ(voBoxes[i].sText,
                          u"The passcode must be exactly 4 characters long. "
                          u"Enter it again in the " +
                              sTitle + u" dialog.");
            else if (uiText == 2899)
                EXPECT_EQ(voBoxes[i].sText,
                          u"The passcode must be 4 to 8 characters long. "
                          u"Enter it again in the " +
                              sTitle + u" dialog.");
            else
                EXPECT_EQ(voBoxes[i].sText, Text(uiText));
            // The caption tells the kinds of box apart: 1802 for a cancelled re-prompt, the
            // dialog's own title 1169 for a cancelled first prompt, and 2412 for a refused length.
            EXPECT_EQ(voBoxes[i].sCaption,
                      Text(uiText == 1758 ? 1802 : (uiText == 1349 ? 1169 : 2412)));
            EXPECT_EQ(voBoxes[i].uiFlags & MB_ICONMASK, MB_ICONWARNING);
        }
    }
}

// The result proves the caret position as well as the text: had the caret gone back to the start
// when "x" was undone, the following "c" would have given "cab" instead of "abc".
TEST_F(PrintTimeDialogTest, ARefusedKeystrokeBeepsAndKeepsTheCaret)
{
    // "ab" then "x" (refused: back to "ab", caret after "b"), then "c".
    ObservingPresenter oPresenter("104.1017 type abxc\n104.1019 type abc\n104.1 press\n");
    SecurePrintPasscodeRecord oRecord = SecureRecord(3, 3, true, u"abc");
    // The counter runs on through the whole process, so only the difference counts. Exactly one
    // beep is expected, for the single refused "x"; the accepted keystrokes add none.
    const std::uint64_t uiBeeps = platform::GetBeepCount();
    EXPECT_TRUE(RunSecurePrintDialogThread(nullptr, Module(), Language(), CVString(), oRecord));
    EXPECT_EQ(std::u16string(oRecord.sPasscode.GetView()), u"abc");
    EXPECT_EQ(platform::GetBeepCount(), uiBeeps + 1);
    // This field holds passcode text while the dialog is up, so leaving it filled would hand the
    // secret back to the caller through a second field.
    EXPECT_TRUE(oRecord.sLastAcceptedText.IsEmpty());  // not kept after the dialog
}

// Runs all three modal runners and the PDF-reader warning in both situations where nobody can
// answer. Every record starts with usable values, so a runner that simply left its record alone
// would be noticed.
TEST_F(PrintTimeDialogTest, ADialogThatCannotBeShownIsCancelledNeverAccepted)
{
    for (const bool bNobody : {true, false})
    {
        SCOPED_TRACE(bNobody ? "the headless presenter" : "a presenter that fails to show");
        // Stays null in the first round, so no scripted presenter exists and the headless one is
        // used. In the second round it lives to the end of the loop body and so covers all four
        // dialogs.
        std::unique_ptr<ObservingPresenter> poPresenter;
        if (!bNobody)
            poPresenter = std::make_unique<ObservingPresenter>("", false);
        SecurePrintPasscodeRecord oSecure = SecureRecord(4, 4, false);
        oSecure.sPasscode = u"1234";  // a valid proposal is not taken for an answer
        EXPECT_FALSE(
            RunSecurePrintDialogThread(nullptr, Module(), Language(), CVString(), oSecure));
        EXPECT_TRUE(oSecure.sPasscode.IsEmpty());

        LdapLoginCredentials oLogin;
        oLogin.sEmailAddress = u"jsmith@example.test";
        oLogin.sPassword = u"secret";
        oLogin.iAuthenticationMode = 1;
        EXPECT_FALSE(RunLdapLoginDialogThread(nullptr, Module(), Language(), CVString(), oLogin));
        EXPECT_TRUE(oLogin.sPassword.IsEmpty());

        AccountingDialogData oAccounting;
        oAccounting.iAccountingSystem = 7623;
        oAccounting.sUserId = u"u1";
        // Starts at a valid index, so that the -1 expected below shows a reset and not just the
        // default of the structure.
        oAccounting.iAccountTypeIndex = 1;
        EXPECT_FALSE(
            RunAccountingDialogThread(nullptr, Module(), Language(), CVString(), &oAccounting));
        EXPECT_TRUE(oAccounting.sUserId.IsEmpty());
        EXPECT_EQ(oAccounting.iAccountTypeIndex, -1);

        ReaderWarningResult oReader;
        oReader.sApplicationVersion = u"11.0";
        // The warning reports -1 for "not shown", distinct from 2 for a dialog that was closed,
        // and the "Fix" byte must stay 0 so that no choice is read into it.
        EXPECT_EQ(RunReaderWarningDialog(Module(), Language(), oReader), -1);
        EXPECT_EQ(oReader.abResult[0], 0);
    }
}

TEST_F(PrintTimeDialogTest, AMissingTemplateIsACancel)
{
    ObservingPresenter oPresenter("104.1017 type 1234\n104.1019 type 1234\n104.1 press\n");
    SecurePrintPasscodeRecord oRecord = SecureRecord(4, 4, false);
    oRecord.sPasscode = u"1234";
    // The language library is passed as the module too, and it has no template 104. The script
    // would give a valid passcode if the dialog came up, so the refusal can only come from the
    // failed lookup.
    EXPECT_FALSE(RunSecurePrintDialogThread(nullptr, Language(), Language(), CVString(), oRecord));
    EXPECT_TRUE(oRecord.sPasscode.IsEmpty());
}

TEST_F(PrintTimeDialogTest, TheSecurePrintWaitLeavesTheCallersMessagesQueued)
{
    ObservingPresenter oPresenter("104.1017 type 1234\n104.1019 type 1234\n104.1 press\n");
    oPresenter.SetPause(std::chrono::milliseconds(350));  // several 100 ms steps of peeking
    // Posted without a window, the message lands in this thread's own queue. It has to be there
    // before the run starts, since the wait is what might swallow it.
    ASSERT_TRUE(platform::PostMessage(nullptr, WM_APP + 7, 42, 0));
    SecurePrintPasscodeRecord oRecord = SecureRecord(4, 4, false);
    EXPECT_TRUE(RunSecurePrintDialogThread(nullptr, Module(), Language(), CVString(), oRecord));
    MSG oMessage{};
    // The wait may look at queued messages but must not remove them. A peek that removed them
    // would leave this call with nothing to fetch, and the caller's program would lose its own
    // messages during printing.
    ASSERT_TRUE(platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(oMessage.message, WM_APP + 7);
    EXPECT_EQ(oMessage.wParam, 42u);
}

TEST_F(PrintTimeDialogTest, AccountingTemplateBySystemAndOption)
{
    // Option 7643 turns 7621 and 7622 to template 7, but 7629 keeps template 6 with it, so the
    // system is decided before the option. 7632 comes with 7642, which does not select template 7,
    // and ends at template 1.
    static const struct
    {
        int iSystem;
        int iFdi;
        int iTemplate;
    } s_aCases[] = {{7623, 0, 3},    {7624, 0, 5},    {7625, 0, 4},   {7626, 0, 2}, {7627, 0, 6},
                    {7628, 0, 6},    {7629, 7643, 6}, {7630, 0, 6},   {7631, 0, 6}, {7621, 0, 1},
                    {7621, 7643, 7}, {7622, 7643, 7}, {7632, 7642, 1}};
    for (const auto& oCase : s_aCases)
    {
        EXPECT_EQ(ChooseAccountingTemplate(oCase.iSystem, oCase.iFdi), oCase.iTemplate)
            << oCase.iSystem << " " << oCase.iFdi;
    }
}

// The first press of OK meets a disabled button and the typing into 1001 a disabled edit, so
// neither has an effect. Only "B-77" in the billing id enables OK, and the second press is
// accepted.
TEST_F(PrintTimeDialogTest, TheFieldTableDisablesAndRequires)
{
    // 7631: user id, user passcode and account id emptied and disabled; OK
    // needs a billing id.
    ObservingPresenter oPresenter("6.1 press\n6.1001 type user\n6.1010 type B-77\n6.1 press\n");
    AccountingDialogData oRecord;
    oRecord.iAccountingSystem = 7631;
    oRecord.iSaveIdsOption = 7650;
    // Remembered ids are supplied for fields that system 7631 does not use. They must be emptied,
    // not merely disabled, or they would travel on with the accepted record.
    oRecord.sUserId = u"remembered";
    oRecord.sAccountId = u"acct";
    oRecord.sBillingId = u"";
    EXPECT_TRUE(RunAccountingDialogThread(nullptr, Module(), Language(), CVString(), &oRecord));
    EXPECT_EQ(std::u16string(oRecord.sBillingId.GetView()), u"B-77");
    EXPECT_TRUE(oRecord.sUserId.IsEmpty());
    EXPECT_TRUE(oRecord.sAccountId.IsEmpty());
    for (const int iId : {1001, 1008, 1005})
    {
        const Control* poControl = oPresenter.Shown(6, iId);
        ASSERT_NE(poControl, nullptr);
        EXPECT_FALSE(poControl->bEnabled) << iId;
        // A password control is let through without a look at its text; for a plain edit the text
        // itself must be gone.
        EXPECT_TRUE(poControl->bPassword || poControl->sText.empty()) << iId;
    }
    EXPECT_TRUE(oPresenter.Shown(6, 1010)->bEnabled);
    EXPECT_FALSE(oPresenter.Shown(6, 1012)->bEnabled);  // until a billing id is there
    EXPECT_FALSE(oPresenter.Shown(6, IDOK)->bEnabled);

    // 7629: the user passcode stays off even with a user id.
    const AccountingFieldRow* poRow = FindAccountingFieldRow(7629);
    ASSERT_NE(poRow, nullptr);
    EXPECT_EQ(poRow->aeUse[kUserPasscodeColumn], FieldUse::NotUsed);
    // 7627 is shown with template 6 and still has no row, so code that looks up a row has to cope
    // with null even for a system that uses one of the table's templates.
    EXPECT_EQ(FindAccountingFieldRow(7627), nullptr);
}

// The first three rows check lengths and the others characters. Both happen while text is entered:
// 16 letters typed into a standard user id stop at 12, and a paste of "x y!z" is kept as "xyz"
// instead of being refused.
TEST_F(PrintTimeDialogTest, AccountingLimitsAndFilters)
{
    static const struct
    {
        const char* pszCase;
        int iSystem;
        // Selects the character filter: with 1 only letters and digits remain of "a-b_1", with 3
        // "@", "~" and "#" pass but the comma is dropped, and with 0 the comma depends on the
        // product code and on long ids.
        int iKind;
        bool bLongIds;
        // Matters here only for the comma. With VK1000 both ids keep it, although ";" is still
        // dropped from the account id; with VK4530 both ids lose it.
        const char16_t* pszProduct;
        std::string sScript;
        const char16_t* pszUserId;
        const char16_t* pszAccountId;
    } s_aCases[] = {
        {"standard ids are 12 and 5", 7621, 0, false, u"",
         "1.1002 select 1\n1.1001 type abcdefghijklmnop\n1.1005 type 1234567\n1.1 press\n",
         u"abcdefghijkl", u"12345"},
        {"group account ids are 3", 7621, 0, false, u"",
         "1.1002 select 2\n1.1001 type u\n1.1005 type 1234567\n1.1 press\n", u"u", u"123"},
        {"long ids are 32", 7621, 0, true, u"",
         "1.1002 select 1\n1.1001 type " + std::string(40, 'a') + "\n1.1005 type 1\n1.1 press\n",
         u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", u"1"},
        {"alphanumeric, typed and pasted", 7622, 1, false, u"",
         "1.1001 type a-b_1\n1.1005 paste x y!z\n1.1 press\n", u"ab1", u"xyz"},
        {"extended characters", 7622, 3, false, u"",
         "1.1001 type a@b,c~\n1.1005 paste a,b#c\n1.1 press\n", u"a@bc~", u"ab#c"},
        {"account ids take a comma", 7622, 0, false, u"VK1000",
         "1.1001 type a,b\n1.1005 paste c,d;e\n1.1 press\n", u"a,b", u"c,de"},
        {"one family's account ids take none", 7622, 0, false, u"VK4530",
         "1.1001 type a,b\n1.1005 paste c,d\n1.1 press\n", u"ab", u"cd"},
        {"long ids take none", 7622, 0, true, u"", "1.1001 type a,b\n1.1005 paste c,d\n1.1 press\n",
         u"ab", u"cd"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ObservingPresenter oPresenter(oCase.sScript);
        AccountingDialogData oRecord;
        oRecord.iAccountingSystem = oCase.iSystem;
        oRecord.iControllerKind = oCase.iKind;
        oRecord.bLongIds = oCase.bLongIds;
        // Kept in step with bLongIds, as the two describe one setting. The standard system still
        // cuts to its own lengths: 12 with the value 33, and 32 with long ids and the value 65.
        oRecord.iMaximumIdLength = oCase.bLongIds ? 65 : 33;
        oRecord.sProductCode = oCase.pszProduct;
        EXPECT_TRUE(RunAccountingDialogThread(nullptr, Module(), Language(), CVString(), &oRecord));
        EXPECT_EQ(std::u16string(oRecord.sUserId.GetView()), oCase.pszUserId);
        EXPECT_EQ(std::u16string(oRecord.sAccountId.GetView()), oCase.pszAccountId);
    }
}

TEST_F(PrintTimeDialogTest, ControllerKindTwoFiltersEachField)
{
    // The script is UTF-8: the two bytes after "u" are an e with acute accent, the next three the
    // euro sign. The same accented letter goes into the user id and the account id to show that
    // their filters differ.
    ObservingPresenter oPresenter(
        "6.1001 type u\xc3\xa9\xe2\x82\xac\n6.1005 paste a\xc3\xa9z\n6.1008 paste 9999\n"
        "6.1008 type 12345\n6.1010 type b\n6.1012 type 4321\n6.1 press\n");
    AccountingDialogData oRecord;
    oRecord.iAccountingSystem = 7627;
    oRecord.iControllerKind = 2;
    const std::uint64_t uiBeeps = platform::GetBeepCount();
    EXPECT_TRUE(RunAccountingDialogThread(nullptr, Module(), Language(), CVString(), &oRecord));
    EXPECT_EQ(std::u16string(oRecord.sUserId.GetView()), u"u\u00e9");      // Latin-1, not the euro
    EXPECT_EQ(std::u16string(oRecord.sAccountId.GetView()), u"az");        // ASCII only
    // The passcode edit refuses a paste outright, unlike the id edits, which keep the permitted
    // part. Were the paste let in, "9999" would be found in the result beside the typed digits.
    EXPECT_EQ(std::u16string(oRecord.sUserPasscode.GetView()), u"12345");  // the paste refused
    EXPECT_EQ(std::u16string(oRecord.sBillingPasscode.GetView()), u"4321");
    // Only a lower bound, because the refused paste must beep while the number of beeps from the
    // dropped characters is left open.
    EXPECT_GE(platform::GetBeepCount(), uiBeeps + 1);
}

// The two-character passcode "ab" is refused with box 1232 and the dialog stays open. The script
// then ends, which cancels the run with box 1319.
TEST_F(PrintTimeDialogTest, AShortPasscodeIsRefusedAndCancelEmptiesTheRecord)
{
    ObservingPresenter oPresenter("2.1001 type u1\n2.1008 type ab\n2.1005 type acc\n2.1 press\n");
    AccountingDialogData oRecord;
    oRecord.iAccountingSystem = 7626;
    // Set before the run and never touched by the script, like the type index and the device flag
    // below. Cancel must clear values the caller brought along, not just those typed in the
    // dialog.
    oRecord.sBillingId = u"kept-before";
    oRecord.iAccountTypeIndex = 2;
    oRecord.bEnterAtDevice = true;
    EXPECT_FALSE(RunAccountingDialogThread(nullptr, Module(), Language(), CVString(), &oRecord));
    EXPECT_EQ(oPresenter.BoxTexts(), (std::vector<std::u16string>{Text(1232), Text(1319)}));
    EXPECT_EQ(oPresenter.Boxes()[0].sCaption, Text(2412));
    EXPECT_EQ(oPresenter.Boxes()[1].sCaption, Text(3540));
    EXPECT_TRUE(oRecord.sUserId.IsEmpty());
    EXPECT_TRUE(oRecord.sAccountId.IsEmpty());
    EXPECT_TRUE(oRecord.sUserPasscode.IsEmpty());
    EXPECT_TRUE(oRecord.sBillingId.IsEmpty());
    EXPECT_EQ(oRecord.iAccountTypeIndex, -1);
    EXPECT_FALSE(oRecord.bEnterAtDevice);
}

TEST_F(PrintTimeDialogTest, TemplateSevenAtTheDevice)
{
    // Choosing 1013, entry at the device, makes OK available without any id, so the next press is
    // accepted. At the start 1014 is ticked and OK is off.
    ObservingPresenter oPresenter("7.1013 press\n7.1 press\n");
    AccountingDialogData oRecord;
    oRecord.iAccountingSystem = 7621;
    oRecord.iFdiOption = 7643;
    EXPECT_TRUE(RunAccountingDialogThread(nullptr, Module(), Language(), CVString(), &oRecord));
    EXPECT_TRUE(oRecord.bEnterAtDevice);
    EXPECT_FALSE(oPresenter.Shown(7, IDOK)->bEnabled);  // "enter now" without a user id
    EXPECT_TRUE(oPresenter.Shown(7, 1014)->bChecked);
}

bool NoInternet()
{
    return false;
}

TEST_F(PrintTimeDialogTest, HelpOpensThroughThePresenterUnlessTheInternetIsOutOfReach)
{
    for (const bool bOffline : {false, true})
    {
        SCOPED_TRACE(bOffline ? "offline" : "online");
        // The unary plus turns the lambda into a plain function pointer, the type that the hook
        // takes and that &NoInternet already has.
        SetInternetAccessCheckForTesting(bOffline ? &NoInternet : +[] { return true; });
        ObservingPresenter oPresenter("3.1006 press\n");
        AccountingDialogData oRecord;
        oRecord.iAccountingSystem = 7623;
        // The "%s" of the help reference is replaced by the page name for the dialog,
        // "db_accounting" for this one. The run is not accepted because the script only presses
        // the help button and then ends.
        EXPECT_FALSE(RunAccountingDialogThread(nullptr, Module(), Language(),
                                               CVString(u"http://help.example.test/%s.html"),
                                               &oRecord));
        if (bOffline)
        {
            EXPECT_TRUE(oPresenter.Help().empty());
            // Looks at the first box alone, since ending the script without an answer can add a
            // box of its own.
            EXPECT_EQ(oPresenter.BoxTexts().front(), Text(1768));
        }
        else
        {
            EXPECT_EQ(
                oPresenter.Help(),
                (std::vector<std::u16string>{u"http://help.example.test/db_accounting.html"}));
        }
    }
    // The replacement stays in force for the whole process until it is reset; null brings back the
    // answer of the device network library.
    SetInternetAccessCheckForTesting(nullptr);
}

TEST_F(PrintTimeDialogTest, ReaderWarningMessageAndResult)
{
    // "Fix" is preselected, so pressing OK at once gives 1 and 0. Closing the dialog leaves both
    // bytes 0 in spite of that preselection: the choices count only after OK.
    static const struct
    {
        const char* pszCase;
        std::string sScript;
        INT_PTR iResult;
        std::uint8_t bFix;
        std::uint8_t bDoNotShow;
    } s_aCases[] = {
        {"fix, shown again", "8.1 press\n", IDOK, 1, 0},
        {"fix, never again", "8.2006 press\n8.1 press\n", IDOK, 1, 1},
        {"keep", "8.2004 press\n8.1 press\n", IDOK, 0, 0},
        {"closed", "8 close\n", IDCANCEL, 0, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ObservingPresenter oPresenter(oCase.sScript);
        ReaderWarningResult oResult;
        oResult.sApplicationVersion = u"11.0.23";
        EXPECT_EQ(RunReaderWarningDialog(Module(), Language(), oResult), oCase.iResult);
        EXPECT_EQ(oResult.abResult[0], oCase.bFix);
        EXPECT_EQ(oResult.abResult[1], oCase.bDoNotShow);
        // Only the major number reaches the texts, so "11.0.23" appears as "11" in the message and
        // in the label of the "Fix" choice.
        EXPECT_EQ(oPresenter.Shown(8, 2000)->sText,
                  u"Version 11 of the PDF reader may replace this driver's print settings with "
                  u"its own.\r\n\r\n" +
                      Text(4571) + u"\r\n\r\nChoose how version 11 prints this document.");
        EXPECT_EQ(oPresenter.Shown(8, 2007)->sText,
                  u"Fix (Recommended): let version 11 of the PDF reader print with this "
                  u"driver's settings");
        EXPECT_EQ(oPresenter.Shown(8, 2006)->sText, u"Do Not Show This Again");
    }
}

TEST_F(PrintTimeDialogTest, SmartCardMessageOnItsOwnThread)
{
    ObservingPresenter oPresenter("");
    // The boxes can be read right after this call because it returns only when the worker thread
    // has ended. The caption id comes before the text id.
    ShowSmartCardMessageThread(nullptr, Module(), Language(), 3280, 3324);
    const auto voBoxes = oPresenter.Boxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(voBoxes[0].sCaption, Text(3280));
    EXPECT_EQ(voBoxes[0].sText, Text(3324));
    EXPECT_EQ(voBoxes[0].uiFlags & MB_ICONMASK, MB_ICONWARNING);
}

TEST_F(PrintTimeDialogTest, LdapDialogWithoutAPhonebookStaysOpenThenCancels)
{
    // The directory itself is reached in the tool tests; here OK is offered
    // only when complete, and a failed login keeps the dialog open.
    ObservingPresenter oPresenter("1027.1 press\n1027.1017 type pw\n1027.1 press\n");
    LdapLoginCredentials oLogin;
    oLogin.iAuthenticationMode = 1;
    oLogin.sEmailAddress = u"jsmith@example.test";
    EXPECT_FALSE(RunLdapLoginDialogThread(nullptr, Module(), Language(), CVString(), oLogin));
    EXPECT_FALSE(oPresenter.Shown(1027, IDOK)->bEnabled);
    // The first press of OK adds no box, as the button is off until a password is there. The
    // second one fails without a phonebook and gives 4554; 4542 follows when the script ends and
    // the login is cancelled.
    EXPECT_EQ(oPresenter.BoxTexts(), (std::vector<std::u16string>{Text(4554), Text(4542)}));
    EXPECT_TRUE(oLogin.sPassword.IsEmpty());
}

// What the terminal shows, read until `sWanted` appears (or a few seconds pass).
void ReadUntil(int iMaster, std::string& sSeen, const std::string& sWanted)
{
    // Gives up after 100 waits of 50 ms, about 5 seconds of silence, and returns without reporting
    // it, so the caller has to check the text. The search covers everything gathered so far
    // because a prompt may arrive split over two reads.
    for (int iTry = 0; iTry < 100 && sSeen.find(sWanted) == std::string::npos; ++iTry)
    {
        pollfd oPoll{iMaster, POLLIN, 0};
        if (::poll(&oPoll, 1, 50) <= 0)
            continue;
        char szBuffer[256];
        const ssize_t iRead = ::read(iMaster, szBuffer, sizeof szBuffer);
        if (iRead > 0)
            sSeen.append(szBuffer, static_cast<std::size_t>(iRead));
    }
}

// Uses a pseudo-terminal: the presenter reads and writes the slave side while the test acts as the
// person at the master side.
TEST_F(PrintTimeDialogTest, SecurePrintAtATerminal)
{
    int iMaster = -1;
    int iSlave = -1;
    ASSERT_EQ(::openpty(&iMaster, &iSlave, nullptr, nullptr, nullptr), 0);
    {
        platform::TerminalPresenter oTerminal(iSlave, iSlave);
        platform::IPresenter::SetForTesting(&oTerminal);
        SecurePrintPasscodeRecord oRecord = SecureRecord(4, 4, false);
        bool bAccepted = false;
        // The runner blocks its caller until the dialog ends, so it needs a thread of its own;
        // this one has to stay free to read the prompts and type the answers.
        std::thread oCaller(
            [&] {
                bAccepted =
                    RunSecurePrintDialogThread(nullptr, Module(), Language(), CVString(), oRecord);
            });
        std::string sSeen;
        ReadUntil(iMaster, sSeen, "Passcode:");
        ASSERT_EQ(::write(iMaster, "4321\n", 5), 5);
        // The match is case-sensitive, so the earlier wait for "Passcode:" cannot be met by this
        // prompt, nor this wait by the first one.
        ReadUntil(iMaster, sSeen, "Confirm passcode:");
        ASSERT_EQ(::write(iMaster, "4321\n", 5), 5);
        // The other thread writes bAccepted and oRecord, so both may be read only after the join.
        oCaller.join();
        ReadUntil(iMaster, sSeen, "digits long.");
        // Must come before the end of this block, where oTerminal is destroyed; otherwise later
        // dialogs would be sent to a presenter that no longer exists.
        platform::IPresenter::SetForTesting(nullptr);
        EXPECT_TRUE(bAccepted);
        EXPECT_EQ(std::u16string(oRecord.sPasscode.GetView()), u"4321");
        EXPECT_NE(sSeen.find("== Secure Print =="), std::string::npos) << sSeen;
        EXPECT_NE(sSeen.find("User name: jsmith"), std::string::npos) << sSeen;
        EXPECT_NE(sSeen.find("The passcode must be 4 digits long."), std::string::npos) << sSeen;
        // A terminal normally echoes what is typed. That the digits appear nowhere in the output
        // shows that both entries were read without echo and that the passcode was not printed
        // afterwards.
        EXPECT_EQ(sSeen.find("4321"), std::string::npos) << sSeen;
    }
    ::close(iSlave);
    ::close(iMaster);
}

TEST_F(PrintTimeDialogTest, EachDialogThreadShowsItsDialogInTheLibrarysActivationContext)
{
    ObservingPresenter oPresenter("104.1017 type abc\n104.1019 type abc\n104.1 press\n");
    SecurePrintPasscodeRecord oRecord = SecureRecord(3, 3, true, u"abc");
    EXPECT_TRUE(RunSecurePrintDialogThread(nullptr, Module(), Language(), CVString(), oRecord));
    EXPECT_NE(oPresenter.ContextOf(104), nullptr);
    // The calling thread is in none, before and after.
    HANDLE hContext = INVALID_HANDLE_VALUE;
    // The handle starts as INVALID_HANDLE_VALUE, so the null expected next must have been written
    // by this call. It means that the context used for the dialog stayed on the worker thread.
    ASSERT_TRUE(platform::GetCurrentActCtx(&hContext));
    EXPECT_EQ(hContext, nullptr);
}

}  // namespace
}  // namespace printtimedialogs
