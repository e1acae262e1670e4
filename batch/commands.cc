#include "batch/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/failure.h"
#include "batch/fit_check.h"
#include "batch/unified_diff.h"
#include "conversion/conversion_run.h"
#include "dos/dos_names.h"
#include "dos/pass_names.h"
#include "dos/pass_renames.h"
#include "io/file_error.h"
#include "io/file_lock.h"
#include "io/host_file.h"
#include "io/sequential_file.h"

namespace batch {
namespace {

constexpr char kStandardInput[] = "standard input";

// `count` and "line", or "lines" unless it is exactly one.
std::string Lines(std::int64_t count, std::string_view what) {
  return std::to_string(count) + std::string(what) + (count == 1 ? " line" : " lines");
}

// What a run changed, as the rename question counts it.
std::string Counts(const conversion::RunSummary& changes) {
  return Lines(changes.places_changed, " place") + " and " + Lines(changes.dates_changed, " date") +
         " of " + Lines(changes.lines, "");
}

// `name` in the directory of `file` as the command line names it:
// "gen/family.old" beside "gen/family.ged".
std::string Beside(const std::string& file, const std::string& name) {
  const std::size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

// The file `path` stands for now, links followed; none when there is none.
std::optional<io::FileIdentity> IdentityOf(io::Disk& disk, const std::string& path) {
  const io::Result<struct stat> status = disk.Status(path);
  if (!status.ok()) return std::nullopt;
  return io::FileIdentity{status.value.st_dev, status.value.st_ino};
}

// Where a refused rename left the original `file`, its kept name `kept`
// and its copy `copy`.
std::string Standing(dos::Standing standing, const std::string& file, const std::string& kept,
                     const std::string& copy) {
  switch (standing) {
    case dos::Standing::kOriginalAsKept:
      return "The original is " + kept + ", the converted copy " + copy + ".";
    case dos::Standing::kSwapped:
      return "The original is " + copy + ", the converted copy " + file + ".";
    case dos::Standing::kCopyChanged:
      return "The original is " + file + "; " + copy + " is no longer the converted copy.";
    case dos::Standing::kAsBefore:
      break;
  }
  return "The original is " + file + ", the converted copy " + copy + ".";
}

// What the per-file line says when the copy could not take the original's
// ACL and only its owner may use it.
std::string AccessNote(io::AccessCopied access) {
  return access == io::AccessCopied::kOwnerOnly
             ? "; the ACL could not be copied: only the owner may use the copy"
             : "";
}

// What the per-file line says of the places that would not fit PAF.
std::string FitNote(const conversion::RunSummary& changes) {
  if (changes.places_too_long == 0) return "; every place fits PAF";
  return "; too long for PAF: " + Lines(changes.places_too_long, " place") +
         " (the first is line " + std::to_string(changes.first_too_long) + ")";
}

// A failure's message and what the program was doing: "Disk full while
// writing gen/family.mod".
std::string Reason(const base::Failure& failure) {
  const std::string message = failure.what();
  if (failure.doing().empty()) return message;
  // A message that is a sentence of its own takes the step after it.
  if (message.ends_with('.')) return message + " (" + failure.doing() + ")";
  return message + " while " + failure.doing();
}

// Closes a descriptor when it goes.
struct Closing {
  Closing(io::Disk& on, int held) : disk(on), fd(held) {}
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;
  ~Closing() { (void)disk.Close(fd); }
  io::Disk& disk;
  int fd;
};

// One command on the files of a request.
class Commands {
 public:
  Commands(const Request& request, const dos::FileSystem& files, const CommandStreams& streams,
           const StopSignals& stop)
      : request_(request), files_(files), disk_(files.disk()), streams_(streams), stop_(stop) {
    between_lines_ = [this] { stop_.CheckPending(); };
  }

  int Run() {
    if (request_.action == Action::kFilter) return RunFilter();
    int status = kStatusDone;
    for (const std::string& file : request_.files) {
      if (stop_.PendingStatus() != 0) {
        Complain("interrupted before " + file + "; it and the files after it are unchanged");
        return stop_.PendingStatus();
      }
      try {
        if (!DoFile(file)) status = kStatusFailed;
      } catch (const base::ProgramEnd& end) {
        if (end.status() == BrokenPipeStatus()) throw;
        Complain(file + ": interrupted; the file is unchanged");
        return end.status();
      }
    }
    if (request_.action == Action::kCheck) {
      if (status != kStatusDone || report_failed_) return kStatusTrouble;
      return misfits_found_ ? kStatusMisfits : kStatusFits;
    }
    return report_failed_ ? kStatusFailed : status;
  }

 private:
  // Converts `file` as the request asks; false when it failed, which is
  // said on standard error.
  bool DoFile(const std::string& file) {
    try {
      switch (request_.action) {
        case Action::kConvert:
          return ConvertInPlace(file);
        case Action::kOutput:
          return ConvertInto(file, request_.output);
        case Action::kDryRun: {
          const conversion::RunSummary changes = CountChanges(file);
          Report(file + ": would change " + Counts(changes) + FitNote(changes));
          return true;
        }
        case Action::kCheck:
          CheckFit(file);
          return true;
        case Action::kDiff:
          PrintDiff(file);
          return true;
        case Action::kFilter:
          break;
      }
    } catch (const base::Failure& failure) {
      Complain(file + NotDone() + Reason(failure));
    } catch (const std::bad_alloc&) {
      Complain(file + NotDone() + "Out of memory");
    }
    return false;
  }

  // What a file that failed did not get.
  std::string NotDone() const {
    const bool writes = request_.action == Action::kConvert || request_.action == Action::kOutput;
    return writes ? ": not converted: " : ": not read: ";
  }

  // The conversion of an interactive pass answered "N": the copy written
  // new beside the file, then the file kept as ".old" and the copy given
  // its name.
  bool ConvertInPlace(const std::string& file) {
    io::HostFile chosen = io::HostFileAt(file);
    if (!dos::HasExtension(chosen.name, "ged")) {
      Complain(file + ": not converted: the name does not end in .ged");
      return false;
    }
    chosen.identity = IdentityOf(disk_, file);
    // No other PLACEFIX converts or renames the file meanwhile.
    const io::FileLock lock(disk_, file);
    const std::string copy = Beside(file, dos::CopyName(chosen.name));
    const conversion::RunResult run = conversion::RunConversion(
        disk_, request_.settings, file, copy, between_lines_, chosen.identity);
    RemoveIfStopped(copy);
    const dos::PassFiles files{chosen.directory, chosen.name, run.input, run.copy};
    const dos::RenameOutcome renamed = dos::PutCopyInPlace(disk_, files);
    const std::string kept = Beside(file, dos::KeptOriginalName(chosen.name));
    if (renamed.outcome.refused()) {
      Complain(file + ": converted, but not renamed: " + renamed.outcome.reason() + " " +
               Standing(renamed.standing, file, kept, copy));
      return false;
    }
    Report(file + ": changed " + Counts(run.summary) + "; the original is now " + kept +
           FitNote(run.summary) + AccessNote(run.access));
    return true;
  }

  // The conversion of the answer "Y" under `output`, exactly that name,
  // which must not be taken.
  bool ConvertInto(const std::string& file, const std::string& output) {
    if (disk_.LinkStatus(output).ok()) {
      Complain(file + ": not converted: " + output + " already exists");
      return false;
    }
    const conversion::RunResult run =
        conversion::RunConversion(disk_, request_.settings, file, output, between_lines_,
                                  std::nullopt, {}, io::ExistingName::kRefused);
    RemoveIfStopped(output);
    Report(file + ": changed " + Counts(run.summary) + "; the converted copy is " + output +
           ", the original is unchanged" + FitNote(run.summary) + AccessNote(run.access));
    return true;
  }

  // A stop signal that came while the run finished: the copy it just put
  // in place goes again, so that the file stands as before the run.
  void RemoveIfStopped(const std::string& copy) {
    if (stop_.PendingStatus() == 0) return;
    (void)disk_.Unlink(copy);
    stop_.CheckPending();
  }

  conversion::RunSummary CountChanges(const std::string& file) {
    io::InputFile input(disk_, file);
    Discard discard;
    return conversion::ConvertInput(request_.settings, input, Into(discard, "nothing"),
                                    between_lines_)
        .summary;
  }

  void PrintDiff(const std::string& file) {
    io::InputFile input(disk_, file);
    // The original once more, for the diff to read: the same file.
    const io::Result<int> opened = disk_.Open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (!opened.ok()) io::FailWithErrno(opened.error, "opening", file);
    const int fd = opened.value;
    const Closing closing(disk_, fd);
    const io::Result<struct stat> opened_status = disk_.StatusOf(fd);
    if (!opened_status.ok()) io::FailWithErrno(opened_status.error, "reading", file);
    const struct stat& status = opened_status.value;
    if (io::FileIdentity{status.st_dev, status.st_ino} != input.identity())
      throw base::Failure("File not found", "opening " + file);
    LineSplitter old_lines([this, fd, &file](char* into, std::size_t size) {
      for (;;) {
        const io::Result<std::size_t> got = disk_.Read(fd, into, size);
        if (got.ok()) return got.value;
        if (got.error != EINTR) io::FailWithErrno(got.error, "reading", file);
      }
    });
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    DiffHeaders headers{DiffHeader(file, status.st_mtim.tv_sec, status.st_mtim.tv_nsec),
                        DiffHeader(file, now.tv_sec, now.tv_nsec)};
    HunkSpill spill(disk_, files_.scratch_directory());
    UnifiedDiff diff(
        old_lines, std::move(headers),
        [this](std::string_view text) { streams_.output.Print(text); }, spill);
    conversion::ConvertInput(request_.settings, input, Into(diff, "the diff"), between_lines_);
  }

  // Says of each place line of `file`, as the conversion would write it,
  // that does not fit PAF why not, then how many there are.
  void CheckFit(const std::string& file) {
    io::InputFile input(disk_, file);
    FitCheck check(
        [&](std::int64_t number, std::string_view line, const transforms::PlaceFit& fit) {
          Report(file + ":" + std::to_string(number) + ": " + MisfitReason(line, fit));
        });
    conversion::ConvertInput(request_.settings, input, Into(check, "the check"), between_lines_);
    if (check.misfits() == 0) {
      Report(file + ": every place fits PAF's four levels of 16 characters");
      return;
    }
    misfits_found_ = true;
    Report(file + ": " + Lines(check.misfits(), " place") +
           " that do not fit PAF's four levels of 16 characters");
  }

  // The filter creates no file, so a stop signal ends it at once: its
  // reading may wait on a pipe or a terminal, which no thread can be made
  // to leave.
  int RunFilter() {
    streams_.output.EndProcessOnBrokenPipe();
    between_lines_ = [this] {
      if (const int status = stop_.PendingStatus(); status != 0) {
        Complain("interrupted while converting standard input");
        std::_Exit(status);
      }
    };
    try {
      io::InputFile input(disk_, streams_.input_fd, kStandardInput, between_lines_);
      conversion::ConvertInput(request_.settings, input, Into(streams_.output, "standard output"),
                               between_lines_);
      return kStatusDone;
    } catch (const base::Failure& failure) {
      Complain(failure.doing().empty() ? std::string(kStandardInput) + ": " + failure.what()
                                       : Reason(failure));
    } catch (const std::bad_alloc&) {
      Complain("Out of memory");
    } catch (const base::ProgramEnd& end) {
      if (end.status() == BrokenPipeStatus()) throw;
      Complain("interrupted while converting standard input");
      return end.status();
    }
    return kStatusFailed;
  }

  // The output of a run that writes into `target`, which `name` stands for
  // in messages.
  static conversion::OutputOpener Into(io::WriteTarget& target, std::string name) {
    return [&target, name = std::move(name)](const io::InputFile&) {
      return std::make_unique<io::OutputFile>(target, name, io::OutputFile::kBufferSize);
    };
  }

  // Says on standard output what was done. A line that cannot be written
  // makes the command fail, though the file was done.
  void Report(const std::string& line) {
    try {
      streams_.output.Print(line + "\n");
    } catch (const base::Failure& failure) {
      Complain(Reason(failure));
      report_failed_ = true;
    }
  }

  // Says on standard error what failed; a failure to say it is not
  // another failure.
  void Complain(const std::string& line) {
    try {
      streams_.errors.Print("placefix: " + line + "\n");
    } catch (...) {
    }
  }

  const Request& request_;
  const dos::FileSystem& files_;
  io::Disk& disk_;
  const CommandStreams& streams_;
  const StopSignals& stop_;
  std::function<void()> between_lines_;
  bool report_failed_ = false;
  bool misfits_found_ = false;
};

}  // namespace

int RunCommands(const Request& request, const dos::FileSystem& files, const CommandStreams& streams,
                const StopSignals& stop) {
  return Commands(request, files, streams, stop).Run();
}

}  // namespace batch
