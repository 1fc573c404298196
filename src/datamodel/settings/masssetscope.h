// MassSetScope: one mass set of the feature services, ended on every way out.
#pragma once

#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/featureservices.h"

/// Holds the feature services in one mass set. Its normal end delivers what
/// was gathered (`End`); leaving by an exception only releases the hold, so
/// that an exception never leaves notification off and nothing is delivered
/// while the exception passes.
class MassSetScope
{
public:
    explicit MassSetScope(FeatureServices& oServices) : m_poServices(&oServices)
    {
        oServices.BeginMassSet();
    }
    MassSetScope(const MassSetScope&) = delete;
    MassSetScope& operator=(const MassSetScope&) = delete;
    ~MassSetScope()
    {
        if (m_poServices != nullptr)
        {
            FeatureChangeObserverManager& oManager =
                m_poServices->GetFeatureChangeObserverManager();
            if (oManager.GetNotificationDisableDepth() > 0)
                oManager.ReleaseObserverNotificationHold();
        }
    }
    /// Ends the mass set, delivering what was gathered.
    void End()
    {
        FeatureServices* po = m_poServices;
        m_poServices = nullptr;
        po->EndMassSet();
    }

private:
    FeatureServices* m_poServices;
};
