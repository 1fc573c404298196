// Fuzz target of the core driver's part of an application's DEVMODE while the
// property sheets are open (MsDevmodeUsingOptitems): the core driver's
// settings are read and written through the items of the stand-in core
// driver's sheet, and the keys without an item through the DEVMODE's public
// fields. The first byte chooses the model of the stand-in (PCL 5, PCL XL or
// PostScript, colour or monochrome); the rest is the DEVMODE, in a buffer of
// exactly its bytes. Every key reads and is written back (the family's
// exception allowed); nothing outside the DEVMODE's own bytes or the sheet's
// items is touched (the sanitizer sees that), and what is written back reads
// the same.
#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeusingoptitems.h"
#include "fuzzsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "vdevmode/msdevmodekeys.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using qdfuzz::Check;

namespace
{

/// The stand-in's module of a personality, loaded once and kept loaded.
const coredriverstandin::CoreDriver& DriverOf(const char16_t* pszModule)
{
    static const coredriverstandin::CoreDriver s_oUnidrv(u"unidrvui.dll");
    static const coredriverstandin::CoreDriver s_oPostScript(u"ps5ui.dll");
    const coredriverstandin::CoreDriver& rDriver =
        std::u16string_view(pszModule) == u"ps5ui.dll" ? s_oPostScript : s_oUnidrv;
    Check(rDriver.IsLoaded());
    return rDriver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    const std::vector<coredriverstandin::Model>& voModels = coredriverstandin::Models();
    const coredriverstandin::Model& rModel = voModels[pbData[0] % voModels.size()];
    const coredriverstandin::CoreDriver& rDriver = DriverOf(rModel.pszModule);
    QdCoreDriverSheet* poSheet = rDriver.CreateSheet(rModel.dwModel);
    OEMCUIPPARAM oParam{};
    oParam.cbSize = sizeof oParam;
    oParam.pDrvOptItems = poSheet->paItems;
    oParam.cDrvOptItems = poSheet->cItems;

    std::vector<BYTE> vb(pbData + 1, pbData + nSize);
    auto* poDevmode = vb.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(vb.data());
    try
    {
        MsDevmodeUsingOptitems oCore(&oParam, poSheet->poDriverUi, poDevmode,
                                     static_cast<DWORD>(vb.size()), rModel.oBits,
                                     [&rDriver] { return rDriver.Bins(); });
        qdfuzz::ReadAndWriteBackEveryKey(oCore);
    }
    catch (const VelkorException&)
    {
    }
    rDriver.FreeSheet(poSheet);
    return 0;
}
