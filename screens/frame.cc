/*
 * Builds the two 80-column bars as plain strings, then paints them. HeaderBar and KeyBar start
 * from a blank row and overwrite stretches of it through PlaceText, so the row length stays fixed.
 * DrawFrame clears first and prints the key bar last, because the scroll that follows it moves
 * both bars to their final rows.
 */
#include "screens/frame.h"

#include <algorithm>
#include <cmath>

namespace screens {
namespace {

using console::kBlack;
using console::kBlue;
using console::kLightGrey;

constexpr int kWidth = console::Screen::kColumns;

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Blanks() { return std::string(kWidth, ' '); }

// Characters `from`..`from + count - 1` (1-based) of `text`, as far as it
// reaches.
std::string_view Piece(std::string_view text, std::size_t from, std::size_t count) {
  // substr throws when its start lies past the end, so a clock text that is too short yields an
  // empty piece instead.
  if (from > text.size()) return {};
  return text.substr(from - 1, count);
}

}  // namespace

KeyLabels ExitOnlyLabels() {
  KeyLabels labels;
  labels[9] = "Exit";
  return labels;
}

void PlaceText(std::string& line, std::string_view text, int column, int width) {
  // An empty text or a column past 80 makes n zero or negative; the test below keeps a negative
  // from becoming a huge size_t. `column` must be at least 1.
  const int n = std::min({width, kWidth + 1 - column, static_cast<int>(text.size())});
  if (n > 0)
    line.replace(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(n),
                 text.substr(0, n));
}

std::string MonthName(std::string_view digits) {
  for (int month = 1; month <= 12; ++month) {
    // Month 3 becomes "03", so a lone "3" matches nothing.
    const char number[3] = {static_cast<char>('0' + month / 10),
                            static_cast<char>('0' + month % 10), 0};
    if (digits == number) return std::string(kMonthNames[month - 1]);
  }
  return "";
}

int TitleStartColumn(std::string_view title) {
  // Single-precision arithmetic, rounded to nearest with ties to even.
  const float start = 13.0f + (52.0f - static_cast<float>(title.size())) / 2.0f;
  // 43 characters give 13 + 4.5 = 17.5, hence 18; 45 give 16.5, hence 16. Beyond 76 characters the
  // result falls below column 1.
  return static_cast<int>(std::nearbyint(start));
}

std::string HeaderBar(std::string_view date_text, std::string_view time_text,
                      std::string_view title, std::string_view marker) {
  std::string line = Blanks();
  std::string date(Piece(date_text, 4, 2));
  date += ' ';
  date += MonthName(Piece(date_text, 1, 2));
  date += ' ';
  date += Piece(date_text, 7, 4);
  PlaceText(line, date, 2, 11);
  PlaceText(line, Piece(time_text, 1, 5), 65, 5);
  PlaceText(line, marker, 72, 8);
  // Placed last, so a title wider than its 52 columns overwrites its neighbours.
  PlaceText(line, title, TitleStartColumn(title), static_cast<int>(title.size()));
  return line;
}

std::string KeyBar(const KeyLabels& labels) {
  std::string line = Blanks();
  for (int k = 1; k <= 10; ++k) {
    const std::string number = k < 10 ? " " + std::to_string(k) : std::to_string(k);
    PlaceText(line, number, 8 * k - 7, 2);
  }
  // Each key owns 8 columns: key 10 has its number in 73-74 and its label in 75-80.
  for (int k = 1; k <= 10; ++k) PlaceText(line, labels[k - 1], 8 * k - 5, 6);
  return line;
}

void DrawFrame(console::Console& console, const KeyLabels& labels, std::string_view title,
               std::string_view marker) {
  console.SetColours(kBlack, kLightGrey);
  console.Clear();
  const std::string header = HeaderBar(console.DateText(), console.TimeText(), title, marker);
  console.SetColours(kLightGrey, kBlue);
  // Row 2, since the scroll below lifts the header by one.
  console.Locate(2, 1);
  console.PrintLine(header);
  console.Locate(24, 1);
  // The line end on row 24 scrolls: the header bar moves up to row 1, the
  // key bar to row 23, and row 24 becomes a blank blue row.
  console.PrintLine(KeyBar(labels));
  console.SetColours(kBlack, kLightGrey);
}

void DrawFrame(console::Console& console, const Heading& heading) {
  DrawFrame(console, ExitOnlyLabels(), heading.title, heading.marker);
}

}  // namespace screens
