// Fuzz target of the finisher database of the product data: the input is the
// product's "FDB" file, which the status printer's model mapping names, read
// as the device interface reads it (FinisherDatabase::initialize over the
// product data). Whatever the file holds, every unit is filed under its own
// value, and the stapling values a finisher lists are stapling values.
#include "deviceinterface/finisherdatabase.h"
#include "deviceinterface/statusprinter_testsupport.h"
#include "environment/productdata.h"
#include "fuzzsupport.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qdfuzz::Check;
using namespace DataModelIds;

/// The status printer, whose model mapping names "STAT\finishers.xml" as its
/// finisher database; the file's Windows-form path.
class FinisherPrinter
{
public:
    FinisherPrinter()
    {
        ProductData::ResetStaticsForTesting();
        std::string sError;
        Check(platform::SeedPrintSystem(deviceinterfacetest::s_pszStatusPrinterSeed, sError) == 0);
        const std::u16string sMap(deviceinterfacetest::s_pszStatusProductMap);
        m_sFile = sMap.substr(0, sMap.rfind(u'\\') + 1) + u"finishers.xml";
        const std::filesystem::path oMap = qdfuzz::RealPath(sMap);
        std::filesystem::create_directories(oMap.parent_path());
        std::ofstream(oMap, std::ios::binary)
            << deviceinterfacetest::s_pszStatusProductLines << "FDB: STAT\\finishers.xml\n";
        Check(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr) == 0);
        {
            ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poProduct = std::make_unique<ProductData>(m_hPrinter, CVString(u"Status 1"),
                                                    ProductData::ModelName, CVString());
        Check(m_poProduct->IsValidated());
    }

    ProductData* Product() { return m_poProduct.get(); }
    const std::u16string& File() const { return m_sFile; }

private:
    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
    std::u16string m_sFile;
};

// Every value of the range that holds the two unit features' values, and
// the unknown value, is asked for.
void CheckDatabase(const FinisherDatabase& oDatabase, const std::vector<tagValueEnum>& veUnits)
{
    std::size_t nFinishers = 0;
    std::size_t nPunchers = 0;
    for (const tagValueEnum eUnit : veUnits)
    {
        if (const FinisherDBEntry* po = oDatabase.getFinisher(eUnit))
        {
            ++nFinishers;
            Check(po->getUnit() == eUnit);
            std::vector<tagValueEnum> veStapling;
            po->getSupportedStaplingValues(veStapling);
            for (const tagValueEnum e : veStapling)
                Check(FinisherDBEntry::isStaplingValue(e) && po->doesSupportValue(e));
        }
        if (const FinisherDBPunchEntry* po = oDatabase.getPuncher(eUnit))
        {
            ++nPunchers;
            Check(po->getUnit() == eUnit);
            Check(!po->doesSupportPunchOn() || po->doesSupportPunch());
        }
    }
    Check(nFinishers <= oDatabase.getNumberOfFinishers());
    Check(nPunchers <= oDatabase.getNumberOfPunchers());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("finisherdatabase");
    static FinisherPrinter s_oPrinter;
    qdfuzz::WriteMachineFile(s_oPrinter.File(), pbData, nSize);
    FinisherDatabase oDatabase;
    oDatabase.initialize(s_oPrinter.Product());
    static const std::vector<tagValueEnum> s_veUnits = []
    {
        std::vector<tagValueEnum> ve = {VAL_UNSPECIFIED};
        for (int i = 7780; i <= 11100; ++i)
            ve.push_back(static_cast<tagValueEnum>(i));
        return ve;
    }();
    CheckDatabase(oDatabase, s_veUnits);
    return 0;
}
