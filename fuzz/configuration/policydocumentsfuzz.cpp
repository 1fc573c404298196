// Fuzz target of the policy-document and defaults-file readers: the input is
// at once the administrator's common configuration file in the repository
// folder, the defaults file of the printer's queue there (".que"), and the
// user's and the administrator's cached policy documents of the mobile driver
// in the registry. The readers are asked as the UI plug-in asks them: the
// common settings of a model and queue, the mobile driver's settings with
// the enforced ones laid over them, and the queue's full feature-set
// defaults, read as the stored attributes they hold. Each answers or refuses,
// and a defaults file comes back byte for byte.
#include "environment/user.h"
#include "fuzzmachineroot.h"
#include "platform/files/fileoperations.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"
#include "utilities/utilitiesdll/configfilemanager.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

const CVString kRepository(u"C:\\ProgramData\\PolicyFuzz\\Repository");
const CVString kPrinterKey(u"Office");
const CVString kModel(u"Office 5000 PS");
const CVString kQueue(u"Front-Desk");

void WriteFile(const CVString& sName, const ByteBuffer& oData)
{
    SimpleFile(kRepository + u"\\" + sName, kCharacterEncodingAsStored)
        .WriteTheFile(oData, kFileAttributeActionClearReadOnly);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("policydocuments");
    static const bool s_fReady = []
    {
        if (platform::CreateDirectoryTree(kRepository.GetView()) != ERROR_SUCCESS)
            return false;
        return User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"))
            .StoreUserDataBytesInRegistry(CVString(u"Configuration"),
                                          CVString(u"RepositoryUNCPath"), false,
                                          ByteBuffer(kRepository), false);
    }();
    Check(s_fReady);
    const ByteBuffer oInput(pbData, pbData + nSize);
    WriteFile(CVString(u"CommonConfiguration.xml"), oInput);
    WriteFile(kQueue + u".que", oInput);
    const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    oUser.StoreUserDataBytesInRegistry(kPrinterKey + u"\\RlnConfiguration",
                                       CVString(u"RlnDefaultFile"), false, oInput, true);
    oUser.StoreUserDataBytesInRegistry(kPrinterKey + u"\\RlnConfiguration",
                                       CVString(u"RlnConfigFile"), false, oInput, true);

    CommonConfigurationDataManager oManager;
    std::vector<ConfigDataStruct> voCommon;
    oManager.GetCommonConfigurationSettings1(voCommon, kModel, kQueue, true);
    std::vector<ConfigDataStruct> voMobile;
    oManager.GetRlnConfigurationSettings1(voMobile, kPrinterKey);
    oManager.IsNewCommonConfigurationDataAvailable(kPrinterKey);

    ByteBuffer oDefaults;
    Check(DefaultsConfigurationManager().GetFullFeatureSetDefaults(CVString(u"Q"), kModel, kQueue,
                                                                   oDefaults));
    Check(oDefaults == oInput);
    try
    {
        AttributeBytesRawList oList;
        PersistentAttributes(oDefaults, false, nullptr)
            .GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
    }
    catch (const VelkorException&)
    {
        // A defaults file that is not a stored attribute state is refused.
    }
    return 0;
}
