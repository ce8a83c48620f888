#include "platform/posix/terminal/terminfo_parameters.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace terminfo {

namespace {

constexpr int parameterCount = 9;
constexpr int deepest = 32;
constexpr int widest = 200;

// The arithmetic wraps round at 32 bits, as tparm's does wherever it runs
// (its C leaves an overflow undefined, and a terminfo file may ask for
// one): the value kept is the low 32 bits of the true one.
int wrapped(int64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); }

class Filler {
public:
    Filler(const char* pattern, int first, int second) : at_(pattern) {
        parameters_[0] = first;
        parameters_[1] = second;
    }

    std::string run();

private:
    void step();
    void conversion();
    bool operation(char op);
    void skipPast(bool elseEnds);
    void appendNumber(std::string& format);
    void push(int value) {
        if (depth_ < deepest) stack_[depth_++] = value;
    }
    int pop() { return depth_ > 0 ? stack_[--depth_] : 0; }

    const char* at_;
    std::string out_;
    int parameters_[parameterCount] = {};
    int stack_[deepest] = {};
    int depth_ = 0;
    bool counted_from_one_ = false;
    int dynamic_[26] = {};
    int fixed_[26] = {};
};

std::string Filler::run() {
    while (*at_ != '\0') {
        if (*at_ != '%') {
            out_ += *at_++;
            continue;
        }
        ++at_;
        step();
    }
    return out_;
}

// One % code, at_ on the character after the %.
void Filler::step() {
    const char code = *at_;
    if (code == '\0') return;
    if (std::strchr(":#0123456789. doxXs", code) != nullptr) {
        conversion();
        return;
    }
    ++at_;
    if (operation(code)) return;
    switch (code) {
    case '%': out_ += '%'; return;
    case 'c': {
        // The byte is the value's low eight bits. A zero byte would end the
        // capability's string for every reader that takes it as C text
        // (tparm's callers, tputs), cutting off the rest of the sequence, so
        // it goes out as 0200, which a terminal that reads seven bits takes
        // for the same zero. tparm makes that exchange only for a value of
        // 0 itself; 256 or 512 would end its string there.
        const char character = static_cast<char>(pop());
        out_ += character == '\0' ? '\x80' : character;
        return;
    }
    case 'i':
        // Once a fill, as tparm has it: an entry that says %i%i (vt100-s's
        // csr) still means the rows counted from 1.
        if (!counted_from_one_) {
            parameters_[0] = wrapped(int64_t{parameters_[0]} + 1);
            parameters_[1] = wrapped(int64_t{parameters_[1]} + 1);
            counted_from_one_ = true;
        }
        return;
    case 'p':
        if (*at_ >= '1' && *at_ <= '9') push(parameters_[*at_++ - '1']);
        return;
    case 'P':
    case 'g': {
        const char name = *at_;
        int* slot = name >= 'a' && name <= 'z'   ? &dynamic_[name - 'a']
                    : name >= 'A' && name <= 'Z' ? &fixed_[name - 'A']
                                                 : nullptr;
        if (slot == nullptr) return;
        ++at_;
        if (code == 'P') *slot = pop();
        else push(*slot);
        return;
    }
    case '\'':
        push(static_cast<unsigned char>(*at_));
        if (*at_ != '\0') ++at_;
        if (*at_ == '\'') ++at_;
        return;
    case '{': {
        uint32_t value = 0; // unsigned, so that a long number wraps as a sum does
        while (*at_ >= '0' && *at_ <= '9') value = value * 10 + static_cast<uint32_t>(*at_++ - '0');
        if (*at_ == '}') ++at_;
        push(static_cast<int>(value));
        return;
    }
    case 'l': push(0); return; // the length of a string: numbers only here
    case 't':
        if (pop() == 0) skipPast(true);
        return;
    case 'e': skipPast(false); return; // the end of a part that was taken
    default: return;                   // %? and %; mark places only
    }
}

bool Filler::operation(char op) {
    if (op == '!' || op == '~') {
        const int a = pop();
        push(op == '!' ? !a : ~a);
        return true;
    }
    if (std::strchr("+-*/m&|^=<>AO", op) == nullptr) return false;
    const int b = pop();
    const int a = pop();
    switch (op) {
    case '+': push(wrapped(int64_t{a} + b)); break;
    case '-': push(wrapped(int64_t{a} - b)); break;
    case '*': push(wrapped(int64_t{a} * b)); break;
    // The least int divided by -1 is the one quotient an int cannot hold
    // (tparm's division traps on it): it wraps round to itself.
    case '/': push(b == 0 ? 0 : b == -1 ? wrapped(-int64_t{a}) : a / b); break;
    case 'm': push(b == 0 || b == -1 ? 0 : a % b); break;
    case '&': push(a & b); break;
    case '|': push(a | b); break;
    case '^': push(a ^ b); break;
    case '=': push(a == b); break;
    case '<': push(a < b); break;
    case '>': push(a > b); break;
    case 'A': push(a && b); break;
    case 'O': push(a || b); break;
    }
    return true;
}

// %[[:]flags][width[.precision]][doxXs], printf's way.
void Filler::conversion() {
    std::string format = "%";
    if (*at_ == ':') ++at_;
    while (*at_ != '\0' && std::strchr("-+# 0", *at_) != nullptr) format += *at_++;
    appendNumber(format);
    if (*at_ == '.') {
        format += *at_++;
        appendNumber(format);
    }
    const char kind = *at_;
    if (kind == '\0' || std::strchr("doxXs", kind) == nullptr) return;
    ++at_;
    format += kind == 's' ? 'd' : kind;
    char text[widest + 16];
    const int length = std::snprintf(text, sizeof text, format.c_str(), pop());
    if (length > 0)
        out_.append(text, static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1);
}

// A width or precision, kept to `widest`: a pattern that asked for a
// billion blanks would have printf make them all, for every cell.
void Filler::appendNumber(std::string& format) {
    int number = 0;
    bool given = false;
    for (; *at_ >= '0' && *at_ <= '9'; ++at_) {
        number = number * 10 + (*at_ - '0');
        if (number > widest) number = widest;
        given = true;
    }
    if (given) format += std::to_string(number);
}

// After a false %t: on past the %e or %; of this %?. After a part that
// was taken: on past its %;. Nested %? ... %; are passed over whole.
void Filler::skipPast(bool elseEnds) {
    int nesting = 0;
    while (*at_ != '\0') {
        if (*at_++ != '%' || *at_ == '\0') continue;
        const char code = *at_++;
        if (code == '?') {
            ++nesting;
        } else if (code == ';') {
            if (nesting-- == 0) return;
        } else if (code == 'e' && elseEnds && nesting == 0) {
            return;
        }
    }
}

} // namespace

std::string fill(const char* pattern, int first, int second) { return Filler{pattern, first, second}.run(); }

} // namespace terminfo
