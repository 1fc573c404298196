// The guard of a libxml2 parse: which documents it stops and why, the edges of
// its limits, and the handlers it gives back.
#include "utilities/xmlparser/xmlparseguard.h"

#include <gtest/gtest.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <string>

namespace
{

// Parses `sXml` as the system's loads do (entities substituted, no network)
// under a guard; the guard's answer.
XmlParseGuard::StopEnum ParseGuarded(const std::string& sXml)
{
    // Each call makes its own context, so a parse that was stopped leaves no parser state behind
    // for the next case.
    xmlParserCtxtPtr pContext = xmlNewParserCtxt();
    EXPECT_NE(pContext, nullptr);
    xmlDocPtr pDoc = nullptr;
    XmlParseGuard::StopEnum eStop = XmlParseGuard::STOP_NONE;
    {
        // The inner braces end the guard's life before the handler checks below, which look at
        // what its destructor leaves in the context, and before the context is freed.
        XmlParseGuard oGuard(pContext);
        // XML_PARSE_NOENT makes the parser substitute references, which the expansion cases depend
        // on. XML_PARSE_NOERROR and XML_PARSE_NOWARNING only silence the messages; a malformed
        // document still fails.
        pDoc = xmlCtxtReadMemory(
            pContext, sXml.data(), static_cast<int>(sXml.size()), nullptr, nullptr,
            XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // The answer is copied out here because the guard is gone after the closing brace.
        eStop = oGuard.GetStop();
    }
    // The expected values are the SAX2 defaults that a new context starts with. The handler table
    // belongs to the context, so it has to be read before xmlFreeParserCtxt.
    EXPECT_EQ(pContext->sax->getEntity, &xmlSAX2GetEntity);  // given back
    EXPECT_EQ(pContext->sax->startElementNs, &xmlSAX2StartElementNs);
    // The document is null when the parse failed. Otherwise the caller owns it, since freeing the
    // context does not free the tree.
    if (pDoc != nullptr)
        xmlFreeDoc(pDoc);
    xmlFreeParserCtxt(pContext);
    return eStop;
}

// `iDepth` nested elements around `sInside`.
std::string Nested(int iDepth, const std::string& sInside = "")
{
    // Nested(2, "x") gives "<d><d>x</d></d>"; a depth of 0 gives just the inside.
    std::string s;
    for (int i = 0; i < iDepth; ++i)
        s += "<d>";
    s += sInside;
    for (int i = 0; i < iDepth; ++i)
        s += "</d>";
    return s;
}

// References("e", 3) gives "&e;&e;&e;".
std::string References(const std::string& sEntity, unsigned long nReferences)
{
    std::string s;
    for (unsigned long i = 0; i < nReferences; ++i)
        s += "&" + sEntity + ";";
    return s;
}

}  // namespace

// Limits are tested in pairs, at the last accepted value and one past it. The outer <r> is a level
// too, so Nested(kXmlMaxElementDepth - 1) lands exactly on the limit. In the entity case the
// content's own tags reach only the limit minus 9, and the entity's 20 levels take it to the limit
// plus 11.
TEST(XmlParseGuardTest, StopsAtTheFirstFatalErrorAndAtEachLimit)
{
    // Twelve references to this text expand to 12,000,000 bytes; the attribute case reaches the
    // same total as 6,000,000 in each of two attributes.
    const std::string sMillion(1000000, 'm');
    static const struct
    {
        const char* pszCase;
        std::string sXml;
        // Comparing the exact reason makes a case fail when the right document is stopped by the
        // wrong check.
        XmlParseGuard::StopEnum eExpected;
    } s_aCases[] = {
        {"a plain document", "<r><a/></r>", XmlParseGuard::STOP_NONE},
        {"an internal general entity", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
         XmlParseGuard::STOP_NONE},
        {"predefined entities and character references", "<r v='&lt;'>&amp;&#65;</r>",
         XmlParseGuard::STOP_NONE},
        {"an unclosed element", "<r>", XmlParseGuard::STOP_FATAL_ERROR},
        {"an undeclared entity", "<r>&nope;</r>", XmlParseGuard::STOP_FATAL_ERROR},
        {"a general entity that refers to itself", "<!DOCTYPE r [<!ENTITY e '&e;'>]><r>&e;</r>",
         XmlParseGuard::STOP_FATAL_ERROR},
        {"an internal parameter entity", "<!DOCTYPE r [<!ENTITY % p 'x'>]><r/>",
         XmlParseGuard::STOP_INTERNAL_PARAMETER_ENTITY},
        {"an external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM 'p.dtd'>]><r/>",
         XmlParseGuard::STOP_INTERNAL_PARAMETER_ENTITY},
        {"a parameter entity declared by a parameter entity",
         "<!DOCTYPE r [<!ENTITY % a \"<!ENTITY &#37; b 'x'>\"> %a;]><r/>",
         XmlParseGuard::STOP_INTERNAL_PARAMETER_ENTITY},
        {"the deepest nesting", "<r>" + Nested(kXmlMaxElementDepth - 1) + "</r>",
         XmlParseGuard::STOP_NONE},
        {"one level deeper", "<r>" + Nested(kXmlMaxElementDepth) + "</r>",
         XmlParseGuard::STOP_TOO_DEEP},
        {"too deep inside an entity",
         "<!DOCTYPE r [<!ENTITY e '" + Nested(20) + "'>]><r>" +
             Nested(kXmlMaxElementDepth - 10, "&e;") + "</r>",
         XmlParseGuard::STOP_TOO_DEEP},
        {"the most references",
         "<!DOCTYPE r [<!ENTITY e 'x'>]><r>" + References("e", kXmlMaxEntityExpansions) + "</r>",
         XmlParseGuard::STOP_NONE},
        {"one reference more",
         "<!DOCTYPE r [<!ENTITY e 'x'>]><r>" + References("e", kXmlMaxEntityExpansions + 1) +
             "</r>",
         XmlParseGuard::STOP_TOO_MANY_EXPANSIONS},
        {"more expanded bytes than allowed, in content",
         "<!DOCTYPE r [<!ENTITY m '" + sMillion + "'>]><r>" + References("m", 12) + "</r>",
         XmlParseGuard::STOP_TOO_MUCH_EXPANDED},
        {"more expanded bytes than allowed, in attributes",
         "<!DOCTYPE r [<!ENTITY m '" + sMillion + "'>]><r a='" + References("m", 6) + "' b='" +
             References("m", 6) + "'/>",
         XmlParseGuard::STOP_TOO_MUCH_EXPANDED},
    };
    for (const auto& oCase : s_aCases)
    {
        // The trace also labels failures of the expectations inside ParseGuarded, which could not
        // otherwise be tied to a case.
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(ParseGuarded(oCase.sXml), oCase.eExpected);
    }
}
