// Writing below a folder without ever leaving it: a path below the folder
// is given as its components (already free of "." and ".."), walked one
// folder at a time without following a symbolic link, each component
// matched without regard to case as the path mapper does. Files arrive
// through a temporary file in their folder and a rename, so a planted link
// is replaced, never written through.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plat {

class confinedfolder {
public:
    // host: the folder itself, in host form (a link here is followed: the
    // folder is the caller's choice, unless followlink is false).
    explicit confinedfolder(const std::string& host, bool followlink = true);
    ~confinedfolder();
    confinedfolder(const confinedfolder&) = delete;
    confinedfolder& operator=(const confinedfolder&) = delete;
    explicit operator bool() const { return fd_ >= 0; }

    enum class made { created, existed, failed };
    // Creates the last component; the folders above it must exist.
    made makedir(const std::vector<std::string>& path);
    // Copies the host file source (a regular file) to path, overwriting a
    // file there. The copy keeps the source's permission bits (not set-id),
    // made readable and writable by its owner.
    bool copyin(const std::string& source, const std::vector<std::string>& path);
    // Writes bytes as the file at path (mode 0644).
    bool writefile(const std::vector<std::string>& path, const std::string& bytes);

    // What lies at path, the last component not followed: none when nothing
    // does or a folder on the way is missing, not a folder or a link.
    enum class kind { none, file, folder, link, other };
    kind what(const std::vector<std::string>& path) const;
    // The bytes of the regular file at path (never read through a link), at
    // most limit of them.
    std::optional<std::string> readfile(const std::vector<std::string>& path, size_t limit = size_t(1) << 24) const;
    // Removes the regular file at path (a link or anything else stays); true
    // when it was removed.
    bool removefile(const std::vector<std::string>& path);
    // Removes the folder at path when it is empty (never a link); true when
    // it was removed.
    bool removedir(const std::vector<std::string>& path);

private:
    int fd_ = -1;
    // The folder that holds the last component (its fd, to be closed by the
    // caller) and the name that component has there; -1 when a folder on
    // the way is missing, not a folder or a link.
    int parentof(const std::vector<std::string>& path, std::string& name) const;
    bool place(int dir, const std::string& name, int source, unsigned mode, const std::string* bytes);
};

}  // namespace plat
