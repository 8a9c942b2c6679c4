/*
 * Turns the parser's SAX events into calls on the innermost open frame. Run drives the parser; a
 * scalar goes through Deliver, while a container start goes through Open and lets the current
 * frame push the one that takes the contents. Close ends and removes that frame, then tells its
 * parent that a value is complete. The same stack yields the path that Fail puts into its error
 * next to the input position.
 */
#include "json_reader.hpp"

#include "data/serializers.hpp"

namespace bs::data::detail {

void Frame::AppendPath(std::string& path) const {
    // index_ counts finished values, so it is also the index of the one being read: after two
    // elements the path gets [2].
    if (isArray_) {
        path += '[';
        path += std::to_string(index_);
        path += ']';
    } else if (!hasKey_) {
        // Before the first key the path stops at the object itself.
        return;
    } else if (!key_.empty() && key_.find_first_of(".'[] ") == std::string::npos) {
        path += '.';
        path += key_;
    } else {
        path += "['";
        path += key_;
        path += "']";
    }
}

// Ignored containers need a frame of their own too, because Close pops one for each container that
// ends.
void SkipFrame::OnStartObject(JsonReader& reader) { reader.Push(std::make_unique<SkipFrame>(false)); }
void SkipFrame::OnStartArray(JsonReader& reader) { reader.Push(std::make_unique<SkipFrame>(true)); }

void FailConversion(JsonReader& reader, std::string_view typeName) {
    reader.Fail("The JSON value could not be converted to " + std::string(typeName) + ".");
}

JsonReader::JsonReader(JsonInput& input, std::unique_ptr<Frame> root) : input_(input) {
    frames_.push_back(std::move(root));
}

void JsonReader::Run() {
    // The result can be dropped, since a syntax fault reaches parse_error, which throws. Strict
    // mode makes further text after the document's value a fault as well.
    nlohmann::json::sax_parse(JsonInputIterator(&input_), JsonInputIterator(), this,
                              nlohmann::json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/false);
}

std::string JsonReader::Path() const {
    std::string path = "$";
    // frames_[0] is the document; each further frame is a container inside its parent's value.
    for (std::size_t i = 1; i < frames_.size(); ++i) frames_[i]->AppendPath(path);
    return path;
}

void JsonReader::Fail(std::string_view what) const {
    const std::string path = Path();
    const auto line = afterNumber_ ? input_.PreviousLine() : input_.Line();
    const auto byte = afterNumber_ ? input_.PreviousBytePositionInLine() : input_.BytePositionInLine();
    throw JsonReadError(std::string(what) + " Path: " + path + " | LineNumber: " + std::to_string(line) +
                            " | BytePositionInLine: " + std::to_string(byte) + ".",
                        path, line, byte);
}

bool JsonReader::Deliver(const Scalar& value, bool number) {
    afterNumber_ = number;
    frames_.back()->OnScalar(value, *this);
    afterNumber_ = false;
    frames_.back()->OnValueDone();
    return true;
}

void JsonReader::Open() {
    // Runs before the new frame is pushed, so the 65th nested container fails with the path of its
    // place in the parent.
    if (++depth_ > kMaxDepth) Fail("The maximum configured depth of 64 has been exceeded.");
}

bool JsonReader::Close() {
    --depth_;
    frames_.back()->OnEnd();
    frames_.pop_back();
    // After the pop, back() is the parent, whose index moves on only now that the container is
    // complete. The root frame stays, so there is a parent here.
    frames_.back()->OnValueDone();
    return true;
}

bool JsonReader::null() { return Deliver({Scalar::Kind::Null}); }
bool JsonReader::boolean(bool value) { return Deliver({.kind = Scalar::Kind::Boolean, .boolean = value}); }
bool JsonReader::number_integer(std::int64_t value) {
    return Deliver({.kind = Scalar::Kind::Integer, .integer = value}, true);
}
bool JsonReader::number_unsigned(std::uint64_t value) {
    return Deliver({.kind = Scalar::Kind::Unsigned, .unsignedValue = value}, true);
}
// The value is dropped, so a frame learns only that a float came. Integers too large for 64 bits
// also arrive here.
bool JsonReader::number_float(double, const std::string&) { return Deliver({Scalar::Kind::Float}, true); }
bool JsonReader::string(std::string& value) { return Deliver({.kind = Scalar::Kind::String, .text = &value}); }
bool JsonReader::binary(std::vector<std::uint8_t>&) { Fail("Binary values are not JSON."); }

bool JsonReader::start_object(std::size_t) {
    Open();
    frames_.back()->OnStartObject(*this);
    return true;
}

bool JsonReader::start_array(std::size_t) {
    Open();
    frames_.back()->OnStartArray(*this);
    return true;
}

bool JsonReader::key(std::string& value) {
    frames_.back()->OnKey(value);
    return true;
}

bool JsonReader::end_object() { return Close(); }
bool JsonReader::end_array() { return Close(); }

bool JsonReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // Keep the parser's own description without its exception id, position prefix and the text it
    // last read (which could quote a secret of the document).
    std::string text = error.what();
    if (const auto colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
    // The parser ends its message with the quoted text, control characters spelled out.
    if (const auto at = text.find("; last read: "); at != std::string::npos) text.erase(at);
    if (!text.empty() && text.back() != '.') text += '.';
    Fail(text);
}

} // namespace bs::data::detail
