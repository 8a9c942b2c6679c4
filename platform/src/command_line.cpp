// Windows command-line splitting (the C runtime's rules), used on every platform so that a
// program receives the same arguments wherever it is started.
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.hpp"

namespace bs::platform {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
    std::vector<std::string> arguments;
    size_t i = 0;
    const size_t n = text.size();
    for (;;) {
        while (i < n && IsSeparator(text[i])) ++i;
        if (i >= n) break;
        std::string argument;
        // Quoting can start and stop inside one argument: a" b"c is the single argument a bc.
        bool quoted = false;
        while (i < n && (quoted || !IsSeparator(text[i]))) {
            const char c = text[i];
            if (c == '\\') {
                size_t count = 0;
                while (i < n && text[i] == '\\') ++count, ++i;
                // Backslashes are escapes only in front of a quote. An even run gives half its
                // number and leaves the quote to open or close quoting; an odd run also makes the
                // quote literal, so three and a quote give one backslash and a quote.
                if (i < n && text[i] == '"') {
                    argument.append(count / 2, '\\');
                    if (count % 2 == 1) argument += '"', ++i;
                } else {
                    argument.append(count, '\\');
                }
            } else if (c == '"') {
                // Within quotes, a doubled quote stands for one literal quote and quoting goes on.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        // An empty pair of quotes arrives here too and yields an empty argument; an unclosed quote
        // runs to the end of the text.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace bs::platform
