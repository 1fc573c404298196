// Fuzz target of the SNMP status reader's handling of a printer's answers:
// the reader of a printer of each controller family (the first byte chooses
// it) walks the alert, supply, input and location tables and the directory
// servers of an agent of this process on a loopback port, which answers
// every request from the rest of the input (its form: qdlink/snmpagent.h).
// Whatever it answers, the record's lists stay within their bounds and every
// level is a percentage or one of the unknown marks.
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/devicestatussnmp.h"
#include "deviceinterface/statusprinter_testsupport.h"
#include "environment/productdata.h"
#include "fuzzmachineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "qdlink/snmpagent.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// The reader with its download reachable.
class Reader final : public DeviceStatusSNMP
{
public:
    Reader() : DeviceStatusSNMP(nullptr, CVString(), CVString(), s_ullReadStatus)
    {
        SetProductTexts(CVString(u"ENU"), CVString(u"Ready to print"));
        SetRequestTimeout(20);
    }
    ~Reader() override { ShutDownThreads(); }
    bool Download() { return Update(); }
};

/// The status printer "Office" of the controller family, whose port's SNMP
/// port number is the agent's.
class StatusPrinter
{
public:
    StatusPrinter(const char* pszFamily, int iPort)
    {
        ProductData::ResetStaticsForTesting();
        std::string sError;
        Check(platform::SeedPrintSystem(deviceinterfacetest::s_pszStatusPrinterSeed, sError) == 0);
        std::filesystem::path oPath;
        Check(platform::MapWindowsPath(deviceinterfacetest::s_pszStatusProductMap, oPath) == 0);
        std::filesystem::create_directories(oPath.parent_path());
        std::ofstream(oPath, std::ios::binary)
            << deviceinterfacetest::s_pszStatusProductLines << "CONTROLLERFAMILY: " << pszFamily
            << "\nTONERTYPE: ColorKCMY_Order\n";
        Check(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr) == 0);
        {
            ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poProduct = std::make_unique<ProductData>(m_hPrinter, CVString(u"Status 1"),
                                                    ProductData::ModelName, CVString());
        Check(m_poProduct->IsValidated());
        const std::string sPort = std::to_string(iPort);
        platform::AddPortWithValues(
            u"Standard TCP/IP Port", u"127.0.0.1",
            {{DeviceEndpoints::s_pszSnmpPortValue, std::u16string(sPort.begin(), sPort.end())}});
    }
    ~StatusPrinter()
    {
        m_poProduct.reset();
        platform::ClosePrinter(m_hPrinter);
    }
    StatusPrinter(const StatusPrinter&) = delete;
    StatusPrinter& operator=(const StatusPrinter&) = delete;

    ProductData* Product() { return m_poProduct.get(); }

private:
    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
};

bool IsLevel(LONG l)
{
    return (l >= 0 && l <= 100) || (l >= -3 && l < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("devicestatussnmp");
    static qdfuzz::SnmpAgent s_oAgent;
    static const char* const s_apszFamilies[] = {"Q", "M", "B", "T"};
    if (nSize == 0)
        return 0;
    static std::unique_ptr<StatusPrinter> s_apoPrinters[4];
    const std::size_t iFamily = pbData[0] % 4;
    // One printer at a time: the product data of the one made last is the
    // machine's.
    static std::size_t s_iMade = 4;
    if (s_iMade != iFamily)
    {
        for (auto& po : s_apoPrinters)
            po.reset();
        s_apoPrinters[iFamily] =
            std::make_unique<StatusPrinter>(s_apszFamilies[iFamily], s_oAgent.Port());
        s_iMade = iFamily;
    }
    s_oAgent.SetInput(pbData + 1, nSize - 1);

    Reader oReader;
    oReader.Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(u"127.0.0.1"),
                       s_apoPrinters[iFamily]->Product(), false);
    oReader.Download();
    oReader.GetLDAPServerData();
    const DeviceStatusRecord o = oReader.GetRecord();
    Check(o.voTrays.size() <= 9);
    for (const LONG l : {o.lBlackLevel, o.lCyanLevel, o.lMagentaLevel, o.lYellowLevel})
        Check(IsLevel(l));
    return 0;
}
