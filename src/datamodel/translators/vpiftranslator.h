// VpifTranslator: the job ticket, the attribute XML document that carries the
// settings of one print job to the printer (also as PJL comment lines of the
// print stream) and that users save and load as ticket files.
#pragma once

#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/translators/attributetranslatorforxml.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

class ICapabilitiesIntegrator;

/// The job-ticket group of a top-level attribute name.
enum eVpifCategory : std::int32_t
{
    VPIF_CATEGORY_NONE = 1,          ///< no group: the name cannot be written
    VPIF_CATEGORY_JOB_TEMPLATE = 2,  ///< "job-template-attributes"
    VPIF_CATEGORY_OPERATION = 3,     ///< "vpif-operation-attributes"
};

/// Writes and reads the job ticket of one settings store:
///
///     <?xml version="1.0" encoding="UTF-8"?>                 CR LF
///     <!DOCTYPE vpif SYSTEM "vpif-v02082.dtd">               CR LF
///     <vpif version="1.0" cpss-version="2.07" xml:lang="en-US">
///       <job-template-attributes>   the groups, each made when its first
///       <vpif-operation-attributes> attribute is written, in that order of use
///         <job-name syntax="name" xml:space="preserve">...</job-name>
///     </vpif>                                                (no line end)
///
/// Inside "job-template-attributes" a printer with client defaults gets
/// "client-default-attributes-col" (syntax="collection") for the features of
/// that collection's supported sets. A top-level attribute of no group makes
/// the export fail with `VpifParseException` code 7. Reading never validates
/// against the DTD; the groups are transparent. A top-level feature of no
/// group (a collection member put at the top, say) is not read into the
/// settings, since no ticket could be written from them afterwards; the
/// version information still sees it.
///
/// Ticket files (channel 217, `FPE_VPIF_FILE_FEATURES`) never carry the
/// passwords and passphrases of a job ("job-password", "save-password",
/// "job-accounting-user-passcode", "job-billing-passcode",
/// "job-originating-user-password", "encrypted-passphrase"): a file outlives
/// the job and is shared. Reading a file that holds them still works. The
/// print channel (218) keeps them, since the printer needs them.
///
/// Refers to the store, the integrator and the services it was made with,
/// which outlive it; owns its filter. Used on the store's thread.
class QDENGINE_API VpifTranslator final : public AttributeTranslatorForXml
{
public:
    /// `poIntegrator` null: the printer has no client defaults.
    /// `poFilterCreator`, `poUpgradeServices` and `poSpecialPages` may be null.
    VpifTranslator(const ICapabilitiesIntegrator* poIntegrator,
                   IAttributeFilterCreator* poFilterCreator, const FeaturePolicies& oPolicies,
                   UpgradeServices* poUpgradeServices, SpecialPagesServices* poSpecialPages,
                   const CVString& sDataFilesRootFolder, std::unique_ptr<AttributeFilter> poFilter,
                   Settings& oSettings);
    ~VpifTranslator() override;

    /// The template: 146 bytes with CR LF line ends.
    static const char* GetTemplateText();
    /// The group of a top-level attribute name (exact comparison).
    static eVpifCategory GetVPIFCategory(const CVString& sName);
    /// The DTD folder: the data files root + "\DTDs\".
    const CVString& GetDtdPath() const { return m_sDtdFolder; }

    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool f2) override;

protected:
    void ExportToDomDocument(VelkorDomDocument& oDocument, XmlDomElement& oRoot) const override;
    void GetXmlValidationDetails(bool& fValidate, CVString& sDtdPath) const override;
    void GetXmlTemplate(ByteBuffer& oTemplate) const override;
    KindOfDriverDataEnum GetKindOfDriverData() const override { return KIND_OF_DRIVER_DATA_VPIF; }
    bool IsDocumentCategory(const XmlDomNode& oNode) const override;
    bool AllowEmptyListsToBeExported() const override { return false; }
    bool AllowEmptyStringValuesToBeExported() const override { return false; }
    std::unique_ptr<VelkorDomDocument> CreateVelkorDomDocument(
        std::unique_ptr<XmlDomDocument> poDocument, bool fPrettyPrint) const override;
    XmlDomElement& GetParentNode(VelkorDomDocument& oDocument, XmlDomElement& oParent,
                                 bool fTopLevel, const AttributeId& oId) const override;
    bool IsWithheldFromExport(const SettingIdWithContext& oPath) const override;
    void ImportDomTreeIntoDestinations(XmlDomDocument& oDocument, XmlDomNode& oRoot,
                                       const DriverVersionAttributes& oVersion,
                                       SourceOfTranslatorDataEnum eSource,
                                       ImportListOfValuesActionEnum eAction,
                                       ImportState& oState) override;

private:
    /// Whether a top-level feature has a place in the ticket: a group, or the
    /// client-default collection.
    bool HasGroup(const FeatureId& oFeature) const;

    CVString m_sDtdFolder;
    Settings& m_oSettings;
    bool m_fClientDefaultsSupported = false;
    SharedPtr<SharedFeatureIdIndexedSets> m_poClientDefaultFeatures;  ///< null when unsupported
    bool m_fWithholdSecrets;             ///< the filter is the ticket-file channel's
    bool m_fReadingDestination = false;  ///< an import is filling the settings
};
