// The renames that end a pass: the converted copy takes the original's name
// (the original kept under its ".old" name), or a new name of its own. Both
// check first that the two files are still those the conversion read and
// wrote, never replace a file, and leave every file under a name at every
// instant, whatever fails and wherever the process is killed (but on a file
// system that can neither link nor swap names, see PutCopyInPlace). The
// interactive answers and the command line use the same two functions.
#ifndef PLACEFIX_DOS_PASS_RENAMES_H_
#define PLACEFIX_DOS_PASS_RENAMES_H_

#include <string>

#include "base/outcome.h"
#include "dos/pass_names.h"
#include "io/disk.h"
#include "io/host_file.h"

namespace dos {

// The files of one pass: the original by its exact host name in its
// directory, as the conversion read it, and its copy under
// CopyName(original), as the conversion put it in place.
struct PassFiles {
  std::string directory;
  std::string original;
  io::FileState original_state;
  io::FileState copy_state;
};

// Where the files stand after a rename was refused.
enum class Standing {
  kAsBefore,        // the original under its own name, the copy under its ".mod" name
  kOriginalAsKept,  // the original under its ".old" name, the copy under its ".mod" name
  kCopyChanged,     // the original under its own name; the ".mod" name holds another file
  kSwapped,         // the original under the ".mod" name, the copy under the original's
};

struct RenameOutcome {
  base::Outcome outcome;                    // done, or refused with why not
  Standing standing = Standing::kAsBefore;  // where a refusal left the files
  // The refusal's reason is io::ChangedByAnotherProgram's.
  bool changed_by_another_program = false;
};

// The answer "keep the name": the original takes KeptOriginalName and the
// copy the original's name. Both or neither: every refusal that can be
// known (a kept name taken in any case, a file changed since it was read
// or written) is found before anything is renamed. The original is first
// given its kept name as a second name, then the copy and the original
// swap their names in one step, and the original's second name at the
// copy's old name is removed once it is known to be the original. Where the
// file system has no hard links, the two swap names first and the original
// then takes its kept name, the swap undone when that fails. Where it can
// neither link nor swap, the original takes its kept name and then the copy
// the original's, the first put back when the second fails; only there is
// the original's name missing for a moment. Syncs the directory once done.
RenameOutcome PutCopyInPlace(io::Disk& disk, const PassFiles& files);

// The answer "new name": the copy takes `new_name`, an exact host name in
// the same directory that no file has in any case; the original stays.
RenameOutcome GiveCopyNewName(io::Disk& disk, const PassFiles& files, const std::string& new_name);

}  // namespace dos

#endif  // PLACEFIX_DOS_PASS_RENAMES_H_
