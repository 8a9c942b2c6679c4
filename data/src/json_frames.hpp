#pragma once
// The record reader, generic over every record's member list: how each member kind takes a JSON
// value, and the frames for records, lists and the document root.
#include "data/record.hpp"
#include "json_keys.hpp"
#include "json_reader.hpp"

#include <limits>
#include <type_traits>

namespace bs::data::detail {

template <class R> class RecordFrame;
template <class T> class ListFrame;

template <class T> std::string TypeLabel() {
    if constexpr (std::is_same_v<T, bool>) return "Boolean";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "Int32";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "Int64";
    else if constexpr (std::is_same_v<T, Text>) return "String";
    else if constexpr (IsList<T>::value) return "List<" + std::string(IsList<T>::Element::TypeName) + ">";
    else return std::string(IsRecordRef<T>::Element::TypeName);
}

// How a member of kind T takes a scalar, an object or an array.
template <class T> struct ValueIO {
    static void Scalar(const detail::Scalar& v, T& out, JsonReader& reader) {
        using K = detail::Scalar::Kind;
        if constexpr (std::is_same_v<T, bool>) {
            if (v.kind != K::Boolean) FailConversion(reader, TypeLabel<T>());
            out = v.boolean;
        } else if constexpr (std::is_integral_v<T>) {
            constexpr auto lo = std::numeric_limits<T>::min();
            constexpr auto hi = std::numeric_limits<T>::max();
            if (v.kind == K::Integer && v.integer >= lo && v.integer <= hi) {
                out = static_cast<T>(v.integer);
            } else if (v.kind == K::Unsigned && v.unsignedValue <= static_cast<std::uint64_t>(hi)) {
                out = static_cast<T>(v.unsignedValue);
            } else {
                FailConversion(reader, TypeLabel<T>());
            }
        } else if constexpr (std::is_same_v<T, Text>) {
            if (v.kind == K::Null) out.reset();
            else if (v.kind == K::String) out = *v.text;  // a copy keeps the parser's buffer capacity
            else FailConversion(reader, TypeLabel<T>());
        } else {
            // Records and lists take only null among the scalars.
            if (v.kind != K::Null) FailConversion(reader, TypeLabel<T>());
            out = nullptr;
        }
    }

    static void StartObject(T& out, JsonReader& reader) {
        if constexpr (IsRecordRef<T>::value) {
            reader.Push(std::make_unique<RecordFrame<typename IsRecordRef<T>::Element>>(&out));
        } else {
            (void)out;
            FailConversion(reader, TypeLabel<T>());
        }
    }

    static void StartArray(T& out, JsonReader& reader) {
        if constexpr (IsList<T>::value) {
            using E = typename IsList<T>::Element;
            out = std::make_shared<RecordList<E>>();
            reader.Push(std::make_unique<ListFrame<E>>(out.get()));
        } else {
            (void)out;
            FailConversion(reader, TypeLabel<T>());
        }
    }
};

// Constructor arguments of a positional record before they are given to it: each starts empty
// (no text, 0) unless the constructor declares a default.
template <class M> struct MemberValue;
template <class R, class M> struct MemberValue<Member<R, M>> { using Type = std::remove_cv_t<M>; };
template <class R> auto InitialArguments() {
    return std::apply([](const auto&... m) { return std::tuple<typename MemberValue<std::remove_cvref_t<decltype(m)>>::Type...>{}; },
                      R::Members());
}
template <class R> void ApplyDeclaredDefaults(decltype(InitialArguments<R>())&) {}
template <> inline void ApplyDeclaredDefaults<FileEntry>(decltype(InitialArguments<FileEntry>())& args) {
    std::get<2>(args) = std::string();  // FileEntry(fileName, fileHash, packageId = "")
}

// One JSON object read into a new record, which replaces *target when the object closes. Records
// with a default constructor are built first and set member by member; positional records are
// built once at the end from their collected arguments.
template <class R> class RecordFrame final : public Frame {
public:
    explicit RecordFrame(std::shared_ptr<R>* target) : Frame(false), target_(target) {
        if constexpr (kPositional) ApplyDeclaredDefaults<R>(storage_);
    }

    void OnKey(std::string& key) override {
        Frame::OnKey(key);
        const auto& keys = JsonKeys<R>();
        member_ = kUnknown;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) member_ = i;
    }
    void OnScalar(const detail::Scalar& v, JsonReader& reader) override {
        WithSlot([&](auto& slot) { ValueIO<std::remove_cvref_t<decltype(slot)>>::Scalar(v, slot, reader); });
    }
    void OnStartObject(JsonReader& reader) override {
        if (member_ == kUnknown) return reader.Push(std::make_unique<SkipFrame>(false));
        WithSlot([&](auto& slot) { ValueIO<std::remove_cvref_t<decltype(slot)>>::StartObject(slot, reader); });
    }
    void OnStartArray(JsonReader& reader) override {
        if (member_ == kUnknown) return reader.Push(std::make_unique<SkipFrame>(true));
        WithSlot([&](auto& slot) { ValueIO<std::remove_cvref_t<decltype(slot)>>::StartArray(slot, reader); });
    }
    void OnEnd() override {
        if constexpr (kPositional)
            *target_ = std::apply([](auto&... a) { return std::make_shared<R>(std::move(a)...); }, storage_);
        else
            *target_ = std::move(storage_);
    }

private:
    static constexpr bool kPositional = !std::is_default_constructible_v<R>;
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    using Storage = std::conditional_t<kPositional, decltype(InitialArguments<R>()), std::shared_ptr<R>>;

    template <class F> void WithSlot(F&& f) {
        if (member_ == kUnknown) return;
        if constexpr (kPositional) {
            VisitAt(storage_, member_, f);
        } else {
            const auto members = R::Members();
            VisitAt(members, member_, [&](const auto& m) { f(storage_.get()->*(m.Pointer)); });
        }
    }

    static Storage NewStorage() {
        if constexpr (kPositional) return InitialArguments<R>();
        else return std::make_shared<R>();
    }

    std::shared_ptr<R>* target_;
    Storage storage_ = NewStorage();
    std::size_t member_ = kUnknown;
};

// A JSON array of records (null elements kept as null).
template <class T> class ListFrame final : public Frame {
public:
    explicit ListFrame(RecordList<T>* list) : Frame(true), list_(list) {}

    void OnScalar(const detail::Scalar& v, JsonReader& reader) override {
        if (v.kind != detail::Scalar::Kind::Null) FailConversion(reader, T::TypeName);
        list_->push_back(nullptr);
    }
    void OnStartObject(JsonReader& reader) override {
        list_->push_back(nullptr);
        reader.Push(std::make_unique<RecordFrame<T>>(&list_->back()));
    }
    void OnStartArray(JsonReader& reader) override { FailConversion(reader, T::TypeName); }

private:
    RecordList<T>* list_;
};

// The document: one root record, or `null` for none.
template <class R> class RootFrame final : public Frame {
public:
    explicit RootFrame(std::shared_ptr<R>* result) : Frame(false), result_(result) {}

    void OnScalar(const detail::Scalar& v, JsonReader& reader) override {
        if (v.kind != detail::Scalar::Kind::Null) FailConversion(reader, R::TypeName);
    }
    void OnStartObject(JsonReader& reader) override { reader.Push(std::make_unique<RecordFrame<R>>(result_)); }
    void OnStartArray(JsonReader& reader) override { FailConversion(reader, R::TypeName); }

private:
    std::shared_ptr<R>* result_;
};

template <class R> std::shared_ptr<R> ReadDocument(JsonInput& input) {
    std::shared_ptr<R> result;
    JsonReader reader(input, std::make_unique<RootFrame<R>>(&result));
    reader.Run();
    return result;
}

} // namespace bs::data::detail
