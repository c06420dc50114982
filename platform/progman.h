// The stand-in for Program Manager: the commands the disc tools send it
// (create, show and delete a group; add, replace and delete an item of the
// active group) and its answer to a group request. The real server keeps
// the groups as freedesktop menu entries: per group a directory entry
// (<datahome>/desktop-directories/<id>.directory) and a menu file
// (<confighome>/menus/applications-merged/<id>.menu) that includes the
// group's items, one launcher each (<datahome>/applications/<id>-<item>.desktop).
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace plat::progman {

enum class verb { creategroup, showgroup, additem, replaceitem, deleteitem, deletegroup };

struct command {
    verb what;
    std::string group;    // creategroup, showgroup, deletegroup
    std::string item;     // additem, replaceitem, deleteitem
    std::string cmdline;  // additem: a Windows command line
    std::string folder;   // additem: the item's folder (Windows form)
    int show = 0;         // creategroup, showgroup
};

enum class reply {
    ack,      // done
    busy,     // ask again
    refused,  // not done (no such group or item, cannot be written)
    lost,     // the conversation has ended
};

struct server {
    virtual ~server() = default;
    virtual bool connect() = 0;
    virtual reply execute(const command& c) = 0;
    // A group's description: a first line "<id>,<file>,<item count>" and a
    // line per item (its launcher file); refused when there is no such group.
    virtual reply request(const std::string& group, std::string& data) = 0;
};

// The freedesktop menu.
struct desktopmenu final : server {
    bool connect() override;
    reply execute(const command& c) override;
    reply request(const std::string& group, std::string& data) override;

    // The names of a group's and an item's files (ids are the names in
    // lower case, runs of other characters than letters and digits as "-").
    static std::string groupid(const std::string& group);
    static std::string directoryfile(const std::string& group);
    static std::string menufile(const std::string& group);
    static std::string itemfile(const std::string& group, const std::string& item);

private:
    std::string active;  // the active group's id
};

// For tests: records what it is sent and answers from a script.
struct scripted final : server {
    bool reachable = true;
    std::vector<command> received;
    std::deque<reply> replies;                 // execute: then ack
    std::map<std::string, std::string> groups;  // request: the data by group name; else refused
    std::deque<reply> requestreplies;           // request: given before the data; then ack
    int connects = 0;
    bool connect() override;
    reply execute(const command& c) override;
    reply request(const std::string& group, std::string& data) override;
};

// nullptr restores the desktop menu.
void set_server(server* s);
server& current();

}  // namespace plat::progman
