// The bounds of every parse of outside input through libxml2: the first fatal
// error ends the parse, a document whose internal subset declares parameter
// entities is refused, and element depth, entity expansions and the bytes
// they add stay under the limits below. Every caller of libxml2's parsers in
// the system (the XML parser's documents, the Print Schema documents) parses
// under one of these guards.
#pragma once

#include "platform/exports.h"

#include <libxml/parser.h>

#include <cstddef>
#include <string>

/// Deepest nesting of elements a document may have (the document element is
/// depth 1). The system's documents (tickets, capabilities, policy and
/// constraint files, device answers) stay below 30.
inline constexpr int kXmlMaxElementDepth = 256;
/// References to declared entities (general and parameter ones; the five
/// predefined entities and character references do not count) that one parse
/// may resolve. The system's documents use a handful.
inline constexpr unsigned long kXmlMaxEntityExpansions = 10000;
/// Bytes that entity expansion may add to one parse: the replacement texts of
/// all references together, whether parsed once or copied. Far above any
/// document of the system, far below what a process can hold.
inline constexpr unsigned long kXmlMaxExpandedBytes = 10000000;

/// Guards one parse on one libxml2 parser context: installs its handlers
/// around those already set in the context's SAX handler block (which must
/// be the context's own), and restores them when destroyed. The handlers
/// stop the parser (`xmlStopParser`) at the first fatal error, at a
/// declaration of a parameter entity in the internal subset, and when a
/// limit above is passed; the parts of entity content that libxml2 parses in
/// contexts of their own share the block and are stopped with the whole
/// parse. Whatever the parse left behind, a stopped parse has failed.
/// Requires: the guard lives on the parsing thread for the length of the
/// parse, and guards on one thread are destroyed in the reverse order of
/// their making. Throws nothing.
class QDSUPPORT_API XmlParseGuard final
{
public:
    /// Why the parse was stopped.
    enum StopEnum
    {
        STOP_NONE = 0,                       ///< not stopped
        STOP_FATAL_ERROR = 1,                ///< libxml2 reported a fatal error
        STOP_INTERNAL_PARAMETER_ENTITY = 2,  ///< the internal subset declares one
        STOP_TOO_DEEP = 3,                   ///< deeper than `kXmlMaxElementDepth`
        STOP_TOO_MANY_EXPANSIONS = 4,        ///< more than `kXmlMaxEntityExpansions`
        STOP_TOO_MUCH_EXPANDED = 5,          ///< more than `kXmlMaxExpandedBytes`
    };

    explicit XmlParseGuard(xmlParserCtxtPtr pContext);
    XmlParseGuard(const XmlParseGuard&) = delete;
    XmlParseGuard& operator=(const XmlParseGuard&) = delete;
    ~XmlParseGuard();

    /// The first reason the parse was stopped for, or `STOP_NONE`.
    StopEnum GetStop() const { return m_eStop; }
    bool WasStopped() const { return m_eStop != STOP_NONE; }

private:
    static XmlParseGuard* FindGuard(void* pvContext);
    static void OnStructuredError(void* pvContext, xmlErrorPtr pError);
    static xmlEntityPtr OnGetEntity(void* pvContext, const xmlChar* pszName);
    static xmlEntityPtr OnGetParameterEntity(void* pvContext, const xmlChar* pszName);
    static void OnEntityDecl(void* pvContext, const xmlChar* pszName, int iType,
                             const xmlChar* pszPublicId, const xmlChar* pszSystemId,
                             xmlChar* pszContent);
    static void OnStartElementNs(void* pvContext, const xmlChar* pszLocalName,
                                 const xmlChar* pszPrefix, const xmlChar* pszUri, int nNamespaces,
                                 const xmlChar** ppszNamespaces, int nAttributes, int nDefaulted,
                                 const xmlChar** ppszAttributes);
    static void OnStartElement(void* pvContext, const xmlChar* pszName,
                               const xmlChar** ppszAttributes);

    /// Stops the context that reported, and the guarded one.
    void Stop(void* pvContext, StopEnum eStop);
    /// Counts one resolved reference; false (and the parse stopped) past a limit.
    bool CountExpansion(void* pvContext, xmlEntityPtr pEntity);

    xmlParserCtxtPtr m_pContext;  ///< the guarded context (not owned)
    xmlSAXHandlerPtr m_pSax;      ///< its handler block, shared by its entity contexts
    XmlParseGuard* m_poPrevious;  ///< the thread's guard before this one
    StopEnum m_eStop = STOP_NONE;
    unsigned long m_nExpansions = 0;  ///< references resolved
    unsigned long m_cbExpanded = 0;   ///< replacement text of the references, in bytes
    std::string m_sJustDeclared;      ///< the entity declared last, until the next look-up
    // The handlers this guard wraps.
    xmlStructuredErrorFunc m_pfnSerror;
    getEntitySAXFunc m_pfnGetEntity;
    getParameterEntitySAXFunc m_pfnGetParameterEntity;
    entityDeclSAXFunc m_pfnEntityDecl;
    startElementNsSAX2Func m_pfnStartElementNs;
    startElementSAXFunc m_pfnStartElement;
};
