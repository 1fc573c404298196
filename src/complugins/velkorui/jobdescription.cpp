// The job's description for the device: the job and watermark descriptions,
// the job identification line and its metrics, and the smart-card identity.
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/verticalfeatures/cacverticalfeature.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"

void VelkorUI::BuildJobDescription(ClientJobDataVerticalFeature&,
                                   WorkflowObjectWithReusableDataModel&, VDevmode&, const CVString&)
{
}

bool VelkorUI::SendJobIdentificationMetrics(HANDLE, HANDLE, WorkflowObjectWithReusableDataModel&,
                                            DWORD, HRESULT)
{
    return true;
}

bool VelkorUI::GetSmartCardIdentity(CVString& rsIdentity, CVString& rsFqdn)
{
    return CACVerticalFeature::GetSmartCardIdentity(rsIdentity, rsFqdn);
}
