// Fuzz target of the ticket reader: every input that loads is bound as a
// print ticket and as print capabilities, queried for options, scored
// properties and the DEVMODE snapshot, its private features removed, and
// written; what is written must load again.
#include "filterpipeline/filterutilities/printcapabilitiesxmldocument.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

// Works on the caller's tree, not on a copy: the values set and nodes deleted here are part of
// what the entry point writes out later. An exception that reaches the outer catch skips the
// remaining steps and leaves the tree as edited so far.
void ExerciseTicket(const std::shared_ptr<PrintSchemaDom>& poDom)
{
    try
    {
        PrintTicketXmlDocument oTicket(poDom);
        CVString sName;
        CVString sPrefix;
        int iValue = 0;
        float fValue = 0;
        // The last name holds both kinds of quote, so a query cannot take it unchanged between
        // either kind.
        static const char16_t* const s_apszFeatures[] = {u"PageMediaSize", u"JobDuplex",
                                                         u"PageOrientation", u"a\"b'c"};
        for (const char16_t* pszFeature : s_apszFeatures)
        {
            // Caught per feature, so that a refused option lookup still lets the calls below and
            // the other features run.
            try
            {
                oTicket.GetFeatureOption(pszFeature, &sName, &sPrefix);
            }
            catch (const VelkorComException&)
            {
            }
            oTicket.GetSubFeatureOption(pszFeature, u"Sub", &sName);
            oTicket.GetScoredPropertyValue(pszFeature, u"MediaSizeWidth", &iValue);
            oTicket.GetScoredPropertyValue(pszFeature, u"Scale", &fValue);
            oTicket.SetScoredPropertyValue(pszFeature, false, u"Level", 3);
            oTicket.DeleteFeatureNodeIfADuplicateExists(oTicket.GetKeywordsNsPrefix(), pszFeature);
        }
        ByteBuffer oDevmode;
        oTicket.GetDevmodeFromPrintTicket(oDevmode);
        PrintTicketAttributeBytesReaderWriter oReader(&oTicket, true);
        oReader.GetAttributeBytesIndexedListRef();
        oReader.CommitChangesToPrintTicket();
        oTicket.CreateVelkorVpifParameterInit(ByteBuffer());
        // Comes last, so that it runs on the tree as the setter, the commit and the parameter
        // above left it.
        oTicket.DeletePrivateFeatures(PrintSchema::PrivateKeywordsNamespaceUri);
    }
    catch (const VelkorComException&)
    {
        // A document that is no ticket (root, prefixes) is refused this way.
    }
}

void ExerciseCapabilities(const std::shared_ptr<PrintSchemaDom>& poDom)
{
    try
    {
        PrintCapabilitiesXmlDocument oCapabilities(poDom);
        PrintSchemaDomNode oFeature;
        // The node is used only on S_OK; otherwise there are no options to walk.
        if (oCapabilities.GetFeatureNodeIfExists(oCapabilities.GetKeywordsNsPrefix(),
                                                 u"PageMediaSize", &oFeature) == S_OK)
        {
            for (const PrintSchemaDomNode& oOption : oCapabilities.GetChildOptionNodes(oFeature))
            {
                oCapabilities.ReplaceDisplayNamePropertyValue(oOption, u"x");
                // Caught per option, so that one whose width does not read as an integer does not
                // end the loop.
                try
                {
                    oCapabilities.GetChildScoredPropertyValueAsInteger(oOption, u"MediaSizeWidth");
                }
                catch (const VelkorComException&)
                {
                }
            }
        }
    }
    catch (const VelkorComException&)
    {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    std::shared_ptr<PrintSchemaDom> poDom = PrintSchemaDom::Load(pbData, cbData);
    if (!poDom)
        return 0;
    ExerciseTicket(poDom);
    // Parsed afresh, so that the capabilities see the input without the ticket's edits, and the
    // display names replaced there stay out of the tree written next.
    ExerciseCapabilities(PrintSchemaDom::Load(pbData, cbData));
    const std::string sWritten = poDom->GetXmlUtf8();
    // An empty text is passed over; any other must load, or the run aborts.
    if (!sWritten.empty() &&
        !PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sWritten.data()), sWritten.size()))
        std::abort();  // the writer produced what the reader refuses
    return 0;
}
