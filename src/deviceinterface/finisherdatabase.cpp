// The finisher database and the compiled-in finisher capabilities document.
#include "deviceinterface/finisherdatabase.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "environment/productdata.h"
#include "platform/modules/ownmodule.h"
#include "platform/windows/moduleresources.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <exception>
#include <vector>

using namespace DataModelIds;

namespace
{

constexpr auto FEAT_OUTPUT_DELIVERY_UNIT = FEAT_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL;
constexpr auto FEAT_HOLE_PUNCH_UNIT = FEAT_INSTALLABLE_HOLE_PUNCH_UNIT_ACTUAL;
constexpr std::int32_t kPunchOn = 6299;

bool InRange(tagValueEnum e, std::int32_t iFirst, std::int32_t iLast)
{
    return static_cast<std::int32_t>(e) >= iFirst && static_cast<std::int32_t>(e) <= iLast;
}

/// The text of the node's first text child; empty when it has none.
CVString TextOf(const XmlDomNode& oNode)
{
    // Only a text node directly under the element counts, and only the first; the text comes back
    // untrimmed, line breaks included.
    for (std::unique_ptr<XmlDomNode> po = oNode.getFirstChild(); po && po->isValid();
         po = po->getNextSibling())
        if (po->isText())
            return po->getNodeValue();
    return CVString();
}

/// The first element child whose name, trimmed, is `pszName`; null when none.
std::unique_ptr<XmlDomNode> Child(const XmlDomNode& oNode, const char16_t* pszName)
{
    for (std::unique_ptr<XmlDomNode> po = oNode.getFirstChild(); po && po->isValid();
         po = po->getNextSibling())
    {
        if (!po->isElement())
            continue;
        // The trimming works on a copy of the name, and only direct children are looked at, so a
        // "name" deeper inside a record is not mistaken for the record's own.
        CVString sName = po->getNodeName();
        sName.TrimLeft();
        sName.TrimRight();
        if (sName == pszName)
            return po;
    }
    return nullptr;
}

tagValueEnum ValueOf(tagFeatureEnum eFeature, const CVString& sText)
{
    return ValueId(FeatureId(eFeature), sText).GetValueEnum();
}

/// The "finishings"/"value" texts of a record, as values of "finishings".
std::vector<tagValueEnum> FinishingsOf(const XmlDomNode& oRecord)
{
    // Order and duplicates of the document are kept. A record without a "finishings" element gives
    // an empty list, and its entry is still made.
    std::vector<tagValueEnum> ve;
    const std::unique_ptr<XmlDomNode> poList = Child(oRecord, u"finishings");
    if (!poList)
        return ve;
    for (std::unique_ptr<XmlDomNode> po = poList->getFirstChild(); po && po->isValid();
         po = po->getNextSibling())
        if (po->isElement() && po->getNodeName() == u"value")
            ve.push_back(ValueOf(FEAT_FINISHINGS, TextOf(*po)));
    return ve;
}

}  // namespace

// --- FinisherDBEntry -----------------------------------------------------------------

FinisherDBEntry::FinisherDBEntry(tagValueEnum eUnit) : m_eUnit(eUnit) {}

FinisherDBEntry::~FinisherDBEntry() = default;

// Every value goes into the list, also one that sets no flag, such as 6286. Flags are only
// switched on here, so an entry collects the abilities of all its values, and each value takes
// just the first branch that fits: 6259 sets m_bStaple and m_bTwoStaple, while 6262 sets
// m_bCenterStaple alone. A new number must not fall into an earlier range.
void FinisherDBEntry::addFinishingValue(tagValueEnum eValue)
{
    m_veValues.push_back(eValue);
    const std::int32_t i = static_cast<std::int32_t>(eValue);
    if (i == 6299 || InRange(eValue, 6270, 6272))
        m_bPunch = true;
    else if (i == 6252)
        m_bBookletMaker = true;
    else if (InRange(eValue, 6254, 6257))
        m_bStaple = m_bOneStaple = true;
    else if (InRange(eValue, 6258, 6261))
        m_bStaple = m_bTwoStaple = true;
    else if (InRange(eValue, 6262, 6265))
        m_bCenterStaple = true;
    else if (InRange(eValue, 6291, 6294))
        m_bStaple = m_bFourStaple = true;
    else if (InRange(eValue, 6295, 6298))
        m_bStaple = m_bMultipleStaple = true;
    else if (i == 6275 || i == 6276)
        m_bBind = true;
    else if (i == 6277 || i == 6278)
        m_bBooklet = true;
    else if (InRange(eValue, 6287, 6290))
        m_bCoilPunch = true;
    else if (InRange(eValue, 6279, 6284))
        m_bFold = true;
    else if (i == 6273 || i == 6274)
        m_bZFold = true;
    else if (i == 6285)
        m_bStaple = true;
}

bool FinisherDBEntry::doesSupportValue(tagValueEnum eValue) const
{
    return std::find(m_veValues.begin(), m_veValues.end(), eValue) != m_veValues.end();
}

// Matches are appended in list order; what the caller already has in veValues stays.
void FinisherDBEntry::getSupportedStaplingValues(std::vector<tagValueEnum>& veValues) const
{
    for (tagValueEnum e : m_veValues)
        if (isStaplingValue(e))
            veValues.push_back(e);
}

// These ranges are written separately from those in addFinishingValue, so a change to one has to
// be checked against the other. 6262 to 6265, which set m_bCenterStaple there, count as stapling
// here too.
bool FinisherDBEntry::isStaplingValue(tagValueEnum eValue)
{
    return InRange(eValue, 6254, 6265) || static_cast<std::int32_t>(eValue) == 6285 ||
           InRange(eValue, 6291, 6298);
}

// --- FinisherDBPunchEntry ------------------------------------------------------------

FinisherDBPunchEntry::FinisherDBPunchEntry(tagValueEnum eUnit) : m_eUnit(eUnit) {}

FinisherDBPunchEntry::~FinisherDBPunchEntry() = default;

// True only when 6299 itself is in the list; a unit that lists just 6270 gives false.
bool FinisherDBPunchEntry::doesSupportPunchOn() const
{
    return doesSupportValue(static_cast<tagValueEnum>(kPunchOn));
}

bool FinisherDBPunchEntry::doesSupportValue(tagValueEnum eValue) const
{
    return std::find(m_veValues.begin(), m_veValues.end(), eValue) != m_veValues.end();
}

// --- FinisherDatabase ----------------------------------------------------------------

FinisherDatabase::FinisherDatabase() = default;

FinisherDatabase::~FinisherDatabase() = default;

// A product's own file takes precedence over the built-in document. Once it has been loaded, its
// parse result is final: a file that cannot be parsed gives false and the built-in document is not
// tried.
bool FinisherDatabase::initialize(ProductData* poProductData)
{
    ByteBuffer oDocument;
    if (poProductData != nullptr && poProductData->LoadFile(ProductData::InfoFdbPath, oDocument))
        return ParseandBuildFinisherDBEntries(oDocument);
    // The resource is found by a numeric name and a textual type; each ResourceName fills only one
    // of its two parts.
    const platform::ModuleCustomResource* poResource = platform::FindCustomResource(
        platform::OwnModule(), platform::ResourceName{nullptr, s_uiResourceId},
        platform::ResourceName{s_pszResourceType, 0});
    if (poResource == nullptr || poResource->pbData == nullptr)
        return false;
    oDocument.assign(poResource->pbData, poResource->pbData + poResource->cbData);
    return ParseandBuildFinisherDBEntries(oDocument);
}

// The entry stays owned by the database, so the pointer must not outlive it or be deleted; a unit
// that the document does not list gives null.
const FinisherDBEntry* FinisherDatabase::getFinisher(tagValueEnum eUnit) const
{
    const auto it = m_mapFinishers.find(eUnit);
    return it != m_mapFinishers.end() ? it->second.get() : nullptr;
}

const FinisherDBPunchEntry* FinisherDatabase::getPuncher(tagValueEnum eUnit) const
{
    const auto it = m_mapPunchers.find(eUnit);
    return it != m_mapPunchers.end() ? it->second.get() : nullptr;
}

bool FinisherDatabase::ParseandBuildFinisherDBEntries(const ByteBuffer& oDocument)
{
    // Parsing reports errors by exception, and both handlers turn them into false, so initialize
    // tells its caller of a broken document by its result alone.
    try
    {
        MicrosoftXmlParser oParser(CVString(u"Don't know"), false);
        std::vector<unsigned char> vbBytes(oDocument.begin(), oDocument.end());
        oParser.parse(vbBytes.data(), static_cast<ULONG>(vbBytes.size()));
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poRoot =
            poDocument != nullptr ? poDocument->getDocumentElement() : nullptr;
        if (poRoot == nullptr || !poRoot->isValid())
            return false;
        const std::unique_ptr<XmlDomNode> poNode = poRoot->getAsNode();
        if (poNode == nullptr || !poNode->isValid())
            return false;
        buildFinisherDBEntries(*poNode);
        return true;
    }
    catch (const VelkorException&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;  // the parser's own errors
    }
}

void FinisherDatabase::buildFinisherDBEntries(const XmlDomNode& oRoot)
{
    // Only direct children of the root with one of the two unit names become entries; comments,
    // text between the elements and other elements are passed over.
    for (std::unique_ptr<XmlDomNode> po = oRoot.getFirstChild(); po && po->isValid();
         po = po->getNextSibling())
    {
        if (!po->isElement())
            continue;
        const CVString sKind = po->getNodeName();
        const bool bFinisher = sKind == u"installable-output-delivery-unit-actual";
        if (!bFinisher && !(sKind == u"installable-hole-punch-unit-actual"))
            continue;
        // Without a name there is no unit to file the record under, so it is skipped. An empty
        // name element still gets through, with an empty text.
        const std::unique_ptr<XmlDomNode> poName = Child(*po, u"name");
        if (!poName)
            continue;
        const CVString sName = TextOf(*poName);
        if (bFinisher)
        {
            auto poEntry =
                std::make_unique<FinisherDBEntry>(ValueOf(FEAT_OUTPUT_DELIVERY_UNIT, sName));
            for (tagValueEnum e : FinishingsOf(*po))
                poEntry->addFinishingValue(e);
            // The mere presence of the element counts; its content is not read, and it is not
            // looked for in punch records.
            if (Child(*po, u"finishing-template"))
                poEntry->setSupportForCustomFinishing();
            // The unit value is the key. emplace keeps an entry that is already there, so of two
            // records whose names give the same unit the first wins and the second is destroyed.
            const tagValueEnum eUnit = poEntry->getUnit();
            m_mapFinishers.emplace(eUnit, std::move(poEntry));
        }
        else
        {
            auto poEntry =
                std::make_unique<FinisherDBPunchEntry>(ValueOf(FEAT_HOLE_PUNCH_UNIT, sName));
            for (tagValueEnum e : FinishingsOf(*po))
                poEntry->addFinishingValue(e);
            // Punch units follow the same first-wins rule in a map of their own.
            const tagValueEnum eUnit = poEntry->getUnit();
            m_mapPunchers.emplace(eUnit, std::move(poEntry));
        }
    }
}
