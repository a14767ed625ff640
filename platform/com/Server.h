#pragma once
// What an in-process server library exports, and what the host's activation does with it.
// A server library is a shared object built with hidden visibility that exports only
// DllRegisterServer, DllUnregisterServer, DllGetClassObject, DllCanUnloadNow and DllMain.
#include "com/Unknown.h"

#include <string>

#define COM_EXPORT extern "C" __attribute__((visibility("default")))

namespace com {

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

using DllGetClassObjectFn = HRESULT (*)(REFCLSID rclsid, REFIID riid, void **ppv);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
// hInstance is the loader's handle of the library.
using DllMainFn = BOOL (*)(void *hInstance, DWORD dwReason, void *lpReserved);

// The full path of the shared object (or program) that holds an address of its code or data.
std::string ModulePathOf(const void *address);

// Registry key of a class: "CLSID\{...}".
std::string ClassKey(REFCLSID clsid);

// Creates an object by class identifier: the registry's CLSID\{...}\InprocServer32 names the
// library; it is loaded once (RTLD_LOCAL, then DllMain with DLL_PROCESS_ATTACH) and asked
// for its class factory. REGDB_E_CLASSNOTREG when the class is not registered,
// CO_E_DLLNOTFOUND when the library cannot be loaded, CO_E_ERRORINDLL when it lacks the exports.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void *pvReserved, REFIID riid, void **ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown *pUnkOuter, DWORD dwClsContext, REFIID riid, void **ppv);
// Unloads every loaded library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
// Whether the host holds a library of that path loaded.
bool IsServerLoaded(const std::string &path);

// Loads a server library by path (a relative one, also a bare file name, from the current
// folder) and calls its DllRegisterServer / DllUnregisterServer.
HRESULT RegisterServer(const std::string &path);
HRESULT UnregisterServer(const std::string &path);

} // namespace com
