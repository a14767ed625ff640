#pragma once
// UTF-16 texts of the interfaces and UTF-8 texts of the registry file.
#include "com/Utf.h"

namespace com {

// A task-allocator copy of a text with its terminator (for out-parameters); null on failure.
char16_t *CoTaskMemDup(std::u16string_view text);

} // namespace com
