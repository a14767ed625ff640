/*
 * Keeps a registry-like tree of keys and values in one text file. A call that reads or changes the
 * tree takes g_mutex and opens a Session, which checks the file's place, locks it and parses it
 * whole into memory; nothing is cached between calls. Changes are made to that tree and reach the
 * disk only through Commit, which writes the whole file again. A store that cannot be used looks
 * empty to readers and makes writers fail, and the reason is left for LastError on the same
 * thread.
 */
#include "com/Registry.h"

#include "files/OwnFolder.h"
#include "files/WholeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace com {

namespace {

// isDword tells which of the other two members counts; the getters treat a value of the other kind
// as absent.
struct Value {
    bool isDword = false;
    std::string text;
    DWORD number = 0;
};

std::string Lower(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return r;
}

// Orders keys and value names without regard to case, so "Run" and "RUN" are one entry. The map
// keeps the spelling that was stored first.
struct NoCase {
    bool operator()(const std::string &a, const std::string &b) const { return Lower(a) < Lower(b); }
};

struct Key {
    std::map<std::string, Value, NoCase> values;
};

using Tree = std::map<std::string, Key, NoCase>; // full path -> key

// Serialises the threads of this process; the file lock in Session does the same between
// processes. It is taken before the Session is made, so the Session closes its lock file before
// the mutex is released.
std::mutex g_mutex;
// A plain buffer: a thread-local with a destructor would keep a loaded library from unloading.
thread_local char g_lastError[512];

// Text beyond 511 characters is cut off, and the buffer always ends in a zero.
void SetStoreError(const std::string &text)
{
    std::snprintf(g_lastError, sizeof g_lastError, "%s", text.c_str());
}

// Gives a path one form for lookups: slashes become backslashes, repeated ones collapse, and those
// at either end go. "/Software//App/" becomes "Software\App". Case is kept, since NoCase deals
// with it. A text of separators alone becomes empty, which the writing calls reject.
std::string Normalize(std::string_view key)
{
    std::string r;
    for (char c : key) {
        if (c == '/')
            c = '\\';
        if (c == '\\' && (r.empty() || r.back() == '\\'))
            continue;
        r += c;
    }
    while (!r.empty() && r.back() == '\\')
        r.pop_back();
    return r;
}

// Line ends must be escaped because Parse works line by line and drops a trailing carriage return.
// C:\new is written as "C:\\new", which Unquote turns back into the same text instead of reading
// \n as a line end.
std::string Quote(const std::string &s)
{
    std::string r = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            r += '\\', r += c;
        else if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else
            r += c;
    }
    return r + "\"";
}

// Reads a quoted text starting at pos; pos ends after the closing quote.
bool Unquote(const std::string &line, std::size_t &pos, std::string &out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (++pos >= line.size())
                return false;
            char e = line[pos];
            // Any escaped character other than n and r stands for itself, which covers the
            // backslash and the quote.
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out += c;
        }
    }
    return false;
}

// Stops at the first malformed line and returns false with the entries before it still in the
// tree; the caller must discard them. Blank lines and lines starting with ';' are skipped and not
// kept, so comments in the file vanish at the next Commit.
bool Parse(std::istream &in, Tree &tree, std::string &error)
{
    std::string line;
    Key *current = nullptr;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        auto fail = [&](const char *what) {
            error = "registry file line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3)
                return fail("malformed key line");
            // A key line that appears twice continues the same key. The pointer stays valid while
            // more keys are added, because map nodes do not move.
            current = &tree[Normalize(std::string_view(line).substr(1, line.size() - 2))];
            continue;
        }
        if (!current)
            return fail("value outside a key");
        std::string name;
        std::size_t pos = 0;
        // '@' marks the value with the empty name; Write uses the same sign.
        if (line[0] == '@')
            pos = 1;
        else if (!Unquote(line, pos, name))
            return fail("malformed value name");
        if (pos >= line.size() || line[pos] != '=')
            return fail("missing '='");
        ++pos;
        Value v;
        if (line.compare(pos, 6, "dword:") == 0) {
            std::string hex = line.substr(pos + 6);
            // Exactly eight hex digits are needed, so the number fits 32 bits: dword:0000001f
            // gives 31.
            if (hex.size() != 8 || !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
                return fail("malformed dword");
            v.isDword = true;
            v.number = DWORD(std::strtoul(hex.c_str(), nullptr, 16));
        } else {
            // Unquote leaves pos behind the closing quote, so text following it on the line is an
            // error.
            if (!Unquote(line, pos, v.text) || pos != line.size())
                return fail("malformed text value");
        }
        // When a name is repeated within a key, the last line wins.
        current->values[name] = v;
    }
    return true;
}

void Write(std::ostream &out, const Tree &tree)
{
    for (const auto &[path, key] : tree) {
        out << '[' << path << "]\n";
        for (const auto &[name, v] : key.values) {
            out << (name.empty() ? std::string("@") : Quote(name)) << '=';
            if (v.isDword) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(v.number));
                out << buf << '\n';
            } else {
                out << Quote(v.text) << '\n';
            }
        }
        out << '\n';
    }
}

// Why the store cannot be trusted: empty when neither its folder nor the file (at the end of
// its links) can be changed by another user.
std::string WhyStoreRefused(const std::string &path, bool forWriting)
{
    const std::filesystem::path p = std::filesystem::absolute(path);
    const std::string folder = p.parent_path().string();
    std::error_code ec;
    std::string why;
    // Writing creates the folder if needed. Reading must not, and a folder that does not exist yet
    // is no reason to refuse.
    if (forWriting)
        why = files::MakeOwnFolder(folder);
    else if (std::filesystem::exists(folder, ec))
        why = files::WhyOthersCanChange(folder);
    if (!why.empty())
        return why;
    const std::filesystem::path file = std::filesystem::absolute(files::ResolveLinks(p.string()));
    if (file.empty())
        return path + ": " + std::strerror(ELOOP);
    // Links may lead to a file in another folder, and someone able to change that folder could
    // replace the file there, so it gets the same check as the first one.
    if (file != p && std::filesystem::exists(file.parent_path(), ec))
        why = files::WhyOthersCanChange(file.parent_path().string());
    if (why.empty() && std::filesystem::exists(file, ec))
        why = files::WhyOthersCanChange(file.string());
    return why;
}

// The store, opened and locked for one call. A store that another user could change is not
// read at all: nothing from it is loaded, and changes fail.
class Session {
public:
    explicit Session(bool forWriting) : m_path(Registry::StorePath())
    {
        // Cleared at the start of each session, so an old failure is not reported for a later call
        // that succeeds.
        g_lastError[0] = 0;
        if (const std::string why = WhyStoreRefused(m_path, forWriting); !why.empty()) {
            m_broken = true;
            SetStoreError("registry file " + m_path + " not used: " + why);
            return;
        }
        std::string lockPath = m_path + ".lock";
        // The lock is requested before the file is read and kept until the destructor closes the
        // descriptor. A writer thus holds it over reading, changing and writing, and a second
        // writer waiting for it starts from the finished result. Readers share the lock.
        m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_lockFd >= 0)
            ::flock(m_lockFd, forWriting ? LOCK_EX : LOCK_SH);
        std::vector<char> bytes;
        int code = 0;
        switch (files::ReadRegularFile(m_path, bytes, &code)) {
        case files::ReadResult::Ok: {
            std::istringstream in(std::string(bytes.begin(), bytes.end()));
            std::string error;
            if (!Parse(in, m_tree, error)) {
                m_broken = true;
                SetStoreError(error + " (" + m_path + ")");
                // A partly parsed tree would pass for the full contents, so readers get none of
                // it.
                m_tree.clear();
            }
            break;
        }
        // No file yet means an empty registry, not an error; the first Commit creates it.
        case files::ReadResult::Missing: break;
        case files::ReadResult::NotRegular:
            m_broken = true;
            SetStoreError("registry file " + m_path + " is not a regular file");
            break;
        case files::ReadResult::Failed:
            // A file that cannot be read is never written over either.
            m_broken = true;
            SetStoreError("cannot read " + m_path + ": " + std::strerror(code));
            break;
        }
    }
    ~Session()
    {
        if (m_lockFd >= 0)
            ::close(m_lockFd);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool Broken() const { return m_broken; }
    Tree &tree() { return m_tree; }

    HRESULT Commit()
    {
        // The tree of a broken session is empty, and writing it would wipe out what the file
        // holds.
        if (m_broken)
            return REGDB_E_WRITEREGDB;
        std::ostringstream out;
        Write(out, m_tree);
        const std::string text = out.str();
        if (const int code = files::WriteWhole(m_path, text.data(), text.size(), 0600); code != 0) {
            SetStoreError("cannot write " + m_path + ": " + std::strerror(code));
            return REGDB_E_WRITEREGDB;
        }
        return S_OK;
    }

private:
    std::string m_path;
    int m_lockFd = -1;
    bool m_broken = false;
    Tree m_tree;
};

// For "A\B\C" this adds "A" and "A\B" where they are missing, then returns the entry of the full
// path. Existing keys keep their values.
Key &Ensure(Tree &tree, const std::string &path)
{
    // Parents exist whenever a child does, as in a real hierarchy.
    for (std::size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 1))
        tree[path.substr(0, i)];
    return tree[path];
}

// The character after the prefix must be a backslash, so "A\BC" is not under "A\B". A key is not
// under itself.
bool IsUnder(const std::string &path, const std::string &key)
{
    return path.size() > key.size() && path[key.size()] == '\\' && Lower(path.substr(0, key.size())) == Lower(key);
}

HRESULT SetValue(std::string_view key, std::string_view name, const Value &v)
{
    std::string path = Normalize(key);
    if (path.empty())
        return E_INVALIDARG;
    std::lock_guard lock(g_mutex);
    Session s(true);
    if (s.Broken())
        return REGDB_E_WRITEREGDB;
    // Replaces an earlier value of that name together with its kind, so a number can become a
    // text.
    Ensure(s.tree(), path).values[std::string(name)] = v;
    return s.Commit();
}

// The pointer leads into the session's tree and dies with it, so callers copy the value out before
// returning.
const Value *Find(Tree &tree, std::string_view key, std::string_view name)
{
    auto it = tree.find(Normalize(key));
    if (it == tree.end())
        return nullptr;
    auto v = it->second.values.find(std::string(name));
    return v == it->second.values.end() ? nullptr : &v->second;
}

} // namespace

// A variable that is set but empty counts as unset. With only HOME=/home/u the result is
// /home/u/.config/station/registry.txt.
std::string Registry::StorePath()
{
    if (const char *env = std::getenv("STATION_REGISTRY"); env && *env)
        return env;
    std::string base;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return files::OwnTemporaryFolder() + "/registry.txt";
    return base + "/station/registry.txt";
}

HRESULT Registry::SetString(std::string_view key, std::string_view name, std::string_view value)
{
    Value v;
    v.text = value;
    return SetValue(key, name, v);
}

HRESULT Registry::SetDword(std::string_view key, std::string_view name, DWORD value)
{
    Value v;
    v.isDword = true;
    v.number = value;
    return SetValue(key, name, v);
}

HRESULT Registry::CreateKey(std::string_view key)
{
    std::string path = Normalize(key);
    if (path.empty())
        return E_INVALIDARG;
    std::lock_guard lock(g_mutex);
    Session s(true);
    if (s.Broken())
        return REGDB_E_WRITEREGDB;
    Ensure(s.tree(), path);
    return s.Commit();
}

HRESULT Registry::DeleteKey(std::string_view key)
{
    std::string path = Normalize(key);
    if (path.empty())
        return E_INVALIDARG;
    std::lock_guard lock(g_mutex);
    Session s(true);
    if (s.Broken())
        return REGDB_E_WRITEREGDB;
    auto &tree = s.tree();
    bool found = false;
    // The whole tree is scanned because a key and its subkeys need not be neighbours in the map:
    // "A1" sorts between "A" and "A\B", as '1' comes before the backslash.
    for (auto it = tree.begin(); it != tree.end();) {
        if (Lower(it->first) == Lower(path) || IsUnder(it->first, path)) {
            it = tree.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    // S_FALSE says there was nothing to delete, and the file is left unwritten.
    if (!found)
        return S_FALSE;
    return s.Commit();
}

bool Registry::KeyExists(std::string_view key)
{
    std::lock_guard lock(g_mutex);
    Session s(false);
    return s.tree().count(Normalize(key)) != 0;
}

std::optional<std::string> Registry::GetString(std::string_view key, std::string_view name)
{
    std::lock_guard lock(g_mutex);
    Session s(false);
    const Value *v = Find(s.tree(), key, name);
    if (!v || v->isDword)
        return std::nullopt;
    return v->text;
}

std::optional<DWORD> Registry::GetDword(std::string_view key, std::string_view name)
{
    std::lock_guard lock(g_mutex);
    Session s(false);
    const Value *v = Find(s.tree(), key, name);
    if (!v || !v->isDword)
        return std::nullopt;
    return v->number;
}

std::vector<std::string> Registry::SubKeys(std::string_view key)
{
    std::lock_guard lock(g_mutex);
    Session s(false);
    std::string path = Normalize(key);
    std::vector<std::string> names;
    for (const auto &[p, k] : s.tree()) {
        // Keeps direct children only: for "A", the path "A\B" gives "B", while "A\B\C" has a
        // further backslash and is passed over.
        if (IsUnder(p, path) && p.find('\\', path.size() + 1) == std::string::npos)
            names.push_back(p.substr(path.size() + 1));
    }
    return names;
}

// The unnamed value is listed as an empty string; an absent key gives an empty list.
std::vector<std::string> Registry::ValueNames(std::string_view key)
{
    std::lock_guard lock(g_mutex);
    Session s(false);
    std::vector<std::string> names;
    auto it = s.tree().find(Normalize(key));
    if (it != s.tree().end())
        for (const auto &[n, v] : it->second.values)
            names.push_back(n);
    return names;
}

// The buffer belongs to the calling thread, so ask on the thread whose call failed and before it
// makes another one.
std::string Registry::LastError()
{
    return std::string(g_lastError);
}

} // namespace com
