// The chat's word wrap: the word being typed leaves the end of the full line and starts the next.
#include "doorkit/kit.h"
#include "driver/console.h"

void WRAPWORD() {
    int16_t& pos = kit.chatWordPos;
    std::string& word = kit.chatWord;
    if (pos <= 0) pos = 1;
    if (static_cast<size_t>(pos) <= word.size()) word[pos - 1] = ' ';
    // The word's last character is not on the screen yet, so this also takes the one before
    // the word away.
    std::string erase;
    for (int i = 1; i < pos; ++i) erase += "\b \b";
    if (!erase.empty()) CONWRITE(erase);
    if (pos != 1) {
        const size_t end = word.find_last_not_of(' ');
        CONWRITE(kit.crlf);
        CONWRITE(end == std::string::npos ? std::string_view() : std::string_view(word).substr(0, end + 1));
        ++kit.lineCount;
    }
    kit.chatColumn = static_cast<int16_t>(pos - 1);
    pos = 0;
    word.assign(kChatWordSize, ' ');
}
