// The passcode rules and the per-user passcode store.
#include "complugins/userpreferences/passcodestore.h"

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringcapability.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace
{

using namespace DataModelIds;

constexpr int kKindSecurePrint = 1;
constexpr int kKindSavedJob = 2;

constexpr std::int32_t kFeatureSaveDisposition = FEAT_JOB_SAVE_DISPOSITION;
constexpr std::int32_t kFeatureSaveInfo = FEAT_SAVE_INFO;
constexpr std::int32_t kFeaturePrinterName = FEAT_VDRV_PRINTER_NAME;
constexpr std::int32_t kFeatureProductUid = FEAT_VDRV_PRINTER_PRODUCT_UID;
constexpr std::int32_t kFeatureDeviceSecurePrint = FEAT_VDRV_DEVICE_SECURE_PRINT;

constexpr const char16_t* kManagement = u"PasscodeManagement";
constexpr const char16_t* kDatabase = u"PasscodeDatabase";
constexpr const char16_t* kNextIndex = u"PasscodeNextAvailableIndex";
constexpr const char16_t* kTime = u"PasscodeTime";
constexpr const char16_t* kDatabaseIndex = u"PasscodeDatabaseIndex";

/// The product codes whose secure-print passcode is exactly six characters
/// when the device's secure printing is on.
constexpr const char16_t* kSixDigitProducts[] = {u"VLK-M4350", u"VLK-M4355", u"VLK-C5520",
                                                 u"VLK-C5525"};

/// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kFileTimeOfUnixEpoch = 116444736000000000ULL;

FeatureId Feature(std::int32_t i)
{
    return FeatureId(static_cast<tagFeatureEnum>(i));
}

/// The data-model feature that carries the rules of a kind.
FeatureIdWithContext RulesFeature(int iKind)
{
    if (iKind == kKindSecurePrint)
        return FeatureIdWithContext(Feature(PasscodeJobType::kJobPassword));
    FeatureIdWithContext oPath(Feature(kFeatureSaveDisposition));
    oPath.PushFeature(Feature(kFeatureSaveInfo), ListOfValuesItemId(0));
    oPath.PushFeature(Feature(PasscodeJobType::kSavePassword));
    return oPath;
}

/// The string capability of the rules feature, or null when the data model
/// lacks the feature.
std::unique_ptr<const StringCapability> Capability(FeatureServices& oFeatures, int iKind)
{
    const FeatureIdWithContext oPath = RulesFeature(iKind);
    if (!oFeatures.IsFeatureSupported(oPath, true))
        return nullptr;
    std::unique_ptr<BytesFeatureRef> poFeature = oFeatures.GetBytesFeature(oPath);
    return poFeature ? poFeature->GetStringCapabilities() : nullptr;
}

bool IsSixCharacterProduct(FeatureServices& oFeatures)
{
    const FeatureIdWithContext oUid(Feature(kFeatureProductUid));
    const FeatureIdWithContext oSecure(Feature(kFeatureDeviceSecurePrint));
    if (!oFeatures.IsFeatureSupported(oUid, true) || !oFeatures.IsFeatureSupported(oSecure, true))
        return false;
    // The product uid is a string feature: its text is the product code.
    CVString sUid;
    oFeatures.GetStringFeature(oUid)->GetValue(sUid, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    if (std::none_of(std::begin(kSixDigitProducts), std::end(kSixDigitProducts),
                     [&sUid](const char16_t* psz) { return sUid.GetView() == psz; }))
        return false;
    bool fOn = false;
    oFeatures.GetBooleanFeature(oSecure)->GetValue(fOn, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    return fOn;
}

void PutU32(ByteBuffer& o, std::uint32_t ui)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(static_cast<BYTE>(ui >> (8 * i)));
}

std::uint32_t GetU32(const BYTE* pb)
{
    return static_cast<std::uint32_t>(pb[0]) | (static_cast<std::uint32_t>(pb[1]) << 8) |
           (static_cast<std::uint32_t>(pb[2]) << 16) | (static_cast<std::uint32_t>(pb[3]) << 24);
}

CVString PrinterNameOf(HANDLE hPrinter)
{
    CVString sName;
    if (Printer::IsValidHandle(hPrinter))
        Printer(hPrinter).GetPrinterName(hPrinter, sName);
    return sName;
}

}  // namespace

// ---- rules -----------------------------------------------------------------------

int PasscodeRules::KindOf(std::int32_t iJobType)
{
    if (iJobType == PasscodeJobType::kJobPassword ||
        iJobType == PasscodeJobType::kSecurePrintUiPasscode)
        return kKindSecurePrint;
    if (iJobType == PasscodeJobType::kSavePassword || iJobType == PasscodeJobType::kSaveUiPasscode)
        return kKindSavedJob;
    return 0;
}

int PasscodeRules::GetMinimumPasscodeLength(std::int32_t iJobType, bool& fFound) const
{
    const int iKind = KindOf(iJobType);
    if (iKind == 0)
        return 0;
    if (poLibrary != nullptr)
        return poLibrary->GetPasscodeLimit(hPrinter, iKind == kKindSecurePrint ? 2 : 5, fFound);
    std::unique_ptr<const StringCapability> poCapability =
        poFeatures != nullptr ? Capability(*poFeatures, iKind) : nullptr;
    fFound = poCapability != nullptr;
    if (!poCapability)
        return 0;
    if (IsSixCharacterProduct(*poFeatures))
        return 6;
    return poCapability->GetMinCharacters();
}

int PasscodeRules::GetMaximumPasscodeLength(std::int32_t iJobType, bool& fFound) const
{
    const int iKind = KindOf(iJobType);
    if (iKind == 0)
        return 12;
    if (poLibrary != nullptr)
        return poLibrary->GetPasscodeLimit(hPrinter, iKind == kKindSecurePrint ? 3 : 6, fFound);
    std::unique_ptr<const StringCapability> poCapability =
        poFeatures != nullptr ? Capability(*poFeatures, iKind) : nullptr;
    fFound = poCapability != nullptr;
    if (!poCapability)
        return iKind == kKindSecurePrint ? 12 : 20;
    if (IsSixCharacterProduct(*poFeatures))
        return 6;
    return poCapability->GetMaxCharacters();
}

CVString PasscodeRules::GetAllowedPasscodeCharacters(std::int32_t iJobType, bool& fFound) const
{
    const int iKind = KindOf(iJobType);
    if (iKind == 0)
        return CVString();
    if (poLibrary != nullptr)
    {
        CVString sCharacters;
        poLibrary->GetPasscodeCharacters(sCharacters, hPrinter, iKind == kKindSecurePrint ? 4 : 7,
                                         fFound);
        return sCharacters;
    }
    std::unique_ptr<const StringCapability> poCapability =
        poFeatures != nullptr ? Capability(*poFeatures, iKind) : nullptr;
    fFound = poCapability != nullptr;
    return poCapability ? poCapability->GetSupportedCharacters() : CVString(u"0123456789");
}

bool PasscodeRules::IsPasscodeValid(std::int32_t iJobType, const CVString& sPasscode) const
{
    bool fFound = false;
    const int iMinimum = GetMinimumPasscodeLength(iJobType, fFound);
    if (fFound && sPasscode.GetLength() < iMinimum)
        return false;
    fFound = false;
    const int iMaximum = GetMaximumPasscodeLength(iJobType, fFound);
    if (fFound && sPasscode.GetLength() > iMaximum)
        return false;
    fFound = false;
    const CVString sAllowed = GetAllowedPasscodeCharacters(iJobType, fFound);
    if (!fFound)
        return true;
    const std::u16string_view svAllowed = sAllowed.GetView();
    for (int i = 0; i < sPasscode.GetLength(); ++i)
        if (svAllowed.find(sPasscode[i]) == std::u16string_view::npos)
            return false;
    return true;
}

// ---- store -----------------------------------------------------------------------

PasscodeStore::PasscodeStore(FeatureServices& oFeatures, HANDLE hPrinter)
    : m_poFeatures(&oFeatures), m_hPrinter(hPrinter), m_oRules{&oFeatures, nullptr, hPrinter}
{
    m_sPrinterName = PrinterNameOf(hPrinter);
    const FeatureIdWithContext oName(Feature(kFeaturePrinterName));
    if (m_sPrinterName.IsEmpty() && oFeatures.IsFeatureSupported(oName, true))
        m_sPrinterName = oFeatures.GetOptionFeature(oName)->GetValue().GetDisplayString();
    Load();
}

PasscodeStore::PasscodeStore(IWorkflowLibraryObject* poLibrary, HANDLE hPrinter)
    : m_poLibrary(poLibrary), m_hPrinter(hPrinter), m_oRules{nullptr, poLibrary, hPrinter}
{
    m_sPrinterName = PrinterNameOf(hPrinter);
    Load();
}

PasscodeStore::PasscodeStore(const PasscodeRules& oRules)
    : m_poFeatures(oRules.poFeatures),
      m_poLibrary(oRules.poFeatures != nullptr ? nullptr : oRules.poLibrary),
      m_hPrinter(oRules.hPrinter),
      m_oRules{oRules.poFeatures, m_poLibrary, oRules.hPrinter}
{
    m_sPrinterName = PrinterNameOf(m_hPrinter);
    const FeatureIdWithContext oName(Feature(kFeaturePrinterName));
    if (m_sPrinterName.IsEmpty() && m_poFeatures != nullptr &&
        m_poFeatures->IsFeatureSupported(oName, true))
        m_sPrinterName = m_poFeatures->GetOptionFeature(oName)->GetValue().GetDisplayString();
    Load();
}

PasscodeStore::~PasscodeStore() = default;

CVString PasscodeStore::PrinterKey() const
{
    return VelkorUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter);
}

void PasscodeStore::Load()
{
    ReadDatabase();
    const User oUser;
    m_iCurrentIndex = oUser.GetUserDataLongFromRegistry(PrinterKey(), kDatabaseIndex, -1, true);
    const LONG lManagement = oUser.GetUserDataLongFromRegistry(kKey, kManagement, -1, true);
    m_uiState = lManagement > 0    ? STATE_MULTIPLE
                : lManagement == 0 ? STATE_SINGLE
                                   : STATE_UNDECIDED;
}

void PasscodeStore::ReadDatabase()
{
    m_voEntries.clear();
    const ByteBuffer oValue =
        User().GetUserDataBytesFromRegistry(kKey, kDatabase, ByteBuffer(), true, false);
    std::optional<std::vector<PasscodeRecord>> ovoEntries = DecodeDatabase(oValue);
    if (!ovoEntries || ovoEntries->empty())
    {
        m_uiState = STATE_NONE_FOUND;
        return;
    }
    m_voEntries = std::move(*ovoEntries);
}

void PasscodeStore::WriteDatabase() const
{
    try
    {
        User().StoreUserDataBytesInRegistry(kKey, kDatabase, false, EncodeDatabase(m_voEntries),
                                            true);
    }
    catch (const std::exception&)
    {
        // A failed write leaves the registry as far as it got.
    }
}

ByteBuffer PasscodeStore::EncodeDatabase(const std::vector<PasscodeRecord>& voEntries)
{
    ByteBuffer oOut;
    PutU32(oOut, static_cast<std::uint32_t>(voEntries.size()));
    for (const PasscodeRecord& oEntry : voEntries)
    {
        PutU32(oOut, oEntry.uiIndex);
        ByteBuffer(oEntry.sName).persistToByteStream(oOut);
        oEntry.oPasscode.persistToByteStream(oOut);
    }
    return oOut;
}

std::optional<std::vector<PasscodeRecord>> PasscodeStore::DecodeDatabase(const ByteBuffer& oValue)
{
    std::vector<PasscodeRecord> voEntries;
    if (oValue.empty())
        return voEntries;
    if (oValue.size() < 4)
        return std::nullopt;
    const BYTE* pb = oValue.data() + 4;
    DWORD dwRemaining = static_cast<DWORD>(oValue.size() - 4);
    const std::uint32_t uiCount = GetU32(oValue.data());
    // Each entry takes at least eight bytes: a count beyond that is refused
    // before anything is reserved for it.
    if (uiCount > dwRemaining / 8)
        return std::nullopt;
    try
    {
        for (std::uint32_t i = 0; i < uiCount; ++i)
        {
            if (dwRemaining < 4)
                return std::nullopt;
            PasscodeRecord oEntry;
            oEntry.uiIndex = GetU32(pb);
            pb += 4;
            dwRemaining -= 4;
            ByteBuffer oName;
            oName.initializeFromByteStream(pb, dwRemaining);
            oEntry.sName = oName.getAsStringValue();
            oEntry.oPasscode.initializeFromByteStream(pb, dwRemaining);
            voEntries.push_back(std::move(oEntry));
        }
    }
    catch (const VelkorException&)
    {
        return std::nullopt;  // a length past the end: nothing of the value is kept
    }
    return voEntries;
}

CVString PasscodeStore::MakeEntryName(const CVString& sName, std::uint32_t uiIndex)
{
    if (!sName.IsEmpty())
        return sName;
    return TextResourceLoader::LoadStringW(2366) +
           CVString::FromUtf8(std::to_string(static_cast<unsigned long>(uiIndex)));
}

std::pair<CVString, CVString> PasscodeStore::LegacyValueNames(std::int32_t iControllerFamily)
{
    switch (iControllerFamily)
    {
        case 8430:
            return {u"SavedJobPasscodeCo", u"PasscodeCo"};
        case 8431:
            return {u"SavedJobPasscodeMo", u"PasscodeMo"};
        case 8432:
            return {u"SavedJobPasscodeKtr", u"PasscodeKtr"};
        case 8433:
            return {u"SavedJobPasscodeTullis", u"PasscodeTullis"};
        case 8434:
        case 11159:
            return {u"SavedJobPasscodeKest", u"PasscodeKest"};
        default:
            return {};
    }
}

std::uint64_t PasscodeStore::CurrentFileTime()
{
    timespec oNow = {};
    ::clock_gettime(CLOCK_REALTIME, &oNow);
    return kFileTimeOfUnixEpoch + static_cast<std::uint64_t>(oNow.tv_sec) * 10000000ULL +
           static_cast<std::uint64_t>(oNow.tv_nsec) / 100;
}

CVString PasscodeStore::Decipher(const ByteBuffer& oEnciphered)
{
    if (oEnciphered.empty())
        return CVString();
    try
    {
        return DataEncrypter::DecryptString(oEnciphered);
    }
    catch (const VelkorException&)
    {
        return CVString();
    }
}

CVString PasscodeStore::GetJobPasscode(std::int32_t iControllerFamily)
{
    return GetPasscode(PasscodeJobType::kJobPassword, iControllerFamily);
}

CVString PasscodeStore::GetSavedJobPasscode(std::int32_t iControllerFamily)
{
    return GetPasscode(PasscodeJobType::kSavePassword, iControllerFamily);
}

CVString PasscodeStore::GetPasscode(std::int32_t iJobType, std::int32_t iControllerFamily)
{
    if (m_iCurrentIndex >= 0)
    {
        const auto it =
            std::find_if(m_voEntries.begin(), m_voEntries.end(),
                         [this](const PasscodeRecord& o)
                         { return o.uiIndex == static_cast<std::uint32_t>(m_iCurrentIndex); });
        if (it == m_voEntries.end())
            return CVString();
        const CVString sPasscode = Decipher(it->oPasscode);
        return m_oRules.IsPasscodeValid(iJobType, sPasscode) ? sPasscode : CVString();
    }
    if (m_uiState == STATE_SINGLE && !m_voEntries.empty())
    {
        CVString sPasscode = Decipher(m_voEntries.front().oPasscode);
        if (m_oRules.IsPasscodeValid(iJobType, sPasscode))
            return sPasscode;
    }
    if (m_uiState != STATE_NONE_FOUND)
    {
        const auto [sSavedJobName, sName] = LegacyValueNames(iControllerFamily);
        const User oUser;
        ByteBuffer oLegacy;
        if (PasscodeRules::KindOf(iJobType) == kKindSavedJob && !sSavedJobName.IsEmpty())
            oLegacy =
                oUser.GetUserDataBytesFromRegistry(kKey, sSavedJobName, ByteBuffer(), true, false);
        if (oLegacy.empty() && !sName.IsEmpty())
            oLegacy = oUser.GetUserDataBytesFromRegistry(kKey, sName, ByteBuffer(), true, false);
        CVString sPasscode = Decipher(oLegacy);
        if (!sPasscode.IsEmpty() && m_oRules.IsPasscodeValid(iJobType, sPasscode))
        {
            if (m_uiState != STATE_MULTIPLE)
                m_uiState = STATE_SINGLE;
            StorePasscode(CVString(), oLegacy, m_uiState, iJobType, false);
            return sPasscode;
        }
    }
    m_uiState = STATE_NONE_FOUND;
    return CVString();
}

void PasscodeStore::StorePasscode(const CVString& sName, const ByteBuffer& oEnciphered,
                                  std::uint32_t uiMode, std::int32_t iJobType, bool fStampTime)
{
    try
    {
        const User oUser;
        if (uiMode == 0)
            uiMode = m_uiState;
        if (uiMode == STATE_MULTIPLE)
        {
            const LONG lNext = oUser.GetUserDataLongFromRegistry(kKey, kNextIndex, 1, true);
            const auto uiIndex = static_cast<std::uint32_t>(lNext);
            oUser.StoreUserDataLongInRegistry(kKey, kNextIndex, false, lNext + 1, true);
            m_voEntries.push_back({uiIndex, MakeEntryName(sName, uiIndex), oEnciphered});
            oUser.StoreUserDataLongInRegistry(kKey, kManagement, false, 1, true);
            m_uiState = STATE_MULTIPLE;
            m_iCurrentIndex = static_cast<std::int32_t>(uiIndex);
            const auto it = std::find_if(m_voEntries.begin(), m_voEntries.end(),
                                         [](const PasscodeRecord& o) { return o.uiIndex == 0; });
            if (it != m_voEntries.end())
                it->sName = MakeEntryName(it->sName, 0);
        }
        else
        {
            if (!m_voEntries.empty())
                m_voEntries.front().oPasscode = oEnciphered;
            else
                m_voEntries.push_back({0, sName, oEnciphered});
            oUser.StoreUserDataLongInRegistry(kKey, kManagement, false, 0, true);
            m_uiState = STATE_SINGLE;
            m_iCurrentIndex = 0;
        }
        oUser.StoreUserDataLongInRegistry(PrinterKey(), kDatabaseIndex, false, m_iCurrentIndex,
                                          true);
        if (iJobType == PasscodeJobType::kJobPassword && fStampTime)
            oUser.StoreUserDataBytesInRegistry(
                kKey, kTime, false,
                ByteBuffer::createFromLong64Value(static_cast<std::int64_t>(CurrentFileTime())),
                true);
        WriteDatabase();
    }
    catch (const std::exception&)
    {
        // A failed write leaves the memory state changed and the registry as
        // far as it got.
    }
}

std::uint64_t PasscodeStore::GetPasscodeTime() const
{
    const ByteBuffer oValue =
        User().GetUserDataBytesFromRegistry(kKey, kTime, ByteBuffer(), true, false);
    if (oValue.size() < 8)
        return 0;
    std::uint64_t ull = 0;
    for (int i = 7; i >= 0; --i)
        ull = (ull << 8) | oValue[static_cast<std::size_t>(i)];
    return ull;
}
