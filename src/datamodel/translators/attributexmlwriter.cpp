// The serialiser of the job ticket: fixed line ends, escapes that leave no
// raw control character in any value.
#include "datamodel/translators/attributexmlwriter.h"

#include "datamodel/translators/velkordomdocument.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmloutputcallback.h"

#include <memory>

namespace
{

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
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < sText.size() && sText[i + 1] >= 0xDC00 &&
            sText[i + 1] <= 0xDFFF)
        {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (sText[i + 1] - 0xDC00);
            ++i;
        }
        else if ((ch >= 0xD800 && ch <= 0xDFFF) || ch == 0xFFFE || ch == 0xFFFF)
        {
            ++cDropped;
            continue;
        }
        switch (ch)
        {
            case u'&':
                sOut += "&amp;";
                continue;
            case u'<':
                sOut += "&lt;";
                continue;
            case u'>':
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
            case u'\r':
                sOut += "&#13;";
                continue;
            case u'\n':
                sOut += "&#10;";
                continue;
            case u'\t':
                if (fAttribute)
                {
                    sOut += "&#9;";
                    continue;
                }
                break;
            default:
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

void AppendRaw(std::string& sOut, std::u16string_view sText)
{
    for (const char16_t ch : sText)
        AppendUtf8(sOut, ch);
}

bool HasElementChild(const XmlDomNode& oNode)
{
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

void WriteElement(std::string& sOut, const XmlDomNode& oElement, std::size_t& cDropped, int iDepth)
{
    // Documents come from our own builders and a parser that bounds nesting;
    // the bound keeps a hostile tree from exhausting the stack.
    constexpr int c_iMaxDepth = 256;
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

}  // namespace

std::string AttributeXmlWriter::Serialize(std::string_view sProlog, const XmlDomNode& oRoot,
                                          std::size_t* pcDropped)
{
    std::string sOut(sProlog);
    std::size_t cDropped = 0;
    WriteElement(sOut, oRoot, cDropped, 0);
    if (pcDropped != nullptr)
        *pcDropped = cDropped;
    return sOut;
}

void AttributeXmlWriter::Write(std::string_view sProlog, const XmlDomNode& oRoot,
                               XmlOutputCallback& oCallback)
{
    std::string sText = Serialize(sProlog, oRoot);
    oCallback.HandleOutput(reinterpret_cast<unsigned char*>(sText.data()),
                           static_cast<ULONG>(sText.size()));
    oCallback.DoProcessingAtEndOfXmlOutput();
}

std::string AttributeXmlWriter::PrologOfTemplate(const ByteBuffer& oTemplate)
{
    const std::string_view sAll(reinterpret_cast<const char*>(oTemplate.data()), oTemplate.size());
    std::string sProlog;
    std::size_t uStart = 0;
    while (uStart < sAll.size())
    {
        std::size_t uEnd = sAll.find('\n', uStart);
        if (uEnd == std::string_view::npos)
            uEnd = sAll.size();
        std::string_view sLine = sAll.substr(uStart, uEnd - uStart);
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.remove_suffix(1);
        if (!(sLine.starts_with("<?") || sLine.starts_with("<!")))
            break;
        sProlog += sLine;
        sProlog += "\r\n";
        uStart = uEnd + 1;
    }
    return sProlog;
}
