/*
 * Checks how a Transactor reports changes, using real attributes hung below a root node and a fake
 * recorder that keeps the addresses of the transactors it is called with. The fixture wires
 * recorder, policies, root and job attribute together; each test then changes values or parents
 * and compares the collected addresses with the expected ones. Tests that look at recorded
 * transactors clear that list first, so that entries left by the setup do not count. The list that
 * should stay pending and the one of forgotten transactors follow the same pattern.
 */
#include "datamodel/transactions/transactor.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/transactions/itransactionrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

/// Records what transactors ask of their manager.
class FakeRecorder final : public ITransactionRecorder
{
public:
    bool IsRecordingTransactions() const override { return m_fRecording; }
    void RecordTransactor(Transactor& oTransactor) override
    {
        // Stores the address even while m_fRecording is false, so an empty list proves that the
        // transactor itself asked whether the manager records before it called.
        m_vpoRecorded.push_back(&oTransactor);
    }
    void RecordParentChange(Transactor& oTransactor, Transactor* /*poNewParent*/) override
    {
        m_vpoParentChanges.push_back(&oTransactor);
    }
    void AddPendingTransactor(Transactor& oTransactor) override
    {
        if (m_fRecording)
            m_vpoPending.push_back(&oTransactor);
    }
    void ForgetTransactor(Transactor& oTransactor) noexcept override
    {
        m_vpoForgotten.push_back(&oTransactor);
        // A dying transactor must leave no dangling entry behind, so each occurrence of its
        // address goes. The list of forgotten addresses keeps it only for comparison.
        m_vpoPending.erase(std::remove(m_vpoPending.begin(), m_vpoPending.end(), &oTransactor),
                           m_vpoPending.end());
    }

    bool m_fRecording = true;
    std::vector<Transactor*> m_vpoRecorded;
    std::vector<Transactor*> m_vpoParentChanges;
    std::vector<Transactor*> m_vpoPending;
    std::vector<Transactor*> m_vpoForgotten;
};

// The five overrides answer false whatever the path, so when two features behave differently in a
// test, the difference does not come from here.
class DocumentPolicies final : public FeaturePolicies
{
public:
    DocumentPolicies() : FeaturePolicies(DataModelIds::DM_MODE_DOCUMENT) {}
    bool IsRequired(const SettingIdWithContext&, bool) const override { return false; }
    bool IsReadOnly(const SettingIdWithContext&, bool) const override { return false; }
    bool IsExportVpifCapable(const SettingIdWithContext&) const override { return false; }
    bool IsImportVpifCapable(const SettingIdWithContext&) const override { return false; }
    bool IsPrintedVpifCapable(const SettingIdWithContext&) const override { return false; }
};

/// A root transactor with a manager and policies, as the data model makes it,
/// and the job attribute below it.
class TransactorTest : public testing::Test
{
protected:
    TransactorTest()
        : m_oRoot(&m_oRecorder, &m_oPolicies, &m_oEmptyPath),
          m_oJob(FeatureId(DataModelIds::FEAT_JOB), std::make_unique<IntegerValue>(1))
    {
        // The job starts without a parent and could not record; this call gives it the recorder
        // and the policies of the root.
        m_oJob.ProcessParentTransactorChange(&m_oRoot);
    }

    // The order of the members matters: root and job are destroyed before the recorder and the
    // policies, and their destructors still call ForgetTransactor on the recorder.
    FakeRecorder m_oRecorder;
    DocumentPolicies m_oPolicies;
    FeatureIdWithContext m_oEmptyPath;
    Transactor m_oRoot;
    Attribute m_oJob;
};

TEST_F(TransactorTest, OnlyTheOutermostChangeOfANestingLeavesABackup)
{
    m_oRecorder.m_vpoRecorded.clear();
    m_oJob.BeginChange();
    // The depth runs 1, 2, 1, 0 and stays 0 at the surplus EndChange. Only the step from 0 to 1
    // records, so this nesting gives one entry and the later pair gives the second.
    m_oJob.BeginChange();
    m_oJob.EndChange();
    m_oJob.EndChange();
    m_oJob.EndChange();  // nothing at depth 0
    EXPECT_EQ(m_oJob.GetChangeDepth(), 0);
    m_oJob.BeginChange();
    m_oJob.EndChange();
    EXPECT_EQ(m_oRecorder.m_vpoRecorded, (std::vector<Transactor*>{&m_oJob, &m_oJob}));
    EXPECT_EQ(m_oJob.GetTransactableState(), Transactor::TRANSACTABLE);
}

TEST_F(TransactorTest, AValueChangeReachesItsAttribute)
{
    m_oRecorder.m_vpoRecorded.clear();
    m_oJob.SetAttributeValue(std::make_unique<IntegerValue>(2));
    // The first change replaces the value object, the second alters the new object in place. The
    // second entry therefore also shows that a replaced value is connected to its attribute.
    m_oJob.GetAttributeValuePtr()->Assign(IntegerValue(3));
    EXPECT_EQ(m_oRecorder.m_vpoRecorded.size(), 2u);
}

TEST_F(TransactorTest, NothingIsRecordedWhileTheManagerDoesNotRecord)
{
    m_oRecorder.m_fRecording = false;
    m_oRecorder.m_vpoRecorded.clear();
    m_oJob.GetAttributeValuePtr()->Assign(IntegerValue(3));
    EXPECT_TRUE(m_oRecorder.m_vpoRecorded.empty());
}

TEST_F(TransactorTest, ThePoliciesDecideWhichFeaturesRecord)
{
    // 876 "administrator-location" is a status feature; 724 is an ordinary one.
    Attribute oStatus(FeatureId(DataModelIds::FEAT_ADMINISTRATOR_LOCATION),
                      std::make_unique<ListOfValues>());
    Attribute oOrdinary(FeatureId(DataModelIds::FEAT_ADJUST_CUSTOM_COLOR_COL_CONTEXT),
                        std::make_unique<IntegerValue>(1));
    oStatus.ProcessParentTransactorChange(&m_oRoot);
    oOrdinary.ProcessParentTransactorChange(&m_oRoot);
    m_oRecorder.m_vpoRecorded.clear();
    oStatus.BeginChange();
    oStatus.EndChange();
    oOrdinary.BeginChange();
    oOrdinary.EndChange();
    EXPECT_EQ(m_oRecorder.m_vpoRecorded, (std::vector<Transactor*>{&oOrdinary}));
    EXPECT_EQ(oStatus.GetTransactableState(), Transactor::NOT_TRANSACTABLE);
    // A path is kept only by a node that records, so the refused feature has none while the
    // ordinary one ends in its own identifier.
    EXPECT_EQ(oStatus.GetSettingIdWithContext(), nullptr);
    ASSERT_NE(oOrdinary.GetSettingIdWithContext(), nullptr);
    EXPECT_TRUE(oOrdinary.GetSettingIdWithContext()->GetLeafAttributeId().IsEqual(
        FeatureId(DataModelIds::FEAT_ADJUST_CUSTOM_COLOR_COL_CONTEXT)));

    // The elements of a list that does not record do not record either.
    oStatus.GetAttributeValuePtr()->ProcessTransactorChange(&oStatus);
    Attribute* poElement = static_cast<ListOfValues*>(oStatus.GetAttributeValuePtr())
                               ->AddAttributeValue(std::make_unique<IntegerValue>(1));
    // The element takes its answer from the list above it, so the assignment below adds nothing
    // and the count stays at the one entry of the ordinary feature.
    poElement->ProcessParentTransactorChange(&oStatus);
    poElement->GetAttributeValuePtr()->Assign(IntegerValue(2));
    EXPECT_EQ(m_oRecorder.m_vpoRecorded.size(), 1u);

    // Without a parent nothing records.
    Attribute oLoose(FeatureId(DataModelIds::FEAT_JOB), std::make_unique<IntegerValue>(1));
    // The job feature records whenever it has a parent, manager and policies, which leaves the
    // lack of these as the reason for the silence here.
    oLoose.BeginChange();
    oLoose.EndChange();
    EXPECT_EQ(m_oRecorder.m_vpoRecorded.size(), 1u);
}

TEST_F(TransactorTest, AParentChangeIsReportedAndNoParentMeansNotTransactable)
{
    Attribute oChild(FeatureId(DataModelIds::FEAT_JOB), std::make_unique<IntegerValue>(1));
    EXPECT_FALSE(oChild.ProcessParentTransactorChange(nullptr));
    EXPECT_TRUE(oChild.ProcessParentTransactorChange(&m_oRoot));
    EXPECT_EQ(oChild.GetTransactionManager(), &m_oRecorder);
    EXPECT_EQ(m_oRecorder.m_vpoParentChanges.back(), &oChild);
    // The parent is the same and the state stays as it was, so there is nothing to report; going
    // from a parent to none, as next, is a change again.
    EXPECT_FALSE(oChild.ProcessParentTransactorChange(&m_oRoot));
    EXPECT_TRUE(oChild.ProcessParentTransactorChange(nullptr));
    EXPECT_EQ(oChild.GetTransactableState(), Transactor::NOT_TRANSACTABLE);
}

TEST_F(TransactorTest, ElementsAddedToAListWaitForTheNextTransaction)
{
    m_oJob.SetAttributeValue(std::make_unique<ListOfValues>());
    auto& oList = static_cast<ListOfValues&>(*m_oJob.GetAttributeValuePtr());
    Attribute* poElement = oList.AddAttributeValue(std::make_unique<IntegerValue>(1));
    EXPECT_EQ(poElement->GetTransactableState(), Transactor::NOT_TRANSACTABLE);
    EXPECT_EQ(m_oRecorder.m_vpoPending, (std::vector<Transactor*>{poElement}));
    // The manager replays the parent change when the next transaction begins.
    EXPECT_TRUE(poElement->ProcessParentTransactorChange(poElement->GetParentTransactorPtr()));
    // The replay above may have left entries of its own; only the assignment that follows is to be
    // counted.
    m_oRecorder.m_vpoRecorded.clear();
    poElement->GetAttributeValuePtr()->Assign(IntegerValue(5));
    EXPECT_EQ(m_oRecorder.m_vpoRecorded, (std::vector<Transactor*>{poElement}));
    ASSERT_NE(poElement->GetSettingIdWithContext(), nullptr);
    // The element sits two levels below the root, yet its path counts a single element.
    EXPECT_EQ(poElement->GetSettingIdWithContext()->GetNumberOfElements(), 1u);
}

TEST_F(TransactorTest, ADestroyedTransactorLeavesTheManager)
{
    // Kept for comparison only: the object is gone when the address is looked at.
    Transactor* poAddress = nullptr;
    {
        Attribute oChild(FeatureId(DataModelIds::FEAT_JOB), std::make_unique<IntegerValue>(1));
        oChild.ProcessParentTransactorChange(&m_oRoot);
        poAddress = &oChild;
    }
    EXPECT_EQ(m_oRecorder.m_vpoForgotten.back(), poAddress);
}

TEST_F(TransactorTest, CopiesAreFreshAndBackupChainsAreCounted)
{
    Transactor oCopy(m_oRoot);
    EXPECT_EQ(oCopy.GetTransactionManager(), nullptr);
    // Ids come from one counter shared by the whole process, so the test compares a distance: root
    // n, job n + 1, copy n + 2.
    EXPECT_EQ(oCopy.GetTransactorId(), m_oRoot.GetTransactorId() + 2);  // the job came between
    SharedPtr<Transactor> poOlder(new Transactor(nullptr, nullptr, nullptr));
    SharedPtr<Transactor> poNewer(new Transactor(nullptr, nullptr, nullptr));
    // The chain runs from the copy to the newer and on to the older backup, which gives the count
    // of 2 below.
    poNewer->SetBackupCopy(poOlder);
    oCopy.SetBackupCopy(poNewer);
    EXPECT_EQ(oCopy.GetNumberOfPreviousVersionsRecorded(), 2u);
    Transactor oAssigned(nullptr, nullptr, nullptr);
    oAssigned = oCopy;
    // Assignment shares the chain instead of cloning it, so both sides hold the same backup
    // object. They are still unequal, because equality goes by address.
    EXPECT_EQ(oAssigned.GetBackupCopy().Get(), poNewer.Get());
    EXPECT_TRUE(oAssigned == oAssigned);
    EXPECT_FALSE(oAssigned == oCopy);
}

TEST_F(TransactorTest, DumpTextNamesWhatIsMissing)
{
    const CVString sDump = Transactor(nullptr, nullptr, nullptr).GetDumpDisplayString(false);
    EXPECT_NE(sDump.Find(u"(NULL) - Parent Transactor: 0x0 (NULL)"), -1) << sDump.ToUtf8();
    EXPECT_NE(sDump.Find(u"SettingIdWithContext: NULL, Parent's SettingIdWithContext: NULL "), -1)
        << sDump.ToUtf8();
}

}  // namespace
