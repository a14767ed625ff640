#include "com/Text.h"

#include "com/TaskMem.h"

#include <cstring>

namespace com {

char16_t *CoTaskMemDup(std::u16string_view text)
{
    auto *p = static_cast<char16_t *>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
    if (!p)
        return nullptr;
    std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
    p[text.size()] = 0;
    return p;
}

} // namespace com
