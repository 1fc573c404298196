// Fuzz target of the named-paper stock files through the catalogue's own
// import: the input (after a first byte: even, the user's stock file; odd,
// the printer's, named by its address) is the file in the user's folder. A
// fresh data model of a printer with a media collection builds its paper
// list, which imports the file; a file is imported or refused with one of
// the system's exceptions, and the user's papers then write back out.
#include "datamodel/namedpaper/namedpaperservices.h"
#include "datamodel/namedpaper/namedpaperservices_testsupport.h"
#include "fuzzmachineroot.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

using namespace namedpapertest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("stockfiles");
    if (nSize == 0)
        return 0;
    const bool fPrinter = (pbData[0] & 1) != 0;
    ClearStockFolder();
    std::filesystem::create_directories(StockFolder());
    std::ofstream(
        StockFolder() / (fPrinter ? "VlkPrinterStocks_10_0_0_5.vcp" : "VlkUserStocks.vcp"),
        std::ios::binary)
        .write(reinterpret_cast<const char*>(pbData + 1), static_cast<std::streamsize>(nSize - 1));

    PaperPrinterSource oSource;
    vcaptest::Model oModel(oSource);
    if (fPrinter)
        oModel.Current().SetStringValue(vcaptest::Path({FEAT_DEVICE_ADDRESS}),
                                        CVString(u"10.0.0.5"));
    NamedPaperServices& oPapers = oModel.m_oModel.GetNamedPaperServices();
    try
    {
        oPapers.GetNamedPaperItemList();
        oPapers.FindUserDefinedPaper(ValueId(VAL_NAME_TRANSPARENCY));
        NamedPaperSummaryItemList oSummary;
        oSummary.PopulateFromNamedPaperServices(oPapers);
        oPapers.ExportUserPaperChanges();
    }
    catch (const VelkorException&)
    {
        // A stock file that is not a document of the format is refused.
    }
    return 0;
}
