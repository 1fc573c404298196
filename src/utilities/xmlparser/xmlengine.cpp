// libxml2 under the system's rules: restricted loading of outside resources,
// the white-space rule of the DOM, serialisation and the DOM's node names.
#include "platform/core/text.h"
#include "platform/paths/windowspath.h"
#include "utilities/xmlparser/elementtext_internal.h"
#include "utilities/xmlparser/xmlengine_internal.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace xmlengine
{
namespace
{

// The policy of the load running on this thread. The entity loader of libxml2
// is one for the whole process; it applies a policy only to the parser
// context that carries this very policy, and leaves every other use of
// libxml2 in the process to the loader that was installed before.
thread_local LoadPolicy* t_poActivePolicy = nullptr;

xmlExternalEntityLoader g_pfnPreviousLoader = nullptr;

xmlParserInputPtr RestrictedEntityLoader(const char* pszUrl, const char* pszId,
                                         xmlParserCtxtPtr pContext)
{
    LoadPolicy* const poPolicy = t_poActivePolicy;
    if (poPolicy == nullptr || (pContext != nullptr && pContext->_private != poPolicy))
        return g_pfnPreviousLoader(pszUrl, pszId, pContext);

    std::string sPath;
    if (poPolicy->bValidate && pContext != nullptr && pszUrl != nullptr &&
        FindAllowedFile(pszUrl, *poPolicy, sPath))
    {
        xmlParserInputPtr pInput = xmlNewInputFromFile(pContext, sPath.c_str());
        if (pInput != nullptr)
            return pInput;
    }
    poPolicy->bRefusedLoad = true;
    return nullptr;
}

void InstallEntityLoader()
{
    static const bool s_bInstalled = []
    {
        xmlInitParser();
        g_pfnPreviousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&RestrictedEntityLoader);
        return true;
    }();
    (void)s_bInstalled;
}

// Structured errors of a load: none is printed; validity and namespace
// errors are noted.
void RecordError(void* pvContext, xmlErrorPtr pError)
{
    auto* const pContext = static_cast<xmlParserCtxtPtr>(pvContext);
    if (pError == nullptr || pContext == nullptr || pContext->_private != t_poActivePolicy ||
        t_poActivePolicy == nullptr)
        return;
    if (pError->code == XML_DTD_NO_DTD)
        t_poActivePolicy->bNoDtd = true;
    else if (pError->domain == XML_FROM_VALID && pError->level >= XML_ERR_ERROR)
        t_poActivePolicy->bValidityError = true;
    else if (pError->domain == XML_FROM_NAMESPACE && pError->level >= XML_ERR_ERROR)
        t_poActivePolicy->bNamespaceError = true;
}

void IgnoreGenericError(void*, const char*, ...) {}

// Makes a policy the active one of this thread, and silences libxml2's
// per-thread generic error output, for the length of one load.
class ActiveLoad final
{
public:
    explicit ActiveLoad(LoadPolicy& oPolicy)
        : m_poPreviousPolicy(t_poActivePolicy),
          m_pfnPreviousGeneric(xmlGenericError),
          m_pvPreviousGenericContext(xmlGenericErrorContext)
    {
        t_poActivePolicy = &oPolicy;
        xmlSetGenericErrorFunc(nullptr, &IgnoreGenericError);
    }
    ActiveLoad(const ActiveLoad&) = delete;
    ActiveLoad& operator=(const ActiveLoad&) = delete;
    ~ActiveLoad()
    {
        xmlSetGenericErrorFunc(m_pvPreviousGenericContext, m_pfnPreviousGeneric);
        t_poActivePolicy = m_poPreviousPolicy;
    }

private:
    LoadPolicy* m_poPreviousPolicy;
    xmlGenericErrorFunc m_pfnPreviousGeneric;
    void* m_pvPreviousGenericContext;
};

struct ParserContextDeleter
{
    void operator()(xmlParserCtxtPtr pContext) const noexcept
    {
        if (pContext->myDoc != nullptr)
            xmlFreeDoc(pContext->myDoc);
        pContext->myDoc = nullptr;
        xmlFreeParserCtxt(pContext);
    }
};

bool IsXmlWhiteSpace(xmlChar ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

bool IsWhiteSpaceOnly(const xmlChar* pszText)
{
    if (pszText == nullptr)
        return true;
    for (; *pszText != 0; ++pszText)
    {
        if (!IsXmlWhiteSpace(*pszText))
            return false;
    }
    return true;
}

// -1 when the element has no xml:space attribute, else whether it says "preserve".
int GetSpacePreserve(xmlNodePtr pElement)
{
    for (xmlAttrPtr pAttribute = pElement->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        if (pAttribute->ns == nullptr || pAttribute->ns->prefix == nullptr ||
            !xmlStrEqual(pAttribute->ns->prefix, BAD_CAST "xml") ||
            !xmlStrEqual(pAttribute->name, BAD_CAST "space"))
            continue;
        const xmlChar* pszValue =
            (pAttribute->children != nullptr && pAttribute->children->next == nullptr)
                ? pAttribute->children->content
                : nullptr;
        return (pszValue != nullptr && xmlStrEqual(pszValue, BAD_CAST "preserve")) ? 1 : 0;
    }
    return -1;
}

bool IsUriScheme(std::string_view sUrl)
{
    const std::size_t iColon = sUrl.find(':');
    if (iColon == std::string_view::npos || iColon == 0)
        return false;
    for (std::size_t i = 0; i < iColon; ++i)
    {
        const char ch = sUrl[i];
        const bool bAlpha = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (!bAlpha &&
            (i == 0 || !((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.')))
            return false;
    }
    return true;
}

std::string Unescape(std::string_view sText)
{
    char* pszUnescaped =
        xmlURIUnescapeString(sText.data(), static_cast<int>(sText.size()), nullptr);
    if (pszUnescaped == nullptr)
        throw std::bad_alloc();
    std::string sResult(pszUnescaped);
    xmlFree(pszUnescaped);
    return sResult;
}

// A system literal as a URI reference. Documents written on Windows name their
// DTD and entities by paths (sub\rules.dtd, my rules.dtd, C:\data\rules.dtd),
// which are no URI references and which libxml2 cannot
// resolve; such a literal is read as the path it is: backslashes become
// slashes and what a URI may not hold is percent-escaped. Null when the
// literal is already a URI reference (use it as it is).
const xmlChar* AsUriReference(const xmlChar* pszSystemId, std::string& sScratch)
{
    if (pszSystemId == nullptr)
        return nullptr;
    if (xmlURIPtr pUri = xmlParseURI(reinterpret_cast<const char*>(pszSystemId)))
    {
        xmlFreeURI(pUri);
        return nullptr;
    }
    std::string sPath(reinterpret_cast<const char*>(pszSystemId));
    for (char& ch : sPath)
    {
        if (ch == '\\')
            ch = '/';
    }
    xmlChar* pszEscaped = xmlURIEscapeStr(BAD_CAST sPath.c_str(), BAD_CAST ":/");
    if (pszEscaped == nullptr)
        return nullptr;
    sScratch.assign(reinterpret_cast<const char*>(pszEscaped));
    xmlFree(pszEscaped);
    return BAD_CAST sScratch.c_str();
}

// The external subset and external parameter entities are resolved here.
xmlParserInputPtr ResolveEntityAsPath(void* pvContext, const xmlChar* pszPublicId,
                                      const xmlChar* pszSystemId)
{
    std::string sScratch;
    const xmlChar* pszReference = AsUriReference(pszSystemId, sScratch);
    return xmlSAX2ResolveEntity(pvContext, pszPublicId,
                                pszReference != nullptr ? pszReference : pszSystemId);
}

// Entity declarations keep their literal (it is written out again); an
// external one whose literal libxml2 could not resolve gets its URI here.
void DeclareEntity(void* pvContext, const xmlChar* pszName, int iType, const xmlChar* pszPublicId,
                   const xmlChar* pszSystemId, xmlChar* pszContent)
{
    xmlSAX2EntityDecl(pvContext, pszName, iType, pszPublicId, pszSystemId, pszContent);
    auto* const pContext = static_cast<xmlParserCtxtPtr>(pvContext);
    if (pszSystemId == nullptr || pContext->myDoc == nullptr)
        return;
    xmlEntityPtr pEntity =
        (iType == XML_INTERNAL_PARAMETER_ENTITY || iType == XML_EXTERNAL_PARAMETER_ENTITY)
            ? xmlGetParameterEntity(pContext->myDoc, pszName)
            : xmlGetDocEntity(pContext->myDoc, pszName);
    if (pEntity == nullptr || pEntity->URI != nullptr || pEntity->SystemID == nullptr ||
        !xmlStrEqual(pEntity->SystemID, pszSystemId))
        return;
    std::string sScratch;
    const xmlChar* pszReference = AsUriReference(pszSystemId, sScratch);
    if (pszReference == nullptr)
        return;
    const char* pszBase = pContext->input != nullptr ? pContext->input->filename : nullptr;
    if (pszBase == nullptr)
        pszBase = pContext->directory;
    pEntity->URI = xmlBuildURI(pszReference, BAD_CAST pszBase);
}

/// Whether the names of every element, attribute and processing instruction
/// of the parsed document `pDoc` are ones the writer can write and the loader
/// read back: a local name and a prefix (when any) that are not empty and
/// hold no colon (the parser has checked their characters as those of a
/// name). libxml2 does not hold the names that a DTD's defaults or an
/// entity's text bring in to the namespace rules it holds the document's own
/// to. The same walk removes every text node that holds nothing but spaces,
/// tabs, carriage returns and line feeds, except inside an element whose
/// nearest xml:space attribute (itself or an ancestor) says "preserve", so
/// that a large tree is descended once; when a name is refused the document
/// is left part-dropped, for the caller to free.
bool KeepsOnlyWritableNamesDroppingWhiteSpace(xmlDocPtr pDoc)
{
    const auto IsNcName = [](const xmlChar* psz)
    { return psz != nullptr && *psz != 0 && xmlStrchr(psz, ':') == nullptr; };
    const auto IsWritable = [&IsNcName](xmlNodePtr pNode)
    {
        return IsNcName(pNode->name) && (pNode->ns == nullptr || pNode->ns->prefix == nullptr ||
                                         IsNcName(pNode->ns->prefix));
    };
    // Depth-first without recursion: a tree built through the DOM may be
    // deeper than the stack allows. vbPreserve holds the xml:space state of
    // pParent and each of its ancestors.
    const auto pTop = reinterpret_cast<xmlNodePtr>(pDoc);
    std::vector<bool> vbPreserve{false};
    xmlNodePtr pParent = pTop;
    xmlNodePtr pNode = pTop->children;
    for (;;)
    {
        if (pNode == nullptr)
        {
            if (pParent == pTop)
                return true;
            pNode = pParent->next;
            pParent = pParent->parent;
            vbPreserve.pop_back();
            continue;
        }
        // A processing instruction's target is a name without a colon too
        // once the document is read again.
        if (pNode->type == XML_PI_NODE && !IsNcName(pNode->name))
            return false;
        if (pNode->type == XML_ELEMENT_NODE)
        {
            if (!IsWritable(pNode))
                return false;
            for (xmlAttrPtr pAttribute = pNode->properties; pAttribute != nullptr;
                 pAttribute = pAttribute->next)
            {
                if (!IsWritable(reinterpret_cast<xmlNodePtr>(pAttribute)))
                    return false;
            }
        }
        if (pNode->type == XML_TEXT_NODE && !vbPreserve.back() && IsWhiteSpaceOnly(pNode->content))
        {
            xmlNodePtr pNext = pNode->next;
            xmlUnlinkNode(pNode);
            xmlFreeNode(pNode);
            pNode = pNext;
        }
        else if (pNode->type == XML_ELEMENT_NODE && pNode->children != nullptr)
        {
            const int iPreserve = pNode->properties != nullptr ? GetSpacePreserve(pNode) : -1;
            vbPreserve.push_back(iPreserve == -1 ? vbPreserve.back() : iPreserve == 1);
            pParent = pNode;
            pNode = pNode->children;
        }
        else
        {
            pNode = pNode->next;
        }
    }
}

/// A literal's text as the writer must give it for the loader to read it back
/// as it stands: the characters the loader would take as markup or normalise
/// away written as character references.
std::string EscapedLiteral(const xmlChar* pszText)
{
    std::string sOut;
    for (const xmlChar* pch = pszText; *pch != 0; ++pch)
    {
        switch (*pch)
        {
            case '&':
                sOut += "&#38;";
                break;
            case '<':
                sOut += "&#60;";
                break;
            case '\t':
                sOut += "&#9;";
                break;
            case '\n':
                sOut += "&#10;";
                break;
            case '\r':
                sOut += "&#13;";
                break;
            default:
                sOut += static_cast<char>(*pch);
        }
    }
    return sOut;
}

/// What libxml2 would write in a form the loader refuses, given a form it
/// reads back while the object lives, and its own again after: the literals
/// written as they stand, quoted but not escaped (the defaults of the
/// internal subset's attribute declarations, the namespace names of the
/// elements' declarations), and a declaration whose default the parser
/// dropped as not one of its values (it would be written with no default at
/// all), written #IMPLIED: its elements hold the attribute already.
class EscapedLiterals
{
public:
    explicit EscapedLiterals(xmlDocPtr pDoc)
    {
        if (pDoc->intSubset != nullptr)
        {
            for (xmlNodePtr pNode = pDoc->intSubset->children; pNode != nullptr;
                 pNode = pNode->next)
            {
                if (pNode->type != XML_ATTRIBUTE_DECL)
                    continue;
                auto* pDecl = reinterpret_cast<xmlAttributePtr>(pNode);
                Add(pDecl->defaultValue);
                if (pDecl->def == XML_ATTRIBUTE_NONE && pDecl->defaultValue == nullptr)
                {
                    m_vpWithoutDefault.push_back(pDecl);
                    pDecl->def = XML_ATTRIBUTE_IMPLIED;
                }
            }
        }
        // Every element, depth-first without recursion.
        const auto pTop = reinterpret_cast<xmlNodePtr>(pDoc);
        xmlNodePtr pNode = pTop;
        for (;;)
        {
            if (pNode->type == XML_ELEMENT_NODE)
            {
                for (xmlNsPtr pNs = pNode->nsDef; pNs != nullptr; pNs = pNs->next)
                    Add(pNs->href);
            }
            if ((pNode->type == XML_ELEMENT_NODE || pNode == pTop) && pNode->children != nullptr)
            {
                pNode = pNode->children;
                continue;
            }
            while (pNode != pTop && pNode->next == nullptr)
                pNode = pNode->parent;
            if (pNode == pTop)
                break;
            pNode = pNode->next;
        }
        // The texts stay where they are from here on.
        for (Escaped& o : m_vEscaped)
            *o.ppszField = BAD_CAST o.sEscaped.c_str();
    }
    ~EscapedLiterals()
    {
        for (Escaped& o : m_vEscaped)
            *o.ppszField = o.pszOwn;
        for (xmlAttributePtr pDecl : m_vpWithoutDefault)
            pDecl->def = XML_ATTRIBUTE_NONE;
    }
    EscapedLiterals(const EscapedLiterals&) = delete;
    EscapedLiterals& operator=(const EscapedLiterals&) = delete;

private:
    struct Escaped
    {
        const xmlChar** ppszField;
        const xmlChar* pszOwn;
        std::string sEscaped;
    };

    void Add(const xmlChar*& rpszField)
    {
        if (rpszField != nullptr &&
            std::strpbrk(reinterpret_cast<const char*>(rpszField), "&<\t\n\r") != nullptr)
            m_vEscaped.push_back({&rpszField, rpszField, EscapedLiteral(rpszField)});
    }

    std::vector<Escaped> m_vEscaped;
    std::vector<xmlAttributePtr> m_vpWithoutDefault;
};

}  // namespace

int GetParseOptions(bool bValidate)
{
    // XML_PARSE_COMPACT keeps a text under 16 bytes (most attribute values and
    // keywords) inside its node instead of in an allocation of its own: a
    // large document's tree takes a third fewer blocks to build and to free.
    // libxml2's own changes of a text (setting, adding to, merging, copying,
    // freeing it), the only ones this binding makes, know that form.
    int iOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_COMPACT;
    if (bValidate)
        iOptions |= XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID;
    return iOptions;
}

namespace
{

/// The bytes of a document handed to libxml2 a piece at a time, as a file's
/// are read: the parser keeps only the part it has not yet read in its input
/// buffer, not a copy of the whole document.
struct PieceReader
{
    const unsigned char* pbNext;
    std::size_t cbLeft;

    static int Read(void* pvReader, char* pchBuffer, int cchBuffer)
    {
        auto* const po = static_cast<PieceReader*>(pvReader);
        const std::size_t cb =
            cchBuffer > 0 ? std::min(po->cbLeft, static_cast<std::size_t>(cchBuffer)) : 0;
        if (cb > 0)
            std::memcpy(pchBuffer, po->pbNext, cb);
        po->pbNext += cb;
        po->cbLeft -= cb;
        return static_cast<int>(cb);
    }
};

// The load of both forms: the parse under the policy and the guard, and the
// decision whether the document is accepted. With `ppDoc` the tree libxml2
// built is handed out, else it is freed with the context.
bool RunLoad(const unsigned char* pbData, int cbData, LoadPolicy& oPolicy, const char* pszBaseUrl,
             PrepareParseFunc pfnPrepare, void* pvData, xmlDocPtr* ppDoc)
{
    InstallEntityLoader();
    ActiveLoad oActive(oPolicy);

    // No document is no context, as libxml2 makes none for no bytes in memory.
    PieceReader oReader{pbData, cbData > 0 ? static_cast<std::size_t>(cbData) : 0};
    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> pContext(
        cbData > 0 ? xmlCreateIOParserCtxt(nullptr, nullptr, &PieceReader::Read, nullptr, &oReader,
                                           XML_CHAR_ENCODING_NONE)
                   : nullptr);
    if (!pContext)
        throw std::bad_alloc();
    xmlCtxtUseOptions(pContext.get(), GetParseOptions(oPolicy.bValidate));
    pContext->_private = &oPolicy;
    pContext->sax->serror = &RecordError;
    pContext->sax->resolveEntity = &ResolveEntityAsPath;
    pContext->sax->entityDecl = &DeclareEntity;
    if (pszBaseUrl != nullptr && pContext->input != nullptr && pContext->input->filename == nullptr)
        pContext->input->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST pszBaseUrl));
    if (pfnPrepare != nullptr)
        pfnPrepare(pContext.get(), pvData);

    bool bStopped = false;
    {
        XmlParseGuard oGuard(pContext.get());
        xmlParseDocument(pContext.get());
        bStopped = oGuard.WasStopped();
    }

    // A namespace error in an entity's content leaves the document's own
    // flag set: written out, the content stands where the reference was, and
    // the document would not be read again.
    bool bAccepted = !bStopped && pContext->wellFormed != 0 && pContext->nsWellFormed != 0 &&
                     !oPolicy.bNamespaceError && pContext->myDoc != nullptr;
    if (bAccepted && oPolicy.bValidate)
    {
        const bool bValid = pContext->valid != 0 || (oPolicy.bNoDtd && !oPolicy.bValidityError);
        bAccepted = bValid && !oPolicy.bRefusedLoad;
    }
    if (!bAccepted)
        return false;  // the context's deleter frees any partial document
    if (ppDoc != nullptr)
        *ppDoc = std::exchange(pContext->myDoc, nullptr);
    return true;
}

}  // namespace

xmlDocPtr LoadDocument(const unsigned char* pbData, int cbData, LoadPolicy& oPolicy,
                       const char* pszBaseUrl)
{
    xmlDocPtr pDoc = nullptr;
    if (!RunLoad(pbData, cbData, oPolicy, pszBaseUrl, nullptr, nullptr, &pDoc))
        return nullptr;
    // A name that the writer could not write, which a DTD's default or an
    // entity's text can bring in, makes a document that cannot be stored.
    if (!KeepsOnlyWritableNamesDroppingWhiteSpace(pDoc))
    {
        xmlFreeDoc(pDoc);
        return nullptr;
    }
    return pDoc;
}

bool ParseDocumentEvents(const unsigned char* pbData, int cbData, PrepareParseFunc pfnPrepare,
                         void* pvData)
{
    LoadPolicy oPolicy;
    return RunLoad(pbData, cbData, oPolicy, nullptr, pfnPrepare, pvData, nullptr);
}

std::string FileUrlFromPath(std::string_view sAbsolutePath)
{
    static constexpr char s_achHex[] = "0123456789ABCDEF";
    std::string sUrl = "file://";
    for (const char ch : sAbsolutePath)
    {
        const auto uch = static_cast<unsigned char>(ch);
        const bool bPlain = (uch >= 'a' && uch <= 'z') || (uch >= 'A' && uch <= 'Z') ||
                            (uch >= '0' && uch <= '9') || uch == '/' || uch == '-' || uch == '.' ||
                            uch == '_' || uch == '~';
        if (bPlain)
        {
            sUrl += ch;
        }
        else
        {
            sUrl += '%';
            sUrl += s_achHex[uch >> 4];
            sUrl += s_achHex[uch & 0x0F];
        }
    }
    return sUrl;
}

bool FindAllowedFile(const char* pszUrl, const LoadPolicy& oPolicy, std::string& sPath)
{
    if (oPolicy.sAllowedFolder.empty())
        return false;
    std::string_view sUrl(pszUrl);
    std::string sCandidate;
    const bool bDrivePath =
        sUrl.size() >= 3 &&
        ((sUrl[0] >= 'a' && sUrl[0] <= 'z') || (sUrl[0] >= 'A' && sUrl[0] <= 'Z')) &&
        sUrl[1] == ':' && (sUrl[2] == '/' || sUrl[2] == '\\');
    if (bDrivePath)
    {
        // A Windows-form path ("C:/ProgramData/..."): its file below the machine root.
        std::filesystem::path oRealPath;
        const std::string sPath = Unescape(sUrl);
        if (platform::MapWindowsPath(platform::Utf8ToUtf16(sPath), oRealPath) != ERROR_SUCCESS)
            return false;
        sCandidate = oRealPath.string();
    }
    else if (sUrl.starts_with("file://"))
    {
        sUrl.remove_prefix(7);
        if (sUrl.starts_with("localhost/"))
            sUrl.remove_prefix(9);
        if (!sUrl.starts_with('/'))
            return false;  // a file on another host
        sCandidate = Unescape(sUrl);
    }
    else if (IsUriScheme(sUrl))
    {
        return false;  // any other scheme: network or unknown
    }
    else
    {
        sCandidate = Unescape(sUrl);
        if (!sCandidate.starts_with('/'))
            sCandidate = oPolicy.sAllowedFolder + '/' + sCandidate;
    }
    if (sCandidate.find('\0') != std::string::npos)
        return false;
    for (char& ch : sCandidate)
    {
        if (ch == '\\')
            ch = '/';
    }

    // The real path, every link followed; it must name an existing file.
    std::error_code oError;
    std::filesystem::path oResolved = std::filesystem::canonical(sCandidate, oError);
    if (oError)
    {
        // Below the machine root names are found without regard to case, as
        // Windows finds them.
        const std::u16string sWindowsPath = platform::ToWindowsPath(sCandidate);
        std::filesystem::path oRealPath;
        if (sWindowsPath.empty() ||
            platform::MapWindowsPath(sWindowsPath, oRealPath) != ERROR_SUCCESS)
            return false;
        oResolved = std::filesystem::canonical(oRealPath, oError);
        if (oError)
            return false;
    }
    std::string sResolved = oResolved.string();
    if (!std::filesystem::is_regular_file(oResolved, oError))
        return false;
    const std::string& sFolder = oPolicy.sAllowedFolder;
    const bool bBelow = sFolder == "/"
                            ? sResolved.starts_with('/')
                            : (sResolved.size() > sFolder.size() + 1 &&
                               sResolved.starts_with(sFolder) && sResolved[sFolder.size()] == '/');
    if (!bBelow)
        return false;
    sPath = std::move(sResolved);
    return true;
}

bool SerializeDocument(xmlDocPtr pDoc, bool bIndented, XmlBytes& pbOut, std::size_t& cbOut)
{
    pbOut.reset();
    cbOut = 0;
    if (pDoc->children == nullptr)
        return true;

    const int iStandalone = pDoc->standalone;
    if (bIndented)
        pDoc->standalone = 1;
    xmlChar* pb = nullptr;
    int cb = 0;
    {
        const EscapedLiterals oEscaped(pDoc);
        xmlDocDumpFormatMemoryEnc(pDoc, &pb, &cb, "UTF-8", bIndented ? 1 : 0);
    }
    pDoc->standalone = iStandalone;
    if (pb == nullptr || cb < 0)
    {
        xmlFree(pb);
        return false;
    }
    pbOut.reset(pb);
    cbOut = static_cast<std::size_t>(cb);
    return true;
}

std::size_t LengthWithoutFinalLineBreak(const unsigned char* pbData, std::size_t cbData)
{
    if (cbData >= 2 && ((pbData[cbData - 2] == '\r' && pbData[cbData - 1] == '\n') ||
                        (pbData[cbData - 2] == '\n' && pbData[cbData - 1] == '\r')))
        return cbData - 2;
    if (cbData >= 1 && pbData[cbData - 1] == '\n')
        return cbData - 1;
    return cbData;
}

std::string_view GetNodeName(xmlNodePtr pNode, std::string& sScratch)
{
    switch (pNode->type)
    {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            if (pNode->ns != nullptr && pNode->ns->prefix != nullptr)
            {
                sScratch.assign(reinterpret_cast<const char*>(pNode->ns->prefix));
                sScratch += ':';
                sScratch += reinterpret_cast<const char*>(pNode->name);
                return sScratch;
            }
            return reinterpret_cast<const char*>(pNode->name);
        case XML_TEXT_NODE:
            return "#text";
        case XML_CDATA_SECTION_NODE:
            return "#cdata-section";
        case XML_COMMENT_NODE:
            return "#comment";
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return "#document";
        case XML_DOCUMENT_FRAG_NODE:
            return "#document-fragment";
        default:
            return pNode->name != nullptr ? reinterpret_cast<const char*>(pNode->name) : "";
    }
}

std::string_view GetNamespaceDeclarationName(xmlNsPtr pNamespace, std::string& sScratch)
{
    if (pNamespace->prefix == nullptr)
        return "xmlns";
    sScratch.assign("xmlns:");
    sScratch += reinterpret_cast<const char*>(pNamespace->prefix);
    return sScratch;
}

bool HasQualifiedName(xmlNodePtr pNode, std::string_view sName)
{
    const auto* pszLocal = reinterpret_cast<const char*>(pNode->name);
    if (pszLocal == nullptr)
        return false;
    if (pNode->ns != nullptr && pNode->ns->prefix != nullptr)
    {
        const auto* pszPrefix = reinterpret_cast<const char*>(pNode->ns->prefix);
        const std::size_t cchPrefix = std::strlen(pszPrefix);
        if (sName.size() <= cchPrefix || sName.compare(0, cchPrefix, pszPrefix) != 0 ||
            sName[cchPrefix] != ':')
            return false;
        sName.remove_prefix(cchPrefix + 1);
    }
    return sName == pszLocal;
}

std::string_view GetNodeValue(xmlNodePtr pNode, std::string& sScratch)
{
    switch (pNode->type)
    {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return pNode->content != nullptr ? reinterpret_cast<const char*>(pNode->content) : "";
        case XML_ATTRIBUTE_NODE:
        {
            xmlNodePtr pChild = pNode->children;
            if (pChild == nullptr)
                return "";
            if (pChild->next == nullptr && pChild->type == XML_TEXT_NODE)
                return pChild->content != nullptr ? reinterpret_cast<const char*>(pChild->content)
                                                  : "";
            xmlChar* pszContent = xmlNodeGetContent(pNode);
            if (pszContent == nullptr)
                throw std::bad_alloc();
            sScratch.assign(reinterpret_cast<const char*>(pszContent));
            xmlFree(pszContent);
            return sScratch;
        }
        default:
            return "";
    }
}

}  // namespace xmlengine

namespace xmlengine
{

bool ShowsChildren(xmlNodePtr pNode)
{
    switch (pNode->type)
    {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
        case XML_DOCUMENT_NODE:
        case XML_DOCUMENT_FRAG_NODE:
            return true;
        default:
            return false;
    }
}

bool GetElementText(xmlNodePtr pNode, std::string_view& sText, std::string& sScratch)
{
    xmlparser::ElementTextJoin oJoin(sText, sScratch);
    if (pNode->type != XML_ELEMENT_NODE)
        return false;
    for (xmlNodePtr pChild = pNode->children; pChild != nullptr; pChild = pChild->next)
        if (pChild->type == XML_TEXT_NODE || pChild->type == XML_CDATA_SECTION_NODE)
            oJoin.Add(pChild->content != nullptr ? reinterpret_cast<const char*>(pChild->content)
                                                 : "");
    return oJoin.Found();
}

xmlNodePtr FindChildElement(xmlNodePtr pParent, std::string_view sName)
{
    if (!ShowsChildren(pParent))
        return nullptr;
    for (xmlNodePtr pChild = pParent->children; pChild != nullptr; pChild = pChild->next)
    {
        if (pChild->type == XML_ELEMENT_NODE && HasQualifiedName(pChild, sName))
            return pChild;
    }
    return nullptr;
}

xmlNodePtr FindElementRecursive(xmlNodePtr pParent, std::string_view sName, int& iRemaining)
{
    if (!ShowsChildren(pParent) || pParent->children == nullptr)
        return nullptr;
    // A document with a dictionary holds every element's local name in it:
    // the parser's, and those of the elements the DOM makes or copies into
    // it. A name without a prefix that the dictionary lacks names no element
    // below, and the descent through the whole tree is spared.
    xmlDocPtr pDoc = pParent->doc;
    if (pDoc != nullptr && pDoc->dict != nullptr && sName.find(':') == std::string_view::npos &&
        sName.size() <= static_cast<std::size_t>(INT_MAX) &&
        xmlDictExists(pDoc->dict, reinterpret_cast<const xmlChar*>(sName.data()),
                      static_cast<int>(sName.size())) == nullptr)
        return nullptr;
    xmlNodePtr pNode = pParent->children;
    for (;;)
    {
        if (pNode->type == XML_ELEMENT_NODE)
        {
            if (HasQualifiedName(pNode, sName))
            {
                if (iRemaining == 0)
                    return pNode;
                --iRemaining;  // and its subtree is passed over
            }
            else if (pNode->children != nullptr)
            {
                pNode = pNode->children;
                continue;
            }
        }
        // The next node in document order outside pNode's subtree.
        while (pNode->next == nullptr)
        {
            pNode = pNode->parent;
            if (pNode == pParent || pNode == nullptr)
                return nullptr;
        }
        pNode = pNode->next;
    }
}

long CountChildElements(xmlNodePtr pParent, const std::string_view* psName)
{
    if (!ShowsChildren(pParent))
        return 0;
    long lCount = 0;
    for (xmlNodePtr pChild = pParent->children; pChild != nullptr; pChild = pChild->next)
    {
        if (pChild->type == XML_ELEMENT_NODE &&
            (psName == nullptr || HasQualifiedName(pChild, *psName)))
            ++lCount;
    }
    return lCount;
}

long CountElementsRecursive(xmlNodePtr pParent, const std::string_view* psName)
{
    if (!ShowsChildren(pParent) || pParent->children == nullptr)
        return 0;
    long lCount = 0;
    xmlNodePtr pNode = pParent->children;
    for (;;)
    {
        if (pNode->type == XML_ELEMENT_NODE)
        {
            if (psName == nullptr || HasQualifiedName(pNode, *psName))
                ++lCount;
            if (pNode->children != nullptr)
            {
                pNode = pNode->children;
                continue;
            }
        }
        while (pNode->next == nullptr)
        {
            pNode = pNode->parent;
            if (pNode == pParent || pNode == nullptr)
                return lCount;
        }
        pNode = pNode->next;
    }
}

}  // namespace xmlengine
