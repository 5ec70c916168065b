#ifndef VARLO_REQ_LINE_REST_HH
#define VARLO_REQ_LINE_REST_HH

namespace Varlo {

// What follows the probability on an intra operator's configuration line
// (Intra_Operator::after_probability), read token by token: tokens are
// separated by blanks, and the line ends at its end or at a "//" comment.
// The one reader of every operator's own figures; each read takes the next
// token only when it is what was asked for.
class Line_Rest {
public:
    explicit Line_Rest(const char* rest) : _p(rest) {}

    // Nothing but blanks or a comment remains.
    bool at_end() const;
    // The next token starts with a digit.
    bool starts_number() const;
    // The next token is a positive integer (digits only) that fits in an int.
    bool positive(int& value);
    // The next token is a real number as strtod reads it.
    bool real(double& value);
    // The next token is the single digit 0 or 1.
    bool flag(bool& value);

private:
    const char* next() const; // the next token's start
    const char* _p;
};

} // namespace Varlo

#endif
