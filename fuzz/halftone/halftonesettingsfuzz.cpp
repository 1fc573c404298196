// Fuzz target of the halftone settings reader. Each input is written as the
// settings file and read for jobs of both languages, every kind and both job
// types, with every test of the file that the document switches on; the
// halftone must fit its size (0 × 0, or 4 to 256 cells each way) and the TRC
// be empty or 256 bytes.
#include "complugins/halftone/pclhalftone.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

// A machine root of the process's own, removed at exit; the settings file
// lives in it as "C:\halftones.xml".
std::filesystem::path EnsureMachineRoot()
{
    static const std::filesystem::path s_oRoot = []
    {
        std::filesystem::path oRoot =
            std::filesystem::temp_directory_path() /
            ("qd-halftone-fuzz-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(oRoot / "drive-c");
        setenv("QD_MACHINE_ROOT", oRoot.c_str(), 1);
        std::atexit(
            []
            {
                std::error_code oError;
                std::filesystem::remove_all(
                    std::filesystem::temp_directory_path() /
                        ("qd-halftone-fuzz-" + std::to_string(static_cast<long>(getpid()))),
                    oError);
            });
        return oRoot;
    }();
    return s_oRoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const std::filesystem::path oRoot = EnsureMachineRoot();
    {
        std::ofstream oFile(oRoot / "drive-c" / "halftones.xml",
                            std::ios::binary | std::ios::trunc);
        oFile.write(reinterpret_cast<const char*>(pbData), static_cast<std::streamsize>(nSize));
    }
    for (const std::uint64_t ullPdl : {0x40ull, 0x80ull})
        for (const int iKind : {5240, 5241, 5242})
            for (const int iJobType : {7890, 7894})
            {
                PclHalftoneJob oJob;
                oJob.ullPdlBits = ullPdl;
                oJob.iDmColor = 1;
                oJob.eHalftoneKind = static_cast<DataModelIds::tagValueEnum>(iKind);
                oJob.eJobType = static_cast<DataModelIds::tagValueEnum>(iJobType);
                oJob.iRatedSpeed = 45;
                oJob.sApplication = u"writer.exe";
                ByteBuffer oHalftone;
                ByteBuffer oTrc;
                SIZE oSize{-1, -1};
                PclHalftone::ReadHalftoneSettings(CVString(u"C:\\halftones.xml"), oJob, oHalftone,
                                                  oSize, oTrc);
                if (oHalftone.empty())
                    Check(oSize.cx == 0 && oSize.cy == 0);
                else
                    Check(oSize.cx >= 4 && oSize.cx <= 256 && oSize.cy >= 4 && oSize.cy <= 256 &&
                          oHalftone.size() == static_cast<std::size_t>(oSize.cx) *
                                                  static_cast<std::size_t>(oSize.cy));
                Check(oTrc.empty() || oTrc.size() == 256);
            }
    return 0;
}
