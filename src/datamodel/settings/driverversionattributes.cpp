/*
 * Collects what a set of driver data says about its origin (driver, printer, user and job request)
 * and prints it as labelled text. One constructor reads a Settings store, another an attribute
 * bytes list; both fill the same members, and whatever the source lacks stays unspecified or
 * empty. The getters and the multi-line display then work from those members alone. The display
 * first formats every item and then lets DisplayLines pick and order those that belong to the kind
 * of data. Apart from that, two static tests use one table of feature groups to tell whether a
 * setting belongs to a given kind.
 */
#include "datamodel/settings/driverversionattributes.h"

#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/settings/settings.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace
{

// The features behind the members.
enum DriverVersionFeature : std::int32_t
{
    // These numbers are cast straight to the vocabulary's feature enum and to attribute bytes
    // feature ids, so they must equal the numbers used there. Nothing checks them at compile time.
    F_REQUESTING_USER_NAME = 82,
    F_DRIVER_PDL = 231,
    F_DOCUMENT_FORMAT = 236,
    F_DEVICE_PRINT_RATE = 250,
    F_INBOX = 253,
    F_JOB_ORIGINATING_USER_NAME = 278,
    F_CONTROLLER_FAMILY = 285,
    F_MODEL_ID = 542,
    F_PRODUCT_UID = 543,
    F_MODEL_VERSION = 544,
    F_DRIVER_VERSION_HIGH = 594,
    F_DRIVER_VERSION_LOW = 595,
    F_UNIQUE_FILENAME_CHARS = 596,
    F_COMPANY_NAME = 607,
    F_CONTEXT = 610,
    F_USER_NAME = 611,
    F_APPLICATIONS = 612,
    F_APPLICATIONS_ALL_BUT = 613,
    F_PRINTER_NAME = 620,
    F_PRINTER_MAKE_AND_MODEL = 621,
    F_PRINTER_URI = 622,
    F_CREATOR_NAME_ATTRIBUTES = 623,
    F_CREATOR_VERSION_ATTRIBUTES = 624,
    F_CREATOR_NAME_PDL = 628,
    F_CREATOR_VERSION_PDL = 629,
    F_SAVE_CONTEXT = 635,
    F_JOB_PASSWORD = 638,
    F_JOB_PASSWORD_ENCRYPTION = 639,
    F_DRIVER_RENDERER = 650,
    F_STATUS_CODE = 654,
    F_OPERATION_ID = 655,
    F_TIME_ZONE_OFFSET = 656,
    F_VSDF_MIME_TYPE = 657,
    F_JOB_ORIGINATING_USER_DOMAIN = 765,
    F_DATE_TIME_AT_CREATION = 836,
    F_SAVE_MAILBOX = 839,
    F_LIMIT = 861,
    F_MY_JOBS = 862,
    F_WHICH_JOBS = 864,
    F_REQUESTED_ATTRIBUTES = 863,
    F_HOST_ADDRESS_COL = 911,
    F_HOST_ADDRESS_COL_CONTEXT = 912,
    F_HOST_ADDRESS_TYPE = 913,
    F_HOST_ADDRESS = 914,
    F_USER_DOMAIN = 916,
    // Must stay the highest number named in the groups below: the look-up array gets 937 + 1 = 938
    // entries from it, and the groups index that array without a check. When a group gains a
    // higher feature, the array size has to follow it.
    F_UNSUPPORTED_REQUESTED_ATTRIBUTES = 937,
};

/// Which kinds of data a group of features comes with: one bit per kind 2 to 6.
struct FeatureKinds
{
    // An initializer_list does not own its elements. Here they live as long as the static table
    // that is initialised with them; an object filled inside a function and returned would be left
    // pointing at dead elements.
    std::initializer_list<std::int32_t> aiFeatures;
    std::uint32_t uKindBits;
};

// Kind 3, for example, gives 1 << 3 = 8. A shift by 32 or more is undefined, so a kind that comes
// from a caller must be range-checked first.
constexpr std::uint32_t Bit(KindOfDriverDataEnum e)
{
    return 1u << static_cast<std::uint32_t>(e);
}

// To let another feature pass the filters, add it to the group with the right kinds. A feature may
// stand in several groups, since their bits are combined. The first group has all of the kinds 2
// to 6, which makes its mask 4 + 8 + 16 + 32 + 64 = 124.
const FeatureKinds s_aoFeatureKinds[] = {
    {{F_CREATOR_NAME_ATTRIBUTES, F_CREATOR_VERSION_ATTRIBUTES},
     Bit(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES) | Bit(KIND_OF_DRIVER_DATA_VPIF) |
         Bit(KIND_OF_DRIVER_DATA_CBRS) | Bit(KIND_OF_DRIVER_DATA_VSDF) |
         Bit(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST)},
    {{F_DRIVER_PDL, F_INBOX, F_DRIVER_RENDERER, F_CONTROLLER_FAMILY, F_COMPANY_NAME, F_PRODUCT_UID,
      F_MODEL_ID, F_MODEL_VERSION, F_UNIQUE_FILENAME_CHARS, F_DEVICE_PRINT_RATE,
      F_DRIVER_VERSION_HIGH, F_DRIVER_VERSION_LOW},
     Bit(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES) | Bit(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST)},
    {{F_CREATOR_NAME_PDL, F_CREATOR_VERSION_PDL, F_HOST_ADDRESS_COL, F_HOST_ADDRESS_COL_CONTEXT,
      F_HOST_ADDRESS_TYPE, F_HOST_ADDRESS},
     Bit(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES) | Bit(KIND_OF_DRIVER_DATA_VPIF) |
         Bit(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST)},
    {{F_PRINTER_NAME, F_PRINTER_URI, F_PRINTER_MAKE_AND_MODEL, F_JOB_ORIGINATING_USER_NAME,
      F_JOB_ORIGINATING_USER_DOMAIN},
     Bit(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES) | Bit(KIND_OF_DRIVER_DATA_CBRS) |
         Bit(KIND_OF_DRIVER_DATA_VSDF)},
    {{F_CONTEXT, F_USER_NAME, F_APPLICATIONS, F_APPLICATIONS_ALL_BUT, F_USER_DOMAIN},
     Bit(KIND_OF_DRIVER_DATA_CBRS)},
    {{F_REQUESTING_USER_NAME, F_STATUS_CODE, F_OPERATION_ID, F_TIME_ZONE_OFFSET, F_VSDF_MIME_TYPE,
      F_DATE_TIME_AT_CREATION},
     Bit(KIND_OF_DRIVER_DATA_CBRS) | Bit(KIND_OF_DRIVER_DATA_VSDF)},
    {{F_DOCUMENT_FORMAT, F_SAVE_CONTEXT, F_JOB_PASSWORD, F_JOB_PASSWORD_ENCRYPTION, F_SAVE_MAILBOX,
      F_LIMIT, F_MY_JOBS, F_REQUESTED_ATTRIBUTES, F_UNSUPPORTED_REQUESTED_ATTRIBUTES, F_WHICH_JOBS},
     Bit(KIND_OF_DRIVER_DATA_VSDF)},
};

/// One past the highest feature number of the groups.
constexpr std::size_t c_cKindFeatures = F_UNSUPPORTED_REQUESTED_ATTRIBUTES + 1;

// Builds a path of one feature, for settings that stand at the root of the store.
FeatureIdWithContext Top(std::int32_t iFeature)
{
    return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(iFeature)));
}

// Builds a path of two features, F_CONTEXT and then the given one. The user name, user domain and
// application lists are read this way; the same feature at the root is a different setting.
FeatureIdWithContext InContext(std::int32_t iFeature)
{
    FeatureIdWithContext oPath = Top(F_CONTEXT);
    oPath.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(iFeature)));
    return oPath;
}

// Writes to oOut only when the setting is specified. An absent setting and one that is present but
// unspecified both leave the member at its initial value.
void ReadOption(const Settings& oSettings, const FeatureIdWithContext& oPath, ValueId& oOut)
{
    // Read into a local first, so that nothing the store writes for an unspecified setting can
    // reach the member.
    ValueId oValue;
    if (oSettings.GetOptionValue(oPath, oValue) == SETTING_SPECIFIED)
        oOut = oValue;
}

void ReadString(const Settings& oSettings, const FeatureIdWithContext& oPath, CVString& sOut)
{
    CVString s;
    if (oSettings.GetStringValue(oPath, s) == SETTING_SPECIFIED)
        sOut = s;
}

void ReadInteger(const Settings& oSettings, const FeatureIdWithContext& oPath,
                 std::optional<std::int32_t>& oiOut)
{
    std::uint32_t u = 0;
    // The store hands out unsigned numbers and the members are signed, so a value with the top bit
    // set becomes negative: 4294967295 is kept as -1.
    if (oSettings.GetIntegerValue(oPath, u) == SETTING_SPECIFIED)
        oiOut = static_cast<std::int32_t>(u);
}

// Turns an option value into display text without failing on unknown numbers. The unspecified
// value is tested first because it has a text of its own here.
CVString ValueText(const ValueId& oValue)
{
    if (oValue.GetValueEnum() == DataModelIds::VAL_UNSPECIFIED)
        return CVString(u"<Unspecified>");
    // Imported data may carry numbers this vocabulary does not know: they
    // print by number rather than failing the dump.
    if (!ValueId::DoesValueIdExist(oValue.GetValueEnum()))
    {
        // Decimal and hexadecimal, so an unknown 70000 prints as "70000 (0x11170)".
        const auto iValue = static_cast<std::int32_t>(oValue.GetValueEnum());
        return CVString::Format(u"%ld (0x%lx)", iValue, iValue);
    }
    return oValue.GetDumpDisplayString(true);
}

// An empty string stands for a missing one, so the display can't tell a string that was given as
// empty from one that was not given.
CVString StringText(const CVString& s)
{
    return s.IsEmpty() ? CVString(u"<Unspecified>") : s;
}

// Unlike the strings, a number has its own missing state: a stored 0 prints as "0" and only an
// absent one as unspecified.
CVString NumberText(const std::optional<std::int32_t>& oi)
{
    return oi.has_value() ? CVString::Format(u"%ld", *oi) : CVString(u"<Unspecified>");
}

// The format must take exactly one number, the count of values. Two values give the heading with 2
// in it, followed by both names with a comma between them; an empty list gives the second text
// alone and no count.
CVString ApplicationsText(const char16_t* pszFormat, const char16_t* pszNone,
                          const std::vector<ValueId>& voValues)
{
    if (voValues.empty())
        return CVString(pszNone);
    CVString s = CVString::Format(pszFormat, static_cast<std::int32_t>(voValues.size()));
    for (std::size_t i = 0; i < voValues.size(); ++i)
    {
        // The separator goes before every value but the first, so none trails at the end.
        if (i != 0)
            s += u", ";
        s += voValues[i].GetAsCpssString();
    }
    return s;
}

}  // namespace

// Sets the kind only. Every getter with an exists flag then reports false until a whole object is
// assigned over this one.
DriverVersionAttributes::DriverVersionAttributes(KindOfDriverDataEnum eKind) : m_eKind(eKind) {}

// Reads all members whatever the kind is; the kind is merely remembered and serves later as the
// default for the display. Asking for another kind of display from the same object therefore works
// without reading the store again.
DriverVersionAttributes::DriverVersionAttributes(const Settings& oSettings,
                                                 KindOfDriverDataEnum eKind)
    : m_eKind(eKind)
{
    ReadOption(oSettings, Top(F_DRIVER_PDL), m_oDriverPdl);
    ReadOption(oSettings, Top(F_INBOX), m_oDriverInBox);
    ReadOption(oSettings, Top(F_DRIVER_RENDERER), m_oDriverRenderer);
    ReadOption(oSettings, Top(F_CONTROLLER_FAMILY), m_oControllerFamily);
    ReadOption(oSettings, Top(F_COMPANY_NAME), m_oCompanyName);
    ReadOption(oSettings, Top(F_CREATOR_NAME_ATTRIBUTES), m_oCreatorNameAttributes);
    ReadOption(oSettings, Top(F_CREATOR_NAME_PDL), m_oCreatorNamePdl);
    ReadString(oSettings, Top(F_CREATOR_VERSION_ATTRIBUTES), m_sCreatorVersionAttributes);
    ReadString(oSettings, Top(F_CREATOR_VERSION_PDL), m_sCreatorVersionPdl);
    ReadString(oSettings, Top(F_PRODUCT_UID), m_sProductUid);
    ReadString(oSettings, Top(F_MODEL_ID), m_sModelId);
    ReadString(oSettings, Top(F_UNIQUE_FILENAME_CHARS), m_sUniqueFilenameChars);
    ReadString(oSettings, Top(F_PRINTER_NAME), m_sPrinterName);
    ReadOption(oSettings, Top(F_PRINTER_URI), m_oPrinterUri);
    ReadString(oSettings, Top(F_PRINTER_MAKE_AND_MODEL), m_sMakeAndModel);
    ReadString(oSettings, Top(F_JOB_ORIGINATING_USER_NAME), m_sJobOriginatingUserName);
    ReadString(oSettings, Top(F_JOB_ORIGINATING_USER_DOMAIN), m_sJobOriginatingUserDomain);
    // The requesting user name is kept under the name of sender; it is separate from the job's
    // originating user and from the user name in the context.
    ReadString(oSettings, Top(F_REQUESTING_USER_NAME), m_sSenderName);
    ReadOption(oSettings, Top(F_STATUS_CODE), m_oStatusCode);
    ReadOption(oSettings, Top(F_VSDF_MIME_TYPE), m_oVsdfMimeType);
    ReadString(oSettings, InContext(F_USER_NAME), m_sUserName);
    ReadString(oSettings, InContext(F_USER_DOMAIN), m_sUserDomain);
    // Shared by both application lists. That is harmless only because each member is assigned
    // under its own check, so values left from the first read are not taken for the second.
    std::vector<ValueId> vo;
    if (oSettings.GetListOfOptionValues(InContext(F_APPLICATIONS), vo) == SETTING_SPECIFIED)
        m_voApplications = vo;
    if (oSettings.GetListOfOptionValues(InContext(F_APPLICATIONS_ALL_BUT), vo) == SETTING_SPECIFIED)
        m_voApplicationsAllBut = vo;
    ReadOption(oSettings, Top(F_DOCUMENT_FORMAT), m_oDocumentFormat);
    ReadOption(oSettings, Top(F_JOB_PASSWORD_ENCRYPTION), m_oJobPasswordEncryption);
    ReadOption(oSettings, Top(F_WHICH_JOBS), m_oWhichJobs);
    ReadOption(oSettings, Top(F_SAVE_CONTEXT), m_oSaveContext);
    ReadOption(oSettings, Top(F_OPERATION_ID), m_oOperationId);
    ReadInteger(oSettings, Top(F_SAVE_MAILBOX), m_oiSaveMailbox);
    ReadInteger(oSettings, Top(F_LIMIT), m_oiJobLimit);
    // The password itself is bytes; only whether one was given is kept.
    if (oSettings.IsSettingSpecified(Top(F_JOB_PASSWORD)))
    {
        // The specified check above makes sure that there is a value to dereference.
        const AttributeValue* poValue = oSettings.FindValue(Top(F_JOB_PASSWORD));
        // A boolean counts with its own value; a value of any other type counts as a password that
        // was given.
        m_ofJobPassword = poValue->GetAttributeValueType() != AVTE_BOOLEAN ||
                          static_cast<const BooleanValue&>(*poValue).GetValue();
    }
    // The optional keeps three states apart: asked for, asked not to, and not mentioned.
    bool fMyJobs = false;
    if (oSettings.GetBooleanValue(Top(F_MY_JOBS), fMyJobs) == SETTING_SPECIFIED)
        m_ofMyJobs = fMyJobs;
    std::vector<CVString> vs;
    if (oSettings.GetListOfStringValues(Top(F_REQUESTED_ATTRIBUTES), vs) == SETTING_SPECIFIED)
        m_vsRequestedAttributes = vs;
    if (oSettings.GetListOfStringValues(Top(F_UNSUPPORTED_REQUESTED_ATTRIBUTES), vs) ==
        SETTING_SPECIFIED)
        m_vsUnsupportedAttributes = vs;
    // Has to follow the reading of both lists, as it needs the unsupported names to sort the
    // requested ones. It also rewrites the requested list in place, dropping the names it can't
    // resolve.
    m_vpoRequestedAttributes = ProcessRequestedAttributeStringsToGetIds(m_vsRequestedAttributes,
                                                                        m_vsUnsupportedAttributes);
    // A `UtcTime` starts as the current time: the clock is read only when
    // the creation time is there to be read over it.
    if (oSettings.IsSettingSpecified(Top(F_DATE_TIME_AT_CREATION)))
    {
        UtcTime oTime;
        // The status is checked again, because a specified setting is not yet proof that a time
        // could be read from it. Without the check the current time could be kept as the creation
        // time.
        if (oSettings.GetDateTimeValue(Top(F_DATE_TIME_AT_CREATION), oTime) == SETTING_SPECIFIED)
            m_ooCreationTime = oTime;
    }
    ReadInteger(oSettings, Top(F_TIME_ZONE_OFFSET), m_oiTimeZoneOffset);
    ReadInteger(oSettings, Top(F_MODEL_VERSION), m_oiModelVersion);
    ReadInteger(oSettings, Top(F_DEVICE_PRINT_RATE), m_oiPrintRatePpm);
    // The version is stored in two halves and is formed only when both are there. A high half
    // without a low one gives no version at all, rather than one with an invented zero.
    std::optional<std::int32_t> oiHigh;
    std::optional<std::int32_t> oiLow;
    ReadInteger(oSettings, Top(F_DRIVER_VERSION_HIGH), oiHigh);
    ReadInteger(oSettings, Top(F_DRIVER_VERSION_LOW), oiLow);
    if (oiHigh.has_value() && oiLow.has_value())
        m_ooDriverVersion = DriverVersion(static_cast<LONG>(*oiHigh), static_cast<LONG>(*oiLow));
}

// The source fixes the kind here. Printer, user, job and request members are not read from the
// list and stay at their initial values, which is why the display for this kind leaves out the
// printer and originating user lines.
DriverVersionAttributes::DriverVersionAttributes(const AttributeBytesIndexedList& oList)
    : m_eKind(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST)
{
    // Option members are written in either case: a feature that is not in the list sets the member
    // to the unspecified value. The helpers for strings and integers leave the member alone
    // instead.
    auto fnOption = [&](std::int32_t iFeature, ValueId& oOut)
    {
        bool fFound = false;
        const DataModelIds::tagValueEnum e =
            oList.GetOptionValue(AttributeBytesFeatureId(iFeature), &fFound);
        oOut = ValueId(fFound ? e : DataModelIds::VAL_UNSPECIFIED);
    };
    // Used for the two creator names, through the look-up that can also give a new id. The name
    // that comes with such an id is not kept, so the display has only the number to go by.
    auto fnOptionOrNew = [&](std::int32_t iFeature, ValueId& oOut)
    {
        bool fFound = false;
        CVString sIgnoredName;
        const DataModelIds::tagValueEnum e =
            oList.GetOptionValueOrNewId(AttributeBytesFeatureId(iFeature), sIgnoredName, &fFound);
        oOut = ValueId(fFound ? e : DataModelIds::VAL_UNSPECIFIED);
    };
    // Copies only what was found; otherwise the member stays empty and prints as unspecified.
    auto fnString = [&](std::int32_t iFeature, CVString& sOut)
    {
        bool fFound = false;
        CVString s = oList.GetStringValue(AttributeBytesFeatureId(iFeature), &fFound);
        if (fFound)
            sOut = s;
    };
    // Keeps a stored 0 apart from a missing number, because the optional is filled only when the
    // list has the feature.
    auto fnInteger = [&](std::int32_t iFeature, std::optional<std::int32_t>& oiOut)
    {
        bool fFound = false;
        const std::int32_t i = oList.GetIntegerValue(AttributeBytesFeatureId(iFeature), &fFound);
        if (fFound)
            oiOut = i;
    };
    fnOption(F_DRIVER_PDL, m_oDriverPdl);
    fnOption(F_INBOX, m_oDriverInBox);
    fnOption(F_DRIVER_RENDERER, m_oDriverRenderer);
    fnOption(F_CONTROLLER_FAMILY, m_oControllerFamily);
    fnOption(F_COMPANY_NAME, m_oCompanyName);
    fnOptionOrNew(F_CREATOR_NAME_ATTRIBUTES, m_oCreatorNameAttributes);
    fnOptionOrNew(F_CREATOR_NAME_PDL, m_oCreatorNamePdl);
    fnString(F_CREATOR_VERSION_ATTRIBUTES, m_sCreatorVersionAttributes);
    fnString(F_CREATOR_VERSION_PDL, m_sCreatorVersionPdl);
    fnString(F_PRODUCT_UID, m_sProductUid);
    fnString(F_MODEL_ID, m_sModelId);
    fnString(F_UNIQUE_FILENAME_CHARS, m_sUniqueFilenameChars);
    fnInteger(F_MODEL_VERSION, m_oiModelVersion);
    fnInteger(F_DEVICE_PRINT_RATE, m_oiPrintRatePpm);
    std::optional<std::int32_t> oiHigh;
    std::optional<std::int32_t> oiLow;
    fnInteger(F_DRIVER_VERSION_HIGH, oiHigh);
    fnInteger(F_DRIVER_VERSION_LOW, oiLow);
    // The same rule as for the store: no version unless both halves were found.
    if (oiHigh.has_value() && oiLow.has_value())
        m_ooDriverVersion = DriverVersion(static_cast<LONG>(*oiHigh), static_cast<LONG>(*oiLow));
}

// The pattern of all getters with an exists flag: the flag is written on every call and the return
// value falls back to a neutral one. Test the flag and not the value, since a mailbox number of 0
// and no number at all both return 0.
std::int32_t DriverVersionAttributes::GetSaveLocationMailboxNumber(bool& fExists) const
{
    fExists = m_oiSaveMailbox.has_value();
    return m_oiSaveMailbox.value_or(0);
}

std::int32_t DriverVersionAttributes::GetJobLimitOpAttr(bool& fExists) const
{
    fExists = m_oiJobLimit.has_value();
    return m_oiJobLimit.value_or(0);
}

// Tells whether a password was given, not what it was; the password bytes are not held by this
// object. False with the flag unset means that the source said nothing about a password.
bool DriverVersionAttributes::GetJobPasswordSupplied(bool& fExists) const
{
    fExists = m_ofJobPassword.has_value();
    return m_ofJobPassword.value_or(false);
}

// A returned false is ambiguous without the flag: it may be a stored False or no entry.
bool DriverVersionAttributes::GetMyJobOpAttr(bool& fExists) const
{
    fExists = m_ofMyJobs.has_value();
    return m_ofMyJobs.value_or(false);
}

// A fresh UtcTime holds the current time, so without a stored creation time the caller receives
// "now". Ignoring the flag would make old data look newly created. The fallback argument is built
// on every call, even when a time is stored.
UtcTime DriverVersionAttributes::GetDateTimeAtCreation(bool& fExists) const
{
    fExists = m_ooCreationTime.has_value();
    return m_ooCreationTime.value_or(UtcTime());
}

// An offset of 0 is a plausible real value, so the flag alone tells it from a missing one.
std::int32_t DriverVersionAttributes::GetTimeZoneOffset(bool& fExists) const
{
    fExists = m_oiTimeZoneOffset.has_value();
    return m_oiTimeZoneOffset.value_or(0);
}

std::int32_t DriverVersionAttributes::GetPrinterModelVersion(bool& fExists) const
{
    fExists = m_oiModelVersion.has_value();
    return m_oiModelVersion.value_or(0);
}

// Returns 0 when no rate is known; check the flag before dividing by the result.
std::int32_t DriverVersionAttributes::GetDevCapabilityPrintRatePpm(bool& fExists) const
{
    fExists = m_oiPrintRatePpm.has_value();
    return m_oiPrintRatePpm.value_or(0);
}

// The flag is set only if both halves of the version were in the source. Otherwise a
// default-constructed version comes back, which should not be compared as if it had been read.
DriverVersion DriverVersionAttributes::GetDriverVersion(bool& fExists) const
{
    fExists = m_ooDriverVersion.has_value();
    return m_ooDriverVersion.value_or(DriverVersion());
}

// Looks the feature up in a table of kind bits. It needs no object, and a setting that is not a
// feature is turned down before its number is looked at, since numbers of other id types could
// coincide with feature numbers.
bool DriverVersionAttributes::IsDriverVersionAttributeFeature(const SettingId& oSetting,
                                                              KindOfDriverDataEnum eKind)
{
    if (oSetting.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return false;
    // The kinds of every feature number, gathered once from the groups: the
    // filters ask for every path they judge.
    static const std::array<std::uint32_t, c_cKindFeatures> s_auKinds = []
    {
        // The braces zero all entries, and a zero entry means that the feature is in none of the
        // groups. The static is initialised on the first call, once even if several threads arrive
        // together.
        std::array<std::uint32_t, c_cKindFeatures> au{};
        for (const FeatureKinds& oGroup : s_aoFeatureKinds)
            for (const std::int32_t i : oGroup.aiFeatures)
                au[static_cast<std::size_t>(i)] |= oGroup.uKindBits;
        return au;
    }();
    const auto iFeature = static_cast<std::int32_t>(oSetting.GetFeatureEnum());
    // The sign is tested before the cast, and both before the array is indexed. Features above 937
    // are valid elsewhere in the vocabulary but can't be in a group.
    if (iFeature < 0 || static_cast<std::size_t>(iFeature) >= s_auKinds.size())
        return false;
    // F_LIMIT, for example, carries only the VSDF bit: it matches when VSDF or any kind is asked
    // for, and fails for CBRs. The limit of 32 in the test below keeps the shift in Bit defined
    // for odd kind numbers.
    const std::uint32_t uKinds = s_auKinds[static_cast<std::size_t>(iFeature)];
    // A group names kinds 2 to 6 only: any kind asked beyond them finds none.
    return uKinds != 0 && (eKind == KIND_OF_DRIVER_DATA_ANY ||
                           (static_cast<std::uint32_t>(eKind) < 32 && (uKinds & Bit(eKind)) != 0));
}

// Accepts a path as soon as one of its features belongs to the kind, wherever it stands. A member
// of a listed collection thus passes even if the member itself is in no group. An empty path gives
// false.
bool DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(
    const SettingIdWithContext& oPath, KindOfDriverDataEnum eKind)
{
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
    {
        // The type test must come first: a path can also hold ids that are not features, such as
        // list items, and the cast to SettingId is unchecked.
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            IsDriverVersionAttributeFeature(static_cast<const SettingId&>(*po), eKind))
            return true;
    }
    return false;
}

// Sorts the requested names in three ways. Unsupported names and group names are kept as text but
// get no id; names known as a feature or capability are kept and get one; the others are dropped.
// With "all", a known feature and an unknown name requested, one id is returned and the list
// shrinks to two names. Order is preserved, and a name requested twice gives two ids.
std::vector<SharedAttributeIdPtr> DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(
    std::vector<CVString>& vsRequested, const std::vector<CVString>& vsUnsupported)
{
    std::vector<SharedAttributeIdPtr> vpoIds;
    std::vector<CVString> vsKept;
    for (const CVString& sName : vsRequested)
    {
        // An exact comparison of the whole name. An unsupported name gets no id even when the
        // vocabulary knows it.
        const bool fUnsupported =
            std::find(vsUnsupported.begin(), vsUnsupported.end(), sName) != vsUnsupported.end();
        // These names each stand for a whole group of attributes, so there is no single id to give
        // them.
        const bool fGroup = sName == CVString(u"all") || sName == CVString(u"job-template") ||
                            sName == CVString(u"printer-description");
        if (fUnsupported || fGroup)
        {
            vsKept.push_back(sName);
            continue;
        }
        // Features are tried before capabilities, so a name that exists as both becomes a feature.
        if (FeatureId::DoesFeatureIdExist(sName))
        {
            vpoIds.emplace_back(new FeatureId(sName));
            vsKept.push_back(sName);
        }
        else if (CapabilityId::DoesCapabilityIdExist(sName))
        {
            vpoIds.emplace_back(new CapabilityId(sName));
            vsKept.push_back(sName);
        }
    }
    // Replaced only after the loop, which holds references into the old list while it runs.
    vsRequested = vsKept;
    return vpoIds;
}

namespace
{

/// The items of the multi-line display, each a labelled text.
struct DisplayItems
{
    // Every text brings its own label and inner tabs but no line end; indentation, separators and
    // line ends are added by DisplayLines. A new item has to be filled in
    // GetMultiLineDisplayString and also placed in the cases that should show it.
    CVString sDriverVersion;
    CVString sNote;
    CVString sModelId;
    CVString sProductUid;
    CVString sCompany;
    CVString sPdl;
    CVString sInBox;
    CVString sRenderer;
    CVString sController;
    CVString sUnique;
    CVString sAttributesCreator;
    CVString sAttributesVersion;
    CVString sPdlCreator;
    CVString sPdlVersion;
    CVString sPrintRate;
    CVString sModelVersion;
    CVString sPrinterName;
    CVString sUri;
    CVString sMakeAndModel;
    CVString sOriginatingUser;
    CVString sJobPassword;
    CVString sSaveContext;
    CVString sOperationId;
    CVString sWhichJobs;
    CVString sDocumentFormat;
    CVString sSaveMailbox;
    CVString sJobLimit;
    CVString sMyJobs;
    // This item and the unsupported one are the exceptions: they span several lines, and each of
    // those lines ends itself. The line end that is added after them leaves an empty line in the
    // output.
    CVString sRequested;
    CVString sUnsupported;
    CVString sUser;
    CVString sApplications;
    CVString sApplicationsAllBut;
    CVString sRequesting;
    CVString sStatusCode;
    CVString sMime;
    CVString sCreation;
    CVString sTimeZone;
};

/// The multi-line display of the items that the kind of driver data shows,
/// in its order.
CVString DisplayLines(const DisplayItems& o, KindOfDriverDataEnum eKind)
{
    // Stays empty for a kind that no case handles. Each case assigns its title first and appends
    // from there.
    CVString sOut;
    // Writes one output line: the indent, then each item followed by its separator, then the line
    // end. A null separator adds nothing and is used for the last item of a line. Model ID and
    // product UID, for instance, give tab, model text, tab, product text, line end. The items are
    // passed by pointer, which avoids copying the strings and is valid because the list is used up
    // within the call.
    auto fnLine = [&](std::initializer_list<std::pair<const CVString*, const char16_t*>> aoItems,
                      const char16_t* pszIndent = u"\t")
    {
        sOut += pszIndent;
        for (const auto& oItem : aoItems)
        {
            sOut += *oItem.first;
            if (oItem.second != nullptr)
                sOut += oItem.second;
        }
        sOut += u"\r\n";
    };
    using P = std::pair<const CVString*, const char16_t*>;
    // Serves both as a separator between items and as the deeper indent under the context heading.
    const char16_t* const pszTwo = u"\t\t";
    const char16_t* const pszOne = u"\t";

    switch (eKind)
    {
        case KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES:
        case KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST:
            sOut = u"AttributeBytes created by:\r\n";
            fnLine({P{&o.sDriverVersion, nullptr}});
            fnLine({P{&o.sNote, nullptr}});
            fnLine({P{&o.sModelId, pszOne}, P{&o.sProductUid, nullptr}});
            fnLine({P{&o.sCompany, nullptr}});
            fnLine({P{&o.sPdl, nullptr}});
            fnLine({P{&o.sInBox, nullptr}});
            fnLine({P{&o.sRenderer, nullptr}});
            fnLine({P{&o.sController, nullptr}});
            fnLine({P{&o.sUnique, nullptr}});
            fnLine({P{&o.sAttributesCreator, pszTwo}, P{&o.sAttributesVersion, nullptr}});
            fnLine({P{&o.sPdlCreator, pszTwo}, P{&o.sPdlVersion, nullptr}});
            fnLine({P{&o.sPrintRate, pszOne}, P{&o.sModelVersion, nullptr}});
            // An attribute bytes list is not read for these items, so for that kind the lines
            // would only ever say that they are unspecified.
            if (eKind == KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES)
            {
                fnLine({P{&o.sPrinterName, pszTwo}, P{&o.sUri, nullptr}});
                fnLine({P{&o.sOriginatingUser, nullptr}});
                fnLine({P{&o.sMakeAndModel, nullptr}});
            }
            break;
        case KIND_OF_DRIVER_DATA_VPIF:
            sOut = u"VPIF created by:\r\n";
            fnLine({P{&o.sDriverVersion, nullptr}});
            fnLine({P{&o.sNote, nullptr}});
            fnLine({P{&o.sAttributesCreator, pszTwo}, P{&o.sAttributesVersion, nullptr}});
            fnLine({P{&o.sPdlCreator, pszTwo}, P{&o.sPdlVersion, nullptr}});
            break;
        case KIND_OF_DRIVER_DATA_CBRS:
            sOut = u"CBRs created by:\r\n";
            fnLine({P{&o.sDriverVersion, nullptr}});
            fnLine({P{&o.sNote, nullptr}});
            fnLine({P{&o.sOperationId, pszTwo}, P{&o.sStatusCode, nullptr}});
            fnLine({P{&o.sCreation, pszTwo}, P{&o.sTimeZone, nullptr}});
            fnLine({P{&o.sMakeAndModel, nullptr}});
            fnLine({P{&o.sAttributesCreator, pszTwo}, P{&o.sAttributesVersion, nullptr}});
            fnLine({P{&o.sPrinterName, pszTwo}, P{&o.sUri, nullptr}});
            fnLine({P{&o.sMime, nullptr}});
            fnLine({P{&o.sOriginatingUser, nullptr}});
            // Written directly, since a heading is not an item. The three lines after it are
            // indented by two tabs to show that they belong to the context.
            sOut += u"\tContext:\r\n";
            fnLine({P{&o.sUser, nullptr}}, pszTwo);
            fnLine({P{&o.sApplications, nullptr}}, pszTwo);
            fnLine({P{&o.sApplicationsAllBut, nullptr}}, pszTwo);
            break;
        case KIND_OF_DRIVER_DATA_VSDF:
            sOut = u"VSDF created by:\r\n";
            fnLine({P{&o.sDriverVersion, nullptr}});
            fnLine({P{&o.sNote, nullptr}});
            fnLine({P{&o.sOperationId, pszTwo}, P{&o.sStatusCode, nullptr}});
            fnLine({P{&o.sCreation, pszTwo}, P{&o.sTimeZone, nullptr}});
            fnLine({P{&o.sMakeAndModel, nullptr}});
            fnLine({P{&o.sAttributesCreator, pszTwo}, P{&o.sAttributesVersion, nullptr}});
            fnLine({P{&o.sPrinterName, pszTwo}, P{&o.sUri, nullptr}});
            fnLine({P{&o.sOriginatingUser, pszOne}, P{&o.sRequesting, nullptr}});
            fnLine({P{&o.sJobPassword, nullptr}});
            fnLine({P{&o.sSaveContext, pszTwo}, P{&o.sSaveMailbox, nullptr}});
            // The one line with three items; the separators differ in width to fit the lengths of
            // the labels.
            fnLine({P{&o.sJobLimit, pszTwo}, P{&o.sMyJobs, pszOne}, P{&o.sWhichJobs, nullptr}});
            fnLine({P{&o.sMime, nullptr}});
            fnLine({P{&o.sDocumentFormat, nullptr}});
            fnLine({P{&o.sRequested, nullptr}});
            fnLine({P{&o.sUnsupported, nullptr}});
            break;
        default:
            break;
    }
    return sOut;
}

}  // namespace

// Resolves the kind, formats all items and hands them to DisplayLines. The form argument is
// ignored, so every form gives the same text.
CVString DriverVersionAttributes::GetMultiLineDisplayString(DisplayStringOutputEnum /*eForm*/,
                                                            KindOfDriverDataEnum eKind) const
{
    // An explicit kind wins over the object's own. If neither names one, the attribute bytes
    // layout is used: a default object asked for any kind prints that layout with its items
    // unspecified.
    if (eKind == KIND_OF_DRIVER_DATA_ANY)
        eKind = m_eKind == KIND_OF_DRIVER_DATA_ANY ? KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES : m_eKind;
    // Leaves before the formatting work for kinds without a layout. The comparison relies on the
    // five kinds with a layout being consecutive numbers; a new kind outside that range would
    // print nothing.
    if (eKind < KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES ||
        eKind > KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST)
        return CVString();

    // All items are formatted, including those the kind won't show. That keeps the choice of lines
    // in one place, at the cost of some unused strings.
    DisplayItems o;
    // The items.
    o.sDriverVersion =
        CVString::Format(u"Driver Version:\t%s", m_ooDriverVersion.has_value()
                                                     ? m_ooDriverVersion->GetDumpDisplayString()
                                                     : CVString(u"<Unspecified>"));
    o.sNote = CVString::Format(u"\t(Note: Importing into driver version %s)",
                               gkoCurrentBuildDriverVersion.GetVersionDisplayString());
    // A missing version is marked as different too. It has to be tested first, because an empty
    // optional must not be dereferenced.
    if (!m_ooDriverVersion.has_value() || !(*m_ooDriverVersion == gkoCurrentBuildDriverVersion))
        o.sNote += u" <-- *DIFFERENT*";
    o.sModelId = CVString::Format(u"Model ID:\t\t%s", StringText(m_sModelId));
    o.sProductUid = CVString::Format(u"Product UID:\t%s", StringText(m_sProductUid));
    o.sCompany = CVString::Format(u"Company:\t%s", ValueText(m_oCompanyName));
    o.sPdl = CVString::Format(u"PDL:\t\t%s", ValueText(m_oDriverPdl));
    o.sInBox = CVString::Format(u"In-Box:\t\t%s", ValueText(m_oDriverInBox));
    o.sRenderer = CVString::Format(u"Renderer:\t%s", ValueText(m_oDriverRenderer));
    o.sController = CVString::Format(u"Controller:\t%s", ValueText(m_oControllerFamily));
    o.sUnique = CVString::Format(u"Unique Characters:\t%s", StringText(m_sUniqueFilenameChars));
    o.sAttributesCreator =
        CVString::Format(u"Attributes Creator:\t%s", ValueText(m_oCreatorNameAttributes));
    o.sAttributesVersion =
        CVString::Format(u"Version:\t%s", StringText(m_sCreatorVersionAttributes));
    o.sPdlCreator = CVString::Format(u"PDL Creator:\t%s", ValueText(m_oCreatorNamePdl));
    o.sPdlVersion = CVString::Format(u"Version:\t%s", StringText(m_sCreatorVersionPdl));
    // Numbers on this line print as 0 with the unspecified mark after it, whereas NumberText
    // prints the mark alone. Anything that reads the text must expect both forms.
    o.sPrintRate =
        CVString::Format(u"Print Rate:\t%ld%s", m_oiPrintRatePpm.value_or(0),
                         m_oiPrintRatePpm.has_value() ? CVString() : CVString(u" <Unspecified>"));
    o.sModelVersion =
        CVString::Format(u"Model Version:\t%ld%s", m_oiModelVersion.value_or(0),
                         m_oiModelVersion.has_value() ? CVString() : CVString(u" <Unspecified>"));
    o.sPrinterName = CVString::Format(u"Printer Name:\t%s", StringText(m_sPrinterName));
    o.sUri = CVString::Format(u"URI:\t\t%s", ValueText(m_oPrinterUri));
    o.sMakeAndModel = CVString::Format(u"Printer Make|Model:\t%s", StringText(m_sMakeAndModel));
    o.sOriginatingUser = CVString::Format(u"Job Originating User|Domain:\t%s @ %s",
                                          StringText(m_sJobOriginatingUserName),
                                          StringText(m_sJobOriginatingUserDomain));
    // Only the encryption can be shown next to the mark, as the password itself was not kept when
    // the store was read.
    o.sJobPassword =
        m_ofJobPassword.has_value()
            ? CVString::Format(u"Job Password:\t%s%s", CVString(u"<Specified> Encryption: "),
                               ValueText(m_oJobPasswordEncryption))
            : CVString::Format(u"Job Password:\t%s%s", CVString(u"<Unspecified>"), CVString());
    o.sSaveContext = CVString::Format(u"Save Context:\t%s", ValueText(m_oSaveContext));
    o.sOperationId = CVString::Format(u"Operation ID:\t%s", ValueText(m_oOperationId));
    o.sWhichJobs = CVString::Format(u"Which Jobs: %s", ValueText(m_oWhichJobs));
    o.sDocumentFormat = CVString::Format(u"Document Format:\t%s", ValueText(m_oDocumentFormat));
    o.sSaveMailbox = CVString::Format(u"Save Mailbox #:\t%s", NumberText(m_oiSaveMailbox));
    o.sJobLimit = CVString::Format(u"Job Limit:\t\t%s", NumberText(m_oiJobLimit));
    o.sMyJobs = CVString::Format(u"My Jobs:\t\t%s", m_ofMyJobs.has_value()
                                                        ? CVString(*m_ofMyJobs ? u"True" : u"False")
                                                        : CVString(u" <Unspecified>"));
    // Counts the resolved ids and not the requested names. Group names and unsupported names have
    // no id, so a request for "all" alone shows 0 items.
    o.sRequested = CVString::Format(u"Requested Attributes (%ld items)):\t\r\n",
                                    static_cast<std::int32_t>(m_vpoRequestedAttributes.size()));
    for (const SharedAttributeIdPtr& po : m_vpoRequestedAttributes)
    {
        // Only features and capabilities may be cast to SettingId. An id of another type gets an
        // empty name and is still listed with its display text.
        const bool fSetting = po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE ||
                              po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
        o.sRequested += CVString::Format(
            u"\t\t%s [%s]\r\n",
            fSetting ? static_cast<const SettingId&>(*po).GetUniqueName() : CVString(),
            po->GetDumpDisplayString(true));
    }
    // Lists the names as they were received, since an unsupported name need not have an id.
    o.sUnsupported = CVString::Format(u"Unsupported Attributes (%ld items)):\t\r\n",
                                      static_cast<std::int32_t>(m_vsUnsupportedAttributes.size()));
    for (const CVString& s : m_vsUnsupportedAttributes)
        o.sUnsupported += CVString::Format(u"\t\t%s\r\n", s);
    o.sUser = CVString::Format(u"User Name|Domain:\t\t%s @ %s", StringText(m_sUserName),
                               StringText(m_sUserDomain));
    // The count in the heading comes from ApplicationsText; the second text replaces the whole
    // item when the list is empty.
    o.sApplications =
        ApplicationsText(u"Applications (%ld apps):\t", u"Applications:\t\tNone", m_voApplications);
    o.sApplicationsAllBut =
        ApplicationsText(u"Applications-All-But (%ld apps):\t", u"Applications-All-But:\tNone",
                         m_voApplicationsAllBut);
    o.sRequesting = CVString::Format(u"Requesting User Name:\t%s", StringText(m_sSenderName));
    o.sStatusCode = CVString::Format(u"Status Code:\t%s", ValueText(m_oStatusCode));
    o.sMime = CVString::Format(u"VSDF Mime Type:\t%s", ValueText(m_oVsdfMimeType));
    // Tested through the optional and not through GetDateTimeAtCreation, whose fallback would
    // print the current time.
    o.sCreation =
        CVString::Format(u"Creation Time:\t%s", m_ooCreationTime.has_value()
                                                    ? m_ooCreationTime->GetDumpDisplayString(true)
                                                    : CVString(u"<Unspecified>"));
    // An offset of 0 prints as "0" and stays distinct from a missing one.
    o.sTimeZone = CVString::Format(u"Time Zone Offset:\t%s", NumberText(m_oiTimeZoneOffset));

    return DisplayLines(o, eKind);
}
