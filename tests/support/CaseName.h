#pragma once
// Names of parameterised cases, so that a failing case reads as its case ("3_woodmouse_cytb_phy")
// instead of a bare position and the bytes of its parameter. Each name starts with the case's
// position, which keeps cases apart that describe alike; the rest is the case's description with
// every run of characters other than letters and digits turned into one '_'.
//
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, Values(...), testnames::Printed{});
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, Values(...),
//                            testnames::by([](const Case& c) { return testnames::join(c.file, c.k); }));

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testnames {

// Letters and digits kept, other runs one '_', at most 60 characters.
inline std::string identifier(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (out.size() >= 60) break;
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) out += c;
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// One part of a description: texts as they are, a char as itself (else as its code), a bool as its word, numbers
// in decimal (a minus as "minus"), anything else as the test framework prints it.
template <class T>
std::string part(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, char>) {
    if (std::isalnum(static_cast<unsigned char>(value)) != 0) return std::string(1, value);
    return "char" + std::to_string(static_cast<int>(static_cast<unsigned char>(value)));
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return value == nullptr ? "null" : (*value == 0 ? "empty" : std::string(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    const std::string_view text(value);
    return text.empty() ? "empty" : std::string(text);
  } else if constexpr (std::is_arithmetic_v<T>) {
    std::string text = ::testing::PrintToString(value);
    if (!text.empty() && text[0] == '-') text.replace(0, 1, "minus");
    return text;
  } else {
    return ::testing::PrintToString(value);
  }
}

template <class... Parts>
std::string join(const Parts&... parts) {
  std::string out;
  ((out += (out.empty() ? "" : "_") + identifier(part(parts))), ...);
  return out;
}

inline std::string numbered(std::size_t index, const std::string& description) {
  const std::string text = identifier(description);
  return std::to_string(index) + (text.empty() ? "" : "_" + text);
}

template <class T>
std::string describe(const T& value) {
  if constexpr (requires { std::tuple_size<T>::value; }) {
    return std::apply([](const auto&... items) { return join(describe(items)...); }, value);
  } else {
    return part(value);
  }
}

// For parameters that print themselves (texts, numbers, tuples of them, cases with PrintTo or <<).
struct Printed {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return numbered(info.index, describe(info.param));
  }
};

// For cases described by a function of the case.
template <class F>
struct By {
  F describe;
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return numbered(info.index, describe(info.param));
  }
};

template <class F>
By<F> by(F f) {
  return By<F>{std::move(f)};
}

}  // namespace testnames
