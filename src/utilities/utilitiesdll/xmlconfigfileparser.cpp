// Choosing one setting per feature from the configuration policy file and
// writing the policy document.
#include "utilities/utilitiesdll/xmlconfigfileparser.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include <string>

namespace
{

// Reduces a policy tree to at most one record for each Feature element and serialises the records
// as a new XML document. Parse walks the root's children, ParseFeatureData ranks the Queue and
// Model candidates and appends the winner to m_voRecords, and WriteOutput turns that vector into
// bytes once the whole tree has been read. ParseCachedData goes the other way: it reads the
// reduced form, where Setting sits directly under Feature, and shares ExtractSettingAndBehavior
// with the first path. Structural faults are raised as exceptions while reading, before output
// starts.
constexpr char s_szPolicyTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigurationPolicy>\r\n</ConfigurationPolicy>";

/// One candidate setting of a feature.
struct Slot
{
    // Empty means that no candidate has filled this slot.
    CVString sSetting;
    CVString sBehavior;
};

// The attribute `sName` of `oNode`; raises the parse failure when it is absent.
CVString RequiredAttribute(const XmlDomNode& oNode, const char16_t* pszName)
{
    CVString sValue;
    if (!oNode.GetAttribute(CVString(pszName), sValue))
        QD_THROW(ExceptionXMLConfigurationFileParseFailed, u"");
    return sValue;
}

}  // namespace

XMLConfigFileParser::XMLConfigFileParser(const CVString& sModel, const CVString& sQueue)
    : m_sModel(sModel), m_sQueue(sQueue)
{
}

// The copy refers to the same caller strings as the original, but has its own vector of the
// records gathered so far.
XMLConfigFileParser::XMLConfigFileParser(const XMLConfigFileParser& oOther) = default;
XMLConfigFileParser::~XMLConfigFileParser() = default;

void XMLConfigFileParser::Parse(XmlDomNode& oRoot, ByteBuffer& oOut)
{
    // The end of the children is a node whose isValid() is false, not a null pointer.
    for (auto poChild = oRoot.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (!poChild->isElement() || poChild->getNodeName() != u"Feature")
            QD_THROW(ExceptionXMLConfigurationFileParseFailed, u"");
        ParseFeatureData(*poChild, RequiredAttribute(*poChild, u"Name"));
    }
    // Reached only when no feature raised, so a fault in the last feature still leaves oOut as it
    // was.
    WriteOutput(oOut);
}

void XMLConfigFileParser::ParseFeatureData(XmlDomNode& oFeature, const CVString& sFeatureName)
{
    // In the order they are preferred.
    Slot aoSlots[4];  // queue match, queue "*", model match, model "*"
    for (auto poChild = oFeature.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        const CVString sName = poChild->getNodeName();
        const bool bQueue = poChild->isElement() && sName == u"Queue";
        const bool bModel = poChild->isElement() && sName == u"Model";
        if (!bQueue && !bModel)
            QD_THROW(ExceptionXMLConfigurationFileParseFailed, u"");
        const CVString sPattern = RequiredAttribute(*poChild, u"Name");
        // The slot index is the base plus one for "*": a Model named "*" goes to 2 + 1 = 3, a
        // Queue matching by name or partial pattern to 0. Document order therefore matters only
        // within one slot.
        const int iBase = bQueue ? 0 : 2;
        Slot* poSlot = nullptr;
        if (sPattern == u"*")
            poSlot = &aoSlots[iBase + 1];
        else if (Match(bQueue ? m_sQueue : m_sModel, sPattern, true))
            poSlot = &aoSlots[iBase];
        // The first match with a non-blank setting keeps the slot; later ones are passed over
        // without their Setting being read.
        if (poSlot != nullptr && poSlot->sSetting.IsBlank())
            ExtractSettingAndBehavior(*poChild, poSlot->sSetting, poSlot->sBehavior);
    }
    // With queue "*" set to "A" and a matching model set to "B", slot 1 is met before slot 2 and
    // "A" is recorded. A feature with no filled slot adds no record.
    for (const Slot& oSlot : aoSlots)
    {
        if (!oSlot.sSetting.IsEmpty())
        {
            m_voRecords.push_back(
                ConfigDataStruct{sFeatureName, oSlot.sSetting, oSlot.sBehavior, false});
            return;
        }
    }
}

void XMLConfigFileParser::ExtractSettingAndBehavior(XmlDomNode& oParent, CVString& sSetting,
                                                    CVString& sBehavior)
{
    // Only the first child is examined; anything after it is ignored.
    const auto poSetting = oParent.getFirstChild();
    if (!poSetting->isValid() || !poSetting->isElement() || poSetting->getNodeName() != u"Setting")
        QD_THROW(ExceptionXMLConfigurationFileParseFailed, u"");
    sSetting = RequiredAttribute(*poSetting, u"Name");
    if (!poSetting->GetAttribute(CVString(u"Behavior"), sBehavior))
        sBehavior = u"Default";
}

bool XMLConfigFileParser::Match(const CVString& sValue, const CVString& sPattern,
                                bool bIgnoreCase) const
{
    CVString sText = sValue;
    CVString sMask = sPattern;
    if (bIgnoreCase)
    {
        sText.MakeUpper();
        sMask.MakeUpper();
    }
    if (sMask.Find(u'*') < 0)
        return sText == sMask;
    // The view points into sText, so it must be taken after the upper-casing and sText must not
    // change while it is in use.
    const std::u16string_view svText = sText.GetView();
    const std::vector<CVString> vsPieces = sMask.Tokenize(u'*');
    if (sMask[0] != u'*' && !svText.starts_with(vsPieces.front().GetView()))
        return false;
    if (!vsPieces.back().IsEmpty() && !svText.ends_with(vsPieces.back().GetView()))
        return false;
    // Each piece is searched for behind the end of the previous one, so pieces cannot overlap. For
    // "AB*BC" and the text "ABC" both end checks pass, but after "AB" the search starts at 2,
    // finds no "BC" and the match fails.
    std::size_t uiFrom = 0;
    for (const CVString& sPiece : vsPieces)
    {
        if (sPiece.IsEmpty())
            continue;
        const std::size_t uiAt = svText.find(sPiece.GetView(), uiFrom);
        if (uiAt == std::u16string_view::npos)
            return false;
        uiFrom = uiAt + static_cast<std::size_t>(sPiece.GetLength());
    }
    return true;
}

void XMLConfigFileParser::WriteOutput(ByteBuffer& oOut)
{
    if (m_voRecords.empty())
        return;
    // Secure printing only and a job type exclude each other: the job type goes.
    const ConfigDataStruct* poJobType = nullptr;
    bool bSecureOnly = false;
    // The two features may come in either order; the erase waits until both have been seen.
    for (auto it = m_voRecords.begin(); it != m_voRecords.end(); ++it)
    {
        if (it->m_sFeatureName == u"SecurePrintOnly")
        {
            if (it->m_sSetting != u"Enabled")
                break;
            bSecureOnly = true;
        }
        else if (it->m_sFeatureName == u"JobType")
        {
            poJobType = &*it;
        }
        if (bSecureOnly && poJobType != nullptr)
        {
            // Erasing invalidates the iterator and poJobType, so the loop must end here.
            m_voRecords.erase(m_voRecords.begin() + (poJobType - m_voRecords.data()));
            break;
        }
    }
    try
    {
        ByteBuffer oDocument;
        WritePolicyDocument(m_voRecords, oDocument);
        oOut = oDocument;
    }
    catch (...)
    {
        // The output stays unwritten; the caller sees no policy.
    }
}

void XMLConfigFileParser::WritePolicyDocument(const std::vector<ConfigDataStruct>& voRecords,
                                              ByteBuffer& oOut)
{
    MicrosoftXmlParser oParser(CVString(), false);
    // parse takes a non-const pointer, hence a writable copy of the constant; size() leaves out
    // the terminating zero.
    std::string sTemplate(s_szPolicyTemplate);
    oParser.parse(reinterpret_cast<unsigned char*>(sTemplate.data()),
                  static_cast<ULONG>(sTemplate.size()));
    const auto poDocument = oParser.getDocument();
    const auto poRoot = poDocument->getDocumentElement();
    for (const ConfigDataStruct& oRecord : voRecords)
    {
        auto poFeature = poDocument->createElement(CVString(u"Feature"));
        poFeature->setAttribute(CVString(u"Name"), oRecord.m_sFeatureName);
        auto poSetting = poDocument->createElement(CVString(u"Setting"));
        poSetting->setAttribute(CVString(u"Name"), oRecord.m_sSetting);
        poSetting->setAttribute(CVString(u"Behavior"), oRecord.m_sBehavior);
        // The Setting is attached to its Feature before the Feature goes under the root, so the
        // root receives a complete entry.
        poFeature->appendElement(*poSetting);
        poRoot->appendElement(*poFeature);
    }
    ByteBuffer oBytes;
    XmlOutputByteBufferCallback oCallback(oBytes);
    oParser.convertToXmlStream(oCallback);
    // Assigned only after the conversion has succeeded, so an exception leaves the caller's buffer
    // alone.
    oOut = oBytes;
}

void XMLConfigFileParser::ParseCachedData(XmlDomNode& oRoot, std::vector<ConfigDataStruct>& voOut,
                                          bool bKeepEmpty)
{
    for (auto poChild = oRoot.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (!poChild->isElement() || poChild->getNodeName() != u"Feature")
            QD_THROW(ExceptionXMLConfigurationFileParseFailed, u"");
        ConfigDataStruct oRecord;
        oRecord.m_sFeatureName = RequiredAttribute(*poChild, u"Name");
        ExtractSettingAndBehavior(*poChild, oRecord.m_sSetting, oRecord.m_sBehavior);
        // Entries are appended as they are read, so those before a faulty one remain in voOut when
        // the exception leaves.
        if (bKeepEmpty || !oRecord.m_sSetting.IsEmpty())
            voOut.push_back(oRecord);
    }
}
