// The scrapbook's book: book1.scr in folder scrapbook of the data root, a
// list file of page file names, one a line, rewritten whole whenever a page
// is added or deleted. A page is a JPEG of the same folder named by its
// kind's prefix, five digits and ".jpg" ("ska00001.jpg").
#pragma once
#include <string>

constexpr const char* bookfolder = "scrapbook";
constexpr const char* bookfile = "book1.scr";
constexpr int pagedigits = 5;
constexpr int maxpagenumber = 99999;
constexpr int deletesound = 20;

// The book's pages in memory and their count.
extern char** pagelist;
extern int pagecount;

// A name of the game's own form: three letters, five digits, ".jpg". Only
// such names are ever opened, written or deleted as files.
bool ispagename(const char* name);
// The number of a page name with the prefix (compared without case); -1
// when the name is not of the form or has another prefix.
int pagenumber(const char* name, const char* prefix);

// Makes the book's folder below the data root when it is missing; false
// when it cannot be made.
bool book_folderready();
// Reads the book into pagelist (the old list freed). A missing or empty
// book is an empty one.
void book_load(const char* book);
void book_free();
// Names the next page of a kind (1 + the highest number of its prefix in the
// book) and adds it to the book.
std::string book_newpagename(const char* book, const char* prefix);
// In the current folder: writes the list with the name added as the book,
// frees the list and returns the book read again, its count through count.
// Items that would not read back as themselves (blanks, a leading quote or
// "#") are left out of the file.
char** book_append(const char* book, char** list, const char* name, int* count);
// In the current folder: deletes the page's file and writes the book
// without the page; the list is freed and the book read again.
char** book_deletepage(const char* book, char** list, const char* name, int* count);
