/*
 * Loads the shared vectors once, on first use, and decodes hex text into byte strings.
 */
#pragma once
// Shared helpers of the data tests: the known-answer vectors.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <fstream>
#include <string>

namespace bs::data::test {

inline const nlohmann::json& Vectors() {
    static const nlohmann::json vectors = [] {
        std::ifstream in(BOOTSTRAPPER_VECTORS_DIR "/crypto-and-hash.json");
        return nlohmann::json::parse(in);
    }();
    return vectors;
}

inline std::string FromHex(const std::string& hex) {
    std::string out;
    // Two digits make one byte: "0aff" gives 0x0a and 0xff, and empty text gives an empty string.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace bs::data::test
