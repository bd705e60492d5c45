// libarchive's functions, loaded only when a file is to be read through it.
#include "volume/formats/libarchive_calls.h"

#include <dlfcn.h>

#include <optional>

namespace magazin {

namespace {

// The run-time name of the library whose header we are built with (ARCHIVE_VERSION_NUMBER
// 3xxxyyy: the ABI has been libarchive.so.13 throughout version 3).
constexpr const char* LibraryName = "libarchive.so.13";
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000);

std::optional<Libarchive> Load() {
  void* library = ::dlopen(LibraryName, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  Libarchive calls;
  bool complete = true;
#define MAGAZIN_LIBARCHIVE_LOOKUP(name)                                                 \
  calls.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));            \
  complete = complete && calls.name != nullptr;
  MAGAZIN_LIBARCHIVE_CALLS(MAGAZIN_LIBARCHIVE_LOOKUP)
#undef MAGAZIN_LIBARCHIVE_LOOKUP
  // The library stays loaded for the rest of the run: trees read through it may be opened again.
  if (!complete) return std::nullopt;
  return calls;
}

}  // namespace

const Libarchive* LoadLibarchive() {
  static const std::optional<Libarchive> calls = Load();
  return calls ? &*calls : nullptr;
}

}  // namespace magazin
