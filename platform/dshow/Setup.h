#pragma once
// Class factory templates, filter setup data and the server routines every filter library
// exports over its own template table.
#include "com/Server.h"
#include "dshow/Types.h"

#include <string>

namespace dshow {

struct AMOVIESETUP_MEDIATYPE {
    const CLSID *clsMajorType;
    const CLSID *clsMinorType;
};

struct AMOVIESETUP_PIN {
    LPCWSTR strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID *clsConnectsToFilter;
    LPCWSTR strConnectsToPin;
    UINT nMediaTypes;
    const AMOVIESETUP_MEDIATYPE *lpMediaType;
};

struct AMOVIESETUP_FILTER {
    const CLSID *clsID;
    LPCWSTR strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN *lpPin;
};

using LPFNNewCOMObject = CUnknown *(*)(IUnknown *pUnkOuter, HRESULT *phr);
using LPFNInitRoutine = void (*)(BOOL bLoading, const CLSID *rclsid);

class CFactoryTemplate {
public:
    LPCWSTR m_Name;
    const CLSID *m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    LPFNInitRoutine m_lpfnInit;
    const AMOVIESETUP_FILTER *m_pAMovieSetup_Filter;

    bool IsClassID(REFCLSID rclsid) const { return *m_ClsID == rclsid; }
    CUnknown *CreateInstance(IUnknown *pUnk, HRESULT *phr) const { return m_lpfnNew(pUnk, phr); }
};

class CClassFactory final : public CUnknown, public IClassFactory {
public:
    explicit CClassFactory(const CFactoryTemplate *pTemplate);
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppv) override;
    HRESULT LockServer(BOOL fLock) override;

private:
    const CFactoryTemplate *m_pTemplate;
};

// Registry key of a filter's registration with the filter mapper:
// "CLSID\{083863F1-70DE-11D0-BD40-00A0C911CE86}\Instance\{clsid}". Under it: FriendlyName,
// CLSID and Merit, and Pins\<name> with IsOutput, IsRendered, AllowedZero, AllowedMany,
// ConnectsToFilter, ConnectsToPin and Types\<n> with MajorType and SubType.
std::string FilterKey(REFCLSID clsid);

// Registers (bRegister TRUE) or unregisters every template of a library: the class keys with
// InprocServer32 (the library's full path) and ThreadingModel "Both", and the filter data of
// the entries with setup data. Unregistering removes the filter data, then the class keys.
HRESULT AMovieDllRegisterServer2(const CFactoryTemplate *pTemplates, int nTemplates, BOOL bRegister);
HRESULT AMovieDllGetClassObject(const CFactoryTemplate *pTemplates, int nTemplates, REFCLSID rclsid, REFIID riid,
                                void **ppv);
HRESULT AMovieDllCanUnloadNow();
// Records the library's handle and runs the templates' init routines on attach and detach.
BOOL DllEntryPoint(const CFactoryTemplate *pTemplates, int nTemplates, void *hInstance, DWORD dwReason,
                   void *lpReserved);
// The handle the library was attached with (null before DllMain ran).
void *ModuleInstance();

} // namespace dshow

// The five exports of a filter library over its template table.
#define DSHOW_DEFINE_SERVER_EXPORTS(templates, count)                                                                \
    COM_EXPORT ::com::HRESULT DllRegisterServer()                                                                    \
    {                                                                                                                \
        return ::dshow::AMovieDllRegisterServer2(templates, count, TRUE);                                            \
    }                                                                                                                \
    COM_EXPORT ::com::HRESULT DllUnregisterServer()                                                                  \
    {                                                                                                                \
        return ::dshow::AMovieDllRegisterServer2(templates, count, FALSE);                                           \
    }                                                                                                                \
    COM_EXPORT ::com::HRESULT DllGetClassObject(::com::REFCLSID rclsid, ::com::REFIID riid, void **ppv)              \
    {                                                                                                                \
        return ::dshow::AMovieDllGetClassObject(templates, count, rclsid, riid, ppv);                                \
    }                                                                                                                \
    COM_EXPORT ::com::HRESULT DllCanUnloadNow()                                                                      \
    {                                                                                                                \
        return ::dshow::AMovieDllCanUnloadNow();                                                                     \
    }                                                                                                                \
    COM_EXPORT ::com::BOOL DllMain(void *hInstance, ::com::DWORD dwReason, void *lpReserved)                         \
    {                                                                                                                \
        return ::dshow::DllEntryPoint(templates, count, hInstance, dwReason, lpReserved);                            \
    }
