// Fuzz target of the LAN fax preferences as a data model of the fax printer
// reads them back from the user's registry (LanFaxVerticalFeature's
// preference readers and the fax passcode, lanfaxpreferences.cpp): the input
// is a series of values written into the printer's "FaxPreferences" key, each
// as one byte naming the value, one byte its registry type, one byte its
// length and its data (the passcode's protected bytes also through the
// cache that keeps them); the fax job type is then chosen, which loads the
// passcode. Whatever the values hold, the model is built, its
// preferences are booleans and texts, and a default phonebook choice it
// takes is one the printer offers.
#include "complugins/lanfax/lanfaxjob_testsupport.h"
#include "environment/user.h"
#include "fuzzsupport.h"
#include "lanfax/faxdatafile/faxdatafile.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using qdfuzz::Check;

constexpr const char16_t* kValueNames[] = {u"FirstTime",
                                           u"AddDupRecPrompt",
                                           u"RemoveRecPrompt",
                                           FaxDataFile::kKeepRecipientsPreference,
                                           FaxDataFile::kKeepNotePreference,
                                           FaxDataFile::kKeepEmailPreference,
                                           u"DefaultPhonebookOptions",
                                           u"SharedPhonebook",
                                           u"VFaxPasscode",
                                           u"VFaxPasscode"};
/// The last name: the data is stored through the cache as the passcode's
/// protected bytes.
constexpr std::size_t kCachedPasscode = std::size(kValueNames) - 1;
constexpr DWORD kTypes[] = {1, 3, 4, 7, 11, 2, 0};

const CVString kPrinter(u"Fax Printer");

/// The printer's preferences key of the current user, emptied.
HKEY OpenEmptyPreferencesKey()
{
    static const std::u16string s_sKey(
        User(u"PrinterDriver")
            .BuildRegistryPath(FaxDataFile::PreferencesKey(kPrinter, nullptr), true, false)
            .GetString());
    HKEY hUser = nullptr;
    Check(platform::RegistryOpenCurrentUser(platform::KEY_ALL_ACCESS, &hUser) == ERROR_SUCCESS);
    platform::RegistryDeleteTree(hUser, s_sKey);
    HKEY hKey = nullptr;
    Check(platform::RegistryCreateKey(hUser, s_sKey, 0, platform::KEY_ALL_ACCESS, &hKey, nullptr) ==
          ERROR_SUCCESS);
    platform::RegistryCloseKey(hUser);
    return hKey;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("faxpreferences");
    HKEY hKey = OpenEmptyPreferencesKey();
    for (std::size_t i = 0; i + 3 <= nSize;)
    {
        const std::size_t uName = pbData[i] % std::size(kValueNames);
        const DWORD dwType = kTypes[pbData[i + 1] % std::size(kTypes)];
        const std::size_t cb = std::min<std::size_t>(pbData[i + 2], nSize - i - 3);
        if (uName == kCachedPasscode)
            DataCache(FaxDataFile::PreferencesKey(kPrinter, nullptr), static_cast<DWORD>(-1), true)
                .SetCachedValue(kValueNames[uName],
                                ByteBuffer(pbData + i + 3, pbData + i + 3 + cb));
        else
            platform::RegistrySetValue(hKey, kValueNames[uName], dwType, pbData + i + 3,
                                       static_cast<DWORD>(cb));
        i += 3 + cb;
    }
    platform::RegistryCloseKey(hKey);

    static faxtest::FaxModel s_oModel;
    try
    {
        s_oModel.Build(true, {}, kPrinter);
        // The fax job type loads the passcode.
        s_oModel.SetOption(faxtest::Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
    }
    catch (const VelkorException&)
    {
        Check(false);
    }
    const FeatureIdWithContext oOptions =
        faxtest::Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DEFAULT_PHONEBOOK_OPTIONS});
    if (s_oModel.Supported(oOptions))
    {
        const std::vector<int> vi = s_oModel.Options(oOptions);
        const int iOption = s_oModel.Option(oOptions);
        Check(iOption == DataModelIds::VAL_UNSPECIFIED ||
              std::find(vi.begin(), vi.end(), iOption) != vi.end());
    }
    return 0;
}
