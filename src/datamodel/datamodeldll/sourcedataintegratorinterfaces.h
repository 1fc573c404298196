// SourceDataIntegratorInterfaces: what a data source may ask of the data
// model while it integrates its data: imports of documents and constraints,
// the capabilities and constraints integrators, the default sets, the media
// handlers and the upgrade services.
#pragma once

#include "datamodel/settings/featureservicesenums.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <vector>

class AttributeBytesListTranslator;
class ByteBuffer;
class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class IDefaultSettings;
class ListOfFeaturesRef;
class MediaHandler;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class SettingsInstanceId;
class SpecialPagesServices;
class TrayMediaTypeHandler;
class UpgradeServices;
class ValueId;
class VcapTranslator;

/// An owned capabilities-document translator; its deleter is given by the
/// code that makes it.
using OwnedVcapTranslator = std::unique_ptr<VcapTranslator, void (*)(VcapTranslator*)>;

/// What a capabilities-document translator covers.
enum VcapContentsOfInterestEnum : std::int32_t
{
    EVCAP_DRIVER = 1,
    EVCAP_PRINTER = 2,
    EVCAP_PRINTER_STOCKS = 3,
    EVCAP_USER_STOCKS = 4,
    EVCAP_VSDF = 5,
};

/// Whether an import of a capabilities document fills the whole model.
enum VcapFullyPopulateOnImportEnum : std::int32_t
{
    EVCAP_FULLY_POPULATE_ON_IMPORT = 20,
    EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT = 21,
};

/// Implemented by the data model; data sources are handed it during
/// integration. Every translator and service handed out as an owned object
/// belongs to the caller.
class QDENGINE_API SourceDataIntegratorInterfaces
{
public:
    virtual ~SourceDataIntegratorInterfaces() = default;

    virtual void ImportVsdfDocument(const ByteBuffer& oDocument, bool fValidate,
                                    const std::vector<CVString>& vsRequestedAttributes,
                                    const ValueId& oOperation, SourceOfTranslatorDataEnum eSource,
                                    ImportListOfValuesActionEnum eAction) = 0;
    virtual OwnedVcapTranslator GetVcapTranslator(VcapContentsOfInterestEnum eContents) = 0;
    virtual void ImportCBRs(const ByteBuffer& oDocument) = 0;
    /// Adds the constraints of a constraint file (a path of the machine) or
    /// document; false when the file or document is not read.
    virtual bool ImportXmlConstraints(const CVString& sPath) = 0;
    virtual bool ImportXmlConstraints(const ByteBuffer& oDocument) = 0;
    virtual ICapabilitiesIntegrator& GetCapabilitiesIntegrator() = 0;
    virtual IConstraintsIntegratorMkII& GetConstraintsIntegrator() = 0;
    /// The default set in force: the standard defaults until the source
    /// data has been integrated, then the active defaults.
    virtual std::unique_ptr<ListOfFeaturesRef> GetDefaultSettings() = 0;
    virtual std::unique_ptr<ListOfFeaturesRef> GetSupplementalDefaultSettings() = 0;
    virtual IDefaultSettings& GetAdvancedDefaultSettingsInterface() = 0;
    virtual MediaHandler& GetMediaHandler() = 0;
    /// Null while the handler controller has made none.
    virtual MediaSizeRangeConditionHandler* GetMediaSizeRangeConditionHandler() = 0;
    virtual MediaSizeTypeConditionHandler* GetMediaSizeTypeConditionHandler() = 0;
    virtual TrayMediaTypeHandler* GetTrayMediaTypeHandler() = 0;
    virtual UpgradeServices& GetUpgradeServices() = 0;
    virtual std::unique_ptr<AttributeBytesListTranslator>
    GetAttributeBytesListTranslatorForCapabilities(FeaturesParticipatingInFormatEnum eChannel) = 0;
    virtual std::unique_ptr<AttributeBytesListTranslator>
    GetAttributeBytesListTranslatorForActiveDefaults(
        FeaturesParticipatingInFormatEnum eChannel) = 0;
    virtual std::unique_ptr<SpecialPagesServices>
    GetTemporarySpecialPagesServicesForDefaultSettings(const SettingsInstanceId& oInstance) = 0;
    /// Does nothing.
    virtual void Reserved() {}
};
