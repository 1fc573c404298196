// Fuzz target of the XPS filter's scan of a page's markup: the input is a
// page part as an application's document brings it (after a first byte that
// chooses the watermark: its kind, its draw mode and whether its text needs
// escaping). The markup comes back unchanged without a FixedPage element;
// markup that libxml2 reads as well-formed stays well-formed with the
// watermark added.
#include "driverpackage/qdxpsfilter/velkorxpsfilter.h"

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

void IgnoreMessage(void*, const char*, ...) {}

bool WellFormed(const std::string& sMarkup)
{
    xmlDocPtr pDoc =
        xmlReadMemory(sMarkup.data(), static_cast<int>(sMarkup.size()), "page.fpage", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (pDoc == nullptr)
        return false;
    xmlFreeDoc(pDoc);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    static const bool s_fQuiet = []
    {
        // libxml2's own messages about the input are not findings.
        xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
        return true;
    }();
    Check(s_fQuiet);
    if (nSize == 0)
        return 0;
    const std::uint8_t uiChoice = pbData[0];
    const std::string sMarkup(reinterpret_cast<const char*>(pbData + 1), nSize - 1);

    PrintSchema::Watermark::WatermarkData oRecord;
    oRecord.iDrawMode = uiChoice % 3;
    oRecord.iRotation = (uiChoice & 0x08) != 0 ? -45 : 30;
    oRecord.iDensity = 40;
    oRecord.fTextX = 200;
    oRecord.fTextY = 540;
    oRecord.fTextWidth = 400;
    oRecord.fTextHeight = 60;
    oRecord.oText.sText =
        (uiChoice & 0x10) != 0 ? CVString(u"<\"Draft\" & 'copy'>") : CVString(u"Draft");
    oRecord.oText.sColour =
        (uiChoice & 0x20) != 0 ? CVString(u"\"/><x a=\"") : CVString(u"#FF0010");
    std::string sOut;
    if ((uiChoice & 0x40) == 0)
    {
        oRecord.iKind = PrintSchema::Watermark::WatermarkData::kText;
        sOut = AddTextWatermarkToPageMarkup(sMarkup, oRecord, "/Resources/Fonts/Watermark1.ttf");
    }
    else
    {
        oRecord.iKind = PrintSchema::Watermark::WatermarkData::kImage;
        XpsWatermarkImage oImage;
        oImage.iPixelWidth = 64;
        oImage.iPixelHeight = 32;
        oImage.dWidth = 96;
        oImage.dHeight = 48;
        sOut = AddImageWatermarkToPageMarkup(sMarkup, oRecord, oImage,
                                             "/Resources/Images/Watermark1.png");
    }
    if (sMarkup.find("FixedPage") == std::string::npos)
        Check(sOut == sMarkup);
    if (sOut != sMarkup && WellFormed(sMarkup))
        Check(WellFormed(sOut));
    return 0;
}
