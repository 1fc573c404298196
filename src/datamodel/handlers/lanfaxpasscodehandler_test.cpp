// The fax passcode handler over a real data model, a printer of the seeded
// print system whose settings give the address of a web server of the tests'
// own on loopback, and product data that lists (or does not list) the
// printer's product: the default follows the server's answer, is asked once,
// and an unlisted product or a printer without an address is never asked.
#include "datamodel/handlers/lanfaxpasscodehandler.h"

#include "datamodel/handlers/handlers_testsupport.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

using fixtureprinter::Route;
using fixtureprinter::TestHttpServer;

const char16_t* const kFeature = u"vdrv-ui-installable-fax-passcode";
const std::string kTarget = "/fax/passcode-status";

FeatureIdWithContext Passcode()
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(CVString(kFeature)));
    return o;
}

ValueId PasscodeValue(const char16_t* psz)
{
    return ValueId(FeatureId(CVString(kFeature)), CVString(psz));
}

/// A printer with the fax passcode feature, its default set while it
/// integrates (as an import sets it).
class FaxSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                   FeatureId(CVString(kFeature)), true);
        oCaps.AddOptionsCapability(Passcode(),
                                   {PasscodeValue(u"vdrv-ui-fax-passcode-enable"),
                                    PasscodeValue(u"vdrv-ui-fax-passcode-disable")},
                                   false);
        oInterfaces.GetDefaultSettings()
            ->GetOptionFeature(Passcode())
            .SetValue(PasscodeValue(u"vdrv-ui-fax-passcode-disable"), true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class LanFaxPasscodeTest : public HandlersTest
{
protected:
    /// The printer "Office" of product "STAT" with the listed products and,
    /// unless empty, the stored address `sAddress`.
    /// A port whose configuration names `iHttpPort` is asked on that port.
    void MakePrinter(const std::string& sListed, const std::u16string& sAddress, int iHttpPort = 0)
    {
        m_oPrinter.Make("FAXPASSCODEPRODUCTS: " + sListed + "\n", 0, iHttpPort);
        {
            Printer oPrinter(u"Office", true);
            DeviceSettingsManager oSettings(oPrinter);
            AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
            // 256: how the address is found (7752: the stored one, 7751: none).
            oList.SetAttributeBytes(
                AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEVICE_BIDI_COMMUNICATION),
                AttributeBytesOptionValue(
                    AttributeBytesValueId(static_cast<WORD>(sAddress.empty() ? 7751 : 7752))));
            oList.SetAttributeBytes(
                AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEVICE_BIDI_IP_ADDRESS),
                AttributeBytesStringValue(CVString(sAddress)));
            ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
        }
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
        platform::PRINTER_DEFAULTSW oAll{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, &oAll), 0u);
        if (iHttpPort != 0)
        {
            // The printer on the TCP/IP port whose configuration names the
            // HTTP port.
            DWORD cbNeeded = 0;
            platform::GetPrinter(m_hPrinter, 2, nullptr, 0, &cbNeeded);
            std::vector<BYTE> vb(cbNeeded);
            ASSERT_EQ(platform::GetPrinter(m_hPrinter, 2, vb.data(), cbNeeded, &cbNeeded), 0u);
            auto* p2 = reinterpret_cast<platform::PRINTER_INFO_2W*>(vb.data());
            p2->pPortName = const_cast<WCHAR*>(deviceinterfacetest::s_pszPort);
            ASSERT_EQ(platform::SetPrinter(m_hPrinter, 2, vb.data(), 0), 0u);
            Printer(u"Office", false).UpdatePortCacheAsPortChanged(m_hPrinter);
        }
        m_oProduct.Initialize(m_hPrinter, CVString(u"Status 1"), ProductData::ModelName,
                              CVString());
        ASSERT_EQ(m_oProduct.GetPrinterProductUniqueId(), CVString(u"STAT"));
    }
    ~LanFaxPasscodeTest() override
    {
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
    }
    /// The default after a population.
    std::string PopulatedDefault()
    {
        FaxSource oSource;
        std::unique_ptr<DataModelManager> po = NewModel();
        std::vector<DataSource*> vpo{&oSource};
        po->PopulateFromSourceData(vpo, true);
        ValueId o;
        if (po->GetDefaultSettingsRef()
                .GetSettings(DEFAULT_SETTINGS_STANDARD)
                .GetOptionValue(Passcode(), o) != SETTING_SPECIFIED)
            return "-";
        return o.GetAsCpssString().ToUtf8();
    }

    deviceinterfacetest::TestPrinter m_oPrinter;
    HANDLE m_hPrinter = nullptr;
};

TEST_F(LanFaxPasscodeTest, TheDefaultFollowsThePrintersAnswer)
{
    const struct
    {
        const char* pszCase;
        int iStatus;
        const char* pszBody;
        int iDelayMs;
        const char* pszDefault;
    } aCases[] = {
        {"ready, passcode required", 200, "service=ready\npasscode=required\n", 0,
         "vdrv-ui-fax-passcode-enable"},
        {"ready, no passcode", 200, "service=ready\npasscode=none\n", 0,
         "vdrv-ui-fax-passcode-disable"},
        {"not ready", 200, "service=not-ready\npasscode=required\n", 0,
         "vdrv-ui-fax-passcode-disable"},
        {"page not offered", 404, "", 0, "vdrv-ui-fax-passcode-disable"},
        {"stalled past the bound", 200, "service=ready\npasscode=required\n", 10000,
         "vdrv-ui-fax-passcode-disable"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        TestHttpServer oServer;
        oServer.SetRoute(kTarget, Route{c.iStatus, c.pszBody, c.iDelayMs});
        MakePrinter("OTHR, STAT", u"127.0.0.1", oServer.Port());
        EXPECT_EQ(PopulatedDefault(), c.pszDefault);
        // Asked once, of the status page.
        const std::vector<fixtureprinter::ReceivedRequest> vo = oServer.Requests();
        ASSERT_EQ(vo.size(), 1u);
        EXPECT_EQ(vo[0].sTarget, kTarget);
    }
}

TEST_F(LanFaxPasscodeTest, ThePrinterIsAskedOnItsPortsConfiguredHttpPort)
{
    TestHttpServer oServer;
    oServer.SetRoute(kTarget, Route{200, "service=ready\npasscode=required\n"});
    // The stored address is the bare host; the port's configuration gives
    // the server's port, which is not the default one.
    MakePrinter("STAT", u"127.0.0.1", oServer.Port());
    EXPECT_EQ(PopulatedDefault(), "vdrv-ui-fax-passcode-enable");
    EXPECT_EQ(oServer.Requests().size(), 1u);
}

TEST_F(LanFaxPasscodeTest, AnUnreachablePrinterGetsTheDisabledDefault)
{
    int iPort = 0;
    {
        const TestHttpServer oGone;
        iPort = oGone.Port();
    }
    MakePrinter("STAT", u"127.0.0.1", iPort);
    EXPECT_EQ(PopulatedDefault(), "vdrv-ui-fax-passcode-disable");
}

TEST_F(LanFaxPasscodeTest, OnlyTheFirstChangeOfTheDefaultAsks)
{
    TestHttpServer oServer;
    oServer.SetRoute(kTarget, Route{200, "service=ready\npasscode=required\n"});
    MakePrinter("STAT", u"127.0.0.1", oServer.Port());
    FaxSource oSource;
    std::unique_ptr<DataModelManager> po = NewModel();
    std::vector<DataSource*> vpo{&oSource};
    po->PopulateFromSourceData(vpo, true);
    ASSERT_EQ(oServer.Requests().size(), 1u);
    // A later change of the default, or of the current setting, asks nobody.
    po->GetDefaultSettingsRef()
        .GetSettings(DEFAULT_SETTINGS_STANDARD)
        .SetOptionValue(Passcode(), PasscodeValue(u"vdrv-ui-fax-passcode-disable"));
    po->GetOptionFeature(Passcode())->SetValue(PasscodeValue(u"vdrv-ui-fax-passcode-disable"));
    po->NotifyObservers();
    EXPECT_EQ(oServer.Requests().size(), 1u);
}

TEST_F(LanFaxPasscodeTest, AnUnlistedProductOrAPrinterWithoutAnAddressIsNeverAsked)
{
    {
        TestHttpServer oServer;
        oServer.SetRoute(kTarget, Route{200, "service=ready\npasscode=required\n"});
        MakePrinter("OTHR, STATX", u"127.0.0.1", oServer.Port());
        EXPECT_EQ(PopulatedDefault(), "vdrv-ui-fax-passcode-disable");  // the source's own
        EXPECT_TRUE(oServer.Requests().empty());
    }
    {
        MakePrinter("STAT", u"");
        EXPECT_EQ(PopulatedDefault(), "vdrv-ui-fax-passcode-disable");
    }
}

}  // namespace
}  // namespace handlerstest
