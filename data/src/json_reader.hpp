#pragma once
// The SAX handler under the record readers: keeps the stack of open containers (each a Frame that
// knows what its values become), the nesting depth and the JSON path, and turns every fault into
// a JsonReadError carrying path and position.
#include "json_input.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bs::data::detail {

struct Scalar {
    enum class Kind { Null, Boolean, Integer, Unsigned, Float, String };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedValue = 0;
    std::string* text = nullptr;
};

class JsonReader;

// One open JSON container (or the document itself). Values that arrive inside it are handed to
// it; a nested container pushes exactly one new frame through JsonReader::Push.
class Frame {
public:
    explicit Frame(bool isArray) : isArray_(isArray) {}
    virtual ~Frame() = default;

    virtual void OnKey(std::string& key) {
        key_ = key;
        hasKey_ = true;
    }
    virtual void OnScalar(const Scalar& value, JsonReader& reader) = 0;
    virtual void OnStartObject(JsonReader& reader) = 0;
    virtual void OnStartArray(JsonReader& reader) = 0;
    virtual void OnEnd() {}
    // A value of this container has been read in full.
    void OnValueDone() { ++index_; }

    void AppendPath(std::string& path) const;

protected:
    bool isArray_;
    std::string key_;
    bool hasKey_ = false;
    std::int64_t index_ = 0;
};

// Skips a value under an unknown key, whatever it nests.
class SkipFrame final : public Frame {
public:
    using Frame::Frame;
    void OnScalar(const Scalar&, JsonReader&) override {}
    void OnStartObject(JsonReader& reader) override;
    void OnStartArray(JsonReader& reader) override;
};

class JsonReader final {
public:
    static constexpr int kMaxDepth = 64;

    JsonReader(JsonInput& input, std::unique_ptr<Frame> root);

    void Push(std::unique_ptr<Frame> frame) { frames_.push_back(std::move(frame)); }
    // Throws JsonReadError with the current path and position. While a number is delivered the
    // parser has already read the character after it, so the position steps back one.
    [[noreturn]] void Fail(std::string_view what) const;
    // Parses the whole input; faults throw.
    void Run();

    // SAX interface of the JSON parser.
    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(std::vector<std::uint8_t>& value);
    bool start_object(std::size_t elements);
    bool key(std::string& value);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& error);

private:
    bool Deliver(const Scalar& value, bool number = false);
    void Open();
    bool Close();
    std::string Path() const;

    JsonInput& input_;
    std::vector<std::unique_ptr<Frame>> frames_;
    int depth_ = 0;
    bool afterNumber_ = false;
};

// "The JSON value could not be converted to <type>." as thrown by every value reader.
[[noreturn]] void FailConversion(JsonReader& reader, std::string_view typeName);

} // namespace bs::data::detail
