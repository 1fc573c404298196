// The DOM binding's document: an `XmlDomDocument` on the engine document of
// one parser.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmldomdocument.h"

class XmlEngineDocument;
class MicrosoftXmlParser;

/// Holds a counted reference to the engine document of one parser (or none).
/// Every document wrapper of a parser refers to that one engine document, so
/// a later parse replaces what all of them see. Raises `ComError`: E_POINTER
/// when it holds no engine document, E_FAIL for a name that is not a valid
/// XML name, E_OUTOFMEMORY. Belongs to the thread of its parser.
class QDSUPPORT_API MicrosoftDomDocument final : public XmlDomDocument
{
public:
    /// Holds no engine document.
    MicrosoftDomDocument() noexcept = default;
    /// Counts `poDocument` when it is not null.
    explicit MicrosoftDomDocument(XmlEngineDocument* poDocument) noexcept;
    ~MicrosoftDomDocument() override;

    std::unique_ptr<XmlDomElement> getDocumentElement() const override;
    std::unique_ptr<XmlDomElement> createElement(const CVString& sTagName) override;
    std::unique_ptr<XmlDomText> createTextNode(const CVString& sText) override;
    std::unique_ptr<XmlDomElement> createElementUtf8(const char* pszTagName) override;
    std::unique_ptr<XmlDomText> createTextNodeUtf8(const char* pszText) override;

    /// A new document holding a deep copy of this one's engine document (its
    /// declarations and tree), apart from any parser: a document built from a
    /// template that is parsed once. The copy shares the source's dictionary
    /// of names, so both belong to the same thread.
    std::unique_ptr<MicrosoftDomDocument> CopyDocument() const;

    /// The engine document; null when none is held.
    XmlEngineDocument* GetEngineReference() const noexcept { return m_poDocument; }

private:
    friend class MicrosoftXmlParser;

    /// Takes over `poDocument` in place of the current one (the parser sets
    /// its own document once it is made).
    void Reset(XmlEngineDocument* poDocument) noexcept;

    XmlEngineDocument* m_poDocument = nullptr;
};
