/*
 * Reads a constraint document through a DOM and turns its relationships into definitions for the
 * integrator. Control goes down the tree: the root walk makes an XmlRelationship for each child,
 * the condition readers fill a ConditionBuilder for each "if" or "then", and the finished
 * relationship puts its result into m_oImport. Nothing reaches the integrator during the walk;
 * Commit runs after it. A format error anywhere throws through Fail, ends the walk in Read and
 * leaves the earlier definitions in m_oImport. The counter m_iRelationship lets the log tell which
 * relationship broke the read.
 */
#include "constraintengine/xmlconstraintparser.h"

#include "constraintengine/xmlliteconstraintparser.h"
#include "datamodel/attributes/attributestringconverter.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <memory>

namespace
{

using NodePtr = std::unique_ptr<XmlDomNode>;

/// Calls fnVisit for each child of the node, in order.
template <class TFunction>
void ForEachChild(const XmlDomNode& oNode, TFunction fnVisit)
{
    // The end of the list is a node object that is not valid, not a null pointer, so isValid is
    // asked before each visit.
    for (NodePtr poChild = oNode.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
        fnVisit(*poChild);
}

// Because it does not return, callers can use a value right after the check that guards it, such
// as an optional that was tested for being empty.
[[noreturn]] void Fail()
{
    QD_THROW(ExceptionXMLConstraintFileParseFailed);
}

/// A processing instruction: the DOM names it by its target, where text,
/// CDATA and comment nodes have names that start with "#".
bool IsProcessingInstruction(const XmlDomNode& oNode)
{
    // Elements have to be ruled out first, since their names do not start with "#" either.
    if (oNode.isElement())
        return false;
    const CVString sName = oNode.getNodeName();
    return !sName.IsEmpty() && sName.GetString()[0] != u'#';
}

// Only a missing attribute fails; one that is present but empty is returned as it is, so a caller
// that needs content has to test for it.
CVString RequiredAttribute(const XmlDomNode& oNode, const CVString& sName)
{
    CVString sValue;
    if (!oNode.isElement() || !oNode.GetAttribute(sName, sValue))
        Fail();
    return sValue;
}

}  // namespace

bool xmlconstraintformat::ReadThrowParseExceptionsSwitch()
{
    try
    {
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        std::unique_ptr<RegistryKey> poKey;
        int iError = 0;
        // A key that does not open counts as a switch that is not set, which selects the strict
        // treatment of contexts.
        if (!RegistryKey::OpenRegistryKey(poKey, oRoot, u"Software\\Velkor", platform::KEY_READ,
                                          iError))
            return true;
        // The default of 0 makes a missing value strict as well: 0 gives true, while 1 or another
        // nonzero number gives false.
        return poKey->GetLongValue(u"XmlConstraintDontThrowParseException", 0) == 0;
    }
    catch (const VelkorException&)
    {
        return true;
    }
}

bool ImportXmlConstraintsFromBuffer(const XmlConstraintServices& oServices,
                                    const ByteBuffer& oDocument)
{
    // An empty buffer ends here, before a parser is made, so neither the registry is read nor a
    // line logged.
    if (oDocument.empty())
        return false;
    XmlConstraintParser oParser(oServices);
    return oParser.ParseAndAddConstraints(oDocument);
}

// The switch is read once for each parser, so a registry change takes effect with the next parser
// made, not in the middle of a document.
XmlConstraintParser::XmlConstraintParser(const XmlConstraintServices& oServices)
    : m_oServices(oServices),
      m_fThrowParseExceptions(xmlconstraintformat::ReadThrowParseExceptionsSwitch()),
      m_oImport(oServices)
{
}

bool XmlConstraintParser::ParseAndAddConstraints(const ByteBuffer& oDocument)
{
    // A read that breaks off keeps what it made before the break.
    Read(oDocument);
    // The result of Read is deliberately not used: if two definitions were made before a break,
    // both are handed over and the result is true. False means that there was nothing to hand
    // over.
    return m_oImport.Commit();
}

bool XmlConstraintParser::Read(const ByteBuffer& oDocument)
{
    // Both members start afresh with each document; otherwise a second read would commit the first
    // one's definitions again and number its relationships wrongly.
    m_oImport = XmlConstraintImport(m_oServices);
    m_iRelationship = 0;
    try
    {
        // A document type declaration is refused on the raw bytes, before the DOM parser gets to
        // see the document.
        if (oDocument.empty() || HasDocumentTypeDeclaration(oDocument.data(), oDocument.size()))
            Fail();
        MicrosoftXmlParser oParser(u"ConstraintParser", false);
        // The parser is given a mutable buffer, while the caller's document is const, so it works
        // on a copy.
        std::vector<unsigned char> vbCopy(oDocument.begin(), oDocument.end());
        oParser.parse(vbCopy.data(), static_cast<ULONG>(vbCopy.size()));
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
        if (!poRoot->isValid())
            Fail();
        WalkDomTreeAndAddConstraints(*poRoot->getAsNode());
    }
    catch (const ExceptionXMLConstraintVersionMismatch&)
    {
        // This one goes on to the caller instead of becoming a logged false. It also passes by
        // Commit in ParseAndAddConstraints, so no definition of the document is handed over.
        throw;
    }
    catch (const std::exception&)
    {
        // Taken from the entries, not from the relationship counter, because the relationship that
        // broke was counted but not finished.
        const std::size_t uKept = m_oImport.GetEntries().size();
        // A count of 0 means that the walk did not get as far as a relationship. With a break in
        // the third and definitions already made, the text starts "reading stops: relationship 3
        // breaks the format".
        if (m_iRelationship == 0)
            xmlconstraintformat::Log(u"buffer", 0,
                                     u"not read: the document does not load or its root is wrong");
        else
            xmlconstraintformat::Log(
                u"buffer", 0,
                CVString::FromUtf8(
                    (uKept == 0 ? std::string("not read: ") : std::string("reading stops: ")) +
                    "relationship " + std::to_string(m_iRelationship) + " breaks the format" +
                    xmlconstraintformat::KeptText(uKept)));
        return false;
    }
    return true;
}

void XmlConstraintParser::WalkDomTreeAndAddConstraints(const XmlDomNode& oRoot)
{
    // Only the presence of the attribute is demanded here; its value is dropped without being
    // compared.
    RequiredAttribute(oRoot, u"version");
    ForEachChild(
        oRoot,
        [&](const XmlDomNode& oChild)
        {
            const CVString sName = oChild.getNodeName();
            if (sName == u"#comment")
                return;
            // At this level comments are the only other nodes let through; a processing
            // instruction fails here, although PopulateConditionBuilder skips one.
            if (!oChild.isElement() || sName != u"inter-attribute-relationship")
                Fail();
            // Counted before the attributes are checked, so that a missing or blank type is
            // reported under this relationship's own number.
            ++m_iRelationship;
            // The type is required and not blank.
            const CVString sType = RequiredAttribute(oChild, u"relationship-type");
            if (sType.IsBlank())
                Fail();
            // The id is optional; without the attribute the string stays empty and the
            // relationship is still read.
            CVString sId;
            oChild.GetAttribute(u"id", sId);
            XmlRelationship oRelationship(
                sType, sId,
                CVString::FromUtf8("buffer, relationship " + std::to_string(m_iRelationship)), 0);
            // Finish has to come last: a Fail inside the relationship leaves before it, so a
            // half-read relationship adds nothing to m_oImport.
            CreateConstraintFromInterAttributeRelationshipNode(oChild, oRelationship);
            oRelationship.Finish(m_oImport);
        });
}

void XmlConstraintParser::CreateConstraintFromInterAttributeRelationshipNode(
    const XmlDomNode& oNode, XmlRelationship& oRelationship)
{
    ForEachChild(oNode,
                 [&](const XmlDomNode& oChild)
                 {
                     const CVString sName = oChild.getNodeName();
                     // The name alone is not enough for a descriptive element; a node of another
                     // kind with such a name still fails below.
                     if (sName == u"#comment" ||
                         (oChild.isElement() && xmlconstraintformat::IsDescriptiveElement(sName)))
                         return;
                     if (!oChild.isElement())
                         Fail();
                     if (sName == u"if" || sName == u"then")
                     {
                         // Each "if" and "then" gets a builder of its own, filled completely
                         // before it is passed on, so conditions do not share features or values.
                         ConditionBuilder oBuilder(m_oServices);
                         PopulateConditionBuilder(oChild, oBuilder, oRelationship);
                         if (sName == u"if")
                             oRelationship.AddIf(oBuilder);
                         else
                             oRelationship.SetThen(oBuilder);
                     }
                     else if (sName == u"always")
                         oRelationship.AddAlways();
                     else if (sName == u"relationship-options")
                         ReadConstraintOptions(oChild, oRelationship.GetOptions());
                     else
                         Fail();
                 });
}

void XmlConstraintParser::PopulateConditionBuilder(const XmlDomNode& oNode,
                                                   ConditionBuilder& oBuilder,
                                                   XmlRelationship& oRelationship)
{
    ForEachChild(oNode,
                 [&](const XmlDomNode& oChild)
                 {
                     // A processing instruction says nothing to this format.
                     if (IsProcessingInstruction(oChild))
                         return;
                     if (!oChild.isElement())
                         Fail();
                     const CVString sName = oChild.getNodeName();
                     if (sName == u"attribute")
                     {
                         // The feature is stored in the builder as soon as it is met, because
                         // ReadValueData depends on it: the "attribute" element has to stand
                         // before the "operation" whose value it types.
                         const CVString sFeature = RequiredAttribute(oChild, u"attribute-name");
                         // A name the dictionary does not know: the unknown feature,
                         // without contexts.
                         if (!FeatureId::DoesFeatureIdExist(sFeature))
                         {
                             // The contexts of an unknown feature are not read, so a malformed one
                             // among them cannot break off the read. The walk goes on with the
                             // next sibling.
                             oRelationship.ReadUnknownFeature(oBuilder.m_oFeature, sFeature);
                             return;
                         }
                         oBuilder.m_oFeature = FeatureId(sFeature);
                         ReadContexts(oChild, oBuilder, false);
                     }
                     else if (sName == u"operation")
                     {
                         // Text directly inside an operation is not part of the
                         // format, whatever the operation tests.
                         ForEachChild(
                             oChild,
                             [](const XmlDomNode& oPart)
                             {
                                 if (!oPart.isElement() && oPart.getNodeName() != u"#comment")
                                     Fail();
                             });
                         CVString sTest;
                         // "test-value" wins when both attributes are present. An operation with
                         // neither adds nothing to the builder and is no error.
                         if (oChild.GetAttribute(u"test-value", sTest))
                         {
                             oBuilder.m_sOperation = sTest;
                             ReadOperationData(oChild, oBuilder, oRelationship);
                         }
                         else if (oChild.GetAttribute(u"test-ui-state", sTest))
                             ReadStateOperationData(oChild, sTest, oBuilder);
                     }
                     else if (sName == u"condition-options")
                         ReadConditionOptions(oChild, oBuilder);
                     else
                         Fail();
                 });
}

void XmlConstraintParser::ReadContexts(const XmlDomNode& oAttribute, ConditionBuilder& oBuilder,
                                       bool fRight)
{
    ForEachChild(
        oAttribute,
        [&](const XmlDomNode& oChild)
        {
            // Text, comments and elements of other names inside an "attribute" are passed over
            // here, unlike in most of the other readers.
            if (!oChild.isElement() || oChild.getNodeName() != u"context")
                return;
            FeatureIdWithContext oContext;
            if (!AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(
                    oChild.GetTextValue(), oContext))
            {
                // In strict mode one context that does not convert ends the whole read; otherwise
                // only that context is dropped and the following ones are still added.
                if (m_fThrowParseExceptions)
                    Fail();
                return;
            }
            (fRight ? oBuilder.m_voRightContexts : oBuilder.m_voContexts).push_back(oContext);
        });
}

void XmlConstraintParser::ReadOperationData(const XmlDomNode& oOperation,
                                            ConditionBuilder& oBuilder,
                                            XmlRelationship& oRelationship)
{
    ForEachChild(oOperation,
                 [&](const XmlDomNode& oChild)
                 {
                     const CVString sName = oChild.getNodeName();
                     if (sName == u"#comment")
                         return;
                     if (!oChild.isElement())
                         Fail();
                     if (sName == u"value")
                         ReadValueData(oChild, oBuilder);
                     else if (sName == u"attribute")
                     {
                         const CVString sFeature = RequiredAttribute(oChild, u"attribute-name");
                         // Set before the dictionary is asked, so a comparison with an unknown
                         // feature is still marked as one between features.
                         oBuilder.m_iValueKind = ConditionBuilder::VALUE_KIND_FEATURE;
                         if (!FeatureId::DoesFeatureIdExist(sFeature))
                         {
                             oRelationship.ReadUnknownFeature(oBuilder.m_oRightFeature, sFeature);
                             return;
                         }
                         oBuilder.m_oRightFeature = FeatureId(sFeature);
                         ReadContexts(oChild, oBuilder, true);
                     }
                     else
                         Fail();
                 });
}

void XmlConstraintParser::ReadStateOperationData(const XmlDomNode& oOperation,
                                                 const CVString& sTest, ConditionBuilder& oBuilder)
{
    if (sTest == u"not-restricted")
    {
        // This test is complete by itself, so the children of the operation are not read for
        // states.
        oBuilder.AddUiState(u"not-restricted");
        return;
    }
    if (sTest != u"restricted")
        Fail();
    ForEachChild(oOperation,
                 [&](const XmlDomNode& oChild)
                 {
                     // Stricter than ReadOperationData: even a comment between the states fails
                     // here.
                     if (!oChild.isElement() || oChild.getNodeName() != u"ui-state")
                         Fail();
                     oBuilder.AddUiState(oChild.GetTextValue());
                 });
}

void XmlConstraintParser::ReadValueData(const XmlDomNode& oValue, ConditionBuilder& oBuilder)
{
    using namespace xmlconstraintformat;
    // Checked first, so a value without "syntax" ends the read before the builder is touched.
    const CVString sSyntax = RequiredAttribute(oValue, u"syntax");
    // For the syntaxes with child elements this text is unused; their content is read from the
    // children. A value noted below as coming too early is still read to its end, so a format
    // error in it still breaks off the read.
    const CVString sText = oValue.GetTextValue();
    // A value is looked up and typed with the feature read before it; one
    // that comes first cannot be, and its relationship is skipped, as the
    // streaming reader skips it.
    if (oBuilder.m_oFeature.IsWildcard())
        oBuilder.NoteValueBeforeFeature();
    // The two bounds of an element with `lower-bound` and `upper-bound`
    // children; a bound not given is 0. Text, comments and processing
    // instructions beside the bound elements are not bounds.
    const auto ReadBounds =
        [&oBuilder](const XmlDomNode& oNode, std::int32_t& iLower, std::int32_t& iUpper)
    {
        // Clearing both first keeps bounds of an earlier value from showing through when this one
        // gives only one of them.
        iLower = 0;
        iUpper = 0;
        ForEachChild(oNode,
                     [&](const XmlDomNode& oChild)
                     {
                         const CVString sName = oChild.getNodeName();
                         if (!oChild.isElement())
                             return;
                         if (sName == u"lower-bound")
                             iLower = oBuilder.ReadNumber(oChild.GetTextValue());
                         else if (sName == u"upper-bound")
                             iUpper = oBuilder.ReadNumber(oChild.GetTextValue());
                         else
                             Fail();
                     });
        // Bounds in reverse order are accepted: 500 and 200 become 200 to 500. With the default of
        // 0, a lone lower bound of 5 becomes the range 0 to 5.
        if (iUpper < iLower)
            std::swap(iLower, iUpper);
    };
    if (sSyntax == u"keyword")
        oBuilder.SetKeywordValue(sText);
    else if (sSyntax == u"integer")
        oBuilder.SetIntegerValue(oBuilder.ReadNumber(sText));
    else if (sSyntax == u"text")
    {
        oBuilder.m_sText = sText;
        oBuilder.m_iValueKind = CpssSyntax::ECPSS_TEXT;
    }
    else if (sSyntax == u"boolean")
    {
        const std::optional<bool> oValue = LookUpBoolean(sText);
        if (!oValue)
            Fail();
        oBuilder.m_fBoolean = *oValue;
        oBuilder.m_iValueKind = CpssSyntax::ECPSS_BOOLEAN;
    }
    else if (sSyntax == u"dimension")
    {
        // The number is taken in hundredths of a millimeter, so 2100 stands for 21 mm.
        oBuilder.m_oDimension =
            Dimension(Number(sText, false), Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS);
        oBuilder.m_iValueKind = CpssSyntax::ECPSS_DIMENSION;
    }
    else if (sSyntax == u"rangeOfInteger")
    {
        std::int32_t iLower = 0, iUpper = 0;
        ReadBounds(oValue, iLower, iUpper);
        oBuilder.SetRangeValue(iLower, iUpper);
    }
    else if (sSyntax == u"page-size-type")
    {
        // One keyword can stand for several types, and they are appended, so a condition with
        // several such values collects the types of all of them.
        const auto oTypes = LookUpPageSizeTypes(sText);
        if (!oTypes)
            Fail();
        oBuilder.m_vePageSizeTypes.insert(oBuilder.m_vePageSizeTypes.end(), oTypes->begin(),
                                          oTypes->end());
    }
    else if (sSyntax == u"media-size-range")
    {
        ForEachChild(
            oValue,
            [&](const XmlDomNode& oChild)
            {
                const CVString sName = oChild.getNodeName();
                if (!oChild.isElement())
                    return;
                // The array holds lower x, upper x, lower y, upper y. A dimension that is not
                // given leaves its pair as it was.
                if (sName == u"x-dimension")
                    ReadBounds(oChild, oBuilder.m_aiMediaBounds[0], oBuilder.m_aiMediaBounds[1]);
                else if (sName == u"y-dimension")
                    ReadBounds(oChild, oBuilder.m_aiMediaBounds[2], oBuilder.m_aiMediaBounds[3]);
                else
                    Fail();
            });
    }
    else if (sSyntax == u"tray-type")
    {
        const auto oType = LookUpTrayType(sText);
        if (!oType)
            Fail();
        oBuilder.m_oTrayType = *oType;
    }
    else
        Fail();
}

void XmlConstraintParser::ReadConditionOptions(const XmlDomNode& oNode, ConditionBuilder& oBuilder)
{
    // The table of names drives the loop, not the element, so an attribute that is not in the
    // table goes unnoticed, and the merge order does not depend on the document. A known name with
    // a bad value fails.
    for (const CVString& sName : xmlconstraintformat::ConditionOptionNames())
    {
        CVString sValue;
        if (oNode.GetAttribute(sName, sValue) &&
            xmlconstraintformat::MergeConditionOption(sName, sValue, oBuilder) !=
                xmlconstraintformat::OptionResult::Merged)
            Fail();
    }
}

void XmlConstraintParser::ReadConstraintOptions(const XmlDomNode& oNode,
                                                ConstraintMkIIOptions& oOptions)
{
    // The options belong to the relationship, so a second "relationship-options" element merges
    // into what the first one set. Options merged before a bad value are not undone, but the
    // relationship is then not finished.
    for (const CVString& sName : xmlconstraintformat::RelationshipOptionNames())
    {
        CVString sValue;
        if (oNode.GetAttribute(sName, sValue) &&
            xmlconstraintformat::MergeRelationshipOption(sName, sValue, oOptions) !=
                xmlconstraintformat::OptionResult::Merged)
            Fail();
    }
}
