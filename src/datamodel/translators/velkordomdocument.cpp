// The list nesting, line breaks and lazily made categories of an attribute
// XML export.
#include "datamodel/translators/velkordomdocument.h"

#include "datamodel/translators/attributexmltree.h"
#include "utilities/xmlparser/microsoftdomtext.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

// Tracks how deep the writer is inside nested lists and turns that into line breaks around the
// elements it appends. BeginList and EndList must pair up, because depth, indentation and the
// has-content flags grow and shrink together. The first category opens one extra level that the
// categories share, so their content is written one unit deeper. An EndList call that finishes the
// categories closes that level again, then shifts the content of deeper categories to its proper
// place, which the shared level could not give while they were being written.
VelkorDomDocument::VelkorDomDocument(std::unique_ptr<XmlDomDocument> poDocument,
                                     const CVString& sIndentationUnit, bool fPrettyPrint)
    : m_poDocument(std::move(poDocument)), m_sUnit(sIndentationUnit), m_fPrettyPrint(fPrettyPrint)
{
}

VelkorDomDocument::VelkorDomDocument(std::unique_ptr<XmlDomDocument> poDocument,
                                     const CVString& sIndentationUnit, bool fPrettyPrint,
                                     const PreparedCategoryMap& oPrepared)
    : VelkorDomDocument(std::move(poDocument), sIndentationUnit, fPrettyPrint)
{
    // Copies the map but shares the elements, so taking one out later leaves the caller's map
    // untouched.
    m_oPrepared = oPrepared;
}

VelkorDomDocument::~VelkorDomDocument()
{
    // Wrappers on the document's nodes go before the document.
    m_vCategoriesByPlace.clear();
    // These entries own the elements that m_vCategoriesByPlace pointed to, so the bare pointers
    // are dropped first.
    m_oCategories.clear();
    m_oPrepared.clear();
}

void VelkorDomDocument::BeginList(XmlDomElement&)
{
    ++m_uDepth;
    m_sIndentation += m_sUnit;
    m_vuHasContent.push_back(0);
}

void VelkorDomDocument::MarkListNotEmpty()
{
    if (!m_vuHasContent.empty())
        m_vuHasContent.back() = 1;
}

void VelkorDomDocument::AppendLineBreak(XmlDomElement& oElement, const CVString& sIndentation)
{
    if (!m_fPrettyPrint)
        return;
    CVString sText(u"\r\n");
    sText += sIndentation;
    const std::unique_ptr<XmlDomText> poText = m_poDocument->createTextNode(sText);
    // Marked when made as text that is written as it stands (libxml2's own
    // mark for it), so that the serialiser tells layout from values.
    if (const auto* poEngineText = dynamic_cast<const MicrosoftDomText*>(poText.get()))
    {
        // libxml2 recognises this mark by the pointer, not by the characters, so the library's own
        // constant must be assigned and not an equal string.
        if (xmlNode* pNode = poEngineText->GetEngineReference().GetNode())
            pNode->name = xmlStringTextNoenc;
    }
    else if (auto* poTreeText = dynamic_cast<AttributeXmlTreeText*>(poText.get()))
    {
        poTreeText->MarkAsFormatting();
    }
    oElement.appendText(*poText);
}

void VelkorDomDocument::EndList(XmlDomElement& oElement, bool fFinishCategories)
{
    // Must come before this list is popped: the shared category level lies on top of it and has to
    // be closed first.
    if (fFinishCategories)
        FinishCategories();
    if (m_uDepth == 0)
        return;
    const std::uint32_t uHadContent = m_vuHasContent.back();
    m_vuHasContent.pop_back();
    --m_uDepth;
    // Cuts one unit off the end: with a tab as the unit, two tabs at depth 2 become one at depth
    // 1. The break below then lines the end tag up with the outer level.
    m_sIndentation = CVString(
        m_sIndentation.GetView().substr(0, m_sIndentation.GetLength() - m_sUnit.GetLength()));
    if (uHadContent != 0)
        AppendLineBreak(oElement, m_sIndentation);
}

XmlDomElement& VelkorDomDocument::GetCategoryElement(XmlDomElement& oParent, const CVString& sName,
                                                     std::uint32_t uLevel)
{
    // The name alone decides: on a later request oParent and uLevel are ignored and the element
    // stays where it was first appended.
    const auto it = m_oCategories.find(sName);
    if (it != m_oCategories.end())
        return *it->second.first;
    const bool fFirst = m_oCategories.empty();
    if (fFirst)
    {
        // Marks the enclosing list before BeginList below pushes a new flag; afterwards the mark
        // would land on the shared category level.
        MarkListNotEmpty();
        AppendLineBreak(oParent, m_sIndentation);
        m_sCategoryIndentation = m_sIndentation;
    }
    else
    {
        CVString sIndentation = m_sCategoryIndentation;
        // Level 1 adds nothing. With a tab as the unit and a category indentation of one tab,
        // level 2 gives two tabs.
        for (std::uint32_t u = 1; u < uLevel; ++u)
            sIndentation += m_sUnit;
        AppendLineBreak(oParent, sIndentation);
    }
    m_uLastCategoryLevel = uLevel;
    const std::shared_ptr<XmlDomElement> poTaken = TakePreparedCategoryElement(sName);
    std::shared_ptr<XmlDomElement> poElement(oParent.appendElement(*poTaken));
    // Taken before the move below empties poElement; the element itself stays at the same address.
    XmlDomElement& oElement = *poElement;
    m_oCategories.emplace(sName, std::make_pair(std::move(poElement), uLevel));
    if (fFirst)
        BeginList(oParent);
    return oElement;
}

XmlDomElement& VelkorDomDocument::GetCategoryElement(XmlDomElement& oParent,
                                                     const char16_t* pszName, std::uint32_t uLevel)
{
    // Compares addresses only. An equal name stored elsewhere misses here, but the lookup by name
    // still finds the same element. The bare pointers stay valid because m_oCategories keeps its
    // entries until destruction.
    for (const auto& [pszKnown, poElement] : m_vCategoriesByPlace)
        if (pszKnown == pszName)
            return *poElement;
    XmlDomElement& oElement = GetCategoryElement(oParent, CVString(pszName), uLevel);
    m_vCategoriesByPlace.emplace_back(pszName, &oElement);
    return oElement;
}

std::shared_ptr<XmlDomElement> VelkorDomDocument::TakePreparedCategoryElement(const CVString& sName)
{
    const auto it = m_oPrepared.find(sName);
    if (it != m_oPrepared.end())
    {
        // Moved out and erased, so a prepared element is handed out at most once.
        std::shared_ptr<XmlDomElement> po = std::move(it->second);
        m_oPrepared.erase(it);
        return po;
    }
    return std::shared_ptr<XmlDomElement>(m_poDocument->createElement(sName));
}

void VelkorDomDocument::FinishCategories()
{
    // Only categories put something into the list: a document without any
    // stays free of white space.
    if (!m_oCategories.empty())
        MarkListNotEmpty();
    bool fFirst = true;
    // Runs in name order, not in order of creation. The categories are not cleared, so a second
    // pass would close another list and add breaks again; finish them once per document.
    for (auto& [sName, oEntry] : m_oCategories)
    {
        if (fFirst)
        {
            // Closes the extra level opened with the first category.
            EndList(*oEntry.first, false);
            fFirst = false;
        }
        else
        {
            AppendLineBreak(*oEntry.first, m_sIndentation);
        }
        // Follows the closing break so that this break is shifted too. For a level 2 category with
        // a tab as the unit, content at two tabs moves to three and the end tag from one to two.
        IndentCategoryContent(*oEntry.first, oEntry.second);
    }
}

void VelkorDomDocument::IndentCategoryContent(XmlDomElement& oElement, std::uint32_t uLevel)
{
    // Level 1 content already has the right depth from the shared level; deeper ones lack uLevel -
    // 1 units.
    if (m_fPrettyPrint && uLevel >= 2)
        IndentSubtree(oElement, uLevel - 1);
}

void VelkorDomDocument::IndentSubtree(XmlDomElement& oElement, std::uint32_t uCount)
{
    const std::unique_ptr<XmlDomNode> poNode = oElement.getAsNode();
    // Walks the subtree through nodes; elements are visited by their node
    // wrappers, text nodes get the extra units appended.
    struct Walker
    {
        const CVString& sUnit;
        std::uint32_t uCount;
        void Walk(const XmlDomNode& oNode) const
        {
            // The end of the siblings shows as a node that is not valid, not as a null pointer.
            for (std::unique_ptr<XmlDomNode> po = oNode.getFirstChild(); po->isValid();
                 po = po->getNextSibling())
            {
                if (!po->isText())
                {
                    Walk(*po);
                    continue;
                }
                // Only line breaks of our own: a value that happens to start
                // with a line end and hold a tab is data and stays as it is.
                CVString sText = po->getNodeValue();
                if (!IsFormattingText(sText.GetView()))
                    continue;
                for (std::uint32_t u = 0; u < uCount; ++u)
                    sText += sUnit;
                po->setNodeValue(sText);
            }
        }
    };
    Walker{m_sUnit, uCount}.Walk(*poNode);
}

bool VelkorDomDocument::IsFormattingText(std::u16string_view sText)
{
    // CR LF alone counts, as a break at depth 0. CR LF, tab, "A" does not, nor does a lone LF with
    // a tab. Only tabs and spaces are accepted, so an indentation unit of other characters would
    // not be recognised and IndentSubtree would skip its breaks.
    if (sText.size() < 2 || sText[0] != u'\r' || sText[1] != u'\n')
        return false;
    for (const char16_t ch : sText.substr(2))
        if (ch != u'\t' && ch != u' ')
            return false;
    return true;
}
