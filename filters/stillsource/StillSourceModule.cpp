// The Fermaro library's template table, registration data and exports.
#include "StillSourceFilter.h"
#include "StillSourcePage.h"

#include "AboutPropertyPage.h"
#include "FilterModule.h"
#include "VersionInfo.h"

using namespace dshow;

namespace {
// With this merit the graph manager does not pick the filter by itself when it builds a graph; an
// application has to add it by name or class identifier.
const AMOVIESETUP_FILTER sudStillSource = {&CLSID_StillSourceFilter, u"Vidmara Still Source", MERIT_DO_NOT_USE, 1,
                                           sudSourcePins};
} // namespace

const LibraryIdentity g_LibraryIdentity = {u"Fermaro.dll", 102, 1007, 1006};

// GetPages hands out the two page identifiers, so both need an entry here to be creatable. Only
// the filter carries a setup record.
const CFactoryTemplate g_Templates[] = {
    {u"Still Source Filter", &CLSID_StillSourceFilter, CStillSourceFilter::CreateInstance, nullptr, &sudStillSource},
    {u"Still Source Filter General Properties", &CLSID_StillSourceGeneralPage, CGeneralPropertyPage::CreateInstance,
     nullptr, nullptr},
    {u"Still Source Filter About Properties", &CLSID_StillSourceAboutPage, CAboutPropertyPage::CreateInstance, nullptr,
     nullptr},
};
const int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

DEFINE_FILTER_LIBRARY_EXPORTS()
