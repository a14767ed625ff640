#pragma once
// What every filter library shares around its filters: the template table each library
// defines, the pin data of its filter registration and the five exports over the table.
//
// A library defines, in one of its files:
//   const CFactoryTemplate g_Templates[] = {...};
//   const int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
//   DEFINE_FILTER_LIBRARY_EXPORTS()
// and, when it has an About page, its g_LibraryIdentity (VersionInfo.h).
#include "dshow/Setup.h"

extern const dshow::CFactoryTemplate g_Templates[];
extern const int g_cTemplates;

// Registered pins take any video subtype; both pins of a library share the one entry.
inline const dshow::AMOVIESETUP_MEDIATYPE sudVideoPinType = {&dshow::MEDIATYPE_Video, &com::GUID_NULL};

// "Input" and "Output" of a transform filter.
inline const dshow::AMOVIESETUP_PIN sudTransformPins[] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &com::CLSID_NULL, nullptr, 1, &sudVideoPinType},
    {u"Output", FALSE, TRUE, FALSE, FALSE, &com::CLSID_NULL, nullptr, 1, &sudVideoPinType},
};

// The single "Output" of a source filter.
inline const dshow::AMOVIESETUP_PIN sudSourcePins[] = {
    {u"Output", FALSE, TRUE, FALSE, FALSE, &com::CLSID_NULL, nullptr, 1, &sudVideoPinType},
};

// Creation routine of a class whose code is not part of this build of the library: the
// class is registered, but the factory gives E_NOTIMPL and no object.
inline dshow::CUnknown *CreateNotImplemented(dshow::IUnknown *, dshow::HRESULT *phr)
{
    if (phr)
        *phr = dshow::E_NOTIMPL;
    return nullptr;
}

// DllRegisterServer, DllUnregisterServer, DllGetClassObject, DllCanUnloadNow and DllMain.
#define DEFINE_FILTER_LIBRARY_EXPORTS() DSHOW_DEFINE_SERVER_EXPORTS(g_Templates, g_cTemplates)
