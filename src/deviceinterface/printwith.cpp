#include "deviceinterface/printwith.h"
