/*
 * Lets programs of one user find each other's windows by name, with abstract UNIX sockets as the
 * shared registry. announcewindow listens on a socket per name and keeps it in listeners;
 * findwindow and sendwindowmessage compute the same address and connect to it;
 * receivewindowmessages empties the queues and posts what passes its checks. Sender and receiver
 * must agree on address() and on the layout of record, or they miss each other.
 */
#include "platform/windowname.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/instance.h"
#include "platform/window.h"

namespace plat {
namespace {

// Travels as raw bytes between processes. pad fills the gap before the 64-bit fields, so the 24
// bytes hold no unset padding.
struct record {
    uint32_t msg;
    uint32_t pad;
    uint64_t wparam;
    int64_t lparam;
};

std::vector<int> listeners;

bool crosses(unsigned msg) { return msg == wm_destroy || msg == wm_close; }

// The socket's abstract name: the user, the lock folder and the window
// name (without regard to case), hashed to fit.
sockaddr_un address(const std::string& name, socklen_t& len) {
    std::string key = std::to_string(getuid()) + "\n" + lockdir() + "\n";
    for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    char text[64];
    int n = std::snprintf(text, sizeof text, "dorn-window-%016llx", static_cast<unsigned long long>(h));
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, text, static_cast<size_t>(n));
    // Byte 0 of sun_path stays zero, which marks an abstract name. Such names are compared over
    // their full length, so the 28 characters of text are counted but not the zeros behind them.
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
    return a;
}

// A connection to the window of that name, or -1. Without waiting, a
// listener whose queue is full counts as found.
int connectto(const std::string& name, bool wait) {
    socklen_t len = 0;
    sockaddr_un a = address(name, len);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 || (!wait && errno == EAGAIN)) return fd;
    close(fd);
    return -1;
}

bool samepeer(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

}  // namespace

void announcewindow(const std::vector<std::string>& names) {
    // Frees the names held so far, which bind would otherwise find in use.
    withdrawwindow();
    for (const std::string& name : names) {
        if (name.empty()) continue;
        socklen_t len = 0;
        sockaddr_un a = address(name, len);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 16) != 0) {
            close(fd);
            continue;
        }
        listeners.push_back(fd);
    }
}

void withdrawwindow() {
    for (int fd : listeners) close(fd);
    listeners.clear();
}

bool findwindow(const std::string& name) {
    int fd = connectto(name, false);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool sendwindowmessage(const std::string& name, unsigned msg, uintptr_t wparam, intptr_t lparam) {
    if (!crosses(msg)) return false;
    int fd = connectto(name, true);
    if (fd < 0) return false;
    record r{msg, 0, wparam, lparam};
    // A peer that has gone gives an error here instead of SIGPIPE.
    ssize_t n = send(fd, &r, sizeof r, MSG_NOSIGNAL);
    close(fd);
    return n == static_cast<ssize_t>(sizeof r);
}

void receivewindowmessages(void* window) {
    for (int l : listeners) {
        while (true) {
            // The listener does not block, so an empty queue ends the loop; the accepted socket
            // does block, hence the timeout of 0.2 seconds.
            int fd = accept4(l, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) break;
            timeval wait{0, 200000};  // a peer that connects and sends nothing
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            record r{};
            // A findwindow probe closes without sending, so recv gives 0 bytes and nothing is
            // posted.
            ssize_t n = samepeer(fd) ? recv(fd, &r, sizeof r, MSG_WAITALL) : -1;
            close(fd);
            if (n == static_cast<ssize_t>(sizeof r) && crosses(r.msg) && window)
                postmessage(window, r.msg, static_cast<uintptr_t>(r.wparam), static_cast<intptr_t>(r.lparam));
        }
    }
}

}  // namespace plat
