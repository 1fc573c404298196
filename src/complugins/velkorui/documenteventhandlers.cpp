// The handlers of the end of a document and the XPS path's job properties
// and print tickets.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/velkorui.h"
#include "platform/printsystem/documentproperties.h"

int VelkorUI::OnEndDoc(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE, ULONG, void*, ULONG,
                       void*)
{
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnEndDocPost(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE, ULONG, void*,
                           ULONG, void*)
{
    return platform::DOCUMENTEVENT_SUCCESS;
}

void VelkorUI::RecordXpsJobProperties(VirtualizedPDevJobDataMgr&, void*) {}

void VelkorUI::RunXpsStartOfDocument(HANDLE, HANDLE) {}

void VelkorUI::ApplyXpsPrintTicket(VirtualizedPDevJobDataMgr&, int, void*) {}
