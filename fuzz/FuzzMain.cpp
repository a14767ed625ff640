// libFuzzer's entry of a harness program: the one harness linked in gets every input.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (fuzz::Targets().size() != 1) {
        std::fprintf(stderr, "a harness program links exactly one harness\n");
        std::abort();
    }
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz::Targets().front().run(data, size);
}
