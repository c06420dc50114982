// The inspection tool's command table. A command file registers itself:
//
//   static const bool registered = registercommand({"name", "ARGS", "what it does", run});
//
// run gets the arguments after the command name and returns the exit status.
// A fatal box of the game (fatal_error) ends the tool with status 1 and the
// box's text on stderr.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct inspectcommand {
    const char* name;
    const char* usage;
    const char* help;
    int (*run)(const std::vector<std::string>& args);
};

bool registercommand(const inspectcommand& command);

// Shared helpers.
// Prints "inspect: " and the text to stderr; returns 1.
int inspectfail(const std::string& text);
// Writes an 8-bit RGB PNG; rgb holds width x height x 3 bytes R, G, B.
bool writepng(const std::string& path, const uint8_t* rgb, int width, int height);
// Splits a path into its folder ("." when none) and its file name.
void splitpath(const std::string& path, std::string& folder, std::string& name);
