// Fuzz target of the drawing of a bitmap watermark whose picture the input
// is: a store of one picture watermark names the picture file, and the
// picture, once decoded, is drawn for printing (vWmDraw) into an output file
// in the printer language the first byte chooses (bits 0-1: PCL 5, PCL XL,
// PostScript, no language bits), on a colour or monochrome job (bit 2) at
// 300 or 600 dpi (bit 3), at the scale of the second byte (1 % to 512 %),
// then on a screen context (UIvWmDraw) and as a page preview. Whatever the
// picture holds, the drawing answers drawn or not and closes the output file.
#include "fuzzsupport.h"
#include "platform/gdi/filehandles.h"
#include "platform/gdi/gdi.h"
#include "renderingutilities/watermark/watermarkdrawing.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

using qdfuzz::Check;

constexpr const char16_t* kFolder = u"C:\\Users\\fuzz\\Watermarks";

DEVMODEW LetterDevMode(int iResolution, std::int16_t iColor)
{
    DEVMODEW o{};
    o.dmSize = sizeof(DEVMODEW);
    o.dmFields = 0x8 | 0x4;
    o.dmOrientation = 1;
    o.dmPaperWidth = 2159;
    o.dmPaperLength = 2794;
    o.dmPrintQuality = static_cast<std::int16_t>(iResolution);
    o.dmYResolution = static_cast<std::int16_t>(iResolution);
    o.dmColor = iColor;
    return o;
}

std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("watermarkdrawing");
    static const std::u16string s_sPicture = qdfuzz::MachineFile(kFolder, u"picture.bmp");
    static const std::u16string s_sOutput = qdfuzz::MachineFile(kFolder, u"output.bin");
    static const std::u16string s_sStore = []
    {
        const std::u16string sStore = qdfuzz::MachineFile(kFolder, u"VlkWmV5.ini");
        const std::string sText =
            "[General]\r\nNextID=2\r\nMacroID=100\r\n[1]\r\nName=Logo\r\nBmpFile=" +
            Narrow(s_sPicture) +
            "\r\nScale=100\r\nDensity=60\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm=2794\r\n"
            "Version=4\r\n";
        qdfuzz::WriteMachineFile(sStore, reinterpret_cast<const std::uint8_t*>(sText.data()),
                                 sText.size());
        return sStore;
    }();
    if (nSize < 2)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    const int iScale = 1 + (pbData[1] * 2);
    qdfuzz::WriteMachineFile(s_sPicture, pbData + 2, nSize - 2);

    static constexpr DWORD s_adwLanguages[] = {0x80, 0x40, 0x200, 0};
    static constexpr DWORD s_adwFlags[] = {0x800, 0x800, 0x800 | 0x4, 0x800};
    DEVMODEW oDevMode = LetterDevMode((bFlags & 8) != 0 ? 600 : 300, (bFlags & 4) != 0 ? 2 : 1);
    HDC hdc = platform::CreateDCW(nullptr, u"Printer", nullptr, &oDevMode);
    Check(hdc != nullptr);
    HANDLE hFile = platform::CreateFileHandle(
        s_sOutput, platform::GENERIC_READ | platform::GENERIC_WRITE, platform::CREATE_ALWAYS);
    Check(hFile != nullptr && hFile != INVALID_HANDLE_VALUE);
    ByteBuffer oThresholds;
    ByteBuffer oTones;
    const int iDrawn = vWmDraw(nullptr, hdc, 1, s_adwFlags[bFlags & 3], FILETIME{}, &oDevMode,
                               iScale, s_sStore.c_str(), hFile, s_adwLanguages[bFlags & 3],
                               SIZE{0, 0}, oThresholds, oTones, 0);
    Check(iDrawn == 0 || iDrawn == 1);
    Check(!platform::IsFileHandle(hFile));

    oDevMode = LetterDevMode(300, 2);
    (void)UIvWmDraw(nullptr, hdc, 1, 0x800, FILETIME{}, &oDevMode, iScale, s_sStore.c_str(),
                    nullptr);
    (void)vWmDrawPreview(hdc, nullptr, RECT{0, 0, 216, 279}, SIZE{2159, 2794}, nullptr, 1, 0x800,
                         s_sStore.c_str());
    platform::DeleteDC(hdc);
    return 0;
}
