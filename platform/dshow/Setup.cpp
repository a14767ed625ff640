#include "dshow/Setup.h"

#include "com/Registry.h"
#include "com/Text.h"

namespace dshow {

namespace {
void *g_hInstance = nullptr;

std::string Text(LPCWSTR s)
{
    return s ? ToUtf8(s) : std::string();
}

HRESULT RegisterFilter(const AMOVIESETUP_FILTER &f)
{
    const std::string key = FilterKey(*f.clsID);
    Registry::DeleteKey(key);
    HRESULT hr = Registry::SetString(key, "FriendlyName", Text(f.strName));
    if (SUCCEEDED(hr))
        hr = Registry::SetString(key, "CLSID", GuidToString(*f.clsID));
    if (SUCCEEDED(hr))
        hr = Registry::SetDword(key, "Merit", f.dwMerit);
    for (UINT i = 0; SUCCEEDED(hr) && i < f.nPins; ++i) {
        const AMOVIESETUP_PIN &p = f.lpPin[i];
        const std::string pin = key + "\\Pins\\" + Text(p.strName);
        hr = Registry::SetDword(pin, "IsOutput", p.bOutput ? 1 : 0);
        if (SUCCEEDED(hr))
            hr = Registry::SetDword(pin, "IsRendered", p.bRendered ? 1 : 0);
        if (SUCCEEDED(hr))
            hr = Registry::SetDword(pin, "AllowedZero", p.bZero ? 1 : 0);
        if (SUCCEEDED(hr))
            hr = Registry::SetDword(pin, "AllowedMany", p.bMany ? 1 : 0);
        if (SUCCEEDED(hr))
            hr = Registry::SetString(pin, "ConnectsToFilter",
                                     GuidToString(p.clsConnectsToFilter ? *p.clsConnectsToFilter : CLSID_NULL));
        if (SUCCEEDED(hr))
            hr = Registry::SetString(pin, "ConnectsToPin", Text(p.strConnectsToPin));
        for (UINT t = 0; SUCCEEDED(hr) && t < p.nMediaTypes; ++t) {
            const std::string type = pin + "\\Types\\" + std::to_string(t);
            const AMOVIESETUP_MEDIATYPE &mt = p.lpMediaType[t];
            hr = Registry::SetString(type, "MajorType", GuidToString(mt.clsMajorType ? *mt.clsMajorType : GUID_NULL));
            if (SUCCEEDED(hr))
                hr = Registry::SetString(type, "SubType", GuidToString(mt.clsMinorType ? *mt.clsMinorType : GUID_NULL));
        }
    }
    return hr;
}
} // namespace

CClassFactory::CClassFactory(const CFactoryTemplate *pTemplate)
    : CUnknown("Class factory", nullptr), m_pTemplate(pTemplate)
{
}

HRESULT CClassFactory::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IClassFactory)
        return GetInterface(static_cast<IClassFactory *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CClassFactory::CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An outer object may only ask for the inner IUnknown.
    if (pUnkOuter && !(riid == IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    CUnknown *obj = m_pTemplate->CreateInstance(pUnkOuter, &hr);
    if (!obj)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        delete obj;
        return hr;
    }
    obj->NonDelegatingAddRef();
    hr = obj->NonDelegatingQueryInterface(riid, ppv);
    obj->NonDelegatingRelease();
    return hr;
}

HRESULT CClassFactory::LockServer(BOOL fLock)
{
    if (fLock)
        ++ServerLockCount();
    else
        --ServerLockCount();
    return S_OK;
}

std::string FilterKey(REFCLSID clsid)
{
    return ClassKey(CLSID_LegacyAmFilterCategory) + "\\Instance\\" + GuidToString(clsid);
}

HRESULT AMovieDllRegisterServer2(const CFactoryTemplate *pTemplates, int nTemplates, BOOL bRegister)
{
    const std::string path = ModulePathOf(pTemplates);
    if (path.empty())
        return E_FAIL;
    HRESULT hr = S_OK;
    if (bRegister) {
        for (int i = 0; SUCCEEDED(hr) && i < nTemplates; ++i) {
            const CFactoryTemplate &t = pTemplates[i];
            const std::string key = ClassKey(*t.m_ClsID);
            hr = Registry::SetString(key, "", Text(t.m_Name));
            if (SUCCEEDED(hr))
                hr = Registry::SetString(key + "\\InprocServer32", "", path);
            if (SUCCEEDED(hr))
                hr = Registry::SetString(key + "\\InprocServer32", "ThreadingModel", "Both");
        }
        for (int i = 0; SUCCEEDED(hr) && i < nTemplates; ++i)
            if (pTemplates[i].m_pAMovieSetup_Filter)
                hr = RegisterFilter(*pTemplates[i].m_pAMovieSetup_Filter);
        return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
    }
    for (int i = 0; i < nTemplates; ++i)
        if (pTemplates[i].m_pAMovieSetup_Filter) {
            HRESULT h = Registry::DeleteKey(FilterKey(*pTemplates[i].m_pAMovieSetup_Filter->clsID));
            if (FAILED(h))
                hr = h;
        }
    for (int i = 0; i < nTemplates; ++i) {
        HRESULT h = Registry::DeleteKey(ClassKey(*pTemplates[i].m_ClsID));
        if (FAILED(h))
            hr = h;
    }
    return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

HRESULT AMovieDllGetClassObject(const CFactoryTemplate *pTemplates, int nTemplates, REFCLSID rclsid, REFIID riid,
                                void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(riid == IID_IUnknown) && !(riid == IID_IClassFactory))
        return E_NOINTERFACE;
    for (int i = 0; i < nTemplates; ++i) {
        if (pTemplates[i].IsClassID(rclsid)) {
            auto *factory = new CClassFactory(&pTemplates[i]);
            factory->NonDelegatingAddRef();
            *ppv = static_cast<IClassFactory *>(factory);
            return S_OK;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AMovieDllCanUnloadNow()
{
    return ActiveObjectCount() == 0 && ServerLockCount() == 0 ? S_OK : S_FALSE;
}

BOOL DllEntryPoint(const CFactoryTemplate *pTemplates, int nTemplates, void *hInstance, DWORD dwReason, void *)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        g_hInstance = hInstance;
    for (int i = 0; i < nTemplates; ++i)
        if (pTemplates[i].m_lpfnInit)
            pTemplates[i].m_lpfnInit(dwReason == DLL_PROCESS_ATTACH, pTemplates[i].m_ClsID);
    if (dwReason == DLL_PROCESS_DETACH)
        g_hInstance = nullptr;
    return TRUE;
}

void *ModuleInstance()
{
    return g_hInstance;
}

} // namespace dshow
