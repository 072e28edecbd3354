#include "platform/windows/RegistryScript.h"

#include <cwctype>

namespace murivo {
namespace {

struct Token {
    enum class Kind { kWord, kQuoted, kOpen, kClose, kEquals, kEnd } kind = Kind::kEnd;
    std::wstring text;
};

std::wstring Upper(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

class Parser {
public:
    Parser(std::wstring_view text, const RegistryScript::Replacements& replacements)
        : m_text(text) {
        for (const auto& [name, value] : replacements)
            m_replacements[Upper(name)] = value;
    }

    bool ParseScript(std::vector<RegistryScriptRoot>& roots) {
        for (;;) {
            Token token;
            if (!Next(token))
                return false;
            if (token.kind == Token::Kind::kEnd)
                return true;
            RegistryScriptRoot root;
            if (token.kind != Token::Kind::kWord || !HiveName(token.text, root.hive))
                return Fail(L"unknown root key '" + token.text + L"'");
            if (!Expect(Token::Kind::kOpen, L"'{' after the root key"))
                return false;
            if (!ParseBody(root.keys, nullptr))
                return false;
            roots.push_back(std::move(root));
        }
    }

    std::wstring m_error;

private:
    static bool HiveName(const std::wstring& word, std::wstring& hive) {
        static const std::pair<const wchar_t*, const wchar_t*> kHives[] = {
            {L"HKCR", L"HKEY_CLASSES_ROOT"},
            {L"HKCU", L"HKEY_CURRENT_USER"},
            {L"HKLM", L"HKEY_LOCAL_MACHINE"},
        };
        std::wstring upper = Upper(word);
        for (const auto& [shortName, longName] : kHives) {
            if (upper == shortName || upper == longName) {
                hive = longName;
                return true;
            }
        }
        return false;
    }

    // Keys (and, inside a key, named values) up to the closing brace.
    bool ParseBody(std::vector<RegistryScriptKey>& keys, RegistryScriptKey* owner) {
        for (;;) {
            Token token;
            if (!Next(token))
                return false;
            if (token.kind == Token::Kind::kClose)
                return true;
            if (token.kind == Token::Kind::kEnd)
                return Fail(L"missing '}'");
            if (token.kind == Token::Kind::kWord && Upper(token.text) == L"VAL") {
                if (owner == nullptr)
                    return Fail(L"a value outside a key");
                Token name;
                if (!Next(name) || !IsName(name))
                    return Fail(L"a value name after 'val'");
                std::wstring value;
                if (!Expect(Token::Kind::kEquals, L"'=' after the value name") ||
                    !ParseStringValue(value))
                    return false;
                owner->values.emplace_back(name.text, value);
                continue;
            }
            RegistryScriptKey key;
            if (token.kind == Token::Kind::kWord && Upper(token.text) == L"NOREMOVE") {
                key.noRemove = true;
                if (!Next(token))
                    return false;
            } else if (token.kind == Token::Kind::kWord &&
                       (Upper(token.text) == L"FORCEREMOVE" || Upper(token.text) == L"DELETE")) {
                return Fail(L"'" + token.text + L"' is not supported");
            }
            if (!IsName(token))
                return Fail(L"a key name");
            key.name = token.text;
            if (!ParseKeyTail(key))
                return false;
            keys.push_back(std::move(key));
        }
    }

    // What may follow a key's name: a default value, then a block of subkeys and values.
    bool ParseKeyTail(RegistryScriptKey& key) {
        size_t mark = m_pos;
        Token token;
        if (!Next(token))
            return false;
        if (token.kind == Token::Kind::kEquals) {
            std::wstring value;
            if (!ParseStringValue(value))
                return false;
            key.defaultValue = value;
            mark = m_pos;
            if (!Next(token))
                return false;
        }
        if (token.kind == Token::Kind::kOpen)
            return ParseBody(key.subkeys, &key);
        m_pos = mark; // not ours: the next key or the closing brace
        return true;
    }

    bool ParseStringValue(std::wstring& value) {
        Token type;
        if (!Next(type))
            return false;
        if (type.kind != Token::Kind::kWord || Upper(type.text) != L"S")
            return Fail(L"value type '" + type.text + L"' is not supported (only s)");
        Token text;
        if (!Next(text) || !IsName(text))
            return Fail(L"a string value");
        value = text.text;
        return true;
    }

    static bool IsName(const Token& token) {
        return token.kind == Token::Kind::kWord || token.kind == Token::Kind::kQuoted;
    }

    bool Expect(Token::Kind kind, const std::wstring& what) {
        Token token;
        if (!Next(token))
            return false;
        return token.kind == kind || Fail(L"expected " + what);
    }

    bool Fail(const std::wstring& message) {
        if (m_error.empty())
            m_error = message;
        return false;
    }

    // Expands %NAME% in a token's text. The replacement text is not read as script.
    bool Replace(std::wstring& text) {
        std::wstring out;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] != L'%') {
                out += text[i++];
                continue;
            }
            size_t close = text.find(L'%', i + 1);
            if (close == std::wstring::npos)
                return Fail(L"a '%' without its closing '%'");
            std::wstring name = text.substr(i + 1, close - i - 1);
            if (name.empty()) {
                out += L'%';
            } else {
                auto found = m_replacements.find(Upper(name));
                if (found == m_replacements.end())
                    return Fail(L"no replacement for %" + name + L"%");
                out += found->second;
            }
            i = close + 1;
        }
        text = std::move(out);
        return true;
    }

    bool Next(Token& token) {
        while (m_pos < m_text.size() && std::iswspace(m_text[m_pos]))
            ++m_pos;
        token = Token();
        if (m_pos >= m_text.size())
            return true;
        wchar_t c = m_text[m_pos];
        if (c == L'{' || c == L'}' || c == L'=') {
            token.kind = c == L'{' ? Token::Kind::kOpen
                                   : (c == L'}' ? Token::Kind::kClose : Token::Kind::kEquals);
            ++m_pos;
            return true;
        }
        if (c == L'\'') {
            token.kind = Token::Kind::kQuoted;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    return Fail(L"a quoted name without its closing quote");
                if (m_text[m_pos] == L'\'') {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == L'\'') {
                        token.text += L'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                token.text += m_text[m_pos++];
            }
            return Replace(token.text);
        }
        token.kind = Token::Kind::kWord;
        while (m_pos < m_text.size() && !std::iswspace(m_text[m_pos]) &&
               std::wstring_view(L"{}='").find(m_text[m_pos]) == std::wstring_view::npos)
            token.text += m_text[m_pos++];
        return Replace(token.text);
    }

    std::wstring_view m_text;
    size_t m_pos = 0;
    std::map<std::wstring, std::wstring> m_replacements;
};

} // namespace

std::optional<RegistryScript> RegistryScript::Parse(std::wstring_view text,
                                                    const Replacements& replacements,
                                                    std::wstring* error) {
    Parser parser(text, replacements);
    RegistryScript script;
    if (!parser.ParseScript(script.m_roots)) {
        if (error != nullptr)
            *error = parser.m_error;
        return std::nullopt;
    }
    return script;
}

} // namespace murivo
