#pragma once
// The task allocator: blocks handed between objects (media type formats, strings).
#include "com/Types.h"

namespace com {

void *CoTaskMemAlloc(SIZE_T cb);
void *CoTaskMemRealloc(void *pv, SIZE_T cb);
void CoTaskMemFree(void *pv);

} // namespace com
