// The plug-in object's hold on a workflow library and its data model.
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"

WorkflowObjectWithReusableDataModel::~WorkflowObjectWithReusableDataModel()
{
    ReleaseDataModel();
    m_fBound = false;
}

void WorkflowObjectWithReusableDataModel::ReleaseDataModel()
{
    ++m_iDataModelReleases;
}
