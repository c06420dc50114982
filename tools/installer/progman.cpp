/*
 * Sends group and item commands to the program manager behind pm::current() and keeps their text
 * in a log. InitProgMan has to connect first; until then pm_execute returns 0 and requestgroup an
 * empty string. Both repeat a call while the reply is busy, and hand a lost connection to
 * pm_ddecallback, which tries to connect again. pm_additem relies on the list that pm_grouplist
 * fetched before it.
 */
#include "tools/installer/progman.h"

#include <cstdlib>

#include "tools/installer/toolbox.h"

namespace pm = plat::progman;

namespace {

bool connected = false;
std::string grouplist;
std::vector<std::string> sent;

void boxnotice(const char* caption, const char* text) { msgbox(caption, "%s", text); }

void pump() {
    if (pm_pump) pm_pump();
}

pm::command groupcommand(pm::verb what, const std::string& group, int show = 0) {
    pm::command c{what};
    c.group = group;
    c.show = show;
    return c;
}

pm::command itemcommand(pm::verb what, const std::string& item) {
    pm::command c{what};
    c.item = item;
    return c;
}

// The group's reply, asked again while busy; "" when there is none.
std::string requestgroup(const std::string& group) {
    if (!connected) return {};
    std::string data;
    pm::reply r;
    do {
        r = pm::current().request(group, data);
        // pm_pump gets a turn after every try, so the caller can go on working during a long wait.
        pump();
    } while (r == pm::reply::busy);
    if (r == pm::reply::lost) pm_ddecallback(pm_disconnected);
    return r == pm::reply::ack ? data : std::string();
}

}  // namespace

void (*pm_pump)() = nullptr;
void (*pm_notice)(const char* caption, const char* text) = boxnotice;

int InitProgMan() {
    connected = pm::current().connect();
    return connected ? 1 : 0;
}

int pm_execute(const std::string& text, const pm::command& c) {
    if (!connected) return 0;
    // Logged once, before the reply is known, however often the command is repeated; without a
    // connection nothing is logged.
    sent.push_back(text);
    pm::reply r;
    do {
        r = pm::current().execute(c);
        pump();
    } while (r == pm::reply::busy);
    // The new connection serves later commands; this one is not sent again and returns 0.
    if (r == pm::reply::lost) pm_ddecallback(pm_disconnected);
    return r == pm::reply::ack ? 1 : 0;
}

int pm_creategroup(const std::string& group) {
    return pm_execute("[CreateGroup(\"" + group + "\",1)]", groupcommand(pm::verb::creategroup, group, 1));
}

void pm_showgroup(const std::string& group) {
    pm_execute("[ShowGroup(\"" + group + "\",2)]", groupcommand(pm::verb::showgroup, group, 2));
}

int pm_additem(const std::string& item, const std::string& cmdline, const std::string& folder) {
    // An item the fetched list already names is replaced first, and if that fails nothing is
    // added.
    if (!item.empty() && grouplist.find(item) != std::string::npos &&
        !pm_execute("[ReplaceItem(" + item + ")]", itemcommand(pm::verb::replaceitem, item)))
        return 0;
    pm::command c = itemcommand(pm::verb::additem, item);
    c.cmdline = cmdline;
    c.folder = folder;
    // The text goes only to the log; the manager acts on the fields of c.
    return pm_execute("[AddItem(" + cmdline + "," + item + ",,,,," + folder + ")]", c);
}

void pm_deleteitem(const std::string& item) {
    pm_execute("[DeleteItem(\"" + item + "\")]", itemcommand(pm::verb::deleteitem, item));
}

int pm_groupcount(const std::string& group) {
    std::string data = requestgroup(group);
    // -55 means no count: there was no reply, or its first line has fewer than two commas.
    if (data.empty()) return -55;
    std::string first = data.substr(0, data.find('\n'));
    size_t a = first.find(',');
    size_t b = a == std::string::npos ? a : first.find(',', a + 1);
    if (b == std::string::npos) return -55;
    // The count is the third field, so "Games,path,3" gives 3.
    return std::atoi(first.c_str() + b + 1);
}

int pm_deletegroup(const std::string& group) {
    // Only a group reported as empty is deleted. Any other count, -55 included, returns 1 and
    // leaves it alone.
    if (pm_groupcount(group) != 0) return 1;
    return pm_execute("[DeleteGroup(\"" + group + "\")]", groupcommand(pm::verb::deletegroup, group));
}

int pm_nukegroup(const std::string& group) {
    if (!InitProgMan()) return 0;
    pm_showgroup(group);
    pm_deletegroup(group);
    // Tells only that there was a connection, not whether the group was deleted.
    return 1;
}

int pm_grouplist(const std::string& group) {
    // Without a reply the list becomes empty, and pm_additem then adds without replacing.
    grouplist = requestgroup(group).substr(0, 1023);
    return 1;
}

int pm_close() {
    connected = false;
    return 1;
}

int pm_ddecallback(int type) {
    if (type == pm_disconnected) {
        // A single try; if it fails, connected stays false and later commands return 0 until
        // InitProgMan succeeds.
        connected = pm::current().connect();
        if (!connected) pm_notice("Yo", "Reconnect didn't work, man");
    } else if (type == pm_error) {
        pm_notice("Sorry", "xtyp_error");
    }
    return 0;
}

// A reference to the live log, so it changes with later commands and with pm_clearlog.
const std::vector<std::string>& pm_log() { return sent; }
void pm_clearlog() { sent.clear(); }
