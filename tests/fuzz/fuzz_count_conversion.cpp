// Holds the count line's conversion against the plain model of its rules.
#include "CountConversionModel.h"
#include "collection/CountConversion.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const havenlist::CountValue real = havenlist::convertCountChecked(line);
    const havenlist::test::CountModelResult model = havenlist::test::countModel(line);
    // The value must agree even when it does not fit: 4294967297 gives low 32 bits of 1 with fits
    // false. Comparing as unsigned lets a negative result match the model's bits.
    if (real.fits != model.fitsInt32 || static_cast<std::uint32_t>(real.value) != model.low32 ||
        havenlist::convertCount(line) != real.value) {
        std::fprintf(stderr, "count conversion: real %d (fits %d), model %u (fits %d)\n",
                     real.value, real.fits, model.low32, model.fitsInt32);
        // Aborting makes the fuzzer report this input as a failure.
        std::abort();
    }
    return 0;
}
