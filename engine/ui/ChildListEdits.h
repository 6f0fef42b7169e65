// A count of the times any panel joined or left a child list. A walk over a copy of a list
// whose count is unchanged knows every panel of the copy is still where it was.
#pragma once

#include <cstdint>

uint64_t ChildListEdits();
