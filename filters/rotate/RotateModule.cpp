// The rotate library's template table, registration data and exports. The library has no
// pages: one template, the filter's.
#include "RotateFilter.h"

#include "FilterModule.h"

using namespace dshow;

namespace {
const AMOVIESETUP_FILTER sudRotateFilter = {&CLSID_RotateFilter, u"Vidmara Rotate Filter", MERIT_DO_NOT_USE, 2,
                                            sudTransformPins};
} // namespace

const CFactoryTemplate g_Templates[] = {
    {u"Rotate Filter", &CLSID_RotateFilter, CRotateFilter::CreateInstance, nullptr, &sudRotateFilter},
};
const int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

DEFINE_FILTER_LIBRARY_EXPORTS()
