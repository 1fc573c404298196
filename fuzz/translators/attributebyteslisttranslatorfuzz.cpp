// Fuzz target of the attribute-bytes list translator: the input is a raw-list
// state. Whatever the list holds (unknown features and values, values of
// another kind than their feature, damaged nested lists), an import either
// throws one of the system's exceptions or fills the store, and a store so
// filled exports and imports again without failing.
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/featurepolicies_testsupport.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

using Policies = DictionaryFeaturePolicies;

Settings MakeStore()
{
    return Settings(SettingsContext(DataModelIds::SETTINGS_CURRENT, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, true, IOECONTEXT_EXCLUSIVE,
                                    DEFAULT_SETTINGS_ACTIVE));
}

void Import(const Policies& oPolicies, Settings& oStore, const AttributeBytesList& oList,
            FeaturesParticipatingInFormatEnum eChannel, ImportListOfValuesActionEnum eAction)
{
    AttributeBytesListTranslator oTranslator(
        CreateChannelAttributeFilter(oPolicies, DataModelIds::DM_MODE_DOC_AND_DEVICE, eChannel,
                                     IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE),
        oStore);
    oTranslator.ImportSettings(oList, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, eAction);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    AttributeBytesRawList oList;
    try
    {
        oList.ImportAttributeBytesRawListState(ByteBuffer(pbData, pbData + nSize));
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    const Policies oPolicies;
    Settings oStore = MakeStore();
    const auto eAction = static_cast<ImportListOfValuesActionEnum>(1 + nSize % 3);
    try
    {
        Import(oPolicies, oStore, oList, FPE_ALL_FEATURES, eAction);
        Import(oPolicies, oStore, oList, FPE_DEVMODE_FEATURES, E_ACTION_MERGE);
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    // What an import put into the store can always be written and read again.
    AttributeBytesListTranslator oWriter(
        CreateChannelAttributeFilter(oPolicies, DataModelIds::DM_MODE_DOC_AND_DEVICE,
                                     FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
        oStore);
    try
    {
        const AttributeBytesRawList oWritten(
            oWriter.ExportSettings().GetAttributeBytesRawListState());
        Settings oAgain = MakeStore();
        Import(oPolicies, oAgain, oWritten, FPE_ALL_FEATURES, E_ACTION_REPLACE);
    }
    catch (const VelkorException&)
    {
        std::abort();
    }
    return 0;
}
