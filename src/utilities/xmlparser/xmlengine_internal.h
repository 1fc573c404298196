// The calls into libxml2 that the DOM binding and the parser share: loading a
// document under the system's rules for outside resources, dropping white-space
// text, serialising, and the DOM's names and values of libxml2 nodes.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace xmlengine
{

/// What a load may read besides the bytes it is given, and what it met.
/// External entities and DTDs are read only when `bValidate` is set, and then
/// only regular local files at or below `sAllowedFolder` (resolved, symbolic
/// links followed); nothing is ever fetched over the network and catalogs are
/// not consulted. An empty `sAllowedFolder` allows no file at all.
struct LoadPolicy
{
    bool bValidate = false;
    std::string sAllowedFolder;  ///< canonical absolute folder without a final '/'
    // Filled in by the load:
    bool bRefusedLoad = false;    ///< an external entity or DTD was asked for and not read
    bool bValidityError = false;  ///< the document broke its DTD
    bool bNoDtd = false;          ///< validation was asked for and the document has no DTD
    /// A namespace error was reported, also in the content of an entity,
    /// which libxml2 reads in a context of its own and does not count
    /// against the document's namespace well-formedness.
    bool bNamespaceError = false;
};

/// The libxml2 options of every load: no network, entities substituted (so
/// that their text reaches the tree as text; libxml2's limits on expansion
/// stay on, XML_PARSE_HUGE is never set), default attributes of the DTD
/// added; with validation also the external subset loaded and the document
/// validated.
int GetParseOptions(bool bValidate);

/// Parses `cbData` bytes as one document. `pszBaseUrl` (may be null) is the URL
/// that relative references resolve against. Returns the new document, owned
/// by the caller, or null when the bytes are not a well-formed and
/// namespace-well-formed document (the content of its entities included: the
/// declarations in it stand in the document once it is written), when
/// validation was asked for and the
/// document is not valid, or when validation needed an outside resource that
/// the policy refused. A document without any DTD counts as valid, as the
/// validating DOM engines of Windows answer. White-space-only text nodes are
/// already dropped from the result, except inside an element whose nearest
/// xml:space attribute says "preserve". Reports nothing on any output stream.
/// Throws `std::bad_alloc` when libxml2 cannot make its parser context.
xmlDocPtr LoadDocument(const unsigned char* pbData, int cbData, LoadPolicy& oPolicy,
                       const char* pszBaseUrl);

/// Called with the parser context of a load after its options are set and
/// before the parse, to put handlers of its own into the context's handler
/// block (which the load's guard then wraps).
using PrepareParseFunc = void (*)(xmlParserCtxtPtr pContext, void* pvData);

/// The parse of `LoadDocument` without validation, with the document's
/// content left to the handlers that `pfnPrepare` installs: the same options,
/// entity loader, guard and error policy. True when the bytes are a
/// well-formed and namespace-well-formed document that the guard did not
/// stop. libxml2's own document (its declarations only, when the handlers
/// build no tree) is freed. Throws `std::bad_alloc` when libxml2 cannot make
/// its parser context.
bool ParseDocumentEvents(const unsigned char* pbData, int cbData, PrepareParseFunc pfnPrepare,
                         void* pvData);

/// "file://" and the percent-escaped absolute path: the base URL of a document
/// whose system id is the file at `sAbsolutePath`.
std::string FileUrlFromPath(std::string_view sAbsolutePath);

/// Finds the local file that `pszUrl` names for `oPolicy`: a "file:" URL or a
/// path, relative ones taken against the allowed folder, backslashes read as
/// folder separators. True, with the canonical path in `sPath`, only for a
/// regular file at or below the allowed folder.
bool FindAllowedFile(const char* pszUrl, const LoadPolicy& oPolicy, std::string& sPath);

/// Bytes that libxml2 allocated, freed with xmlFree.
struct XmlFreeDeleter
{
    void operator()(xmlChar* pb) const noexcept { xmlFree(pb); }
};
using XmlBytes = std::unique_ptr<xmlChar, XmlFreeDeleter>;

/// Serialises the document as UTF-8 with its declaration: plain, or indented
/// with the declaration marked standalone. Answers false when libxml2 fails;
/// a document without any node answers true with no bytes.
bool SerializeDocument(xmlDocPtr pDoc, bool bIndented, XmlBytes& pbOut, std::size_t& cbOut);

/// The length of a serialisation without its final line break: a closing
/// CR LF or LF CR (2 bytes) or libxml2's closing LF (1 byte) is left out.
std::size_t LengthWithoutFinalLineBreak(const unsigned char* pbData, std::size_t cbData);

/// The DOM name of a node: the qualified name (prefix, colon, local name) of an
/// element or attribute, the target of a processing instruction, the name of
/// an entity reference or document type, "#text", "#cdata-section",
/// "#comment", "#document" or "#document-fragment". `sScratch` holds the text
/// when it has to be built.
std::string_view GetNodeName(xmlNodePtr pNode, std::string& sScratch);

/// The name of a namespace declaration as an attribute: "xmlns" or "xmlns:p".
std::string_view GetNamespaceDeclarationName(xmlNsPtr pNamespace, std::string& sScratch);

/// Whether the node's qualified name is `sName`, without building the name.
bool HasQualifiedName(xmlNodePtr pNode, std::string_view sName);

/// The DOM value of a node: the text of a text, CDATA, comment or processing
/// instruction node, the value of an attribute; empty for the others (element,
/// document, document type, entity reference).
std::string_view GetNodeValue(xmlNodePtr pNode, std::string& sScratch);

}  // namespace xmlengine

namespace xmlengine
{

/// Whether the DOM shows children of this node: elements, attributes,
/// documents and fragments have them; for the others (text, comments,
/// declarations of a DTD) there are none to walk.
bool ShowsChildren(xmlNodePtr pNode);

/// The first child element of `pParent` named `sName`; null when none.
xmlNodePtr FindChildElement(xmlNodePtr pParent, std::string_view sName);

/// The depth-first search of the DOM's recursive find below `pParent`: child
/// elements in document order; a matching element is the result when
/// `iRemaining` is 0, else it is counted off and its subtree is passed over;
/// the subtree of any other element with children is searched with the same
/// counter. Null when the elements run out. Needs no stack of its own.
xmlNodePtr FindElementRecursive(xmlNodePtr pParent, std::string_view sName, int& iRemaining);

/// The text of an element as `XmlDomNode::GetElementTextUtf8` gives it: its
/// text and CDATA children joined, a single one handed out as it stands;
/// false with `sText` empty when it holds none or `pNode` is no element.
bool GetElementText(xmlNodePtr pNode, std::string_view& sText, std::string& sScratch);

/// The child elements of `pParent` named `*psName` (all of them for null).
long CountChildElements(xmlNodePtr pParent, const std::string_view* psName);

/// The elements below `pParent` named `*psName` (all of them for null).
long CountElementsRecursive(xmlNodePtr pParent, const std::string_view* psName);

}  // namespace xmlengine
