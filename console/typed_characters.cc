#include "console/typed_characters.h"

#include <cwchar>

namespace console {

void TypedCharacters::Feed(unsigned char byte, std::vector<wchar_t>& characters) {
  pending_ += static_cast<char>(byte);
  while (!pending_.empty()) {
    std::mbstate_t state{};
    wchar_t character = L'\0';
    std::size_t length = std::mbrtowc(&character, pending_.data(), pending_.size(), &state);
    if (length == static_cast<std::size_t>(-2)) return;  // the rest is still to come
    if (length == static_cast<std::size_t>(-1)) {
      // The first byte begins no character: it alone is shown as '?', and
      // the bytes after it are read afresh.
      character = L'?';
      length = 1;
    }
    characters.push_back(character);
    pending_.erase(0, length == 0 ? 1 : length);  // 0: a NUL byte
  }
}

}  // namespace console
