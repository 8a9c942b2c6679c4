#pragma once
// Access to nested records and texts that a JSON document may have left null.
#include <memory>
#include <string>

#include "common/errors.hpp"
#include "data/record.hpp"

namespace bs::core::detail {

// The record behind `ref`; throws bs::InvalidDataError naming `what` when it is null.
template <class T>
T& Require(const std::shared_ptr<T>& ref, const char* what) {
    if (!ref) {
        throw InvalidDataError(std::string("The manifest has no ") + what + ".");
    }
    return *ref;
}

// A missing text counts as the empty text.
inline std::string TextOrEmpty(const data::Text& text) { return text.value_or(std::string()); }

} // namespace bs::core::detail
