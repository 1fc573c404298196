// AttributeTranslatorForXml: the common base of the translators that write
// settings into, and read settings from, the attribute XML documents (the job
// ticket and the documents built on the same form).
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/cpsssyntax.h"
#include "datamodel/settings/driverversionattributes.h"
#include "datamodel/translators/attributetranslator.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <string_view>

class Attribute;
class AttributeId;
class AttributeValue;
class FeaturePolicies;
class IAttributeFilterCreator;
class ListValue;
class SettingId;
class Settings;
class SpecialPagesServices;
class UpgradeServices;
class VelkorDomDocument;
class XmlDomDocument;
class XmlDomElement;
class XmlDomNode;

/// The XML form of one attribute, shared by every document type:
///
/// - the element is named by the feature's unique name (the feature
///   "tray-feed-allowable" as "tray-feed-supported", "input-tray-allowable" as
///   "input-tray-supported"), a capability's unique name, or "value" for an
///   item of a list of values;
/// - the attribute "syntax" holds the CPSS syntax string of the value kind,
///   and text and name syntaxes add xml:space="preserve";
/// - simple values are one text node (decimal integers, dimensions in
///   hundredths of a millimetre, "true"/"false", octet strings as
///   hexadecimal, date-times in ISO 8601, options as keywords); ranges hold
///   "lower-bound" and "upper-bound", resolutions "cross-feed",
///   "feed-direction" and "units", each with syntax="integer"; collections
///   and 1setOf lists hold one element per member.
///
/// The members of a list are written in the order of `LessThan` (below), an
/// entry equal to one already written being left out. Reading walks the
/// document element's children; grouping elements (`IsDocumentCategory`) are
/// transparent, elements without "syntax", unknown names and syntaxes,
/// settings without a place and settings the filter refuses are skipped.
///
/// Failures reach the caller as `VpifParseException`: code 6 for any failure
/// while writing, 2 while importing, 5 while converting one element, 22 while
/// creating the parser, 25 for a document without a document element; a
/// `VpifParseException` raised deeper passes unchanged.
///
/// Holds references to the services it was made with and sole ownership of
/// its filter; keeps no document between calls. Used by one thread.
class QDENGINE_API AttributeTranslatorForXml : public AttributeTranslator
{
public:
    /// How the document is written; `GetDebugDisplayString` names them.
    enum XmlEncodingEnum : std::int32_t
    {
        E_RAW_XML_OUTPUT = 1,
        E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT = 2,
    };
    /// Whether collection features are written as, or read from, their
    /// "-context" features.
    enum CpssContextConversionBehaviorEnum : std::int32_t
    {
        E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS = 1,
        E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT = 2,
        E_CONVERT_XXX_CONTEXT_ON_IMPORT = 3,
        E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT = 4,
    };
    /// Parser creation: 1 for export (no validation details), 2 for import.
    enum ValidationEnum : std::int32_t
    {
        E_NO_VALIDATION_DETAILS = 1,
        E_USE_VALIDATION_DETAILS = 2,
    };

    /// `poFilterCreator`, `poUpgradeServices` and `poSpecialPages` may be null.
    AttributeTranslatorForXml(std::unique_ptr<AttributeFilter> poFilter,
                              IAttributeFilterCreator* poFilterCreator,
                              const FeaturePolicies& oPolicies, UpgradeServices* poUpgradeServices,
                              SpecialPagesServices* poSpecialPages,
                              bool fFeaturesBeforeCapabilities);
    ~AttributeTranslatorForXml() override;

    /// Writes the whole document into `oOut` (appending).
    void ExportToBuffer(ByteBuffer& oOut, XmlEncodingEnum eEncoding, bool fPrettyPrint) const;
    /// `ExportToBuffer` into a fresh buffer, written whole to the file.
    void ExportFile(const CVString& sPath, XmlEncodingEnum eEncoding, bool fPrettyPrint) const;
    /// Reads a document into the translator's destination.
    void ImportFromBuffer(const ByteBuffer& oIn, SourceOfTranslatorDataEnum eSource,
                          ImportListOfValuesActionEnum eAction);
    /// Reads the whole file, then `ImportFromBuffer`.
    void ImportFile(const CVString& sPath, SourceOfTranslatorDataEnum eSource,
                    ImportListOfValuesActionEnum eAction);
    /// Whether an import that does not validate reads the document into the
    /// block tree (`BlockXmlParser`, the default) rather than into libxml2's
    /// tree; both give the same tree. A validating import always reads into
    /// libxml2's tree, which validation needs.
    void SetReadsIntoBlockTree(bool fBlockTree) { m_fReadsIntoBlockTree = fBlockTree; }

    static CVString GetDebugDisplayString(XmlEncodingEnum e);
    static CVString GetDebugDisplayStringForCpssContextConversionBehavior(
        CpssContextConversionBehaviorEnum e);

    /// The order of the members of a list: true when `oA` goes before `oB`.
    /// Throws `ExceptionInappropriateAttributeId` for ids of kinds that cannot
    /// be ordered.
    static bool LessThan(const Attribute& oA, const Attribute& oB);

    /// The value kind that a syntax text read from the document (UTF-8)
    /// gives for `oSetting`: the table of the XML form; AVTE_UNSPECIFIED for
    /// an unknown text.
    static AttributeValueEnum ConvertToAttributeValueSyntax(const SettingId& oSetting,
                                                            std::string_view sSyntax);

protected:
    enum ExpandInsertsAndExceptionsEnum : std::int32_t
    {
        E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION = 9,
        E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS = 10,
    };
    static CVString GetDebugDisplayString(ExpandInsertsAndExceptionsEnum e);
    /// Whether the node's name, trimmed, is one of `cNames` names, read
    /// without a converted copy of the name (the categories' test of every
    /// element).
    static bool HasTrimmedNameIn(const XmlDomNode& oNode, const char16_t* const* ppszNames,
                                 std::size_t cNames);

    // The document type's hooks.
    virtual void ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const = 0;
    virtual void GetXmlValidationDetails(bool& fValidate, CVString& sDtdPath) const = 0;
    virtual void GetXmlTemplate(ByteBuffer& oTemplate) const = 0;
    virtual KindOfDriverDataEnum GetKindOfDriverData() const = 0;
    virtual bool IsDocumentCategory(const XmlDomNode& oNode) const = 0;
    virtual bool AllowEmptyListsToBeExported() const { return true; }
    virtual bool AllowEmptyStringValuesToBeExported() const { return true; }
    virtual std::unique_ptr<VelkorDomDocument> CreateVelkorDomDocument(
        std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const = 0;
    virtual XmlDomElement& GetParentNode(VelkorDomDocument& oDocument, XmlDomElement& oParent,
                                         bool fTopLevel, const AttributeId& oId) const;
    virtual void PrescanDomTreeToTailorImport(XmlDomDocument& oDocument, XmlDomNode& oRoot,
                                              const DriverVersionAttributes& oVersion,
                                              ImportState& oState);
    virtual void ImportDomTreeIntoDestinations(XmlDomDocument& oDocument, XmlDomNode& oRoot,
                                               const DriverVersionAttributes& oVersion,
                                               SourceOfTranslatorDataEnum eSource,
                                               ImportListOfValuesActionEnum eAction,
                                               ImportState& oState);
    /// Whether an attribute is withheld from this document although the
    /// filter lets it through: false here.
    virtual bool IsWithheldFromExport(const SettingIdWithContext& oPath) const;

    /// Writes the members of `oList` below `oParent`.
    void ExportAttributeList(const Settings& oSettings, const ListValue& oList,
                             const AttributeFilter& oFilter, const SettingIdWithContext& oContext,
                             VelkorDomDocument& oDocument, XmlDomElement& oParent,
                             CpssContextConversionBehaviorEnum eBehaviour,
                             ExpandInsertsAndExceptionsEnum eExpansion, bool fTopLevel,
                             bool fFinishCategories) const;
    /// Reads the children of `oNode` into `oList`.
    void ImportDomTree(AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
                       ImportListOfValuesActionEnum eAction,
                       CpssContextConversionBehaviorEnum eBehaviour,
                       SingleSettingsImportState& oState, const SettingIdWithContext& oContext,
                       XmlDomDocument& oDocument, XmlDomNode& oNode, ListValue& oList,
                       bool fImportedSpecified, bool fParentWasUnspecified,
                       bool fParentIsUnspecified);
    /// The element of one attribute, not yet attached; its syntax goes to
    /// `oSyntax`.
    static std::unique_ptr<XmlDomElement> CreateElementNodeForAttribute(
        XmlDomDocument& oDocument, const AttributeId& oId, const SettingId& oSetting,
        const AttributeValue& oValue, CpssSyntax& oSyntax);

    const FeaturePolicies& GetFeaturePolicies() const { return m_oPolicies; }

private:
    /// The list of "page-overrides" or "insert-sheet" written one entry per
    /// line of the special pages' summary, in page order: each exception
    /// entry with its one page range, each insert entry with its page and
    /// count.
    void ExportExceptionsOrInserts(const Settings& oSettings, const ListValue& oList,
                                   const AttributeFilter& oFilter,
                                   const SettingIdWithContext& oContext,
                                   VelkorDomDocument& oDocument, XmlDomElement& oParent,
                                   CpssContextConversionBehaviorEnum eBehaviour, bool fInserts,
                                   bool fTopLevel, bool fFinishCategories) const;
    void ExportAttributeInstance(const Settings& oSettings, const Attribute& oAttribute,
                                 const AttributeFilter& oFilter,
                                 const SettingIdWithContext& oContext, VelkorDomDocument& oDocument,
                                 XmlDomElement& oParent,
                                 CpssContextConversionBehaviorEnum eBehaviour,
                                 ExpandInsertsAndExceptionsEnum eExpansion, bool fTopLevel,
                                 bool fFinishCategories) const;
    static CVString ConvertToElementName(const AttributeId& oId);
    static CpssSyntax ConvertToCpssSyntax(const SettingId& oSetting, const AttributeValue& oValue);
    static void CreateAndAddRangeElements(VelkorDomDocument& oDocument, XmlDomElement& oElement,
                                          const CVString& sLower, const CVString& sUpper);
    static void CreateAndAddResolutionElements(VelkorDomDocument& oDocument,
                                               XmlDomElement& oElement, std::int32_t iCrossFeed,
                                               std::int32_t iFeedDirection, std::int32_t iUnits);

    std::unique_ptr<DriverVersionAttributes> CollectVersionInformationFromDomTree(
        SourceOfTranslatorDataEnum eSource, XmlDomDocument& oDocument, XmlDomNode& oRoot);
    /// Reads one element into `oList`; `sSyntaxRead` is its "syntax" attribute
    /// as the caller read it (UTF-8, trimmed).
    void ImportDomNodeInstance(AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
                               ImportListOfValuesActionEnum eAction,
                               CpssContextConversionBehaviorEnum eBehaviour,
                               SingleSettingsImportState& oState,
                               const SettingIdWithContext& oContext, XmlDomDocument& oDocument,
                               XmlDomNode& oElement, std::string_view sSyntaxRead, ListValue& oList,
                               std::uint32_t uElements, bool fSourceHasOneItem,
                               bool fParentWasUnspecified, bool fParentIsUnspecified);
    /// The attribute id of an element read into `oList`, with its path below
    /// `oContext` into `poChild`; null when the element names nothing the
    /// store holds there.
    std::unique_ptr<AttributeId> ResolveImportedElement(
        const ListValue& oList, const SettingIdWithContext& oContext, const XmlDomNode& oElement,
        CpssContextConversionBehaviorEnum eBehaviour,
        std::unique_ptr<SettingIdWithContext>& poChild);
    /// Puts in the tree what older writers left out: a single collection of
    /// a list feature becomes a 1setOf of one ("1setOf" into `sSyntax`), an
    /// entry of "media-col-database" gets its "media-col" wrapper.
    static void RepairImportedElement(XmlDomDocument& oDocument, XmlDomNode& oElement,
                                      const AttributeId& oId, const SettingIdWithContext& oChild,
                                      std::string_view& sSyntax);
    /// The text of an element, trimmed unless it says xml:space="preserve".
    static CVString ReadElementText(const XmlDomNode& oElement);
    /// The value of a simple (not list) element of kind `eKind`, which a
    /// number of an integer setting that names a keyword turns to an option;
    /// null when the text holds no value of that kind.
    static std::unique_ptr<AttributeValue> ConvertElementToValue(const XmlDomNode& oElement,
                                                                 const SettingId& oSetting,
                                                                 std::string_view sSyntax,
                                                                 AttributeValueEnum& eKind);
    /// Reads a collection or 1setOf element into the list of `oList` that it
    /// names (made when absent, then added), and records the changes.
    void ImportListElement(AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
                           ImportListOfValuesActionEnum eAction,
                           CpssContextConversionBehaviorEnum eBehaviour,
                           SingleSettingsImportState& oState, const SettingIdWithContext& oContext,
                           XmlDomDocument& oDocument, XmlDomNode& oElement, ListValue& oList,
                           std::uint32_t uElements, bool fSourceHasOneItem,
                           bool fParentWasUnspecified, bool fParentIsUnspecified,
                           std::unique_ptr<AttributeId> poId, AttributeValueEnum eKind,
                           const SettingIdWithContext& oChild);
    std::unique_ptr<AttributeId> ConvertToAttributeId(
        const ListValue& oList, std::string_view sName,
        CpssContextConversionBehaviorEnum eBehaviour) const;
    /// Whether a top-level element of this name, read into `oList`, can hold
    /// version information: it names a version feature, or a context
    /// feature (filed under its parent, which may be one).
    bool MayHoldVersionInformation(const ListValue& oList, std::string_view sName) const;
    static std::unique_ptr<AttributeId> ConvertToOptionAttributeId(const SettingId& oSetting,
                                                                   const CVString& sText);
    static std::unique_ptr<AttributeValue> ConvertToAttributeValue(const SettingId& oSetting,
                                                                   AttributeValueEnum& eKind,
                                                                   const CVString& sText);

    IAttributeFilterCreator* m_poFilterCreator;  ///< may be null
    const FeaturePolicies& m_oPolicies;
    UpgradeServices* m_poUpgradeServices;    ///< may be null
    SpecialPagesServices* m_poSpecialPages;  ///< may be null: no expansion
    bool m_fFeaturesBeforeCapabilities;
    /// Set while the version pass reads the tree with the filter of the
    /// version features: the top-level elements that cannot hold version
    /// information are passed over by their names, before a path is made.
    bool m_fVersionElementsOnly = false;
    bool m_fReadsIntoBlockTree = true;  ///< see `SetReadsIntoBlockTree`
};
