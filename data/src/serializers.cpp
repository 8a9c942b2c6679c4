/*
 * Reads and writes the three document types as JSON. The stream and string overloads of Read wrap
 * their input in a byte source and join the overload that parses; both forms of Write share one
 * writer type and differ in where the text ends up.
 */
#include "data/serializers.hpp"

#include "json_frames.hpp"
#include "json_writer.hpp"

namespace bs::data {

template <class Root>
std::shared_ptr<Root> DocumentSerializer<Root>::Read(io::ByteSource& source, std::stop_token stop) const {
    detail::JsonInput input(source, std::move(stop));
    return detail::ReadDocument<Root>(input);
}

template <class Root>
std::shared_ptr<Root> DocumentSerializer<Root>::Read(std::istream& in, std::stop_token stop) const {
    io::StreamSource source(in);
    return Read(source, std::move(stop));
}

template <class Root>
std::shared_ptr<Root> DocumentSerializer<Root>::Read(std::string_view bytes, std::stop_token stop) const {
    io::MemorySource source(bytes);
    return Read(source, std::move(stop));
}

template <class Root>
void DocumentSerializer<Root>::Write(std::ostream& out, const std::shared_ptr<Root>& record, std::stop_token stop) const {
    // The text is complete in the stream only after Flush, so an exception before it can leave a
    // partial document there.
    detail::JsonWriter writer(&out, std::move(stop));
    detail::WriteValue(writer, record);
    writer.Flush();
}

template <class Root> std::string DocumentSerializer<Root>::Write(const std::shared_ptr<Root>& record) const {
    // Without a stream the text collects in the writer's own output, which is moved out to the
    // caller. The empty token means this form cannot be cancelled.
    detail::JsonWriter writer(nullptr, {});
    detail::WriteValue(writer, record);
    return std::move(writer.Output());
}

// The template bodies are visible only in this file, so a new root type needs its own line here or
// its users fail to link.
template class DocumentSerializer<QuenmarkManifest>;
template class DocumentSerializer<FileCatalog>;
template class DocumentSerializer<VersionList>;

const ManifestSerializer& ManifestSerializer::Default() {
    static const ManifestSerializer instance;
    return instance;
}

const FileListSerializer& FileListSerializer::Default() {
    static const FileListSerializer instance;
    return instance;
}

const VersionListSerializer& VersionListSerializer::Default() {
    static const VersionListSerializer instance;
    return instance;
}

} // namespace bs::data
