// Paths and values of the fax feature's settings, shared by its sources.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "platform/threads/loadedmodulethreadlocal.h"

#include <initializer_list>
#include <vector>

namespace lanfax
{

constexpr int kFeatJobType = 36;
constexpr int kFeatFax = 332;
constexpr int kFeatFirstTime = 333;
constexpr int kFeatCoverSheet = 334;
constexpr int kFeatRecipientInfo = 335;
constexpr int kFeatSenderInfo = 336;
constexpr int kFeatAddDuplicatePrompt = 351;
constexpr int kFeatRemovePrompt = 352;
constexpr int kFeatPersistRecipients = 353;
constexpr int kFeatPersistNotes = 354;
constexpr int kFeatCoverSheetCol = 363;
constexpr int kFeatCoverSheetWatermark = 365;
constexpr int kFeatCoverSheetNotes = 371;
constexpr int kFeatCoverSheetDrawMode = 372;
constexpr int kFeatCoverSheetType = 373;
constexpr int kFeatCoverSheetMediaSize = 374;
constexpr int kFeatCoverSheetMediaX = 375;
constexpr int kFeatCoverSheetMediaY = 376;
constexpr int kFeatRecipients = 377;
constexpr int kFeatLdap = 386;
constexpr int kFeatHelpPath = 696;
constexpr int kFeatPassword = 1019;
constexpr int kFeatPasswordEncryption = 1020;
constexpr int kFeatConfirmationEmail = 1052;
constexpr int kFeatPersistEmail = 1053;
constexpr int kFeatPrinterName = 255;
constexpr int kFeatPersonalPhonebook = 2301;
constexpr int kFeatSharedPhonebook = 2302;
constexpr int kFeatPhonebookOptions = 2303;
constexpr int kFeatDefaultPhonebookOptions = 2304;
constexpr int kFeatLdapStatus = 2298;
constexpr int kFeatRecipientId = 2316;
constexpr int kFeatRecipientType = 2317;
constexpr int kFeatDisableOutputQuality = 2368;
constexpr int kFeatPhonebookToEdit = 2378;
constexpr int kFeatPasscode = 2407;
constexpr int kFeatColorMode = 9;
constexpr int kFeatColorCorrection = 143;
constexpr int kFeatColorAdjustment = 673;

constexpr int kValueFax = 7894;
constexpr int kValueUnspecified = 5001;
constexpr int kValueLdapDisabled = 10440;
constexpr int kValueLdapEnabled = 10441;
constexpr int kValueTullis = 8433;
constexpr int kValueLetter = 6430;
constexpr int kValueA4 = 6436;

inline DataModelIds::tagFeatureEnum F(int i)
{
    return static_cast<DataModelIds::tagFeatureEnum>(i);
}

inline DataModelIds::tagValueEnum V(int i)
{
    return static_cast<DataModelIds::tagValueEnum>(i);
}

/// The path of the features in their order from the job.
inline FeatureIdWithContext P(std::initializer_list<int> aiFeatures)
{
    FeatureIdWithContext oPath;
    bool fFirst = true;
    for (int i : aiFeatures)
    {
        if (fFirst)
            oPath = FeatureIdWithContext(FeatureId(F(i)));
        else
            oPath.PushFeature(FeatureId(F(i)));
        fFirst = false;
    }
    return oPath;
}

/// 332 / 377 / item `uItem` / the feature.
inline FeatureIdWithContext RecipientPath(unsigned int uItem, int iFeature)
{
    FeatureIdWithContext oPath(FeatureId(F(kFeatFax)));
    oPath.PushFeature(FeatureId(F(kFeatRecipients)), ListOfValuesItemId(uItem));
    oPath.PushFeature(FeatureId(F(iFeature)));
    return oPath;
}

/// Set on a thread while it prints a fax cover sheet: the cover sheet's own
/// job is never a fax job, even where its context's mark (job data item 11)
/// does not last into its document.
inline QD_LOADED_MODULE_THREAD_LOCAL bool t_fPrintingCoverSheet = false;

inline FeatureIdList Features(std::initializer_list<int> aiFeatures)
{
    FeatureIdList oList;
    for (int i : aiFeatures)
        oList.AddFeature(F(i));
    return oList;
}

inline std::vector<ValueId> Values(std::initializer_list<int> aiValues)
{
    std::vector<ValueId> vo;
    for (int i : aiValues)
        vo.emplace_back(V(i));
    return vo;
}

}  // namespace lanfax
