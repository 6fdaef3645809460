#include "record/DatabaseUri.h"

#include <algorithm>
#include <cctype>

namespace {
const char* const kSchemes[] = {"postgresql://", "postgres://"};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}  // namespace

std::string DatabaseUriProblem(const std::string& uri) {
    std::size_t rest = std::string::npos;
    for (const char* scheme : kSchemes) {
        const std::string s(scheme);
        if (Lower(uri.substr(0, s.size())) == s) rest = s.size();
    }
    if (rest == std::string::npos) {
        return "the records database must be given as a URI beginning with postgresql://";
    }
    for (const char c : uri) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "the records database URI holds a control character";
        }
    }
    const std::string passwordHint =
        "a password in the records database URI is refused: put it in the .pgpass file (or the "
        "file PGPASSFILE names) instead";
    // The user part ends at the last "@" before the path or the parameters.
    const std::size_t authorityEnd = uri.find_first_of("/?", rest);
    const std::string authority = uri.substr(rest, authorityEnd == std::string::npos
                                                       ? std::string::npos
                                                       : authorityEnd - rest);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos) {
        return passwordHint;
    }
    const std::size_t query = uri.find('?', rest);
    if (query != std::string::npos) {
        std::size_t begin = query + 1;
        while (begin <= uri.size()) {
            std::size_t end = uri.find('&', begin);
            if (end == std::string::npos) end = uri.size();
            const std::string pair = uri.substr(begin, end - begin);
            const std::string key = Lower(pair.substr(0, pair.find('=')));
            if (key == "password") return passwordHint;
            begin = end + 1;
        }
    }
    return std::string();
}
