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

constexpr int kFeatJobType = DataModelIds::FEAT_VDRV_JOB_TYPE;
constexpr int kFeatFax = DataModelIds::FEAT_FAX_OUT_COL;
constexpr int kFeatFirstTime = DataModelIds::FEAT_VDRV_LANFAX_FIRSTTIME;
constexpr int kFeatCoverSheet = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET;
constexpr int kFeatRecipientInfo = DataModelIds::FEAT_VDRV_LANFAX_RECIPIENTINFO;
constexpr int kFeatSenderInfo = DataModelIds::FEAT_VDRV_LANFAX_SENDERINFO;
constexpr int kFeatAddDuplicatePrompt =
    DataModelIds::FEAT_VDRV_LANFAX_ADD_DUPLICATE_RECIPIENTS_PROMPT;
constexpr int kFeatRemovePrompt = DataModelIds::FEAT_VDRV_LANFAX_REMOVE_RECIPIENT_PROMPT;
constexpr int kFeatPersistRecipients = DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS;
constexpr int kFeatPersistNotes = DataModelIds::FEAT_VDRV_LANFAX_PERSIST_COVERSHEET_NOTES;
constexpr int kFeatCoverSheetCol = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL;
constexpr int kFeatCoverSheetWatermark = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK;
constexpr int kFeatCoverSheetNotes = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_NOTES;
constexpr int kFeatCoverSheetDrawMode =
    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK_DRAWMODE;
constexpr int kFeatCoverSheetType = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK_TYPE;
constexpr int kFeatCoverSheetMediaSize = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE;
constexpr int kFeatCoverSheetMediaX = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE_X;
constexpr int kFeatCoverSheetMediaY = DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE_Y;
constexpr int kFeatRecipients = DataModelIds::FEAT_RECIPIENTS_COL;
constexpr int kFeatLdap = DataModelIds::FEAT_LDAP_COL;
constexpr int kFeatHelpPath = DataModelIds::FEAT_VDRV_HELP_PATH;
constexpr int kFeatPassword = DataModelIds::FEAT_JOB_ORIGINATING_USER_PASSWORD;
constexpr int kFeatPasswordEncryption = DataModelIds::FEAT_JOB_ORIGINATING_USER_PASSWORD_ENCRYPTION;
constexpr int kFeatConfirmationEmail = DataModelIds::FEAT_CONFIRMATION_SHEET_EMAIL;
constexpr int kFeatPersistEmail = DataModelIds::FEAT_VDRV_LANFAX_PERSIST_CONFIRMATION_EMAIL;
constexpr int kFeatPrinterName = DataModelIds::FEAT_VDRV_PRINTER_NAME;
constexpr int kFeatPersonalPhonebook = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PERSONAL_PHONEBOOK;
constexpr int kFeatSharedPhonebook = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_SHARED_PHONEBOOK;
constexpr int kFeatPhonebookOptions = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PHONEBOOK_OPTIONS;
constexpr int kFeatDefaultPhonebookOptions =
    DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DEFAULT_PHONEBOOK_OPTIONS;
constexpr int kFeatLdapStatus = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_LDAP_STATUS;
constexpr int kFeatRecipientId = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_RECIPIENT_ID;
constexpr int kFeatRecipientType = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_RECIPIENT_TYPE;
constexpr int kFeatDisableOutputQuality =
    DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DISABLE_FAX_OUTPUT_QUALITY;
constexpr int kFeatPhonebookToEdit = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PHONEBOOK_TO_EDIT;
constexpr int kFeatPasscode = DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PASSCODE;
constexpr int kFeatColorMode = DataModelIds::FEAT_VDRV_MS_COLOR_MODE;
constexpr int kFeatColorCorrection = DataModelIds::FEAT_VDRV_COLOR_OUTPUT_CORRECTION;
constexpr int kFeatColorAdjustment = DataModelIds::FEAT_COLOR_ADJUSTMENT_SET;

constexpr int kValueFax = DataModelIds::VAL_VDRV_JOB_TYPE_FAX;
constexpr int kValueUnspecified = DataModelIds::VAL_UNSPECIFIED;
constexpr int kValueLdapDisabled = DataModelIds::VAL_VDRV_PRIV_UI_LANFAX_LDAP_STATUS_DISABLED;
constexpr int kValueLdapEnabled = DataModelIds::VAL_VDRV_PRIV_UI_LANFAX_LDAP_STATUS_ENABLED;
constexpr int kValueTullis = DataModelIds::VAL_VDRV_TULLIS;
constexpr int kValueLetter = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr int kValueA4 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;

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
