// Fuzz target of the device status service's "get-jobs" answer as it enters
// the data model: the job status of a printer with the service asks an HTTP
// server of this process on a loopback port, which answers the request with
// the input, and the answer is imported into a data model whose source the
// job status is. Whatever the answer holds, its import ends without a fault
// and leaves no change pending.
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "deviceinterface/devicelink.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "deviceinterface/jobstatus.h"
#include "environment/user.h"
#include "fuzzmachineroot.h"
#include "fuzzsupport.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::string Utf8Of(const CVString& s)
{
    std::string sOut;
    for (const char16_t ch : std::u16string(s.GetString()))
        sOut.push_back(static_cast<char>(ch));
    return sOut;
}

// The request the job status makes of the service, exactly as it sends it.
std::string GetJobsTarget(HANDLE hPrinter)
{
    TextResourceLoader::Initialize(hPrinter, false);
    CVString sUser;
    CVString sDomain;
    User::GetCurrentUserName(sUser);
    User::GetCurrentUsersDomain(sDomain);
    return "/get-jobs?attributes-charset=utf-8&attributes-natural-language=" +
           Utf8Of(DeviceLink::UnderscoreEncode(TextResourceLoader::GetCurrentLanguage())) +
           "&which-jobs=all&job-originating-user-name=" +
           Utf8Of(DeviceLink::UnderscoreEncode(sUser)) +
           "&job-originating-user-domain=" + Utf8Of(DeviceLink::UnderscoreEncode(sDomain)) +
           "&my-jobs=false&limit=50&requested-attributes=date-time-at-creation,"
           "date-time-at-completed,job-copies,job-id,job-id-from-client,job-name,"
           "job-originating-user-name,job-state,job-state-reasons,job-uri,job-state-message,"
           "job-message-from-operator";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("serviceanswers");
    static fixtureprinter::TestHttpServer s_oServer;
    static qdfuzz::StatusPrinter s_oPrinter("Q", 0, "VBDS_SUPPORT: 1\n", s_oServer.Port());
    static const std::string s_sTarget =
        GetJobsTarget(s_oPrinter.Product()->GetAssociatedPrinterHandle());
    static const bool s_fQuiet = []
    {
        s_oServer.KeepNoRequests();
        return true;
    }();
    (void)s_fQuiet;
    const std::string sAnswer(pbData, pbData + nSize);
    s_oServer.SetRoute(s_sTarget, fixtureprinter::Route{200, sAnswer});

    ProductData* const poProduct = s_oPrinter.Product();
    JobStatus oJobs{CVString(), CVString()};
    oJobs.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(u"127.0.0.1"), poProduct, false);

    ProductStringLoader oStrings(*poProduct);
    DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false,
                            false);
    std::vector<DataSource*> vpoSources{&oJobs};
    oModel.PopulateFromSourceData(vpoSources, true);
    oJobs.UpdateDataModel(nullptr, &oModel, &oModel.GetCapabilitiesIntegrator());
    // The answer is in the model: the same answer again is no change.
    qdfuzz::Check(!oJobs.IsChanged());
    s_oServer.WaitForIdle(2000);
    return 0;
}
