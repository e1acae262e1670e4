#include "bench/bench_files.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace bench {
namespace {

// A small deterministic generator, so that every run measures the same file.
class Random {
 public:
  std::uint32_t Below(std::uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ % n);
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

const char* const kGivenNames[] = {"John",  "Mary", "William", "Elizabeth", "Thomas", "Sarah",
                                   "James", "Ann",  "George",  "Margaret",  "Henry",  "Jane"};
const char* const kSurnames[] = {"Smith",   "Jones",  "Taylor",   "Brown",  "Williams", "Wilson",
                                 "Johnson", "Davies", "Robinson", "Wright", "Thompson", "Evans"};
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Places as they come from the IGI and from earlier runs: without leading
// commas, with them, with long parts and with blanks after the commas.
const char* const kPlaces[] = {
    "Christchurch,New Zealand",
    "London, Middlesex, England",
    ",,,London",
    ",,Christchurch,New Zealand",
    "Frampton on Severn, Gloucestershire, England",
    "Newport Pagnell Buckinghamshire England",
    "Stratford upon Avon Warwickshire England",
    "St Mary Magdalene Church, Stratford upon Avon, Warwickshire, England",
    "Cheltenham, Gloucestershire, England",
    "Dunedin, Otago, New Zealand",
    ", , Bristol, England",
    "Sydney, New South Wales, Australia",
    "Aberystwyth,Cardiganshire,Wales",
    "Much Wenlock Shropshire",
};
const char* const kNoteWords[] = {"baptised",  "in",   "the",   "parish", "church", "of",
                                  "St",        "Mary", "after", "his",    "father", "died,",
                                  "according", "to",   "the",   "family", "bible."};

// The records are put together with "\n" ending every line; the chunk
// written then gets the line ends and NUL bytes of its kind.
std::string DateText(Random& random) {
  const std::string year = std::to_string(1700 + random.Below(220));
  switch (random.Below(8)) {
    case 0:
      return "Circa " + year;
    case 1:
      return "PRE-" + year;
    case 2:
      return "pre " + year;
    case 3:
      return "ABT " + year;
    case 4:
      return year;
    default:
      return std::to_string(1 + random.Below(28)) + " " + random.Pick(kMonths) + " " + year;
  }
}

void AppendEvent(std::string& out, Random& random, const char* tag) {
  out += "1 ";
  out += tag;
  out += "\n2 DATE " + DateText(random) + "\n2 PLAC ";
  out += random.Pick(kPlaces);
  out += "\n";
}

// A note of 1,000 to 30,000 characters on one line, below the longest line
// the program takes.
void AppendNote(std::string& out, Random& random) {
  const std::size_t length = 1000 + random.Below(29000);
  const std::size_t end = out.size() + length;
  out += "1 NOTE";
  while (out.size() < end) {
    out += ' ';
    out += random.Pick(kNoteWords);
  }
  out.resize(end);
  out += "\n";
}

void AppendIndividual(std::string& out, Random& random, std::uint32_t id, Shape shape) {
  out += "0 @I" + std::to_string(id) + "@ INDI\n1 NAME " + random.Pick(kGivenNames) + " /" +
         random.Pick(kSurnames) + "/\n1 SEX " + (random.Below(2) == 0 ? "M" : "F") + "\n";
  AppendEvent(out, random, "BIRT");
  if (random.Below(3) != 0) AppendEvent(out, random, "DEAT");
  if (shape == Shape::kLongLines) AppendNote(out, random);
  out += "1 FAMS @F" + std::to_string(id / 2 + 1) + "@\n1 FAMC @F" + std::to_string(id / 5 + 1) +
         "@\n";
}

void AppendFamily(std::string& out, Random& random, std::uint32_t id) {
  out += "0 @F" + std::to_string(id) + "@ FAM\n1 HUSB @I" + std::to_string(2 * id) +
         "@\n1 WIFE @I" + std::to_string(2 * id + 1) + "@\n";
  for (std::uint32_t child = random.Below(5); child > 0; --child) {
    out += "1 CHIL @I" + std::to_string(random.Below(1000000)) + "@\n";
  }
  AppendEvent(out, random, "MARR");
}

// Writes the lines of `chunk` into `file` with the line ends of `kind`, and
// for kNulBytes a NUL byte in every second line, 3 to 10 bytes into it, or
// at its end when it is shorter. `line` counts the lines written so far.
std::uint64_t WriteChunk(std::FILE* file, std::string_view chunk, const FileKind& kind,
                         std::uint64_t& line) {
  const std::string_view line_end = kind.line_ends == LineEnds::kCrLf ? "\r\n"
                                    : kind.line_ends == LineEnds::kLf ? "\n"
                                                                      : "\r";
  std::string out;
  out.reserve(chunk.size() + chunk.size() / 8);
  for (std::size_t from = 0; from < chunk.size();) {
    const std::size_t end = chunk.find('\n', from);
    std::string_view text = chunk.substr(from, end - from);
    if (kind.shape == Shape::kNulBytes && line % 2 == 1) {
      const std::size_t at = std::min<std::size_t>(3 + line % 8, text.size());
      out.append(text.substr(0, at)).push_back('\0');
      text.remove_prefix(at);
    }
    out.append(text).append(line_end);
    ++line;
    from = end + 1;
  }
  return std::fwrite(out.data(), 1, out.size(), file);
}

}  // namespace

std::string_view ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kFamily:
      return "family";
    case Shape::kNulBytes:
      return "nul";
    case Shape::kLongLines:
      return "long";
  }
  return "";
}

std::string_view LineEndsName(LineEnds line_ends) {
  switch (line_ends) {
    case LineEnds::kCrLf:
      return "crlf";
    case LineEnds::kLf:
      return "lf";
    case LineEnds::kCr:
      return "cr";
  }
  return "";
}

bool ParseShape(std::string_view name, Shape& shape) {
  for (const Shape each : {Shape::kFamily, Shape::kNulBytes, Shape::kLongLines}) {
    if (name == ShapeName(each)) {
      shape = each;
      return true;
    }
  }
  return false;
}

bool ParseLineEnds(std::string_view name, LineEnds& line_ends) {
  for (const LineEnds each : {LineEnds::kCrLf, LineEnds::kLf, LineEnds::kCr}) {
    if (name == LineEndsName(each)) {
      line_ends = each;
      return true;
    }
  }
  return false;
}

// Writes the records a few hundred at a time, until the file holds at
// least kind.size bytes.
void WriteBenchFile(const std::string& path, const FileKind& kind) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + path);
  Random random;
  std::string chunk = "0 HEAD\n1 SOUR PLACEFIX-BENCH\n1 GEDC\n2 VERS 5.5\n1 CHAR ANSEL\n";
  std::uint64_t written = 0, line = 0;
  for (std::uint32_t id = 1; written < kind.size; ++id) {
    AppendIndividual(chunk, random, id, kind.shape);
    if (id % 2 == 0) AppendFamily(chunk, random, id / 2);
    if (chunk.size() > (1 << 16)) {
      written += WriteChunk(file, chunk, kind, line);
      chunk.clear();
    }
  }
  chunk += "0 TRLR\n";
  WriteChunk(file, chunk, kind, line);
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

const std::string& BenchFiles::Input(const FileKind& kind) {
  if (kind_ && *kind_ == kind) return input_;
  kind_.reset();
  std::filesystem::remove(input_);
  WriteBenchFile(input_, kind);
  kind_ = std::make_unique<FileKind>(kind);
  size_ = std::filesystem::file_size(input_);
  return input_;
}

}  // namespace bench
