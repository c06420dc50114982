// The scrapbook viewer (state 4, folder vscrapbook): the book open on a
// spread of two pages, the right-hand leaf turning over to the next spread
// or back, and for each page of the spread Print, Email (a copy in the
// install folder's data\export), Delete and Magnify.
#pragma once
#include <cstdint>

struct tree;

constexpr int viewerstate = 4;

// The scene's trees.
constexpr const char* viewercamera = "bcamera";
constexpr const char* leafobject = "scpbkp1.lwo";    // front "scpbk page1", back "scpbk page2"
constexpr const char* leftobject = "scpbkp2.lwo";    // "scpbk page4"
constexpr const char* underobject = "scpbkp3.lwo";   // "scpbk page5", under the leaf

// The spread's left page (0, 2, 4, ...).
extern int curpage;
// The page turn: frames left (0 none) and direction.
constexpr int turnforward = 0, turnback = 1;
extern int turncounter, turndirection;
// Turn lengths by speed class.
extern const int leafturnframes[4];
// The camera's heading offset while a photo is magnified.
constexpr float magnifyheading = 180.0f;

void vscrapbook_init();
void vscrapbook_run();
void vscrapbook_exit();
// Puts pages first .. first + 3 on the left page, the leaf's two sides and
// the page under the leaf.
void scrapbook_drawpages(int first);
// After a snapshot in the viewer: the book again, the spread redrawn.
void scrapbook_reload();

void vscrapbook_pageback(int mousebuttons, tree* t);
void vscrapbook_pageforward(int mousebuttons, tree* t);
void scrapbook_printleft(int mousebuttons, tree* t);
void scrapbook_printright(int mousebuttons, tree* t);
void scrapbook_emailleft(int mousebuttons, tree* t);
void scrapbook_emailright(int mousebuttons, tree* t);
void scrapbook_deleteleft(int mousebuttons, tree* t);
void scrapbook_deleteright(int mousebuttons, tree* t);
void scrapbook_magnifyleft(int mousebuttons, tree* t);
void scrapbook_magnifyright(int mousebuttons, tree* t);

// Copies a page file of the current folder into <InstallPath>\data\export
// as export<index>.jpg, or the next free number; a box says where it went,
// or that it failed. Nothing without an install folder.
void scrapbook_exportpage(const char* page, int index);

// Every 3-byte pixel set to the three bytes.
void rgb24fill(uint8_t* pixels, int width, int height, uint8_t b0, uint8_t b1, uint8_t b2);
// A 24-bit picture copied into a larger one at (x, y), clipped to it.
void rgb24blit(int x, int y, int width, int height, int dstwidth, int dstheight, const uint8_t* src, uint8_t* dst);
