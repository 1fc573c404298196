// Fuzz target of the pipeline host's filter configuration: the input is the
// driver's filter configuration file, read as the host reads it before it
// loads the filters (ReadXpsFilterConfiguration). Whatever the file holds, a
// configuration taken names at least one filter, and every filter a module
// of the driver's own folder.
#include "driverpackage/qdxpsfilter/pipelinehost/xpspipelinehost.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("filterconfig");
    static const std::filesystem::path s_oFile = []
    {
        const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
        qdfuzz::Check(pszRoot != nullptr);
        return std::filesystem::path(pszRoot) / "filterpipeline.xml";
    }();
    {
        std::ofstream oOut(s_oFile, std::ios::binary | std::ios::trunc);
        oOut.write(reinterpret_cast<const char*>(pbData), static_cast<std::streamsize>(nSize));
        qdfuzz::Check(oOut.good());
    }
    std::vector<XpsFilterEntry> vFilters;
    std::string sError;
    if (!ReadXpsFilterConfiguration(s_oFile, vFilters, sError))
    {
        qdfuzz::Check(!sError.empty());
        return 0;
    }
    qdfuzz::Check(!vFilters.empty());
    for (const XpsFilterEntry& o : vFilters)
        qdfuzz::Check(!o.sModule.empty() &&
                      o.sModule.find_first_of(u"/\\:") == std::u16string::npos &&
                      o.sModule != u"." && o.sModule != u"..");
    return 0;
}
