// Number expressions of the resource-script language, for #define values and
// for the numbers and styles of statements alike:
//   value := term (('|' | '+' | '-') term)*
//   term  := ('-' | '~') term | number | defined name | '(' value ')'
// Results wrap to 32 bits after every operation, as the resource compiler's
// do. The keyword NOT is never a name: style expressions give it its own
// meaning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "RcLexer.h"

namespace rcgen {

class Expression {
public:
    // Reads from tokens[pos] on; `pos` advances past what was read. On
    // failure `pos` is at the token that did not fit and Error() says why.
    Expression(const std::vector<Token>& tokens, std::size_t& pos, const Names& names)
        : tokens(tokens), pos(pos), names(names) {}

    bool Value(long long& value) { return Value(value, 0); }
    bool Term(long long& value) { return Term(value, 0); }
    const std::string& Error() const { return error; }

private:
    bool Value(long long& value, int depth);
    bool Term(long long& value, int depth);
    bool IsPunct(const char* p) const;
    bool Fail(const std::string& message);

    const std::vector<Token>& tokens;
    std::size_t& pos;
    const Names& names;
    std::string error;
};

// `v` as the resource compiler keeps it: a signed 32-bit number.
long long Wrap32(long long v);

} // namespace rcgen
