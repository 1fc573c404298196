// Fuzz target of an incoming XPS document: the input is split at its first
// line feed into a part ticket's name and its text; an XPS filter walks a
// document whose parts carry that ticket, then an editor rewrites the
// ticket of a page. No part may be made outside the package's name space.
#include "filterpipeline/filterutilities/printticketeditor.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "filterpipeline/filterutilities/xpsfilterbase.h"
#include "platform/testing/memoryxpspipeline.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace platform;

namespace
{

// A ticket root with no features in it. The read stream factory serves it as the user's ticket, so
// feature content can enter the run through the fuzzed ticket.
const char* const kDefaultTicket =
    "<psf:PrintTicket version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\"/>";

// Overrides nothing, so the run exercises the base class's own walk over the parts.
class PassingFilter final : public XpsFilterBase
{
};

/// Part names made must stay inside the package.
void CheckNames(const MemoryDocumentConsumer& oConsumer)
{
    for (const MemoryPart* poPart : oConsumer.GetNewParts())
    {
        std::u16string sUri;
        // GetUri cannot be called on a const part, while the consumer hands its parts out as const
        // pointers, hence the cast.
        const_cast<MemoryPart*>(poPart)->GetUri(&sUri);
        // A name has to start with a slash and hold neither a "/../" step nor a backslash:
        // "/Pages/../x" aborts, "/Pages/1.fpage" passes. An empty name is tested first because
        // front() needs a character.
        if (sUri.empty() || sUri.front() != u'/' || sUri.find(u"/../") != std::u16string::npos ||
            sUri.find(u'\\') != std::u16string::npos)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    const std::string sInput(reinterpret_cast<const char*>(pbData), cbData);
    // For the input "a\n<b/>" the name is "a" and the ticket "<b/>". Without a line feed the whole
    // input is the name and the ticket is empty.
    const std::size_t nBreak = sInput.find('\n');
    const std::string sName = nBreak == std::string::npos ? sInput : sInput.substr(0, nBreak);
    const std::string sTicket =
        nBreak == std::string::npos ? std::string() : sInput.substr(nBreak + 1);
    std::u16string sUri;
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9, not U+FFE9.
    for (const char ch : sName)
        sUri.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));

    auto* poTicket = new MemoryPart(sUri, IID_IPartPrintTicket, sTicket);
    auto* poBag = new MemoryPropertyBag();
    auto* poControl = new MemoryManagerControl();
    auto* poProvider = new MemoryDocumentProvider();
    auto* poConsumer = new MemoryDocumentConsumer();
    auto* poFactory = new MemoryReadStreamFactory(kDefaultTicket);
    poBag->SetString(u"PrinterName", u"Fuzz");
    poBag->SetHandle(u"UserSecurityToken", nullptr);
    poBag->SetUnknown(u"PerUserPrintTicket", poFactory);
    poFactory->Release();
    poProvider->AddPart(new MemoryFixedDocumentSequence(poTicket));
    poProvider->AddPart(new MemoryFixedDocument(poTicket));
    auto* poPage = new MemoryFixedPage(poTicket);
    // The page is used again by the editor after the provider has been given it, so it gets a
    // reference of its own, which the Release near the end balances.
    poPage->AddRef();
    poProvider->AddPart(poPage);
    auto* poCommunicator = new MemoryCommunicator(poProvider, IID_IXpsDocumentProvider, poConsumer,
                                                  IID_IXpsDocumentConsumer);
    auto* poFilter = new PassingFilter();
    // A failed initialisation is an accepted outcome for odd input. The walk is then skipped, but
    // the editor below still runs with the filter's ticket manager.
    if (poFilter->InitializeFilter(poCommunicator, poBag, poControl) == S_OK)
        poFilter->StartOperation();

    // The editor writes to a consumer of its own, so the name check sees what the editor made,
    // apart from what the filter passed on.
    auto* poWriter = new MemoryDocumentConsumer();
    {
        // The inner scope ends the editor before its writer is checked and before the filter,
        // whose ticket manager it was given, is released.
        PrintTicketEditor oEditor(poWriter, poPage, 1, poFilter->GetPrintTicketManager());
        PrintTicketXmlDocument* poDocument = nullptr;
        if (oEditor.TryToGetPointerToPrintTicketXmlDocument(&poDocument) == S_OK)
            oEditor.CommitChanges();
    }
    CheckNames(*poWriter);
    poWriter->Release();
    poFilter->Release();
    poCommunicator->Release();
    poPage->Release();
    poConsumer->Release();
    poProvider->Release();
    poControl->Release();
    poBag->Release();
    poTicket->Release();
    return 0;
}
