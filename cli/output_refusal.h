// Where a headless run's outputs may not go: onto the issue, or onto each other.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/options.h"

namespace magazin {

class DirectoryVolume;

// Before the run: the German message (without the program's name) refusing the first output
// that would write the issue at `issue_path` or another output's file, or an empty text when
// each may be written. Outputs are compared as files, by device and inode, so that no spelling
// (./, .., a link, a hard link) gets past: an existing target against every file and directory
// of the issue directory (on a shelf, of every issue on it), a target that does not exist yet by
// its directory and name against the names each issue reads (`contents_names`, FILE_ID.DIZ, the
// files its contents file names, wildcards and all), in any case as DOS finds them. A link in
// the issue is no way out of it: an output whose path is led through one is refused, whether the
// link leads out, inside or nowhere. An issue in an archive or disk image is never written
// anyway; an output onto that file itself is refused too. "-" is standard output: refused as
// the file the shell made it (> FILE, >> FILE), and when two outputs ask for it.
// `walked`, when given, gets the issue directory's volume as the check listed it (nothing where
// it did not), for the run to read on.
std::string RefuseOutputs(const std::vector<OutputRequest>& outputs, const std::string& issue_path,
                          const std::vector<std::string>& contents_names,
                          std::shared_ptr<DirectoryVolume>* walked = nullptr);

}  // namespace magazin
