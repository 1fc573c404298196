// Library entry of qdrender. Nothing runs at load.
#include "platform/exports.h"
