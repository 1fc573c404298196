// XmlLiteConstraintParser: reads a constraint file by path with libxml2's
// forward-only reader, without building a tree, and turns each relationship
// into a definition.
#pragma once

#include "constraintengine/conditionbuilder.h"
#include "constraintengine/xmlconstraintformat.h"
#include "constraintengine/xmlconstraintservices.h"
#include "constraintengine/xmlrelationship.h"
#include "platform/exports.h"
#include "platform/files/file.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct _xmlTextReader;

/// Whether the document declares a document type (read up to its first
/// element only). A document that does not load up to there counts as one,
/// so that it is refused too.
QDENGINE_API bool HasDocumentTypeDeclaration(const unsigned char* pbBytes, std::size_t cbBytes);

/// Reads the file (a Windows-form path, opened through the platform's file
/// service) and hands its definitions to the services' integrator: a read
/// that breaks off (logged with the path and the line) hands over those made
/// before the break. False for a blank path, a file that cannot be opened,
/// and a file that breaks off before its first definition.
/// `ExceptionXMLConstraintVersionMismatch` passes.
QDENGINE_API bool ImportXmlConstraintsFromFile(const XmlConstraintServices& oServices,
                                               const CVString& sPath);

/// One parser per import: `Open`, then `ParseAndAddConstraints` once. The
/// reader never touches the network, never loads a DTD or substitutes
/// entities, and refuses a document type declaration; libxml2's messages go
/// to the log with the file and line. One thread at a time.
class QDENGINE_API XmlLiteConstraintParser
{
public:
    explicit XmlLiteConstraintParser(const XmlConstraintServices& oServices);
    ~XmlLiteConstraintParser();
    XmlLiteConstraintParser(const XmlLiteConstraintParser&) = delete;
    XmlLiteConstraintParser& operator=(const XmlLiteConstraintParser&) = delete;

    bool Open(const CVString& sPath);
    /// Reads and commits the definitions made, also those before a break:
    /// true for a clean read or one that made a definition before its break.
    bool ParseAndAddConstraints();
    /// Reads without committing: true for a clean read; a read that breaks
    /// off keeps the definitions made before the break.
    bool Read();
    const XmlConstraintImport& GetImport() const { return m_oImport; }

private:
    enum class ContainerEnum
    {
        None,
        Value,
        Context,
        LowerBound,
        UpperBound,
        UiState,
    };

    /// The next node; false at the end of input. A failed read raises.
    bool Next();
    int NodeType() const { return m_iNodeType; }
    CVString LocalName() const;
    CVString Value() const;
    std::int64_t Line() const;
    /// Calls fnVisit (local name, value) for each attribute of the current
    /// element; false when it has none.
    template <class TFunction>
    bool ForEachAttribute(TFunction fnVisit);
    /// Remembers what broke and where, and raises.
    [[noreturn]] void Fail(const char* pszWhat);
    /// The log line of a read that broke off: where, what, and how many
    /// definitions were kept.
    void LogFailure() const;

    void ReadRootAttributes();
    void ReadRelationship(XmlRelationship& oRelationship);
    void PopulateConditionBuilder(ConditionBuilder& oBuilder, XmlRelationship& oRelationship);
    // The steps of PopulateConditionBuilder over what the condition's
    // reading has seen so far.
    struct ConditionState;
    void ReadConditionElement(const CVString& sName, ConditionBuilder& oBuilder,
                              XmlRelationship& oRelationship, ConditionState& o);
    void ReadAttributeElement(ConditionBuilder& oBuilder, XmlRelationship& oRelationship,
                              ConditionState& o);
    void ReadOperationElement(ConditionBuilder& oBuilder, ConditionState& o);
    void ReadValueElement(ConditionState& o);
    void ReadConditionText(ConditionBuilder& oBuilder, ConditionState& o);
    void ReadConditionText(const CVString& sText, ConditionBuilder& oBuilder, ConditionState& o);
    /// The end of an element inside the condition: a value or context
    /// without text, a bound closed.
    void EndConditionElement(const CVString& sName, ConditionBuilder& oBuilder, ConditionState& o);
    void ReadMediaBound(const CVString& sText, int iBound, ConditionBuilder& oBuilder,
                        ConditionState& o);
    void ReadConstraintOptions(ConstraintMkIIOptions& oOptions);
    void Close();
    static int ReadCallback(void* pvContext, char* pchBuffer, int cbBuffer);
    /// The count of the bytes up to and with the '>' of the first
    /// relationship end tag that these bytes complete, npos for none.
    std::size_t FindEndOfRelationship(const char* pch, std::size_t cb);
    static void OnError(void* pvContext, struct _xmlError* pError);

    XmlConstraintServices m_oServices;
    bool m_fThrowParseExceptions = true;  ///< read as the document reader does; not consulted
    CVString m_sId;
    CVString m_sPath;
    CVString m_sVersion;
    CVString m_sType;
    platform::File m_oFile;
    /// The file is read a block at a time and handed to libxml2 in pieces.
    static constexpr std::size_t kReadBlockSize = 64 * 1024;
    std::vector<char> m_vchBlock;
    std::size_t m_cbBlock = 0;     ///< bytes of the block read from the file
    std::size_t m_uBlockNext = 0;  ///< the first of them not yet handed on
    /// How much of a relationship's end tag the bytes handed on last end
    /// with: 0 none, up to the length of "</inter-attribute-relationship",
    /// which stays while white space before the '>' follows.
    std::size_t m_uEndTagMatched = 0;
    _xmlTextReader* m_poReader = nullptr;
    XmlConstraintImport m_oImport;
    int m_iNodeType = 0;
    bool m_fEndOfEmptyElement = false;  ///< the current node closes the empty element before it
    CVString m_sEmptyElementName;
    CVString m_sFailure;  ///< what broke the read; empty before a break
    std::int64_t m_iFailureLine = 0;
};
