// The XML parser over libxml2.
#include "utilities/xmlparser/microsoftxmlparser.h"

#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/xmlengine_internal.h"
#include "utilities/xmlparser/xmlenginedocument_internal.h"
#include "utilities/xmlparser/xmloutputcallback.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace
{

// Where a validating load may read outside resources from, and the URL that
// relative references in the document resolve against.
struct ResolvedSystemId
{
    std::string sFolder;   ///< canonical real folder; empty: nothing may be read
    std::string sBaseUrl;  ///< "file://" URL of that folder with a final '/'
};

// The folder of the system id, as a real folder: a Windows-form path is mapped
// to its file below the machine root, an absolute Linux path is taken as it
// is. A system id without a folder part, or with a relative one, has no folder:
// the current directory is not a place to read from.
ResolvedSystemId ResolveSystemId(const CVString& sSystemId)
{
    const std::u16string_view sId = sSystemId.GetView();
    const std::size_t iSeparator = sId.find_last_of(u"\\/");
    if (iSeparator == std::u16string_view::npos)
        return {};
    const std::u16string_view sFolder = sId.substr(0, iSeparator + 1);

    std::filesystem::path oFolder;
    if (platform::MapWindowsPath(sFolder, oFolder) != ERROR_SUCCESS)
    {
        const std::string sLinuxFolder = CVString(sFolder).ToUtf8();
        if (!sLinuxFolder.starts_with('/'))
            return {};
        oFolder = sLinuxFolder;
    }
    char* pszResolved = realpath(oFolder.c_str(), nullptr);
    if (pszResolved == nullptr)
        return {};
    ResolvedSystemId oResolved;
    oResolved.sFolder = pszResolved;
    std::free(pszResolved);
    oResolved.sBaseUrl = xmlengine::FileUrlFromPath(
        oResolved.sFolder == "/" ? oResolved.sFolder : oResolved.sFolder + '/');
    return oResolved;
}

}  // namespace

MicrosoftXmlParser::MicrosoftXmlParser(const CVString& sSystemId, bool bValidate)
    : VelkorXmlParser(sSystemId, bValidate)
{
    m_oDocument.Reset(XmlEngineDocument::Create());
}

MicrosoftXmlParser::~MicrosoftXmlParser() = default;

bool MicrosoftXmlParser::parse(const CVString& sFileName)
{
    return ParseWholeFile(sFileName);
}

void MicrosoftXmlParser::parse(unsigned char* const pbBytes, ULONG cbLength)
{
    if (pbBytes == nullptr || cbLength == 0)
        return;
    XmlEngineDocument* const poDocument = m_oDocument.GetEngineReference();
    try
    {
        if (poDocument == nullptr || cbLength > static_cast<ULONG>(INT_MAX))
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_PARSE);

        xmlengine::LoadPolicy oPolicy;
        oPolicy.bValidate = doValidationOnParse();
        ResolvedSystemId oSystemId;
        if (oPolicy.bValidate)
        {
            oSystemId = ResolveSystemId(getSystemId());
            oPolicy.sAllowedFolder = oSystemId.sFolder;
        }
        xmlDocPtr pDoc = xmlengine::LoadDocument(
            pbBytes, static_cast<int>(cbLength), oPolicy,
            oSystemId.sBaseUrl.empty() ? nullptr : oSystemId.sBaseUrl.c_str());
        if (pDoc == nullptr)
        {
            poDocument->Clear();
            QD_THROW_VPIF_PARSE(VpifParseException::ERROR_REPORTED_DURING_PARSE);
        }
        poDocument->Replace(pDoc);
    }
    catch (const VpifParseException&)
    {
        throw;
    }
    catch (...)
    {
        // Engine errors, other exceptions of the family and memory exhaustion.
        QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_PARSE);
    }
}

void MicrosoftXmlParser::convertToXmlStream(XmlOutputCallback& oCallback)
{
    if (oCallback.ExpectingEnhancedLegibilityXml())
        convertToFormattedXmlStream(oCallback);
    else
        WriteToCallback(oCallback, false);
}

void MicrosoftXmlParser::convertToFormattedXmlStream(XmlOutputCallback& oCallback)
{
    WriteToCallback(oCallback, true);
}

void MicrosoftXmlParser::WriteToCallback(XmlOutputCallback& oCallback, bool bIndented)
{
    try
    {
        XmlEngineDocument* const poDocument = m_oDocument.GetEngineReference();
        xmlengine::XmlBytes pbText;
        std::size_t cbText = 0;
        if (poDocument == nullptr ||
            !xmlengine::SerializeDocument(poDocument->GetDocument(), bIndented, pbText, cbText))
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
        if (cbText == 0)
            return;
        const std::size_t cbOutput = xmlengine::LengthWithoutFinalLineBreak(pbText.get(), cbText);
        oCallback.HandleOutput(pbText.get(), static_cast<ULONG>(cbOutput));
        oCallback.DoProcessingAtEndOfXmlOutput();
    }
    catch (const VpifParseException&)
    {
        throw;
    }
    catch (...)
    {
        // Engine errors, the receiver's exceptions and memory exhaustion.
        QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
    }
}

std::unique_ptr<XmlDomDocument> MicrosoftXmlParser::getDocument()
{
    return std::make_unique<MicrosoftDomDocument>(m_oDocument.GetEngineReference());
}

bool MicrosoftXmlParser::SaveXmlToFile(const CVString& sFileName)
{
    SimpleFile oFile(sFileName, kCharacterEncodingAsStored);
    XmlEngineDocument* const poDocument = m_oDocument.GetEngineReference();
    if (poDocument == nullptr)
        throw ComError(E_POINTER);
    xmlengine::XmlBytes pbText;
    std::size_t cbText = 0;
    if (!xmlengine::SerializeDocument(poDocument->GetDocument(), false, pbText, cbText))
        throw ComError(E_FAIL);
    if (cbText == 0)
        return false;
    const std::size_t cbOutput = xmlengine::LengthWithoutFinalLineBreak(pbText.get(), cbText);
    ByteBuffer oBytes(pbText.get(), static_cast<DWORD>(cbOutput));
    oFile.WriteTheFile(oBytes, kFileAttributeActionNone);
    return true;
}

CVString MicrosoftXmlParser::formatCOMExceptionDisplayString(ComError& oError)
{
    return CVString::Format(u"_com_error - Code=0x%lx. Message='%s'. Source='%s'. Description='%s'",
                            static_cast<DWORD>(oError.Error()), oError.ErrorMessage(),
                            oError.Source(), oError.Description());
}
