// The named-paper catalogue's stock files (import once, export of the
// user's changes, refresh from the device) and its checks of user papers
// against the printer and of the papers the job uses.
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/optionwithstate.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/namedpaper/namedpaperservices.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/vcaptranslator.h"
#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "platform/files/fileoperations.h"
#include "platform/windows/windowservices.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/windowhelpers.h"

#include <exception>
#include <string>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
using DataModelIds::FEAT_MEDIA_BACK_COATING;
using DataModelIds::FEAT_MEDIA_COL;
using DataModelIds::FEAT_MEDIA_COLOR;
using DataModelIds::FEAT_MEDIA_FRONT_COATING;
using DataModelIds::FEAT_MEDIA_GRAIN;
using DataModelIds::FEAT_MEDIA_HOLE_COUNT;
using DataModelIds::FEAT_MEDIA_ORDER_COUNT;
using DataModelIds::FEAT_MEDIA_TOOTH;
using DataModelIds::FEAT_MEDIA_TYPE;
using DataModelIds::FEAT_MEDIA_WEIGHT_METRIC;
constexpr auto FEAT_DEVICE_ADDRESS = DataModelIds::FEAT_VDRV_DEVICE_BIDI_IP_ADDRESS;
constexpr auto FEAT_SIDES_COATED = DataModelIds::FEAT_VDRV_MEDIA_SIDES_COATED;
constexpr auto FEAT_MEDIA_COATING = DataModelIds::FEAT_VDRV_MEDIA_COATING;
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
constexpr auto FEAT_MEDIA_OR_KEY_NAME = DataModelIds::FEAT_VDRV_MEDIA_OR_MEDIA_KEY_NAME;
constexpr auto FEAT_LIST_ORIGIN = DataModelIds::FEAT_VDRV_NAMED_PAPER_LIST_ORIGIN;

// With the three values below it, one of the types for which the job matching also compares the
// order count. For other types a different order count does not keep a paper from matching.
constexpr auto VAL_PRE_CUT_TABS = DataModelIds::VAL_MEDIA_TYPE_PRE_CUT_TABS;
constexpr auto VAL_ORDERED_STOCK = DataModelIds::VAL_MEDIA_TYPE_VDRV_ORDERED_STOCK;
constexpr auto VAL_PRE_CUT_TABS_TEXTURED = DataModelIds::VAL_MEDIA_TYPE_PRE_CUT_TABS_TEXTURED;
constexpr auto VAL_ORDERED_TEXTURED = DataModelIds::VAL_MEDIA_TYPE_ORDERED_TEXTURED;
// One of the two values, with VAL_TWO_SIDED, for which the job matching goes on to compare the
// coating.
constexpr auto VAL_ONE_SIDED = DataModelIds::VAL_VDRV_MEDIA_SIDES_COATED_ONE_SIDED;
using DataModelIds::VAL_TWO_SIDED;
constexpr auto VAL_PRINTER_LIST = DataModelIds::VAL_NAMED_PAPER_PRINTER;
constexpr auto VAL_USER_LIST = DataModelIds::VAL_NAMED_PAPER_USER;

// Takes the path by value, so the caller's path stays as it was and can serve as the base of
// several deeper ones. The features are pushed in list order, outermost first:
// {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL} gives the media collection inside the effective one.
FeatureIdWithContext Below(FeatureIdWithContext oPath, std::initializer_list<tagFeatureEnum> le)
{
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

// Folds every result other than SETTING_SPECIFIED into a default ValueId, which the callers
// recognise with IsWildcard. They need no separate status for a setting that has no value.
ValueId ReadOption(const Settings& oSettings, const FeatureIdWithContext& oPath)
{
    ValueId oValue;
    if (oSettings.GetOptionValue(oPath, oValue) != SETTING_SPECIFIED)
        return ValueId();
    return oValue;
}

/// Option values of one feature disagree when both are specified and differ.
bool OptionsDisagree(const ValueId& o1, const ValueId& o2)
{
    // An unset value on either side agrees with everything: a paper without a colour still matches
    // a job with any colour.
    return !o1.IsWildcard() && !o2.IsWildcard() && o1 != o2;
}

// Stricter than OptionsDisagree: a number set on one side only counts as a difference. Weights 90
// and 90 agree, and so do two unset ones, but 90 against unset disagrees, and so does 0 against
// unset.
bool IntegersDisagree(const Settings& oSettings, const FeatureIdWithContext& o1,
                      const FeatureIdWithContext& o2)
{
    std::uint32_t u1 = 0;
    std::uint32_t u2 = 0;
    const bool f1 = oSettings.GetIntegerValue(o1, u1) == SETTING_SPECIFIED;
    const bool f2 = oSettings.GetIntegerValue(o2, u2) == SETTING_SPECIFIED;
    // The values are compared only when both are known to be set, since f1 != f2 has already
    // settled the mixed cases; two unset numbers never reach the comparison.
    return f1 != f2 || (f1 && u1 != u2);
}

// Null means that the printer lacks the feature; ValidateUserPaperOptionFeature turns it into an
// "unsupported" mark. The support test comes first, so the feature is asked for only where it
// exists. The caller owns the result.
std::unique_ptr<const OptionCapability> OptionCapabilityIfSupported(
    FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    if (!oServices.IsFeatureSupported(oPath, true))
        return nullptr;
    return oServices.GetOptionFeature(oPath)->GetOptionCapabilities();
}

// The counterpart for integer features, with the same meaning of null. It is used for the weight
// and the order count, whose allowed values are a list of ranges.
std::unique_ptr<const RangeCapability> RangeCapabilityIfSupported(FeatureServices& oServices,
                                                                  const FeatureIdWithContext& oPath)
{
    if (!oServices.IsFeatureSupported(oPath, true))
        return nullptr;
    return oServices.GetIntegerFeature(oPath)->GetRangeCapabilities();
}

}  // namespace

// Keeps ASCII letters, digits, "-" and "_" and turns each other UTF-16 unit into "_", so the
// length does not change: "a.b:1" becomes "a_b_1" and ".." becomes "__". The printer's stock file
// is found again by this name, so a change of the mapping would leave existing files unread.
CVString NamedPaperServices::AddressForFileName(const CVString& sAddress)
{
    // The address is part of a file name: nothing in it may name another
    // folder ("/", "\", "..") or a drive.
    std::u16string s(sAddress.GetView());
    for (char16_t& c : s)
    {
        const bool fLetterOrDigit =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!fLetterOrDigit && c != u'-' && c != u'_')
            c = u'_';
    }
    return CVString(std::u16string_view(s));
}

// Sets both stock paths. An empty path is the sign for "no such file", which the import, refresh
// and export test before they touch the disk. It must run before any of them;
// ValidateNamedPapersImported calls it.
void NamedPaperServices::InitializeNamedPaperVcapPaths()
{
    CVString sFolder;
    try
    {
        const User oUser(CVString(u"PrinterDriver"));
        sFolder = oUser.GetUserApplicationDirectory();
    }
    catch (const ExceptionUserFailure&)
    {
        // Without a user folder both paths are emptied, so that no path of an earlier call stays
        // in use. The catalogue then works without stock files instead of failing.
        m_sPrinterStocksPath = CVString();
        m_sUserStocksPath = CVString();
        return;
    }
    // The folder may end in a backslash; it is removed so that the join below yields exactly one
    // separator.
    OperatingSystem::RemoveTrailingBackslashIfPresent(sFolder);
    sFolder = sFolder + CVString(u"\\Velkor");
    // A failure here throws before either path is assigned. In ValidateNamedPapersImported that
    // also leaves m_fImported unset, so the next call tries again.
    if (!OperatingSystem::CreateDirectoryW(sFolder))
        QD_THROW(ExceptionOperatingSystemFailure);

    CVString sAddress;
    // The status is not looked at: sAddress starts empty, and an address that is still empty gives
    // an empty printer path below. The user's path does not depend on the address, so user papers
    // work without one.
    GetSettings().GetStringValue(FeatureIdWithContext(FeatureId(FEAT_DEVICE_ADDRESS)), sAddress);
    m_sPrinterStocksPath = sAddress.GetView().empty()
                               ? CVString()
                               : sFolder + CVString(u"\\VlkPrinterStocks_") +
                                     AddressForFileName(sAddress) + CVString(u".vcp");
    m_sUserStocksPath = sFolder + CVString(u"\\VlkUserStocks.vcp");
}

// Loads one library file through the given translator, replacing what is there, and then announces
// it. fUser chooses only the execution context and the event, so the translator and the path must
// belong to the same list.
void NamedPaperServices::ImportStocks(VcapTranslator& oTranslator, const CVString& sPath,
                                      bool fUser)
{
    {
        // Held for the inner block only: settings notifications are off while the file is read and
        // are released before the event below goes out. Moving the event into the block would send
        // it while they are still off.
        const std::unique_ptr<DisableSettingsNotifications> poOff =
            GetDataModelFeatureServices().GetDisableSettingsNotificationsAutoPtr(
                DataModelIds::SETTINGS_CURRENT);
        if (fUser)
        {
            QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_USER_STOCKS_FROM_FILE);
            oTranslator.ImportFile(sPath, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        }
        else
        {
            QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_PRINTER_STOCKS_FROM_FILE);
            oTranslator.ImportFile(sPath, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        }
    }
    GetFeatureServices().ProcessEvent(EventNotification(EventId(
        fUser ? DataModelIds::EVENT_USER_PAPER_IMPORT : DataModelIds::EVENT_PRINTER_PAPER_IMPORT)));
}

// Imports the stock files once, inside one transaction. Later calls return at once because of
// m_fImported, and nothing is read while "media" is unsupported, so a later call can still import
// once support is there.
void NamedPaperServices::ValidateNamedPapersImported()
{
    if (!m_fMediaSupported || m_fImported)
        return;
    FeatureServices& oServices = GetFeatureServices();
    const std::unique_ptr<TransactionRef> poTransaction = oServices.GetOpenTransactionRef();
    InitializeNamedPaperVcapPaths();
    // A missing user file is no error: the user has simply no stored papers yet.
    if (m_poUserStocks != nullptr && !m_sUserStocksPath.GetView().empty() &&
        OperatingSystem::FileExists(m_sUserStocksPath))
    {
        ImportStocks(*m_poUserStocks, m_sUserStocksPath, true);
        oServices.NotifyObservers();
    }
    if (!m_sPrinterStocksPath.GetView().empty())
    {
        // With an address but no file for it, nothing is imported; the flag records that the
        // papers must come from the device. RefreshPrinterPapers clears it after a successful
        // import.
        if (!OperatingSystem::FileExists(m_sPrinterStocksPath))
            m_fDeviceNeedsToBeQueried = true;
        else if (m_poPrinterStocks != nullptr)
        {
            ImportStocks(*m_poPrinterStocks, m_sPrinterStocksPath, false);
            oServices.NotifyObservers();
        }
    }
    // Set only after both imports, so an exception on the way leaves it false and the whole import
    // is repeated by the next call.
    m_fImported = true;
    poTransaction->Close(true);
    m_fListStale = true;
}

// Asks the device for its papers and imports the answer. It needs the printer path, so without a
// device address it does nothing. The wait cursor object lives until the method returns, because
// the device is queried on this thread.
void NamedPaperServices::RefreshPrinterPapers()
{
    const MouseCursor oCursor(reinterpret_cast<const WCHAR*>(platform::IDC_WAIT), nullptr);
    if (m_sPrinterStocksPath.GetView().empty())
        return;
    FeatureServices& oServices = GetFeatureServices();
    const std::unique_ptr<TransactionRef> poTransaction = oServices.GetOpenTransactionRef();
    // The device interface answers on this thread, writing the stock
    // library to the path.
    CVString sPath = m_sPrinterStocksPath;
    // The handler gets a pointer to a local copy of the path, so it cannot alter
    // m_sPrinterStocksPath. ProcessEvent must return before the file is looked for, as the answer
    // is that file.
    oServices.ProcessEvent(
        EventNotification(EventId(DataModelIds::EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), &sPath));
    // If there is no file to import, the printer papers stay as they are and
    // m_fDeviceNeedsToBeQueried keeps its value.
    if (m_poPrinterStocks != nullptr && OperatingSystem::FileExists(m_sPrinterStocksPath))
    {
        ImportStocks(*m_poPrinterStocks, m_sPrinterStocksPath, false);
        m_fDeviceNeedsToBeQueried = false;
    }
    // Done whether or not papers were imported: observers are told, the transaction is closed and
    // the list is marked stale.
    oServices.NotifyObservers();
    poTransaction->Close(true);
    m_fListStale = true;
}

// Writes the user's papers only when they have changed and there is both a path and a translator.
// Failures derived from std::exception do not leave the method.
void NamedPaperServices::ExportUserPaperChanges()
{
    if (!m_fUserPapersChanged || m_sUserStocksPath.GetView().empty() || m_poUserStocks == nullptr)
        return;
    // The file is written beside the old one and then renamed over it, so
    // that a failed write leaves the old papers whole.
    const CVString sTemporary = m_sUserStocksPath + CVString(u".new");
    try
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_EXPORT_USER_STOCKS_TO_FILE);
        m_poUserStocks->ExportFile(sTemporary, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
        // The function reports failure by its return value, so it is turned into an exception here
        // to share the clean-up in the handler below.
        if (platform::MoveFileReplacing(sTemporary.GetView(), m_sUserStocksPath.GetView()) !=
            ERROR_SUCCESS)
            QD_THROW(ExceptionOperatingSystemFailure);
        // Cleared only after the rename has succeeded; clearing it earlier would lose the changes
        // after a failed write.
        m_fUserPapersChanged = false;
    }
    catch (const std::exception&)
    {
        // Any failure is dropped; the flag stays set, so that the next
        // end of the user interface tries again.
        platform::DeleteFile(sTemporary.GetView());
    }
}

// ---- Checks against the printer

void NamedPaperServices::ValidateUserPaperOptionFeature(NamedPaperItem& oPaper,
                                                        const FeatureIdWithContext& oPath,
                                                        const OptionCapability* poCapability)
{
    // A paper that does not specify the feature has nothing to check and gets no mark. Otherwise
    // the result is one of three: no mark, feature unsupported, or value unsupported.
    const ValueId oValue = ReadOption(oPaper.GetSettings(), oPath);
    if (oValue.IsWildcard())
        return;
    const FeatureId oFeature(oPath.GetSetting().GetFeatureEnum());
    if (poCapability == nullptr)
    {
        oPaper.IdentifyFeatureAsUnsupported(oFeature);
        return;
    }
    // A value generated at run time is not looked up in the printer's list; what decides is
    // whether the printer accepts user-defined values at all.
    if (oValue.IsDynamicallyGeneratedAttributeId())
    {
        if (!poCapability->SupportsUserDefinedValues())
            oPaper.IdentifyFeatureAsHavingAnUnsupportedValue(oFeature);
        return;
    }
    // Reaching the end without a match marks the value, so a capability with no values rejects
    // each one that gets this far.
    for (int i = 0; i < poCapability->GetNumberOfValues(); ++i)
        if (poCapability->GetOptionWithState(static_cast<unsigned int>(i)).GetValueId() == oValue)
            return;
    oPaper.IdentifyFeatureAsHavingAnUnsupportedValue(oFeature);
}

// Marks on each user paper what the current printer cannot do. The capabilities are read once
// before the loop, as they depend on the printer's top-level media collection and not on the
// paper. The marks are set on the items; the stored settings are not changed here.
void NamedPaperServices::ValidateUserPapersAgainstCurrentDevice()
{
    if (m_poUserList == nullptr || m_poUserList->IsEmpty())
        return;
    FeatureServices& oServices = GetFeatureServices();
    const FeatureIdWithContext oTop{FeatureId(FEAT_MEDIA_COL)};
    const auto Option = [&](tagFeatureEnum e)
    { return OptionCapabilityIfSupported(oServices, Below(oTop, {e})); };
    const auto poType = Option(FEAT_MEDIA_TYPE);
    const auto poColor = Option(FEAT_MEDIA_COLOR);
    const auto poHoles = Option(FEAT_MEDIA_HOLE_COUNT);
    const auto poSides = Option(FEAT_SIDES_COATED);
    const auto poFront = Option(FEAT_MEDIA_FRONT_COATING);
    const auto poTooth = Option(FEAT_MEDIA_TOOTH);
    const auto poGrain = Option(FEAT_MEDIA_GRAIN);
    const auto poWeight =
        RangeCapabilityIfSupported(oServices, Below(oTop, {FEAT_MEDIA_WEIGHT_METRIC}));
    const auto poCount =
        RangeCapabilityIfSupported(oServices, Below(oTop, {FEAT_MEDIA_ORDER_COUNT}));

    for (const NamedPaperItemList::ItemPtr& poPaper : m_poUserList->GetItems())
    {
        NamedPaperItem& oPaper = *poPaper;
        oPaper.ValidateAgainstCurrentDevice(oServices);
        const FeatureIdWithContext& oPath = oPaper.GetFeatureIdWithContext();
        const FeatureIdWithContext oMedia = Below(oPath, {FEAT_MEDIA_COL});
        // The type is read from the paper's effective media collection, unlike the features below,
        // but is checked against the type capability of the plain media collection.
        ValidateUserPaperOptionFeature(
            oPaper, Below(oPath, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
            poType.get());
        ValidateUserPaperOptionFeature(oPaper, Below(oMedia, {FEAT_MEDIA_COLOR}), poColor.get());
        ValidateUserPaperOptionFeature(oPaper, Below(oMedia, {FEAT_MEDIA_HOLE_COUNT}),
                                       poHoles.get());
        ValidateUserPaperOptionFeature(oPaper, Below(oMedia, {FEAT_SIDES_COATED}), poSides.get());
        // Both coatings are checked only when the front one is set, and both against the front
        // coating's capability.
        if (!ReadOption(GetSettings(), Below(oMedia, {FEAT_MEDIA_FRONT_COATING})).IsWildcard())
        {
            ValidateUserPaperOptionFeature(oPaper, Below(oMedia, {FEAT_MEDIA_FRONT_COATING}),
                                           poFront.get());
            ValidateUserPaperOptionFeature(oPaper, Below(oMedia, {FEAT_MEDIA_BACK_COATING}),
                                           poFront.get());
        }
        ValidateUserPaperOptionFeature(oPaper, Below(oMedia, {FEAT_MEDIA_TOOTH}), poTooth.get());
        ValidateUserPaperOptionFeature(oPaper, Below(oMedia, {FEAT_MEDIA_GRAIN}), poGrain.get());
        // Weight and order count share one check, each paired with its own ranges; a null pointer
        // says that the printer lacks the feature.
        for (const auto& [eFeature, poRange] : {std::pair{FEAT_MEDIA_WEIGHT_METRIC, poWeight.get()},
                                                std::pair{FEAT_MEDIA_ORDER_COUNT, poCount.get()}})
        {
            std::uint32_t uValue = 0;
            if (GetSettings().GetIntegerValue(Below(oMedia, {eFeature}), uValue) !=
                SETTING_SPECIFIED)
                continue;
            if (poRange == nullptr)
            {
                oPaper.IdentifyFeatureAsUnsupported(FeatureId(eFeature));
                continue;
            }
            // One matching range is enough and both bounds belong to it. With ranges 60-220 and
            // 221-280, a weight of 250 fails the first and passes the second, while 300 fails both
            // and is marked.
            bool fInRange = false;
            for (unsigned int u = 0; u < poRange->GetNumberOfValues() && !fInRange; ++u)
            {
                const RangeOfInteger oRange = poRange->GetRangeValueByIndex(u);
                // Widened to 64 bits so that a large unsigned value such as 3000000000 stays
                // positive in the comparison with the bounds.
                const auto i = static_cast<std::int64_t>(uValue);
                fInRange = i >= oRange.GetLowerBound() && i <= oRange.GetUpperBound();
            }
            if (!fInRange)
                oPaper.IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId(eFeature));
        }
    }
}

// ---- Papers the job uses

void NamedPaperServices::UpdateFlagForNamedPapersCurrentlyUsedInJob()
{
    // Either list may be null or empty. With no papers in both there are no flags to keep, and the
    // search through the job's contexts is saved.
    const bool fPrinterPapers = m_poPrinterList != nullptr && !m_poPrinterList->IsEmpty();
    const bool fUserPapers = m_poUserList != nullptr && !m_poUserList->IsEmpty();
    if (!fPrinterPapers && !fUserPapers)
        return;
    // All flags are cleared first, because the search below only ever sets them. Without this, a
    // paper the job no longer uses would keep its flag.
    for (NamedPaperItemList* poList : {m_poPrinterList.get(), m_poUserList.get()})
        if (poList != nullptr)
            for (const NamedPaperItemList::ItemPtr& po : poList->GetItems())
                po->SetIsUsedInJob(false);

    Settings& oSettings = GetSettings();
    FeatureServices& oServices = GetFeatureServices();
    std::vector<FeatureIdWithContext> voContexts;
    // Collects each place where a paper can be named, so a paper counts as used if one of them
    // matches it.
    oServices.GetAllContextsForFeature(FeatureId(FEAT_MEDIA_OR_KEY_NAME), voContexts);
    for (const FeatureIdWithContext& oContext : voContexts)
    {
        const ValueId oName = ReadOption(oSettings, Below(oContext, {FEAT_MEDIA_OR_KEY_NAME}));
        if (oName.IsWildcard())
            continue;
        const ValueId oOrigin = ReadOption(oSettings, Below(oContext, {FEAT_LIST_ORIGIN}));
        // The origin chooses the list to search, since the same name may occur in both. An unset
        // or other origin leaves the pointer null, and the context is skipped.
        NamedPaperItemList* poList = nullptr;
        if (oOrigin == ValueId(VAL_PRINTER_LIST))
            poList = m_poPrinterList.get();
        else if (oOrigin == ValueId(VAL_USER_LIST))
            poList = m_poUserList.get();
        if (poList == nullptr || poList->IsEmpty())
            continue;

        const FeatureIdWithContext oJobMedia = Below(oContext, {FEAT_MEDIA_COL});
        const FeatureIdWithContext oJobEffective =
            Below(oContext, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL});
        // The loop does not stop at the first match: if several papers share the name and agree
        // with the job, each is flagged. A name alone is not enough, as the job's media settings
        // may differ from the paper's.
        for (const NamedPaperItemList::ItemPtr& poPaper : poList->GetItems())
        {
            if (poPaper->GetName().GetValueEnum() != oName.GetValueEnum())
                continue;
            const FeatureIdWithContext& oPath = poPaper->GetFeatureIdWithContext();
            const FeatureIdWithContext oMedia = Below(oPath, {FEAT_MEDIA_COL});
            const FeatureIdWithContext oEffective =
                Below(oPath, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL});
            const auto Disagree = [&](tagFeatureEnum e)
            {
                return OptionsDisagree(ReadOption(oSettings, Below(oMedia, {e})),
                                       ReadOption(oSettings, Below(oJobMedia, {e})));
            };

            const ValueId oPaperSize =
                ReadOption(oSettings, Below(oEffective, {FEAT_MEDIA_SIZE_OPTION}));
            const ValueId oJobSize =
                ReadOption(oSettings, Below(oJobEffective, {FEAT_MEDIA_SIZE_OPTION}));
            // A paper without a size is passed over where the context sets one, except when
            // IsFeatJob holds for the context. Two sizes that are both set are not compared here.
            if (oPaperSize.IsWildcard() && !oJobSize.IsWildcard() && !oContext.IsFeatJob())
                continue;
            const ValueId oType = ReadOption(oSettings, Below(oEffective, {FEAT_MEDIA_TYPE}));
            // Compared directly and not with OptionsDisagree: a type set on one side only already
            // rules the paper out.
            if (oType != ReadOption(oSettings, Below(oJobEffective, {FEAT_MEDIA_TYPE})))
                continue;
            const tagValueEnum eType = oType.GetValueEnum();
            if ((eType == VAL_PRE_CUT_TABS || eType == VAL_ORDERED_STOCK ||
                 eType == VAL_PRE_CUT_TABS_TEXTURED || eType == VAL_ORDERED_TEXTURED) &&
                IntegersDisagree(oSettings, Below(oMedia, {FEAT_MEDIA_ORDER_COUNT}),
                                 Below(oJobMedia, {FEAT_MEDIA_ORDER_COUNT})))
                continue;
            // An unset colour, hole count or coated side agrees with anything, but the weight must
            // be set on both sides or on neither.
            if (Disagree(FEAT_MEDIA_COLOR) ||
                IntegersDisagree(oSettings, Below(oMedia, {FEAT_MEDIA_WEIGHT_METRIC}),
                                 Below(oJobMedia, {FEAT_MEDIA_WEIGHT_METRIC})) ||
                Disagree(FEAT_MEDIA_HOLE_COUNT) || Disagree(FEAT_SIDES_COATED))
                continue;
            const ValueId oSides = ReadOption(oSettings, Below(oMedia, {FEAT_SIDES_COATED}));
            // The coating matters only for a paper coated on one or both sides; with another value
            // or none, a different coating in the job is ignored.
            if ((oSides == ValueId(VAL_ONE_SIDED) || oSides == ValueId(VAL_TWO_SIDED)) &&
                Disagree(FEAT_MEDIA_COATING))
                continue;
            bool fAgree = true;
            // Tooth and grain count only where the printer supports them at the job's own path;
            // otherwise a difference in them does not keep the paper from being flagged.
            for (tagFeatureEnum e : {FEAT_MEDIA_TOOTH, FEAT_MEDIA_GRAIN})
                if (oServices.IsFeatureSupported(Below(oJobMedia, {e}), true) && Disagree(e))
                    fAgree = false;
            if (fAgree)
                poPaper->SetIsUsedInJob(true);
        }
    }
}
