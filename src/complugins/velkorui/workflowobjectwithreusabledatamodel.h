// The plug-in object's hold on a workflow library and its data model: the use
// count that decides how long a data model lives, and the scoped lock over it.
// The workflow library itself is bound by the calls that need a data model;
// until one binds it, the object holds nothing.
#pragma once

/// One workflow library's object with the data model it built, kept across
/// the calls that lock it.
class WorkflowObjectWithReusableDataModel
{
public:
    WorkflowObjectWithReusableDataModel() = default;
    WorkflowObjectWithReusableDataModel(const WorkflowObjectWithReusableDataModel&) = delete;
    WorkflowObjectWithReusableDataModel& operator=(const WorkflowObjectWithReusableDataModel&) =
        delete;
    /// Gives back the data model, the data sources and the library.
    virtual ~WorkflowObjectWithReusableDataModel();

    /// Frees the data model and the data sources; the library stays bound.
    void ReleaseDataModel();

    bool IsBound() const { return m_fBound; }
    int GetUseCount() const { return m_iUseCount; }
    void SetUseCount(int iUseCount) { m_iUseCount = iUseCount; }
    /// How often ReleaseDataModel ran.
    int GetDataModelReleaseCount() const { return m_iDataModelReleases; }

private:
    friend class WorkflowObjectWithReusableDataModelLock;

    bool m_fBound = false;
    int m_iUseCount = 0;  ///< a plain integer: one call at a time uses the object
    int m_iDataModelReleases = 0;
};

/// Scoped use of one workflow object: +1 on its use count on entry; on exit,
/// also while an exception unwinds, ReleaseDataModel when the count is 1, then
/// -1. So a nested lock keeps the data model and the outermost one drops it.
class WorkflowObjectWithReusableDataModelLock
{
public:
    explicit WorkflowObjectWithReusableDataModelLock(WorkflowObjectWithReusableDataModel& rObject)
        : m_rObject(rObject)
    {
        ++m_rObject.m_iUseCount;
    }
    ~WorkflowObjectWithReusableDataModelLock()
    {
        if (m_rObject.m_iUseCount == 1)
            m_rObject.ReleaseDataModel();
        --m_rObject.m_iUseCount;
    }
    WorkflowObjectWithReusableDataModelLock(const WorkflowObjectWithReusableDataModelLock&) =
        delete;
    WorkflowObjectWithReusableDataModelLock& operator=(
        const WorkflowObjectWithReusableDataModelLock&) = delete;

private:
    WorkflowObjectWithReusableDataModel& m_rObject;
};
