// The process's test-application flag.
#include "utilities/utilitiesdll/testapplicationcleanup.h"

TestApplicationCleanup& GetTestApplicationCleanup()
{
    // Function-local: made on first use, never destroyed, so that it is there
    // during exit too.
    static TestApplicationCleanup* const s_poInstance = new TestApplicationCleanup();
    return *s_poInstance;
}
