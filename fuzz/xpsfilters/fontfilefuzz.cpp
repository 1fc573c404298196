// Fuzz target of the bytes of a font file: the input is a face file of any
// format the platform's fonts read (TrueType, OpenType, collections, Type 1),
// found through the font configuration as any face of the machine is. The
// font configuration of the process lists a single folder of its machine root
// whose only file is the input, so that every face name the watermark or the
// filter asks for is matched to it. The file is loaded as the watermark's and
// the XPS filter's text is: its metrics, its extent, its outline on a path,
// upright and turned, and the filter's measure of a watermark text.
#include "filterpipeline/filterutilities/ixpsfiltertextmeasurer.h"
#include "fuzzmachineroot.h"
#include "platform/gdi/gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// The face file of the process, indexed once by the font configuration from
/// a real face, then rewritten with each input.
std::filesystem::path FaceFile()
{
    static const std::filesystem::path s_oFile = []
    {
        const std::filesystem::path oRoot(std::getenv("QD_MACHINE_ROOT"));
        const std::filesystem::path oFolder = oRoot / "fontfile-fonts";
        std::error_code oError;
        std::filesystem::create_directories(oFolder, oError);
        std::filesystem::create_directories(oRoot / "fontfile-cache", oError);
        const std::filesystem::path oConfig = oRoot / "fontfile-fonts.conf";
        std::ofstream(oConfig) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << oFolder.string()
                               << "</dir><cachedir>" << (oRoot / "fontfile-cache").string()
                               << "</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", oConfig.c_str(), 1);
        const std::filesystem::path oFile = oFolder / "fuzz.ttf";
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", oFile,
                                   std::filesystem::copy_options::overwrite_existing, oError);
        Check(!oError);
        // Every face name now leads to the input's file.
        Check(platform::FindFontFile(u"Velkor Watermark Face") == oFile.string());
        Check(platform::FindFontFile(u"") == oFile.string());
        return oFile;
    }();
    return s_oFile;
}

void Draw(const LOGFONTW& oFont, std::u16string sText)
{
    platform::DeviceFacts oFacts;
    oFacts.iDpiX = 600;
    oFacts.iDpiY = 600;
    HDC hdc = platform::CreateContextWithFacts(oFacts);
    Check(hdc != nullptr);
    HGDIOBJ hFont = platform::CreateFontIndirectW(&oFont);
    if (hFont != nullptr)
    {
        HGDIOBJ hOld = platform::SelectObject(hdc, hFont);
        TEXTMETRICW oMetrics{};
        platform::GetTextMetricsW(hdc, &oMetrics);
        SIZE oSize{};
        platform::GetTextExtentPoint32W(hdc, sText.data(), static_cast<int>(sText.size()), &oSize);
        RECT oRect{0, 0, 2000, 2000};
        platform::DrawTextW(hdc, sText.data(), static_cast<int>(sText.size()), &oRect,
                            platform::DT_CALCRECT);
        if (platform::BeginPath(hdc))
        {
            platform::TextOutW(hdc, 100, 100, sText.data(), static_cast<int>(sText.size()));
            if (platform::EndPath(hdc))
            {
                const int nPoints = platform::GetPath(hdc, nullptr, nullptr, 0);
                if (nPoints > 0)
                {
                    std::vector<POINT> vPoints(static_cast<std::size_t>(nPoints));
                    std::vector<BYTE> vTypes(static_cast<std::size_t>(nPoints));
                    Check(platform::GetPath(hdc, vPoints.data(), vTypes.data(), nPoints) <=
                          nPoints);
                }
                platform::FillPath(hdc);
            }
            else
            {
                platform::AbortPath(hdc);
            }
        }
        platform::SelectObject(hdc, hOld);
        Check(platform::DeleteObject(hFont));
    }
    platform::DeleteDC(hdc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("fontfile");
    const std::filesystem::path oFile = FaceFile();
    {
        std::ofstream oOut(oFile, std::ios::binary | std::ios::trunc);
        oOut.write(reinterpret_cast<const char*>(pbData), static_cast<std::streamsize>(nSize));
        Check(static_cast<bool>(oOut));
    }
    static const struct
    {
        LONG lHeight;
        LONG lEscapement;
        LONG lWeight;
    } s_aoFonts[] = {{-72, 0, 400}, {96, 450, 700}, {1, 2700, 400}};
    const std::u16string sText = u"CONFIDENTIAL Ab\u00e9 \u0416\u05d0 1";
    for (const auto& o : s_aoFonts)
    {
        LOGFONTW oFont{};
        oFont.lfHeight = o.lHeight;
        oFont.lfEscapement = o.lEscapement;
        oFont.lfOrientation = o.lEscapement;
        oFont.lfWeight = o.lWeight;
        const std::u16string sFace = u"Velkor Watermark Face";
        sFace.copy(oFont.lfFaceName, sFace.size());
        Draw(oFont, sText);
        SIZE oExtent{};
        LONG lDescent = 0;
        if (IXpsFilterTextMeasurer::Get().MeasureText(CVString(u"Marked"), oFont, CVString(sText),
                                                      oExtent, lDescent))
            Check(oExtent.cx >= 0);
    }
    return 0;
}
