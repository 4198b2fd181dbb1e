/*
 * Ranks names against typed words by comparing folded bytes. makeSearchWords splits the terms and
 * folds each word through searchKey; searchRank folds nothing itself, so its key must have gone
 * through searchKey too.
 */
#include "catalogue/search_key.h"

#include "platform/text/case_fold.h"
#include "platform/text/display_text.h"

namespace korvanex {

namespace {

bool holds(std::string_view key, const SearchWord& word) {
    return key.find(word.utf8) != std::string_view::npos ||
           (!word.windows1252.empty() && key.find(word.windows1252) != std::string_view::npos);
}

// An empty start is refused because every key begins with it; joined words without a Windows-1252
// form would otherwise lift every name holding the words to rank 1.
bool beginsWith(std::string_view key, const std::string& start) {
    return !start.empty() && key.substr(0, start.size()) == start;
}

SearchWord wordOf(const std::string& typed) {
    SearchWord word;
    word.utf8 = searchKey(typed);
    // The conversion works on the typed text and folding follows; a pure ASCII word converts to
    // itself, so its second form stays empty.
    if (const auto other = windows1252FromUtf8(typed); other && *other != typed)
        word.windows1252 = searchKey(*other);
    return word;
}

}  // namespace

std::string searchKey(std::string_view bytes) {
    std::string key = foldLetterCase(bytes);
    for (char& c : key) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = '\x1f';
    }
    return key;
}

SearchWords makeSearchWords(const std::vector<std::string>& terms) {
    SearchWords result;
    std::string joined;
    for (const std::string& term : terms) {
        std::size_t start = 0;
        while (start < term.size()) {
            std::size_t end = term.find_first_of(" \t", start);
            if (end == std::string::npos)
                end = term.size();
            // Two blanks in a row give end == start and add no word.
            if (end > start) {
                const std::string typed = term.substr(start, end - start);
                result.words.push_back(wordOf(typed));
                joined += (joined.empty() ? "" : " ") + typed;
            }
            start = end + 1;
        }
    }
    result.joined = wordOf(joined);
    return result;
}

int searchRank(std::string_view key, const SearchWords& words) {
    if (words.empty())
        return -1;
    for (const SearchWord& word : words.words) {
        if (!holds(key, word))
            return -1;
    }
    // For the words "foo bar", the key "foo bar" gives 0, "foo bar.txt" gives 1 and "bar foo"
    // gives 2.
    if (key == words.joined.utf8 ||
        (!words.joined.windows1252.empty() && key == words.joined.windows1252))
        return 0;
    if (beginsWith(key, words.joined.utf8) || beginsWith(key, words.joined.windows1252))
        return 1;
    return 2;
}

}  // namespace korvanex
