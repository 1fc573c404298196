// The handlers of the document events that the plug-in answers without the
// data model's part so far: device-context creation and reset keep the
// application's DEVMODE, and the start and end of a document mark the job's
// state items for the renderer.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/velkorui.h"
#include "platform/printsystem/documentproperties.h"

int VelkorUI::OnCreateDcPre(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE, ULONG, void*,
                            ULONG cbOut, void* pvOut)
{
    // No DEVMODE of the driver's own: the context keeps the application's.
    if (pvOut != nullptr && cbOut >= sizeof(DEVMODEW*))
        *static_cast<DEVMODEW**>(pvOut) = nullptr;
    m_pendingDevmode = nullptr;
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnCreateDcPost(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE, ULONG, void*,
                             ULONG, void*)
{
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnResetDcPre(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE, ULONG, void*,
                           ULONG cbOut, void* pvOut)
{
    if (pvOut != nullptr && cbOut >= sizeof(DEVMODEW*))
        *static_cast<DEVMODEW**>(pvOut) = nullptr;
    m_pendingDevmode = nullptr;
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnResetDcPost(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE, ULONG, void*,
                            ULONG, void*)
{
    return platform::DOCUMENTEVENT_SUCCESS;
}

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
