// Library entry of qdplatform. The layer keeps its process-wide state in
// function-local statics, created on first use, so nothing runs at load.
#include "platform/exports.h"
#include "platform/wintypes.h"
