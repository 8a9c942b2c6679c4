#pragma once
// The JSON keys of a record: its member names in camel case (first letter lowered), built once.
#include <array>
#include <string>
#include <string_view>
#include <tuple>

namespace bs::data::detail {

inline std::string CamelCase(std::string_view name) {
    std::string key(name);
    if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] - 'A' + 'a');
    return key;
}

template <class R> const auto& JsonKeys() {
    static const auto keys = std::apply(
        [](const auto&... m) { return std::array<std::string, sizeof...(m)>{CamelCase(m.Name)...}; }, R::Members());
    return keys;
}

// Calls f(member) for the member at `index` of R's member list.
template <class Tuple, class F> void VisitAt(Tuple& tuple, std::size_t index, F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I == index ? (void)f(std::get<I>(tuple)) : void()), ...);
    }(std::make_index_sequence<std::tuple_size_v<std::remove_const_t<Tuple>>>{});
}

} // namespace bs::data::detail
