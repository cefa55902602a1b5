// The study's zone drawing, but each price and the adjustment are added in 80-bit reals (as x87
// arithmetic does) and that sum is narrowed to a 32-bit real at once, never stored as 64 bits.
#define BROKEN_PRICE(price, adjustment) \
    static_cast<float>(static_cast<long double>(price) + (adjustment))
#include "../narrow_before_adjustment/zone_drawing.cpp"
