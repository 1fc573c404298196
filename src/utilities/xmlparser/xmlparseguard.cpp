#include "utilities/xmlparser/xmlparseguard.h"

#include <libxml/entities.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

namespace
{

// The guards of this thread, innermost first through m_poPrevious. A parse
// reaches its guard through its handler block: libxml2 parses entity content
// in contexts of its own that share the block of the context that refers.
thread_local XmlParseGuard* t_poInnermostGuard = nullptr;

}  // namespace

XmlParseGuard::XmlParseGuard(xmlParserCtxtPtr pContext)
    : m_pContext(pContext),
      m_pSax(pContext->sax),
      m_poPrevious(t_poInnermostGuard),
      m_pfnSerror(m_pSax->serror),
      m_pfnGetEntity(m_pSax->getEntity),
      m_pfnGetParameterEntity(m_pSax->getParameterEntity),
      m_pfnEntityDecl(m_pSax->entityDecl),
      m_pfnStartElementNs(m_pSax->startElementNs),
      m_pfnStartElement(m_pSax->startElement)
{
    m_pSax->serror = &OnStructuredError;
    m_pSax->getEntity = &OnGetEntity;
    m_pSax->getParameterEntity = &OnGetParameterEntity;
    m_pSax->entityDecl = &OnEntityDecl;
    m_pSax->startElementNs = &OnStartElementNs;
    m_pSax->startElement = &OnStartElement;
    t_poInnermostGuard = this;
}

XmlParseGuard::~XmlParseGuard()
{
    m_pSax->serror = m_pfnSerror;
    m_pSax->getEntity = m_pfnGetEntity;
    m_pSax->getParameterEntity = m_pfnGetParameterEntity;
    m_pSax->entityDecl = m_pfnEntityDecl;
    m_pSax->startElementNs = m_pfnStartElementNs;
    m_pSax->startElement = m_pfnStartElement;
    t_poInnermostGuard = m_poPrevious;
}

XmlParseGuard* XmlParseGuard::FindGuard(void* pvContext)
{
    const auto* pContext = static_cast<const xmlParserCtxt*>(pvContext);
    for (XmlParseGuard* po = t_poInnermostGuard; po != nullptr; po = po->m_poPrevious)
    {
        if (pContext == po->m_pContext || (pContext != nullptr && pContext->sax == po->m_pSax))
            return po;
    }
    return nullptr;  // not reached: the handlers are installed only while a guard lives
}

void XmlParseGuard::Stop(void* pvContext, StopEnum eStop)
{
    if (m_eStop == STOP_NONE)
        m_eStop = eStop;
    // Only the guarded context is halted. A context of entity content that
    // were halted too would answer its caller "stopped" instead of its own
    // error, and libxml2 would then parse that entity again at each of its
    // references, which an expansion bomb turns into a run without end.
    // Where the guard itself stops such a context, it only silences it: the
    // context ends on its own, with its own error, and what it built is
    // dropped with the halted parse.
    xmlStopParser(m_pContext);
    auto* const pContext = static_cast<xmlParserCtxtPtr>(pvContext);
    if (pContext != nullptr && pContext != m_pContext && eStop != STOP_FATAL_ERROR)
        pContext->disableSAX = 1;
}

bool XmlParseGuard::CountExpansion(void* pvContext, xmlEntityPtr pEntity)
{
    const bool bJustDeclared = !m_sJustDeclared.empty() && pEntity != nullptr &&
                               pEntity->name != nullptr &&
                               m_sJustDeclared == reinterpret_cast<const char*>(pEntity->name);
    m_sJustDeclared.clear();
    if (pEntity == nullptr || pEntity->etype == XML_INTERNAL_PREDEFINED_ENTITY || bJustDeclared)
        return true;
    ++m_nExpansions;
    if (pEntity->length > 0)
        m_cbExpanded += static_cast<unsigned long>(pEntity->length);
    // libxml2 counts the copies of entity content that it has parsed once;
    // the context of an entity's content counts its own.
    const auto* const pContext = static_cast<const xmlParserCtxt*>(pvContext);
    unsigned long cbCopied = m_pContext->sizeentcopy;
    if (pContext != nullptr && pContext != m_pContext)
        cbCopied += pContext->sizeentcopy;
    if (m_nExpansions > kXmlMaxEntityExpansions)
    {
        Stop(pvContext, STOP_TOO_MANY_EXPANSIONS);
        return false;
    }
    if (m_cbExpanded > kXmlMaxExpandedBytes || cbCopied > kXmlMaxExpandedBytes - m_cbExpanded)
    {
        Stop(pvContext, STOP_TOO_MUCH_EXPANDED);
        return false;
    }
    return true;
}

void XmlParseGuard::OnStructuredError(void* pvContext, xmlErrorPtr pError)
{
    XmlParseGuard* const po = FindGuard(pvContext);
    if (po == nullptr)
        return;
    if (po->m_pfnSerror != nullptr)
        po->m_pfnSerror(pvContext, pError);
    // libxml2 goes on after a fatal error to report more of them; on some
    // documents (parameter entities that nest) that recovery does not end.
    if (pError != nullptr && pError->level == XML_ERR_FATAL)
        po->Stop(pvContext, STOP_FATAL_ERROR);
}

xmlEntityPtr XmlParseGuard::OnGetEntity(void* pvContext, const xmlChar* pszName)
{
    XmlParseGuard* const po = FindGuard(pvContext);
    if (po == nullptr || po->m_pfnGetEntity == nullptr || po->WasStopped())
        return nullptr;
    xmlEntityPtr pEntity = po->m_pfnGetEntity(pvContext, pszName);
    return po->CountExpansion(pvContext, pEntity) ? pEntity : nullptr;
}

xmlEntityPtr XmlParseGuard::OnGetParameterEntity(void* pvContext, const xmlChar* pszName)
{
    XmlParseGuard* const po = FindGuard(pvContext);
    if (po == nullptr || po->m_pfnGetParameterEntity == nullptr || po->WasStopped())
        return nullptr;
    xmlEntityPtr pEntity = po->m_pfnGetParameterEntity(pvContext, pszName);
    return po->CountExpansion(pvContext, pEntity) ? pEntity : nullptr;
}

void XmlParseGuard::OnEntityDecl(void* pvContext, const xmlChar* pszName, int iType,
                                 const xmlChar* pszPublicId, const xmlChar* pszSystemId,
                                 xmlChar* pszContent)
{
    XmlParseGuard* const po = FindGuard(pvContext);
    if (po == nullptr)
        return;
    const auto* const pContext = static_cast<const xmlParserCtxt*>(pvContext);
    const bool bParameter =
        iType == XML_INTERNAL_PARAMETER_ENTITY || iType == XML_EXTERNAL_PARAMETER_ENTITY;
    // Parameter entities of the internal subset are what entity recursion and
    // expansion attacks are built from; no document of the system needs them.
    // Those of an external DTD (read only when validating) stay allowed.
    if (bParameter && pContext != nullptr && pContext->inSubset == 1)
    {
        po->Stop(pvContext, STOP_INTERNAL_PARAMETER_ENTITY);
        return;
    }
    if (po->m_pfnEntityDecl != nullptr)
        po->m_pfnEntityDecl(pvContext, pszName, iType, pszPublicId, pszSystemId, pszContent);
    // libxml2 looks the new entity up once more to keep its literal; that
    // look-up resolves no reference.
    po->m_sJustDeclared = pszName != nullptr ? reinterpret_cast<const char*>(pszName) : "";
}

void XmlParseGuard::OnStartElementNs(void* pvContext, const xmlChar* pszLocalName,
                                     const xmlChar* pszPrefix, const xmlChar* pszUri,
                                     int nNamespaces, const xmlChar** ppszNamespaces,
                                     int nAttributes, int nDefaulted,
                                     const xmlChar** ppszAttributes)
{
    // Elements of entity content may still arrive after a stop; they are
    // passed on, as their ends will be.
    XmlParseGuard* const po = FindGuard(pvContext);
    if (po == nullptr)
        return;
    // The element's depth: its ancestors in this context, and in the guarded
    // one when this is the context of an entity's content.
    const auto* const pContext = static_cast<const xmlParserCtxt*>(pvContext);
    long lDepth = 1 + (pContext != nullptr ? pContext->nameNr : 0);
    if (pContext != po->m_pContext)
        lDepth += po->m_pContext->nameNr;
    if (lDepth > kXmlMaxElementDepth)
    {
        po->Stop(pvContext, STOP_TOO_DEEP);
        return;
    }
    if (po->m_pfnStartElementNs != nullptr)
        po->m_pfnStartElementNs(pvContext, pszLocalName, pszPrefix, pszUri, nNamespaces,
                                ppszNamespaces, nAttributes, nDefaulted, ppszAttributes);
}

void XmlParseGuard::OnStartElement(void* pvContext, const xmlChar* pszName,
                                   const xmlChar** ppszAttributes)
{
    XmlParseGuard* const po = FindGuard(pvContext);
    if (po == nullptr)
        return;
    const auto* const pContext = static_cast<const xmlParserCtxt*>(pvContext);
    long lDepth = 1 + (pContext != nullptr ? pContext->nameNr : 0);
    if (pContext != po->m_pContext)
        lDepth += po->m_pContext->nameNr;
    if (lDepth > kXmlMaxElementDepth)
    {
        po->Stop(pvContext, STOP_TOO_DEEP);
        return;
    }
    if (po->m_pfnStartElement != nullptr)
        po->m_pfnStartElement(pvContext, pszName, ppszAttributes);
}
