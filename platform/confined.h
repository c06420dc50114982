// Writing below a folder without ever leaving it: a path below the folder
// is given as its components (already free of "." and ".."), walked one
// folder at a time without following a symbolic link, each component
// matched without regard to case as the path mapper does. Files arrive
// through a temporary file in their folder and a rename, so a planted link
// is replaced, never written through.
#pragma once
#include <string>
#include <vector>

namespace plat {

class confinedfolder {
public:
    // host: the folder itself, in host form (a link here is followed: the
    // folder is the caller's choice).
    explicit confinedfolder(const std::string& host);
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

private:
    int fd_ = -1;
    // The folder that holds the last component (its fd, to be closed by the
    // caller) and the name that component has there; -1 when a folder on
    // the way is missing, not a folder or a link.
    int parentof(const std::vector<std::string>& path, std::string& name) const;
    bool place(int dir, const std::string& name, int source, unsigned mode, const std::string* bytes);
};

}  // namespace plat
