// Result naming: after a conversion, puts the converted copy in place (the
// original kept as ".old") or gives it a name the user types, reports where
// each file now stands, and asks whether to process another file.
#ifndef PLACEFIX_NAMING_RESULT_NAMING_H_
#define PLACEFIX_NAMING_RESULT_NAMING_H_

#include <string>
#include <string_view>

#include "console/console.h"
#include "conversion/run_summary.h"
#include "dos/pass_names.h"
#include "dos/pass_renames.h"
#include "io/disk.h"
#include "io/host_file.h"
#include "screens/frame.h"

namespace naming {

// A typed new name made fit for the rename: upper case (a-z only), at most 8
// characters, and cut before the first "." from the second character on.
std::string NormaliseNewName(std::string_view typed);

// Runs result naming for the pass's `files` on `disk`: the original,
// converted into its copy beside it (dos::CopyName), on screens under
// `heading`; the screens call it `name`, its DOS base name without trailing
// blanks. The rename question shows what the conversion changed, from
// `changes`, and says so when the copy could not take the original's ACL
// (`access`). Where a screen names a file otherwise than the disk does, a
// row below says how the files stand on disk. The renames
// (dos::PutCopyInPlace, dos::GiveCopyNewName) work on the exact host names
// (the ".old", ".mod" and new ".ged" names in the case of the original's
// extension), check that both files are those the run read and wrote,
// never replace a file and refuse a name taken in any case. Returns the
// answer to "Do you want to process another GEDCOM file ?": true for "Y".
bool NameResult(console::Console& console, const screens::Heading& heading, io::Disk& disk,
                const dos::PassFiles& files, std::string_view name,
                const conversion::RunSummary& changes, io::AccessCopied access);

}  // namespace naming

#endif  // PLACEFIX_NAMING_RESULT_NAMING_H_
