#pragma once

#include <string>
#include <string_view>

namespace murivo {

// A desktop entry value as a launcher reads it: the string escapes (`\s`, `\n`, `\t`, `\r`,
// `\\`) undone, anything else after a backslash kept as written. The program only writes
// entries; the tests read them back with this.
inline std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default: // not an escape of the value syntax: keep both characters
            out += '\\';
            out += next;
        }
    }
    return out;
}

} // namespace murivo
