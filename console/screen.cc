/*
 * Keeps a text screen in memory as a grid of coloured cells with a cursor, and converts between
 * UTF-8 and single characters. Printing decodes the text, may first move it to a new line, and
 * puts it cell by cell at the cursor in the current colours; the reading methods turn cells back
 * into UTF-8. Rows and columns count from 1 outside and from 0 in the grid. Changes to cells or
 * cursor through the public methods also raise generation_.
 */
#include "console/screen.h"

#include <optional>
#include <utility>

#include "base/failure.h"

namespace console {

namespace {

// The number of continuation bytes that follow `lead`; -1 when `lead` cannot
// begin a character.
int ContinuationBytes(unsigned char lead) {
  if (lead < 0x80) return 0;
  if ((lead >> 5) == 0x6) return 1;
  if ((lead >> 4) == 0xE) return 2;
  if ((lead >> 3) == 0x1E) return 3;
  // Continuation bytes (0x80-0xBF) and leads from 0xF8 up end here. 0xF5 to 0xF7 pass as four-byte
  // leads and fail later in DecodeAt, being above 0x10FFFF.
  return -1;
}

// The character whose encoding starts at `text[at]` and its length in bytes;
// nullopt for an invalid, overlong or truncated encoding or a surrogate.
std::optional<std::pair<char32_t, std::size_t>> DecodeAt(std::string_view text, std::size_t at) {
  static constexpr char32_t kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const int extra = ContinuationBytes(lead);
  // The last byte needed must lie inside the text: E2 82 alone needs index 2 with a size of 2, so
  // it is truncated.
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size()) {
    return std::nullopt;
  }
  char32_t ch = lead & kLeadBits[extra];
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (next & 0x3F);
  }
  // The smallest value for each length catches overlong forms: C0 80 decodes to 0, below the 0x80
  // that two bytes must reach.
  if (ch < kSmallest[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  return std::pair{ch, static_cast<std::size_t>(extra) + 1};
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const auto decoded = DecodeAt(text, i)) {
      out.push_back(decoded->first);
      i += decoded->second;
    } else {
      out.push_back(U'\uFFFD');
      // Moves on by one byte only, so a valid character right after a bad byte is still found. A
      // truncated E2 82 gives two replacement characters.
      ++i;
    }
  }
  return out;
}

// U+20AC becomes E2 82 AC. The range is not checked here, so callers must keep out surrogates and
// values above 0x10FFFF.
std::string EncodeUtf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

Screen::Screen() { Clear(); }

void Screen::SetColours(int fg, int bg) {
  // Out-of-range colours wrap instead of failing: 17 becomes 1. Cells already printed keep theirs.
  fg_ = static_cast<std::uint8_t>(fg & 0x0F);
  bg_ = static_cast<std::uint8_t>(bg & 0x07);
}

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{U' ', fg_, bg_});
  row_ = 1;
  column_ = 1;
  ++generation_;
}

void Screen::Locate(int row, int column) {
  // Checked before anything changes, so a refused position leaves the cursor where it was.
  if (row < 1 || row > kRows || column < 1 || column > kColumns) {
    throw base::Failure("Illegal function call");
  }
  row_ = row;
  column_ = column;
  ++generation_;
}

void Screen::Print(std::string_view text) {
  const std::u32string chars = DecodeUtf8(text);
  const int room = kColumns - column_ + 1;
  // Text that does not fit in the rest of the row starts on a new one; text longer than a whole
  // row still wraps in PutChar.
  if (column_ != 1 && static_cast<int>(chars.size()) > room) LineEnd();
  for (const char32_t ch : chars) PutChar(ch);
  ++generation_;
}

void Screen::PrintLine(std::string_view text) {
  Print(text);
  LineEnd();
  ++generation_;
}

void Screen::PrintNumber(long value) {
  // The sign's place is kept for positive numbers: 5 prints as " 5 ", -5 as "-5 ". One Print call
  // keeps the number together at a row's end.
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  Print(text);
}

void Screen::PrintField2(long value) {
  std::string digits = std::to_string(value);
  // Pads but never cuts: 7 gives " 7", 123 stays "123".
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), ' ');
  Print(digits);
}

void Screen::PutChar(char32_t ch) {
  // A character due past column 80 wraps first.
  if (column_ > kColumns) LineEnd();
  // Control characters show as blanks, so that no text (a file name, say)
  // can send the terminal a control sequence.
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) ch = U' ';
  cells_[row_ - 1][column_ - 1] = Cell{ch, fg_, bg_};
  // May leave the cursor one past the last column. The wrap waits for the next character, so a
  // full last scrolling row does not scroll yet, and PrintLine after a full row moves down just
  // once.
  ++column_;
}

void Screen::LineEnd() {
  column_ = 1;
  if (row_ < kScrollRows) {
    ++row_;
  } else if (row_ == kScrollRows) {
    ScrollUp();
  }
  // Row 25 lies outside the scrolling area: a line end there stays on it.
}

void Screen::ScrollUp() {
  // Going from the top down, each row is copied before it is overwritten.
  for (int r = 0; r + 1 < kScrollRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kScrollRows - 1].fill(Cell{U' ', fg_, bg_});
}

std::string Screen::TextAt(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kColumns; ++c) out += EncodeUtf8(at(row, c).ch);
  return out;
}

std::string Screen::RowText(int row) const { return TextAt(row, 1, kColumns); }

std::string Screen::TrimmedText(int row, int column) const {
  std::string text = TextAt(row, column, kColumns - column + 1);
  // For an all-blank text the search gives npos, and npos + 1 is 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Screen::ToString() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += RowText(r);
    out += '\n';
  }
  return out;
}

}  // namespace console
