/*
 * Turns a command text into names and argument lists in a single forward pass without
 * backtracking. Parser holds the text and a position shared by its methods: commands loops over
 * bracketed, which calls nextArgument for each argument. The first departure from the grammar
 * gives nullopt all the way up, so a caller never receives the commands that came before the
 * mistake.
 */
#include "platform/install/progman_commands.h"

namespace korvanex {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isSpace(char c) {
    return isBlank(c) || c == '\r' || c == '\n';
}

class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    std::optional<std::vector<ProgmanCommand>> commands() {
        std::vector<ProgmanCommand> result;
        skip(isSpace);
        while (m_pos < m_text.size()) {
            auto command = bracketed();
            if (!command)
                return std::nullopt;
            result.push_back(std::move(*command));
            skip(isSpace);
        }
        // A text of nothing but blanks and line ends is refused, as is an empty one.
        if (result.empty())
            return std::nullopt;
        return result;
    }

private:
    std::optional<ProgmanCommand> bracketed() {
        if (!take('['))
            return std::nullopt;
        skip(isBlank);
        ProgmanCommand command;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            command.name += m_text[m_pos++];
        if (command.name.empty())
            return std::nullopt;
        skip(isBlank);
        // Once the parenthesis is open at least one argument results, so Name() gives one empty
        // argument while Name alone gives none. A comma likewise promises another argument, even
        // an empty one.
        if (take('(')) {
            for (;;) {
                auto argument = nextArgument();
                if (!argument)
                    return std::nullopt;
                command.arguments.push_back(std::move(*argument));
                if (take(','))
                    continue;
                if (take(')'))
                    break;
                return std::nullopt;
            }
            skip(isBlank);
        }
        if (!take(']'))
            return std::nullopt;
        return command;
    }

    std::optional<std::string> nextArgument() {
        skip(isBlank);
        std::string value;
        if (take('"')) {
            for (;;) {
                if (m_pos >= m_text.size())
                    return std::nullopt;  // unterminated quotation
                const char c = m_text[m_pos++];
                if (c == '"') {
                    // Two quotation marks in a row stand for one, so "a""b" gives a"b; a single
                    // one ends the argument.
                    if (take('"')) {
                        value += '"';
                        continue;
                    }
                    break;
                }
                value += c;
            }
            // Only blanks may follow the closing mark; bracketed refuses anything but a comma or
            // closing parenthesis after them.
            skip(isBlank);
            return value;
        }
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != ')') {
            const char c = m_text[m_pos];
            // A quotation mark opens a quoted argument only at its start.
            if (c == '\r' || c == '\n')
                return std::nullopt;
            value += c;
            ++m_pos;
        }
        while (!value.empty() && isBlank(value.back()))
            value.pop_back();
        return value;
    }

    static bool isNameChar(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    }

    bool take(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    template <typename Pred>
    void skip(Pred pred) {
        while (m_pos < m_text.size() && pred(m_text[m_pos]))
            ++m_pos;
    }

    // A reference, so the text must outlive the parser.
    const std::string& m_text;
    std::size_t m_pos = 0;
};

}  // namespace

std::optional<std::vector<ProgmanCommand>> parseProgmanCommands(const std::string& text) {
    return Parser(text).commands();
}

}  // namespace korvanex
