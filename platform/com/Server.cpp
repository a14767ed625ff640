#include "com/Server.h"

#include "com/MappedFile.h"
#include "com/Registry.h"

#include <dlfcn.h>

#include <filesystem>

#include <map>
#include <mutex>

namespace com {

namespace {

struct Library {
    void *handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllMainFn main = nullptr;
};

std::mutex g_libMutex;
std::map<std::string, Library> g_libraries;

HRESULT Load(const std::string &path, Library **out)
{
    auto it = g_libraries.find(path);
    if (it != g_libraries.end()) {
        *out = &it->second;
        return S_OK;
    }
    void *h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return CO_E_DLLNOTFOUND;
    // The same library under another name (relative, then absolute) is the one loaded already.
    for (auto &[name, loaded] : g_libraries)
        if (loaded.handle == h) {
            ::dlclose(h);
            *out = &loaded;
            return S_OK;
        }
    Library lib;
    lib.handle = h;
    lib.getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(h, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(h, "DllCanUnloadNow"));
    lib.main = reinterpret_cast<DllMainFn>(::dlsym(h, "DllMain"));
    if (!lib.getClassObject || !lib.canUnloadNow || !lib.main) {
        ::dlclose(h);
        return CO_E_ERRORINDLL;
    }
    if (!lib.main(h, DLL_PROCESS_ATTACH, nullptr)) {
        ::dlclose(h);
        return CO_E_ERRORINDLL;
    }
    *out = &(g_libraries[path] = lib);
    return S_OK;
}

HRESULT CallRegistration(const std::string &path, const char *entry)
{
    std::lock_guard lock(g_libMutex);
    Library *lib = nullptr;
    // A relative name, also a bare file name, names a file of the current folder (the loader
    // would look for a bare name on its search path only).
    std::error_code ec;
    const std::string file =
        path.empty() || path.front() == '/' ? path : std::filesystem::absolute(path, ec).lexically_normal().string();
    HRESULT hr = Load(file.empty() ? path : file, &lib);
    if (FAILED(hr))
        return hr;
    auto fn = reinterpret_cast<DllRegisterServerFn>(::dlsym(lib->handle, entry));
    if (!fn)
        return CO_E_ERRORINDLL;
    return fn();
}

} // namespace

std::string ModulePathOf(const void *address)
{
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname)
        return {};
    // The name the library was loaded by may be relative to a folder that is no longer the
    // current one: the path of the mapped file is taken instead.
    std::string path = MappedFilePath(info.dli_fbase);
    if (path.empty()) {
        std::error_code ec;
        path = std::filesystem::absolute(info.dli_fname, ec).lexically_normal().string();
    }
    return path;
}

std::string ClassKey(REFCLSID clsid)
{
    return "CLSID\\" + GuidToString(clsid);
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void *, REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    auto path = Registry::GetString(ClassKey(rclsid) + "\\InprocServer32", "");
    if (!path || path->empty())
        return REGDB_E_CLASSNOTREG;
    std::lock_guard lock(g_libMutex);
    Library *lib = nullptr;
    HRESULT hr = Load(*path, &lib);
    if (FAILED(hr))
        return hr;
    return lib->getClassObject(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown *pUnkOuter, DWORD dwClsContext, REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory *factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries()
{
    std::lock_guard lock(g_libMutex);
    for (auto it = g_libraries.begin(); it != g_libraries.end();) {
        if (it->second.canUnloadNow() == S_OK) {
            it->second.main(it->second.handle, DLL_PROCESS_DETACH, nullptr);
            ::dlclose(it->second.handle);
            it = g_libraries.erase(it);
        } else {
            ++it;
        }
    }
}

bool IsServerLoaded(const std::string &path)
{
    std::lock_guard lock(g_libMutex);
    return g_libraries.count(path) != 0;
}

HRESULT RegisterServer(const std::string &path)
{
    return CallRegistration(path, "DllRegisterServer");
}

HRESULT UnregisterServer(const std::string &path)
{
    return CallRegistration(path, "DllUnregisterServer");
}

} // namespace com
