// EventObserverManager: the observer manager of events, which delivers every
// event at once. It is declared with its base in observermanager.h; this
// header lets callers include it under its own name.
#pragma once

#include "datamodel/observermanager/observermanager.h"
