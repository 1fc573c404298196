// Fuzz target of the watermark store, the user's settings file of watermarks:
// the input is the file. The store is listed as the driver lists it (from an
// identifier without a section until -2, at most as many steps as the file
// could hold sections), and every watermark listed is asked its type and
// loaded as a text and as a bitmap watermark; a new identifier is then
// allocated. The listing never names an identifier twice.
#include "fuzzmachineroot.h"
#include "platform/files/fileoperations.h"
#include "renderingutilities/watermark/cbmpwatermark.h"
#include "renderingutilities/watermark/ctxtwatermark.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

const CVString kStore(u"C:\\ProgramData\\WatermarkStoreFuzz\\vwm.ini");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("watermarkstore");
    static const bool s_fFolder =
        platform::CreateDirectoryTree(u"C:\\ProgramData\\WatermarkStoreFuzz") == ERROR_SUCCESS;
    Check(s_fFolder);
    SimpleFile(kStore, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pbData, pbData + nSize), kFileAttributeActionClearReadOnly);

    std::set<int> oListed;
    std::vector<WCHAR> achName(1024);
    int iId = 0;
    for (std::size_t iStep = 0; iStep <= nSize / 3 + 1; ++iStep)
    {
        int iNext = -2;
        vWmFindWatermark(kStore.GetString(), iId, achName.data(),
                         static_cast<DWORD>(achName.size()), &iNext);
        if (iNext == -2)
            break;
        Check(oListed.insert(iNext).second);
        iId = iNext;
        vWmGetType(kStore.GetString(), iId);
        vWmGetStrFromIni(CVString(u"Name"), iId, kStore);
        vWmGetIntFromIni(CVString(u"FontHeight"), iId, kStore);
        CTxtWaterMark oText(iId, kStore, nullptr, 1);
        CBmpWaterMark oBitmap(iId, kStore, nullptr, 1);
        oBitmap.GetScale();
    }
    vWmGetMacroId(kStore.GetString());
    const int iNew = WatermarkStore::AllocateId(kStore);
    Check(iNew == WatermarkStore::s_iInvalidId || (iNew >= 1 && iNew <= 65535));
    return 0;
}
