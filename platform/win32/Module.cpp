#include "win32/Module.h"

#include "win32/Error.h"
#include "win32/System.h"
#include "win32/Text.h"

#include "com/MappedFile.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace win32 {

namespace {

struct DataFile {
    std::u16string path;
};

struct Loaded {
    void *dl = nullptr;
    int count = 0;
};

std::mutex g_lock;
std::set<const DataFile *> g_dataFiles;
std::map<HMODULE, Loaded> g_loaded;

bool IsDataFileHandle(HMODULE m) { return (reinterpret_cast<std::uintptr_t>(m) & 3) == 2; }
const DataFile *AsDataFile(HMODULE m)
{
    return reinterpret_cast<const DataFile *>(reinterpret_cast<std::uintptr_t>(m) & ~std::uintptr_t(3));
}

struct Image {
    HMODULE handle = nullptr;
    std::string path;
};

// Address of an object's ELF header in memory.
HMODULE HeaderOf(const dl_phdr_info *info)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto &ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && ph.p_offset == 0)
            return reinterpret_cast<HMODULE>(info->dlpi_addr + ph.p_vaddr);
    }
    return reinterpret_cast<HMODULE>(info->dlpi_addr);
}

std::vector<Image> LoadedImages()
{
    std::vector<Image> images;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *list = static_cast<std::vector<Image> *>(data);
            Image img;
            img.handle = HeaderOf(info);
            img.path = info->dlpi_name ? info->dlpi_name : "";
            list->push_back(img);
            return 0;
        },
        &images);
    // The first entry is the program itself, with no name.
    if (!images.empty() && images.front().path.empty())
        images.front().path = ToUtf8(ExecutablePath());
    return images;
}

std::u16string Lower(std::u16string s)
{
    for (auto &c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

std::u16string BaseName(const std::u16string &path)
{
    std::size_t p = path.find_last_of(u"/\\");
    return p == std::u16string::npos ? path : path.substr(p + 1);
}

bool IsElfFile(const std::string &path, DWORD &error)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = errno == ENOENT ? ERROR_MOD_NOT_FOUND : ErrorFromErrno(errno);
        return false;
    }
    unsigned char magic[4] = {};
    bool ok = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
    std::fclose(f);
    error = ok ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT;
    return ok;
}

} // namespace

HMODULE LoadLibraryExW(LPCWSTR path, HANDLE, DWORD flags)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string wpath(path);
    if (wpath.find_first_of(u"/\\") == std::u16string::npos) {
        WCHAR dir[MAX_PATH];
        GetSystemDirectoryW(dir, MAX_PATH);
        wpath = std::u16string(dir) + u"/" + wpath;
    }
    std::string file = ToUtf8(wpath);
    DWORD error = ERROR_SUCCESS;
    if (!IsElfFile(file, error)) {
        SetLastError(error);
        return nullptr;
    }
    if (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
        auto *df = new DataFile{wpath};
        std::lock_guard<std::mutex> guard(g_lock);
        g_dataFiles.insert(df);
        return reinterpret_cast<HMODULE>(reinterpret_cast<std::uintptr_t>(df) | 2);
    }
    void *dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    link_map *map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        dlclose(dl);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    HMODULE handle = nullptr;
    for (const Image &img : LoadedImages())
        if (img.path == map->l_name)
            handle = img.handle;
    if (!handle)
        handle = reinterpret_cast<HMODULE>(map->l_addr);
    bool known = false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        Loaded &entry = g_loaded[handle];
        known = entry.dl != nullptr;
        if (!known)
            entry.dl = dl;
        ++entry.count;
    }
    if (known)
        dlclose(dl); // the loader counts once per handle we keep
    return handle;
}

HMODULE LoadLibraryW(LPCWSTR path) { return LoadLibraryExW(path, nullptr, 0); }

BOOL FreeLibrary(HMODULE module)
{
    // The library is closed outside the lock: its static objects may free libraries of
    // their own while it unloads.
    void *unload = nullptr;
    std::unique_lock<std::mutex> guard(g_lock);
    if (IsDataFileHandle(module)) {
        auto it = g_dataFiles.find(AsDataFile(module));
        if (it == g_dataFiles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        delete *it;
        g_dataFiles.erase(it);
        return TRUE;
    }
    auto it = g_loaded.find(module);
    if (it == g_loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second.count == 0) {
        unload = it->second.dl;
        g_loaded.erase(it);
    }
    guard.unlock();
    if (unload)
        dlclose(unload);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!name || IsDataFileHandle(module)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void *dl = nullptr;
    if (module) {
        std::string path = ToUtf8(ModulePath(module));
        if (path.empty()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        dl = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
    } else {
        dl = dlopen(nullptr, RTLD_NOW);
    }
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void *sym = dlsym(dl, name);
    dlclose(dl);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleW(LPCWSTR name)
{
    std::vector<Image> images = LoadedImages();
    if (!name)
        return images.empty() ? nullptr : images.front().handle;
    std::u16string want(name);
    bool byPath = want.find_first_of(u"/\\") != std::u16string::npos;
    std::u16string file = BaseName(want);
    if (file.find(u'.') == std::u16string::npos)
        want += u".dll";
    else if (!file.empty() && file.back() == u'.')
        want.pop_back();
    want = Lower(want);
    for (const Image &img : images) {
        std::u16string path = FromUtf8(img.path);
        if (Lower(byPath ? path : BaseName(path)) == want)
            return img.handle;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

std::u16string ModulePath(HMODULE module)
{
    if (!module)
        return ExecutablePath();
    if (IsDataFileHandle(module)) {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_dataFiles.find(AsDataFile(module));
        return it == g_dataFiles.end() ? std::u16string() : (*it)->path;
    }
    std::vector<Image> images = LoadedImages();
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i].handle == module) {
            if (i == 0)
                return ExecutablePath();
            // The full path, also for a library loaded by a relative name.
            const std::string mapped = com::MappedFilePath(module);
            return FromUtf8(mapped.empty() ? images[i].path : mapped);
        }
    return {};
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    std::u16string path = ModulePath(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > size) {
        std::memcpy(buffer, path.data(), (size - 1) * sizeof(WCHAR));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(path.size());
}

HMODULE ModuleFromAddress(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fbase)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

} // namespace win32
