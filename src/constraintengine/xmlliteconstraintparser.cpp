#include "constraintengine/xmlliteconstraintparser.h"

#include "datamodel/attributes/attributestringconverter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

constexpr int NODE_ELEMENT = XML_READER_TYPE_ELEMENT;
constexpr int NODE_TEXT = XML_READER_TYPE_TEXT;
constexpr int NODE_DOCUMENT_TYPE = XML_READER_TYPE_DOCUMENT_TYPE;
constexpr int NODE_WHITESPACE = XML_READER_TYPE_WHITESPACE;
constexpr int NODE_SIGNIFICANT_WHITESPACE = XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
constexpr int NODE_END_ELEMENT = XML_READER_TYPE_END_ELEMENT;
constexpr int NODE_CDATA = XML_READER_TYPE_CDATA;

constexpr int READER_OPTIONS = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

/// A bound not given yet.
constexpr std::int32_t NOT_GIVEN = -999999;

CVString ToText(const xmlChar* psz)
{
    return psz == nullptr ? CVString() : CVString::FromUtf8(reinterpret_cast<const char*>(psz));
}

/// Drops libxml2's messages of a read that only looks at the prolog.
void IgnoreError(void*, xmlErrorPtr) {}

}  // namespace

bool HasDocumentTypeDeclaration(const unsigned char* pbBytes, std::size_t cbBytes)
{
    if (cbBytes > static_cast<std::size_t>(INT32_MAX))
        return true;
    xmlTextReaderPtr poReader =
        xmlReaderForMemory(reinterpret_cast<const char*>(pbBytes), static_cast<int>(cbBytes),
                           nullptr, nullptr, READER_OPTIONS);
    if (poReader == nullptr)
        return true;
    xmlTextReaderSetStructuredErrorHandler(poReader, IgnoreError, nullptr);
    bool fDocumentType = true;
    while (xmlTextReaderRead(poReader) == 1)
    {
        const int iType = xmlTextReaderNodeType(poReader);
        if (iType == NODE_DOCUMENT_TYPE)
            break;
        if (iType == NODE_ELEMENT)
        {
            fDocumentType = false;
            break;
        }
    }
    xmlFreeTextReader(poReader);
    return fDocumentType;
}

bool ImportXmlConstraintsFromFile(const XmlConstraintServices& oServices, const CVString& sPath)
{
    if (sPath.IsBlank())
        return false;
    XmlLiteConstraintParser oParser(oServices);
    if (!oParser.Open(sPath))
        return false;
    return oParser.ParseAndAddConstraints();
}

XmlLiteConstraintParser::XmlLiteConstraintParser(const XmlConstraintServices& oServices)
    : m_oServices(oServices),
      m_fThrowParseExceptions(xmlconstraintformat::ReadThrowParseExceptionsSwitch()),
      m_oImport(oServices)
{
}

XmlLiteConstraintParser::~XmlLiteConstraintParser()
{
    Close();
}

void XmlLiteConstraintParser::Close()
{
    if (m_poReader != nullptr)
        xmlFreeTextReader(m_poReader);
    m_poReader = nullptr;
    m_oFile = platform::File();
    m_cbBlock = 0;
    m_uBlockNext = 0;
    m_uEndTagMatched = 0;
}

int XmlLiteConstraintParser::ReadCallback(void* pvContext, char* pchBuffer, int cbBuffer)
{
    auto* poThis = static_cast<XmlLiteConstraintParser*>(pvContext);
    if (cbBuffer < 0)
        return -1;
    if (poThis->m_uBlockNext == poThis->m_cbBlock)
    {
        poThis->m_vchBlock.resize(kReadBlockSize);
        DWORD cbRead = 0;
        if (poThis->m_oFile.Read(poThis->m_vchBlock.data(), static_cast<DWORD>(kReadBlockSize),
                                 cbRead) != ERROR_SUCCESS)
            return -1;
        poThis->m_cbBlock = cbRead;
        poThis->m_uBlockNext = 0;
    }
    // libxml2 parses what it is given before its reader hands out the nodes
    // parsed already, and a fault found there ends the reading at once. A
    // piece ends after the next relationship's end tag, so that a fault after
    // it is never given to the parser before the reader has handed out the
    // whole relationship: every relationship whose end tag stands before a
    // fault is read. The end tag is matched byte by byte, with the match
    // carried from one piece to the next, so that white space before its
    // '>' and a read block that cuts it in two still end a piece.
    const char* pchNext = poThis->m_vchBlock.data() + poThis->m_uBlockNext;
    std::size_t cb =
        std::min(poThis->m_cbBlock - poThis->m_uBlockNext, static_cast<std::size_t>(cbBuffer));
    if (const std::size_t uEnd = poThis->FindEndOfRelationship(pchNext, cb);
        uEnd != std::string_view::npos)
        cb = uEnd;
    std::memcpy(pchBuffer, pchNext, cb);
    poThis->m_uBlockNext += cb;
    return static_cast<int>(cb);
}

std::size_t XmlLiteConstraintParser::FindEndOfRelationship(const char* pch, std::size_t cb)
{
    static constexpr std::string_view s_svEndTag = "</inter-attribute-relationship";
    std::size_t& uMatched = m_uEndTagMatched;
    std::size_t u = 0;
    while (u < cb)
    {
        if (uMatched == 0)
        {
            // Nothing matched yet: on to the next '<' at once.
            const void* pv = std::memchr(pch + u, '<', cb - u);
            if (pv == nullptr)
                return std::string_view::npos;
            u = static_cast<std::size_t>(static_cast<const char*>(pv) - pch) + 1;
            uMatched = 1;
            continue;
        }
        const char ch = pch[u++];
        if (uMatched < s_svEndTag.size())
            uMatched = ch == s_svEndTag[uMatched] ? uMatched + 1 : (ch == '<' ? 1 : 0);
        else if (ch == '>')
        {
            uMatched = 0;
            return u;
        }
        else if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n')
            uMatched = ch == '<' ? 1 : 0;
    }
    return std::string_view::npos;
}

void XmlLiteConstraintParser::OnError(void* pvContext, xmlErrorPtr pError)
{
    auto* poThis = static_cast<XmlLiteConstraintParser*>(pvContext);
    if (pError == nullptr || pError->message == nullptr)
        return;
    std::string sMessage = pError->message;
    while (!sMessage.empty() && (sMessage.back() == '\n' || sMessage.back() == '\r'))
        sMessage.pop_back();
    // One log line a message.
    for (char& ch : sMessage)
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    xmlconstraintformat::Log(poThis->m_sPath, pError->line, CVString::FromUtf8(sMessage));
}

bool XmlLiteConstraintParser::Open(const CVString& sPath)
{
    Close();
    m_sPath = sPath;
    if (platform::File::Open(std::u16string_view(sPath.GetString(), sPath.GetLength()),
                             platform::GENERIC_READ, platform::OPEN_EXISTING,
                             m_oFile) != ERROR_SUCCESS)
        return false;
    m_poReader = xmlReaderForIO(ReadCallback, nullptr, this, nullptr, nullptr, READER_OPTIONS);
    if (m_poReader == nullptr)
    {
        Close();
        return false;
    }
    xmlTextReaderSetStructuredErrorHandler(m_poReader, OnError, this);
    return true;
}

bool XmlLiteConstraintParser::ParseAndAddConstraints()
{
    // A read that breaks off keeps what it made before the break; the file
    // counts as read when that is anything.
    const bool fClean = Read();
    const bool fAdded = m_oImport.Commit();
    return fClean || fAdded;
}

void XmlLiteConstraintParser::Fail(const char* pszWhat)
{
    m_sFailure = CVString(pszWhat);
    m_iFailureLine = Line();
    QD_THROW(ExceptionXMLConstraintFileParseFailed);
}

void XmlLiteConstraintParser::LogFailure() const
{
    const std::size_t uKept = m_oImport.GetEntries().size();
    const CVString sWhat = m_sFailure.IsEmpty() ? CVString(u"the reading fails") : m_sFailure;
    if (uKept == 0)
        xmlconstraintformat::Log(m_sPath, m_iFailureLine, CVString(u"not read: ") + sWhat);
    else
        xmlconstraintformat::Log(m_sPath, m_iFailureLine,
                                 CVString(u"reading stops: ") + sWhat +
                                     CVString::FromUtf8(xmlconstraintformat::KeptText(uKept)));
}

bool XmlLiteConstraintParser::Next()
{
    if (m_iNodeType == NODE_ELEMENT && !m_fEndOfEmptyElement &&
        xmlTextReaderIsEmptyElement(m_poReader) == 1)
    {
        // An element written as <name/> is closed at once, whatever its name.
        m_sEmptyElementName = LocalName();
        m_fEndOfEmptyElement = true;
        m_iNodeType = NODE_END_ELEMENT;
        return true;
    }
    m_fEndOfEmptyElement = false;
    const int iResult = xmlTextReaderRead(m_poReader);
    if (iResult < 0)
    {
        // libxml2's own fault lies where its parser stands, not at the node
        // the reader last gave.
        m_sFailure = CVString(u"the document does not load");
        m_iFailureLine = xmlTextReaderGetParserLineNumber(m_poReader);
        QD_THROW(ExceptionXMLConstraintFileParseFailed);
    }
    if (iResult == 0)
    {
        m_iNodeType = 0;
        return false;
    }
    m_iNodeType = xmlTextReaderNodeType(m_poReader);
    if (m_iNodeType == NODE_DOCUMENT_TYPE)
        Fail("a document type declaration");
    if (xmlTextReaderDepth(m_poReader) >= kXmlMaxElementDepth)
        Fail("nested too deeply");
    return true;
}

CVString XmlLiteConstraintParser::LocalName() const
{
    if (m_fEndOfEmptyElement)
        return m_sEmptyElementName;
    return ToText(xmlTextReaderConstLocalName(m_poReader));
}

CVString XmlLiteConstraintParser::Value() const
{
    return ToText(xmlTextReaderConstValue(m_poReader));
}

std::int64_t XmlLiteConstraintParser::Line() const
{
    if (m_poReader == nullptr)
        return 0;
    // The line of the node the reader stands on, where libxml2 kept it: the
    // parser itself may be a relationship ahead of the reader. The parser's
    // line stands in for a node without one (an attribute) and for the lines
    // past a node's 16-bit field.
    if (const xmlNodePtr poNode = xmlTextReaderCurrentNode(m_poReader); poNode != nullptr)
    {
        const long lLine = xmlGetLineNo(poNode);
        if (lLine > 0 && lLine < 65535)
            return lLine;
    }
    return xmlTextReaderGetParserLineNumber(m_poReader);
}

template <class TFunction>
bool XmlLiteConstraintParser::ForEachAttribute(TFunction fnVisit)
{
    if (m_fEndOfEmptyElement || xmlTextReaderMoveToFirstAttribute(m_poReader) != 1)
        return false;
    bool fStop = false;
    do
    {
        // Namespace declarations are not attributes of the format.
        const CVString sPrefix = ToText(xmlTextReaderConstPrefix(m_poReader));
        const CVString sName = LocalName();
        if (sPrefix == u"xmlns" || (sPrefix.IsEmpty() && sName == u"xmlns"))
            continue;
        fStop = !fnVisit(sName, Value());
    } while (!fStop && xmlTextReaderMoveToNextAttribute(m_poReader) == 1);
    xmlTextReaderMoveToElement(m_poReader);
    return true;
}

bool XmlLiteConstraintParser::Read()
{
    m_oImport = XmlConstraintImport(m_oServices);
    m_sFailure = CVString();
    m_iFailureLine = 0;
    if (m_poReader == nullptr)
        return false;
    try
    {
        bool fRoot = true;
        while (Next())
        {
            if (NodeType() != NODE_ELEMENT)
                continue;
            const CVString sName = LocalName();
            if (fRoot)
            {
                if (sName != u"inter-attribute-relationships")
                    Fail("the root is not inter-attribute-relationships");
                bool fVersion = false, fOther = false;
                ForEachAttribute(
                    [&](const CVString& sAttribute, const CVString& sValue)
                    {
                        if (sAttribute == u"version")
                        {
                            fVersion = true;
                            m_sVersion = sValue;
                        }
                        else
                            fOther = true;
                        return true;
                    });
                // A root without attributes is read; one whose attributes
                // miss "version" has it misspelt, which the document reader
                // refuses too.
                if (fOther && !fVersion)
                    Fail("the root's version attribute is misspelt");
                fRoot = false;
                continue;
            }
            if (sName != u"inter-attribute-relationship")
                Fail("an element other than inter-attribute-relationship");
            m_sType = CVString();
            m_sId = CVString();
            ForEachAttribute(
                [this](const CVString& sAttribute, const CVString& sValue)
                {
                    if (sAttribute == u"relationship-type")
                        m_sType = sValue;
                    else if (sAttribute == u"id")
                        m_sId = sValue;
                    return true;
                });
            if (m_sType.IsBlank())
                Fail("a relationship without relationship-type");
            XmlRelationship oRelationship(m_sType, m_sId, m_sPath, Line());
            ReadRelationship(oRelationship);
            oRelationship.Finish(m_oImport);
        }
        if (fRoot)
            Fail("no root element");
    }
    catch (const ExceptionXMLConstraintVersionMismatch&)
    {
        Close();
        throw;
    }
    catch (const std::exception&)
    {
        // libxml2's own fault lies where its parser stands.
        if (m_sFailure.IsEmpty())
            m_iFailureLine =
                m_poReader == nullptr ? 0 : xmlTextReaderGetParserLineNumber(m_poReader);
        Close();
        LogFailure();
        return false;
    }
    Close();
    return true;
}

void XmlLiteConstraintParser::ReadRelationship(XmlRelationship& oRelationship)
{
    while (Next())
    {
        const CVString sName = LocalName();
        if (NodeType() == NODE_END_ELEMENT && sName == u"inter-attribute-relationship")
            return;
        if (NodeType() != NODE_ELEMENT)
            continue;
        if (sName == u"if" || sName == u"then")
        {
            ConditionBuilder oBuilder(m_oServices);
            PopulateConditionBuilder(oBuilder, oRelationship);
            if (sName == u"if")
                oRelationship.AddIf(oBuilder);
            else
                oRelationship.SetThen(oBuilder);
        }
        else if (sName == u"always")
            oRelationship.AddAlways();
        else if (sName == u"relationship-options")
            ReadConstraintOptions(oRelationship.GetOptions());
        else if (!xmlconstraintformat::IsDescriptiveElement(sName))
            Fail("an unknown element in a relationship");
    }
    Fail("the relationship does not end");
}

void XmlLiteConstraintParser::ReadConstraintOptions(ConstraintMkIIOptions& oOptions)
{
    // The first attribute that is not understood ends the element; what was
    // merged before it stays. An info-msg that is no id breaks the format,
    // as it does for the document reader.
    ForEachAttribute(
        [&](const CVString& sName, const CVString& sValue)
        {
            const xmlconstraintformat::OptionResult eResult =
                xmlconstraintformat::MergeRelationshipOption(sName, sValue, oOptions);
            if (eResult == xmlconstraintformat::OptionResult::BadValue && sName == u"info-msg")
                Fail("an info-msg that is not an unsigned 32-bit number");
            return eResult == xmlconstraintformat::OptionResult::Merged;
        });
}

/// What the reading of one condition has seen so far: the container whose
/// text comes next, the value's syntax, the last structural element, which
/// side the feature stands for, and the bounds gathered.
struct XmlLiteConstraintParser::ConditionState
{
    ContainerEnum eContainer = ContainerEnum::None;
    CVString sSyntax;
    CVString sLastStructural;
    bool fRight = false;
    bool fUiStateTest = false;
    CVString sLastDimension;
    std::int32_t aiRange[2] = {NOT_GIVEN, NOT_GIVEN};
    std::int32_t aiMedia[4] = {NOT_GIVEN, NOT_GIVEN, NOT_GIVEN, NOT_GIVEN};
    bool fUnknownFeature = false;
    // Whether the current value or context element held a text, or a CDATA
    // section (which is not read as text).
    bool fContainerText = false;
    bool fValueCData = false;
    // Text directly inside the condition or an operation is not part of the
    // format; the depths say where a text stands.
    int iConditionDepth = -2;
    int iOperationDepth = -2;
};

void XmlLiteConstraintParser::PopulateConditionBuilder(ConditionBuilder& oBuilder,
                                                       XmlRelationship& oRelationship)
{
    ConditionState o;
    o.iConditionDepth = m_fEndOfEmptyElement ? -2 : xmlTextReaderDepth(m_poReader);

    while (Next())
    {
        const int iType = NodeType();
        if (iType == NODE_END_ELEMENT)
        {
            const CVString sName = LocalName();
            if (sName == u"if" || sName == u"then")
                return;
            if (sName == u"operation")
                o.iOperationDepth = -2;
            else
                EndConditionElement(sName, oBuilder, o);
            continue;
        }
        if (iType == NODE_ELEMENT)
        {
            ReadConditionElement(LocalName(), oBuilder, oRelationship, o);
            continue;
        }
        if (iType == NODE_WHITESPACE || iType == NODE_SIGNIFICANT_WHITESPACE)
        {
            if (o.sSyntax == u"text" && o.eContainer == ContainerEnum::Value)
            {
                oBuilder.m_sText = CVString();
                oBuilder.m_iValueKind = CpssSyntax::ECPSS_TEXT;
                o.eContainer = ContainerEnum::None;
            }
            continue;
        }
        if (iType == NODE_CDATA && o.eContainer == ContainerEnum::Value)
            o.fValueCData = true;
        if (iType != NODE_TEXT)
            continue;  // comments, processing instructions, CDATA
        if (o.eContainer == ContainerEnum::Value || o.eContainer == ContainerEnum::Context)
            o.fContainerText = true;
        ReadConditionText(oBuilder, o);
    }
    Fail("the condition does not end");
}

void XmlLiteConstraintParser::ReadConditionElement(const CVString& sName,
                                                   ConditionBuilder& oBuilder,
                                                   XmlRelationship& oRelationship,
                                                   ConditionState& o)
{
    using namespace xmlconstraintformat;
    if (sName == u"attribute")
        ReadAttributeElement(oBuilder, oRelationship, o);
    else if (sName == u"context")
    {
        if (o.sLastStructural != u"attribute")
            Fail("a context outside an attribute");
        o.eContainer = o.fUnknownFeature ? ContainerEnum::None : ContainerEnum::Context;
        o.fContainerText = false;
    }
    else if (sName == u"operation")
        ReadOperationElement(oBuilder, o);
    else if (sName == u"condition-options")
    {
        ForEachAttribute(
            [&](const CVString& sAttribute, const CVString& sValue)
            {
                if (MergeConditionOption(sAttribute, sValue, oBuilder) != OptionResult::Merged)
                    Fail("a condition option that is not understood");
                return true;
            });
    }
    else if (sName == u"ui-state")
        o.eContainer = ContainerEnum::UiState;
    else if (sName == u"value")
        ReadValueElement(o);
    else if (sName == u"x-dimension" || sName == u"y-dimension")
        o.sLastDimension = sName;
    else if (sName == u"lower-bound")
        o.eContainer = ContainerEnum::LowerBound;
    else if (sName == u"upper-bound")
        o.eContainer = ContainerEnum::UpperBound;
    else
        Fail("an unknown element in a condition");
}

void XmlLiteConstraintParser::ReadAttributeElement(ConditionBuilder& oBuilder,
                                                   XmlRelationship& oRelationship,
                                                   ConditionState& o)
{
    CVString sFeature;
    bool fBad = false;
    if (!ForEachAttribute(
            [&](const CVString& sAttribute, const CVString& sValue)
            {
                if (sAttribute != u"attribute-name")
                    fBad = true;
                sFeature = sValue;
                return !fBad;
            }) ||
        fBad)
        Fail("attribute needs attribute-name alone");
    o.fUnknownFeature = !FeatureId::DoesFeatureIdExist(sFeature);
    if (o.fUnknownFeature)
    {
        // A name the dictionary does not know stands for the left side,
        // whichever side it was written for; its contexts are not read.
        oRelationship.ReadUnknownFeature(oBuilder.m_oFeature, sFeature);
    }
    else if (o.sLastStructural == u"operation")
    {
        oBuilder.m_oRightFeature = FeatureId(sFeature);
        oBuilder.m_iValueKind = ConditionBuilder::VALUE_KIND_FEATURE;
        o.fRight = true;
    }
    else
    {
        oBuilder.m_oFeature = FeatureId(sFeature);
        o.fRight = false;
    }
    o.sLastStructural = u"attribute";
}

void XmlLiteConstraintParser::ReadOperationElement(ConditionBuilder& oBuilder, ConditionState& o)
{
    using namespace xmlconstraintformat;
    CVString sTestValue, sUiState;
    bool fTestValue = false, fUiState = false, fBad = false;
    if (!ForEachAttribute(
            [&](const CVString& sAttribute, const CVString& sValue)
            {
                if (sAttribute == u"test-value")
                {
                    fTestValue = true;
                    fUiState = false;
                    sTestValue = sValue;
                }
                else if (sAttribute == u"test-ui-state" &&
                         (sValue == u"restricted" || sValue == u"not-restricted"))
                {
                    fUiState = true;
                    fTestValue = false;
                    sUiState = sValue;
                }
                else
                    fBad = true;
                return !fBad;
            }) ||
        fBad)
        Fail("an operation needs test-value or test-ui-state");
    if (!m_fEndOfEmptyElement)
        o.iOperationDepth = xmlTextReaderDepth(m_poReader);
    if (fTestValue)
    {
        // A word that is not an operation of the format compares for
        // equality.
        if (LookUpComparison(sTestValue) && !IsStreamingComparison(sTestValue))
            Fail("a test-value that this reader does not take");
        oBuilder.m_sOperation = sTestValue;
        o.fUiStateTest = false;
        o.sLastStructural = u"operation";
    }
    else if (fUiState)
    {
        o.fUiStateTest = true;
        if (sUiState == u"not-restricted")
            oBuilder.AddUiState(u"not-restricted");
    }
}

void XmlLiteConstraintParser::ReadValueElement(ConditionState& o)
{
    using namespace xmlconstraintformat;
    if (o.sLastStructural != u"operation" || o.fUiStateTest)
        Fail("a value outside a test-value operation");
    bool fBad = false;
    if (!ForEachAttribute(
            [&](const CVString& sAttribute, const CVString& sValue)
            {
                fBad = sAttribute != u"syntax" || !IsValueSyntax(sValue);
                o.sSyntax = sValue;
                return !fBad;
            }) ||
        fBad)
        Fail("a value needs one known syntax");
    if (o.sSyntax == u"rangeOfInteger")
        o.aiRange[0] = o.aiRange[1] = NOT_GIVEN;
    if (o.sSyntax == u"media-size-range")
        o.aiMedia[0] = o.aiMedia[1] = o.aiMedia[2] = o.aiMedia[3] = NOT_GIVEN;
    o.eContainer = ContainerEnum::Value;
    o.fContainerText = false;
    o.fValueCData = false;
}

void XmlLiteConstraintParser::EndConditionElement(const CVString& sName, ConditionBuilder& oBuilder,
                                                  ConditionState& o)
{
    if (sName == u"lower-bound" || sName == u"upper-bound")
    {
        // Text after a bound, beside the bound elements, is not the bound.
        if (o.eContainer == ContainerEnum::LowerBound || o.eContainer == ContainerEnum::UpperBound)
            o.eContainer = ContainerEnum::Value;
        return;
    }
    if (sName == u"context")
    {
        // An empty context names no path: the text does not convert, as it
        // does not for the document reader.
        if (o.eContainer == ContainerEnum::Context && !o.fContainerText)
            Fail("a context that does not convert");
        o.eContainer = ContainerEnum::None;
        return;
    }
    if (sName != u"value" || o.eContainer != ContainerEnum::Value)
        return;
    // A value without text is the empty text of its syntax, as the document
    // reader reads it: the empty name, the number 0, the keyword of the
    // empty name. A CDATA section is no text, and no empty text either.
    if (!o.fContainerText && !o.fValueCData &&
        (o.sSyntax == u"text" || o.sSyntax == u"keyword" || o.sSyntax == u"integer"))
        ReadConditionText(CVString(), oBuilder, o);
    // What follows the value (white space before the end of the condition)
    // is not its text.
    o.eContainer = ContainerEnum::None;
}

/// A text node: the context, the UI state, or the value of the syntax the
/// value element named.
void XmlLiteConstraintParser::ReadConditionText(ConditionBuilder& oBuilder, ConditionState& o)
{
    const int iDepth = xmlTextReaderDepth(m_poReader);
    if (iDepth == o.iConditionDepth + 1 || iDepth == o.iOperationDepth + 1)
        Fail("text inside a condition or an operation");
    ReadConditionText(Value(), oBuilder, o);
}

void XmlLiteConstraintParser::ReadConditionText(const CVString& sText, ConditionBuilder& oBuilder,
                                                ConditionState& o)
{
    using namespace xmlconstraintformat;
    const bool fBound =
        o.eContainer == ContainerEnum::LowerBound || o.eContainer == ContainerEnum::UpperBound;
    const int iBound = o.eContainer == ContainerEnum::UpperBound ? 1 : 0;
    const bool fValue = o.eContainer == ContainerEnum::Value;
    if (o.eContainer == ContainerEnum::Context)
    {
        FeatureIdWithContext oContext;
        if (!AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(sText,
                                                                                      oContext))
            Fail("a context that does not convert");
        (o.fRight ? oBuilder.m_voRightContexts : oBuilder.m_voContexts).push_back(oContext);
    }
    else if (o.eContainer == ContainerEnum::UiState)
        oBuilder.AddUiState(sText);
    else if (o.sSyntax == u"keyword" && fValue)
        oBuilder.SetKeywordValue(sText);
    else if (o.sSyntax == u"integer" && fValue)
        oBuilder.SetIntegerValue(oBuilder.ReadNumber(sText));
    else if (o.sSyntax == u"text" && fValue)
    {
        oBuilder.m_sText = sText;
        oBuilder.m_iValueKind = CpssSyntax::ECPSS_TEXT;
        o.eContainer = ContainerEnum::None;
    }
    else if (o.sSyntax == u"boolean" && fValue)
    {
        const std::optional<bool> oValue = LookUpBoolean(sText);
        if (!oValue)
            Fail("a boolean other than true or false");
        oBuilder.m_fBoolean = *oValue;
        oBuilder.m_iValueKind = CpssSyntax::ECPSS_BOOLEAN;
    }
    else if (o.sSyntax == u"dimension" && fValue)
    {
        oBuilder.m_oDimension =
            Dimension(Number(sText, false), Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS);
        oBuilder.m_iValueKind = CpssSyntax::ECPSS_DIMENSION;
    }
    else if (o.sSyntax == u"page-size-type" && fValue)
    {
        const auto oTypes = LookUpPageSizeTypes(sText);
        if (!oTypes)
            Fail("an unknown page-size type");
        oBuilder.m_vePageSizeTypes.insert(oBuilder.m_vePageSizeTypes.end(), oTypes->begin(),
                                          oTypes->end());
    }
    else if (o.sSyntax == u"tray-type")
    {
        const auto oType = LookUpTrayType(sText);
        if (!oType)
            Fail("an unknown tray type");
        oBuilder.m_oTrayType = *oType;
    }
    else if (o.sSyntax == u"rangeOfInteger" && fBound)
    {
        o.aiRange[iBound] = oBuilder.ReadNumber(sText);
        if (o.aiRange[0] != NOT_GIVEN && o.aiRange[1] != NOT_GIVEN)
            oBuilder.SetRangeValue(std::min(o.aiRange[0], o.aiRange[1]),
                                   std::max(o.aiRange[0], o.aiRange[1]));
    }
    else if (o.sSyntax == u"media-size-range" && fBound)
        ReadMediaBound(sText, iBound, oBuilder, o);
}

void XmlLiteConstraintParser::ReadMediaBound(const CVString& sText, int iBound,
                                             ConditionBuilder& oBuilder, ConditionState& o)
{
    using namespace xmlconstraintformat;
    if (o.sLastDimension.IsEmpty())
        Fail("a media bound outside x-dimension and y-dimension");
    const int iPair = o.sLastDimension == u"x-dimension" ? 0 : 2;
    o.aiMedia[iPair + iBound] = oBuilder.ReadNumber(sText);
    bool fAll = true;
    for (const std::int32_t i : o.aiMedia)
        fAll = fAll && i != NOT_GIVEN;
    if (fAll)
    {
        oBuilder.m_aiMediaBounds[0] = std::min(o.aiMedia[0], o.aiMedia[1]);
        oBuilder.m_aiMediaBounds[1] = std::max(o.aiMedia[0], o.aiMedia[1]);
        oBuilder.m_aiMediaBounds[2] = std::min(o.aiMedia[2], o.aiMedia[3]);
        oBuilder.m_aiMediaBounds[3] = std::max(o.aiMedia[2], o.aiMedia[3]);
        o.sLastDimension = CVString();
    }
}
