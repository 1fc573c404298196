// The launch of the job tracker at the start of a document.
#include "complugins/velkorui/velkorui.h"

void VelkorUI::LaunchJobTracker(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE, DWORD,
                                VDevmode&, bool, int, bool, bool)
{
}
