// Fuzz target of the halftone settings reader. Each input is written as the
// settings file and read for jobs of both languages, every kind and both job
// types, with every test of the file that the document switches on; the
// halftone must fit its size (0 × 0, or 4 to 256 cells each way) and the TRC
// be empty or 256 bytes.
#include "complugins/halftone/pclhalftone.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{

using qdfuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    // The settings file lives in the process's machine root as
    // "C:\halftones.xml".
    qdfuzz::EnsureMachineRoot("halftone");
    qdfuzz::WriteMachineFile(u"C:\\halftones.xml", pbData, nSize);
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
