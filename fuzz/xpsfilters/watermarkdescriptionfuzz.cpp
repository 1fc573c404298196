// Fuzz target of the filter print ticket's watermark description parser: the
// input is the description record as the start of the document leaves it in
// the job's client job data (UTF-16LE, tag by tag). A job ticket of a seeded
// printer, read as a printing user, parses it into the watermark record and
// into the job-identification record; the text is measured in the face the
// record names, through the platform's fonts. Every number of the record is
// held to its field's range: the density a percentage, the draw mode one of
// three.
#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/xpsfilterprintticketwatermarkimpl.h"
#include "fuzzmachineroot.h"
#include "platform/identity/identity.h"
#include "platform/testing/printsystemseed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

const char* const kTicket =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\"/>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("watermarkdescription");
    static const HANDLE s_hToken = []
    {
        std::string sError;
        Check(platform::SeedPrintSystem(
                  "[driver \"D\"]\n\"Driver\"=\"d.dll\"\n\"Data File\"=\"d.gpd\"\n"
                  "\"Configuration File\"=\"d.dll\"\n[printer \"Marked\"]\n"
                  "\"Driver\"=\"D\"\n\"Port\"=\"FILE:\"\n",
                  sError) == 0);
        return platform::CreateTokenHandle(platform::MakeLocalUserToken(u"printing", 1042));
    }();
    std::u16string sUnits;
    for (std::size_t i = 0; i + 1 < nSize; i += 2)
        sUnits.push_back(static_cast<char16_t>(pbData[i] | (pbData[i + 1] << 8)));
    const CVString sText(sUnits);

    const std::string sTicket(kTicket);
    const std::shared_ptr<PrintSchemaDom> poDom =
        PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sTicket.data()), sTicket.size());
    Check(poDom != nullptr);
    XpsFilterPrintTicketWatermarkImpl oTicket;
    oTicket.Initialize(kPTJobScope, nullptr, poDom, nullptr, nullptr, nullptr, CVString(u"Marked"),
                       s_hToken);
    bool fOk = false;
    HRESULT hr = S_OK;
    const PrintSchema::Watermark::WatermarkData& oRecord =
        oTicket.ParseWatermarkData(&sText, &fOk, &hr);
    if (fOk)
    {
        Check(oRecord.iDensity >= 0 && oRecord.iDensity <= 100);
        Check(oRecord.iDrawMode >= 0 && oRecord.iDrawMode <= 2);
    }
    const BYTE abBuffer[16] = {};
    const bool fUpsideDown = nSize % 2 != 0;
    oTicket.ParseAnnotationWatermarkData(&sText, abBuffer, &fOk, &hr,
                                         PrintSchema::PageOrientation::Landscape, &fUpsideDown,
                                         nSize % 3 == 0);
    return 0;
}
