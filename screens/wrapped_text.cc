#include "screens/wrapped_text.h"

#include "console/screen.h"

namespace screens {
namespace {

std::string Encode(std::u32string_view chars) {
  std::string text;
  for (const char32_t ch : chars) text += console::EncodeUtf8(ch);
  return text;
}

// Where the row that starts `rest` ends: the room when no blank lets the row
// fit, else the last such blank.
std::size_t RowEnd(std::u32string_view rest, std::size_t room) {
  const std::size_t blank = rest.substr(0, room + 1).find_last_of(U' ');
  return blank == std::u32string_view::npos || blank == 0 ? room : blank;
}

}  // namespace

std::vector<std::string> WrapAtBlanks(std::string_view text, int column) {
  const std::size_t room = static_cast<std::size_t>(console::Screen::kColumns - column + 1);
  const std::u32string chars = console::DecodeUtf8(text);
  std::u32string_view rest = chars;
  std::vector<std::string> rows;
  while (rest.size() > room) {
    const std::size_t end = RowEnd(rest, room);
    rows.push_back(Encode(rest.substr(0, end)));
    rest.remove_prefix(end);
    // The blanks the row was broken at show on neither row.
    while (!rest.empty() && rest.front() == U' ') rest.remove_prefix(1);
  }
  rows.push_back(Encode(rest));
  return rows;
}

std::string CutToRow(std::string_view text, int column) {
  const std::size_t room = static_cast<std::size_t>(console::Screen::kColumns - column + 1);
  const std::u32string chars = console::DecodeUtf8(text);
  if (chars.size() <= room) return std::string(text);
  return Encode(std::u32string_view(chars).substr(0, room - 1)) + "~";
}

int PrintWrapped(console::Console& console, int row, int column, std::string_view text) {
  for (const std::string& line : WrapAtBlanks(text, column)) {
    console.Locate(row++, column);
    console.PrintLine(line);
  }
  return row;
}

}  // namespace screens
