/*
 * Scans a decimal by hand to find where it ends and whether its exponent counts, then hands that
 * span, without its sign, to std::from_chars. An out-of-range result is repaired: overflow becomes
 * DBL_MAX and underflow becomes zero, judged from the power of the leading digit.
 * DecimalRange::Read then holds the value to its range, reading a text with no number as 0.
 */
#include "base/DecimalRange.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <system_error>

namespace orrivel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The decimal exponent of the number's leading digit (ten to it is its
// order of magnitude), to tell an overflow from an underflow; `digits` is
// the mantissa with its point, `exponent` the written one.
long long LeadingPower(std::string_view digits, long long exponent) {
  // point is the mantissa's length when there is no point.
  const std::size_t point = std::min(digits.find('.'), digits.size());
  const std::size_t lead = digits.find_first_not_of("0.");
  if (lead == std::string_view::npos) return -1;  // all zeros
  // For "123.4" with exponent 0: lead is 0 and point is 3, giving 2. For "0.005" with exponent 2:
  // lead is 4 and point is 1, giving 2 - 3 = -1.
  if (lead < point) return exponent + (long long)(point - lead) - 1;
  return exponent - (long long)(lead - point);
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text, std::size_t* used) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::size_t mantissa = at;
  std::size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  }
  // No digit on either side of the point, as in "." or "-", is no number, and used is left
  // untouched.
  if (digits == 0) return std::nullopt;
  const std::size_t mantissaEnd = at;
  // An exponent counts only with a digit after its letter and sign.
  long long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t e = at + 1;
    bool negativeExponent = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) negativeExponent = text[e++] == '-';
    if (e < text.size() && IsDigit(text[e])) {
      while (e < text.size() && IsDigit(text[e])) {
        // Accumulation stops past 100000 so the exponent cannot overflow, while from_chars still
        // reads every written digit.
        if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
        ++e;
      }
      if (negativeExponent) exponent = -exponent;
      // Without a digit, "1e" or "1e+" ends the number before the letter, so from_chars gets only
      // the mantissa.
      at = e;
    }
  }
  if (used != nullptr) *used = at;
  double magnitude = 0.0;
  const char* first = text.data() + mantissa;
  const auto result = std::from_chars(first, text.data() + at, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    const long long power = LeadingPower(text.substr(mantissa, mantissaEnd - mantissa), exponent);
    // "1e400" gives power 400 and so DBL_MAX. "1e-400" gives -400 and so 0.
    magnitude = power > 0 ? DBL_MAX : 0.0;
  } else if (result.ec != std::errc() || !(magnitude <= DBL_MAX)) {
    // A success above DBL_MAX reads as DBL_MAX. Any other error reads as 0.
    magnitude = result.ec == std::errc() ? DBL_MAX : 0.0;
  }
  // The sign is applied after the repair, so "-1e400" reads as -DBL_MAX and "-0" as negative zero.
  return negative ? -magnitude : magnitude;
}

// A text with no number reads as 0 before clamping, so a range without 0 gives its nearer end.
double DecimalRange::Read(std::string_view text) const { return Clamp(ParseDecimal(text).value_or(0.0)); }

double DecimalRange::Read(const char* text, double absent) const {
  return text != nullptr ? Read(std::string_view(text)) : absent;
}

}  // namespace orrivel
