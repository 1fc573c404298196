// VcapTranslator: the capabilities document, which carries a printer's or a
// driver's capabilities, default sets and current settings; the same format
// holds the paper-stock files and reads the printer's device-description
// answers.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/translators/attributetranslatorforxml.h"
#include "datamodel/translators/velkordomdocument.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class IAttributeFilterCreator;
class TranslatorUpgradeServices;

/// The document of one capabilities export: the attribute XML document with
/// a two-blank indentation unit and the group (2 capabilities, 3 default
/// settings, 4 supplemental defaults, 5 printer defaults, 6 current
/// settings) into which the next top-level attribute goes.
class QDENGINE_API VcapDomDocument final : public VelkorDomDocument
{
public:
    VcapDomDocument(std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint);
    ~VcapDomDocument() override;

    std::int32_t GetCurrentCategory() const { return m_iCurrentCategory; }
    void SetCurrentCategory(std::int32_t i) { m_iCurrentCategory = i; }

private:
    std::int32_t m_iCurrentCategory = 2;
};

/// The state of one capabilities-document import: one whole-store import
/// state per destination, each with a clone of that destination's filter,
/// and whether the destination takes part.
class QDENGINE_API VcapImportState final : public ImportState
{
public:
    static constexpr std::size_t c_nDestinations = 5;

    VcapImportState(const ValueId& oOperation, const std::vector<CVString>& vsRequested);
    ~VcapImportState() override;
    void Dump() const override {}

    ValueId m_oOperation;
    std::vector<CVString> m_vsRequested;
    std::array<std::unique_ptr<SingleSettingsImportState>, c_nDestinations> m_apoStates;
    std::array<bool, c_nDestinations> m_afActive{true, true, true, true, true};
};

/// Writes and reads the capabilities document:
///
///     <?xml version="1.0" encoding="utf-8"?><vcap cpss-version="2.07"
///       version="3.0" xml:lang="en-US">        (one line, no line end)
///       <capabilities-attributes>       the capabilities store
///       <default-settings-attributes>   the default set that the maker chose
///       <supplemental-defaults>         the supplemental defaults
///       <printer-defaults>              the printer defaults
///       <current-settings>              the current settings
///
/// Which groups a document holds is fixed by its content: a driver's
/// capabilities, defaults and supplemental defaults; a printer's capabilities
/// and printer defaults; a stock list's current settings (stock-list features
/// only); a device-description answer's capabilities and current settings,
/// read from the attributes directly under the root. Only the groups that
/// receive an attribute are written. On import a group that the document
/// lacks leaves its store untouched and unreported. A device-description
/// answer to a job-list query ("10") is read only into the current settings
/// through the job-list filter; one to a printer-attributes query ("11")
/// reads only the requested features and capabilities.
///
/// Refers to the stores and services it was made with, which outlive it;
/// owns its six filters. Used on the stores' thread.
class QDENGINE_API VcapTranslator final : public AttributeTranslatorForXml
{
public:
    /// `poUpgradeServices` and `poSpecialPages` may be null.
    VcapTranslator(VcapContentsOfInterestEnum eContents, const std::vector<CVString>& vsRequested,
                   const ValueId& oOperation, VcapFullyPopulateOnImportEnum ePopulate,
                   TranslatorUpgradeServices* poUpgradeServices,
                   SpecialPagesServices* poSpecialPages, IAttributeFilterCreator& oFilterCreator,
                   const FeaturePolicies& oPolicies, Settings& oCapabilities, Settings& oDefaults,
                   Settings& oSupplementalDefaults, Settings& oPrinterDefaults,
                   Settings& oCurrentSettings);
    ~VcapTranslator() override;

    /// The document's template: 103 bytes, no line end.
    static const char* GetTemplateText();
    /// The enumerator's name; "UNKNOWN!" for any other number.
    static CVString GetDebugDisplayString(VcapContentsOfInterestEnum e);
    static CVString GetDebugDisplayStringForFullyPopulatePolicy(VcapFullyPopulateOnImportEnum e);

    /// Fills every context of the capabilities store.
    void FullyPopulateCapabilities();

    VcapContentsOfInterestEnum GetContentsOfInterest() const { return m_eContents; }

    void ReportImportChanges(ImportState& oState) override;
    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool f2) override;
    void PrepareDestinationForImport(SourceOfTranslatorDataEnum eSource,
                                     ImportListOfValuesActionEnum eAction,
                                     ImportState& oState) override;

protected:
    void ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const override;
    void GetXmlValidationDetails(bool& fValidate, CVString& sDtdPath) const override;
    void GetXmlTemplate(ByteBuffer& oTemplate) const override;
    KindOfDriverDataEnum GetKindOfDriverData() const override { return KIND_OF_DRIVER_DATA_VSDF; }
    bool IsDocumentCategory(const XmlDomNode& oNode) const override;
    bool AllowEmptyListsToBeExported() const override { return true; }
    bool AllowEmptyStringValuesToBeExported() const override { return true; }
    std::unique_ptr<VelkorDomDocument> CreateVelkorDomDocument(
        std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const override;
    XmlDomElement& GetParentNode(VelkorDomDocument& oDocument, XmlDomElement& oParent,
                                 bool fTopLevel, const AttributeId& oId) const override;
    void PrescanDomTreeToTailorImport(XmlDomDocument& oDocument, XmlDomNode& oRoot,
                                      const DriverVersionAttributes& oVersion,
                                      ImportState& oState) override;
    void ImportDomTreeIntoDestinations(XmlDomDocument& oDocument, XmlDomNode& oRoot,
                                       const DriverVersionAttributes& oVersion,
                                       SourceOfTranslatorDataEnum eSource,
                                       ImportListOfValuesActionEnum eAction,
                                       ImportState& oState) override;

private:
    struct Destination
    {
        std::unique_ptr<AttributeFilter> poFilter;
        Settings& oSettings;
    };

    /// Whether the content uses destination `u` (0 to 4).
    bool UsesDestination(std::size_t u) const;
    /// A filter of the creator with specified-values mode 1.
    std::unique_ptr<AttributeFilter> MakeFilter(FeaturesParticipatingInFormatEnum eChannel,
                                                IncludeOrExcludeContextsEnum eContexts);
    /// Replaces destination `u`'s state by one with `poFilter`.
    void ReplaceStateFilter(VcapImportState& oState, std::size_t u,
                            std::unique_ptr<AttributeFilter> poFilter);
    void TryToImportDomTreeIntoAnAttributeList(
        const CVString& sGroup, XmlDomDocument& oDocument, XmlDomNode& oRoot,
        const DriverVersionAttributes& oVersion, SourceOfTranslatorDataEnum eSource,
        ImportListOfValuesActionEnum eAction, CpssContextConversionBehaviorEnum eBehaviour,
        SingleSettingsImportState& oState, bool fUnspecifyParents);

    VcapContentsOfInterestEnum m_eContents;
    std::vector<CVString> m_vsRequested;
    ValueId m_oOperation;
    VcapFullyPopulateOnImportEnum m_ePopulate;
    IAttributeFilterCreator& m_oFilterCreator;
    std::vector<Destination> m_voDestinations;
};
