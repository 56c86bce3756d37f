// Writes a collection file of N generated entries: generate_collection N FILE [SEED]
#include "bench/CollectionGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: generate_collection N FILE [SEED]\n";
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    const unsigned long long seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    // The upper bound also keeps the later cast to int from overflowing. Zero is allowed and asks
    // the generator for no entries.
    if (count < 0 || count > 100'000'000) {
        std::cerr << "generate_collection: N must be 0 to 100000000\n";
        return 2;
    }
    havenlist::CollectionGenerator generator(seed);
    const std::string bytes =
        havenlist::collectionFileBytes(generator.entries(static_cast<int>(count)));
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a write that fails only at this point, on a full
    // disk for instance, is caught by the test of the stream below.
    out.close();
    if (!out) {
        std::cerr << "generate_collection: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
