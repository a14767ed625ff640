#pragma once
// The registry: a hierarchical store of keys and values kept in one text file.
// The file is STATION_REGISTRY when set, else $XDG_CONFIG_HOME/station/registry.txt
// (~/.config/station/registry.txt), and without either registry.txt in the temporary folder's
// station-<user id>. Its folder is made with mode 0700; a folder or file that another user owns
// or can write is not used at all. Key paths use '\' between names
// ("CLSID\{...}\InprocServer32") and compare without regard to case; the value name "" is the
// key's default value. Every call reads the file, and every change writes it back whole through
// the one file writer under a file lock. A file that cannot be read or parsed, or that is not
// used, is never overwritten: changes then fail with REGDB_E_WRITEREGDB and reads find
// nothing; LastError() tells why.
#include "com/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

class Registry {
public:
    static std::string StorePath();

    static HRESULT SetString(std::string_view key, std::string_view name, std::string_view value);
    static HRESULT SetDword(std::string_view key, std::string_view name, DWORD value);
    // Creates the key (and its parents) with no values.
    static HRESULT CreateKey(std::string_view key);
    // Removes the key with all its subkeys; S_FALSE when it was not there.
    static HRESULT DeleteKey(std::string_view key);

    static bool KeyExists(std::string_view key);
    static std::optional<std::string> GetString(std::string_view key, std::string_view name);
    static std::optional<DWORD> GetDword(std::string_view key, std::string_view name);
    // Names of the direct subkeys, in order.
    static std::vector<std::string> SubKeys(std::string_view key);
    static std::vector<std::string> ValueNames(std::string_view key);

    // Why the last call failed (empty after a success).
    static std::string LastError();
};

} // namespace com
