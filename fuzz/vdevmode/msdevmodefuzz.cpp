// Fuzz target of the core driver's part of an application's DEVMODE, as the
// plug-in reads and writes the core driver's settings at fixed positions of
// its private DEVMODE (MsDevmodeUsingReverseEngineering, whose ReadBound takes
// the private part's own size from the bytes). The first byte chooses the
// core driver (bit 0: PostScript, else Unidrv; bits 1 and 2: the Unidrv PDL,
// PCL 5 or PCL XL; bit 3: colour); the rest is the DEVMODE, in a buffer of
// exactly its bytes. Every key reads and is written back (the family's
// exception allowed); nothing outside the DEVMODE's own bytes is touched (the
// sanitizer sees that), and what is written back reads the same.
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "fuzzsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "vdevmode/msdevmodekeys.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    const std::uint8_t bChoice = pbData[0];
    MsDriverBits oBits;
    oBits.ullBaseType = (bChoice & 1) != 0 ? 2 : 1;
    if ((bChoice & 2) != 0)
        oBits.ullPdl = 0x80;
    else if ((bChoice & 4) != 0)
        oBits.ullPdl = 0x40;
    oBits.ullColor = (bChoice & 8) != 0 ? 0x800 : 0x1000;
    std::vector<BYTE> vb(pbData + 1, pbData + nSize);
    auto* poDevmode = vb.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(vb.data());
    const auto cb = static_cast<DWORD>(vb.size());
    try
    {
        MsDevmodeUsingReverseEngineering oCore(nullptr, poDevmode, cb, oBits);
        qdfuzz::ReadAndWriteBackEveryKey(oCore);
    }
    catch (const VelkorException&)
    {
    }
    return 0;
}
