// Feeds product data from outside to its readers. The first byte chooses the
// reader; the rest is the input (ANSI text for the text formats).
#include "environment/productdata.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Runs one of three product data parsers on the input and then puts the parsed entries through the
// lookups or conversions that use them, except for the mappings record, which is only parsed. No
// answer is compared with an expected one, and no exception is caught here, so a run fails by a
// crash or by an exception that leaves a reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData)
{
    if (cbData == 0)
        return 0;
    const ByteBuffer oInput(pbData + 1, static_cast<DWORD>(cbData - 1));
    // A first byte of 7 gives 7 % 3 = 1, the mappings record; a lone byte gives its reader an
    // empty buffer.
    switch (pbData[0] % 3)
    {
        case 0:
        {
            std::map<CVString, CVString> mapTable;
            ProductData::ParseMapFileText(oInput.getAsStringValueFromAnsiBuffer(), mapTable);
            for (const auto& [sModelLine, sData] : mapTable)
            {
                MappingData oEntry(sModelLine, sData);
                oEntry.GetData(u"FAMPATH");
                oEntry.MatchesSysObjectId(CVString(u"1.3.6.1.4.1.99.1"));
                oEntry.MatchesModel(CVString(u"Velkor Alpha 500"));
            }
            break;
        }
        case 1:
        {
            std::vector<MappingData> voEntries;
            ProductData::ParseProductMappingsRecord(oInput, voEntries);
            break;
        }
        default:
        {
            std::vector<ProductData::PdlInstruction> voEntries;
            ProductData::ParsePDLInstructions(oInput.getAsStringValueFromAnsiBuffer(), true,
                                              voEntries);
            // Made anew for each input, so nothing carries over and a saved input replays alike.
            std::uint32_t auiContext[4] = {1, 2, 3, 4};
            for (const auto& o : voEntries)
            {
                ByteBuffer oOut;
                ProductData::ConvertAmpCommands(o.sInstruction, oOut, auiContext);
            }
            // The raw text is converted too, so the converter gets input even when the parser
            // yields no instructions.
            ByteBuffer oOut;
            ProductData::ConvertAmpCommands(oInput.getAsStringValueFromAnsiBuffer(), oOut,
                                            auiContext);
            break;
        }
    }
    return 0;
}
