// DriverVersionAttributes: the operation and origin attributes that travel
// with a block of settings data: which driver wrote it, for which printer,
// the user and job context, and the requested attributes of device operations.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/driverversion.h"
#include "utilities/utilitiesdll/utctime.h"

#include <cstdint>
#include <optional>
#include <vector>

class AttributeBytesIndexedList;
class SettingId;
class Settings;

/// The kind of data the attributes came with.
enum KindOfDriverDataEnum : std::int32_t
{
    KIND_OF_DRIVER_DATA_ANY = 1,  ///< an argument only
    KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES = 2,
    KIND_OF_DRIVER_DATA_VPIF = 3,
    KIND_OF_DRIVER_DATA_CBRS = 4,
    KIND_OF_DRIVER_DATA_VSDF = 5,
    KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST = 6,  ///< shares the members of kind 2
};

/// How `GetMultiLineDisplayString` is asked for; the form does not change the text.
enum DisplayStringOutputEnum : std::int32_t
{
    DISPLAY_STRING_OUTPUT_DEFAULT = 1,
    DISPLAY_STRING_OUTPUT_TRACE = 2,
};

/// A plain value object: value members start unspecified (5001), strings
/// empty, optional members absent. Nothing here throws: whatever a store or
/// list does not hold stays unspecified, empty or absent. Copies share the
/// requested ids. Belongs to one thread.
class QDENGINE_API DriverVersionAttributes
{
public:
    explicit DriverVersionAttributes(KindOfDriverDataEnum eKind = KIND_OF_DRIVER_DATA_ANY);
    /// The members from the top-level features of the store; a value is kept
    /// only when the store reports it specified.
    DriverVersionAttributes(const Settings& oSettings, KindOfDriverDataEnum eKind);
    /// The members of kind 6 from an attribute-bytes list (the kind is 6).
    explicit DriverVersionAttributes(const AttributeBytesIndexedList& oList);
    DriverVersionAttributes(const DriverVersionAttributes& oOther) = default;
    DriverVersionAttributes& operator=(const DriverVersionAttributes& oOther) = default;
    ~DriverVersionAttributes() = default;

    // Getters.
    ValueId GetDriverPdl() const { return m_oDriverPdl; }
    ValueId GetDriverInBox() const { return m_oDriverInBox; }
    ValueId GetDriverRenderer() const { return m_oDriverRenderer; }
    ValueId GetPrinterControllerFamily() const { return m_oControllerFamily; }
    ValueId GetPrinterCompaneyName() const { return m_oCompanyName; }
    ValueId GetCreatorNameAttributes() const { return m_oCreatorNameAttributes; }
    ValueId GetCreatorNamePdl() const { return m_oCreatorNamePdl; }
    CVString GetCreatorVersionAttributes() const { return m_sCreatorVersionAttributes; }
    CVString GetCreatorVersionPdl() const { return m_sCreatorVersionPdl; }
    CVString GetPrinterProductUID() const { return m_sProductUid; }
    CVString GetPrinterModelId() const { return m_sModelId; }
    CVString GetDriverUniqueFilenameChars() const { return m_sUniqueFilenameChars; }
    CVString GetPrinterName() const { return m_sPrinterName; }
    ValueId GetPrinterUri() const { return m_oPrinterUri; }
    CVString GetPrinterMakeAndModel() const { return m_sMakeAndModel; }
    CVString GetJobOriginatingUserName() const { return m_sJobOriginatingUserName; }
    CVString GetJobOriginatingUserDomain() const { return m_sJobOriginatingUserDomain; }
    CVString GetSenderName() const { return m_sSenderName; }
    ValueId GetOperationStatusCode() const { return m_oStatusCode; }
    ValueId GetVsdfMimeType() const { return m_oVsdfMimeType; }
    CVString GetUserNameW() const { return m_sUserName; }
    CVString GetUserDomain() const { return m_sUserDomain; }
    const std::vector<ValueId>& GetCbrApplicationsAsStrings() const { return m_voApplications; }
    const std::vector<ValueId>& GetCbrApplicationsAllButAsStrings() const
    {
        return m_voApplicationsAllBut;
    }
    ValueId GetDocumentFormat() const { return m_oDocumentFormat; }
    ValueId GetJobPasswordEncryption() const { return m_oJobPasswordEncryption; }
    ValueId GetWhichJobsOpAttr() const { return m_oWhichJobs; }
    ValueId GetSaveContext() const { return m_oSaveContext; }
    ValueId GetOperationId() const { return m_oOperationId; }
    std::int32_t GetSaveLocationMailboxNumber(bool& fExists) const;
    std::int32_t GetJobLimitOpAttr(bool& fExists) const;
    bool GetJobPasswordSupplied(bool& fExists) const;
    bool GetMyJobOpAttr(bool& fExists) const;
    const std::vector<SharedAttributeIdPtr>& GetRequestedAttributes() const
    {
        return m_vpoRequestedAttributes;
    }
    const std::vector<CVString>& GetRequestedAttributesAsStrings() const
    {
        return m_vsRequestedAttributes;
    }
    const std::vector<CVString>& GetUnsupportedRequestedAttributesAsStrings() const
    {
        return m_vsUnsupportedAttributes;
    }
    UtcTime GetDateTimeAtCreation(bool& fExists) const;
    std::int32_t GetTimeZoneOffset(bool& fExists) const;
    std::int32_t GetPrinterModelVersion(bool& fExists) const;
    std::int32_t GetDevCapabilityPrintRatePpm(bool& fExists) const;
    DriverVersion GetDriverVersion(bool& fExists) const;
    KindOfDriverDataEnum GetKindOfDriverData() const { return m_eKind; }

    /// Whether `oSetting` is one of the features that come with data of
    /// `eKind` (kind 1: any of them). False for every id that is no feature.
    static bool IsDriverVersionAttributeFeature(const SettingId& oSetting,
                                                KindOfDriverDataEnum eKind);
    /// Whether any feature of the path is one.
    static bool IsDriverVersionAttributeFeatureOrChildOfOne(const SettingIdWithContext& oPath,
                                                            KindOfDriverDataEnum eKind);
    /// The features (else capabilities) the requested names stand for, the
    /// unsupported names and the group names "all", "job-template" and
    /// "printer-description" left out; a name that is neither is removed
    /// from `vsRequested`.
    static std::vector<SharedAttributeIdPtr> ProcessRequestedAttributeStringsToGetIds(
        std::vector<CVString>& vsRequested, const std::vector<CVString>& vsUnsupported);

    /// The multi-line dump for the trace: kind 1 means the object's own kind
    /// (2 when that is 1 too); kinds outside 2 to 6 give an empty text.
    CVString GetMultiLineDisplayString(DisplayStringOutputEnum eForm,
                                       KindOfDriverDataEnum eKind) const;

private:
    KindOfDriverDataEnum m_eKind;
    ValueId m_oDriverPdl;
    ValueId m_oDriverInBox;
    ValueId m_oDriverRenderer;
    ValueId m_oControllerFamily;
    ValueId m_oCompanyName;
    ValueId m_oCreatorNameAttributes;
    ValueId m_oCreatorNamePdl;
    CVString m_sCreatorVersionAttributes;
    CVString m_sCreatorVersionPdl;
    CVString m_sProductUid;
    CVString m_sModelId;
    CVString m_sUniqueFilenameChars;
    CVString m_sPrinterName;
    ValueId m_oPrinterUri;
    CVString m_sMakeAndModel;
    CVString m_sJobOriginatingUserName;
    CVString m_sJobOriginatingUserDomain;
    CVString m_sSenderName;
    ValueId m_oStatusCode;
    ValueId m_oVsdfMimeType;
    CVString m_sUserName;
    CVString m_sUserDomain;
    std::vector<ValueId> m_voApplications;
    std::vector<ValueId> m_voApplicationsAllBut;
    ValueId m_oDocumentFormat;
    ValueId m_oJobPasswordEncryption;
    ValueId m_oWhichJobs;
    ValueId m_oSaveContext;
    ValueId m_oOperationId;
    std::optional<std::int32_t> m_oiSaveMailbox;
    std::optional<std::int32_t> m_oiJobLimit;
    std::optional<bool> m_ofJobPassword;
    std::optional<bool> m_ofMyJobs;
    std::vector<SharedAttributeIdPtr> m_vpoRequestedAttributes;
    std::vector<CVString> m_vsRequestedAttributes;
    std::vector<CVString> m_vsUnsupportedAttributes;
    std::optional<UtcTime> m_ooCreationTime;
    std::optional<std::int32_t> m_oiTimeZoneOffset;
    std::optional<std::int32_t> m_oiModelVersion;
    std::optional<std::int32_t> m_oiPrintRatePpm;
    std::optional<DriverVersion> m_ooDriverVersion;
};
