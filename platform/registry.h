// The registry store shared by the game and the disc tools: one file of our
// own (DORN_REGISTRY, else $XDG_CONFIG_HOME/dorn/registry, else
// ~/.config/dorn/registry). Keys are named by their whole path, root key
// first ("HKEY_LOCAL_MACHINE\SOFTWARE\a\b\c"); names of keys and values are
// opaque strings matched without regard to case. Values are strings or
// DWORDs. Every change rewrites the file atomically under a lock, so several
// programs may use it at once.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::registry {

// The file in use.
std::string storepath();

// Creates the key and each key above it (split at "\"); true when the key
// exists afterwards.
bool createkey(std::string_view key);
// True when the key exists (the "open" of the callers).
bool openkey(std::string_view key);
// Removes the key with its values and every key below it; true when it existed.
bool deletekey(std::string_view key);

// Values of an existing key. The setters fail when the key does not exist.
std::optional<std::string> querystring(std::string_view key, std::string_view name);
std::optional<uint32_t> querydword(std::string_view key, std::string_view name);
bool setstring(std::string_view key, std::string_view name, std::string_view value);
bool setdword(std::string_view key, std::string_view name, uint32_t value);
bool deletevalue(std::string_view key, std::string_view name);

}  // namespace plat::registry
