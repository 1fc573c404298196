// PushedSetting: a setting pushed onto a path for one scope and popped when
// the scope ends, however it ends.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"

/// Extends `oPath` by `poSetting` (shared, not copied) until destroyed. A
/// list's walk names each directly named member this way through one path
/// instead of a path built and freed per member.
class PushedSetting
{
public:
    PushedSetting(SettingIdWithContext& oPath, const SharedAttributeIdPtr& poSetting)
        : m_oPath(oPath)
    {
        m_oPath.PushSharedSetting(poSetting);
    }
    ~PushedSetting() { m_oPath.PopElement(); }
    PushedSetting(const PushedSetting&) = delete;
    PushedSetting& operator=(const PushedSetting&) = delete;

    SettingIdWithContext& Get() const { return m_oPath; }

private:
    SettingIdWithContext& m_oPath;
};
