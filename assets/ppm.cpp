// Decoding the text of a plain "P3" pixmap in one pass over its bytes.
#include "assets/ppm.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "failure/failure.hpp"

namespace vantu {

namespace {

// Magnitudes are clamped here while digits are read, which keeps them exact up to the largest
// allowed magnitude 2147483648 and far from the end of the 64-bit range.
constexpr std::uint64_t magnitude_cap = std::uint64_t{1} << 32;
constexpr std::uint64_t max_positive = 2147483647;
constexpr std::uint64_t max_negative = 2147483648;
constexpr std::int32_t max_sample = 255;

bool is_blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_sign(unsigned char c) {
    return c == '+' || c == '-' || c == '~';
}

bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

std::uint64_t add_digit(std::uint64_t magnitude, unsigned char c) {
    return std::min(magnitude * 10 + static_cast<std::uint64_t>(c - '0'), magnitude_cap);
}

// What a byte means to the one-pass reader. Comment removal comes before tokenising, so a
// comment-start byte counts as that even when the separator class also holds it.
enum class ByteKind : unsigned char { Other, Digit, Sign, Blank, Separator, CommentStart };

struct ByteTable {
    std::array<ByteKind, 256> kind;
    std::array<bool, 256> ends_comment;
    bool plain_digits;  // "0" to "9" are all Digit, so a digit run can be found arithmetically
};

ByteTable make_table(const CharClass& comment_start, const CharClass& comment_end,
                     const CharClass& separators) {
    ByteTable table{};
    for (unsigned int i = 0; i < 256; ++i) {
        const auto c = static_cast<unsigned char>(i);
        ByteKind kind = ByteKind::Other;
        if (contains(comment_start, c)) {
            kind = ByteKind::CommentStart;
        } else if (contains(separators, c)) {
            kind = ByteKind::Separator;
        } else if (is_digit(c)) {
            kind = ByteKind::Digit;
        } else if (is_sign(c)) {
            kind = ByteKind::Sign;
        } else if (is_blank(c)) {
            kind = ByteKind::Blank;
        }
        table.kind[i] = kind;
        table.ends_comment[i] = contains(comment_end, c);
    }
    table.plain_digits = std::endian::native == std::endian::little &&
                         std::all_of(table.kind.begin() + '0', table.kind.begin() + '9' + 1,
                                     [](ByteKind kind) { return kind == ByteKind::Digit; });
    return table;
}

struct DigitRun {
    std::size_t length;  // 8 when all eight bytes are digits; value is then not computed
    std::uint64_t value;
};

// The digits at the start of eight bytes, found and combined without a branch per byte. Only a
// borrow or carry out of a non-digit byte can disturb the bytes after it, which are not used.
DigitRun leading_digits(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t offsets = word - 0x3030303030303030;
    const std::uint64_t non_digits =
        ((offsets + 0x7676767676767676) | offsets) & 0x8080808080808080;
    if (non_digits == 0) {
        return {8, 0};
    }
    const auto length = static_cast<std::size_t>(std::countr_zero(non_digits)) / 8;
    if (length == 0) {
        return {0, 0};
    }
    // Move the digits to the top bytes, as if padded with leading zeros, then merge neighbours:
    // pairs of digits, then pairs of pairs, then the two halves.
    std::uint64_t digits = offsets << (64 - 8 * length);
    digits = (digits * 2561) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    digits = ((digits & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
    return {length, digits};
}

// The outcome of reading one token as a number.
enum class Reading : unsigned char { NoNumber, Number, TooBig };

struct TokenOutcome {
    Reading reading;
    std::int32_t value;
};

TokenOutcome finish_number(bool negative, std::uint64_t magnitude) {
    if (magnitude > (negative ? max_negative : max_positive)) {
        return {Reading::TooBig, 0};
    }
    const auto signed_value = static_cast<std::int64_t>(magnitude);
    return {Reading::Number, static_cast<std::int32_t>(negative ? -signed_value : signed_value)};
}

// The number reader of one token, fed the token's bytes one at a time, comments already left out.
struct NumberScan {
    enum class Phase : unsigned char { Lead, Signed, Digits, Ended };
    Phase phase = Phase::Lead;
    bool negative = false;
    bool has_number = false;
    std::uint64_t magnitude = 0;

    void feed(ByteKind kind, unsigned char c) {
        switch (phase) {
            case Phase::Lead:
                if (kind == ByteKind::Sign) {
                    negative = c != '+';
                    phase = Phase::Signed;
                } else if (kind == ByteKind::Digit) {
                    start_digits(c);
                } else if (kind != ByteKind::Blank) {
                    phase = Phase::Ended;
                }
                break;
            case Phase::Signed:
                if (kind == ByteKind::Digit) {
                    start_digits(c);
                } else {
                    phase = Phase::Ended;
                }
                break;
            case Phase::Digits:
                if (kind == ByteKind::Digit) {
                    magnitude = add_digit(magnitude, c);
                } else {
                    phase = Phase::Ended;
                }
                break;
            case Phase::Ended:
                break;
        }
    }

    void start_digits(unsigned char c) {
        has_number = true;
        magnitude = add_digit(0, c);
        phase = Phase::Digits;
    }

    TokenOutcome outcome() const {
        return has_number ? finish_number(negative, magnitude) : TokenOutcome{Reading::NoNumber, 0};
    }
};

// Compares one token with the magic "P3" as its bytes arrive.
struct MagicScan {
    std::size_t length = 0;
    bool matches = true;

    void feed(unsigned char c) {
        static constexpr char magic[] = "P3";
        matches = matches && length < 2 && c == static_cast<unsigned char>(magic[length]);
        ++length;
    }

    bool found() const { return matches && length == 2; }
};

class Scanner {
  public:
    Scanner(std::string_view text, const ByteTable& table)
        : p_(reinterpret_cast<const unsigned char*>(text.data())),
          end_(p_ + text.size()),
          table_(table) {}

    // Moves to the first byte of the next token; false at the end of the text.
    bool next_token() {
        while (p_ < end_) {
            const ByteKind kind = table_.kind[*p_];
            if (kind == ByteKind::Separator) {
                ++p_;
            } else if (kind == ByteKind::CommentStart) {
                skip_comment();
            } else {
                return true;
            }
        }
        return false;
    }

    std::size_t bytes_left() const { return static_cast<std::size_t>(end_ - p_); }

    bool read_magic() {
        MagicScan magic;
        walk_token([&](ByteKind, unsigned char c) { magic.feed(c); });
        return magic.found();
    }

    TokenOutcome read_number() {
        // Most tokens are short plain digit runs ending at a separator; the byte-by-byte reader
        // takes over from wherever that stops being true.
        NumberScan scan;
        if (table_.kind[*p_] == ByteKind::Digit) {
            std::uint64_t magnitude = 0;
            if (table_.plain_digits && bytes_left() >= 8) {
                const DigitRun run = leading_digits(p_);
                if (run.length < 8 && table_.kind[p_[run.length]] == ByteKind::Separator) {
                    p_ += run.length + 1;
                    return finish_number(false, run.value);
                }
            }
            do {
                magnitude = add_digit(magnitude, *p_);
                ++p_;
            } while (p_ < end_ && table_.kind[*p_] == ByteKind::Digit);
            if (p_ == end_ || table_.kind[*p_] == ByteKind::Separator) {
                return finish_number(false, magnitude);
            }
            scan.has_number = true;
            scan.magnitude = magnitude;
            scan.phase = NumberScan::Phase::Digits;
        }
        walk_token([&](ByteKind kind, unsigned char c) { scan.feed(kind, c); });
        return scan.outcome();
    }

  private:
    // Feeds the rest of the current token to the visitor, leaving out its comments.
    template <typename Visit>
    void walk_token(Visit visit) {
        while (p_ < end_) {
            const unsigned char c = *p_;
            const ByteKind kind = table_.kind[c];
            if (kind == ByteKind::Separator) {
                return;
            }
            if (kind == ByteKind::CommentStart) {
                skip_comment();
            } else {
                visit(kind, c);
                ++p_;
            }
        }
    }

    // From a comment-start byte through the next comment-end byte, or to the end.
    void skip_comment() {
        ++p_;
        while (p_ < end_ && !table_.ends_comment[*p_]) {
            ++p_;
        }
        if (p_ < end_) {
            ++p_;
        }
    }

    const unsigned char* p_;
    const unsigned char* end_;
    const ByteTable& table_;
};

// The token's number, or the failure its reading calls for.
std::int32_t required_number(const TokenOutcome& outcome) {
    if (outcome.reading == Reading::NoNumber) {
        throw Pnm();
    }
    if (outcome.reading == Reading::TooBig) {
        throw Overflow();
    }
    return outcome.value;
}

// Room for the samples the header announces, but never more than the text can hold: every token
// but the last needs a separator after it.
std::size_t sample_room(std::int32_t width, std::int32_t height, std::size_t bytes_left) {
    const std::size_t most = bytes_left / 2 + 1;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const std::uint64_t announced =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 3;
    return static_cast<std::size_t>(std::min<std::uint64_t>(announced, most));
}

}  // namespace

PpmImage parse_ppm(std::string_view text, const CharClass& separators) {
    const ByteTable table = make_table(charspec("#"), charspec("\n\r"), separators);
    Scanner scanner(text, table);

    if (!scanner.next_token() || !scanner.read_magic()) {
        throw Pnm();
    }
    // The three header numbers are judged only once it is known that all three tokens exist.
    std::array<TokenOutcome, 3> header{};
    for (auto& outcome : header) {
        if (!scanner.next_token()) {
            throw Pnm();
        }
        outcome = scanner.read_number();
    }
    PpmImage image{required_number(header[0]), required_number(header[1]), {}};
    if (required_number(header[2]) != max_sample) {
        throw Pnm();
    }

    image.samples.reserve(sample_room(image.width, image.height, scanner.bytes_left()));
    while (scanner.next_token()) {
        const TokenOutcome outcome = scanner.read_number();
        image.samples.push_back(required_number(outcome));
    }
    return image;
}

std::string strip_comments(std::string_view text, const CharClass& comment_start,
                           const CharClass& comment_end) {
    std::string kept;
    kept.reserve(text.size());
    bool in_comment = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (in_comment) {
            in_comment = !contains(comment_end, c);
        } else if (contains(comment_start, c)) {
            in_comment = true;
        } else {
            kept.push_back(ch);
        }
    }
    return kept;
}

std::vector<std::string_view> split_tokens(std::string_view text, const CharClass& separators) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    bool in_token = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = contains(separators, static_cast<unsigned char>(text[i]));
        if (separator && in_token) {
            tokens.push_back(text.substr(start, i - start));
            in_token = false;
        } else if (!separator && !in_token) {
            start = i;
            in_token = true;
        }
    }
    if (in_token) {
        tokens.push_back(text.substr(start));
    }
    return tokens;
}

// Written apart from the one-pass reader, sharing none of its helpers, so that holding one
// against the other can catch a fault in either.
std::optional<std::int32_t> parse_int(std::string_view token) {
    const auto digit = [&](std::size_t k) { return token[k] >= '0' && token[k] <= '9'; };
    std::size_t i = 0;
    while (i < token.size() && std::string_view(" \t\n\r\v\f").find(token[i]) != token.npos) {
        ++i;
    }
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-' || token[i] == '~')) {
        negative = token[i] != '+';
        ++i;
    }
    if (i == token.size() || !digit(i)) {
        return std::nullopt;
    }
    // Leading zeros keep the magnitude at zero; once it passes 2147483648 more digits only
    // make it larger, so the token is out of range whatever follows.
    std::int64_t magnitude = 0;
    for (; i < token.size() && digit(i); ++i) {
        magnitude = magnitude * 10 + (token[i] - '0');
        if (magnitude > std::int64_t{max_negative}) {
            throw Overflow();
        }
    }
    if (!negative && magnitude > std::int64_t{max_positive}) {
        throw Overflow();
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

PpmImage parse_ppm_by_steps(std::string_view text, const CharClass& separators) {
    const std::string kept = strip_comments(text, charspec("#"), charspec("\n\r"));
    const std::vector<std::string_view> tokens = split_tokens(kept, separators);
    if (tokens.empty() || tokens[0] != "P3" || tokens.size() < 4) {
        throw Pnm();
    }
    const auto number = [](std::string_view token) {
        const std::optional<std::int32_t> value = parse_int(token);
        if (!value) {
            throw Pnm();
        }
        return *value;
    };
    PpmImage image{number(tokens[1]), number(tokens[2]), {}};
    if (number(tokens[3]) != max_sample) {
        throw Pnm();
    }
    for (std::size_t k = 4; k < tokens.size(); ++k) {
        image.samples.push_back(number(tokens[k]));
    }
    return image;
}

}  // namespace vantu
