// The install folder as the uninstaller finds it: named by the registry's
// InstallPath, refused when it could be anything but the game's own folder,
// opened without following links, with the manifest of what the installs
// created there. Nothing that the manifest does not list is ever removed,
// and everything is removed relative to the opened folder.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/confined.h"

using components = std::vector<std::string>;

struct listedentry {
    bool folder = false;  // else a file
    components path;      // below the install folder
};

struct installedgame {
    std::string host;  // the folder, links resolved
    std::unique_ptr<plat::confinedfolder> dir;
    std::vector<listedentry> manifest;  // in the manifest's order
};

// The host folder an InstallPath value names: a host path or a Windows path
// (mapped by the drive letters), with either separator; absolute and normal,
// without a trailing separator. "" when it names none.
std::string installhost(const std::string& value);

// Opens the folder of that InstallPath value for the game of that identity
// and reads its manifest. "" when it opened; otherwise why the folder is not
// one to remove anything from.
std::string openinstalled(installedgame& g, const std::string& value, const std::string& company,
                          const std::string& product, const std::string& third);

// The entries of a manifest's text: "folder <path>" and "file <path>" lines
// whose path stays below the install folder; other lines are skipped.
std::vector<listedentry> readmanifest(const std::string& text);

// True when the manifest lists that file or folder (without regard to case).
bool listed(const installedgame& g, bool folder, const components& path);

// The regular files the manifest lists directly in folder are removed.
void deletefilesindir(installedgame& g, const components& folder);

// What the manifest lists that is still there, as Windows-form paths below
// the install folder, in the manifest's order.
std::vector<std::string> leftover(const installedgame& g);

// The lines of a script as fgets reads them into a 255-byte buffer (at most
// 254 characters a line, a longer line read in pieces), without their line
// feeds and the carriage returns before them; at most max lines.
std::vector<std::string> scriptlines(const std::string& text, size_t max);
// A line's first word (split at blanks only) and the rest of the line after
// it and its blank.
std::string firstword(const std::string& line, std::string& rest);
