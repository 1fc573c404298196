// A library whose only content is its version record, in the note that the
// build gives the package's libraries, with the version the build names.
#include "platform/modules/versionnote.h"

QD_VERSION_NOTE(QD_PROBE_MAJOR, QD_PROBE_MINOR, QD_PROBE_BUILD, QD_PROBE_REVISION);
