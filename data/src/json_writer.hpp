#pragma once
// The compact JSON writer of the metadata records: no whitespace, keys in member order, strings
// escaped as the metadata format requires. Output is buffered and handed to the stream whenever
// the buffer is 90 % full and at the end.
#include "data/record.hpp"
#include "json_keys.hpp"

#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>

namespace bs::data::detail {

class JsonWriter final {
public:
    static constexpr std::size_t kBufferSize = 16384;

    // `out` may be null: the text then stays in Output().
    JsonWriter(std::ostream* out, std::stop_token stop);

    void Raw(std::string_view bytes);
    void String(std::string_view value);
    void Integer(std::int64_t value);
    void Flush();
    std::string& Output() { return buffer_; }

private:
    void MaybeFlush();

    std::ostream* out_;
    std::stop_token stop_;
    std::string buffer_;
};

// `"key":` for every member of R, built once.
template <class R> const auto& JsonKeyPrefixes() {
    static const auto prefixes = [] {
        auto keys = JsonKeys<R>();
        for (auto& k : keys) k = "\"" + k + "\":";
        return keys;
    }();
    return prefixes;
}

template <class R> void WriteRecord(JsonWriter& w, const R& record);

template <class T> void WriteValue(JsonWriter& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.Raw(v ? "true" : "false");
    } else if constexpr (std::is_integral_v<T>) {
        w.Integer(v);
    } else if constexpr (std::is_same_v<T, Text>) {
        if (v) w.String(*v);
        else w.Raw("null");
    } else if constexpr (IsList<T>::value) {
        if (!v) return w.Raw("null");
        w.Raw("[");
        bool first = true;
        for (const auto& element : *v) {
            if (!first) w.Raw(",");
            first = false;
            WriteValue(w, element);
        }
        w.Raw("]");
    } else {
        if (v) WriteRecord(w, *v);
        else w.Raw("null");
    }
}

template <class R> void WriteRecord(JsonWriter& w, const R& record) {
    const auto& prefixes = JsonKeyPrefixes<R>();
    std::size_t i = 0;
    w.Raw("{");
    std::apply([&](const auto&... m) {
        ((w.Raw(i == 0 ? "" : ","), w.Raw(prefixes[i++]), WriteValue(w, record.*(m.Pointer))), ...);
    }, R::Members());
    w.Raw("}");
}

} // namespace bs::data::detail
