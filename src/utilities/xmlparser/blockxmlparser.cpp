// The XML parser over the block tree.
#include "utilities/xmlparser/blockxmlparser.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/xmlparser/blockdom_internal.h"

#include <climits>

// Hands the given bytes to the block-tree loader and publishes the resulting store through a slot
// that the parser shares with each document wrapper it gives out. A parse replaces the store
// inside the slot, not the slot itself, so a wrapper obtained earlier shows the later result.
// Failures reach the caller as VpifParseException.
struct BlockXmlParser::DocumentSlot : BlockDomDocument::Slot
{
};

BlockXmlParser::BlockXmlParser(const CVString& sSystemId)
    : VelkorXmlParser(sSystemId, false), m_poSlot(std::make_shared<DocumentSlot>())
{
    m_poSlot->oStore = blockdom::StoreRef(new blockdom::Store());
}

BlockXmlParser::~BlockXmlParser() = default;

bool BlockXmlParser::parse(const CVString& sFileName)
{
    return ParseWholeFile(sFileName);
}

void BlockXmlParser::parse(unsigned char* const pbBytes, ULONG cbLength)
{
    if (pbBytes == nullptr || cbLength == 0)
        return;
    try
    {
        // LoadStore takes its length as an int, so a longer input is refused before the cast could
        // change its value.
        if (cbLength > static_cast<ULONG>(INT_MAX))
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_PARSE);
        blockdom::StoreRef oStore = blockdom::LoadStore(pbBytes, static_cast<int>(cbLength));
        if (oStore.Get() == nullptr)
        {
            m_poSlot->oStore = blockdom::StoreRef(new blockdom::Store());
            QD_THROW_VPIF_PARSE(VpifParseException::ERROR_REPORTED_DURING_PARSE);
        }
        m_poSlot->oStore = std::move(oStore);
    }
    catch (const VpifParseException&)
    {
        // Keeps the code of the refusals thrown above, which the catch-all below would replace
        // with its own.
        throw;
    }
    catch (...)
    {
        // Memory exhaustion.
        QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_PARSE);
    }
}

void BlockXmlParser::convertToXmlStream(XmlOutputCallback&)
{
    QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
}

std::unique_ptr<XmlDomDocument> BlockXmlParser::getDocument()
{
    return std::make_unique<BlockDomDocument>(m_poSlot);
}
