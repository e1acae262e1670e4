// Feeds arbitrary lines to the line transforms and checks what must always
// hold, and that each transform gives what its rules, followed one character
// at a time, give.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "transforms/date_qualifiers.h"
#include "transforms/leading_commas.h"
#include "transforms/line_kind.h"
#include "transforms/long_names.h"
#include "transforms/paf_fit.h"
#include "transforms/word_bits.h"

namespace {

// Ends the run at the first broken rule by aborting, which the fuzzer takes as a crash and keeps
// the input for. Callers pass the line as it was before any transform, so the message shows the
// input that reproduces the failure.
void Require(bool holds, const char* what, const std::string& line) {
  if (holds) return;
  // %s stops at the first NUL byte, so a line that holds one is printed only up to there.
  std::fprintf(stderr, "%s fails for the line [%s]\n", what, line.c_str());
  std::abort();
}

// The rules followed step by step, as slowly as they are written.

void InsertOneByOne(std::string& line) {
  // The guard also keeps substr(7) below from throwing, which it does for a string shorter than 7.
  if (line.size() <= 6) return;
  int commas = 0;
  // Writing i + 1 < size leaves out the last character without a subtraction. "2 PLAC a,b," counts
  // one comma, not two, and so gets two more.
  for (std::size_t i = 7; i + 1 < line.size(); ++i) commas += line[i] == ',';
  for (; commas < 3; ++commas) line = line.substr(0, 7) + "," + line.substr(7);
}

// Takes away one character per step and appends a blank, so the length holds. The comma loop ends
// because each step shortens the leading run and the appended blanks never lengthen it.
void DeleteOneByOne(std::string& line) {
  if (line.size() <= 7) return;
  while (line[7] == ',') line = line.substr(0, 7) + line.substr(8) + " ";
  // Ends once only blanks are left behind the head.
  while (line[7] == ' ' && line.find_first_not_of(' ', 7) != std::string::npos) {
    line = line.substr(0, 7) + line.substr(8) + " ";
  }
}

// Walks 1-based columns from the right. `run` counts the characters of the current part, `cut_at`
// is the leftmost blank seen in it, and `levels` counts the commas passed or written. With 25
// columns, no comma and blanks at 10 and 20, the 17th character comes at column 9 and column 10
// becomes the comma.
void SplitOneByOne(std::string& line) {
  // Signed, so that length - 1 is -1 for an empty line and the loop below does not run.
  const long length = static_cast<long>(line.size());
  long commas = 0;
  for (long column = 8; column <= length - 1; ++column) commas += line[column - 1] == ',';
  if (commas > 2) return;
  long levels = 0, run = 0, scan = length, cut_at = length;
  for (; scan > 8; --scan) {
    const char c = line[scan - 1];
    if (c == ',') {
      ++levels;
      cut_at = scan;
      run = 0;
    } else {
      // This must come before the run test: a blank that is itself the 17th character may still be
      // the cut.
      if (c == ' ') cut_at = scan;
      if (++run > 16) {
        // Without a usable blank, `cut_at` is still the line's last column, 16 away, or the comma
        // that ended the previous part, 17 away. A blank right beside that comma is 16 away and is
        // refused too.
        if (cut_at - scan >= 16) return;
        line[cut_at - 1] = ',';
        ++levels;
        // Goes back to the new comma, so the characters left of it that were already passed are
        // counted again, as the start of the next part.
        scan = cut_at;
        run = 0;
      }
    }
    if (levels > 2) return;
  }
}

// Searches an upper-case copy that is never rewritten, so no search sees an earlier replacement.
// Positions in the copy hold for `line` because each replacement is as long as the text it covers.
void RewriteOneByOne(std::string& line) {
  std::string upper = line;
  for (char& c : upper) {
    // Only a-z are changed. Setting or clearing bit 5 of every byte would confuse others, such as
    // a carriage return (0x0D) with a hyphen (0x2D).
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const struct {
    const char* find;
    const char* replacement;
  } rewrites[] = {{"PRE-", "BEF "}, {"PRE ", "BEF "}, {"CIRCA", "ABT  "}};
  for (const auto& rewrite : rewrites) {
    const std::size_t at = upper.find(rewrite.find);
    if (at != std::string::npos)
      line.replace(at, std::strlen(rewrite.replacement), rewrite.replacement);
  }
}

transforms::LineKind ClassifyOneByOne(const std::string& line) {
  // substr would throw for a line shorter than 2. A line of 3 to 5 characters gives a shortened
  // tag, which equals neither name.
  const std::string tag = line.size() > 2 ? line.substr(2, 4) : "";
  if (tag == "PLAC") return transforms::LineKind::kPlace;
  if (tag == "DATE") return transforms::LineKind::kDate;
  return transforms::LineKind::kOther;
}

void CheckInsertion(const std::string& original) {
  std::string line = original;
  transforms::InsertLeadingCommas(line);
  // Wraps to a huge number if the line shrank; the next check stops that before `added` sizes a
  // string.
  const std::size_t added = line.size() - original.size();
  Require(line.size() >= original.size() && added <= 3, "insertion adds at most three", original);
  Require(line == original.substr(0, std::min<std::size_t>(7, original.size())) +
                      std::string(added, ',') +
                      original.substr(std::min<std::size_t>(7, original.size())),
          "insertion adds commas at column 8 and nothing else", original);
  std::string expected = original;
  InsertOneByOne(expected);
  Require(line == expected, "insertion as the rules give it", original);
}

void CheckDeletion(const std::string& original) {
  std::string line = original;
  transforms::DeleteLeadingCommas(line);
  Require(line.size() == original.size(), "deletion keeps the length", original);
  std::string expected = original;
  DeleteOneByOne(expected);
  Require(line == expected, "deletion as the rules give it", original);
}

// Checks the plain form first, then holds the counting form to the same expected line and to a
// fresh count of its commas.
void CheckSplit(const std::string& original) {
  std::string line = original;
  transforms::SplitLongNames(line);
  Require(line.size() == original.size(), "split keeps the length", original);
  // Indexing both strings by one position relies on the equal lengths required just above.
  for (std::size_t i = 0; i < line.size(); ++i) {
    Require(line[i] == original[i] || (original[i] == ' ' && line[i] == ','),
            "split turns blanks into commas and changes nothing else", original);
  }
  std::string expected = original;
  SplitOneByOne(expected);
  Require(line == expected, "split as the rules give it", original);
  // The counting form: the same line, and the commas the insertion counts.
  std::string counted = original;
  const transforms::SplitOutcome outcome = transforms::SplitLongNamesCounting(counted);
  Require(counted == expected, "the counting split as the rules give it", original);
  Require(outcome.cut == (counted != original), "the counting split tells whether it cut",
          original);
  // Counted in the line after the split, so the commas the split wrote must be included in the
  // outcome.
  std::size_t commas = 0;
  for (std::size_t i = 7; i + 1 < counted.size(); ++i) commas += counted[i] == ',';
  Require(outcome.commas == commas, "the counting split counts the commas of columns 8 on",
          original);
}

// The forms that take the bits of the place text, from column 8, where it
// holds at most 64 bytes: the same as the forms that look at the bytes.
void CheckFormsWithBits(const std::string& original) {
  // The min keeps substr from throwing on a line shorter than the head; the text is then empty.
  const std::string_view text =
      std::string_view(original).substr(std::min<std::size_t>(7, original.size()));
  // Leaving here also skips the date search below, which loses nothing: a line with so long a text
  // is over that search's own limit of 64 bytes.
  if (text.size() > transforms::kMaskedText) return;
  // Not const: the split is expected to update these bits along with the line, and the fit checks
  // below use them in that state.
  transforms::TextBits bits{transforms::ByteBitsOf(text, ','), transforms::ByteBitsOf(text, ' ')};
  std::string line = original;
  std::string expected = original;
  const transforms::SplitOutcome outcome = transforms::SplitLongNamesCounting(line, bits);
  const transforms::SplitOutcome expected_outcome = transforms::SplitLongNamesCounting(expected);
  Require(line == expected && outcome.cut == expected_outcome.cut &&
              outcome.commas == expected_outcome.commas,
          "the split from the bits as from the bytes", original);
  // `text` still views the unsplit original, so its offset is applied to the changed line instead.
  const std::string_view split = std::string_view(line).substr(text.data() - original.data());
  Require(bits.commas == transforms::ByteBitsOf(split, ',') &&
              bits.blanks == transforms::ByteBitsOf(split, ' '),
          "the split notes the commas it writes in the bits", original);
  // 0 to 3 are all the values MissingLeadingCommas can return.
  for (std::size_t commas = 0; commas <= 3; ++commas) {
    const transforms::PlaceFit fit = transforms::CheckPlaceFit(line, commas);
    Require(transforms::CheckPlaceFit(line, commas, bits.commas) == fit &&
                transforms::PlaceFits(line, commas, bits) == fit.fits(),
            "the fit check from the bits as from the bytes", original);
  }
  std::uint64_t starts = 0;
  // The bound of 64 keeps the shift defined, since shifting a 64-bit number by 64 is not.
  for (std::size_t i = 0; i < original.size() && i < 64; ++i) {
    // OR with a blank sets bit 5, so 'P' (0x50) becomes 'p' (0x70) and 'C' (0x43) becomes 'c'
    // (0x63).
    const char folded = static_cast<char>(original[i] | ' ');
    if (folded == 'p' || folded == 'c') starts |= std::uint64_t{1} << i;
  }
  if (original.size() <= 64) {
    const transforms::DateQualifiers found = transforms::FindDateQualifiers(original, starts);
    const transforms::DateQualifiers all = transforms::FindDateQualifiers(original);
    // Compares the positions found rather than rewritten lines, which also shows which of the
    // three searches differs.
    Require(found.pre_hyphen == all.pre_hyphen && found.pre_blank == all.pre_blank &&
                found.circa == all.circa,
            "the date search at the first letters as everywhere", original);
  }
}

void CheckDateRewrite(const std::string& original) {
  std::string line = original;
  transforms::RewriteDateQualifiers(line);
  Require(line.size() == original.size(), "date rewrite keeps the length", original);
  std::string expected = original;
  RewriteOneByOne(expected);
  Require(line == expected, "date rewrite as the rules give it", original);
}

}  // namespace

// The bytes are taken as one line whatever they are, NULs and line breaks included. Each check
// works on its own copies, so their order does not matter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  CheckInsertion(line);
  CheckDeletion(line);
  CheckSplit(line);
  CheckDateRewrite(line);
  CheckFormsWithBits(line);
  Require(transforms::ClassifyLine(line) == ClassifyOneByOne(line), "classification", line);
  return 0;
}
