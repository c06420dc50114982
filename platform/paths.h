// The path mapper: every file the programs open goes through here. Paths
// come in Windows form ("sound\sound.tag", "E:\data\x.wav"): back slashes
// become forward slashes, a drive letter maps to the folder configured for
// it, and a component missing under its exact name is matched without
// regard to case. Read in text mode ("r", "rt"), a line's CR before its LF
// is dropped.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// Maps drive letter to a host folder ("" removes the mapping). The initial
// mappings come from DORN_DRIVES, e.g. "C=/home/me/dorn-c;E=/media/disc".
void setdrive(char letter, const std::string& folder);
void cleardrives();

// The host path for a Windows-form path; "" when its drive is not mapped.
std::string mappath(std::string_view path);
// The Windows-form path of a host path below a drive's folder ("C:\A\B"),
// by the drive of the longest folder that holds it; "" when none does.
std::string windowspath(std::string_view host);

// fopen through the mapper. A 't' in the mode is dropped; a read-only mode
// without 'b' reads text with CR LF turned into LF.
FILE* openfile(const char* path, const char* mode);

// An open file that closes itself.
struct fileclose {
    void operator()(FILE* f) const { std::fclose(f); }
};
using fileptr = std::unique_ptr<FILE, fileclose>;

bool changedir(const char* path);
// The process's current folder (host form, no trailing slash except "/").
std::string currentdir();

// Replaces a file safely: writes go to a temporary file beside it, and
// commit() renames it over the target. Without commit() the temporary file
// is removed and the target stays as it was.
class replacefile {
public:
    explicit replacefile(const char* path);
    ~replacefile();
    replacefile(const replacefile&) = delete;
    replacefile& operator=(const replacefile&) = delete;
    FILE* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }
    bool commit();

private:
    std::string target_, temp_;
    FILE* f_ = nullptr;
};

}  // namespace plat
