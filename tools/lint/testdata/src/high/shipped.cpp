#include "low/testing/fake.h"
