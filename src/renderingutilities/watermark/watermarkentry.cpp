// Library entry of qdrender. Its load-time set-up joins this file as the
// library's parts are built; nothing else runs at load.
#include "platform/exports.h"
