// Fuzz target of the printers' job answers as they enter the data model: the
// job status of a printer of the Morvane or the Tullis family (the first
// byte chooses it) walks the maker's job MIB of an agent of this process on
// a loopback port, which answers every request from the rest of the input
// (its form: qdlink/snmpagent.h), and the jobs it read are written into a
// data model as "job-object-attributes". Whatever the agent answers, every
// job's copies are a count a device can print (or 0), every time is empty or
// a full local time, and the data model holds one item per job. The corpus
// replay checks that its inputs gave the walk of each family a row, active
// and completed jobs among them.
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/settings/settings.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "deviceinterface/jobstatus.h"
#include "fuzzmachineroot.h"
#include "fuzzsupport.h"
#include "qdlink/snmpagent.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

bool IsTime(const CVString& s)
{
    return s.IsEmpty() || s.GetLength() == 19;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("jobanswers");
    qdfuzz::Reach::Expect({"a Morvane job", "a Tullis job", "an active job", "a completed job"});
    static qdfuzz::SnmpAgent s_oAgent;
    static const char* const s_apszFamilies[] = {"M", "T"};
    if (nSize == 0)
        return 0;
    ProductData* const poProduct =
        qdfuzz::PrinterOfFamily(s_apszFamilies[pbData[0] % 2], s_oAgent.Port()).Product();
    s_oAgent.SetInput(pbData + 1, nSize - 1);

    ProductStringLoader oStrings(*poProduct);
    DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false,
                            false);
    std::vector<DataSource*> vpoNone;
    oModel.PopulateFromSourceData(vpoNone, true);

    JobStatus oJobs{CVString(), CVString()};
    oJobs.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(u"127.0.0.1"), poProduct, false);
    oJobs.UpdateDataModel(nullptr, &oModel, &oModel.GetCapabilitiesIntegrator());
    const std::vector<JobStatus::_ActiveJob> voActive = oJobs.GetShownActiveJobs();
    const std::vector<JobStatus::_CompletedJob> voCompleted = oJobs.GetCompletedJobs();
    if (!voActive.empty() || !voCompleted.empty())
        qdfuzz::Reach::Reached(pbData[0] % 2 == 0 ? "a Morvane job" : "a Tullis job");
    if (!voActive.empty())
        qdfuzz::Reach::Reached("an active job");
    if (!voCompleted.empty())
        qdfuzz::Reach::Reached("a completed job");
    for (const JobStatus::_ActiveJob& o : voActive)
    {
        qdfuzz::Check(o.lCopies >= 0 && o.lCopies <= JobStatus::s_lMostCopies);
        qdfuzz::Check(IsTime(o.sSubmissionTime));
    }
    for (const JobStatus::_CompletedJob& o : voCompleted)
        qdfuzz::Check(IsTime(o.sCompletionTime));
    Settings& oSettings = oModel.GetCurrentSettingsRef();
    const FeatureIdWithContext oJobsPath{FeatureId(DataModelIds::FEAT_JOB_OBJECT_ATTRIBUTES)};
    if (oSettings.IsSettingSpecified(oJobsPath))
        qdfuzz::Check(oSettings.GetNumberOfListItems(oJobsPath) ==
                      voActive.size() + voCompleted.size());
    return 0;
}
