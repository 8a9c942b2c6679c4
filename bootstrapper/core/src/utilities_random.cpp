/*
 * Builds a random file name from one 64-bit draw, five bits per character.
 */
#include "utilities_random.hpp"

#include <cstdint>
#include <random>

namespace bs::core::detail {

std::string RandomFileName() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::random_device source;
    std::uint64_t bits = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    std::string name;
    for (int i = 0; i < 11; ++i) {
        if (i == 8) {
            name += '.';
        }
        // The mask gives 0..31, matching the 32 letters evenly; eleven characters use 55 of the 64
        // bits.
        name += kAlphabet[bits & 31u];
        bits >>= 5;
    }
    return name;
}

} // namespace bs::core::detail
