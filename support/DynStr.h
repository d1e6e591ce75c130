#pragma once
// All dynamic-string modules at once (see DynStr0.h for the family).

#include "support/DynStr0.h"
#include "support/DynStr1.h"
#include "support/DynStr1C.h"
#include "support/DynStr1NC.h"
#include "support/DynStr2.h"
#include "support/DynStr2A.h"
#include "support/DynStr3.h"
#include "support/DynStr3Policies.h"
