// The Letrano library's template table, registration data and exports.
#include "LetranoFilter.h"
#include "LetranoPropertyPages.h"

#include "AboutPropertyPage.h"
#include "FilterModule.h"
#include "VersionInfo.h"

using namespace dshow;

namespace {
// MERIT_DO_NOT_USE keeps automatic graph building from choosing the filter, so an application has
// to add it by its class id. The pin count must agree with the entries of sudTransformPins.
const AMOVIESETUP_FILTER sudLetrano = {&CLSID_Letrano, u"Vidmara Letrano Filter", MERIT_DO_NOT_USE, 2, sudTransformPins};
} // namespace

const LibraryIdentity g_LibraryIdentity = {u"Letrano", 113, 1011, 1012};

// The filter's entry alone carries setup data; the pages leave it null because they are plain COM
// classes without pins or merit.
const CFactoryTemplate g_Templates[] = {
    {u"Letrano", &CLSID_Letrano, CLetrano::CreateInstance, nullptr, &sudLetrano},
    {u"Letrano General Properties", &CLSID_LetranoGeneralPage, CGeneralPropertyPage::CreateInstance, nullptr, nullptr},
    {u"Letrano Algorithm Properties", &CLSID_LetranoAlgorithmPage, CAlgorithmPropertyPage::CreateInstance, nullptr, nullptr},
    {u"Letrano Debug Properties", &CLSID_LetranoDebugPage, CDebugPropertyPage::CreateInstance, nullptr, nullptr},
    {u"Letrano About Properties", &CLSID_LetranoAboutPage, CAboutPropertyPage::CreateInstance, nullptr, nullptr},
};
const int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

DEFINE_FILTER_LIBRARY_EXPORTS()
