/*
 * Loads and saves lists of strings, and reads whole files into memory. readlistfile collects
 * tokens in a vector, then copies the pointers to an allocated array that the caller hands to
 * freelist with its count. Failures go through errorbox, which does not return, so what is held is
 * released before it where needed.
 */
#include "engine/listfile.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile.h"
#include "engine/memory.h"
#include "engine/tokens.h"
#include "engine/window.h"
#include "platform/paths.h"

namespace {

void freeitems(std::vector<char*>& items) {
    for (char* s : items) memfree(s);
    items.clear();
}

[[noreturn]] void listfail(std::vector<char*>& items, const char* text, const char* name) {
    freeitems(items);
    tok_close();
    errorbox("err", text, name);
}

// The rest of a quoted item whose first token (without its quote) is item.
std::string readquoted(std::vector<char*>& items, const char* name, const char* first) {
    // Tokens are joined by one space each: 'big, red and box' become "big red box". The length is
    // tested before each further token, so an unclosed quote cannot swallow a long file.
    std::string item = first;
    for (;;) {
        if (item.size() > static_cast<size_t>(maxquoteditem)) listfail(items, "quoted item too long in %s", name);
        char* t = tok_next();
        if (!t) listfail(items, "quote not closed in %s", name);
        size_t len = std::strlen(t);
        bool closes = t[len - 1] == '\'';
        item += ' ';
        item.append(t, closes ? len - 1 : len);
        if (closes) break;
    }
    if (item.size() > static_cast<size_t>(maxquoteditem)) listfail(items, "quoted item too long in %s", name);
    return item;
}

}  // namespace

char* dupstring(const char* s) {
    if (!s) return nullptr;
    size_t len = std::strlen(s);
    char* p = static_cast<char*>(memalloc(static_cast<int>(len + 1)));
    std::memcpy(p, s, len + 1);
    return p;
}

char** readlistfile(const char* name, int* count) {
    tok_open(name);
    std::vector<char*> items;
    char* t;
    // The count is tested first, so no token is taken once the list is full.
    while (items.size() < static_cast<size_t>(maxlistitems) && (t = tok_next())) {
        if (t[0] == '\'') {
            std::string item = readquoted(items, name, t + 1);
            items.push_back(dupstring(item.c_str()));
        } else if (t[0] == '#') {
            // A token starting with # makes the rest of its line a comment.
            tok_nextline();
        } else {
            items.push_back(dupstring(t));
        }
    }
    tok_close();
    *count = static_cast<int>(items.size());
    if (items.empty()) return nullptr;
    // One extra pointer holds the closing null: three items take four slots. An empty list gives
    // null instead of an array.
    char** list = static_cast<char**>(memalloc(static_cast<int>((items.size() + 1) * sizeof(char*))));
    std::memcpy(list, items.data(), items.size() * sizeof(char*));
    list[items.size()] = nullptr;
    return list;
}

void writelistfile(const char* name, char* const* list, int count) {
    plat::replacefile out(name);
    if (!out) return;
    for (int i = 0; i < count; i++) std::fprintf(out.get(), "%s\n", list[i]);
    out.commit();
}

// Strings and array are freed separately, so each entry must have its own memalloc block, as
// dupstring gives.
void freelist(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; i++) memfree(list[i]);
    memfree(list);
}

unsigned char* readwholefile(const char* name, int* size) {
    FILE* f = fopendata(name, "rb");
    if (!f) errorbox("err", "Error opening script file '%s'", name);
    std::vector<unsigned char> data;
    unsigned char buf[65536];
    size_t n;
    // Reading stops at the first block that passes INT_MAX, and the test below then rejects the
    // file, since the length has to fit an int.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() <= static_cast<size_t>(INT_MAX))
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    if (data.size() > static_cast<size_t>(INT_MAX)) errorbox("err", "Error opening script file '%s'", name);
    int len = static_cast<int>(data.size());
    auto* p = static_cast<unsigned char*>(memalloc(len));
    if (len) std::memcpy(p, data.data(), data.size());
    if (size) *size = len;
    return p;
}
