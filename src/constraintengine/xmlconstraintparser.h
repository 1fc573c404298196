// XmlConstraintParser: reads a constraint document held in memory through
// the system's DOM and turns each relationship into a definition.
#pragma once

#include "constraintengine/conditionbuilder.h"
#include "constraintengine/xmlconstraintformat.h"
#include "constraintengine/xmlconstraintservices.h"
#include "constraintengine/xmlrelationship.h"
#include "platform/exports.h"

class ByteBuffer;
class XmlDomNode;

/// Reads the document and hands its definitions to the services'
/// integrator; a read that breaks off (logged as "buffer" with the
/// relationship's number) hands over those made before the break. False
/// when no definition was handed over: an empty buffer, a document that does
/// not load, one with a document type declaration, one that breaks off
/// before its first definition. `ExceptionXMLConstraintVersionMismatch`
/// passes.
QDENGINE_API bool ImportXmlConstraintsFromBuffer(const XmlConstraintServices& oServices,
                                                 const ByteBuffer& oDocument);

/// One parser per import. The registry switch
/// HKLM "Software\Velkor" "XmlConstraintDontThrowParseException", read
/// without creating the key, lets a context that does not convert be
/// skipped instead of failing the import. One thread at a time.
class QDENGINE_API XmlConstraintParser
{
public:
    explicit XmlConstraintParser(const XmlConstraintServices& oServices);
    /// Reads and commits the definitions made, also those before a break:
    /// true when it handed at least one to the integrator.
    bool ParseAndAddConstraints(const ByteBuffer& oDocument);
    /// Reads without committing: true for a clean read; a read that breaks
    /// off keeps the definitions made before the break.
    bool Read(const ByteBuffer& oDocument);
    /// The definitions of the last read, before they were handed over.
    const XmlConstraintImport& GetImport() const { return m_oImport; }

private:
    void WalkDomTreeAndAddConstraints(const XmlDomNode& oRoot);
    void CreateConstraintFromInterAttributeRelationshipNode(const XmlDomNode& oNode,
                                                            XmlRelationship& oRelationship);
    void PopulateConditionBuilder(const XmlDomNode& oNode, ConditionBuilder& oBuilder,
                                  XmlRelationship& oRelationship);
    void ReadContexts(const XmlDomNode& oAttribute, ConditionBuilder& oBuilder, bool fRight);
    void ReadOperationData(const XmlDomNode& oOperation, ConditionBuilder& oBuilder,
                           XmlRelationship& oRelationship);
    void ReadStateOperationData(const XmlDomNode& oOperation, const CVString& sTest,
                                ConditionBuilder& oBuilder);
    void ReadValueData(const XmlDomNode& oValue, ConditionBuilder& oBuilder);
    void ReadConditionOptions(const XmlDomNode& oNode, ConditionBuilder& oBuilder);
    void ReadConstraintOptions(const XmlDomNode& oNode, ConstraintMkIIOptions& oOptions);

    XmlConstraintServices m_oServices;
    bool m_fThrowParseExceptions = true;
    XmlConstraintImport m_oImport;
    std::int64_t m_iRelationship = 0;  ///< number of the relationship being read, from 1
};
