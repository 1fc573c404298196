// Fuzz target of the print ticket -> DEVMODE bridge: a ticket whose snapshot
// carries the input's DEVMODE (Base64 of exactly its bytes, whatever their
// size fields claim) is taken back to a DEVMODE (GetDevmodeFromPrintTicket,
// and the ticket text through PrintTicketManager), its settings read, one
// changed and committed into the ticket again. The first byte of an input
// chooses whether its bytes are written over a DEVMODE of this driver whose
// block holds settings (from the offset its next two bytes give) or are the
// DEVMODE themselves, and whether the per-thread caches are asked. A DEVMODE
// taken out of a ticket holds every byte it claims; a commit leaves a ticket
// whose DEVMODE is taken again.
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// A DEVMODE of this driver whose block holds a settings state.
const ByteBuffer& DriverDevmode()
{
    static const ByteBuffer s_oDevmode = []
    {
        ByteBuffer o = vdevmodetest::MakeDevmode();
        vdevmodetest::WriteEntries(
            o, {{1, vdevmodetest::StateWith(100, 4, 7894)}, {2, ByteBuffer(CVString(u"app.exe"))}});
        return o;
    }();
    return s_oDevmode;
}

std::string TicketWithSnapshot(const ByteBuffer& oDevmode)
{
    return "<psf:PrintTicket xmlns:psf=\"" + CVString(PrintSchema::FrameworkNamespaceUri).ToUtf8() +
           "\" xmlns:vk=\"" + CVString(PrintSchema::PrivateKeywordsNamespaceUri).ToUtf8() +
           "\"><psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value>" +
           CVString::Base64EncodeBinaryData(oDevmode).ToUtf8() +
           "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
}

/// A DEVMODE taken out of a ticket holds what it claims.
void CheckTaken(HRESULT hr, const ByteBuffer& oDevmode)
{
    if (hr != S_OK)
    {
        Check(oDevmode.empty());
        return;
    }
    Check(oDevmode.size() >= 72);
    const auto* po = reinterpret_cast<const DEVMODEW*>(oDevmode.data());
    Check(std::size_t{po->dmSize} + po->dmDriverExtra <= oDevmode.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData == 0)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    ByteBuffer oDevmode;
    if ((bFlags & 1) != 0)
    {
        oDevmode = DriverDevmode();
        if (cbData >= 3)
        {
            const std::size_t iAt = (std::size_t{pbData[1]} << 8 | pbData[2]) % oDevmode.size();
            std::memcpy(oDevmode.data() + iAt, pbData + 3,
                        std::min(cbData - 3, oDevmode.size() - iAt));
        }
    }
    else
    {
        oDevmode = ByteBuffer(pbData + 1, static_cast<DWORD>(cbData - 1));
    }
    const std::string sXml = TicketWithSnapshot(oDevmode);
    ByteBuffer oText;
    CheckTaken(PrintTicketManager::GetDevmodeFromPrintTicketString(CVString::FromUtf8(sXml), oText),
               oText);

    std::shared_ptr<PrintSchemaDom> poDom =
        PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
    if (!poDom)
        return 0;
    try
    {
        PrintTicketXmlDocument oTicket(poDom);
        ByteBuffer oRead;
        const HRESULT hr = oTicket.GetDevmodeFromPrintTicket(oRead);
        CheckTaken(hr, oRead);
        {
            PrintTicketAttributeBytesReaderWriter oBridge(&oTicket, (bFlags & 2) == 0);
            AttributeBytesIndexedList& oList = oBridge.GetAttributeBytesIndexedListRef();
            oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_Y_IMAGE_SHIFT),
                                    AttributeBytesIntegerValue(5));
            oBridge.CommitChangesToPrintTicket();
        }
        ByteBuffer oAgain;
        const HRESULT hrAgain = oTicket.GetDevmodeFromPrintTicket(oAgain);
        CheckTaken(hrAgain, oAgain);
        if (hr == S_OK)
            Check(hrAgain == S_OK);
    }
    catch (const VelkorComException&)
    {
    }
    return 0;
}
