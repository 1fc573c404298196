// VelkorDomDocument: the DOM document that an attribute XML export fills,
// with the nesting of the lists being written (for tab-indented pretty
// printing) and the grouping elements ("categories") of a document type,
// made the first time an attribute needs one.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class XmlDomDocument;
class XmlDomElement;

/// Orders category names as the documents do: `CVString::Compare`.
struct CategoryNameLess
{
    bool operator()(const CVString& s1, const CVString& s2) const { return s1.Compare(s2) < 0; }
};

/// Category elements made in advance by a document type, by name.
using PreparedCategoryMap = std::map<CVString, std::shared_ptr<XmlDomElement>, CategoryNameLess>;

/// Owns the document of one export. Every list that is written is opened with
/// `BeginList` and closed with `EndList`; while pretty printing, each element
/// appended into an open list is preceded by a line break (CR LF and one
/// indentation unit per open list), and a list that received something gets
/// a line break before its end tag. With pretty printing off no white-space
/// text is ever added. The line breaks are the only text nodes the wrapper
/// makes; `IsFormattingText` tells them apart for the serialiser.
///
/// Made by the document type for one export and destroyed after
/// serialisation; used by one thread. DOM failures raise `ComError`.
class QDENGINE_API VelkorDomDocument
{
public:
    VelkorDomDocument(std::unique_ptr<XmlDomDocument> poDocument, const CVString& sIndentationUnit,
                      bool fPrettyPrint);
    /// As above, with category elements prepared in advance (copied).
    VelkorDomDocument(std::unique_ptr<XmlDomDocument> poDocument, const CVString& sIndentationUnit,
                      bool fPrettyPrint, const PreparedCategoryMap& oPrepared);
    VelkorDomDocument(const VelkorDomDocument&) = delete;
    VelkorDomDocument& operator=(const VelkorDomDocument&) = delete;
    virtual ~VelkorDomDocument();

    /// The wrapped document, for creating elements and text nodes.
    XmlDomDocument& GetDocument() { return *m_poDocument; }

    /// Opens a list: one more indentation unit and a cleared has-content flag.
    /// The element is not touched.
    void BeginList(XmlDomElement& oElement);
    /// Closes the innermost list; when it received something, a line break at
    /// the outer indentation goes before the element's end tag. With
    /// `fFinishCategories` the categories are closed first.
    void EndList(XmlDomElement& oElement, bool fFinishCategories);
    /// Records that the innermost open list received an element.
    void MarkListNotEmpty();
    /// While pretty printing, appends CR LF and `sIndentation` to the element.
    void AppendLineBreak(XmlDomElement& oElement, const CVString& sIndentation);
    /// The category element `sName` below `oParent`, made and appended on the
    /// first request (a prepared one when the document type gave one); the
    /// same element on later requests. `uLevel` 1 is directly below the root.
    XmlDomElement& GetCategoryElement(XmlDomElement& oParent, const CVString& sName,
                                      std::uint32_t uLevel);
    /// The same for a name that stays in place while the document lives (a
    /// constant): later requests are told by the pointer, without a string.
    XmlDomElement& GetCategoryElement(XmlDomElement& oParent, const char16_t* pszName,
                                      std::uint32_t uLevel);

    const CVString& GetIndentation() const { return m_sIndentation; }
    std::uint32_t GetDepth() const { return m_uDepth; }

    /// The text of a formatting node: CR LF followed only by indentation units.
    static bool IsFormattingText(std::u16string_view sText);

private:
    std::shared_ptr<XmlDomElement> TakePreparedCategoryElement(const CVString& sName);
    void FinishCategories();
    void IndentCategoryContent(XmlDomElement& oElement, std::uint32_t uLevel);
    void IndentSubtree(XmlDomElement& oElement, std::uint32_t uCount);

    std::unique_ptr<XmlDomDocument> m_poDocument;
    CVString m_sUnit;                           ///< one indentation step
    bool m_fPrettyPrint;                        ///< clear: no white-space text at all
    std::uint32_t m_uDepth = 0;                 ///< lists open
    std::vector<std::uint32_t> m_vuHasContent;  ///< one flag per open list, innermost last
    CVString m_sIndentation;                    ///< the unit, depth times
    std::uint32_t m_uLastCategoryLevel = 0;
    CVString m_sCategoryIndentation;  ///< indentation when the first category was made
    /// Categories made so far: name -> (element, level).
    std::map<CVString, std::pair<std::shared_ptr<XmlDomElement>, std::uint32_t>, CategoryNameLess>
        m_oCategories;
    PreparedCategoryMap m_oPrepared;  ///< taken out when first used
    /// Categories asked for by a constant name: the name's place, the element.
    std::vector<std::pair<const char16_t*, XmlDomElement*>> m_vCategoriesByPlace;
};
