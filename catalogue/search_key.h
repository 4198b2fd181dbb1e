#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvanex {

// The form in which the desktop search compares names with typed words: the name's bytes with
// the letter case folded by the one rule of the option "Groß-/Kleinschreibung ignorieren"
// (foldLetterCase: ASCII, and the capitals À..Þ as Windows-1252 bytes and as UTF-8 pairs).
// Control bytes become 0x1F, so the form never holds a line break. The length stays.
std::string searchKey(std::string_view bytes);

// One typed word, folded, in the two encodings names come in: its UTF-8 bytes, and the
// Windows-1252 bytes of the same text where that differs (a word with umlauts) and exists.
struct SearchWord {
    std::string utf8;
    std::string windows1252;  // empty when the word has no other form
};

// The words the desktop passes, split once more at blanks and tabs (KRunner passes the whole
// line), empty words dropped, with the words joined by single blanks in both encodings.
struct SearchWords {
    std::vector<SearchWord> words;
    SearchWord joined;
    bool empty() const { return words.empty(); }
};
SearchWords makeSearchWords(const std::vector<std::string>& terms);

// How well a name (its searchKey) answers the words: 0 when it is the joined words, 1 when it
// begins with them, 2 when it merely holds every word (each in either encoding); -1 when a word
// is missing or there are no words.
int searchRank(std::string_view key, const SearchWords& words);

}  // namespace korvanex
