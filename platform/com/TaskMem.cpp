#include "com/TaskMem.h"

#include <cstdlib>

namespace com {

void *CoTaskMemAlloc(SIZE_T cb)
{
    return std::malloc(cb ? cb : 1);
}

void *CoTaskMemRealloc(void *pv, SIZE_T cb)
{
    return std::realloc(pv, cb ? cb : 1);
}

void CoTaskMemFree(void *pv)
{
    std::free(pv);
}

} // namespace com
