// The print ticket: the Print Schema document whose root is the framework
// element "PrintTicket", with the reads and writes of options, scored
// properties and parameters that the driver's ticket code needs, and the two
// private parameters that carry the driver's DEVMODE and job ticket.
#pragma once

#include "filterpipeline/filterutilities/printschemaxmldocument.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

/// A print ticket over a DOM that the caller loaded (see
/// `PrintSchemaXmlDocument` for the binding, the prefixes and the failure
/// convention). Feature(F) below is any framework Feature whose name is the
/// keywords prefix + F. Absence is a result: S_FALSE for the "IfExists" and
/// delete operations, HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for the queries.
///
/// The private parameters, both ParameterInit elements directly under the
/// root, named in the private keywords namespace ("vk:" once normalised):
///
///   PageDevmodeSnapshot      the last child of the root; one Value of xsi
///                            type XSD + "string" holding the Base64 (RFC
///                            4648, padded, no line breaks) of the first
///                            dmSize + dmDriverExtra bytes of the DEVMODEW.
///   JobVelkorVpifJobTicket   the first child of the root; one Value of type
///                            XSD + "string" holding "<![CDATA[\n" + the job
///                            ticket text + "\n]]>" as ordinary text.
///
/// A DEVMODE taken back out of a ticket is accepted only when its buffer
/// holds the public fields up to dmDriverExtra and dmSize + dmDriverExtra
/// bytes, and the private block found in its driver-extra area says block
/// size 5956, signature 0x564C4E31, version 1 and payload size 5900.
class QDTICKET_API PrintTicketXmlDocument : public PrintSchemaXmlDocument
{
public:
    explicit PrintTicketXmlDocument(std::shared_ptr<PrintSchemaDom> poDom);
    PrintTicketXmlDocument(const PrintTicketXmlDocument& oOther);
    PrintTicketXmlDocument& operator=(const PrintTicketXmlDocument& oOther);
    ~PrintTicketXmlDocument() override;

    /// Writes nothing.
    void DebugDumpXmlToFileInTempDirectory(CVString sName);

    // Queries.

    /// The option chosen for Feature(F): the first in document order of its
    /// Option children and the Value of its scored property keywords prefix +
    /// "OptionName". `*psName` gets the text after the first colon of that
    /// node's name, `*psPrefix` (when given) the text up to and including it;
    /// both empty for a node without a name. Throws E_FAIL for a name
    /// without a colon.
    HRESULT GetFeatureOption(const CVString& sFeature, CVString* psName,
                             CVString* psPrefix = nullptr);
    /// The option of sub-feature S of Feature(F), without the keywords
    /// prefix; not found also for an option without a name.
    HRESULT GetSubFeatureOption(const CVString& sFeature, const CVString& sSubFeature,
                                CVString* psName);
    /// The name attribute of the node the query selects, without the keywords
    /// prefix.
    HRESULT QueryNodeOption(const CVString& sQuery, CVString* psName);
    /// Whether Feature(F) exists; the node when asked for.
    HRESULT FeaturePresent(const CVString& sFeature, PrintSchemaDomNode* poNode = nullptr);
    /// The value of the scored property keywords prefix + R at any depth
    /// below Feature(F).
    HRESULT GetScoredPropertyValue(const CVString& sFeature, const CVString& sProperty,
                                   CVString* psValue);
    HRESULT GetScoredPropertyValue(const CVString& sFeature, const CVString& sProperty,
                                   int* piValue);
    HRESULT GetScoredPropertyValue(const CVString& sFeature, const CVString& sProperty,
                                   float* pfValue);
    /// Writes `iValue` in unsigned decimal into that scored property of the
    /// feature named with the keywords prefix (public) or the private one.
    HRESULT SetScoredPropertyValue(const CVString& sFeature, bool bPublicFeature,
                                   const CVString& sProperty, int iValue);

    // Builders: the elements come back in no tree unless "Append" says so.

    HRESULT CreateFeatureOptionPair(bool bPublicFeature, const CVString& sFeature,
                                    PrintSchemaDomNode* poFeature, PrintSchemaDomNode* poOption);
    HRESULT CreateFeatureOptionPair(bool bPublicFeature, const CVString& sFeature,
                                    bool bPublicOption, const CVString& sOption,
                                    PrintSchemaDomNode* poFeature, PrintSchemaDomNode* poOption);
    /// A ParameterRef and a ParameterInit named keywords prefix + N, the
    /// ParameterInit holding a Value of type XSD + T with text V.
    HRESULT CreateParamRefInitPair(const CVString& sName, const CVString& sType,
                                   const CVString& sValue, PrintSchemaDomNode* poReference,
                                   PrintSchemaDomNode* poInit);
    /// The same with type "integer" and the value in signed decimal.
    HRESULT CreateParamRefInitPair(const CVString& sName, int iValue,
                                   PrintSchemaDomNode* poReference, PrintSchemaDomNode* poInit);
    void CreateStringParameterInit(const CVString& sPrefix, const CVString& sName,
                                   const CVString& sValue, PrintSchemaDomNode* poInit);
    /// The value in unsigned decimal ("%u").
    void CreateIntegerParameterInit(const CVString& sPrefix, const CVString& sName, int iValue,
                                    PrintSchemaDomNode* poInit);
    /// The Value without an xsi type.
    void CreateUntypedParameterInitFromString(const CVString& sPrefix, const CVString& sName,
                                              const CVString& sValue, PrintSchemaDomNode* poInit);
    void AppendStringParameterInit(const CVString& sPrefix, const CVString& sName,
                                   const CVString& sValue);
    void AppendIntegerParameterInit(const CVString& sPrefix, const CVString& sName, int iValue);
    /// Appends the node to the element that framework prefix + `sPath`
    /// selects; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) with nothing appended when
    /// it selects none.
    HRESULT AppendToElement(const CVString& sPath, const PrintSchemaDomNode& oNode);

    // Parameter look-ups and removals.

    HRESULT GetParameterInitNodeIfExists(const CVString& sPrefix, const CVString& sName,
                                         PrintSchemaDomNode* poNode);
    HRESULT GetParameterInitValueNodeIfExists(const CVString& sPrefix, const CVString& sName,
                                              PrintSchemaDomNode* poNode);
    HRESULT DeleteParameterInitNodeIfExists(const CVString& sPrefix, const CVString& sName);
    /// Removes the first framework Property named framework prefix + R.
    HRESULT DeleteProperty(const CVString& sProperty);

    // The private parameters.

    /// Writes the DEVMODE snapshot in place of the first one there: S_OK, or
    /// the failure code (E_POINTER, E_FAIL when there is nothing to encode);
    /// never throws for a failure code.
    HRESULT AddOrReplacePageDevmodeSnapshotInPrintTicket(const DEVMODEW* poDevmode);
    /// The decoded bytes of the first snapshot; empty when there is none.
    void GetPageDevmodeSnapshotFromPrintTicket(ByteBuffer& oDevmode);
    /// S_OK with the DEVMODE when it passes the acceptance test; S_FALSE for
    /// no snapshot or an empty one; E_FAIL when it fails the test; the buffer
    /// is empty on any result but S_OK.
    HRESULT GetDevmodeFromPrintTicket(ByteBuffer& oDevmode);
    /// Inserts the job-ticket parameter (the UTF-8 text up to the first zero
    /// byte) as the root's first child; an earlier one stays.
    void CreateVelkorVpifParameterInit(const ByteBuffer& oJobTicket);

protected:
    /// Removes every node of the list from its parent.
    HRESULT DeleteNodeList(const PrintSchemaDomNodeList* pvNodes);
    /// Removes the ParameterInits of `pvInits` that no ParameterRef of
    /// `pvReferences` names (all of them when that list is empty; unnamed
    /// ones stay otherwise).
    HRESULT DeleteParamInitOrphans(const PrintSchemaDomNodeList* pvReferences,
                                   const PrintSchemaDomNodeList* pvInits);

private:
    /// Removes the first occurrence of the keywords prefix from the text.
    HRESULT StripKeywordNamespace(CVString* psText);
    /// A ParameterInit named P + N holding a Value with the text, of xsi
    /// type XSD + `*psType` (none when null).
    PrintSchemaDomNode CreateParameterInitElement(const CVString& sPrefix, const CVString& sName,
                                                  const CVString* psType, const CVString& sValue);
};
