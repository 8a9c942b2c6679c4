#pragma once
// The behaviour every metadata record shares, written once: value equality, hash code and text
// form, walking the record's member list in declaration order.
//
// A record R derives from Record<R> and declares
//   static constexpr std::string_view TypeName = "R";
//   static constexpr auto Members() { return std::tuple{Member{"Name", &R::Name}, ...}; }
// Member kinds: int32_t, int64_t, bool, Text, std::shared_ptr<record>, ListRef<record>.
// Nothing here locks; a record shared between threads needs the holder's own ordering.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace bs::data {

// A text that may be missing (std::nullopt), distinct from the empty text.
using Text = std::optional<std::string>;
// A list of records held by shared reference; an element may be null.
template <class T> using RecordList = std::vector<std::shared_ptr<T>>;
template <class T> using ListRef = std::shared_ptr<RecordList<T>>;

// One entry of a record's member list. `Printed` false leaves the member out of the text form.
template <class R, class M> struct Member {
    std::string_view Name;
    M R::*Pointer;
    bool Printed = true;
};
template <class R, class M> Member(std::string_view, M R::*) -> Member<R, M>;
template <class R, class M> Member(std::string_view, M R::*, bool) -> Member<R, M>;

namespace detail {
template <class T> struct IsList : std::false_type {};
template <class T> struct IsList<std::shared_ptr<std::vector<std::shared_ptr<T>>>> : std::true_type {
    using Element = T;
};
template <class T> struct IsRecordRef : std::false_type {};
template <class T> struct IsRecordRef<std::shared_ptr<T>> : std::bool_constant<!IsList<std::shared_ptr<T>>::value> {
    using Element = T;
};

// 32-bit FNV-1a; stable within and across runs.
constexpr std::uint32_t HashBytes(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}
std::uint32_t HashIdentity(const void* object) noexcept;
void AppendInt(std::string& out, std::int64_t value);

template <class V> bool ValueEquals(const V& a, const V& b) {
    if constexpr (IsList<V>::value) {
        return a.get() == b.get();
    } else if constexpr (IsRecordRef<V>::value) {
        if (a.get() == b.get()) return true;
        if (!a || !b) return false;
        return a->Equals(b.get());
    } else {
        return a == b;  // integers, booleans, optional texts (ordinal)
    }
}

template <class V> std::uint32_t ValueHash(const V& v) {
    if constexpr (std::is_same_v<V, bool>) {
        return v ? 1u : 0u;
    } else if constexpr (std::is_same_v<V, std::int32_t>) {
        return static_cast<std::uint32_t>(v);
    } else if constexpr (std::is_same_v<V, std::int64_t>) {
        const auto u = static_cast<std::uint64_t>(v);
        return static_cast<std::uint32_t>(u) ^ static_cast<std::uint32_t>(u >> 32);
    } else if constexpr (std::is_same_v<V, Text>) {
        return v ? HashBytes(*v) : 0u;
    } else if constexpr (IsList<V>::value) {
        return v ? HashIdentity(v.get()) : 0u;
    } else {
        return v ? static_cast<std::uint32_t>(v->GetHashCode()) : 0u;
    }
}

template <class V> void AppendValue(std::string& out, const V& v) {
    if constexpr (std::is_same_v<V, bool>) {
        out += v ? "True" : "False";
    } else if constexpr (std::is_integral_v<V>) {
        AppendInt(out, v);
    } else if constexpr (std::is_same_v<V, Text>) {
        if (v) out += *v;
    } else if constexpr (IsList<V>::value) {
        if (v) {
            out += "List<";
            out += IsList<V>::Element::TypeName;
            out += '>';
        }
    } else {
        if (v) out += v->ToString();
    }
}
} // namespace detail

template <class Derived> class Record {
public:
    // Typed equality: same object, or every member equal (lists only when they are the same list).
    bool Equals(const Derived* other) const {
        if (other == &self()) return true;
        if (other == nullptr) return false;
        return std::apply([&](const auto&... m) {
            return (detail::ValueEquals(self().*(m.Pointer), other->*(m.Pointer)) && ...);
        }, Derived::Members());
    }
    // A record never equals an object of another type.
    template <class Other>
        requires(!std::is_same_v<std::remove_cv_t<Other>, Derived>)
    bool Equals(const Other*) const { return false; }

    // Combines the type's identity hash with each member's hash; wraps on overflow.
    std::int32_t GetHashCode() const {
        std::uint32_t h = detail::HashBytes(Derived::TypeName);
        std::apply([&](const auto&... m) {
            ((h = h * 2773833001u + detail::ValueHash(self().*(m.Pointer))), ...);
        }, Derived::Members());
        return static_cast<std::int32_t>(h);
    }

    // "TypeName { Member = value, ... }".
    std::string ToString() const {
        std::string out(Derived::TypeName);
        out += " { ";
        bool first = true;
        std::apply([&](const auto&... m) {
            ((m.Printed ? (void)(out += first ? "" : ", ", first = false, out += m.Name, out += " = ",
                                 detail::AppendValue(out, self().*(m.Pointer)))
                        : void()),
             ...);
        }, Derived::Members());
        out += " }";
        return out;
    }

    friend bool operator==(const Derived& a, const Derived& b) { return a.Equals(&b); }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

} // namespace bs::data
