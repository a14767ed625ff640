// The alpha library's template table, registration data and exports.
#include "AlphaFilter.h"
#include "AlphaGuids.h"
#include "AlphaPropertyPage.h"

#include "AboutPropertyPage.h"
#include "FilterModule.h"
#include "VersionInfo.h"

using namespace dshow;

namespace {

// MERIT_DO_NOT_USE keeps automatic graph building from choosing this filter, so an application has
// to add it explicitly.
const AMOVIESETUP_FILTER sudAlphaFilter = {&CLSID_AlphaFilter, u"Vidmara Alpha Filter", MERIT_DO_NOT_USE, 2,
                                           sudTransformPins};

} // namespace

// The shared About page reads its title and control ids from here.
const LibraryIdentity g_LibraryIdentity = {u"alpha.dll", 101, 1007, 1006};

// Only the filter's row carries registration data; the pages are plain COM classes, so theirs is
// null.
const CFactoryTemplate g_Templates[] = {
    {u"Alpha Filter", &CLSID_AlphaFilter, CAlphaFilter::CreateInstance, nullptr, &sudAlphaFilter},
    {u"Alpha Filter General Properties", &CLSID_AlphaFilterGeneralPage, CGeneralPropertyPage::CreateInstance, nullptr,
     nullptr},
    {u"Alpha Filter About Properties", &CLSID_AlphaFilterAboutPage, CAboutPropertyPage::CreateInstance, nullptr, nullptr},
};
// Derived from the array, so a new row is counted without an edit here.
const int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

DEFINE_FILTER_LIBRARY_EXPORTS()
