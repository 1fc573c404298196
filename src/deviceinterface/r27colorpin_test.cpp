// The colour access PIN of a Quorin printer: the permission page table, and
// the PIN flow against the fixture printer's web server (Basic credentials)
// and a real data model, black-and-white-only printers and the cache.
#include "deviceinterface/r27colorpin.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "platform/windows/messagewindow.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace
{

using deviceinterfacetest::s_pszPort;
using namespace handlerstest;
using namespace std::chrono_literals;

// Exercises the colour PIN reader on two levels: its page parser alone, with a table of pages, and
// the whole flow against a local HTTP server and a real data model. The fixture's constructor
// prepares printer and model, Start() connects a reader to them, and the settings written
// afterwards drive it. Routes are set before the PIN, because the PIN is what sets off the
// download. Results arrive asynchronously, so the tests pump window messages until the reader or
// the model shows the expected state.
constexpr auto FEAT_ADDRESS = DataModelIds::FEAT_VDRV_DEVICE_BIDI_IP_ADDRESS;
constexpr auto FEAT_BIDI = DataModelIds::FEAT_VDRV_DEVICE_BIDI_COMMUNICATION;
constexpr auto FEAT_BW_ONLY = DataModelIds::FEAT_VDRV_DEVICE_BLACK_AND_WHITE_ONLY;
constexpr auto FEAT_PIN = DataModelIds::FEAT_VDRV_COLOR_ACCESS;
constexpr auto FEAT_LOGIN = DataModelIds::FEAT_VDRV_LOGIN_NAME;
constexpr auto FEAT_PIN_UI = DataModelIds::FEAT_VDRV_UI_DISPLAY_COLOR_ACCESS_PIN;

constexpr std::int32_t VAL_BIDI_AUTO = DataModelIds::VAL_BIDI_COMMUNICATION_AUTO;
constexpr std::int32_t VAL_BIDI_OFF = DataModelIds::VAL_BIDI_COMMUNICATION_OFF;
constexpr std::int32_t VAL_BW_ENABLED = DataModelIds::VAL_BLACK_AND_WHITE_ONLY_ENABLED;
constexpr std::int32_t VAL_BW_DISABLED = DataModelIds::VAL_BLACK_AND_WHITE_ONLY_DISABLED;
constexpr std::int32_t VAL_NO_PERMISSION = DataModelIds::VAL_COLOR_ACCESS_NO_PERMISSION;
constexpr std::int32_t VAL_HAS_PERMISSION = DataModelIds::VAL_COLOR_ACCESS_HAS_PERMISSION;
constexpr std::int32_t VAL_SHOW_UI = DataModelIds::VAL_COLOR_ACCESS_SHOW_UI;

// Both arguments go into the markup unescaped, so sPrinter can be ready-made elements such as
// those from Pin().
std::string Page(const std::string& sVersion, const std::string& sPrinter)
{
    return "<?xml version=\"1.0\"?><permissionSupport><version>" + sVersion +
           "</version><printer>" + sPrinter + "</printer></permissionSupport>";
}

// A null pszUser leaves the user element out altogether, which is a different case from a user
// answered with "No".
std::string Pin(const char* pszSet, const char* pszUser)
{
    std::string s = std::string("<colorAccessPinSet>") + pszSet + "</colorAccessPinSet>";
    if (pszUser != nullptr)
        s += std::string("<userColorPermissions>") + pszUser + "</userColorPermissions>";
    return s;
}

TEST(R27ColorPinTest, PermissionPageTable)
{
    struct Case
    {
        const char* pszName;
        std::string sPage;
        // ReadPage() takes the flag by reference and may leave it alone, so its value before the
        // call is part of each case.
        bool bBefore;
        bool bRead;
        bool bAllowed;
    };
    // In the first three rows the flag starts as the opposite of the expected result, so a parser
    // that never writes it fails them. The version 0.2 row has the same body as the "no PIN" row,
    // which grants colour, yet its flag has to stay false. The last row expects a return of false
    // and an untouched flag.
    const Case aCases[] = {
        {"PIN set, user allowed", Page("0.1", Pin("Yes", "Yes")), false, true, true},
        {"PIN set, user denied", Page("0.1", Pin("Yes", "No")), true, true, false},
        {"no PIN: colour for everyone", Page("0.1", Pin("No", "No")), false, true, true},
        {"PIN set, user unknown", Page("0.1", Pin("Yes", nullptr)), true, true, true},
        {"another version", Page("0.2", Pin("No", "No")), false, true, false},
        {"no PIN element", Page("0.1", ""), false, true, false},
        {"no marker", "<other/>", true, false, true},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        bool bAllowed = o.bBefore;
        EXPECT_EQ(R27ColorPin::ReadPage(ByteBuffer(o.sPage.begin(), o.sPage.end()), bAllowed),
                  o.bRead);
        EXPECT_EQ(bAllowed, o.bAllowed);
    }
    // Has xmllint parse a page from the helpers, so that the table is known to rest on well-formed
    // XML and not just on what ReadPage() accepts.
    const std::filesystem::path oFile = testfolder::FreshFolder("colorpin") / "page.xml";
    std::ofstream(oFile, std::ios::binary) << Page("0.1", Pin("Yes", "Yes"));
    EXPECT_EQ(toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oFile)).iExitCode, 0);
}

// Members are destroyed in reverse order of declaration, so the model goes first, while the
// source, the application services and the server it was used with still exist. Keep m_poModel
// last when adding members.
class R27ColorPinModelTest : public HandlersTest
{
protected:
    // Only the two option features get lists of values; address, PIN and login name are written as
    // text. FEAT_PIN_UI is not listed, as the tests only read it, through Shown().
    R27ColorPinModelTest()
        : m_oSource(
              {{FeatureIdWithContext(),
                Capability::SupportedFeatures,
                {FEAT_COPIES, FEAT_ADDRESS, FEAT_BIDI, FEAT_BW_ONLY, FEAT_PIN, FEAT_LOGIN}},
               {Path({FEAT_BIDI}), Capability::Options, {VAL_BIDI_AUTO, VAL_BIDI_OFF}},
               {Path({FEAT_BW_ONLY}), Capability::Options, {VAL_BW_ENABLED, VAL_BW_DISABLED}}})
    {
        // Platform version 3.5 is the lowest that the reader's ProceedWithBidi() is documented to
        // accept. The server member is already constructed here, so its port can be handed to the
        // printer.
        m_oPrinter.Make("CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.5\n", 0, m_oServer.Port());
        m_poModel = NewModel(&m_oApp);
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, false);
    }

    // Runs before the tests write any setting, so that login name, address and PIN reach the
    // reader as change notifications.
    void Start(R27ColorPin& o)
    {
        o.Initialize(TERMINATION_MODE_PERIODIC, CVString(s_pszPort), m_oPrinter.Product(), false);
        o.UpdateDataModel(m_poModel.get(), m_poModel.get(),
                          &m_poModel->GetCapabilitiesIntegrator());
        o.RegisterForCurrentSettingsChanges(m_poModel.get());
    }

    void SetText(tagFeatureEnum e, const char16_t* psz)
    {
        m_poModel->GetStringFeature(Path({e}))->SetValue(CVString(psz));
    }
    void SetOption(tagFeatureEnum e, std::int32_t i)
    {
        m_poModel->GetOptionFeature(Path({e}))->SetValue(ValueId(static_cast<tagValueEnum>(i)),
                                                         true, false);
    }
    // Gives 0 while the setting is unspecified, so it can be polled before the reader has written
    // anything.
    std::int32_t Shown()
    {
        ValueId o;
        return m_poModel->GetCurrentSettingsRef().GetOptionValue(Path({FEAT_PIN_UI}), o) ==
                       SETTING_SPECIFIED
                   ? o.GetValueEnum()
                   : 0;
    }

    /// Dispatches the thread's messages until `fnDone` holds (or 10 s).
    static bool PumpUntil(const std::function<bool()>& fnDone)
    {
        // The steady clock keeps the limit at 10 seconds even if the system time is changed
        // meanwhile.
        const auto tEnd = std::chrono::steady_clock::now() + 10s;
        // The condition is tested before the deadline and before any dispatching, so one that
        // already holds returns true without touching the message queue.
        while (!fnDone())
        {
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            MSG oMessage;
            // PeekMessage() returns at once when the queue is empty, where a blocking GetMessage()
            // could sleep past the deadline. It only sees messages of the calling thread, so this
            // must run on the thread that created the reader's windows.
            while (platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE))
                platform::DispatchMessage(&oMessage);
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // The last field is the Authorization header the server wants to see before it hands out the
    // page; the test with a wrong PIN depends on that.
    void Route(const std::string& sPage)
    {
        // "alice:1234"
        m_oServer.SetRoute("/permissions.xml", {200, sPage, 0, "Basic YWxpY2U6MTIzNA=="});
    }

    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    fixtureprinter::TestHttpServer m_oServer;
    deviceinterfacetest::TestPrinter m_oPrinter;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(R27ColorPinModelTest, AFourCharacterPinStartsTheDownloadWithTheUsersCredentials)
{
    Route(Page("0.1", Pin("Yes", "Yes")));
    R27ColorPin oPin;
    Start(oPin);
    SetOption(FEAT_BIDI, VAL_BIDI_AUTO);
    SetText(FEAT_ADDRESS, u"127.0.0.1");
    SetText(FEAT_LOGIN, u"alice");
    SetText(FEAT_PIN, u"12");
    // Nothing signals that a download did not start, so the test allows 150 ms in which a wrongly
    // started one could reach the local server.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(oPin.IsPinEntered()) << "two characters start nothing";
    EXPECT_TRUE(m_oServer.Requests().empty());
    SetText(FEAT_PIN, u"1234");
    // Checked without pumping: the PIN has to be taken over within the SetValue() call itself.
    EXPECT_TRUE(oPin.IsPinEntered());
    ASSERT_TRUE(PumpUntil([&] { return oPin.IsAnswerReceived(); }));
    // A second wait, because the setting is written to the model in a step of its own after the
    // answer has arrived.
    ASSERT_TRUE(PumpUntil([&] { return Shown() == VAL_HAS_PERMISSION; }));
    ASSERT_FALSE(m_oServer.Requests().empty());
    EXPECT_EQ(m_oServer.Requests().back().sTarget, "/permissions.xml");
    EXPECT_TRUE(oPin.IsAnswerReceived());
}

TEST_F(R27ColorPinModelTest, AWrongPinReadsNothingAndBlackAndWhiteOnlyDenies)
{
    Route(Page("0.1", Pin("Yes", "Yes")));
    {
        // The inner scope destroys this reader before m_poModel is replaced below; Start() has
        // given it raw pointers to the old model.
        R27ColorPin oPin;
        Start(oPin);
        SetOption(FEAT_BIDI, VAL_BIDI_AUTO);
        SetText(FEAT_ADDRESS, u"127.0.0.1");
        SetText(FEAT_LOGIN, u"alice");
        // Four characters, so the download does start and it is the server that refuses it.
        SetText(FEAT_PIN, u"9999");
        // Waiting for the request first keeps the check below from passing merely because nothing
        // has been sent yet. The 200 ms after it leave time for the refusal to come back.
        ASSERT_TRUE(PumpUntil([&] { return !m_oServer.Requests().empty(); }));
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(oPin.IsAnswerReceived()) << "refused credentials: no page";
    }
    // The device grants colour, the printer is black-and-white only.
    m_poModel = NewModel(&m_oApp);
    std::vector<DataSource*> vpo{&m_oSource};
    m_poModel->PopulateFromSourceData(vpo, false);
    R27ColorPin oPin;
    Start(oPin);
    // The route still grants colour to this user, so only this setting can lead to
    // VAL_NO_PERMISSION.
    SetOption(FEAT_BW_ONLY, VAL_BW_ENABLED);
    SetOption(FEAT_BIDI, VAL_BIDI_AUTO);
    SetText(FEAT_ADDRESS, u"127.0.0.1");
    SetText(FEAT_LOGIN, u"alice");
    SetText(FEAT_PIN, u"1234");
    ASSERT_TRUE(PumpUntil([&] { return oPin.IsAnswerReceived(); }));
    ASSERT_TRUE(PumpUntil([&] { return Shown() == VAL_NO_PERMISSION; }));
}

TEST_F(R27ColorPinModelTest, WithoutDeviceCommunicationTheUserIsAsked)
{
    R27ColorPin oPin;
    Start(oPin);
    SetOption(FEAT_BIDI, VAL_BIDI_OFF);
    SetText(FEAT_ADDRESS, u"127.0.0.1");
    SetText(FEAT_LOGIN, u"alice");
    // Read without pumping: with communication off there is no download to wait for, and the
    // notifications alone must set the value.
    EXPECT_EQ(Shown(), VAL_SHOW_UI);
    SetOption(FEAT_BW_ONLY, VAL_BW_ENABLED);
    SetText(FEAT_PIN, u"1234");
    EXPECT_EQ(Shown(), VAL_NO_PERMISSION);
    // With communication off, even four characters do not count as an entered PIN.
    EXPECT_FALSE(oPin.IsPinEntered());
}

}  // namespace

namespace
{

TEST_F(R27ColorPinModelTest, AnEmptyPinSendsTheDefaultPin)
{
    // std::pair deduces pointers here, not arrays, so rows with strings of different lengths have
    // one common type.
    for (const auto& [pszDefault, pszAuthorization] :
         {std::pair{u"", "Basic YWxpY2U6KysrKw=="}, std::pair{u"0000", "Basic YWxpY2U6MDAwMA=="}})
    {
        SCOPED_TRACE(pszAuthorization);
        // Each round needs a model without the previous round's settings. The previous reader is
        // gone by now, as it was local to the loop body.
        m_poModel = NewModel(&m_oApp);
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, false);
        m_oServer.SetRoute("/permissions.xml",
                           {200, Page("0.1", Pin("Yes", "No")), 0, pszAuthorization});
        R27ColorPin oPin;
        // Without this call the reader keeps the class's s_pszDefaultPin, which is what the first
        // round checks.
        if (*pszDefault != 0)
            oPin.SetDefaultPin(CVString(pszDefault));
        Start(oPin);
        SetOption(FEAT_BIDI, VAL_BIDI_AUTO);
        SetText(FEAT_ADDRESS, u"127.0.0.1");
        SetText(FEAT_LOGIN, u"alice");
        // Two characters start nothing, but they make the clearing on the next line a real change
        // of the setting.
        SetText(FEAT_PIN, u"12");
        SetText(FEAT_PIN, u"");
        ASSERT_TRUE(PumpUntil([&] { return oPin.IsAnswerReceived(); }));
        // m_bAllowed starts as false, so this alone would also hold without an answer; the wait
        // before it and the value shown after it prove that the denial came from the page.
        EXPECT_FALSE(oPin.IsAllowed());
        ASSERT_TRUE(PumpUntil([&] { return Shown() == VAL_NO_PERMISSION; }));
    }
}

}  // namespace
