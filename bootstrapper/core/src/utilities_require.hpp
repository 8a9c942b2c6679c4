#pragma once
// Access to nested records and texts that a JSON document may have left null.
#include <memory>
#include <string>

#include "common/errors.hpp"
#include "data/record.hpp"

namespace bs::core::detail {

// The document a record was read from, named when a part of it is missing.
enum class Document { Manifest, InstalledPackageList };

// The record behind `ref`; throws bs::InvalidDataError "The manifest has no <what>." (or "The
// installed-package list has no <what>.") when it is null.
template <class T>
T& Require(const std::shared_ptr<T>& ref, const char* what, Document in = Document::Manifest) {
    if (!ref) {
        const char* document = in == Document::Manifest ? "manifest" : "installed-package list";
        throw InvalidDataError(std::string("The ") + document + " has no " + what + ".");
    }
    return *ref;
}

// A missing text counts as the empty text.
inline std::string TextOrEmpty(const data::Text& text) { return text.value_or(std::string()); }

} // namespace bs::core::detail
