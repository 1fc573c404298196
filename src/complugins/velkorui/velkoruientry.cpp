// Library entry of qdui. On load the delay loader becomes active; the
// libraries it obtained go when qdui goes.
#include "platform/exports.h"
#include "utilitiesstaticlib/dlldelayloader.h"

namespace
{

__attribute__((constructor)) void OnLibraryLoad()
{
    // qdui delay-loads qdsupport too: a missing library raises the support
    // library's exception only once that library is at hand.
    DllDelayLoader::Instance().Activate(true);
}

}  // namespace
