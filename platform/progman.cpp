/*
 * Turns group and item commands into freedesktop menu files on disk, and reads those files back to
 * describe a group. The files hold the groups and their items; the desktop server itself remembers
 * just the id of the active group, which creating or showing a group sets and which the item
 * commands need. Adding an item writes its launcher and then lists it in the group's menu file,
 * which is written anew as a whole. Callers reach a server through current(), which gives the
 * desktop one unless set_server has put another in its place.
 */
#include "platform/progman.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cmdline.h"
#include "platform/desktopentry.h"
#include "platform/paths.h"
#include "platform/xdg.h"

namespace plat::progman {
namespace {

server* chosen = nullptr;

// Makes part of a file name from a display name: ASCII letters and digits go to lower case, a run
// of anything else becomes one dash, and dashes at the ends are dropped. "Foo & Bar 2!" gives
// "foo-bar-2". A name without such a letter or digit gives the text passed as empty. Names that
// reduce to the same text share one file.
std::string slug(const std::string& name, const char* empty) {
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) && c < 0x80)
            out += static_cast<char>(std::tolower(c));
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? empty : out;
}

std::string directorypath(const std::string& id) { return datahome() + "/desktop-directories/" + id + ".directory"; }
std::string menupath(const std::string& id) { return confighome() + "/menus/applications-merged/" + id + ".menu"; }
std::string itemname(const std::string& id, const std::string& item) { return id + "-" + slug(item, "item") + ".desktop"; }
std::string itempath(const std::string& name) { return datahome() + "/applications/" + name; }

bool exists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// A failed create_directories is not reported by itself; it shows when the file cannot be opened.
// The && chain leaves commit uncalled after a short write.
bool writetext(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    replacefile out(path.c_str());
    return out && std::fwrite(text.data(), 1, text.size(), out.get()) == text.size() && out.commit();
}

// The launcher files a group's menu file includes, in order.
std::vector<std::string> menuitems(const std::string& id) {
    // A menu file that cannot be read gives empty text and so an empty list.
    std::ifstream f(menupath(id));
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    std::vector<std::string> items;
    const std::string open = "<Filename>", close = "</Filename>";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        size_t end = text.find(close, at);
        // A tag that is not closed ends the list; the items before it are kept.
        if (end == std::string::npos) break;
        items.push_back(text.substr(at, end - at));
    }
    return items;
}

// Ids and launcher names hold only letters, digits, "-" and ".": no XML
// escaping is needed.
bool writemenu(const std::string& id, const std::vector<std::string>& items) {
    std::string text =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + id + "</Name>\n    <Directory>" + id +
        ".directory</Directory>\n    <Include>\n";
    for (const std::string& item : items) text += "      <Filename>" + item + "</Filename>\n";
    text += "    </Include>\n  </Menu>\n</Menu>\n";
    return writetext(menupath(id), text);
}

reply creategroup(const std::string& group, std::string& active) {
    std::string id = desktopmenu::groupid(group);
    std::string entry = "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + deskstring(group) + "\n";
    if (!writetext(directorypath(id), entry)) return reply::refused;
    // A menu file already there is kept, so creating a group again does not lose its items; just
    // the directory entry with the display name is rewritten.
    if (!exists(menupath(id)) && !writemenu(id, {})) return reply::refused;
    active = id;
    return reply::ack;
}

reply additem(const command& c, const std::string& active) {
    if (active.empty() || !exists(menupath(active))) return reply::refused;
    std::vector<std::string> argv = splitcommandline(c.cmdline);
    if (argv.empty()) return reply::refused;
    // Only the program goes through mappath; the arguments stay as they were split.
    argv[0] = mappath(argv[0]);
    std::optional<std::string> exec = deskexec(argv);
    if (!exec) return reply::refused;
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + deskstring(c.item) + "\nExec=" + *exec + "\n";
    std::string folder = c.folder.empty() ? std::string() : mappath(c.folder);
    if (!folder.empty()) entry += "Path=" + deskstring(folder) + "\n";
    std::string name = itemname(active, c.item);
    // The launcher is written before the menu names it, so a failure here leaves the menu as it
    // was.
    if (!writetext(itempath(name), entry)) return reply::refused;
    std::vector<std::string> items = menuitems(active);
    // An item already listed keeps its place; its launcher has just been overwritten, so the menu
    // needs no change.
    for (const std::string& i : items)
        if (i == name) return reply::ack;
    items.push_back(name);
    return writemenu(active, items) ? reply::ack : reply::refused;
}

reply deleteitem(const command& c, const std::string& active) {
    if (active.empty() || !exists(menupath(active))) return reply::refused;
    std::string name = itemname(active, c.item);
    std::vector<std::string> items = menuitems(active);
    // Drops the name wherever it stands; a launcher that the menu does not list can still be
    // deleted.
    std::erase(items, name);
    if (!exists(itempath(name))) return reply::refused;
    std::remove(itempath(name).c_str());
    return writemenu(active, items) ? reply::ack : reply::refused;
}

reply deletegroup(const std::string& group, std::string& active) {
    std::string id = desktopmenu::groupid(group);
    if (!exists(menupath(id))) return reply::refused;
    // The menu file is the list of the group's launchers, so it has to be read before it is
    // removed.
    for (const std::string& item : menuitems(id)) std::remove(itempath(item).c_str());
    std::remove(menupath(id).c_str());
    std::remove(directorypath(id).c_str());
    // Without this, the id of a deleted group would stay active; an empty id makes the item
    // commands refuse until a group is created or shown.
    if (active == id) active.clear();
    return reply::ack;
}

}  // namespace

std::string desktopmenu::groupid(const std::string& group) { return "dorn-" + slug(group, "group"); }
std::string desktopmenu::directoryfile(const std::string& group) { return directorypath(groupid(group)); }
std::string desktopmenu::menufile(const std::string& group) { return menupath(groupid(group)); }
std::string desktopmenu::itemfile(const std::string& group, const std::string& item) {
    return itempath(itemname(groupid(group), item));
}

// There is no conversation to open: each command works on the files directly.
bool desktopmenu::connect() { return true; }

reply desktopmenu::execute(const command& c) {
    switch (c.what) {
    case verb::creategroup: return creategroup(c.group, active);
    case verb::showgroup:
        // A refused show leaves the earlier active group in place.
        if (!exists(menufile(c.group))) return reply::refused;
        active = groupid(c.group);
        return reply::ack;
    case verb::additem: return additem(c, active);
    // A replace only takes the old item away. The additem that follows puts the new one at the end
    // of the list, not in the old place.
    case verb::replaceitem:
    case verb::deleteitem: return deleteitem(c, active);
    case verb::deletegroup: return deletegroup(c.group, active);
    }
    return reply::refused;
}

// Works on the named group and leaves the active one alone. Two items in "Tools" give
// "dorn-tools,dorn-tools.menu,2" and then their two launcher names, a line each.
reply desktopmenu::request(const std::string& group, std::string& data) {
    std::string id = groupid(group);
    data.clear();
    if (!exists(menupath(id))) return reply::refused;
    std::vector<std::string> items = menuitems(id);
    data = id + "," + id + ".menu," + std::to_string(items.size()) + "\n";
    for (const std::string& item : items) data += item + "\n";
    return reply::ack;
}

bool scripted::connect() {
    connects++;
    return reachable;
}

reply scripted::execute(const command& c) {
    received.push_back(c);
    if (replies.empty()) return reply::ack;
    reply r = replies.front();
    replies.pop_front();
    return r;
}

reply scripted::request(const std::string& group, std::string& data) {
    data.clear();
    if (!requestreplies.empty()) {
        reply r = requestreplies.front();
        requestreplies.pop_front();
        // A scripted ack is used up and the lookup goes on, so it can still end in refused for an
        // unknown group.
        if (r != reply::ack) return r;
    }
    auto it = groups.find(group);
    if (it == groups.end()) return reply::refused;
    data = it->second;
    return reply::ack;
}

// The pointer is kept, not owned: the server must live until another one is set.
void set_server(server* s) { chosen = s; }

// The desktop menu is made at the first call and kept, so its active group lasts from one call to
// the next, even while another server is set.
server& current() {
    static desktopmenu menu;
    return chosen ? *chosen : menu;
}

}  // namespace plat::progman
