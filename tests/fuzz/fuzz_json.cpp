// libFuzzer target of the metadata JSON readers: any input either reads into a record or fails
// with a JSON error; a record that was read writes back to text that reads to the same text again.
#include "data/serializers.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <class Serializer> void Check(const Serializer& serializer, std::string_view input) {
    try {
        auto record = serializer.Read(input);
        const std::string text = serializer.Write(record);
        const std::string again = serializer.Write(serializer.Read(text));
        if (again != text) std::abort();
    } catch (const bs::JsonError&) {
        // The expected outcome for malformed documents.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(bs::data::ManifestSerializer::Default(), input);
    Check(bs::data::FileListSerializer::Default(), input);
    Check(bs::data::VersionListSerializer::Default(), input);
    return 0;
}
