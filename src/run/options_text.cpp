// The reproducing options of a run as shell words, and back.
#include "run/options_text.h"

#include "files/abf/abf_file.h"
#include "run/command_table.h"
#include "run/recording_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>
#include <vector>

namespace korvelin {
namespace {

// Turns the options that change a run's row into one line of shell words, and reads such a line
// back. Writing walks the command table in order and passes each value through ShellQuoted.
// Reading splits the line with ShellWords, looks up each option word with FindReadOption and
// stores its values in a copy of the options, which replaces the caller's once the whole line has
// been accepted. The choices of what is read from a recording take their own path on both sides,
// because a sweep counts from 1 in the text and from 0 in RunOptions.
bool IsPlainShellCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Splits `text` into words as a POSIX shell does before any expansion.
class ShellWords {
public:
    // Keeps a view, not a copy: the text must outlive the splitter.
    explicit ShellWords(std::string_view text) : text_(text) {}

    // Appends to `words`, so after a failure the words before the bad one are still there.
    // SkipBlanks stops on the first character of a word and ReadWord consumes at least that one,
    // which is what ends the loop. A word counts by its start, not its content: '' gives an empty
    // word.
    bool Split(std::vector<std::string>& words, std::string& error) {
        while (SkipBlanks()) {
            std::string word;
            if (!ReadWord(word, error)) {
                return false;
            }
            words.push_back(std::move(word));
        }
        return true;
    }

private:
    bool SkipBlanks() {
        while (at_ < text_.size() && IsBlank(text_[at_])) {
            ++at_;
        }
        return at_ < text_.size();
    }

    // Pieces that touch are joined into one word, whatever their quoting. The text 'it'\''s' is
    // read as it, then an escaped quote, then s, giving back it's.
    bool ReadWord(std::string& word, std::string& error) {
        while (at_ < text_.size() && !IsBlank(text_[at_])) {
            const char c = text_[at_++];
            if (c == '\'') {
                const std::size_t end = text_.find('\'', at_);
                if (end == std::string_view::npos) {
                    error = "a single quote is not closed";
                    return false;
                }
                word += text_.substr(at_, end - at_);
                at_ = end + 1;
            } else if (c == '"') {
                if (!ReadDoubleQuoted(word, error)) {
                    return false;
                }
            } else if (c == '\\') {
                // A backslash before a newline continues the line, so both characters are dropped.
                if (at_ < text_.size() && text_[at_] != '\n') {
                    word += text_[at_];
                }
                // A backslash that ends the text has nothing to escape: it is dropped, and at_
                // must not move past the end.
                at_ += at_ < text_.size() ? 1 : 0;
            } else {
                word += c;
            }
        }
        return true;
    }

    // Inside double quotes a backslash keeps its meaning only before $ ` " \ and a newline.
    bool ReadDoubleQuoted(std::string& word, std::string& error) {
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (c == '\\' && at_ < text_.size() &&
                std::string_view("$`\"\\\n").find(text_[at_]) != std::string_view::npos) {
                if (text_[at_] != '\n') {
                    word += text_[at_];
                }
                ++at_;
                continue;
            }
            // A backslash before any other character also lands here and stays, so "a\b" keeps all
            // three characters.
            word += c;
        }
        error = "a double quote is not closed";
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The whole text must be the number: from_chars skips no blanks and takes no plus sign, and the
// end check refuses "12x". Zero, negative numbers and those too large for an int give nothing
// either.
std::optional<int> PositiveNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

// Any name but --channel and --sweep is stored as Every, so a further option of kind AbfChoice
// needs a branch of its own here. "--sweep 3" stores 2, to which OptionsText adds the 1 again.
bool StoreAbfOption(std::string_view name, const std::string& value, RunOptions& options,
                    std::string& error) {
    if (name == "--channel") {
        options.Channel = value;
        return true;
    }
    const std::optional<int> number = PositiveNumber(value);
    if (!number) {
        error = "the option " + std::string(name) + " needs a whole number of 1 or more, not " +
                ShellQuoted(value);
        return false;
    }
    if (name == "--sweep") {
        options.Sweep = static_cast<std::size_t>(*number - 1);
    } else {
        options.Every = *number;
    }
    return true;
}

// What is read of an ABF recording (the channel as given, the sweep from 1 and --every) comes
// first, since it is applied as the recording is read; then the options that change the row.
const CommandOption* FindReadOption(std::string_view name) {
    const CommandOption* option = FindCommandOption(name);
    // An option of another kind, such as an output, is treated like a name that is not in the
    // table, so a line that holds one is refused.
    if (option == nullptr ||
        (option->Kind != OptionKind::Row && option->Kind != OptionKind::AbfChoice)) {
        return nullptr;
    }
    return option;
}

} // namespace

std::string ShellQuoted(std::string_view text) {
    // Empty text has to be quoted, or the word would vanish from the line and the next one would
    // be read as the value.
    bool plain = !text.empty();
    for (const char c : text) {
        plain = plain && IsPlainShellCharacter(c);
    }
    if (plain) {
        return std::string(text);
    }
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped
            // quote added and the quoting opened again.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string OptionsText(const RunOptions& options) {
    std::string text;
    const auto add = [&text](std::string_view word) {
        text += text.empty() ? "" : " ";
        text += word;
    };
    if (HasSweeps(options.DataFile)) {
        if (!options.Channel.empty()) {
            add("--channel");
            add(ShellQuoted(options.Channel));
        }
        add("--sweep");
        add(std::to_string(options.Sweep + 1));
        if (options.Every != 1) {
            add("--every");
            add(std::to_string(options.Every));
        }
    }
    // Only options that are set are written, those with a Pair as their name and two words. The
    // order of the table is the order of the text, so moving an entry changes the line written for
    // the same options.
    for (const CommandOption& option : CommandOptionTable) {
        if (option.Kind != OptionKind::Row) {
            continue;
        }
        if (option.Text != nullptr && options.*option.Text) {
            add(option.Name);
            add(ShellQuoted(*(options.*option.Text)));
        } else if (option.Pair != nullptr && options.*option.Pair) {
            add(option.Name);
            add(ShellQuoted((options.*option.Pair)->first));
            add(ShellQuoted((options.*option.Pair)->second));
        }
    }
    return text;
}

bool ReadOptionsText(std::string_view text, RunOptions& options, std::string& error) {
    std::vector<std::string> words;
    if (!ShellWords(text).Split(words, error)) {
        return false;
    }
    // Options that the line does not name keep the values the caller passed in.
    RunOptions read = options;
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < words.size();) {
        const CommandOption* option = FindReadOption(words[i]);
        if (option == nullptr) {
            error = "unknown option " + ShellQuoted(words[i]);
            return false;
        }
        const auto values = static_cast<std::size_t>(option->Arity);
        // StoreAbfOption is given words[i + 1], so that word must exist. As this comes before the
        // test for repeats, "--sweep 1 --sweep" is reported as lacking a value, not as given
        // twice.
        if (option->Kind == OptionKind::AbfChoice && i + 1 == words.size()) {
            error = "the option " + words[i] + " needs a value";
            return false;
        }
        if (!seen.insert(option->Name).second) {
            error = "the option " + words[i] + " is given twice";
            return false;
        }
        // The subtraction cannot wrap, as i is below words.size(). "--average 1400" leaves one
        // word where two are needed, and is refused.
        if (words.size() - i - 1 < values) {
            error = "the option " + words[i] + " needs " +
                    (values == 1 ? std::string("a value") : "two values");
            return false;
        }
        if (option->Kind == OptionKind::AbfChoice) {
            if (!StoreAbfOption(words[i], words[i + 1], read, error)) {
                return false;
            }
        } else if (option->Text != nullptr) {
            read.*option->Text = words[i + 1];
        } else {
            // A Row option without a Text is taken to have a Pair. Its Arity in the command table
            // must be 2, since the count above is what guarantees words[i + 2].
            read.*option->Pair = TextPair{words[i + 1], words[i + 2]};
        }
        // Steps over the values too, so they are never looked up as options: in "--channel
        // --sweep" the second word is the channel's name.
        i += 1 + values;
    }
    options = std::move(read);
    return true;
}

} // namespace korvelin
