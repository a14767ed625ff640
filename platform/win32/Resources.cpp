#include "win32/Resources.h"

#include "win32/Error.h"
#include "win32/Module.h"
#include "win32/Text.h"

#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace win32 {

namespace {

constexpr char kMagic[4] = {'W', 'R', 'S', 'C'};
constexpr const char *kSection = ".wrsrc";

void Put32(std::string &s, DWORD v) { s.append(reinterpret_cast<const char *>(&v), 4); }
DWORD Get32(const std::string &s, std::size_t at)
{
    DWORD v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

std::optional<std::vector<ResourceEntry>> Unpack(const std::string &blob)
{
    if (blob.size() < 8 || std::memcmp(blob.data(), kMagic, 4) != 0)
        return std::nullopt;
    DWORD count = Get32(blob, 4);
    if (count > (blob.size() - 8) / 16)
        return std::nullopt;
    std::vector<ResourceEntry> out;
    for (DWORD i = 0; i < count; ++i) {
        std::size_t at = 8 + std::size_t(i) * 16;
        DWORD off = Get32(blob, at + 8), size = Get32(blob, at + 12);
        if (off > blob.size() || size > blob.size() - off)
            return std::nullopt;
        out.push_back({Get32(blob, at), Get32(blob, at + 4), blob.substr(off, size)});
    }
    return out;
}

template <typename Ehdr, typename Shdr>
std::optional<std::string> SectionOf(const std::string &file, const char *name)
{
    if (file.size() < sizeof(Ehdr))
        return std::nullopt;
    Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shoff == 0 || eh.e_shstrndx >= eh.e_shnum ||
        eh.e_shoff > file.size() || std::size_t(eh.e_shnum) * sizeof(Shdr) > file.size() - eh.e_shoff)
        return std::nullopt;
    auto header = [&](std::size_t i) {
        Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof(Shdr), sizeof sh);
        return sh;
    };
    Shdr names = header(eh.e_shstrndx);
    if (names.sh_offset > file.size() || names.sh_size > file.size() - names.sh_offset)
        return std::nullopt;
    for (std::size_t i = 0; i < eh.e_shnum; ++i) {
        Shdr sh = header(i);
        if (sh.sh_name >= names.sh_size)
            continue;
        const char *n = file.data() + names.sh_offset + sh.sh_name;
        if (std::strncmp(n, name, names.sh_size - sh.sh_name) != 0 || sh.sh_type == SHT_NOBITS)
            continue;
        if (sh.sh_offset > file.size() || sh.sh_size > file.size() - sh.sh_offset)
            return std::nullopt;
        return file.substr(sh.sh_offset, sh.sh_size);
    }
    return std::nullopt;
}

struct Cached {
    long long mtime = 0;
    long long size = 0;
    std::optional<std::vector<ResourceEntry>> entries;
    DWORD error = 0;
};
std::mutex g_cacheLock;
std::map<std::u16string, Cached> g_cache;

Cached Load(const std::u16string &path)
{
    Cached c;
    std::string p = ToUtf8(path);
    struct stat st{};
    if (stat(p.c_str(), &st) != 0) {
        c.error = ErrorFromErrno(errno);
        return c;
    }
    c.mtime = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    c.size = st.st_size;
    std::ifstream in(p, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        c.error = ERROR_ACCESS_DENIED;
        return c;
    }
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
        c.error = ERROR_BAD_EXE_FORMAT;
        return c;
    }
    std::optional<std::string> section = file[EI_CLASS] == ELFCLASS64 ? SectionOf<Elf64_Ehdr, Elf64_Shdr>(file, kSection)
                                                                       : SectionOf<Elf32_Ehdr, Elf32_Shdr>(file, kSection);
    if (!section) {
        c.error = ERROR_RESOURCE_DATA_NOT_FOUND;
        return c;
    }
    c.entries = Unpack(*section);
    if (!c.entries)
        c.error = ERROR_INVALID_DATA;
    return c;
}

} // namespace

std::string PackResources(const std::vector<ResourceEntry> &entries)
{
    std::string head(kMagic, 4);
    Put32(head, DWORD(entries.size()));
    std::size_t offset = 8 + entries.size() * 16;
    std::string data;
    for (const auto &e : entries) {
        while ((offset + data.size()) % 4)
            data += '\0';
        Put32(head, e.type);
        Put32(head, e.id);
        Put32(head, DWORD(offset + data.size()));
        Put32(head, DWORD(e.data.size()));
        data += e.data;
    }
    return head + data;
}

std::optional<std::vector<ResourceEntry>> ReadFileResources(const std::u16string &path)
{
    std::lock_guard<std::mutex> guard(g_cacheLock);
    struct stat st{};
    auto it = g_cache.find(path);
    if (it != g_cache.end() && stat(ToUtf8(path).c_str(), &st) == 0 &&
        it->second.mtime == (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec &&
        it->second.size == st.st_size) {
        if (!it->second.entries)
            SetLastError(it->second.error);
        return it->second.entries;
    }
    Cached c = Load(path);
    if (!c.entries) {
        SetLastError(c.error);
        return std::nullopt;
    }
    g_cache[path] = c;
    return c.entries;
}

std::optional<std::string> FindResourceData(HMODULE module, DWORD type, DWORD id)
{
    std::u16string path = ModulePath(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return std::nullopt;
    }
    auto entries = ReadFileResources(path);
    if (!entries)
        return std::nullopt;
    bool typeSeen = false;
    for (const auto &e : *entries) {
        if (e.type != type)
            continue;
        typeSeen = true;
        if (e.id == id)
            return e.data;
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cchBuffer)
{
    if (!buffer || cchBuffer <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = 0;
    auto data = FindResourceData(instance, RT_STRING, id);
    if (!data)
        return 0;
    std::size_t units = data->size() / 2;
    std::size_t n = units < std::size_t(cchBuffer - 1) ? units : std::size_t(cchBuffer - 1);
    std::memcpy(buffer, data->data(), n * 2);
    buffer[n] = 0;
    return int(n);
}

std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, int id)
{
    auto data = FindResourceData(instance, RT_DIALOG, DWORD(id));
    if (!data)
        return std::nullopt;
    auto dlg = ParseDialogTemplate(*data);
    if (!dlg)
        SetLastError(ERROR_INVALID_DATA);
    return dlg;
}

DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD *handle)
{
    if (handle)
        *handle = 0;
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto entries = ReadFileResources(path);
    if (!entries)
        return 0;
    for (const auto &e : *entries)
        if (e.type == RT_VERSION && e.id == VS_VERSION_INFO)
            return DWORD(e.data.size());
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, void *data)
{
    if (!path || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto entries = ReadFileResources(path);
    if (!entries)
        return FALSE;
    for (const auto &e : *entries)
        if (e.type == RT_VERSION && e.id == VS_VERSION_INFO) {
            if (size < e.data.size()) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            std::memcpy(data, e.data.data(), e.data.size());
            return TRUE;
        }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}

} // namespace win32
