/*
 * Keeps a list of page names in step with the book file by rewriting the file and reading it back
 * after each change. ispagename decides what counts as a page, and both the numbering and the
 * deletion of files rest on it. book_load fills the global pagelist, while book_append and
 * book_deletepage free the list they are given and return a new one, so the caller must replace
 * its pointer. Those two work in the current folder; book_load and book_newpagename push the
 * scrapbook folder themselves.
 */
#include "game/book.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/datafile.h"
#include "engine/dirstack.h"
#include "engine/listfile.h"
#include "engine/sound.h"
#include "engine/window.h"
#include "platform/paths.h"

char** pagelist = nullptr;
int pagecount = 0;

namespace {

constexpr int prefixlen = 3;
constexpr const char* pageext = ".jpg";

// Both strings must hold at least n characters. The casts matter because tolower is undefined for
// negative char values.
bool sameletters(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The book of the current folder; a missing file reads as an empty book.
char** readbook(const char* book, int* count) {
    *count = 0;
    // Opened only to see whether the file is there; readlistfile then opens it by name.
    FILE* f = fopendata(book, "rb");
    if (!f) return nullptr;
    std::fclose(f);
    return readlistfile(book, count);
}

bool numberused(char* const* list, int count, const char* prefix, int n) {
    for (int i = 0; i < count; i++)
        if (pagenumber(list[i], prefix) == n) return true;
    return false;
}

// 1 + the highest number; past the last number of the form, the first free one.
int nextnumber(char* const* list, int count, const char* prefix) {
    // Names of another kind give -1 and never raise the maximum, so an empty book starts at 1.
    // With ska00001.jpg and ska00004.jpg the next is 5; the gap is not filled.
    int highest = 0;
    for (int i = 0; i < count; i++) highest = std::max(highest, pagenumber(list[i], prefix));
    if (highest < maxpagenumber) return highest + 1;
    // Reached only when 99999 is taken; now the lowest gap is used.
    for (int n = 1; n <= maxpagenumber; n++)
        if (!numberused(list, count, prefix, n)) return n;
    // 100000 has six digits, so a name made from it is one character too long for ispagename.
    return maxpagenumber + 1;
}

// An item that reads back as itself: one token, neither quoted nor a comment.
bool plainitem(const char* item) {
    if (!item || !*item || *item == '\'' || *item == '#') return false;
    for (const char* c = item; *c; c++)
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') return false;
    return true;
}

// Writes the items that can be read back; the others are no pages anyway.
void writebook(const char* book, const std::vector<char*>& items) {
    // Holds borrowed pointers, so the caller must keep the strings alive until the file is
    // written.
    std::vector<char*> plain;
    for (char* item : items)
        if (plainitem(item)) plain.push_back(item);
    writelistfile(book, plain.data(), int(plain.size()));
}

void deletepagefile(const char* name) {
    // A name of any other form is left alone without a message, so an odd line in the book can't
    // delete some other file.
    if (!ispagename(name)) return;
    std::string host = plat::mappath(name);
    // A file that is already gone counts as deleted; other failures are reported.
    if (std::remove(host.c_str()) != 0 && errno != ENOENT) errorbox("err", "couldn't delete file '%s'", name);
}

}  // namespace

// The length is checked first, 3 + 5 + 4 = 12, so the loops stay inside the name. The ending is
// compared with case: ska00001.JPG is no page.
bool ispagename(const char* name) {
    if (!name || std::strlen(name) != prefixlen + pagedigits + std::strlen(pageext)) return false;
    for (int i = 0; i < prefixlen; i++)
        if (!std::isalpha(static_cast<unsigned char>(name[i]))) return false;
    for (int i = prefixlen; i < prefixlen + pagedigits; i++)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return std::strcmp(name + prefixlen + pagedigits, pageext) == 0;
}

// The form is checked before the letters are compared, so sameletters has its three characters.
// SKA00012.jpg with prefix ska gives 12.
int pagenumber(const char* name, const char* prefix) {
    if (!ispagename(name) || !prefix || std::strlen(prefix) != prefixlen || !sameletters(name, prefix, prefixlen))
        return -1;
    int n = 0;
    for (int i = prefixlen; i < prefixlen + pagedigits; i++) n = n * 10 + (name[i] - '0');
    return n;
}

bool book_folderready() {
    std::string folder = plat::mappath(std::string(getdataroot()) + bookfolder);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    // Makes one level only, so the data root itself must exist.
    return std::filesystem::create_directory(folder, ec) && !ec;
}

// Pointer and count are cleared together, so pagelist never refers to freed items.
void book_free() {
    freelist(pagelist, pagecount);
    pagelist = nullptr;
    pagecount = 0;
}

void book_load(const char* book) {
    book_free();
    dirstack_push(bookfolder);
    pagelist = readbook(book, &pagecount);
    dirstack_pop();
}

// book_append frees the list read here and returns another, which is freed in turn, as only the
// name is wanted. The global pagelist is not touched; a caller that shows it has to load the book
// again.
std::string book_newpagename(const char* book, const char* prefix) {
    dirstack_push(bookfolder);
    int count = 0;
    char** list = readbook(book, &count);
    char name[32];
    std::snprintf(name, sizeof name, "%.3s%05d.jpg", prefix, nextnumber(list, count, prefix));
    list = book_append(book, list, name, &count);
    freelist(list, count);
    dirstack_pop();
    return name;
}

char** book_append(const char* book, char** list, const char* name, int* count) {
    std::vector<char*> items(list, list + *count);
    // A writable copy, since the items are char pointers; it lives until the book is written.
    std::string added = name;
    items.push_back(added.data());
    writebook(book, items);
    freelist(list, *count);
    return readbook(book, count);
}

char** book_deletepage(const char* book, char** list, const char* name, int* count) {
    Sound_Play(deletesound);
    int at = -1;
    // Stops at the first match, so at most one entry is taken out.
    for (int i = 0; i < *count && at < 0; i++)
        if (std::strcmp(list[i], name) == 0) at = i;
    if (at < 0) errorbox("err", "can't delete scrapbook page '%s', not in scrapbook", name);
    deletepagefile(name);
    std::vector<char*> items;
    for (int i = 0; i < *count; i++)
        if (i != at) items.push_back(list[i]);
    writebook(book, items);
    // Freed only after the write, because items points at its strings; name may be one of them
    // too, and is not used after this.
    freelist(list, *count);
    return readbook(book, count);
}
