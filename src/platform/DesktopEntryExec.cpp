#include "platform/DesktopEntryExec.h"

namespace murivo {

std::string QuoteArgument(std::string_view argument) {
    std::string out = "\"";
    for (char c : argument) {
        switch (c) {
        case '"':
        case '`':
        case '$':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '%':
            out += "%%";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string EscapeValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::vector<std::string>> SplitWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c != '"') {
            word += c;
            continue;
        }
        // A quoted part: backslash escapes the four reserved characters, nothing else.
        bool closed = false;
        for (++i; i < command.size(); ++i) {
            char q = command[i];
            if (q == '"') {
                closed = true;
                break;
            }
            if (q == '\\' && i + 1 < command.size()) {
                char e = command[i + 1];
                if (e == '"' || e == '`' || e == '$' || e == '\\') {
                    word += e;
                    ++i;
                    continue;
                }
            }
            word += q;
        }
        if (!closed)
            return std::nullopt;
    }
    if (inWord)
        words.push_back(word);
    if (words.empty())
        return std::nullopt;
    return words;
}

std::vector<std::string> ExpandFieldCodes(const std::vector<std::string>& words,
                                          const std::string& file) {
    std::vector<std::string> out;
    for (const std::string& word : words) {
        if (word == "%f" || word == "%F" || word == "%u" || word == "%U") {
            out.push_back(file);
            continue;
        }
        std::string expanded;
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '%' && i + 1 < word.size()) {
                const char code = word[i + 1];
                if (code == '%') {
                    expanded += '%';
                    ++i;
                    continue;
                }
                // A field code is % and an ASCII letter; anything else (a lead byte of UTF-8
                // text, a digit) is not one, so the % stays and the next byte is kept whole.
                if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
                    ++i; // any other field code is dropped
                    continue;
                }
            }
            expanded += word[i];
        }
        if (!expanded.empty() || word.empty())
            out.push_back(expanded);
    }
    return out;
}

} // namespace murivo
