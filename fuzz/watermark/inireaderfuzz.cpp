// Fuzz target of the INI reader: any bytes as a store file, parsed into
// lines and asked for the keys the watermark store reads.
#include "renderingutilities/watermark/watermarkinifile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData)
{
    const std::vector<WatermarkIniFile::Line> vLines =
        WatermarkIniFile::ParseLines(std::span<const std::uint8_t>(pbData, cbData));
    static const char16_t* const s_apszKeys[] = {u"NextID", u"Name", u"Text", u"Version", u""};
    static const char16_t* const s_apszSections[] = {u"General", u"1", u"65537", u""};
    for (const char16_t* pszSection : s_apszSections)
    {
        for (const char16_t* pszKey : s_apszKeys)
        {
            std::u16string sValue;
            if (WatermarkIniFile::LookUp(vLines, pszSection, pszKey, sValue) &&
                sValue.find(u'\n') != std::u16string::npos)
                __builtin_trap();  // a value never spans lines
        }
    }
    for (const WatermarkIniFile::Line& oLine : vLines)
    {
        if (oLine.sRaw.find_first_of(u"\r\n") != std::u16string::npos)
            __builtin_trap();
    }
    return 0;
}
