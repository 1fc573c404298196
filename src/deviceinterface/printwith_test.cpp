// Stored jobs: the page table, and against the fixture printer's web server
// and a real data model the job type "print-with" following the connection
// and the hard drive, the stored jobs read with the user's credentials, and a
// wrong password.
#include "deviceinterface/printwith.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/notifications/eventnotification.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace handlerstest;

constexpr auto FEAT_JOB_TYPE = DataModelIds::FEAT_VDRV_JOB_TYPE;
constexpr auto FEAT_ADDRESS = DataModelIds::FEAT_VDRV_DEVICE_BIDI_IP_ADDRESS;
constexpr auto FEAT_HARD_DRIVE = DataModelIds::FEAT_INSTALLABLE_HARD_DRIVE_ACTUAL;
constexpr auto FEAT_CONNECTION = DataModelIds::FEAT_VDRV_DEVICE_CONNECTION;
constexpr auto FEAT_LOGIN = DataModelIds::FEAT_VDRV_LOGIN_NAME;
constexpr auto FEAT_PERSONAL = DataModelIds::FEAT_VDRV_PERSONAL_SAVED_JOBS;
constexpr auto FEAT_SHARED = DataModelIds::FEAT_VDRV_SHARED_SAVED_JOBS;
constexpr auto FEAT_KEY = DataModelIds::FEAT_VDRV_SAVED_JOB_KEY;
constexpr auto FEAT_SAVED_JOBS = DataModelIds::FEAT_JOB_PRINT_WITH_SAVED_JOBS;
constexpr auto FEAT_OPTIONS_COL = DataModelIds::FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;
constexpr auto FEAT_PASSCODE = DataModelIds::FEAT_VDRV_PRIV_PRINT_WITH_PASSCODE;

constexpr std::int32_t VAL_NORMAL = DataModelIds::VAL_NORMAL_PRINT;
using DataModelIds::VAL_PRINT_WITH;
constexpr std::int32_t VAL_NOT_INSTALLED =
    DataModelIds::VAL_INSTALLABLE_HARD_DRIVE_ACTUAL_NOT_INSTALLED;
constexpr std::int32_t VAL_INSTALLED = DataModelIds::VAL_INSTALLABLE_HARD_DRIVE_ACTUAL_INSTALLED;
constexpr std::int32_t VAL_CONNECTED = DataModelIds::VAL_DEVICE_CONNECTION_CONNECTED;
constexpr std::int32_t VAL_DISCONNECTED = DataModelIds::VAL_DEVICE_CONNECTION_DISCONNECTED;

std::string Page(const std::string& sVersion, const std::string& sBody)
{
    return "<?xml version=\"1.0\"?><storedJobs><version>" + sVersion + "</version>" + sBody +
           "</storedJobs>";
}

const std::string s_sTwoShared = Page("0.1",
                                      "<sharedJobs><job><name>Form A</name><id>17</id></job>"
                                      "<job><id>18</id></job></sharedJobs>");

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

TEST(PrintWithTest, PageTable)
{
    struct Case
    {
        const char* pszName;
        std::string sPage;
        bool bRead;
        std::size_t nPersonal;
        std::size_t nShared;
    };
    const Case aCases[] = {
        {"two shared, no personal", s_sTwoShared, true, 0, 2},
        {"both lists",
         Page("0.1",
              "<x><personalJobs><job><name>Mine</name><id>3</id></job><other/></personalJobs>"
              "</x><sharedJobs/>"),
         true, 1, 0},
        {"another version keeps the lists", Page("0.2", "<sharedJobs><job/></sharedJobs>"), true, 1,
         1},
        {"no version keeps the lists", "<storedJobs><sharedJobs><job/></sharedJobs></storedJobs>",
         true, 1, 1},
        {"no marker", "<jobs/>", false, 1, 1},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        std::vector<PrintWith::StoredJob> voPersonal{{CVString(u"old"), CVString(u"1")}};
        std::vector<PrintWith::StoredJob> voShared{{CVString(u"old"), CVString(u"2")}};
        EXPECT_EQ(PrintWith::ReadPage(Bytes(o.sPage), voPersonal, voShared), o.bRead);
        EXPECT_EQ(voPersonal.size(), o.nPersonal);
        EXPECT_EQ(voShared.size(), o.nShared);
    }
    std::vector<PrintWith::StoredJob> voPersonal;
    std::vector<PrintWith::StoredJob> voShared;
    ASSERT_TRUE(PrintWith::ReadPage(Bytes(s_sTwoShared), voPersonal, voShared));
    EXPECT_EQ(voShared[0], (PrintWith::StoredJob{CVString(u"Form A"), CVString(u"17")}));
    EXPECT_EQ(voShared[1], (PrintWith::StoredJob{CVString(), CVString(u"18")})) << "no name: empty";

    const std::filesystem::path oFile = testfolder::FreshFolder("printwith") / "page.xml";
    std::ofstream(oFile, std::ios::binary) << s_sTwoShared;
    EXPECT_EQ(toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oFile)).iExitCode, 0);
}

class PrintWithModelTest : public HandlersTest
{
protected:
    PrintWithModelTest()
        : m_oSource(
              {{FeatureIdWithContext(),
                Capability::SupportedFeatures,
                {FEAT_JOB_TYPE, FEAT_ADDRESS, FEAT_CONNECTION, FEAT_LOGIN, FEAT_SAVED_JOBS,
                 FEAT_OPTIONS_COL, FEAT_PASSCODE}},
               {Path({FEAT_JOB_TYPE}), Capability::Options, {VAL_NORMAL, VAL_PRINT_WITH}},
               {Path({FEAT_CONNECTION}), Capability::Options, {VAL_CONNECTED, VAL_DISCONNECTED}},
               {Path({FEAT_OPTIONS_COL}), Capability::SupportedFeatures, {FEAT_HARD_DRIVE}},
               {Path({FEAT_OPTIONS_COL, FEAT_HARD_DRIVE}),
                Capability::Options,
                {VAL_NOT_INSTALLED, VAL_INSTALLED}}}),
          m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo{&m_oSource, &m_oPrintWith};
        m_poModel->PopulateFromSourceData(vpo, false);
    }

    std::vector<std::int32_t> Options(const FeatureIdWithContext& oPath)
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesIntegrator().GetOptions(oPath, vo);
        std::vector<std::int32_t> vi;
        vi.reserve(vo.size());
        for (const ValueId& o : vo)
            vi.push_back(o.GetValueEnum());
        return vi;
    }
    void SetOption(const FeatureIdWithContext& oPath, std::int32_t i)
    {
        m_poModel->GetOptionFeature(oPath)->SetValue(ValueId(static_cast<tagValueEnum>(i)), true,
                                                     false);
    }
    void Ask()
    {
        m_poModel->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_UPDATE_PRINT_WITH_JOBS)));
    }

    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    PrintWith m_oPrintWith;
    std::unique_ptr<DataModelManager> m_poModel;
    fixtureprinter::TestHttpServer m_oServer;
};

TEST_F(PrintWithModelTest, PrintWithFollowsTheConnectionAndTheHardDrive)
{
    ASSERT_TRUE(m_oPrintWith.IsPrintWithSupported());
    SetOption(Path({FEAT_OPTIONS_COL, FEAT_HARD_DRIVE}), VAL_INSTALLED);
    const auto Count = [this]
    {
        const std::vector<std::int32_t> vi = Options(Path({FEAT_JOB_TYPE}));
        return std::count(vi.begin(), vi.end(), VAL_PRINT_WITH);
    };
    SetOption(Path({FEAT_CONNECTION}), VAL_DISCONNECTED);
    EXPECT_EQ(Count(), 0);
    SetOption(Path({FEAT_CONNECTION}), VAL_CONNECTED);
    EXPECT_EQ(Count(), 1);
    SetOption(Path({FEAT_CONNECTION}), VAL_DISCONNECTED);
    SetOption(Path({FEAT_CONNECTION}), VAL_CONNECTED);
    EXPECT_EQ(Count(), 1) << "added once, never twice";
    SetOption(Path({FEAT_OPTIONS_COL, FEAT_HARD_DRIVE}), VAL_NOT_INSTALLED);
    EXPECT_EQ(Count(), 0) << "no hard drive";
    SetOption(Path({FEAT_OPTIONS_COL, FEAT_HARD_DRIVE}), VAL_INSTALLED);
    EXPECT_EQ(Count(), 1);
}

TEST_F(PrintWithModelTest, StoredJobsAreReadWithTheUsersCredentials)
{
    // "bob:FIRM_SHADE_ACORN": an empty passcode sends the default password.
    m_oServer.SetRoute("/storedJobs.xml",
                       {200, s_sTwoShared, 0, "Basic Ym9iOkZJUk1fU0hBREVfQUNPUk4="});
    const std::string sAddress = "127.0.0.1:" + std::to_string(m_oServer.Port());
    m_poModel->GetStringFeature(Path({FEAT_ADDRESS}))
        ->SetValue(CVString(std::u16string(sAddress.begin(), sAddress.end())));
    m_poModel->GetStringFeature(Path({FEAT_LOGIN}))->SetValue(CVString(u"bob"));

    // A wrong password: the printer refuses, nothing is listed.
    m_poModel->GetBytesFeature(Path({FEAT_PASSCODE}))->SetValue(ByteBuffer{'n', 'o'});
    Ask();
    ASSERT_FALSE(m_oServer.Requests().empty());
    EXPECT_NE(m_oServer.Requests().back().sHeaders.find("Authorization: Basic Ym9iOm5v"),
              std::string::npos)
        << "the passcode as password";
    EXPECT_TRUE(m_oPrintWith.GetSharedJobs().empty());
    EXPECT_TRUE(Options(Path({FEAT_SHARED, FEAT_KEY})).empty());

    m_poModel->GetBytesFeature(Path({FEAT_PASSCODE}))->SetValue(ByteBuffer());
    Ask();
    EXPECT_EQ(m_oPrintWith.GetSharedJobs().size(), 2u);
    EXPECT_EQ(Options(Path({FEAT_SHARED, FEAT_KEY})).size(), 2u);
    EXPECT_TRUE(Options(Path({FEAT_PERSONAL, FEAT_KEY})).empty());
}

}  // namespace
