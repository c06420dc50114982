/*
 * Writes a launcher file for a shell link and builds the escaped values that go into it. Command
 * arguments pass through two layers: deskexec quotes them for the command line, then deskstring
 * escapes the joined line as a file value. Plain values take only the second layer, which also
 * converts them to UTF-8. makeshortcut combines these with the mapped paths, writes the text and
 * marks the result executable.
 */
#include "platform/desktopentry.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "platform/paths.h"
#include "platform/xdg.h"

namespace plat {
namespace {

// Windows-1252 0x80-0x9F; 0 where the code page has no character.
const char16_t cp1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Appends one code point of at most 0xFFFF, which covers all that toutf8 passes in; 0x20AC comes
// out as E2 82 AC.
void pututf8(std::string& out, unsigned c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes strictly: overlong forms, surrogates and values above 0x10FFFF fail as well as broken
// sequences. Empty text passes.
bool isutf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        unsigned v = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; k++) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            v = (v << 6) | (d & 0x3F);
        }
        static const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the least two-byte value 0x80, so it is refused as overlong.
        if (v < least[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string toutf8(std::string_view s) {
    if (isutf8(s)) return std::string(s);
    std::string out;
    for (unsigned char c : s) {
        // From 0xA0 up the byte equals its code point; only 0x80 to 0x9F need the table, and its
        // zero entries are dropped.
        unsigned u = c >= 0x80 && c < 0xA0 ? cp1252[c - 0x80] : c;
        if (u) pututf8(out, u);
    }
    return out;
}

bool reserved(char c) {
    static const std::string_view chars = " \t\n\"'\\><~|&;$*?#()`";
    return chars.find(c) != std::string_view::npos;
}

// The extension is matched in any case: "C:\Menu\Game.LNK" gives "Game". ".lnk" alone, "." and
// ".." give "", so that no file is named after a folder reference.
std::string linkname(std::string_view linkfile) {
    size_t cut = linkfile.find_last_of("\\/");
    std::string name(cut == std::string_view::npos ? linkfile : linkfile.substr(cut + 1));
    if (name.size() >= 4) {
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".lnk") name.resize(name.size() - 4);
    }
    if (name == "." || name == "..") name.clear();
    return name;
}

}  // namespace

std::string deskstring(std::string_view text) {
    std::string in = toutf8(text), out;
    for (size_t i = 0; i < in.size(); i++) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default:
            // c is unsigned, so the bytes of multi-byte characters, 0x80 and up, pass here.
            if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> deskexec(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    std::string line;
    for (const std::string& arg : argv) {
        // Checked here because deskstring would convert such bytes as Windows-1252, and the entry
        // would then name a different path.
        if (arg.empty() || !isutf8(arg)) return std::nullopt;
        bool quote = false;
        for (char c : arg) quote = quote || reserved(c);
        std::string a;
        for (char c : arg) {
            if (c == '%') {
                a += "%%";
                continue;
            }
            // deskstring doubles this backslash afterwards: $ ends up as \\$ in the file, and a
            // backslash in the argument as four.
            if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) a += '\\';
            a += c;
        }
        if (!line.empty()) line += ' ';
        line += quote ? "\"" + a + "\"" : a;
    }
    return deskstring(line);
}

std::string shortcutfile(std::string_view linkfile) {
    std::string name = linkname(linkfile);
    if (name.empty()) return {};
    return desktopdir() + "/" + name + ".desktop";
}

bool makeshortcut(std::string_view target, std::string_view linkfile, std::string_view workdir,
                  std::string_view description) {
    std::string file = shortcutfile(linkfile);
    // An empty mapped target makes deskexec return nothing, which ends the call below before
    // anything is written.
    std::optional<std::string> exec = deskexec({mappath(target)});
    std::string folder = mappath(workdir);
    if (file.empty() || !exec) return false;
    std::error_code ec;
    std::filesystem::create_directories(desktopdir(), ec);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + deskstring(linkname(linkfile)) +
                       "\nExec=" + *exec + "\n";
    if (!folder.empty()) text += "Path=" + deskstring(folder) + "\n";
    if (!description.empty()) text += "Comment=" + deskstring(description) + "\n";
    replacefile out(file.c_str());
    // commit is reached only when the whole text went out; a short write returns false without it.
    if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() || !out.commit()) return false;
    // Desktops start only launchers that are executable.
    return chmod(mappath(file).c_str(), 0755) == 0;
}

}  // namespace plat
