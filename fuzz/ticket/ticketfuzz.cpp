// Fuzz target of the job-ticket import: the input is a ticket file. Whatever
// it holds (broken XML, unknown names and syntaxes, values of another kind,
// deep nesting, control characters), an import either throws one of the
// system's exceptions or fills the store; a store so filled always writes a
// ticket in both forms, the PJL form never holds a lone CR, a lone LF or an
// ESC, and the ticket written reads again.
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/featurepolicies_testsupport.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/vpiftranslator.h"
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

VpifTranslator MakeTranslator(const Policies& oPolicies, Settings& oStore,
                              FeaturesParticipatingInFormatEnum eChannel)
{
    return VpifTranslator(
        nullptr, nullptr, oPolicies, nullptr, nullptr, u"C:\\Data",
        CreateChannelAttributeFilter(oPolicies, DataModelIds::DM_MODE_DOC_AND_DEVICE, eChannel,
                                     IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE),
        oStore);
}

/// Whether a PJL form holds a byte that would end a line or leave the comment.
bool HasStrayControl(const ByteBuffer& o)
{
    for (std::size_t i = 0; i < o.size(); ++i)
    {
        if (o[i] == 0x1B)
            return true;
        if (o[i] == '\r' && (i + 1 >= o.size() || o[i + 1] != '\n'))
            return true;
        if (o[i] == '\n' && (i == 0 || o[i - 1] != '\r'))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const Policies oPolicies;
    Settings oStore = MakeStore();
    const auto eAction = static_cast<ImportListOfValuesActionEnum>(1 + nSize % 3);
    try
    {
        MakeTranslator(oPolicies, oStore, FPE_VPIF_FILE_FEATURES)
            .ImportFromBuffer(ByteBuffer(pbData, pbData + nSize),
                              E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, eAction);
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    // What an import put into the store can always be written and read again.
    try
    {
        for (const auto eChannel : {FPE_VPIF_FILE_FEATURES, FPE_VPIF_PRINT_FEATURES})
        {
            const VpifTranslator oWriter = MakeTranslator(oPolicies, oStore, eChannel);
            ByteBuffer oPjl;
            oWriter.ExportToBuffer(
                oPjl, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT,
                nSize % 2 == 0);
            if (HasStrayControl(oPjl))
                std::abort();
            ByteBuffer oRaw;
            oWriter.ExportToBuffer(oRaw, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
            Settings oAgain = MakeStore();
            MakeTranslator(oPolicies, oAgain, FPE_VPIF_FILE_FEATURES)
                .ImportFromBuffer(oRaw, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        }
    }
    catch (const VelkorException&)
    {
        std::abort();
    }
    return 0;
}
