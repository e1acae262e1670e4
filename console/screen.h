// The program's 80 x 25 text screen as a plain value: cells, cursor and
// colours, with the printing rules of a PC text console. Nothing here touches
// the terminal; a Terminal shows a Screen.
#ifndef PLACEFIX_CONSOLE_SCREEN_H_
#define PLACEFIX_CONSOLE_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// Colours of the 16-colour PC text palette.
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kLightGrey = 7,
  kYellow = 14,
};

struct Cell {
  char32_t ch = U' ';
  std::uint8_t fg = kBlack;  // 0-15
  std::uint8_t bg = kBlack;  // 0-7
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Rows 1 to kScrollRows scroll; the row below them never does.
  static constexpr int kScrollRows = 24;

  Screen();

  // Colours for all later printing, clearing and scrolling.
  void SetColours(int fg, int bg);
  // Every row blank in the current colours; cursor to row 1, column 1.
  void Clear();
  // Moves the cursor; rows 1-25, columns 1-80 (anything else fails with
  // "Illegal function call").
  void Locate(int row, int column);

  // Prints UTF-8 text at the cursor, one cell per character (an invalid byte
  // shows as U+FFFD, a control character as a blank). A text longer than the room left on the row,
  // with the cursor not at column 1, starts on the next row; after column 80 the cursor waits past
  // the row's end; a line end or wrap on row 24 scrolls rows 1-24 up and the new row 24 takes the
  // current colours.
  void Print(std::string_view text);
  // Print(text), then a line end.
  void PrintLine(std::string_view text);
  // A blank (or "-"), the digits, one blank.
  void PrintNumber(long value);
  // The value right-aligned in two columns, blank-padded, nothing after it.
  void PrintField2(long value);

  // 1-based accessors.
  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursor_row() const { return row_; }
  // 81 while the cursor waits past the end of the row.
  int cursor_column() const { return column_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }

  // The characters of a row (columns 1-80), UTF-8.
  std::string RowText(int row) const;
  // `length` characters of `row` from `column`, UTF-8.
  std::string TextAt(int row, int column, int length) const;
  // The characters of `row` from `column` to its end, without trailing blanks.
  std::string TrimmedText(int row, int column = 1) const;
  // Every row, one per line, for test failure messages.
  std::string ToString() const;

  // Grows on every change of a cell or the cursor, so that a Terminal can
  // skip unchanged frames cheaply.
  std::uint64_t generation() const { return generation_; }

  bool operator==(const Screen& other) const { return cells_ == other.cells_; }

 private:
  void PutChar(char32_t ch);
  void LineEnd();
  void ScrollUp();

  std::array<std::array<Cell, kColumns>, kRows> cells_;
  int row_ = 1;
  int column_ = 1;
  std::uint8_t fg_ = kLightGrey;
  std::uint8_t bg_ = kBlack;
  std::uint64_t generation_ = 0;
};

// Decodes UTF-8 into characters; each invalid byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// Encodes one character as UTF-8.
std::string EncodeUtf8(char32_t ch);

}  // namespace console

#endif  // PLACEFIX_CONSOLE_SCREEN_H_
