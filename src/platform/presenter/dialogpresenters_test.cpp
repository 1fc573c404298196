// The presenters that answer dialogs: the answers file's checks and script,
// and the terminal presenter under a pseudo-terminal.
#include "platform/presenter/scriptedpresenter.h"
#include "platform/presenter/terminalpresenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{

/// A dialog of two edits (a name and a passcode) and OK, without windows: it
/// keeps what the presenter typed and pressed.
class FakeDialog final : public IDialogSession
{
public:
    // The template id that scripts address: "104.1019 type 1234" reaches this dialog because its
    // part before the dot is 104.
    int GetTemplateId() const override { return 104; }
    std::u16string GetCaption() const override { return u"Secure Print"; }
    // Each label stands right before its edit, and only 1019 is marked as a password. The edits
    // are listed with empty text even after Type has run, and the OK button is not listed although
    // Press takes IDOK.
    std::vector<Control> GetControls() const override
    {
        return {Static(1016, u"Name:"), Edit(1017, false), Static(1018, u"Passcode:"),
                Edit(1019, true)};
    }
    // Only 1017 goes to the name; any other id lands in the passcode, and nothing is refused here.
    // The length check waits for Press.
    bool Type(int iId, std::u16string_view sText) override
    {
        (iId == 1017 ? sName : sPasscode) = sText;
        return true;
    }
    bool Paste(int iId, std::u16string_view sText) override { return Type(iId, sText); }
    bool Select(int, int) override { return false; }
    // Stands in for a dialog procedure that checks its input on OK. With passcode "12" the press
    // returns false and iResult stays 0, so IsEnded is still false; with "1234" it ends with IDOK.
    bool Press(int iId) override
    {
        if (iId != IDOK || sPasscode.size() < 4)
            return false;  // refused: the dialog stays open
        iResult = IDOK;
        return true;
    }
    void Close() override { iResult = IDCANCEL; }
    bool IsEnded() const override { return iResult != 0; }

    std::u16string sName;
    std::u16string sPasscode;
    // Zero means still open, which works because IDOK and IDCANCEL are both nonzero.
    int iResult = 0;

private:
    static Control Static(int iId, const char16_t* pszText)
    {
        return Control{iId, u"Static", pszText, 0, true, true, false, false, {}, -1};
    }
    static Control Edit(int iId, bool bPassword)
    {
        return Control{iId, u"Edit", u"", 0, true, true, false, bPassword, {}, -1};
    }
};

// Every call in a process writes the same path, so a path returned earlier names the newest file,
// with the newest mode.
std::filesystem::path AnswersFile(const std::string& sText, mode_t uiMode)
{
    const std::filesystem::path oFolder =
        std::filesystem::temp_directory_path() / ("qd-answers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(oFolder);
    std::filesystem::path oFile = oFolder / "answers";
    std::filesystem::remove(oFile);
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode is set. The chmod then gives the exact mode, whatever the umask made of the new file.
    std::ofstream(oFile) << sText;
    ::chmod(oFile.c_str(), uiMode);
    return oFile;
}

TEST(ScriptedPresenterTest, TheAnswersFileMustBeTheUsersOwnAndPrivate)
{
    std::string sError;
    const std::filesystem::path oPrivate = AnswersFile("104.1019 type secret-1\n", 0600);
    EXPECT_NE(ScriptedPresenter::FromFile(oPrivate.string(), sError), nullptr) << sError;

    // Each mode leaves at least one bit for group or others: 0640 leaves 040, 0604 leaves 004. The
    // owner's part stays read and write, so those bits alone cause the refusal.
    for (const mode_t uiMode : {0644, 0640, 0604, 0660})
    {
        sError.clear();
        const std::filesystem::path oOpen = AnswersFile("104.1019 type secret-1\n", uiMode);
        EXPECT_EQ(ScriptedPresenter::FromFile(oOpen.string(), sError), nullptr) << uiMode;
        EXPECT_NE(sError.find("0600"), std::string::npos) << sError;
    }

    // The link points at a fresh 0600 file that would be accepted by its own path, so being a link
    // is the only ground for refusal. An old link goes first because create_symlink fails on an
    // existing name.
    const std::filesystem::path oLink = oPrivate.parent_path() / "link";
    std::filesystem::remove(oLink);
    std::filesystem::create_symlink(AnswersFile("104.1019 type secret-1\n", 0600), oLink);
    sError.clear();
    EXPECT_EQ(ScriptedPresenter::FromFile(oLink.string(), sError), nullptr);
    EXPECT_NE(sError.find("link"), std::string::npos) << sError;

    // A folder can be opened for reading, so it is the regular-file check that has to refuse it.
    sError.clear();
    EXPECT_EQ(ScriptedPresenter::FromFile(oPrivate.parent_path().string(), sError), nullptr);
    EXPECT_FALSE(sError.empty());

    // A line that cannot be read is named by its number, never by its value.
    sError.clear();
    const std::filesystem::path oBad = AnswersFile("# answers\n104.1019 tpye secret-1\n", 0600);
    EXPECT_EQ(ScriptedPresenter::FromFile(oBad.string(), sError), nullptr);
    EXPECT_EQ(sError, "line 2 of the answers cannot be read");
    std::filesystem::remove_all(oPrivate.parent_path());
}

TEST(ScriptedPresenterTest, ARefusedAnswerLeavesTheDialogOpenAndTheEndOfTheScriptCancels)
{
    {
        // The first press is refused for "12" and the script simply goes on: the next type
        // replaces the text and the second press ends the dialog.
        ScriptedPresenter oPresenter(
            "104.1019 type 12\n104.1 press\n104.1019 type 1234\n104.1 press\n");
        FakeDialog oDialog;
        EXPECT_TRUE(oPresenter.DriveDialog(oDialog));
        EXPECT_EQ(oDialog.iResult, IDOK);
        EXPECT_EQ(oDialog.sPasscode, u"1234");
    }
    {
        // After the refused press, nothing is left for dialog 104; the 999 line belongs to another
        // dialog and is not borrowed. The presenter therefore closes the dialog, which gives
        // IDCANCEL, while DriveDialog still returns true.
        ScriptedPresenter oPresenter("104.1019 type 12\n104.1 press\n999.1 press\n");
        oPresenter.SetLogging(false);
        FakeDialog oDialog;
        EXPECT_TRUE(oPresenter.DriveDialog(oDialog));
        EXPECT_EQ(oDialog.iResult, IDCANCEL);
        EXPECT_EQ(oPresenter.GetDialogs(), std::vector<int>{104});
    }
    EXPECT_TRUE(ScriptedPresenter("").CanAskUser());
}

// Reads what the terminal shows until `sWanted` appears (or a few seconds pass).
std::string ReadUntil(int iMaster, std::string& sSeen, const std::string& sWanted)
{
    // At most 100 rounds of up to 50 ms each, about five seconds of silence. `sSeen` grows across
    // calls, so text that arrived earlier ends the wait at once; running out of rounds is not
    // reported here.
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
    return sSeen;
}

TEST(TerminalPresenterTest, ThePasscodeIsNotEchoedAndTheEndOfInputCancels)
{
    int iMaster = -1;
    int iSlave = -1;
    // The presenter reads and writes the slave side as its terminal, while the test types and
    // watches as the person on the master side.
    ASSERT_EQ(::openpty(&iMaster, &iSlave, nullptr, nullptr, nullptr), 0) << errno;
    {
        TerminalPresenter oPresenter(iSlave, iSlave);
        FakeDialog oDialog;
        // DriveDialog waits for input, so it needs its own thread while this one types. The
        // dialog's fields are read only after the join.
        std::thread oDriver([&] { oPresenter.DriveDialog(oDialog); });
        std::string sSeen;
        ReadUntil(iMaster, sSeen, "Name:");
        ASSERT_EQ(::write(iMaster, "jsmith\n", 7), 7);
        ReadUntil(iMaster, sSeen, "Passcode:");
        // Echo goes off before the prompt is written.
        ASSERT_EQ(::write(iMaster, "9876\n", 5), 5);
        oDriver.join();
        ReadUntil(iMaster, sSeen, "\n");
        EXPECT_EQ(oDialog.iResult, IDOK);
        EXPECT_EQ(oDialog.sPasscode, u"9876");
        EXPECT_EQ(oDialog.sName, u"jsmith");
        EXPECT_NE(sSeen.find("Secure Print"), std::string::npos);
        EXPECT_NE(sSeen.find("jsmith"), std::string::npos);  // echoed: not secret
        EXPECT_EQ(sSeen.find("9876"), std::string::npos) << sSeen;
    }
    {
        TerminalPresenter oPresenter(iSlave, iSlave);
        FakeDialog oDialog;
        std::thread oDriver([&] { oPresenter.DriveDialog(oDialog); });
        // A fresh string, so that the prompt of the first run cannot satisfy the wait below.
        std::string sSeen;
        ReadUntil(iMaster, sSeen, "Name:");
        // The terminal turns this character into end of input only at the start of a line, so
        // nothing may be typed before it.
        ASSERT_EQ(::write(iMaster, "\x04", 1), 1);  // end of input at the terminal
        oDriver.join();
        EXPECT_EQ(oDialog.iResult, IDCANCEL);
    }
    ::close(iSlave);
    ::close(iMaster);
}

}  // namespace
}  // namespace platform
