// Export of settings to the attribute XML form, and the order of the
// members it writes.
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueiterator.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/attributetranslatorforxml.h"
#include "datamodel/translators/attributetranslatorforxml_internal.h"
#include "datamodel/translators/attributexmltree.h"
#include "datamodel/translators/attributexmlwriter.h"
#include "datamodel/translators/velkordomdocument.h"
#include "datamodel/translators/xmloutputescapedvcptbuffercallback.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/utctime.h"
#include "utilities/xmlparser/microsoftdomdocument.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace DataModelIds;
using namespace attributexml;

namespace
{

/// A dimension in hundredths of a millimetre, whole.
std::int32_t DimensionHundredths(const Dimension& oDimension)
{
    return oDimension.GetValue(Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS).GetIntValue(c_dRounding);
}

/// A text of the system's strings as the zero-terminated UTF-8 that the DOM
/// binding makes of it, on the stack when short and ASCII.
class Utf8Text
{
public:
    // Copies unit by unit while the units are ASCII, and falls back to a conversion of the whole
    // text when the text is too long or holds a unit of 0x80 or above. Either way m_psz ends on a
    // zero-terminated text.
    explicit Utf8Text(std::u16string_view sText)
    {
        // The strict comparison keeps one byte for the terminating zero: a text of 63 units can
        // stay in the buffer, one of 64 takes the string path.
        if (sText.size() < sizeof(m_ach))
        {
            std::size_t u = 0;
            for (; u < sText.size() && sText[u] < 0x80; ++u)
                m_ach[u] = static_cast<char>(sText[u]);
            if (u == sText.size())
            {
                m_ach[u] = 0;
                return;
            }
        }
        // Bytes already copied before a non-ASCII unit was met are abandoned here, because m_psz
        // moves from the buffer to the converted string.
        m_sLong = CVString(sText).ToUtf8();
        m_psz = m_sLong.c_str();
    }
    explicit Utf8Text(const CVString& sText) : Utf8Text(sText.GetView()) {}
    /// A number in decimal digits, as "%d" writes it.
    explicit Utf8Text(std::int32_t i)
    {
        // std::to_chars writes no terminator, so the last byte is held back for it. The longest
        // result, "-2147483648", has 11 characters, so the conversion can't run out of room and
        // its error code needs no check.
        const std::to_chars_result oEnd = std::to_chars(m_ach, m_ach + sizeof(m_ach) - 1, i);
        *oEnd.ptr = 0;
    }
    // m_psz usually points into the object's own m_ach; a member-wise copy would point into the
    // source's buffer and dangle once the source is gone. Deleting the copies also leaves the
    // class without moves.
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

    // The pointer lives as long as this object. A temporary lasts to the end of the full
    // expression, so `Utf8Text(x).Get()` may be passed as a call argument but must not be stored
    // in a variable.
    const char* Get() const { return m_psz; }

private:
    // Left uninitialized: the constructors write the characters in use and the zero after them.
    char m_ach[64];
    std::string m_sLong;
    // Starts at the buffer and is redirected to m_sLong by the fallback path alone.
    const char* m_psz = m_ach;
};

/// An element with its syntax attribute (and "xml:space" where the syntax
/// asks for it), not yet in the tree.
std::unique_ptr<XmlDomElement> CreateElementWithSyntax(XmlDomDocument& oDocument,
                                                       const char* pszName, CpssSyntax oSyntax)
{
    // The syntax strings are fixed: each is converted once.
    static const std::array<std::string,
                            CpssSyntax::ECPSS_UNDEFINED - CpssSyntax::ECPSS_INTEGER + 1>
        s_asSyntaxes = []
    {
        // The table covers ECPSS_INTEGER to ECPSS_UNDEFINED, both included, and is indexed by the
        // distance from ECPSS_INTEGER. The initializer of a function-local static runs once even
        // when several threads export at the same time.
        std::array<std::string, CpssSyntax::ECPSS_UNDEFINED - CpssSyntax::ECPSS_INTEGER + 1> as;
        for (std::size_t u = 0; u < as.size(); ++u)
            as[u] = CpssSyntax::GetSyntaxString(
                        static_cast<CpssSyntax::CpssSyntaxEnum>(CpssSyntax::ECPSS_INTEGER + u))
                        .ToUtf8();
        return as;
    }();
    // A syntax below ECPSS_INTEGER gives a negative difference, which becomes a very large
    // std::size_t. The one upper-bound test below therefore sends values on both sides of the
    // table to the direct conversion.
    const auto iSyntax =
        static_cast<std::size_t>(oSyntax.GetSyntaxEnum() - CpssSyntax::ECPSS_INTEGER);
    std::unique_ptr<XmlDomElement> poElement = oDocument.createElementUtf8(pszName);
    if (iSyntax < s_asSyntaxes.size())
        poElement->setAttributeUtf8("syntax", s_asSyntaxes[iSyntax].c_str());
    else
        poElement->setAttributeUtf8("syntax", Utf8Text(oSyntax.GetSyntaxString()).Get());
    // In XML this attribute tells a reader to keep the white space of the content, which matters
    // for text whose blanks belong to the value.
    if (oSyntax.RequiresCpssSpacePreserve())
        poElement->setAttributeUtf8("xml:space", "preserve");
    return poElement;
}

/// Appends the "lower-bound" and "upper-bound" elements of a range.
void AppendRangeElements(VelkorDomDocument& oDocument, XmlDomElement& oElement,
                         const char* pszLower, const char* pszUpper)
{
    // BeginList and EndList bracket the children, and the steps for a child keep one order: mark
    // the list, add the line break, append the element. The break has to come first, since nodes
    // are appended at the end and it would otherwise follow its element.
    oDocument.BeginList(oElement);
    const std::pair<const char*, const char*> aChildren[] = {{"lower-bound", pszLower},
                                                             {"upper-bound", pszUpper}};
    for (const auto& [pszName, pszText] : aChildren)
    {
        oDocument.MarkListNotEmpty();
        oDocument.AppendLineBreak(oElement, oDocument.GetIndentation());
        XmlDomDocument& oDom = oDocument.GetDocument();
        const std::unique_ptr<XmlDomElement> poChild =
            CreateElementWithSyntax(oDom, pszName, CpssSyntax(CpssSyntax::ECPSS_INTEGER));
        // Both texts are consumed inside this call, so callers may pass pointers into temporary
        // Utf8Text objects.
        const std::unique_ptr<XmlDomText> poText = oDom.createTextNodeUtf8(pszText);
        poChild->appendText(*poText);
        oElement.appendElement(*poChild);
    }
    oDocument.EndList(oElement, false);
}

/// Appends `<name syntax="integer">number</name>` to `oParent`.
void AppendIntegerElement(XmlDomDocument& oDocument, XmlDomElement& oParent, const char* pszName,
                          std::int32_t iValue)
{
    // Adds no line break and doesn't mark the list; the caller does both before the call, as
    // CreateAndAddResolutionElements shows.
    const std::unique_ptr<XmlDomElement> poElement =
        CreateElementWithSyntax(oDocument, pszName, CpssSyntax(CpssSyntax::ECPSS_INTEGER));
    const std::unique_ptr<XmlDomText> poText = oDocument.createTextNodeUtf8(Utf8Text(iValue).Get());
    poElement->appendText(*poText);
    oParent.appendElement(*poElement);
}

/// Whether a value's CPSS string is read as a number for ordering.
bool IsNumericValue(const ValueId& oValue)
{
    // One associated feature with an integer or enum leaf syntax is enough to make the value
    // numeric; a value without associated features is not.
    const FeatureIdList& oFeatures = oValue.GetValueDictionaryEntry().GetAssociatedFeatures();
    const auto IsNumeric = [](const FeatureId& o)
    {
        const CpssSyntax::CpssSyntaxEnum e = o.GetCpssSyntax().GetLeafSyntax().GetSyntaxEnum();
        return e == CpssSyntax::ECPSS_INTEGER || e == CpssSyntax::ECPSS_ENUM;
    };
    for (const FeatureId& o : oFeatures.GetFeatures())
        if (IsNumeric(o))
            return true;
    return false;
}

// The one text comparison behind the ordering. The packed keys made by MakeSortEntry and compared
// in EntryLess stand in for it, so a change of this order, for instance to ignore case, has to be
// made in those keys too.
int CompareCpss(const CVString& s1, const CVString& s2)
{
    return s1.Compare(s2);
}

/// The rank of a capability type among the capabilities of one feature.
std::int64_t CapabilityRank(CapabilityTypeEnum e)
{
    // Three types come first in the order given here; the others follow by their own number, moved
    // up by 3 so that a type numbered 0 or more can't share a rank with them. For example 24007
    // has rank 1 and 24010 has rank 24013. The 64-bit result keeps the addition from overflowing.
    switch (static_cast<std::int32_t>(e))
    {
        case 24004:
            return 0;
        case 24007:
            return 1;
        case 24008:
            return 2;
        default:
            return 3 + static_cast<std::int64_t>(e);
    }
}

/// The feature number of a feature or capability id.
tagFeatureEnum FeatureOf(const AttributeId& oId)
{
    // Whatever is not a capability is cast to FeatureId unchecked, so callers first establish that
    // the id is of a setting kind.
    if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return static_cast<const CapabilityId&>(oId).GetFeatureEnum();
    return static_cast<const FeatureId&>(oId).GetFeatureEnum();
}

/// Rule 1 of the ordering.
bool CpssStringLess(const AttributeId& oA, const AttributeId& oB)
{
    // Compares the strings of the ids themselves, not of the values; used where the two ids are of
    // kinds that have no common order.
    return CompareCpss(oA.GetAsCpssString(), oB.GetAsCpssString()) < 0;
}

/// Rule 2, with the CPSS strings of the two features given.
bool SettingIdLess(const AttributeId& oA, const CVString& sNameA, const AttributeId& oB,
                   const CVString& sNameB)
{
    // FEAT_JOB precedes the other features, which follow by name. Within one feature its
    // capabilities come first, by CapabilityRank, and the feature itself last: the capabilities
    // 24004 and 24008 of a feature are written in that order, then the feature.
    const tagFeatureEnum eA = FeatureOf(oA);
    const tagFeatureEnum eB = FeatureOf(oB);
    if (eA != eB)
    {
        if (eA == FEAT_JOB)
            return true;
        if (eB == FEAT_JOB)
            return false;
        // Different features with the same name compare as equal here, and ExportAttributeList
        // keeps one of several equal members.
        return CompareCpss(sNameA, sNameB) < 0;
    }
    const bool fCapA = oA.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
    const bool fCapB = oB.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
    if (fCapA && !fCapB)
        return true;
    // Covers two cases: a feature against a capability, where the feature comes later, and the
    // same feature twice, where neither is less and the two count as equal.
    if (!fCapA)
        return false;
    return CapabilityRank(static_cast<const CapabilityId&>(oA).GetCapabilityTypeEnum()) <
           CapabilityRank(static_cast<const CapabilityId&>(oB).GetCapabilityTypeEnum());
}

// The kinds for which the casts in FeatureOf are valid.
bool IsSettingKind(AttributeId::AttributeIdEnum e)
{
    return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY;
}

/// The CPSS string of the feature of a setting id; empty for other ids.
CVString FeatureNameOf(const AttributeId& oId)
{
    if (!IsSettingKind(oId.GetAttributeIdEnum()))
        return CVString();
    // For a capability this is the name of the feature it belongs to, which keeps capabilities
    // next to their feature in the sorted output.
    return FeatureId(FeatureOf(oId)).GetAsCpssString();
}

// Orders two list items by the options they hold. Items for which neither is less count as
// duplicates, and the exported list keeps the first of them.
bool OptionItemLess(const AttributeId& oItemA, const AttributeId& oItemB, const OptionValue& oA,
                    const OptionValue& oB)
{
    const AttributeId& oHeldA = oA.GetValue();
    const AttributeId& oHeldB = oB.GetValue();
    const auto eKindA = oHeldA.GetAttributeIdEnum();
    const auto eKindB = oHeldB.GetAttributeIdEnum();
    const auto IsSetting = [](AttributeId::AttributeIdEnum e)
    { return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY; };
    // A feature and a capability may be compared with each other; for other mixed kinds the
    // strings of the item ids decide.
    if (eKindA != eKindB && !(IsSetting(eKindA) && IsSetting(eKindB)))
        return CpssStringLess(oItemA, oItemB);
    if (IsSetting(eKindA))
    {
        const tagFeatureEnum eA = FeatureOf(oHeldA);
        const tagFeatureEnum eB = FeatureOf(oHeldB);
        // Items that name the same feature are equal even when one holds the feature and the other
        // a capability of it.
        if (eA == eB)
            return false;
        return CompareCpss(FeatureId(eA).GetAsCpssString(), FeatureId(eB).GetAsCpssString()) < 0;
    }
    if (eKindA != AttributeId::ATTRIBUTE_ID_VALUE)
        QD_THROW(ExceptionInappropriateAttributeId);
    const auto& oValueA = static_cast<const ValueId&>(oHeldA);
    const auto& oValueB = static_cast<const ValueId&>(oHeldB);
    if (oValueA.GetValueEnum() == oValueB.GetValueEnum())
        return false;
    // VAL_UNSPECIFIED goes before the other values. Both sides have to be tested: checking just
    // one would make the result depend on the order of the arguments. The case of both being
    // unspecified has already returned above.
    if (oValueA.GetValueEnum() == VAL_UNSPECIFIED)
        return true;
    if (oValueB.GetValueEnum() == VAL_UNSPECIFIED)
        return false;
    const CVString sA = oValueA.GetAsCpssString();
    const CVString sB = oValueB.GetAsCpssString();
    // One numeric side is enough for a comparison as numbers. It puts "9" before "10", where a
    // comparison as text would put "10" first. Texts that give equal numbers go on to the text
    // comparison below, so different spellings of a number stay distinct.
    if (IsNumericValue(oValueA) || IsNumericValue(oValueB))
    {
        const Number oNa(sA, false);
        const Number oNb(sB, false);
        if (oNa != oNb)
            return oNa < oNb;
    }
    return CompareCpss(sA, sB) < 0;
}

/// A member of a list being sorted, with its feature's name read once.
struct SortEntry
{
    // Not owned: it points into the list being exported, which has to outlive the entry.
    const Attribute* poAttribute;
    CVString sFeatureName;  ///< for feature and capability ids
    /// The name's first eight units (0 after its end), as `CVString::Compare`
    /// orders them: keys that differ order two names as their comparison does.
    std::array<std::uint64_t, 2> auNamePrefix{};
    // Meaningful when fSetting is true; for other ids it stays 0, and EntryLess checks fSetting
    // before it reads this.
    tagFeatureEnum eFeature = static_cast<tagFeatureEnum>(0);
    bool fSetting = false;
};

// Reads the name once per member, so that the many comparisons of a sort don't fetch it again, and
// packs its start into two integers that can be compared without touching the string.
SortEntry MakeSortEntry(const Attribute* poAttribute)
{
    SortEntry oEntry{poAttribute, FeatureNameOf(poAttribute->GetAttributeId())};
    const AttributeId& oId = poAttribute->GetAttributeId();
    oEntry.fSetting = IsSettingKind(oId.GetAttributeIdEnum());
    if (!oEntry.fSetting)
        return oEntry;
    oEntry.eFeature = FeatureOf(oId);
    const std::u16string_view sName = oEntry.sFeatureName.GetView();
    bool fEnded = false;
    for (std::size_t u = 0; u < 8; ++u)
    {
        // Once the end or a zero unit is reached the flag stays set and the remaining units count
        // as 0. A name that is the beginning of a longer one therefore gets the smaller key.
        fEnded = fEnded || u >= sName.size() || sName[u] == 0;
        // Four 16-bit units go into a word, the first in the highest bits, so comparing the words
        // as integers compares the units from left to right. "ab" gives 0x0061006200000000 and a
        // second word of 0.
        std::uint64_t& uKey = oEntry.auNamePrefix[u / 4];
        uKey = (uKey << 16) | (fEnded ? 0 : sName[u]);
    }
    return oEntry;
}

/// `AttributeTranslatorForXml::LessThan` over sort entries.
bool EntryLess(const SortEntry& oA, const SortEntry& oB)
{
    // The shortcut holds just where the name decides: two settings of different features, neither
    // of them FEAT_JOB, whose place doesn't depend on its name. "media-col" and "media-type"
    // differ in their seventh unit and are settled by the second word; "media-col" and
    // "media-color" share the first eight units and need the full comparison below.
    if (oA.fSetting && oB.fSetting && oA.eFeature != oB.eFeature && oA.eFeature != FEAT_JOB &&
        oB.eFeature != FEAT_JOB &&
        (oA.auNamePrefix[0] != oB.auNamePrefix[0] || oA.auNamePrefix[1] != oB.auNamePrefix[1]))
        return oA.auNamePrefix[0] != oB.auNamePrefix[0] ? oA.auNamePrefix[0] < oB.auNamePrefix[0]
                                                        : oA.auNamePrefix[1] < oB.auNamePrefix[1];
    const AttributeId& oIdA = oA.poAttribute->GetAttributeId();
    const AttributeId& oIdB = oB.poAttribute->GetAttributeId();
    // Uses the names stored in the entries, where LessThan would have to build both again for the
    // comparison.
    if (oA.fSetting && oB.fSetting)
        return SettingIdLess(oIdA, oA.sFeatureName, oIdB, oB.sFeatureName);
    // At least one side is not a setting here, so LessThan goes by id strings or by list item
    // values and needs no feature name.
    return AttributeTranslatorForXml::LessThan(*oA.poAttribute, *oB.poAttribute);
}

}  // namespace

// ---- Ordering

bool AttributeTranslatorForXml::LessThan(const Attribute& oA, const Attribute& oB)
{
    // Tests the ids first and looks at values just for two list items. The result has to be a
    // consistent strict order, since std::set and std::stable_sort rely on it, and "neither is
    // less" is what makes two members duplicates in ExportAttributeList.
    const AttributeId& oIdA = oA.GetAttributeId();
    const AttributeId& oIdB = oB.GetAttributeId();
    const auto eA = oIdA.GetAttributeIdEnum();
    const auto eB = oIdB.GetAttributeIdEnum();
    const auto IsSetting = [](AttributeId::AttributeIdEnum e)
    { return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY; };
    if (eA != eB && !(IsSetting(eA) && IsSetting(eB)))
        return CpssStringLess(oIdA, oIdB);
    if (IsSetting(eA))
        return SettingIdLess(oIdA, FeatureNameOf(oIdA), oIdB, FeatureNameOf(oIdB));
    if (eA != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        QD_THROW(ExceptionInappropriateAttributeId);
    // From here on both members are list items, and each must have a value: the pointers are used
    // without a test.
    const AttributeValue* poA = oA.GetAttributeValuePtr();
    const AttributeValue* poB = oB.GetAttributeValuePtr();
    const AttributeValueEnum eKindA = poA->GetAttributeValueType();
    const AttributeValueEnum eKindB = poB->GetAttributeValueType();
    if (eKindA == AVTE_OPTION && eKindB == AVTE_OPTION)
        return OptionItemLess(oIdA, oIdB, static_cast<const OptionValue&>(*poA),
                              static_cast<const OptionValue&>(*poB));
    // Strings, ranges and nested lists keep their position in the list. As their item indexes
    // differ, two equal strings at positions 0 and 1 don't count as duplicates and both are
    // written.
    const bool fBothInOwnOrder =
        eKindA == eKindB &&
        (eKindA == AVTE_STRING || eKindA == AVTE_RANGEOFINTEGER || eKindA == AVTE_RANGEOFDIMENSION);
    if (fBothInOwnOrder || (poA->IsList() && poB->IsList()))
        return static_cast<const ListOfValuesItemId&>(oIdA).GetItemIndex() <
               static_cast<const ListOfValuesItemId&>(oIdB).GetItemIndex();
    // These kinds are sorted by the value's own comparison, so an integer list loses both its
    // original order and its repetitions.
    if (eKindA == eKindB &&
        (eKindA == AVTE_RESOLUTION || eKindA == AVTE_INTEGER || eKindA == AVTE_DIMENSION))
        return poA->LessThan(*poB);
    // Reached by the remaining pairs, among them values of different kinds such as an integer and
    // an option; their text forms are compared.
    return CompareCpss(poA->GetAsCpssString(), poB->GetAsCpssString()) < 0;
}

// ---- Export

namespace
{

/// The parsed template of the last export on this thread.
struct ParsedTemplate
{
    // The bytes that poDocument was parsed from; DocumentOfTemplate compares them with the next
    // template to decide whether the parsed form can be used again.
    std::string sText;
    // Kept as parsed: exports fill a copy of it or a separate tree, so the content of one export
    // doesn't show up in the next.
    std::unique_ptr<MicrosoftDomDocument> poDocument;
    /// Whether the template is a root element with attributes only, which an
    /// export fills as its own tree; its name and attributes as UTF-8.
    bool fPlainRoot = false;
    std::string sRootName;
    // May be partly filled when ReadPlainRoot gives up on the way, so it must not be read unless
    // fPlainRoot is set.
    std::vector<std::pair<std::string, std::string>> vRootAttributes;
};

// Decides whether the root can be rebuilt from its name and attributes. Any early return leaves
// fPlainRoot false, and DocumentOfTemplate then copies the parsed document instead.
void ReadPlainRoot(ParsedTemplate& oTemplate)
{
    const std::unique_ptr<XmlDomNode> poRoot =
        oTemplate.poDocument->getDocumentElement()->getAsNode();
    // Any child node rules the shortcut out, even mere text, because the rebuilt tree would lose
    // it.
    if (!poRoot->isValid() || poRoot->getNumberOfChildNodes() != 0)
        return;
    const std::unique_ptr<XmlDomNamedNodeMap> poAttributes = poRoot->getAttributes();
    const LONG cAttributes = poAttributes->getLength();
    for (LONG i = 0; i < cAttributes; ++i)
    {
        CVString sName;
        CVString sValue;
        // A namespace declaration also rules the shortcut out, as does an attribute that can't be
        // read.
        if (!poAttributes->getNameAndValueAt(static_cast<unsigned>(i), sName, sValue) ||
            sName.GetView().starts_with(u"xmlns"))
            return;
        oTemplate.vRootAttributes.emplace_back(sName.ToUtf8(), sValue.ToUtf8());
    }
    oTemplate.sRootName = poRoot->getNodeName().ToUtf8();
    // Set last, so a true flag means that the name and the whole attribute list have been read.
    oTemplate.fPlainRoot = true;
}

/// A new document holding the parsed template.
std::unique_ptr<XmlDomDocument> DocumentOfTemplate(ByteBuffer& oTemplate)
{
    // Every export of a document type starts from the same few bytes: they
    // are parsed once per thread and each export fills a copy, or a tree of
    // its own when the template is a bare root element.
    thread_local ParsedTemplate t_oLast;
    // A view of the caller's buffer, not a copy; the bytes are copied into sText before they are
    // remembered.
    const std::string_view sTemplate(reinterpret_cast<const char*>(oTemplate.data()),
                                     oTemplate.size());
    // One template is remembered per thread. A thread that alternates between two document types
    // parses at each change.
    if (t_oLast.poDocument == nullptr || t_oLast.sText != sTemplate)
    {
        // The old entry is dropped before parsing. If the parse throws, poDocument is null and the
        // next call parses again, rather than matching a half-replaced entry.
        t_oLast = ParsedTemplate();
        std::unique_ptr<MicrosoftXmlParser> poParser;
        try
        {
            poParser = std::make_unique<MicrosoftXmlParser>(CVString(), false);
        }
        catch (const VpifParseException&)
        {
            throw;
        }
        catch (...)
        {
            // Just the creation of the parser is reported as an initialization failure. The parse
            // call below stands outside this try block, so its exceptions leave with their own
            // type.
            QD_THROW_VPIF_PARSE(VpifParseException::XMLEXCEPTION_DURING_VPXML_INITIALIZATION);
        }
        poParser->parse(oTemplate.data(), static_cast<ULONG>(oTemplate.size()));
        std::unique_ptr<XmlDomDocument> poParsed = poParser->getDocument();
        auto* poEngineDocument = dynamic_cast<MicrosoftDomDocument*>(poParsed.get());
        // A document of another class is handed to the caller without being remembered, so the
        // next call parses again.
        if (poEngineDocument == nullptr)
            return poParsed;
        // Ownership passes through the raw pointer: release has to come before the reset below, or
        // two smart pointers would delete the same document.
        poParsed.release();
        t_oLast.poDocument.reset(poEngineDocument);
        ReadPlainRoot(t_oLast);
        // The text is recorded after everything else has succeeded, so that an exception in
        // ReadPlainRoot doesn't leave the new text standing next to an incomplete entry.
        t_oLast.sText.assign(sTemplate);
    }
    if (t_oLast.fPlainRoot)
    {
        // The views refer to strings in t_oLast and stay valid until this thread replaces its
        // entry.
        std::vector<std::pair<std::string_view, std::string_view>> vAttributes;
        vAttributes.reserve(t_oLast.vRootAttributes.size());
        for (const auto& [sName, sValue] : t_oLast.vRootAttributes)
            vAttributes.emplace_back(sName, sValue);
        return std::make_unique<AttributeXmlTreeDocument>(t_oLast.sRootName, vAttributes);
    }
    // A copy, because the export appends its elements to the document it receives.
    return t_oLast.poDocument->CopyDocument();
}

}  // namespace

// Runs in four steps: get the template, make a document from it, let ExportToDomDocument fill the
// root, then write prolog and tree to oOut. A failure in any of them leaves as a parse exception.
void AttributeTranslatorForXml::ExportToBuffer(ByteBuffer& oOut, XmlEncodingEnum eEncoding,
                                               bool fPrettyPrint) const
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML,
                              u"AttributeTranslatorForXml::ExportToBuffer");
    try
    {
        // Needed twice, for the document and again for the prolog, so it has to stay unchanged
        // until the tree is filled.
        ByteBuffer oTemplate;
        GetXmlTemplate(oTemplate);
        std::unique_ptr<XmlDomDocument> poDocument = DocumentOfTemplate(oTemplate);
        // The root has to be fetched before the document is moved into the wrapper; after the move
        // poDocument is null.
        std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
        if (!poRoot->isValid())
            QD_THROW_VPIF_PARSE(VpifParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT);
        std::unique_ptr<VelkorDomDocument> poWrapper =
            CreateVelkorDomDocument(std::move(poDocument), fPrettyPrint);
        ExportToDomDocument(*poWrapper, *poRoot);

        // The prolog is taken from the bytes of the template, since a tree rebuilt from the root's
        // name and attributes holds nothing of what stood before the root.
        const std::string sProlog = AttributeXmlWriter::PrologOfTemplate(oTemplate);
        const std::unique_ptr<XmlDomNode> poRootNode = poRoot->getAsNode();
        // The encoding selects the callback that receives the output; prolog and tree are the same
        // in both branches.
        if (eEncoding == E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT)
        {
            XmlOutputEscapedVcptBufferCallback oCallback(oOut);
            AttributeXmlWriter::Write(sProlog, *poRootNode, oCallback);
        }
        else
        {
            XmlOutputByteBufferCallback oCallback(oOut);
            AttributeXmlWriter::Write(sProlog, *poRootNode, oCallback);
        }
    }
    catch (const VpifParseException&)
    {
        throw;
    }
    catch (...)
    {
        // Other exceptions are reported under this one code, including those that the ordering or
        // the syntax conversion throws for an id or value it doesn't handle, so callers have one
        // exception type to deal with.
        QD_THROW_VPIF_PARSE(VpifParseException::DOMEXCEPTION_DURING_NODE_CREATION);
    }
}

// The whole output is built in memory before the file object is created, so an export that fails
// throws before the file at sPath is touched.
void AttributeTranslatorForXml::ExportFile(const CVString& sPath, XmlEncodingEnum eEncoding,
                                           bool fPrettyPrint) const
{
    ByteBuffer oBuffer;
    ExportToBuffer(oBuffer, eEncoding, fPrettyPrint);
    SimpleFile oFile(sPath, static_cast<_CharacterEncodingMode>(0));
    oFile.WriteTheFile(oBuffer, static_cast<FileAttributeActionEnum>(1));
}

// Gathers the members of a list, sorts them, drops duplicates and passes the rest to
// ExportAttributeInstance, which calls back here for nested lists. Exceptions and inserts of the
// special pages are handed to ExportExceptionsOrInserts instead.
void AttributeTranslatorForXml::ExportAttributeList(
    const Settings& oSettings, const ListValue& oList, const AttributeFilter& oFilter,
    const SettingIdWithContext& oContext, VelkorDomDocument& oDocument, XmlDomElement& oParent,
    CpssContextConversionBehaviorEnum eBehaviour, ExpandInsertsAndExceptionsEnum eExpansion,
    bool fTopLevel, bool fFinishCategories) const
{
    // Exceptions and inserts are written as the special pages see them: one
    // entry per page range or per page, in page order.
    if (eExpansion == E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS && m_poSpecialPages != nullptr &&
        !oContext.IsFeatJob() &&
        oContext.GetSetting().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        (oContext.GetSetting().GetFeatureEnum() == FEAT_PAGE_OVERRIDES ||
         oContext.GetSetting().GetFeatureEnum() == FEAT_INSERT_SHEET) &&
        !oList.IsEmpty())
    {
        ExportExceptionsOrInserts(oSettings, oList, oFilter, oContext, oDocument, oParent,
                                  eBehaviour,
                                  oContext.GetSetting().GetFeatureEnum() == FEAT_INSERT_SHEET,
                                  fTopLevel, fFinishCategories);
        // The other method has written the list completely, with its own BeginList and EndList.
        return;
    }
    // The members in the order they are written: sorted with equal members
    // in list order; of members that compare equal only the first is
    // written.
    std::vector<const Attribute*> vpoWritten;
    if (oList.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        // A list of values may repeat its few values any number of times:
        // each member is looked up among the distinct ones kept so far, so
        // that the cost grows with the members times the logarithm of the
        // distinct values, not of the members. Its members are items, which
        // the translator's ordering compares directly.
        const auto Less = [](const Attribute* poA, const Attribute* poB)
        { return LessThan(*poA, *poB); };
        // Insertion ignores a member equal to one already in the set, so the first in list order
        // stays, and walking the set yields the sorted order. Integer items 7, 3, 7 come out as 3,
        // 7.
        std::set<const Attribute*, decltype(Less)> setDistinct(Less);
        for (const std::unique_ptr<ListValueIterator> poIt = oList.GetIterator();
             oList.IsValid(*poIt); oList.Increment(*poIt))
            setDistinct.insert(oList.GetAttribute(*poIt));
        vpoWritten.assign(setDistinct.begin(), setDistinct.end());
        oDocument.BeginList(oParent);
    }
    else
    {
        std::vector<SortEntry> voSorted;
        voSorted.reserve(oList.GetNumberOfAttributes());
        // The flag belongs to the list being written, not to a member: wrappers are removed
        // directly inside the database and left in place elsewhere.
        const bool fInMediaColDatabase =
            !oContext.IsFeatJob() &&
            oContext.GetSetting().GetFeatureEnum() == FEAT_MEDIA_COL_DATABASE;
        for (const std::unique_ptr<ListValueIterator> poIt = oList.GetIterator();
             oList.IsValid(*poIt); oList.Increment(*poIt))
        {
            const Attribute* poAttribute = oList.GetAttribute(*poIt);
            const AttributeValue* poValue = poAttribute->GetAttributeValuePtr();
            const AttributeId& oId = poAttribute->GetAttributeId();
            if (fInMediaColDatabase && poValue != nullptr && poValue->IsList() &&
                oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
                static_cast<const FeatureId&>(oId).GetFeatureEnum() == FEAT_MEDIA_COL)
            {
                // An entry of the database is written without its "media-col"
                // wrapper; reading puts the wrapper back.
                const ListValue& oMembers = poValue->GetListValue();
                for (const std::unique_ptr<ListValueIterator> poMember = oMembers.GetIterator();
                     oMembers.IsValid(*poMember); oMembers.Increment(*poMember))
                {
                    // The members of the wrapper join the same vector as the other entries, so
                    // they are sorted and checked for duplicates together with them.
                    const Attribute* poMember2 = oMembers.GetAttribute(*poMember);
                    voSorted.push_back(MakeSortEntry(poMember2));
                }
                continue;
            }
            voSorted.push_back(MakeSortEntry(poAttribute));
        }
        oDocument.BeginList(oParent);
        // The entries stay in place; their addresses are sorted.
        const auto Less = [](const SortEntry* poA, const SortEntry* poB)
        { return EntryLess(*poA, *poB); };
        // The addresses point into voSorted, which must not grow from here on: a reallocation
        // would invalidate them. That is why this vector is filled after the collecting loop has
        // ended.
        std::vector<const SortEntry*> vpoSorted;
        vpoSorted.reserve(voSorted.size());
        for (const SortEntry& oEntry : voSorted)
            vpoSorted.push_back(&oEntry);
        // Stability matters for the next step: std::unique keeps the first of a run of equal
        // entries, and with a stable sort that is the one that stood first in the list.
        std::stable_sort(vpoSorted.begin(), vpoSorted.end(), Less);
        // Equal means that neither entry is less than the other. Since the range is sorted, equal
        // entries are neighbours, which is what std::unique needs.
        vpoSorted.erase(std::unique(vpoSorted.begin(), vpoSorted.end(),
                                    [&](const SortEntry* poA, const SortEntry* poB)
                                    { return !Less(poA, poB) && !Less(poB, poA); }),
                        vpoSorted.end());
        vpoWritten.reserve(vpoSorted.size());
        for (const SortEntry* poEntry : vpoSorted)
            vpoWritten.push_back(poEntry->poAttribute);
    }
    for (const Attribute* poAttribute : vpoWritten)
    {
        const AttributeId& oId = poAttribute->GetAttributeId();
        // Under these two behaviours a feature that has a corresponding context feature is written
        // under that feature's id. The sorting is already done, so the element appears at the
        // place of the original feature.
        if ((eBehaviour == E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT ||
             eBehaviour == E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT) &&
            oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
        {
            const auto& oFeature = static_cast<const FeatureId&>(oId);
            const std::unique_ptr<FeatureId> poContextFeature =
                oFeature.TryToGetCorrespondingContextFeature();
            const AttributeValue* poValue = poAttribute->GetAttributeValuePtr();
            if (poContextFeature != nullptr)
            {
                std::unique_ptr<AttributeValue> poConverted;
                // A feature whose syntax is not a list of values hands its value over as it is.
                if (oFeature.GetUniqueSyntax() != AVTE_LISTOFVALUES)
                {
                    poConverted = poValue->Clone();
                }
                else if (poValue->IsList() && poValue->GetListValue().GetNumberOfAttributes() == 1)
                {
                    // A list with exactly one item is unwrapped: a list holding A becomes the
                    // plain value A. A list with no item or with two or more leaves poConverted
                    // null, and the member is then written under its original id below.
                    const Attribute* poItem = poValue->GetListValue().GetAttributeByIndex(0);
                    if (poItem != nullptr && poItem->GetAttributeValuePtr() != nullptr)
                        poConverted = poItem->GetAttributeValuePtr()->Clone();
                }
                if (poConverted != nullptr)
                {
                    // Owns the converted value for the duration of this call; the settings
                    // themselves stay unchanged.
                    const Attribute oConverted(*poContextFeature, std::move(poConverted));
                    ExportAttributeInstance(oSettings, oConverted, oFilter, oContext, oDocument,
                                            oParent, eBehaviour, eExpansion, fTopLevel,
                                            fFinishCategories);
                    continue;
                }
            }
        }
        ExportAttributeInstance(oSettings, *poAttribute, oFilter, oContext, oDocument, oParent,
                                eBehaviour, eExpansion, fTopLevel, fFinishCategories);
    }
    // Closes the BeginList of whichever branch gathered the members.
    oDocument.EndList(oParent, fFinishCategories);
}

// Withholds nothing here. ExportAttributeInstance asks it after the filter has agreed, and also
// when the filter passes everything.
bool AttributeTranslatorForXml::IsWithheldFromExport(const SettingIdWithContext&) const
{
    return false;
}

// Here the element goes directly into the parent it was given. The caller appends both the line
// break and the element to the returned node.
XmlDomElement& AttributeTranslatorForXml::GetParentNode(VelkorDomDocument&, XmlDomElement& oParent,
                                                        bool, const AttributeId&) const
{
    return oParent;
}

// Follows the lines of a special pages summary instead of the list, so neither the sorting nor the
// removal of duplicates in ExportAttributeList applies. m_poSpecialPages must not be null;
// ExportAttributeList checks it before calling.
void AttributeTranslatorForXml::ExportExceptionsOrInserts(
    const Settings& oSettings, const ListValue& oList, const AttributeFilter& oFilter,
    const SettingIdWithContext& oContext, VelkorDomDocument& oDocument, XmlDomElement& oParent,
    CpssContextConversionBehaviorEnum eBehaviour, bool fInserts, bool fTopLevel,
    bool fFinishCategories) const
{
    // The facade only reads the store it is made on.
    SpecialPagesSummaryItemList oSummary;
    const std::unique_ptr<SpecialPagesServices> poFacade =
        SpecialPagesServices::PopulateSummaryList(
            *m_poSpecialPages, const_cast<Settings&>(oSettings),
            fInserts ? SpecialPageSummaryItem::ORDER_INSERT
                     : SpecialPageSummaryItem::ORDER_EXCEPTION,
            oSummary);
    const std::unique_ptr<AttributeValue> poEntries = oList.Clone();
    const ListValue& oEntries = poEntries->GetListValue();
    oDocument.BeginList(oParent);
    oSummary.ResetIndex();
    while (const SpecialPageSummaryItem* poLine = oSummary.GetNextItem())
    {
        // The index is the position of the entry in the settings, so oList has to be the list that
        // the summary was made from. A line whose index lies beyond the end is skipped.
        const std::uint32_t uIndex = poLine->GetSpecialPageItem().GetIndexInSettings();
        if (uIndex >= oEntries.GetNumberOfAttributes())
            continue;
        const Attribute* poEntry = oEntries.GetAttributeByIndex(uIndex);
        // Skipping entries without a list of attributes is also what makes the cast of oMembers
        // below valid.
        if (poEntry == nullptr || poEntry->GetAttributeValuePtr() == nullptr ||
            poEntry->GetAttributeValuePtr()->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
            continue;
        // Each line writes its own copy of the entry: an entry of several
        // ranges or pages is written once per range or page.
        Attribute oLine(*poEntry);
        auto& oMembers =
            static_cast<ListOfAttributes&>(oLine.GetAttributeValuePtr()->GetListValue());
        if (fInserts)
        {
            const auto& oInsert = static_cast<const InsertSummaryItem&>(*poLine);
            // Position and count come from the summary line and replace what the copied entry
            // held; its other members are written as they are.
            oMembers.SetAttributeValue(
                FeatureId(FEAT_INSERT_AFTER_PAGE_NUMBER),
                std::make_unique<IntegerValue>(static_cast<std::int32_t>(oInsert.GetAfterPage())));
            oMembers.SetAttributeValue(
                FeatureId(FEAT_INSERT_COUNT),
                std::make_unique<IntegerValue>(static_cast<std::int32_t>(oInsert.GetQuantity())));
        }
        else
        {
            const PageRange& oRange =
                static_cast<const ExceptionSummaryItem&>(*poLine).GetPageRange();
            auto poPages = std::make_unique<ListOfValues>();
            poPages->AddAttributeValue(
                std::make_unique<RangeOfIntegerValue>(static_cast<std::int32_t>(oRange.GetFrom()),
                                                      static_cast<std::int32_t>(oRange.GetTo())));
            oMembers.SetAttributeValue(FeatureId(FEAT_PAGES), std::move(poPages));
        }
        // Expansion is switched off for the content of the line, so lists nested in it go through
        // the normal sorted path and don't start another expansion.
        ExportAttributeInstance(oSettings, oLine, oFilter, oContext, oDocument, oParent, eBehaviour,
                                E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, fTopLevel,
                                fFinishCategories);
    }
    oDocument.EndList(oParent, fFinishCategories);
}

// Checks whether the attribute is to be written, builds its element apart from the tree, and
// appends it at the very end. A value that turns out to be left out therefore leaves no trace in
// the parent.
void AttributeTranslatorForXml::ExportAttributeInstance(
    const Settings& oSettings, const Attribute& oAttribute, const AttributeFilter& oFilter,
    const SettingIdWithContext& oContext, VelkorDomDocument& oDocument, XmlDomElement& oParent,
    CpssContextConversionBehaviorEnum eBehaviour, ExpandInsertsAndExceptionsEnum eExpansion,
    bool fTopLevel, bool) const
{
    const AttributeValue* poValue = oAttribute.GetAttributeValuePtr();
    if (poValue == nullptr)
        return;
    // An unspecified value is dropped unless the filter passes everything or explicitly asks for
    // it.
    if (!poValue->IsSpecified() && !oFilter.IsPassAll() &&
        !oFilter.ShouldExportUnspecifiedAttribute(oSettings, oAttribute))
        return;
    const AttributeId& oId = oAttribute.GetAttributeId();
    // The child's context is the position from which the filter judges this attribute and under
    // which its nested members are exported. A null result means that the attribute is not
    // written.
    const std::unique_ptr<SettingIdWithContext> poChild =
        const_cast<AttributeTranslatorForXml*>(this)->GetUpdatedContextForAttribute(oContext, oId,
                                                                                    true, false);
    if (poChild == nullptr)
        return;
    if (!oFilter.IsPassAll() &&
        !oFilter.DoesSettingParticipateInExport(*poChild, poValue->IsList()))
        return;
    if (IsWithheldFromExport(*poChild))
        return;
    XmlDomElement& oTarget = GetParentNode(oDocument, oParent, fTopLevel, oId);
    XmlDomDocument& oDom = oDocument.GetDocument();
    // A placeholder: CreateElementNodeForAttribute stores the syntax it chose here, and the text
    // branch below depends on it.
    CpssSyntax oSyntax(CpssSyntax::ECPSS_UNDEFINED);
    const std::unique_ptr<XmlDomElement> poElement =
        CreateElementNodeForAttribute(oDom, oId, poChild->GetSetting(), *poValue, oSyntax);

    // When it turns false, the finished element is discarded with poElement at the end of the
    // method.
    bool fKeep = true;
    const AttributeValueEnum eKind = poValue->GetAttributeValueType();
    if (poValue->IsList())
    {
        // Recursion with the child's context and into the still detached element. fTopLevel is
        // false from here down, so GetParentNode can tell nested members from those of the
        // outermost list.
        ExportAttributeList(oSettings, poValue->GetListValue(), oFilter, *poChild, oDocument,
                            *poElement, eBehaviour, eExpansion, false, false);
        // A list whose members were all filtered out has no child nodes, and it is dropped unless
        // empty lists are allowed.
        fKeep =
            poElement->getAsNode()->getNumberOfChildNodes() > 0 || AllowEmptyListsToBeExported();
    }
    else if (eKind == AVTE_RANGEOFINTEGER)
    {
        const auto& o = static_cast<const RangeOfIntegerValue&>(*poValue);
        AppendRangeElements(oDocument, *poElement, Utf8Text(o.GetLowerBound()).Get(),
                            Utf8Text(o.GetUpperBound()).Get());
    }
    else if (eKind == AVTE_RANGEOFDIMENSION)
    {
        const auto& o = static_cast<const RangeOfDimensionValue&>(*poValue);
        // Both bounds are written in hundredths of a millimetre: 210 mm becomes 21000.
        AppendRangeElements(oDocument, *poElement,
                            Utf8Text(DimensionHundredths(o.GetLowerBound())).Get(),
                            Utf8Text(DimensionHundredths(o.GetUpperBound())).Get());
    }
    else if (eKind == AVTE_RESOLUTION)
    {
        const auto& o = static_cast<const ResolutionValue&>(*poValue);
        CreateAndAddResolutionElements(oDocument, *poElement, o.GetCrossFeed(),
                                       o.GetFeedDirection(), o.GetUnits());
    }
    else
    {
        CVString sText = poValue->GetAsCpssString();
        // The setting calls for a range but the value is a single one, so it is written as a range
        // with equal bounds: "600" gives a lower and an upper bound of 600. If no number text
        // results, the element is left out.
        if (oSyntax.GetLeafSyntax().GetSyntaxEnum() == CpssSyntax::ECPSS_RANGE)
        {
            sText = RoundedNumberText(sText);
            if (sText.GetLength() > 0)
                CreateAndAddRangeElements(oDocument, *poElement, sText, sText);
            else
                fKeep = false;
        }
        // Each branch that leaves the value out has its own reason.
        else if (eKind == AVTE_STRING && sText.GetLength() == 0 &&
                 !AllowEmptyStringValuesToBeExported())
        // NOLINTNEXTLINE(bugprone-branch-clone)
        {
            // An empty string would give an element without content; it is written just when the
            // translator allows that.
            fKeep = false;
        }
        else if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM &&
                 eKind == AVTE_OPTION &&
                 static_cast<const OptionValue&>(*poValue).GetValue().GetAttributeIdEnum() ==
                     AttributeId::ATTRIBUTE_ID_FEATURE &&
                 oFilter.FiltersFeaturesNamedInLists() &&
                 !oFilter.DoesNamedFeatureParticipateInExport(
                     oContext, *poChild,
                     static_cast<const FeatureId&>(
                         static_cast<const OptionValue&>(*poValue).GetValue())))
        {
            // The item names a feature that the filter excludes, so the name is left out of the
            // list too. The filter is given both the context of the list and that of the item.
            fKeep = false;
        }
        else
        {
            const std::unique_ptr<XmlDomText> poText =
                oDom.createTextNodeUtf8(Utf8Text(sText).Get());
            poElement->appendText(*poText);
        }
    }
    if (!fKeep)
        return;
    // Reached just for an element that is kept, so a list whose members all drop out is not
    // marked. Any list opened for the element's own children has been closed by now, so the mark
    // and the indentation concern the list around it.
    oDocument.MarkListNotEmpty();
    oDocument.AppendLineBreak(oTarget, oDocument.GetIndentation());
    oTarget.appendElement(*poElement);
}

// Names depend on the kind of id. Items of a list have no name of their own and share "value";
// kinds other than the three handled here end in the exception.
CVString AttributeTranslatorForXml::ConvertToElementName(const AttributeId& oId)
{
    switch (oId.GetAttributeIdEnum())
    {
        case AttributeId::ATTRIBUTE_ID_FEATURE:
        {
            CVString sName = static_cast<const FeatureId&>(oId).GetUniqueName();
            // Two features are written under another name than their unique name: "allowable"
            // becomes "supported". Code that looks for these elements in the output has to use the
            // written name.
            if (sName == u"tray-feed-allowable")
                return u"tray-feed-supported";
            if (sName == u"input-tray-allowable")
                return u"input-tray-supported";
            return sName;
        }
        case AttributeId::ATTRIBUTE_ID_CAPABILITY:
            return static_cast<const CapabilityId&>(oId).GetUniqueName();
        case AttributeId::ATTRIBUTE_ID_LIST_ITEM:
            return u"value";
        default:
            QD_THROW(ExceptionInappropriateAttributeId);
    }
}

// The kind of the value decides first; the setting is consulted just for options and strings,
// whose syntax the value alone doesn't determine.
CpssSyntax AttributeTranslatorForXml::ConvertToCpssSyntax(const SettingId& oSetting,
                                                          const AttributeValue& oValue)
{
    switch (oValue.GetAttributeValueType())
    {
        case AVTE_OPTION:
        {
            // Such a capability has feature names as its values, so the syntax is keyword whatever
            // the setting itself declares.
            if (IsListOfFeaturesCapability(oSetting))
                return CpssSyntax(CpssSyntax::ECPSS_KEYWORD);
            // Whether the option's id was generated at run time is passed on, because it can
            // affect which simple syntax the setting chooses for it.
            const bool fRunTime = static_cast<const OptionValue&>(oValue)
                                      .GetValue()
                                      .IsDynamicallyGeneratedAttributeId();
            return oSetting.GetCpssSyntax().GetSimpleSyntax(fRunTime);
        }
        case AVTE_INTEGER:
            return CpssSyntax(CpssSyntax::ECPSS_INTEGER);
        case AVTE_DIMENSION:
            return CpssSyntax(CpssSyntax::ECPSS_DIMENSION);
        case AVTE_STRING:
            // Taken from the leaf syntax, so a string inside a list gets the syntax of a member
            // and not that of the list.
            return oSetting.GetCpssSyntax().GetLeafSyntax().GetSimpleSyntax(true);
        case AVTE_BOOLEAN:
            return CpssSyntax(CpssSyntax::ECPSS_BOOLEAN);
        case AVTE_RANGEOFINTEGER:
            return CpssSyntax(CpssSyntax::ECPSS_RANGE);
        case AVTE_RANGEOFDIMENSION:
            return CpssSyntax(CpssSyntax::ECPSS_RANGEOFDIMENSION);
        case AVTE_RESOLUTION:
            return CpssSyntax(CpssSyntax::ECPSS_RESOLUTION);
        case AVTE_LISTOFVALUES:
            return CpssSyntax(CpssSyntax::ECPSS_1SETOF);
        case AVTE_LISTOFATTRIBUTES:
            return CpssSyntax(CpssSyntax::ECPSS_COLLECTION);
        case AVTE_BYTES:
            return CpssSyntax(CpssSyntax::ECPSS_OCTETSTRING);
        case AVTE_DATETIME:
            return CpssSyntax(CpssSyntax::ECPSS_DATETIME);
        default:
            QD_THROW(ExceptionUnhandledSyntax);
    }
}

std::unique_ptr<XmlDomElement> AttributeTranslatorForXml::CreateElementNodeForAttribute(
    XmlDomDocument& oDocument, const AttributeId& oId, const SettingId& oSetting,
    const AttributeValue& oValue, CpssSyntax& oSyntax)
{
    // Must run before the element is created: the syntax both goes into the element's attribute
    // and is returned to the caller through oSyntax.
    oSyntax = ConvertToCpssSyntax(oSetting, oValue);
    return CreateElementWithSyntax(oDocument, Utf8Text(ConvertToElementName(oId)).Get(), oSyntax);
}

void AttributeTranslatorForXml::CreateAndAddRangeElements(VelkorDomDocument& oDocument,
                                                          XmlDomElement& oElement,
                                                          const CVString& sLower,
                                                          const CVString& sUpper)
{
    // The Utf8Text temporaries live until the call returns, which is as long as
    // AppendRangeElements uses their pointers.
    AppendRangeElements(oDocument, oElement, Utf8Text(sLower).Get(), Utf8Text(sUpper).Get());
}

void AttributeTranslatorForXml::CreateAndAddResolutionElements(VelkorDomDocument& oDocument,
                                                               XmlDomElement& oElement,
                                                               std::int32_t iCrossFeed,
                                                               std::int32_t iFeedDirection,
                                                               std::int32_t iUnits)
{
    // The three children are written in the order of this array, with the units as a plain number.
    // Marking and line breaks happen here because AppendIntegerElement leaves them to its caller.
    oDocument.BeginList(oElement);
    const std::pair<const char*, std::int32_t> aChildren[] = {
        {"cross-feed", iCrossFeed}, {"feed-direction", iFeedDirection}, {"units", iUnits}};
    for (const auto& [pszName, iValue] : aChildren)
    {
        oDocument.MarkListNotEmpty();
        oDocument.AppendLineBreak(oElement, oDocument.GetIndentation());
        AppendIntegerElement(oDocument.GetDocument(), oElement, pszName, iValue);
    }
    oDocument.EndList(oElement, false);
}
