// Finds the asset names that source code looks up: string literals passed to the asset manager and to the game's
// helpers that take an asset name. Names built at run time are not literals and are not found.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace asset_names {

enum class Kind { Model, SceneObject, Texture, Sound };

// A function whose argument at the given position (from 0) names an asset of the given kind; with `braced`, the
// argument is a braced description whose first element names it (a sprite's {"Model", shade, layer, ...}).
struct LookupCall {
    const char* function;
    int argument;
    Kind kind;
    bool braced = false;
};

// Every call that names an asset. A new helper that takes an asset name joins this list.
inline const std::vector<LookupCall>& LookupCalls() {
    static const std::vector<LookupCall> calls = {
        {"GetModelAsset", 0, Kind::Model},
        {"GetSceneObject", 0, Kind::SceneObject},
        {"GetTexture", 0, Kind::Texture},
        {"GetAudioAsset", 0, Kind::Sound},
        {"LoadTexture", 1, Kind::Texture},
        {"LoadAudioFile", 1, Kind::Sound},
        {"FindSpriteModel", 1, Kind::SceneObject},
        {"SetModel", 0, Kind::SceneObject},
        {"CreateStaticObjectAt", 1, Kind::SceneObject},
        {"AddStaticObject", 1, Kind::SceneObject, true},
    };
    return calls;
}

struct FoundName {
    std::string name;
    Kind kind;
    int line; // 1-based
};

namespace detail {

inline bool IsIdentifier(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Decodes the string literal that starts at text[*at] (the opening quote) and moves *at past its closing quote.
inline std::string ReadLiteral(std::string_view text, std::size_t* at) {
    std::string value;
    std::size_t i = *at + 1;
    while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char escape = text[i + 1];
            i += 2;
            if (escape == 'x') {
                int code = 0;
                while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) != 0) {
                    code = code * 16 + std::stoi(std::string(1, text[i]), nullptr, 16);
                    ++i;
                }
                value.push_back(static_cast<char>(code));
            } else {
                value.push_back(escape == 'n' ? '\n' : escape == 't' ? '\t' : escape);
            }
        } else {
            value.push_back(text[i++]);
        }
    }
    *at = i + 1;
    return value;
}

// The top-level arguments of the call whose opening parenthesis is at text[open], as raw text.
inline std::vector<std::string_view> Arguments(std::string_view text, std::size_t open) {
    std::vector<std::string_view> arguments;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            ReadLiteral(text, &i);
            --i;
        } else if (c == '\'') {
            i += (i + 1 < text.size() && text[i + 1] == '\\') ? 3 : 2;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                arguments.push_back(text.substr(start, i - start));
                return arguments;
            }
        } else if (c == ',' && depth == 1) {
            arguments.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return {}; // unbalanced: not a call
}

// The value of an argument that is nothing but string literals (adjacent ones joined); false otherwise.
inline bool LiteralValue(std::string_view argument, std::string* value) {
    value->clear();
    bool any = false;
    std::size_t i = 0;
    while (i < argument.size()) {
        if (std::isspace(static_cast<unsigned char>(argument[i])) != 0) {
            ++i;
        } else if (argument[i] == '"') {
            *value += ReadLiteral(argument, &i);
            any = true;
        } else {
            return false;
        }
    }
    return any;
}

// The first top-level element of a braced argument ("{a, b}" gives "a"); empty when the argument is not braced.
inline std::string_view FirstBracedElement(std::string_view argument) {
    const std::size_t open = argument.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || argument[open] != '{') {
        return {};
    }
    int depth = 0;
    for (std::size_t i = open + 1; i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '"') {
            ReadLiteral(argument, &i);
            --i;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == ',' || c == '}') && depth == 0) {
            return argument.substr(open + 1, i - open - 1);
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

} // namespace detail

// Every literal asset name in the source text, call by call in the order of LookupCalls(); an empty name asks
// for no asset and is left out.
inline std::vector<FoundName> Scan(std::string_view text) {
    std::vector<FoundName> found;
    for (const LookupCall& call : LookupCalls()) {
        const std::string_view function = call.function;
        for (std::size_t at = text.find(function); at != std::string_view::npos; at = text.find(function, at + 1)) {
            const std::size_t end = at + function.size();
            if ((at > 0 && detail::IsIdentifier(text[at - 1])) ||
                (end < text.size() && detail::IsIdentifier(text[end]))) {
                continue;
            }
            std::size_t open = end;
            while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])) != 0) {
                ++open;
            }
            if (open >= text.size() || text[open] != '(') {
                continue;
            }
            const std::vector<std::string_view> arguments = detail::Arguments(text, open);
            std::string name;
            if (call.argument < static_cast<int>(arguments.size()) &&
                detail::LiteralValue(call.braced ? detail::FirstBracedElement(arguments[call.argument])
                                                 : arguments[call.argument],
                                     &name) &&
                !name.empty()) {
                const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
                found.push_back({name, call.kind, line});
            }
        }
    }
    return found;
}

} // namespace asset_names
