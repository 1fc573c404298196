// The job status object: its state tables, the Quorin pages and the device
// status service against the fixture printer's web server, the job MIB of the
// Morvane and Tullis profiles against its SNMP agent, the list written into a
// real data model, and the cancel of a job over HTTP and SNMP.
#include "deviceinterface/jobstatus.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "deviceinterface/devicelink.h"
#include "environment/user.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/fixtureprinter/misbehavingagent_testsupport.h"
#include "support/scopedtimezone.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

using deviceinterfacetest::s_pszPort;
using namespace handlerstest;

std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

std::string Active(const std::vector<JobStatus::_ActiveJob>& vo)
{
    std::string s;
    for (const JobStatus::_ActiveJob& o : vo)
        s += (s.empty() ? "" : " | ") + Utf8(o.sClientJobId) + "," + Utf8(o.sJobName) + "," +
             Utf8(o.sJobOwner) + "," + std::to_string(o.lStateReason) + "," +
             std::to_string(o.lCopies) + "," + Utf8(o.sSubmissionTime) + "," +
             Utf8(o.sDeviceJobKey);
    return s;
}

std::string Completed(const std::vector<JobStatus::_CompletedJob>& vo)
{
    std::string s;
    for (const JobStatus::_CompletedJob& o : vo)
        s += (s.empty() ? "" : " | ") + Utf8(o.sClientJobId) + "," + Utf8(o.sJobName) + "," +
             Utf8(o.sJobOwner) + "," + std::to_string(o.lStateReason) + "," +
             Utf8(o.sCompletionTime);
    return s;
}

// --- tables ---------------------------------------------------------------------------------

TEST(JobStatusRulesTest, ReasonsToJobStates)
{
    const std::pair<LONG, LONG> aCases[] = {
        {8343, 8354},  {8349, 8354},  {10195, 8354}, {10207, 8354},  {8351, 8355},
        {10194, 8355}, {8344, 8357},  {8347, 8358},  {10206, 8358},  {8348, 8359},
        {10197, 8359}, {11058, 8359}, {8346, 8346},  {10100, 10100}, {5001, 5001},
    };
    for (const auto& [lReason, lState] : aCases)
        EXPECT_EQ(JobStatus::JobStateOfReason(lReason), lState) << lReason;
}

TEST(JobStatusRulesTest, SnmpStatesToJobStates)
{
    const std::pair<LONG, LONG> aCases[] = {
        {3, 8355},  {7, 8355},  {6, 10100}, {8, 8354}, {11, 8354}, {12, 8354}, {13, 8356},
        {17, 8359}, {99, 8357}, {0, 5001},  {4, 5001}, {50, 5001}, {-1, 5001},
    };
    for (const auto& [lDevice, lState] : aCases)
        EXPECT_EQ(JobStatus::JobStateOfSnmpState(lDevice), lState) << lDevice;
}

TEST(JobStatusRulesTest, PageWordsAndTimes)
{
    EXPECT_EQ(JobStatus::ReasonOfWord(CVString(u"job-printing")), 10194);
    EXPECT_EQ(JobStatus::ReasonOfWord(CVString(u"paper-eaten")), 10100) << "unknown: job-state 3";
    EXPECT_EQ(JobStatus::ReasonOfWord(CVString()), 10100);
    const testzone::ScopedTimeZone oZone("UTC0");
    EXPECT_EQ(Utf8(JobStatus::LocalTimeOfSeconds(CVString(u"1798711200"))), "2026-12-31T10:00:00");
    EXPECT_EQ(Utf8(JobStatus::LocalTimeOfSeconds(CVString(u"0"))), "1970-01-01T00:00:00");
    EXPECT_EQ(Utf8(JobStatus::LocalTimeOfSeconds(CVString(u"253402214400"))),
              "9999-12-31T00:00:00");
    // Beyond the year 9999 the text would have another form.
    for (const char16_t* psz : {u"", u"12a", u"-5", u"1.5", u"253402214401", u"999999999999"})
        EXPECT_TRUE(JobStatus::LocalTimeOfSeconds(CVString(psz)).IsEmpty());
}

TEST(JobStatusRulesTest, CopiesAreACountOfSheetsADeviceCanPrint)
{
    static const std::pair<LONG, LONG> s_aCases[] = {
        {1, 1}, {2, 2}, {9999, 9999}, {0, 0}, {-5, 0}, {10000, 0}, {2147483647, 0}, {INT_MIN, 0},
    };
    for (const auto& [lCopies, lExpected] : s_aCases)
        EXPECT_EQ(JobStatus::CopiesOf(lCopies), lExpected) << lCopies;
}

TEST(JobStatusRulesTest, CancelSuffixes)
{
    struct Case
    {
        bool bTullis;
        const char16_t* pszKey;
        const char16_t* pszFirstRow;
        const char* pszSuffix;
    };
    const Case aCases[] = {
        {true, u"6", u"", ".101.8.6"},
        {true, u"12.3", u"2.21.9", ".101.8.12.3"},
        {false, u"7", u"3.10.1.58.7", ".1.3.10.1.58.7"},
        {false, u"7.2", u"3.10.58.9", ".1.3.10.58.7.2"},
        {false, u"7", u"3.10.4.4.58.1", ".1.4.10.4.4.58.7"},
        {false, u"7", u"3.10.1.2", ""},  // no sub-identifier 58
        {false, u"7", u"3.58.1", ""},    // 58 as the job number does not count
    };
    for (const Case& o : aCases)
        EXPECT_EQ(
            Utf8(JobStatus::CancelSuffix(o.bTullis, CVString(o.pszKey), CVString(o.pszFirstRow))),
            o.pszSuffix)
            << Utf8(CVString(o.pszKey)) << " " << Utf8(CVString(o.pszFirstRow));
}

// --- the Quorin pages -------------------------------------------------------------------------

const std::string s_sCompletedPage =
    "<?xml version=\"1.0\"?><device><completedJobs>"
    "<job><clientjobID>17</clientjobID><jobName>A.pdf</jobName><jobOwner>eve</jobOwner>"
    "<completionReason>job-completed-successfully</completionReason>"
    "<completionTime>1798711200</completionTime></job>"
    "<note>not a job</note>"
    "<job><clientjobID>18</clientjobID><completionReason>paper-eaten</completionReason></job>"
    "</completedJobs></device>";
const std::string s_sActivePage =
    "<?xml version=\"1.0\"?><device><activeJobs>"
    "<job><clientjobID>19</clientjobID><jobName>B.doc</jobName><jobOwner>eve</jobOwner>"
    "<activeReason>job-printing</activeReason><submissionTime>1798711200</submissionTime>"
    "<copies>3</copies><jobID>5501</jobID></job>"
    "<job><jobName>C</jobName><copies>many</copies><jobID>5502</jobID></job>"
    "</activeJobs></device>";

TEST(JobStatusPagesTest, PagesAreReadJobByJob)
{
    const testzone::ScopedTimeZone oZone("UTC0");
    std::vector<JobStatus::_CompletedJob> voCompleted;
    ASSERT_TRUE(JobStatus::ReadCompletedPage(Bytes(s_sCompletedPage), voCompleted));
    EXPECT_EQ(Completed(voCompleted), "17,A.pdf,eve,10197,2026-12-31T10:00:00 | 18,,,10100,");
    std::vector<JobStatus::_ActiveJob> voActive;
    ASSERT_TRUE(JobStatus::ReadActivePage(Bytes(s_sActivePage), voActive));
    EXPECT_EQ(Active(voActive),
              "19,B.doc,eve,10194,3,2026-12-31T10:00:00,5501 | ,C,,10100,0,,5502");
    // A page without its list element.
    std::vector<JobStatus::_ActiveJob> voNone;
    EXPECT_FALSE(JobStatus::ReadActivePage(Bytes("<device><jobs/></device>"), voNone));
    EXPECT_TRUE(voNone.empty());
}

TEST(JobStatusPagesTest, EveryFixturePageIsWellFormedXml)
{
    const std::filesystem::path oFile = testfolder::FreshFolder("jobstatus") / "page.xml";
    for (const std::string& s : {s_sCompletedPage, s_sActivePage})
    {
        std::ofstream(oFile, std::ios::binary | std::ios::trunc) << s;
        EXPECT_EQ(toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oFile)).iExitCode, 0);
    }
}

class JobStatusWebTest : public testing::Test
{
protected:
    std::unique_ptr<JobStatus> Run(const std::string& sMap)
    {
        m_oPrinter.Make(sMap, 0, m_oServer.Port());
        auto po = std::make_unique<JobStatus>(CVString(), CVString());
        po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                       m_oPrinter.Product(), false);
        return po;
    }

    fixtureprinter::TestHttpServer m_oServer;
    deviceinterfacetest::TestPrinter m_oPrinter;
};

TEST_F(JobStatusWebTest, AQuorinPrinterReadsBothPages)
{
    const testzone::ScopedTimeZone oZone("UTC0");
    m_oServer.SetRoute("/device.xml?completedjobstatus=1&joblimit=20", {200, s_sCompletedPage});
    m_oServer.SetRoute("/device.xml?activejobstatus=1", {200, s_sActivePage});
    const auto po = Run("CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.7\n");
    EXPECT_EQ(po->GetCompletedJobs().size(), 2u);
    EXPECT_EQ(po->GetActiveJobs().size(), 2u);
    EXPECT_TRUE(po->IsChanged());

    JobStatus::_CompletedJob oLookup;
    oLookup.sClientJobId = u"17";
    ASSERT_TRUE(po->FindQuorinCompletedJob(oLookup));
    EXPECT_EQ(Utf8(oLookup.sJobName), "A.pdf");
    JobStatus::_CompletedJob oMissing;
    oMissing.sClientJobId = u"99";
    EXPECT_FALSE(po->FindQuorinCompletedJob(oMissing));

    // Without the device status service no Quorin job is cancelled, and
    // nothing is asked.
    const std::size_t nRequests = m_oServer.Requests().size();
    EXPECT_EQ(po->TerminateJob(0), 0);
    EXPECT_EQ(m_oServer.Requests().size(), nRequests);
}

TEST_F(JobStatusWebTest, StartingLeavesNoStaleCacheWhetherThePrinterTracksJobsOrNot)
{
    for (const char* pszMap :
         {"CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.5\n", "CONTROLLERFAMILY: B\n"})
    {
        SCOPED_TRACE(pszMap);
        EXPECT_FALSE(Run(pszMap)->IsStale());
    }
}

TEST_F(JobStatusWebTest, QuorinPlatformVersionsAndBrokenPages)
{
    // 3.5 tracks jobs but never downloads any.
    const auto poOld = Run("CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.5\n");
    EXPECT_TRUE(poOld->DoesPrinterTrackJobs());
    EXPECT_TRUE(m_oServer.Requests().empty());
    // A completed page without its marker fails the whole fetch.
    m_oServer.SetRoute("/device.xml?completedjobstatus=1&joblimit=20", {200, "<device/>"});
    m_oServer.SetRoute("/device.xml?activejobstatus=1", {200, s_sActivePage});
    const auto poBroken = Run("CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.7\n");
    EXPECT_TRUE(poBroken->GetActiveJobs().empty());
    // A missing active page after a good completed page: no active jobs.
    m_oServer.SetRoute("/device.xml?completedjobstatus=1&joblimit=20", {200, s_sCompletedPage});
    m_oServer.SetRoute("/device.xml?activejobstatus=1", {500, ""});
    const auto poHalf = Run("CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.7\n");
    EXPECT_EQ(poHalf->GetCompletedJobs().size(), 2u);
    EXPECT_TRUE(poHalf->GetActiveJobs().empty());
    // A Pendrix printer keeps no job list.
    const auto poPendrix = Run("CONTROLLERFAMILY: B\n");
    EXPECT_FALSE(poPendrix->DoesPrinterTrackJobs());
}

TEST_F(JobStatusWebTest, TheServiceListsAndCancelsOverHttp)
{
    m_oPrinter.Make("VBDS_SUPPORT: 1\n", 0, m_oServer.Port());
    TextResourceLoader::Initialize(m_oPrinter.Product()->GetAssociatedPrinterHandle(), false);
    const CVString sLanguage =
        DeviceLink::UnderscoreEncode(TextResourceLoader::GetCurrentLanguage());
    CVString sUser;
    CVString sDomain;
    User::GetCurrentUserName(sUser);
    User::GetCurrentUsersDomain(sDomain);
    const std::string sUserText = Utf8(DeviceLink::UnderscoreEncode(sUser));
    const std::string sDomainText = Utf8(DeviceLink::UnderscoreEncode(sDomain));
    const std::string sList =
        "/get-jobs?attributes-charset=utf-8&attributes-natural-language=" + Utf8(sLanguage) +
        "&which-jobs=all&job-originating-user-name=" + sUserText +
        "&job-originating-user-domain=" + sDomainText +
        "&my-jobs=false&limit=50&requested-attributes=date-time-at-creation,"
        "date-time-at-completed,job-copies,job-id,job-id-from-client,job-name,"
        "job-originating-user-name,job-state,job-state-reasons,job-uri,job-state-message,"
        "job-message-from-operator";
    const std::string sAnswer =
        "<?xml version=\"1.0\"?><GetPrintJobsResponse>"
        "<date-time-at-creation syntax=\"dateTime\">1</date-time-at-creation>"
        "<job-object-attributes/></GetPrintJobsResponse>";
    m_oServer.SetRoute(sList, {200, sAnswer});
    auto po = std::make_unique<JobStatus>(CVString(), CVString());
    po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort), m_oPrinter.Product(),
                   false);
    ASSERT_FALSE(m_oServer.Requests().empty());
    EXPECT_EQ(m_oServer.Requests()[0].sTarget, sList);
    EXPECT_TRUE(po->IsChanged());

    const std::string sCancel =
        "/cancel-job?attributes-charset=utf-8&attributes-natural-language=" + Utf8(sLanguage) +
        "&printer-uri=&job-id=42&job-originating-user-domain=" + sDomainText +
        "&job-originating-user-name=" + sUserText;
    struct Case
    {
        const char* pszName;
        int iStatus;
        std::string sBody;
        LONG lResult;
        bool bConfirmed;
    };
    // The service answers 0 for a confirmed cancel as for a missing answer.
    const Case aCases[] = {
        {"confirmed", 200,
         "<CancelJobResponse><status-code syntax=\"enum\">0x0000</status-code></CancelJobResponse>",
         0, true},
        {"refused", 200,
         "<CancelJobResponse><status-code syntax=\"enum\">0x0401</status-code></CancelJobResponse>",
         -1, false},
        {"no answer", 500, "", 0, false},
        {"an empty answer", 200, "", 0, false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        m_oServer.SetRoute(sCancel, {o.iStatus, o.sBody});
        EXPECT_EQ(po->TerminateJob(42), o.lResult);
        EXPECT_EQ(po->WasLastCancelConfirmed(), o.bConfirmed);
        EXPECT_EQ(m_oServer.Requests().back().sTarget, sCancel) << "exactly this target";
    }
}

// --- the job MIB -------------------------------------------------------------------------------

class JobStatusSnmpTest : public HandlersTest
{
protected:
    JobStatusSnmpTest()
        : m_oSource({{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_COPIES}}}),
          m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, false);
    }

    void Start(const std::string& sProfile, const char* pszFamily)
    {
        ASSERT_TRUE(m_oAgent.Start(fixtureprinter::SourceFolder() / "profiles" / sProfile));
        m_oPrinter.Make(std::string("CONTROLLERFAMILY: ") + pszFamily + "\n", m_oAgent.Port(), 0);
    }

    std::unique_ptr<JobStatus> RunOnce(const char* pszWrite = "private")
    {
        auto po = std::make_unique<JobStatus>(
            CVString(), CVString(std::u16string(pszWrite, pszWrite + std::strlen(pszWrite))));
        po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                       m_oPrinter.Product(), false);
        return po;
    }

    /// "name:job-id:job-state" of every item of "job-object-attributes".
    std::string Shown()
    {
        const auto FEAT_JOBS = DataModelIds::FEAT_JOB_OBJECT_ATTRIBUTES;
        Settings& o = m_poModel->GetCurrentSettingsRef();
        if (!o.IsSettingSpecified(Path({FEAT_JOBS})))
            return "<none>";
        std::string s;
        for (std::uint32_t u = 0; u < o.GetNumberOfListItems(Path({FEAT_JOBS})); ++u)
        {
            CVString sName;
            std::uint32_t uiId = 0;
            ValueId oState;
            o.GetStringValue(Path({FEAT_JOBS, Level::Item(u), DataModelIds::FEAT_JOB_NAME}), sName);
            o.GetIntegerValue(Path({FEAT_JOBS, Level::Item(u), DataModelIds::FEAT_JOB_ID}), uiId);
            o.GetOptionValue(Path({FEAT_JOBS, Level::Item(u), DataModelIds::FEAT_JOB_STATE}),
                             oState);
            s += (s.empty() ? "" : " ") + Utf8(sName) + ":" + std::to_string(uiId) + ":" +
                 std::to_string(oState.GetValueEnum());
        }
        return s;
    }

    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
    fixtureprinter::SnmpFixture m_oAgent;
    deviceinterfacetest::TestPrinter m_oPrinter;
};

TEST_F(JobStatusSnmpTest, MorvaneRowsOfTheHistoryGroupAreCompletedAndEmptyRowsDropped)
{
    Start("morvanejobs.profile", "M");
    const auto po = RunOnce();
    EXPECT_EQ(Active(po->GetActiveJobs()), ",Report.pdf,alice,8355,2,2026-12-31T10:00:00,7");
    EXPECT_EQ(Completed(po->GetCompletedJobs()), ",Invoice,bob,8357,2026-12-31T09:30:05")
        << "bit 0x100 of column 10 makes it cancelled";

    po->UpdateDataModel(nullptr, m_poModel.get(), &m_poModel->GetCapabilitiesIntegrator());
    EXPECT_EQ(Shown(), "Report.pdf:0:8355 Invoice:0:8357");
    EXPECT_FALSE(po->IsChanged());
}

TEST_F(JobStatusSnmpTest, TullisKeepsEveryRow)
{
    Start("tullisjobs.profile", "T");
    const auto po = RunOnce();
    EXPECT_EQ(Active(po->GetActiveJobs()), ",Plan.dwg,carol,8354,1,,6 | ,,,5001,0,,9");
    EXPECT_EQ(Completed(po->GetCompletedJobs()), ",Letter,dave,8357,");
}

TEST_F(JobStatusSnmpTest, CancelSetsTheJobsObjectUnderTheWriteCommunity)
{
    for (const auto& [pszProfile, pszFamily, pszObject] :
         {std::tuple{"tullisjobs.profile", "T", ".1.3.6.1.4.1.58812.8.76.3.2.1.1.101.8.6"},
          std::tuple{"morvanejobs.profile", "M", ".1.3.6.1.4.1.58812.8.76.3.2.1.1.1.3.10.1.58.7"}})
    {
        SCOPED_TRACE(pszFamily);
        m_oAgent.Stop();
        Start(pszProfile, pszFamily);
        {
            // A wrong write community: the agent refuses the set, nothing changes.
            const auto poWrong = RunOnce("public");
            poWrong->UpdateDataModel(nullptr, m_poModel.get(),
                                     &m_poModel->GetCapabilitiesIntegrator());
            EXPECT_EQ(poWrong->TerminateJob(0), JobStatus::s_lCancelSetRefused);
            EXPECT_EQ(m_oAgent.SetLog(), "");
            EXPECT_NE(m_oAgent.Tool("snmpget -Oqv", pszObject).find('0'), std::string::npos);
        }
        const auto po = RunOnce();
        po->UpdateDataModel(nullptr, m_poModel.get(), &m_poModel->GetCapabilitiesIntegrator());
        EXPECT_EQ(po->TerminateJob(5), 0) << "no job shown there";
        EXPECT_EQ(po->TerminateJob(0), JobStatus::s_lCancelConfirmed);
        EXPECT_EQ(m_oAgent.SetLog(), std::string("set ") + pszObject + " integer 1414\n");
        EXPECT_EQ(m_oAgent.Tool("snmpget -Oqv", pszObject), "1414\n");
    }
}

TEST_F(JobStatusSnmpTest, ACancelAfterARefreshStillHitsTheJobShown)
{
    Start("morvanejobs.profile", "M");
    JobStatus oJobs{CVString(), CVString(u"private")};
    oJobs.SetRefreshRate(50);
    oJobs.Initialize(TERMINATION_MODE_PERIODIC, CVString(s_pszPort), m_oPrinter.Product(), false);
    // Connected without observers: every download is kept, none is handed over.
    const auto WaitFor = [&oJobs](std::size_t nActive)
    {
        for (int i = 0; i < 300 && oJobs.GetActiveJobs().size() != nActive; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return oJobs.GetActiveJobs().size() == nActive;
    };
    oJobs.UpdateDataModel(nullptr, m_poModel.get(), &m_poModel->GetCapabilitiesIntegrator());
    ASSERT_TRUE(WaitFor(1));
    // Written to the data model between two downloads.
    for (int i = 0; i < 300 && oJobs.GetShownActiveJobs().empty(); ++i)
    {
        oJobs.UpdateDataModel(nullptr, m_poModel.get(), &m_poModel->GetCapabilitiesIntegrator());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(Active(oJobs.GetShownActiveJobs()), ",Report.pdf,alice,8355,2,2026-12-31T10:00:00,7");

    // A job arrives before the shown one; the list refreshes, unseen.
    m_oAgent.WriteProfile(m_oAgent.ReadProfile() +
                          ".1.3.6.1.4.1.58812.8.59.6.1.1.5.3.10.1.58.5 integer 23\n"
                          ".1.3.6.1.4.1.58812.8.59.6.1.1.6.3.10.1.58.5 integer 22\n"
                          ".1.3.6.1.4.1.58812.8.59.6.1.1.9.3.10.1.58.5 integer 3\n"
                          ".1.3.6.1.4.1.58812.8.51.5.1.1.4.3.23.3 string Urgent\n");
    ASSERT_TRUE(WaitFor(2));
    EXPECT_EQ(Utf8(oJobs.GetActiveJobs()[0].sJobName), "Urgent");
    EXPECT_EQ(oJobs.TerminateJob(0), JobStatus::s_lCancelConfirmed);
    EXPECT_EQ(m_oAgent.SetLog(),
              "set .1.3.6.1.4.1.58812.8.76.3.2.1.1.1.3.10.1.58.7 integer 1414\n");
}

/// Agents that answer get-next with the object asked for, with a sibling
/// outside the table, or not at all: the job walks end and list nothing.
TEST(JobStatusWalkTest, MisbehavingAgentsEndTheJobWalks)
{
    for (const auto& [pszMode, pszFamily] :
         {std::pair{"same", "M"}, std::pair{"same", "T"}, std::pair{"sibling", "M"},
          std::pair{"sibling", "T"}, std::pair{"silent", "T"}})
    {
        SCOPED_TRACE(std::string(pszMode) + " " + pszFamily);
        fixtureprinter::MisbehavingAgent oAgent(pszMode);
        ASSERT_TRUE(oAgent.IsReady());
        deviceinterfacetest::TestPrinter oPrinter;
        oPrinter.Make(std::string("CONTROLLERFAMILY: ") + pszFamily + "\n", oAgent.Port(), 0);
        JobStatus oJobs{CVString(), CVString()};
        oJobs.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                         oPrinter.Product(), false);
        EXPECT_TRUE(oJobs.GetActiveJobs().empty());
        EXPECT_TRUE(oJobs.GetCompletedJobs().empty());
    }
}

}  // namespace
