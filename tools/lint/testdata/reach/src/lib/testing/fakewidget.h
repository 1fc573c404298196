#pragma once

// Test support: never reported, whoever calls it.
inline int FakeWidgetSize()
{
    return 0;
}
