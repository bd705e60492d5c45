// libarchive's functions, loaded only when a file is to be read through it: a run on a directory,
// or on an ARJ archive or a disk image, never loads the library and the dozen it brings with it.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace magazin {

#define MAGAZIN_LIBARCHIVE_CALLS(X)                                                                     \
  X(archive_entry_filetype)                                                                             \
  X(archive_entry_hardlink)                                                                             \
  X(archive_entry_is_data_encrypted)                                                                    \
  X(archive_entry_is_encrypted)                                                                         \
  X(archive_entry_pathname)                                                                             \
  X(archive_entry_pathname_utf8)                                                                        \
  X(archive_entry_pathname_w)                                                                           \
  X(archive_entry_size)                                                                                 \
  X(archive_entry_size_is_set)                                                                          \
  X(archive_error_string)                                                                               \
  X(archive_filter_bytes)                                                                               \
  X(archive_filter_code)                                                                                \
  X(archive_format)                                                                                     \
  X(archive_read_data)                                                                                  \
  X(archive_read_free)                                                                                  \
  X(archive_read_has_encrypted_entries)                                                                 \
  X(archive_read_new)                                                                                   \
  X(archive_read_next_header)                                                                           \
  X(archive_read_open1)                                                                                 \
  X(archive_read_set_callback_data)                                                                     \
  X(archive_read_set_read_callback)                                                                     \
  X(archive_read_set_seek_callback)                                                                     \
  X(archive_read_set_skip_callback)                                                                     \
  X(archive_read_support_filter_all)                                                                    \
  X(archive_read_support_format_all)                                                                    \
  X(archive_read_support_format_raw)                                                                    \
  X(archive_set_error)

struct Libarchive {
#define MAGAZIN_LIBARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
  MAGAZIN_LIBARCHIVE_CALLS(MAGAZIN_LIBARCHIVE_MEMBER)
#undef MAGAZIN_LIBARCHIVE_MEMBER
};

// The library's functions, loaded on the first call; nothing when it is not installed (then no
// file is read as an archive of its kinds).
const Libarchive* LoadLibarchive();

}  // namespace magazin
