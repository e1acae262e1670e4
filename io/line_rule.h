// The one rule for where a line ends and the next begins. A line ends at a
// CR, at an LF, or at a CR and the LF behind it, which form one line end
// (NUL bytes, which are dropped wherever they stand, may come between
// them). A byte 26 with nothing but padding behind it (further bytes 26,
// NUL bytes and line ends) ends the file; anywhere else it is a character.
//
// The line reader reads by these rules byte by byte. The ways that run
// ahead of it over lines that all end alike (the block run, the taking of
// lines one by one, the cutting of a block into pieces) ask NextLineStart
// whether the bytes they see settle where the next line begins, and leave
// everything else to the reader.
#ifndef PLACEFIX_IO_LINE_RULE_H_
#define PLACEFIX_IO_LINE_RULE_H_

#include <cstddef>
#include <string_view>

namespace io {

inline constexpr char kEndOfFile = 26;

// A CR or an LF.
constexpr bool EndsLine(char c) { return c == '\r' || c == '\n'; }
// Whether `next`, the first byte behind a CR that is not NUL, belongs to
// the same line end.
constexpr bool JoinsCr(char next) { return next == '\n'; }
// A byte dropped wherever it stands.
constexpr bool IsDropped(char c) { return c == '\0'; }
// The bytes that may pad a file after the byte 26 that ends it.
constexpr bool IsPadding(char c) { return c == kEndOfFile || IsDropped(c) || EndsLine(c); }
// The bytes at which the characters of a line stop.
constexpr bool IsLineSpecial(char c) { return EndsLine(c) || IsDropped(c) || c == kEndOfFile; }

// Whether `behind`, the byte right behind a line end `line_end`, begins the
// next line whatever follows: not a dropped byte or a byte 26, which may be
// the padding that ends the file, nor the LF that would join a lone CR.
constexpr bool BeginsNextLine(char behind, std::string_view line_end) {
  return !IsDropped(behind) && behind != kEndOfFile && !(line_end == "\r" && JoinsCr(behind));
}

// NextLineStart's answer when the bytes it sees do not settle it.
inline constexpr std::size_t kUnsettled = static_cast<std::size_t>(-1);

// Where the next line begins when the line whose characters stop at
// data[end] ends there with `line_end` ("\r\n", "\r" or "\n") and a line
// for sure begins behind it, by the bytes read, data[0, data_end); when
// `end_begins_line`, the byte at data_end (not read) is known to begin a
// line. kUnsettled for anything else: another line end, a byte that is
// dropped or may end the file, a line end not wholly read, or nothing read
// behind it.
constexpr std::size_t NextLineStart(const char* data, std::size_t end, std::size_t data_end,
                                    bool end_begins_line, std::string_view line_end) {
  const std::size_t after = end + line_end.size();
  if (end >= data_end || data[end] != line_end[0]) return kUnsettled;
  if (after > data_end || (after == data_end && !end_begins_line)) return kUnsettled;
  if (line_end.size() == 2 && data[end + 1] != line_end[1]) return kUnsettled;
  if (after < data_end && !BeginsNextLine(data[after], line_end)) return kUnsettled;
  return after;
}

}  // namespace io

#endif  // PLACEFIX_IO_LINE_RULE_H_
