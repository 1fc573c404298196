#include "driverpackage/qdxpsfilter/pipelinehost/xpspipelinehost.h"

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/core/systemmessage.h"
#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/modules/moduleloader.h"
#include "platform/testing/memoryxpspipeline.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <zip.h>

using namespace platform;

namespace
{

/// Releases a counted object when the scope ends.
template <typename T>
struct Held
{
    T* p = nullptr;
    Held() = default;
    explicit Held(T* po) : p(po) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p != nullptr)
            p->Release();
    }
};

std::string ChildText(const XmlDomNode& oNode, const char16_t* pszName)
{
    const std::unique_ptr<XmlDomNode> po =
        oNode.FindNamedChildElementNodeRecursive(CVString(pszName), 0);
    if (po == nullptr || !po->isValid())
        return {};
    return po->GetTextValue().ToUtf8();
}

std::string Trimmed(const std::string& s)
{
    const std::size_t iFirst = s.find_first_not_of(" \t\r\n");
    if (iFirst == std::string::npos)
        return {};
    return s.substr(iFirst, s.find_last_not_of(" \t\r\n") - iFirst + 1);
}

/// The bytes of a part made by the host or by a filter's consumer.
std::string BytesOf(IUnknown* poPart)
{
    auto* poMemory = dynamic_cast<MemoryPart*>(poPart);
    return poMemory != nullptr ? poMemory->GetBytes() : std::string();
}

MemoryPart* TicketPart(const std::string& sUri, const std::string& sTicket)
{
    if (sTicket.empty())
        return nullptr;
    return new MemoryPart(std::u16string(CVString::FromUtf8(sUri).GetView()), IID_IPartPrintTicket,
                          sTicket);
}

std::string TicketOf(IXpsPartWithPrintTicket* poPart)
{
    IPartPrintTicket* poTicket = nullptr;
    if (FAILED(poPart->GetPrintTicket(&poTicket)) || poTicket == nullptr)
        return {};
    Held<IPartPrintTicket> oTicket(poTicket);
    return BytesOf(poTicket);
}

/// The parts of the job as the first filter reads them.
MemoryDocumentProvider* MakeDocument(const XpsJob& oJob)
{
    auto* poProvider = new MemoryDocumentProvider();
    poProvider->AddPart(new MemoryXpsDocument());
    MemoryPart* poJobTicket = TicketPart("/Metadata/Job_PT.xml", oJob.sJobTicket);
    poProvider->AddPart(new MemoryFixedDocumentSequence(poJobTicket));
    if (poJobTicket != nullptr)
        poJobTicket->Release();
    poProvider->AddPart(new MemoryFixedDocument());
    int iPage = 0;
    for (const XpsPage& oPage : oJob.vPages)
    {
        ++iPage;
        MemoryPart* poTicket = TicketPart(
            "/Documents/1/Metadata/Page" + std::to_string(iPage) + "_PT.xml", oPage.sTicket);
        auto* poFixedPage = new MemoryFixedPage(poTicket);
        if (poTicket != nullptr)
            poTicket->Release();
        for (const XpsPart& oResource : oPage.vResources)
        {
            auto* poPart =
                new MemoryPart(std::u16string(CVString::FromUtf8(oResource.sUri).GetView()),
                               IID_IPartBase, oResource.sBytes);
            poFixedPage->SetPagePart(poPart);
            poPart->Release();
        }
        auto* poMarkup =
            new MemoryPart(std::u16string(CVString::FromUtf8(oPage.oMarkup.sUri).GetView()),
                           IID_IPartBase, oPage.oMarkup.sBytes);
        poFixedPage->SetPagePart(poMarkup);
        poMarkup->Release();
        poProvider->AddPart(poFixedPage);
    }
    return poProvider;
}

/// The parts a consumer received, as the next filter reads them.
MemoryDocumentProvider* Forward(MemoryDocumentConsumer* poConsumer)
{
    auto* poProvider = new MemoryDocumentProvider();
    for (const MemoryDocumentConsumer::Sent& oSent : poConsumer->GetSent())
    {
        if (oSent.poPart == nullptr)
            continue;
        oSent.poPart->AddRef();
        poProvider->AddPart(oSent.poPart);
    }
    return poProvider;
}

/// Runs one filter over the provider's parts into the consumer.
HRESULT RunFilter(IPrintPipelineFilter* poFilter, const XpsJob& oJob,
                  MemoryDocumentProvider* poProvider, MemoryDocumentConsumer* poConsumer)
{
    Held<MemoryPropertyBag> oBag(new MemoryPropertyBag());
    oBag.p->SetString(u"PrinterName", oJob.sPrinterName);
    oBag.p->SetUInt32(u"PrintJobId", oJob.uJobId);
    oBag.p->SetHandle(u"UserSecurityToken", oJob.hUserToken);
    Held<MemoryReadStreamFactory> oTicket(new MemoryReadStreamFactory(oJob.sUserTicket));
    oBag.p->SetUnknown(u"PerUserPrintTicket", oTicket.p);
    Held<MemoryManagerControl> oControl(new MemoryManagerControl());
    Held<MemoryCommunicator> oCommunicator(new MemoryCommunicator(
        poProvider, IID_IXpsDocumentProvider, poConsumer, IID_IXpsDocumentConsumer));
    HRESULT hr = poFilter->InitializeFilter(oCommunicator.p, oBag.p, oControl.p);
    if (SUCCEEDED(hr))
    {
        // The filter runs on a thread of its own, as the pipeline runs it.
        std::thread oThread([&hr, poFilter] { hr = poFilter->StartOperation(); });
        oThread.join();
    }
    if (SUCCEEDED(hr) && !oControl.p->GetShutdownRequests().empty())
        hr = oControl.p->GetShutdownRequests().front();
    return hr;
}

/// The consumer's pages, each part name with its last part.
void Collect(MemoryDocumentConsumer* poConsumer, XpsJobResult& oResult)
{
    for (const MemoryDocumentConsumer::Sent& oSent : poConsumer->GetSent())
    {
        if (oSent.poPart == nullptr)
            continue;
        if (oSent.sKind == "sequence")
        {
            IFixedDocumentSequence* poSequence = nullptr;
            if (SUCCEEDED(oSent.poPart->QueryInterface(IID_IFixedDocumentSequence,
                                                       reinterpret_cast<void**>(&poSequence))))
            {
                oResult.sJobTicket = TicketOf(poSequence);
                poSequence->Release();
            }
            continue;
        }
        if (oSent.sKind != "page")
            continue;
        IFixedPage* poPage = nullptr;
        if (FAILED(oSent.poPart->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&poPage))))
            continue;
        Held<IFixedPage> oPage(poPage);
        XpsPage oOut;
        oOut.sTicket = TicketOf(poPage);
        IXpsPartIterator* poIterator = nullptr;
        if (SUCCEEDED(poPage->GetXpsPartIterator(&poIterator)))
        {
            Held<IXpsPartIterator> oIterator(poIterator);
            std::vector<XpsPart> vParts;
            for (poIterator->Reset(); !poIterator->IsDone(); poIterator->Next())
            {
                std::u16string sUri;
                IPartBase* poPart = nullptr;
                if (FAILED(poIterator->Current(&sUri, &poPart)) || poPart == nullptr)
                    continue;
                Held<IPartBase> oPart(poPart);
                // The parts are moved, not copied: a page's font can be large.
                XpsPart oNew{CVString(sUri).ToUtf8(), BytesOf(poPart)};
                const auto itOld =
                    std::find_if(vParts.begin(), vParts.end(),
                                 [&](const XpsPart& o) { return o.sUri == oNew.sUri; });
                if (itOld != vParts.end())
                    *itOld = std::move(oNew);
                else
                    vParts.push_back(std::move(oNew));
            }
            for (XpsPart& oPart : vParts)
            {
                if (oPart.sUri.size() > 6 && oPart.sUri.ends_with(".fpage") &&
                    oOut.oMarkup.sUri.empty())
                    oOut.oMarkup = std::move(oPart);
                else
                    oOut.vResources.push_back(std::move(oPart));
            }
        }
        oResult.vPages.push_back(std::move(oOut));
    }
}

std::string Escaped(const std::string& s)
{
    std::string sOut;
    for (const char c : s)
    {
        switch (c)
        {
            case '&':
                sOut += "&amp;";
                break;
            case '<':
                sOut += "&lt;";
                break;
            case '>':
                sOut += "&gt;";
                break;
            case '"':
                sOut += "&quot;";
                break;
            default:
                sOut += c;
        }
    }
    return sOut;
}

const char* const s_pszXpsNamespace = "http://schemas.microsoft.com/xps/2005/06";
const char* const s_pszRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";

std::string Relationships(const std::vector<std::pair<std::string, std::string>>& vTargets)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"" +
                    std::string(s_pszRelationships) + "\">";
    int iId = 0;
    for (const auto& [sType, sTarget] : vTargets)
        s += "<Relationship Id=\"R" + std::to_string(++iId) + "\" Type=\"" + sType +
             "\" Target=\"" + Escaped(sTarget) + "\"/>";
    return s + "</Relationships>\n";
}

/// The folder and file name of a part name ("/a/b.c" -> "/a", "b.c").
std::pair<std::string, std::string> Split(const std::string& sUri)
{
    const std::size_t i = sUri.rfind('/');
    return {sUri.substr(0, i), sUri.substr(i + 1)};
}

}  // namespace

bool ReadXpsFilterConfiguration(const std::filesystem::path& oFile,
                                std::vector<XpsFilterEntry>& vFilters, std::string& sError)
{
    vFilters.clear();
    try
    {
        // The file is a host path, read as it is; the XML layer parses its bytes.
        std::ifstream oStream(oFile, std::ios::binary);
        std::string sBytes((std::istreambuf_iterator<char>(oStream)),
                           std::istreambuf_iterator<char>());
        if (!oStream.is_open() || sBytes.empty())
        {
            sError = "the filter configuration " + oFile.string() + " is missing";
            return false;
        }
        MicrosoftXmlParser oParser(CVString::FromUtf8(oFile.string()), false);
        oParser.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                      static_cast<ULONG>(sBytes.size()));
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poRootElement = poDocument->getDocumentElement();
        if (poRootElement == nullptr || !poRootElement->isValid())
        {
            sError = "the filter configuration has no root element";
            return false;
        }
        const std::unique_ptr<XmlDomNode> poRoot = poRootElement->getAsNode();
        if (poRoot->getNodeName() != CVString(u"FilterPipeline"))
        {
            sError = "the filter configuration's root is not FilterPipeline";
            return false;
        }
        for (std::unique_ptr<XmlDomNode> po = poRoot->getFirstChild();
             po != nullptr && po->isValid(); po = po->getNextSibling())
        {
            if (!po->isElement() || po->getNodeName() != CVString(u"Filter"))
                continue;
            const std::string sModule = Trimmed(ChildText(*po, u"Module"));
            const std::string sClass = Trimmed(ChildText(*po, u"ClassId"));
            const std::optional<GUID> oClass = TryParseGuid(sClass);
            if (sModule.empty() || sModule.find_first_of("/\\:") != std::string::npos ||
                sModule == "." || sModule == "..")
            {
                sError = "a filter of the configuration names no module of the driver's folder";
                return false;
            }
            if (!oClass)
            {
                sError = "the filter " + sModule + " has no class identifier";
                return false;
            }
            vFilters.push_back({std::u16string(CVString::FromUtf8(sModule).GetView()), *oClass});
        }
    }
    catch (const std::exception& oError)
    {
        sError = std::string("the filter configuration does not load: ") + oError.what();
        return false;
    }
    if (vFilters.empty())
    {
        sError = "the filter configuration names no filter";
        return false;
    }
    return true;
}

XpsJobResult RunXpsFilters(const std::vector<XpsFilterMaker>& vMakers, const XpsJob& oJob)
{
    XpsJobResult oResult;
    MemoryDocumentProvider* poProvider = MakeDocument(oJob);
    MemoryDocumentConsumer* poConsumer = nullptr;
    for (const XpsFilterMaker& fnMake : vMakers)
    {
        if (poConsumer != nullptr)
        {
            poProvider->Release();
            poProvider = Forward(poConsumer);
            poConsumer->Release();
        }
        poConsumer = new MemoryDocumentConsumer();
        IPrintPipelineFilter* poFilter = fnMake();
        if (poFilter == nullptr)
        {
            oResult.hr = E_FAIL;
            break;
        }
        oResult.hr = RunFilter(poFilter, oJob, poProvider, poConsumer);
        poFilter->Release();
        if (FAILED(oResult.hr))
            break;
    }
    if (SUCCEEDED(oResult.hr) && poConsumer != nullptr)
        Collect(poConsumer, oResult);
    if (poConsumer != nullptr)
        poConsumer->Release();
    poProvider->Release();
    return oResult;
}

XpsJobResult RunXpsFilterPipeline(const std::vector<XpsFilterEntry>& vFilters, const XpsJob& oJob)
{
    // Each filter's module is loaded for the run and let go after it; the
    // first failure to load or make a filter is the job's.
    std::vector<HMODULE> vhModules;
    std::vector<XpsFilterMaker> vMakers;
    HRESULT hrMake = S_OK;
    for (const XpsFilterEntry& oEntry : vFilters)
    {
        const HMODULE hModule = LoadLibrary(oEntry.sModule);
        if (hModule == nullptr)
        {
            hrMake = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
            break;
        }
        vhModules.push_back(hModule);
        const auto pfnGetClassObject =
            reinterpret_cast<PFN_DllGetClassObject>(GetProcAddress(hModule, "DllGetClassObject"));
        if (pfnGetClassObject == nullptr)
        {
            hrMake = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
            break;
        }
        vMakers.push_back(
            [pfnGetClassObject, oClass = oEntry.oClass, &hrMake]() -> IPrintPipelineFilter*
            {
                IClassFactory* poFactory = nullptr;
                HRESULT hr = pfnGetClassObject(oClass, IID_IClassFactory,
                                               reinterpret_cast<void**>(&poFactory));
                IPrintPipelineFilter* poFilter = nullptr;
                if (SUCCEEDED(hr))
                {
                    hr = poFactory->CreateInstance(nullptr, IID_IPrintPipelineFilter,
                                                   reinterpret_cast<void**>(&poFilter));
                    poFactory->Release();
                }
                if (FAILED(hr))
                {
                    hrMake = hr;
                    return nullptr;
                }
                return poFilter;
            });
    }
    XpsJobResult oResult;
    if (SUCCEEDED(hrMake))
    {
        oResult = RunXpsFilters(vMakers, oJob);
        if (FAILED(hrMake))
            oResult.hr = hrMake;
    }
    else
        oResult.hr = hrMake;
    for (const HMODULE hModule : vhModules)
        FreeLibrary(hModule);
    return oResult;
}

namespace
{

/// The package's parts but the content types, by name without the leading
/// "/": the pages with their resources, tickets and relationships, the fixed
/// document and its sequence, the job's ticket and the package's
/// relationships.
std::map<std::string, std::string> PackageParts(const XpsJobResult& oResult)
{
    std::map<std::string, std::string> mEntries;
    const std::string sDocument = "/Documents/1/FixedDocument.fdoc";
    std::string sFixedDocument =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FixedDocument xmlns=\"" +
        std::string(s_pszXpsNamespace) + "\">";
    int iPage = 0;
    for (const XpsPage& oPage : oResult.vPages)
    {
        ++iPage;
        const std::string sPageUri = oPage.oMarkup.sUri.empty()
                                         ? "/Documents/1/Pages/" + std::to_string(iPage) + ".fpage"
                                         : oPage.oMarkup.sUri;
        sFixedDocument += "<PageContent Source=\"" + Escaped(sPageUri) + "\"/>";
        mEntries[sPageUri.substr(1)] = oPage.oMarkup.sBytes;
        std::vector<std::pair<std::string, std::string>> vRelations;
        for (const XpsPart& oResource : oPage.vResources)
        {
            if (oResource.sUri.size() < 2 || oResource.sUri[0] != '/')
                continue;
            mEntries[oResource.sUri.substr(1)] = oResource.sBytes;
            vRelations.push_back(
                {"http://schemas.microsoft.com/xps/2005/06/required-resource", oResource.sUri});
        }
        if (!oPage.sTicket.empty())
        {
            const std::string sTicketUri =
                "/Documents/1/Metadata/Page" + std::to_string(iPage) + "_PT.xml";
            mEntries[sTicketUri.substr(1)] = oPage.sTicket;
            vRelations.push_back(
                {"http://schemas.microsoft.com/xps/2005/06/printticket", sTicketUri});
        }
        if (!vRelations.empty())
        {
            const auto [sFolder, sName] = Split(sPageUri);
            mEntries[sFolder.substr(1) + "/_rels/" + sName + ".rels"] = Relationships(vRelations);
        }
    }
    sFixedDocument += "</FixedDocument>\n";
    mEntries[sDocument.substr(1)] = sFixedDocument;
    mEntries["FixedDocumentSequence.fdseq"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FixedDocumentSequence xmlns=\"" +
        std::string(s_pszXpsNamespace) + "\"><DocumentReference Source=\"" + sDocument +
        "\"/></FixedDocumentSequence>\n";
    if (!oResult.sJobTicket.empty())
    {
        mEntries["Metadata/Job_PT.xml"] = oResult.sJobTicket;
        mEntries["_rels/FixedDocumentSequence.fdseq.rels"] = Relationships(
            {{"http://schemas.microsoft.com/xps/2005/06/printticket", "/Metadata/Job_PT.xml"}});
    }
    mEntries["_rels/.rels"] =
        Relationships({{"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation",
                        "/FixedDocumentSequence.fdseq"}});
    return mEntries;
}

/// The content types part: one default a file extension of the parts.
void AddContentTypes(std::map<std::string, std::string>& mEntries)
{
    std::set<std::string> sExtensions;
    for (const auto& [sName, sBytes] : mEntries)
    {
        const std::size_t iDot = sName.rfind('.');
        if (iDot != std::string::npos && sName.find('/', iDot) == std::string::npos)
            sExtensions.insert(sName.substr(iDot + 1));
    }
    static const std::map<std::string, std::string> s_mTypes = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"fdseq", "application/vnd.ms-package.xps-fixeddocumentsequence+xml"},
        {"fdoc", "application/vnd.ms-package.xps-fixeddocument+xml"},
        {"fpage", "application/vnd.ms-package.xps-fixedpage+xml"},
        {"xml", "application/vnd.ms-printing.printticket+xml"},
        {"ttf", "application/vnd.ms-opentype"},
        {"otf", "application/vnd.ms-opentype"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
    };
    std::string sTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const std::string& sExtension : sExtensions)
    {
        const auto it = s_mTypes.find(sExtension);
        sTypes += "<Default Extension=\"" + Escaped(sExtension) + "\" ContentType=\"" +
                  (it != s_mTypes.end() ? it->second : "application/octet-stream") + "\"/>";
    }
    mEntries["[Content_Types].xml"] = sTypes + "</Types>\n";
}

/// The package made in memory from its parts; false with sError when it
/// cannot be.
bool ZipPackage(const std::map<std::string, std::string>& mEntries, std::string& sPackage,
                std::string& sError)
{
    zip_error_t oError;
    zip_error_init(&oError);
    zip_source_t* poSource = zip_source_buffer_create(nullptr, 0, 0, &oError);
    zip_t* poZip =
        poSource == nullptr ? nullptr : zip_open_from_source(poSource, ZIP_TRUNCATE, &oError);
    if (poZip == nullptr)
    {
        sError = std::string("the package cannot be made: ") + zip_error_strerror(&oError);
        if (poSource != nullptr)
            zip_source_free(poSource);
        zip_error_fini(&oError);
        return false;
    }
    zip_source_keep(poSource);
    bool bOk = true;
    for (const auto& [sName, sBytes] : mEntries)
    {
        zip_source_t* poEntry = zip_source_buffer(poZip, sBytes.data(), sBytes.size(), 0);
        if (poEntry == nullptr ||
            zip_file_add(poZip, sName.c_str(), poEntry, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0)
        {
            if (poEntry != nullptr)
                zip_source_free(poEntry);
            bOk = false;
            break;
        }
    }
    if (!bOk || zip_close(poZip) != 0)
    {
        sError = std::string("the package cannot be made: ") + zip_strerror(poZip);
        zip_discard(poZip);
        zip_source_free(poSource);
        zip_error_fini(&oError);
        return false;
    }
    sPackage.clear();
    if (zip_source_open(poSource) == 0)
    {
        char aBuffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_source_read(poSource, aBuffer, sizeof aBuffer)) > 0)
            sPackage.append(aBuffer, static_cast<std::size_t>(n));
        zip_source_close(poSource);
    }
    zip_source_free(poSource);
    zip_error_fini(&oError);
    return true;
}

/// The package written to oFile through the platform's files: made for its
/// owner alone (mode 0600) or emptied, never through a link; false with
/// sError when it cannot be written whole.
bool WritePackageFile(const std::filesystem::path& oFile, const std::string& sPackage,
                      std::string& sError)
{
    platform::File oOut;
    LSTATUS lStatus = platform::File::CreateRealFileForOwner(oFile, oOut);
    for (std::size_t iDone = 0; lStatus == ERROR_SUCCESS && iDone < sPackage.size();)
    {
        const DWORD cb =
            static_cast<DWORD>(std::min<std::size_t>(sPackage.size() - iDone, 0x40000000u));
        DWORD cbWritten = 0;
        lStatus = oOut.Write(sPackage.data() + iDone, cb, cbWritten);
        iDone += cbWritten;
    }
    const LSTATUS lClosed = oOut.Close();
    if (lStatus == ERROR_SUCCESS)
        lStatus = lClosed;
    if (lStatus == ERROR_SUCCESS)
        return true;
    std::u16string sText;
    platform::GetSystemMessageText(static_cast<DWORD>(lStatus), sText);
    while (!sText.empty() && (sText.back() == u'\n' || sText.back() == u'\r'))
        sText.pop_back();
    sError = "the package " + oFile.string() + " cannot be written: " +
             (sText.empty() ? "error " + std::to_string(lStatus) : platform::Utf16ToUtf8(sText));
    return false;
}

}  // namespace

bool WriteXpsPackage(const XpsJobResult& oResult, const std::filesystem::path& oFile,
                     std::string& sError)
{
    std::map<std::string, std::string> mEntries = PackageParts(oResult);
    AddContentTypes(mEntries);
    // The package is made in memory, then written without following a link.
    std::string sPackage;
    if (!ZipPackage(mEntries, sPackage, sError))
        return false;
    return WritePackageFile(oFile, sPackage, sError);
}
