// The phonebook's warning dialog, in a program that carries the core
// library's resource table as its own (as every program that loads the core
// library finds it through its module handle).
#include "lanfax/ldapphonebook/phonebookwarning.h"

#include "environment/operatingsystem.h"
#include "lanfax/ldapphonebook/phonebookdb.h"
#include "platform/testing/recordingpresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Returns the text of the first control with this id. A missing control yields a marker string, so
// the comparison in a test fails with a readable message instead of reading past the list.
std::u16string TextOf(const platform::RecordingPresenter::Dialog& oDialog, int iControl)
{
    for (const auto& o : oDialog.voControls)
        if (o.iId == iControl)
            return o.sText;
    return u"(no control)";
}

// Each test gets a fresh presenter and phonebook. SetDialogPress chooses how a dialog ends, and
// the tests then compare the recorded dialogs with the recorded message boxes.
class PhonebookWarningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Texts that show their arguments.
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId) -> CVString
            {
                // The three texts with placeholders show which arguments the phonebook passes in.
                // Other ids become their own number, so a caption of T2155 proves that text 2155
                // was asked for.
                switch (uiId)
                {
                    case 2462:
                        return u"cannot open %s";
                    case 4324:
                        return u"full at %d entries";
                    case 1872:
                        return u"name %s with %s used";
                    default:
                        return CVString::Format(u"T%u", static_cast<unsigned>(uiId));
                }
            });
        m_oDb.Initialize(nullptr, CVString(), false);
    }
    // Removes the replacement source so that it does not outlast the test on this thread.
    void TearDown() override { TextResourceLoader::SetTextSourceForThisThread(nullptr); }

    CVString PathOf(const char16_t* pszName) const
    {
        return OperatingSystem::GetTempPathW() + pszName;
    }

    // Declared before m_oDb, so it is constructed first and destroyed after the phonebook.
    platform::RecordingPresenter m_oPresenter;
    PhonebookDB m_oDb;
};

TEST_F(PhonebookWarningTest, AFileThatCannotBeOpenedShowsTheWarningDialogWithItsButtonText)
{
    m_oPresenter.SetDialogPress(phonebookwarning::kButton);
    const CVString sPath = PathOf(u"missing-warning.vpb2");
    EXPECT_FALSE(m_oDb.OpenPhonebook(sPath, true));
    const auto voDialogs = m_oPresenter.GetDialogs();
    ASSERT_EQ(voDialogs.size(), 1u);
    const auto& oDialog = voDialogs.back();
    EXPECT_EQ(oDialog.iTemplateId, phonebookwarning::kTemplate);
    EXPECT_EQ(oDialog.sCaption, u"T2155");
    EXPECT_EQ(TextOf(oDialog, phonebookwarning::kText),
              u"cannot open " + std::u16string(sPath.GetView()));
    EXPECT_EQ(TextOf(oDialog, phonebookwarning::kButton), u"T2995");
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u) << "no message box besides the dialog";
    // The button ends the dialog with 1.
    EXPECT_EQ(m_oDb.ShowWarningDialog(u"t", u"x", u"b"), 1);
}

TEST_F(PhonebookWarningTest, ADialogNobodyCanSeeLeavesTheOpenFailureSilent)
{
    // With a press of 0 the dialog is still recorded, but ShowWarningDialog returns -1 instead of
    // the 1 that kButton gives. The failed open must not fall back to a message box, unlike the
    // duplicate name below.
    m_oPresenter.SetDialogPress(0);
    EXPECT_FALSE(m_oDb.OpenPhonebook(PathOf(u"missing-silent.vpb2"), true));
    EXPECT_EQ(m_oPresenter.GetDialogs().size(), 1u);
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    EXPECT_EQ(m_oDb.ShowWarningDialog(u"t", u"x", u"b"), -1);
}

TEST_F(PhonebookWarningTest, FullMeansExactlyTheLimit)
{
    ASSERT_TRUE(m_oDb.CreatePhonebook(PathOf(u"limit-warning.vpb2"), true));
    m_oPresenter.SetDialogPress(phonebookwarning::kButton);
    const int iLimit = m_oDb.GetMaxEntryLimit();
    // Above 1, the case iLimit - 1 stays distinct from the case 0.
    ASSERT_GT(iLimit, 1);
    // The last row pins an equality test: a count one above the limit is not reported as full and
    // shows no dialog.
    const struct
    {
        int iCount;
        bool bFull;
    } aCases[] = {{0, false}, {iLimit - 1, false}, {iLimit, true}, {iLimit + 1, false}};
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(o.iCount);
        // Recorded dialogs pile up over the loop, so each case checks the growth since this point
        // rather than a total.
        const std::size_t cBefore = m_oPresenter.GetDialogs().size();
        EXPECT_EQ(m_oDb.isPhonebookFull(o.iCount, true), o.bFull);
        const auto voDialogs = m_oPresenter.GetDialogs();
        ASSERT_EQ(voDialogs.size(), cBefore + (o.bFull ? 1u : 0u));
        if (o.bFull)
        {
            EXPECT_EQ(voDialogs.back().sCaption, u"T3605");
            EXPECT_EQ(TextOf(voDialogs.back(), phonebookwarning::kText),
                      std::u16string(CVString::Format(u"full at %d entries", iLimit).GetView()));
        }
        EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    }
}

TEST_F(PhonebookWarningTest, ADuplicateNameShownInTheDialogNeedsNoBox)
{
    ASSERT_TRUE(m_oDb.CreatePhonebook(PathOf(u"duplicate-warning.vpb2"), true));
    ASSERT_TRUE(m_oDb.AddEntry(u"Ann", u"1", u"", u"", u"", u"", false));
    m_oPresenter.SetDialogPress(phonebookwarning::kButton);
    // "ann" collides with the stored "Ann", so letter case does not tell names apart here. The
    // text below carries the spelling of the refused entry, not the stored one.
    EXPECT_FALSE(m_oDb.AddEntry(u"ann", u"1", u"", u"", u"", u"", true));
    const auto voDialogs = m_oPresenter.GetDialogs();
    ASSERT_EQ(voDialogs.size(), 1u);
    EXPECT_EQ(voDialogs[0].sCaption, u"T3148");
    EXPECT_EQ(TextOf(voDialogs[0], phonebookwarning::kText), u"name ann with 1 used");
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    // Nobody to see the dialog: the message box says it instead.
    m_oPresenter.SetDialogPress(0);
    EXPECT_FALSE(m_oDb.AddEntry(u"ann", u"1", u"", u"", u"", u"", true));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(m_oPresenter.GetBoxCount(), 1u);
    EXPECT_EQ(m_oPresenter.GetBoxes()[0].sCaption, u"T3148");
}

}  // namespace
