/*
 * Splits a command line in one pass from left to right: the program name by a rule of its own,
 * then the other arguments with quotes and backslashes interpreted.
 */
#include "platform/cmdline.h"

namespace plat {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitcommandline(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0, n = line.size();
    while (i < n && blank(line[i])) i++;
    if (i == n) return args;
    // Backslashes are ordinary characters in the program name, so a quote after one still ends it.
    // An unclosed quote takes the rest of the line.
    std::string program;
    if (line[i] == '"') {
        size_t end = line.find('"', i + 1);
        if (end == std::string_view::npos) end = n;
        program = line.substr(i + 1, end - i - 1);
        i = end < n ? end + 1 : n;
    } else {
        while (i < n && !blank(line[i])) program += line[i++];
    }
    args.push_back(program);
    for (;;) {
        while (i < n && blank(line[i])) i++;
        if (i == n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            char c = line[i];
            if (c == '\\') {
                size_t run = 0;
                while (i < n && line[i] == '\\') run++, i++;
                // Three backslashes and a quote add one backslash and a literal quote. With two,
                // one backslash is added and the quote stays unread, so the next turn of the loop
                // treats it as grouping.
                if (i < n && line[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2) {
                        arg += '"';
                        i++;
                    }
                } else {
                    arg.append(run, '\\');
                }
            } else if (c == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    i++;
                }
            } else {
                arg += c;
                i++;
            }
        }
        // Pushed even when empty, so a bare pair of quotes gives an empty argument.
        args.push_back(arg);
    }
    return args;
}

}  // namespace plat
