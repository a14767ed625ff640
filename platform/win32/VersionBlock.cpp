/*
 * Writes and searches a tree of length-prefixed nodes held in one contiguous byte block.
 * BuildVersionBlock works from the leaves up, since Node needs the finished bytes of its children
 * to know its own length. VerQueryValueW goes the other way: it reads the root, then follows one
 * path component per level, with Read checking each node against the end of its parent. Writer and
 * reader must agree on the alignment and on the unit of the value length, which depends on the
 * node type.
 */
#include "win32/VersionBlock.h"

#include <cstring>

namespace win32 {

namespace {

void Align(std::string &s)
{
    while (s.size() % 4)
        s += '\0';
}

void PutWord(std::string &s, std::size_t at, WORD v) { std::memcpy(&s[at], &v, 2); }

// Lays out a 6-byte header, the key with its terminator, the value and the children, each part
// starting on a multiple of 4. The key "Translation" ends at 6 + 24 = 30, so its value starts at
// 32.
std::string Node(const std::u16string &key, const std::string &value, WORD valueLength, WORD type,
                 const std::string &children)
{
    std::string s(6, '\0');
    s.append(reinterpret_cast<const char *>(key.c_str()), (key.size() + 1) * 2);
    Align(s);
    s += value;
    if (!children.empty()) {
        Align(s);
        s += children;
    }
    // The length is taken before the final padding and so leaves it out; the reader rounds it up
    // to reach the next sibling.
    PutWord(s, 0, WORD(s.size()));
    PutWord(s, 2, valueLength);
    PutWord(s, 4, type);
    Align(s);
    return s;
}

// Pointers into the block being read; nothing is copied, so a view is valid only as long as the
// block.
struct NodeView {
    const BYTE *base = nullptr;
    WORD length = 0, valueLength = 0, type = 0;
    const char16_t *key = nullptr;
    const BYTE *value = nullptr;
    const BYTE *children = nullptr;
    const BYTE *end = nullptr;
};

std::size_t AlignUp(std::size_t v) { return (v + 3) & ~std::size_t(3); }

// Fills n from the node at p and returns false when the header, key or value would run past limit.
// n may be partly filled by then.
bool Read(const BYTE *p, const BYTE *limit, NodeView &n)
{
    if (limit - p < 8)
        return false;
    n.base = p;
    std::memcpy(&n.length, p, 2);
    std::memcpy(&n.valueLength, p + 2, 2);
    std::memcpy(&n.type, p + 4, 2);
    // Eight bytes is the smallest node: the header and the terminator of an empty key.
    if (n.length < 8 || p + n.length > limit)
        return false;
    n.end = p + n.length;
    n.key = reinterpret_cast<const char16_t *>(p + 6);
    const BYTE *q = p + 6;
    while (q + 1 < n.end && (q[0] || q[1]))
        q += 2;
    if (q + 1 >= n.end)
        return false;
    q += 2;
    n.value = p + AlignUp(std::size_t(q - p));
    // Type 1 counts its value in 16-bit characters, type 0 in bytes, just as BuildVersionBlock
    // passes them.
    std::size_t valueBytes = n.type == 1 ? std::size_t(n.valueLength) * 2 : n.valueLength;
    if (n.value + valueBytes > n.end)
        return false;
    // Rounding up can step past a node that ends right after its value; the clamp then leaves an
    // empty child range.
    n.children = p + AlignUp(std::size_t(n.value - p) + valueBytes);
    if (n.children > n.end)
        n.children = n.end;
    return true;
}

// Ignores case for A to Z only; both keys must also end together, so a prefix does not match.
bool SameKey(const char16_t *a, const std::u16string &b)
{
    std::size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return a[i] == 0 && i == b.size();
}

} // namespace

std::string BuildVersionBlock(const VS_FIXEDFILEINFO &fixed, const std::vector<VersionStringTable> &tables,
                              const std::vector<DWORD> &translations)
{
    std::string stringTables;
    for (const auto &t : tables) {
        std::string strings;
        for (const auto &[name, text] : t.values) {
            std::string v(reinterpret_cast<const char *>(text.c_str()), (text.size() + 1) * 2);
            strings += Node(name, v, WORD(text.size() + 1), 1, {});
        }
        stringTables += Node(t.key, {}, 0, 1, strings);
    }
    std::string children;
    if (!tables.empty())
        children += Node(u"StringFileInfo", {}, 0, 1, stringTables);
    if (!translations.empty()) {
        std::string list(reinterpret_cast<const char *>(translations.data()), translations.size() * 4);
        children += Node(u"VarFileInfo", {}, 0, 1, Node(u"Translation", list, WORD(list.size()), 0, {}));
    }
    std::string fixedBytes(reinterpret_cast<const char *>(&fixed), sizeof fixed);
    return Node(u"VS_VERSION_INFO", fixedBytes, WORD(sizeof fixed), 0, children);
}

// On success *buffer points into the block, so the caller must keep the block alive and not free
// the result. On failure neither output is written.
BOOL VerQueryValueW(const void *block, LPCWSTR subBlock, void **buffer, UINT *length)
{
    if (!block || !subBlock || !buffer || !length)
        return FALSE;
    const BYTE *p = static_cast<const BYTE *>(block);
    WORD total;
    std::memcpy(&total, p, 2);
    NodeView node;
    if (!Read(p, p + total, node))
        return FALSE;
    std::u16string path(subBlock);
    std::size_t at = 0;
    while (true) {
        // Skips runs of backslashes, so "\" names no component and the root's own value, the fixed
        // information, is returned.
        while (at < path.size() && path[at] == u'\\')
            ++at;
        if (at >= path.size())
            break;
        std::size_t next = path.find(u'\\', at);
        std::u16string key = path.substr(at, next == std::u16string::npos ? std::u16string::npos : next - at);
        at = next == std::u16string::npos ? path.size() : next;
        bool found = false;
        // Searches the direct children only; the first one with a matching key becomes the node
        // for the next component.
        for (const BYTE *c = node.children; c + 8 <= node.end;) {
            NodeView child;
            if (!Read(c, node.end, child))
                break;
            if (SameKey(child.key, key)) {
                node = child;
                found = true;
                break;
            }
            c += AlignUp(child.length);
        }
        if (!found)
            return FALSE;
    }
    // Nodes that only group others, such as StringFileInfo, have no value and count as not found.
    if (node.valueLength == 0)
        return FALSE;
    *buffer = const_cast<BYTE *>(node.value);
    *length = node.valueLength;
    return TRUE;
}

} // namespace win32
