/*
 * Turns the XML list of media types into sorted records and back, and decides at construction
 * whether the list comes from the source file or from the copy kept for the user. The decision
 * runs in stages: parse the kept copy, see whether a check is due, note the check time, compare
 * the file's time and size, and read the file last. One parser serves both the file and the kept
 * copy, so a damaged registry value is held to the same rules as a damaged file. The result lands
 * in `m_voTypes`, from which the getters answer.
 */
#include "utilities/utilitiesdll/custommediatypessourcemanager.h"

#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "platform/clock/clock.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace
{

constexpr const char16_t* s_pszConfiguration = u"Configuration";
constexpr const char16_t* s_pszPrivate = u"PrivateConfiguration";
constexpr const char16_t* s_pszList = u"CustomMediaTypesSource";
constexpr const char16_t* s_pszLastCheck = u"CustomMediaTypesSourceLastUpdateCheckTime";
constexpr const char16_t* s_pszTimeLow = u"CustomMediaTypesSourceTimeStampLow";
constexpr const char16_t* s_pszTimeHigh = u"CustomMediaTypesSourceTimeStampHigh";
constexpr const char16_t* s_pszSizeLow = u"CustomMediaTypesSourceFileSizeLow";
constexpr const char16_t* s_pszSizeHigh = u"CustomMediaTypesSourceFileSizeHigh";
constexpr int s_iLastNumber = 150;

struct XmlDocFree
{
    void operator()(xmlDoc* po) const { xmlFreeDoc(po); }
};

// Frees the document before the context, because xmlFreeParserCtxt leaves `myDoc` alone. Code that
// takes the document over must set `myDoc` to null first, or it would be freed twice.
struct ParserContextFree
{
    void operator()(xmlParserCtxt* po) const
    {
        if (po->myDoc != nullptr)
            xmlFreeDoc(po->myDoc);
        xmlFreeParserCtxt(po);
    }
};

// A missing attribute and an empty one both give an empty string; `fPresent` tells them apart.
// xmlGetProp returns a copy that the caller has to free.
std::string Attribute(xmlNode* poNode, const char* pszName, bool& fPresent)
{
    xmlChar* psz = xmlGetProp(poNode, reinterpret_cast<const xmlChar*>(pszName));
    fPresent = psz != nullptr;
    std::string s = psz != nullptr ? reinterpret_cast<const char*>(psz) : "";
    xmlFree(psz);
    return s;
}

/// A whole decimal number, or false.
bool WholeNumber(const std::string& s, int& i)
{
    // Without this test an empty string would pass as 0, since strtol stops at once on the
    // terminator.
    if (s.empty())
        return false;
    errno = 0;
    char* pszEnd = nullptr;
    const long l = std::strtol(s.c_str(), &pszEnd, 10);
    // Rejects trailing characters, so "7x" fails, and values beyond a million either way, which
    // keeps the cast to int exact. `i` is untouched on failure.
    if (errno != 0 || *pszEnd != '\0' || l < -1000000 || l > 1000000)
        return false;
    i = static_cast<int>(l);
    return true;
}

// Equal orders fall back to the number: types 7 and 1, both of order 2, come out as 1, 7.
void Sort(std::vector<_CustomMediaType>& vo)
{
    std::stable_sort(vo.begin(), vo.end(),
                     [](const _CustomMediaType& a, const _CustomMediaType& b) {
                         return a.iOrder != b.iOrder ? a.iOrder < b.iOrder : a.iNumber < b.iNumber;
                     });
}

std::int64_t NowInSeconds()
{
    return platform::IClock::Default().Now();
}

}  // namespace

CVString _CustomMediaType::GetKeyword() const
{
    return CVString::Format(u"custom-media-type-%d", iNumber);
}

// Fails as a whole or element by element. Trouble with the size, the syntax or the root name gives
// an empty list and an empty `sSource`; a `type` element that breaks a rule is skipped and the
// rest still count.
std::vector<_CustomMediaType> CustomMediaTypesSourceManager::ParseCustomMediaTypes(
    const ByteBuffer& oDocument, CVString& sSource)
{
    sSource = CVString();
    std::vector<_CustomMediaType> vo;
    // The limit also keeps the size within the int that libxml2 takes below. A document of exactly
    // the maximum size is accepted.
    if (oDocument.empty() || oDocument.size() > s_dwMaximumFileSize)
        return vo;
    // No network, no entities expanded, no DTD loaded; under the parse bounds.
    const std::unique_ptr<xmlParserCtxt, ParserContextFree> poContext(xmlCreateMemoryParserCtxt(
        reinterpret_cast<const char*>(oDocument.data()), static_cast<int>(oDocument.size())));
    if (poContext == nullptr)
        return vo;
    // The last two options stop libxml2 from printing its complaints about malformed input.
    xmlCtxtUseOptions(poContext.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool fStopped = false;
    {
        // The inner block ends the guard while the context it was given still exists; the stop
        // flag has to be fetched before that.
        XmlParseGuard oGuard(poContext.get());
        xmlParseDocument(poContext.get());
        fStopped = oGuard.WasStopped();
    }
    if (fStopped || poContext->wellFormed == 0 || poContext->myDoc == nullptr)
        return vo;  // the context's deleter frees a partial document
    // Moves ownership of the tree: `myDoc` becomes null, so the context's deleter leaves the tree
    // to `poDoc`.
    const std::unique_ptr<xmlDoc, XmlDocFree> poDoc(std::exchange(poContext->myDoc, nullptr));
    xmlNode* poRoot = xmlDocGetRootElement(poDoc.get());
    if (poRoot == nullptr ||
        xmlStrcmp(poRoot->name, reinterpret_cast<const xmlChar*>("custom-media-types")) != 0)
        return vo;
    bool fPresent = false;
    sSource = CVString::FromUtf8(Attribute(poRoot, "source", fPresent));
    std::set<int> oTaken;
    for (xmlNode* po = poRoot->children; po != nullptr; po = po->next)
    {
        if (po->type != XML_ELEMENT_NODE ||
            xmlStrcmp(po->name, reinterpret_cast<const xmlChar*>("type")) != 0)
            continue;
        _CustomMediaType o;
        // The first acceptable type with a number wins; later ones with that number are skipped.
        if (!WholeNumber(Attribute(po, "number", fPresent), o.iNumber) || o.iNumber < 1 ||
            o.iNumber > s_iLastNumber || oTaken.count(o.iNumber) != 0)
            continue;
        o.sName = CVString::FromUtf8(Attribute(po, "name", fPresent));
        // Comes before the number is entered in `oTaken`, so a nameless type does not use up its
        // number and a later named one may have it.
        if (o.sName.IsEmpty())
            continue;
        const std::string sVisible = Attribute(po, "visible", fPresent);
        // Exactly "false" hides a type; "FALSE" or "0" leaves it visible.
        o.fVisible = !fPresent || sVisible != "false";
        if (!WholeNumber(Attribute(po, "order", fPresent), o.iOrder))
            o.iOrder = o.iNumber;
        oTaken.insert(o.iNumber);
        vo.push_back(o);
    }
    Sort(vo);
    return vo;
}

// Writes visibility and order even where they equal the defaults, so the parser reads the same
// values back.
ByteBuffer CustomMediaTypesSourceManager::SerialiseCustomMediaTypes(
    const std::vector<_CustomMediaType>& voTypes, const CVString& sSource)
{
    const std::unique_ptr<xmlDoc, XmlDocFree> poDoc(
        xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // Once set as root, the node and the children added to it belong to the document and are freed
    // with it.
    xmlNode* poRoot = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("custom-media-types"));
    xmlDocSetRootElement(poDoc.get(), poRoot);
    const auto Set = [](xmlNode* po, const char* pszName, const std::string& sValue)
    {
        xmlSetProp(po, reinterpret_cast<const xmlChar*>(pszName),
                   reinterpret_cast<const xmlChar*>(sValue.c_str()));
    };
    Set(poRoot, "source", sSource.ToUtf8());
    for (const _CustomMediaType& o : voTypes)
    {
        xmlNode* po =
            xmlNewChild(poRoot, nullptr, reinterpret_cast<const xmlChar*>("type"), nullptr);
        Set(po, "number", std::to_string(o.iNumber));
        Set(po, "name", o.sName.ToUtf8());
        Set(po, "visible", o.fVisible ? "true" : "false");
        Set(po, "order", std::to_string(o.iOrder));
    }
    xmlChar* pb = nullptr;
    int cb = 0;
    xmlDocDumpMemoryEnc(poDoc.get(), &pb, &cb, "UTF-8");
    // The dump buffer is allocated by libxml2 and must go back through xmlFree; a length of 0
    // gives an empty buffer.
    ByteBuffer oOut(pb, cb > 0 ? static_cast<DWORD>(cb) : 0);
    xmlFree(pb);
    return oOut;
}

CustomMediaTypesSourceManager::CustomMediaTypesSourceManager(User& oUser, const CVString& sSource)
    : m_sSource(sSource)
{
    ReadFromFileOrCache(oUser);
}

// Ends in one of four ways: no check is made and the kept list serves, the file is gone, the file
// is unchanged and the kept list serves, or the file is read and the kept data is replaced.
// `m_fChanged` can become true in the second and fourth.
void CustomMediaTypesSourceManager::ReadFromFileOrCache(User& oUser)
{
    const CVString sPrivate(s_pszPrivate);
    CVString sCachedSource;
    std::vector<_CustomMediaType> voCached =
        ParseCustomMediaTypes(oUser.GetUserDataBytesFromRegistry(sPrivate, CVString(s_pszList),
                                                                 ByteBuffer(), true, false),
                              sCachedSource);
    const bool fSameSource = sCachedSource.Compare(m_sSource) == 0;

    const ByteBuffer oLast = oUser.GetUserDataBytesFromRegistry(sPrivate, CVString(s_pszLastCheck),
                                                                ByteBuffer(), true, false);
    const User oMachine(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"));
    const LONG lTimeout = oMachine.GetUserDataLongFromRegistry(
        CVString(s_pszConfiguration), CVString(u"CacheExpirationInMinutes"), 1440, false);
    const std::int64_t tNow = NowInSeconds();
    // A check time in the future, as after the clock was set back, also counts as due. With a last
    // check at 1800000000 and 1440 minutes, the next falls due at 1800086400. The length is tested
    // before the time is decoded, and the timeout is widened before the multiplication so that it
    // cannot overflow 32 bits.
    const bool fDue = !fSameSource || oLast.size() < 8 ||
                      oLast.getAsTime64Value() + static_cast<std::int64_t>(lTimeout) * 60 <= tNow ||
                      oLast.getAsTime64Value() > tNow;
    if (!fDue || m_sSource.IsEmpty())
    {
        // A check that is not due implies the same source, so this test matters for an empty path:
        // a list kept for some other source must not be served.
        if (fSameSource)
            m_voTypes = std::move(voCached);
        return;
    }

    // Stored before the file is examined, so an unchanged or unreadable file also starts a new
    // waiting period.
    oUser.StoreUserDataBytesInRegistry(sPrivate, CVString(s_pszLastCheck), false,
                                       ByteBuffer::createFromTime64Value(tNow), true);
    // Time and size are taken before the contents. If the file changes in between, the older stamp
    // is what gets stored, and the next check sees a difference.
    FILETIME ftFile{};
    ULARGE_INTEGER uiSize{};
    const bool fFile = SimpleFile::DoesFileExist(m_sSource) &&
                       OperatingSystem::GetFileModifiedTime(m_sSource, &ftFile) &&
                       OperatingSystem::GetFileSize(m_sSource, &uiSize);
    if (!fFile)
    {
        // The file is gone: its types with it.
        m_fChanged = fSameSource && !voCached.empty();
        // With the kept list deleted, the next construction finds no matching source and looks for
        // the file at once.
        oUser.DeleteUserDataInRegistry(sPrivate, CVString(s_pszList), true);
        return;
    }
    const auto Stored = [&](const char16_t* psz)
    { return oUser.GetUserDataLongFromRegistry(sPrivate, CVString(psz), 0, true); };
    // The stamps describe the source last read, so they mean nothing for another one. The 64-bit
    // values are compared in halves, cast to LONG as they were when stored: a size of 5368709120
    // is high 1, low 1073741824.
    const bool fUnchanged = fSameSource &&
                            Stored(s_pszTimeLow) == static_cast<LONG>(ftFile.dwLowDateTime) &&
                            Stored(s_pszTimeHigh) == static_cast<LONG>(ftFile.dwHighDateTime) &&
                            Stored(s_pszSizeLow) == static_cast<LONG>(uiSize.LowPart) &&
                            Stored(s_pszSizeHigh) == static_cast<LONG>(uiSize.HighPart);
    if (fUnchanged)
    {
        m_voTypes = std::move(voCached);
        return;
    }

    ByteBuffer oDocument;
    try
    {
        SimpleFile(m_sSource, kCharacterEncodingAsStored)
            .ReadTheFile(oDocument, s_dwMaximumFileSize);
    }
    catch (const VelkorException&)
    {
        oDocument.clear();  // unreadable or too large: no types
    }
    // A "source" attribute in the file itself is disregarded; the kept copy gets the path actually
    // read.
    CVString sIgnored;
    m_voTypes = ParseCustomMediaTypes(oDocument, sIgnored);
    // Set even if the new contents hold the same types as before.
    m_fChanged = true;
    // The list goes in before the stamps. If writing stops in between, the old stamps still differ
    // from the file and the next check reads it again; new stamps beside an old list would hide
    // the change.
    oUser.StoreUserDataBytesInRegistry(sPrivate, CVString(s_pszList), false,
                                       SerialiseCustomMediaTypes(m_voTypes, m_sSource), true);
    oUser.StoreUserDataLongInRegistry(sPrivate, CVString(s_pszTimeLow), false,
                                      static_cast<LONG>(ftFile.dwLowDateTime), true);
    oUser.StoreUserDataLongInRegistry(sPrivate, CVString(s_pszTimeHigh), false,
                                      static_cast<LONG>(ftFile.dwHighDateTime), true);
    oUser.StoreUserDataLongInRegistry(sPrivate, CVString(s_pszSizeLow), false,
                                      static_cast<LONG>(uiSize.LowPart), true);
    oUser.StoreUserDataLongInRegistry(sPrivate, CVString(s_pszSizeHigh), false,
                                      static_cast<LONG>(uiSize.HighPart), true);
}

int CustomMediaTypesSourceManager::GetNumberOfCustomTypesVisible() const
{
    return static_cast<int>(std::count_if(m_voTypes.begin(), m_voTypes.end(),
                                          [](const _CustomMediaType& o) { return o.fVisible; }));
}

// Copies in the order of `m_voTypes`, so the result stays sorted.
std::vector<_CustomMediaType> CustomMediaTypesSourceManager::GetCustomMediaTypesVisible() const
{
    std::vector<_CustomMediaType> vo;
    std::copy_if(m_voTypes.begin(), m_voTypes.end(), std::back_inserter(vo),
                 [](const _CustomMediaType& o) { return o.fVisible; });
    return vo;
}
