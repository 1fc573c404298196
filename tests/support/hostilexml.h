// Hostile XML documents that every reader of outside XML must refuse, quickly
// and with a parse error: entity recursion of several shapes, parameter
// entities, expansion bombs, deep nesting, a huge attribute and truncation.
#pragma once

#include <string>
#include <vector>

namespace hostilexml
{

/// One hostile document.
struct Case
{
    std::string sName;
    std::string sXml;
};

/// A document whose root is `sRoot` (with `sRootAttributes`), after the
/// internal subset `sSubset` (no DOCTYPE when empty), holding `sBody`.
inline std::string Document(const std::string& sRoot, const std::string& sRootAttributes,
                            const std::string& sSubset, const std::string& sBody)
{
    std::string sXml = "<?xml version=\"1.0\"?>";
    if (!sSubset.empty())
        sXml += "<!DOCTYPE " + sRoot + " [" + sSubset + "]>";
    return sXml + "<" + sRoot + sRootAttributes + ">" + sBody + "</" + sRoot + ">";
}

/// Ten levels of ten references each: "l9" expands to 10^9 copies of "lol".
inline std::string Laughs(const std::string& sPrefix)
{
    std::string s = "<!ENTITY " + sPrefix + "0 \"lol\">";
    for (int i = 1; i <= 9; ++i)
    {
        s += "<!ENTITY " + sPrefix + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            s += "&" + sPrefix + std::to_string(i - 1) + ";";
        s += "\">";
    }
    return s;
}

/// The hostile documents, each rooted at `sRoot` with `sRootAttributes` (the
/// namespace declarations a reader needs), so that a reader that checks its
/// root sees the root it expects.
inline std::vector<Case> Cases(const std::string& sRoot, const std::string& sRootAttributes = "")
{
    const auto Doc = [&](const std::string& sSubset, const std::string& sBody)
    { return Document(sRoot, sRootAttributes, sSubset, sBody); };
    std::string sDeep;
    for (int i = 0; i < 5000; ++i)
        sDeep += "<d>";
    for (int i = 0; i < 5000; ++i)
        sDeep += "</d>";
    std::string sPeBomb = "<!ENTITY &#37; e0 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'>";
    for (int i = 1; i <= 8; ++i)
    {
        sPeBomb += "<!ENTITY &#37; e" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            sPeBomb += "&#37;e" + std::to_string(i - 1) + ";";
        sPeBomb += "'>";
    }
    const std::string sBig(100000, 'x');
    return {
        {"a parameter entity that refers to itself", Doc("<!ENTITY % a '&#37;a;'> %a;", "")},
        {"parameter entities that declare each other",
         Doc("<!ENTITY % a \"<!ENTITY &#37; b '&#37;a;&#37;a;'>\"> %a; %b;", "")},
        {"parameter entities nested in a parameter entity",
         Doc("<!ENTITY % d \"" + sPeBomb + "\"> %d;", "")},
        {"a parameter entity in an entity value",
         Doc("<!ENTITY % p 'x'><!ENTITY g '%p;%p;'>", "&g;")},
        {"an external parameter entity", Doc("<!ENTITY % x SYSTEM 'rules.dtd'> %x;", "")},
        {"a general entity that refers to itself", Doc("<!ENTITY e '&e;'>", "&e;")},
        {"general entities in a cycle", Doc("<!ENTITY e '&f;'><!ENTITY f '&e;'>", "&e;")},
        {"a cycle in an attribute", Doc("<!ENTITY e '&f;'><!ENTITY f '&e;'>", "<a v='&e;'/>")},
        {"billion laughs in content", Doc(Laughs("l"), "&l9;")},
        {"billion laughs in an attribute", Doc(Laughs("l"), "<a v='&l9;'/>")},
        {"billion laughs in a default attribute",
         Doc(Laughs("l") + "<!ATTLIST a v CDATA '&l9;'>", "<a/>")},
        {"one large entity referenced many times", Doc("<!ENTITY big '" + sBig + "'>",
                                                       []
                                                       {
                                                           std::string s;
                                                           for (int i = 0; i < 200; ++i)
                                                               s += "&big;";
                                                           return s;
                                                       }())},
        {"nesting far deeper than the limit", Doc("", sDeep)},
        {"a huge attribute", Doc("", "<a v='" + std::string(11000000, 'v') + "'/>")},
        {"a document cut in its element",
         "<?xml version=\"1.0\"?><" + sRoot + sRootAttributes + "><a x='1'>te"},
        {"a document cut in its internal subset",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % a \"<!ENTITY"},
    };
}

}  // namespace hostilexml
