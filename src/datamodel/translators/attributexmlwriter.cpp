// The serialiser of the job ticket: fixed line ends, escapes that leave no
// raw control character in any value.
#include "datamodel/translators/attributexmlwriter.h"

#include "datamodel/translators/attributexmltree.h"
#include "datamodel/translators/velkordomdocument.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/microsoftdomnode.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmloutputcallback.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <array>
#include <memory>

namespace
{

// Picks the shortest UTF-8 form by testing the ranges upwards, then puts six bits into each
// trailing byte. U+00E9 gives C3 A9, U+4E2D gives E4 B8 AD and U+1F600 gives F0 9F 98 80. Nothing
// is checked here, so a caller with arbitrary text has to sort out surrogates first, as
// `AppendEscaped` does.
void AppendUtf8(std::string& sOut, char32_t ch)
{
    if (ch < 0x80)
    {
        sOut += static_cast<char>(ch);
    }
    else if (ch < 0x800)
    {
        sOut += static_cast<char>(0xC0 | (ch >> 6));
        sOut += static_cast<char>(0x80 | (ch & 0x3F));
    }
    else if (ch < 0x10000)
    {
        sOut += static_cast<char>(0xE0 | (ch >> 12));
        sOut += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        sOut += static_cast<char>(0x80 | (ch & 0x3F));
    }
    else
    {
        sOut += static_cast<char>(0xF0 | (ch >> 18));
        sOut += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        sOut += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        sOut += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

/// Appends `sText` escaped for text content (`fAttribute` false) or for a
/// double-quoted attribute value.
void AppendEscaped(std::string& sOut, std::u16string_view sText, bool fAttribute,
                   std::size_t& cDropped)
{
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        char32_t ch = sText[i];
        // The test of `i + 1` against the size must come before the following unit is read, as a
        // high surrogate may be the last unit of the text.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < sText.size() && sText[i + 1] >= 0xDC00 &&
            sText[i + 1] <= 0xDFFF)
        {
            // Each half carries ten bits. For D83D DE00 the parts are 3D shifted to F400 and 200,
            // which with 10000 make 1F600. The extra step of `i` then skips the low half, which
            // would otherwise be met again as an unpaired one.
            ch = 0x10000 + ((ch - 0xD800) << 10) + (sText[i + 1] - 0xDC00);
            ++i;
        }
        else if ((ch >= 0xD800 && ch <= 0xDFFF) || ch == 0xFFFE || ch == 0xFFFF)
        {
            // Complete pairs were taken by the branch above, so a surrogate that gets here has no
            // partner. It is left out and counted, with no replacement character written.
            ++cDropped;
            continue;
        }
        // Inside this switch `continue` goes on with the next character of the loop, while `break`
        // leads to the `AppendUtf8` call below. A case that has written its escape must therefore
        // use `continue`, or the raw character would follow it.
        switch (ch)
        {
            case u'&':
                sOut += "&amp;";
                continue;
            case u'<':
                sOut += "&lt;";
                continue;
            case u'>':
                // Escaping this in text keeps the sequence ]]> out of the content, where XML does
                // not allow it. A quoted attribute value has no such rule.
                if (!fAttribute)
                {
                    sOut += "&gt;";
                    continue;
                }
                break;
            case u'"':
                if (fAttribute)
                {
                    sOut += "&quot;";
                    continue;
                }
                break;
            // A raw CR would be read back as LF, because XML parsers normalise line ends, and a
            // raw line end in an attribute would become a space. References survive both.
            case u'\r':
                sOut += "&#13;";
                continue;
            case u'\n':
                sOut += "&#10;";
                continue;
            case u'\t':
                // In an attribute a parser would turn a raw tab into a space; in text it is kept,
                // so there it can stand as it is.
                if (fAttribute)
                {
                    sOut += "&#9;";
                    continue;
                }
                break;
            default:
                // CR, LF and tab have their own cases above, so what remains below 0x20 are
                // controls that XML 1.0 cannot carry even as references.
                if (ch < 0x20)
                {
                    ++cDropped;
                    continue;
                }
                break;
        }
        AppendUtf8(sOut, ch);
    }
}

// Writes without any escape, so it is meant for names and for text already recognised as a line
// break of pretty printing.
void AppendRaw(std::string& sOut, std::u16string_view sText)
{
    for (const char16_t ch : sText)
        AppendUtf8(sOut, ch);
}

bool HasElementChild(const XmlDomNode& oNode)
{
    // The list ends with a node that is not valid, so the loop tests `isValid` and not the
    // pointer.
    for (std::unique_ptr<XmlDomNode> po = oNode.getFirstChild(); po->isValid();
         po = po->getNextSibling())
        if (po->isElement())
            return true;
    return false;
}

/// Whether anything would be written between the tags: a child that is not
/// an empty text.
bool HasContent(const XmlDomNode& oElement)
{
    for (std::unique_ptr<XmlDomNode> po = oElement.getFirstChild(); po->isValid();
         po = po->getNextSibling())
        if (!po->isText() || po->getNodeValue().GetLength() > 0)
            return true;
    return false;
}

// The general form, which works through the `XmlDomNode` interface alone. `Serialize` uses it for
// roots that neither of the two direct forms below takes, so a change of the output rules has to
// be made in all three to keep their bytes alike.
void WriteElement(std::string& sOut, const XmlDomNode& oElement, std::size_t& cDropped, int iDepth)
{
    // Documents come from our own builders and a parser that bounds nesting;
    // the bound keeps a hostile tree from exhausting the stack.
    constexpr int c_iMaxDepth = 256;
    // The root has depth 0, so depths 0 to 256 are written. A deeper element is left out with
    // everything below it, and `cDropped` does not count it. The tags around the gap still match.
    if (iDepth > c_iMaxDepth)
        return;
    const CVString sName = oElement.getNodeName();
    sOut += '<';
    AppendRaw(sOut, sName.GetView());
    const std::unique_ptr<XmlDomNamedNodeMap> poAttributes = oElement.getAttributes();
    const LONG cAttributes = poAttributes->getLength();
    for (LONG i = 0; i < cAttributes; ++i)
    {
        CVString sAttribute;
        CVString sValue;
        // An entry that cannot be read is skipped before anything of it is written, so no half
        // attribute is left behind.
        if (!poAttributes->getNameAndValueAt(static_cast<unsigned>(i), sAttribute, sValue))
            continue;
        sOut += ' ';
        AppendRaw(sOut, sAttribute.GetView());
        sOut += "=\"";
        AppendEscaped(sOut, sValue.GetView(), true, cDropped);
        sOut += '"';
    }
    if (!HasContent(oElement))
    {
        sOut += "/>";
        return;
    }
    sOut += '>';
    // Found once for all children, before the loop. Text shaped like a line break counts as
    // formatting only beside an element; as the sole content of an element it is a value, and its
    // CR and LF are escaped.
    const bool fBesideElements = HasElementChild(oElement);
    for (std::unique_ptr<XmlDomNode> po = oElement.getFirstChild(); po->isValid();
         po = po->getNextSibling())
    {
        if (po->isElement())
        {
            WriteElement(sOut, *po, cDropped, iDepth + 1);
        }
        else if (po->isText() || po->getNodeName() == u"#cdata-section")
        {
            // The content of a CDATA section is written as ordinary escaped text, without the
            // section's own markers. Children of kinds not tested here produce no output.
            const CVString sText = po->getNodeValue();
            if (fBesideElements && VelkorDomDocument::IsFormattingText(sText.GetView()))
                AppendRaw(sOut, sText.GetView());
            else
                AppendEscaped(sOut, sText.GetView(), false, cDropped);
        }
    }
    sOut += "</";
    AppendRaw(sOut, sName.GetView());
    sOut += '>';
}

// ---- The same rules on libxml2's own nodes, where names and text already
// are UTF-8: the form every document of the system's parser takes.

/// CR LF followed only by tabs and spaces.
bool IsFormattingUtf8(std::string_view sText)
{
    // The search starts behind the CR LF. For a bare CR LF that is the end of the view, which also
    // yields npos and so counts as formatting; a letter after the tabs gives its index and does
    // not.
    return sText.starts_with("\r\n") && sText.find_first_not_of("\t ", 2) == std::string_view::npos;
}

/// Appends UTF-8 text escaped as `AppendEscaped` does.
void AppendEscapedUtf8(std::string& sOut, const xmlChar* pszText, bool fAttribute,
                       std::size_t& cDropped)
{
    if (pszText == nullptr)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(pszText);
    // Start of the bytes not yet copied. Everything before it has been written or dropped, so
    // whoever calls `Flush` must then move it past the bytes just handled, or they would be
    // written twice.
    const unsigned char* pRun = p;
    const auto Flush = [&](const unsigned char* pEnd)
    { sOut.append(reinterpret_cast<const char*>(pRun), static_cast<std::size_t>(pEnd - pRun)); };
    // The bytes that are escaped or checked; every other byte is copied.
    static constexpr auto s_afSpecial = []
    {
        std::array<bool, 256> a{};
        for (int by = 0; by < 0x20; ++by)
            a[by] = true;
        // 0xEF is no character by itself. It is the lead byte of U+F000 to U+FFFF, the range that
        // holds the two characters to be dropped.
        a['&'] = a['<'] = a['>'] = a['"'] = a[0xEF] = true;
        return a;
    }();
    for (; *p != 0; ++p)
    {
        const unsigned char by = *p;
        if (!s_afSpecial[by])
            continue;
        // Staying null means that the byte needs no escape in this place. It then remains part of
        // the current run and is copied with it later, as a quote in text is.
        const char* pszEscape = nullptr;
        switch (by)
        {
            case '&':
                pszEscape = "&amp;";
                break;
            case '<':
                pszEscape = "&lt;";
                break;
            case '>':
                pszEscape = fAttribute ? nullptr : "&gt;";
                break;
            case '"':
                pszEscape = fAttribute ? "&quot;" : nullptr;
                break;
            case '\r':
                pszEscape = "&#13;";
                break;
            case '\n':
                pszEscape = "&#10;";
                break;
            case '\t':
                pszEscape = fAttribute ? "&#9;" : nullptr;
                break;
            case 0xEF:
                // U+FFFE and U+FFFF are no XML characters.
                if (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
                {
                    Flush(p);
                    ++cDropped;
                    // This moves to the last of the three bytes and the loop's own step goes past
                    // it, so the next run starts at `p + 1`.
                    p += 2;
                    pRun = p + 1;
                }
                continue;
            default:
                if (by < 0x20)
                {
                    Flush(p);
                    ++cDropped;
                    pRun = p + 1;
                }
                continue;
        }
        if (pszEscape == nullptr)
            continue;
        // For a<b this copies a, adds &lt; and starts the next run at b, which the last `Flush`
        // after the loop writes.
        Flush(p);
        sOut += pszEscape;
        pRun = p + 1;
    }
    // Writes what follows the last escape. A text without special bytes is copied here in a single
    // append.
    Flush(p);
}

// libxml2 keeps prefix and local name apart, so xml:lang is put together from xml and lang. A
// default namespace has no prefix, and its names are written without a colon.
void AppendQualifiedName(std::string& sOut, const xmlChar* pszName, const xmlNs* pNamespace)
{
    if (pNamespace != nullptr && pNamespace->prefix != nullptr)
    {
        sOut += reinterpret_cast<const char*>(pNamespace->prefix);
        sOut += ':';
    }
    sOut += reinterpret_cast<const char*>(pszName);
}

void WriteEngineElement(std::string& sOut, const xmlNode* pElement, std::size_t& cDropped,
                        int iDepth)
{
    constexpr int c_iMaxDepth = 256;
    if (iDepth > c_iMaxDepth)
        return;
    sOut += '<';
    AppendQualifiedName(sOut, pElement->name, pElement->ns);
    for (const xmlAttr* pAttribute = pElement->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        sOut += ' ';
        AppendQualifiedName(sOut, pAttribute->name, pAttribute->ns);
        sOut += "=\"";
        // libxml2 holds an attribute's value as a list of child nodes. The text nodes are escaped
        // one after another and together form the one quoted value; without children the value is
        // empty.
        for (const xmlNode* pText = pAttribute->children; pText != nullptr; pText = pText->next)
            if (pText->type == XML_TEXT_NODE)
                AppendEscapedUtf8(sOut, pText->content, true, cDropped);
        sOut += '"';
    }
    // One pass finds both answers that `WriteElement` gets from `HasContent` and
    // `HasElementChild`. It has to finish before the start tag is closed, since it decides between
    // "/>" and ">".
    bool fHasContent = false;
    bool fBesideElements = false;
    for (const xmlNode* p = pElement->children; p != nullptr; p = p->next)
    {
        if (p->type == XML_ELEMENT_NODE)
            fBesideElements = fHasContent = true;
        else if ((p->type == XML_TEXT_NODE || p->type == XML_CDATA_SECTION_NODE) &&
                 p->content != nullptr && p->content[0] != 0)
            fHasContent = true;
    }
    if (!fHasContent)
    {
        sOut += "/>";
        return;
    }
    sOut += '>';
    for (const xmlNode* p = pElement->children; p != nullptr; p = p->next)
    {
        if (p->type == XML_ELEMENT_NODE)
        {
            WriteEngineElement(sOut, p, cDropped, iDepth + 1);
        }
        else if (p->type == XML_TEXT_NODE || p->type == XML_CDATA_SECTION_NODE)
        {
            // Line breaks of pretty printing are marked as text not to be
            // escaped when they are made; the content check keeps a marked
            // node that was changed from ever writing a raw control.
            const auto* psz = reinterpret_cast<const char*>(p->content);
            // The name is compared by address, because libxml2 marks such nodes with this shared
            // constant. The null check must precede `IsFormattingUtf8`, which takes a string view;
            // null content goes to `AppendEscapedUtf8`, which writes nothing for it.
            const bool fFormatting = fBesideElements && p->name == xmlStringTextNoenc &&
                                     psz != nullptr && IsFormattingUtf8(psz);
            if (fFormatting)
                sOut += psz;
            else
                AppendEscapedUtf8(sOut, p->content, false, cDropped);
        }
    }
    sOut += "</";
    AppendQualifiedName(sOut, pElement->name, pElement->ns);
    sOut += '>';
}

// ---- The same rules on the export's own tree of UTF-8 strings.

void WriteTreeElement(std::string& sOut, const attributexmltree::Node& oElement,
                      std::size_t& cDropped, int iDepth)
{
    constexpr int c_iMaxDepth = 256;
    if (iDepth > c_iMaxDepth)
        return;
    sOut += '<';
    sOut.append(oElement.pszName, oElement.cbName);
    // The list is in the order in which the attributes were first set, which is the order of the
    // output.
    for (const attributexmltree::Attribute* po = oElement.poFirstAttribute; po != nullptr;
         po = po->poNext)
    {
        sOut += ' ';
        sOut.append(po->pszName, po->cbName);
        sOut += "=\"";
        AppendEscapedUtf8(sOut, reinterpret_cast<const xmlChar*>(po->pszValue), true, cDropped);
        sOut += '"';
    }
    bool fHasContent = false;
    bool fBesideElements = false;
    for (const attributexmltree::Node* po = oElement.poFirstChild; po != nullptr; po = po->poNext)
    {
        // A node without a name is a text, and its `pszText` is read here unchecked. The tree
        // therefore has to give every text node a string, if only an empty one.
        if (po->pszName != nullptr)
            fBesideElements = fHasContent = true;
        else if (po->pszText[0] != 0)
            fHasContent = true;
    }
    if (!fHasContent)
    {
        sOut += "/>";
        return;
    }
    sOut += '>';
    for (const attributexmltree::Node* po = oElement.poFirstChild; po != nullptr; po = po->poNext)
    {
        // The mark alone is not enough: the text must also stand beside an element and still have
        // the shape of a line break. Otherwise it is escaped like any other text.
        if (po->pszName != nullptr)
            WriteTreeElement(sOut, *po, cDropped, iDepth + 1);
        else if (fBesideElements && po->fFormatting && IsFormattingUtf8(po->pszText))
            sOut += po->pszText;
        else
            AppendEscapedUtf8(sOut, reinterpret_cast<const xmlChar*>(po->pszText), false, cDropped);
    }
    sOut += "</";
    sOut.append(oElement.pszName, oElement.cbName);
    sOut += '>';
}

}  // namespace

// Chooses the writer by the kind of the root: the export's own tree, a libxml2 element, or any
// other node through the interface. The choice holds for the whole tree, as each writer recurses
// only into itself.
std::string AttributeXmlWriter::Serialize(std::string_view sProlog, const XmlDomNode& oRoot,
                                          std::size_t* pcDropped)
{
    std::string sOut;
    // Room for a full job ticket at once.
    sOut.reserve(sProlog.size() + 16384);
    sOut += sProlog;
    std::size_t cDropped = 0;
    // A cast of the pointer gives null for another class, where a cast of the reference would
    // throw. A tree node that is empty or a text fails the next test and goes on to the later
    // choices.
    const auto* poTreeNode = dynamic_cast<const AttributeXmlTreeNode*>(&oRoot);
    if (poTreeNode != nullptr && poTreeNode->isElement())
    {
        WriteTreeElement(sOut, *poTreeNode->GetNode(), cDropped, 0);
        if (pcDropped != nullptr)
            *pcDropped = cDropped;
        return sOut;
    }
    const auto* poEngineNode = dynamic_cast<const MicrosoftDomNode*>(&oRoot);
    const xmlNode* pRoot =
        poEngineNode != nullptr ? poEngineNode->GetEngineReference().GetNode() : nullptr;
    // The direct form needs an element, and a reference that carries a namespace is left to the
    // interface form.
    if (pRoot != nullptr && pRoot->type == XML_ELEMENT_NODE &&
        poEngineNode->GetEngineReference().GetNamespace() == nullptr)
        WriteEngineElement(sOut, pRoot, cDropped, 0);
    else
        WriteElement(sOut, oRoot, cDropped, 0);
    // The count is optional. It covers characters left out of text and attribute values, so a
    // caller can tell that the output is not a full copy.
    if (pcDropped != nullptr)
        *pcDropped = cDropped;
    return sOut;
}

void AttributeXmlWriter::Write(std::string_view sProlog, const XmlDomNode& oRoot,
                               XmlOutputCallback& oCallback)
{
    std::string sText = Serialize(sProlog, oRoot);
    // The whole text is handed over in one call, followed by the end notice. The pointer is into
    // the local string, so the bytes are gone once `Write` returns.
    oCallback.HandleOutput(reinterpret_cast<unsigned char*>(sText.data()),
                           static_cast<ULONG>(sText.size()));
    oCallback.DoProcessingAtEndOfXmlOutput();
}

std::string AttributeXmlWriter::PrologOfTemplate(const ByteBuffer& oTemplate)
{
    // A view on the template's bytes, so `oTemplate` must stay unchanged while the lines are read;
    // only the declarations are copied.
    const std::string_view sAll(reinterpret_cast<const char*>(oTemplate.data()), oTemplate.size());
    std::string sProlog;
    std::size_t uStart = 0;
    while (uStart < sAll.size())
    {
        std::size_t uEnd = sAll.find('\n', uStart);
        if (uEnd == std::string_view::npos)
            uEnd = sAll.size();
        std::string_view sLine = sAll.substr(uStart, uEnd - uStart);
        // With the CR removed, templates with LF and with CR LF line ends give the same prolog, as
        // each declaration gets its own CR LF below.
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.remove_suffix(1);
        // A line may hold the declaration and the root together: only its
        // leading declarations belong to the prolog.
        while (!sLine.empty() && (sLine.starts_with("<?") || sLine.starts_with("<!")))
        {
            // Index of the closing >. For <?xml version="1.0"?><R> the ?> is found at 19, which
            // gives 20, so 21 characters are taken and <R> is left. A missing ?> makes npos + 1,
            // which wraps to 0; that is why 0 is tested below as well as npos.
            const std::size_t uClose =
                sLine.starts_with("<?") ? sLine.find("?>") + 1 : sLine.find('>');
            // A declaration not closed on its own line is not taken. The rest of the line is then
            // not empty, so the outer loop ends too.
            if (uClose == std::string_view::npos || uClose == 0)
                break;
            sProlog += sLine.substr(0, uClose + 1);
            sProlog += "\r\n";
            sLine.remove_prefix(uClose + 1);
        }
        // Anything left on the line, such as the root's start tag, ends the prolog. Empty lines
        // between declarations are passed over and not copied.
        if (!sLine.empty())
            break;
        // After a last line without a line end, `uEnd` is the size, so this goes past it and ends
        // the loop.
        uStart = uEnd + 1;
    }
    return sProlog;
}
