/*
 * Evaluates number expressions straight from a token list by recursive descent, building no tree
 * in between. Value joins terms by their operators, and Term reads one operand, going back to
 * Value inside parentheses. Both move the caller's position, and the first failure ends the whole
 * evaluation with its message in `error`.
 */
#include "RcExpression.h"

#include <cstdint>

namespace rcgen {

// The top bit becomes the sign: 4294967295 comes back as -1.
long long Wrap32(long long v) {
    return static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

bool Expression::IsPunct(const char* p) const {
    return pos < tokens.size() && tokens[pos].kind == TokenKind::Punct && tokens[pos].text == p;
}

bool Expression::Fail(const std::string& message) {
    error = message;
    return false;
}

bool Expression::Value(long long& value, int depth) {
    if (!Term(value, depth))
        return false;
    while (IsPunct("|") || IsPunct("+") || IsPunct("-")) {
        const char op = tokens[pos].text[0];
        ++pos;
        long long rhs = 0;
        if (!Term(rhs, depth))
            return false;
        // Operators share one precedence and work left to right, unlike C: 1 | 1 + 1 is 2 here,
        // not 3.
        value = Wrap32(op == '|' ? (value | rhs) : op == '+' ? value + rhs : value - rhs);
    }
    return true;
}

bool Expression::Term(long long& value, int depth) {
    if (depth > kMaxExpressionDepth)
        return Fail("expression nested too deeply");
    if (pos >= tokens.size())
        return Fail("number expected");
    const Token& t = tokens[pos];
    if (t.kind == TokenKind::Number) {
        ++pos;
        value = t.number;
        return true;
    }
    // NOT falls through to the failure at the end, with `pos` still on it.
    if (t.kind == TokenKind::Identifier && !EqualsKeyword(t.text, "NOT")) {
        auto found = names.find(t.text);
        if (found == names.end())
            return Fail("unknown name " + t.text);
        ++pos;
        value = found->second;
        return true;
    }
    if (IsPunct("-") || IsPunct("~")) {
        const bool negate = IsPunct("-");
        ++pos;
        if (!Term(value, depth + 1))
            return false;
        value = Wrap32(negate ? -value : ~value);
        return true;
    }
    if (IsPunct("(")) {
        ++pos;
        if (!Value(value, depth + 1))
            return false;
        if (!IsPunct(")"))
            return Fail("')' expected");
        ++pos;
        return true;
    }
    return Fail("number expected");
}

} // namespace rcgen
