// What the local phonebook's fuzz targets share: the user's temporary folder
// where the phonebook files of an input are written, the phonebook library
// kept loaded for the whole run (libFuzzer keeps reading the coverage
// counters of every module it saw loaded, so the library must never be
// unloaded between inputs), and the check of the records read.
#pragma once

#include "environment/operatingsystem.h"
#include "fuzzsupport.h"
#include "lanfax/ldapphonebook/phonebookdb.h"

#include <vector>

namespace qdfuzz
{

/// The user's temporary folder, made on the first call.
inline const CVString& PhonebookFolder()
{
    static const CVString s_sFolder = []
    {
        const CVString sFolder = OperatingSystem::GetTempPathW();
        OperatingSystem::CreateDirectoryW(sFolder);
        return sFolder;
    }();
    return s_sFolder;
}

/// One phonebook initialised for the process, so that the library stays
/// loaded; ends the run when the library cannot be loaded.
inline void KeepPhonebookLibraryLoaded()
{
    static PhonebookDB* const s_poKeeper = []
    {
        auto* po = new PhonebookDB;
        po->Initialize(nullptr, CVString(), false);
        return po;
    }();
    Check(s_poKeeper->IsReady());
}

/// Every record's texts end within their fields.
inline void CheckRecipientTexts(const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients)
{
    for (const SharedPtr<FAX_RECIPIENT>& po : vpoRecipients)
        Check(EndsWithin(po->name) && EndsWithin(po->faxNumber) && EndsWithin(po->organization) &&
              EndsWithin(po->voicePhoneNumber) && EndsWithin(po->emailAddress));
}

}  // namespace qdfuzz
