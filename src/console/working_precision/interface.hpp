// The interface of a working precision: the IEEE double-extended format
// (64-bit significand, 15-bit exponent) in which every arithmetic step is
// computed, rounded to nearest with ties to even.
//
//   struct Extended;                          a working value
//   void StartWorkingPrecision();             once, before the dialogue
//   void BeginGuardedSteps();                 before a conversion or a
//                                             calculation: no stale flags
//   Flagged<Extended> Widen(double);          exact
//   Flagged<Extended> Add(Extended, Extended);      and Subtract,
//   Flagged<Extended> Multiply(Extended, Extended); Divide: one rounding
//   Flagged<double> Narrow(Extended);         the second rounding
//   double NarrowValue(Extended);             the same, flags unread
//   Extended WidenValue(double);              and AddValue, SubtractValue,
//   Extended AddValue(Extended, Extended);    MultiplyValue, DivideValue:
//                                             the steps, flags unread
//   double AddDoubles(double, double);        and SubtractDoubles,
//                                             MultiplyDoubles, DivideDoubles:
//                                             widened, the step, narrowed,
//                                             flags unread
//   Extended Negate(Extended);                exact, raises nothing
//   Extended FromBits(ExtendedBits);  ExtendedBits ToBits(Extended);
//
// Every step returns the flags it raised. The reported ones (invalid, zero
// divide, overflow) are exactly the step's own; the x87 keeps underflow and
// inexact raised from earlier steps, since nothing ever reports them.
//
// Each implementation is a namespace of these functions, and names them
// once more in a struct (`Interface`) that its header holds to the concept
// below, so that the two cannot drift apart.
#pragma once

#include <type_traits>

#include "console/number_formats/extended_bits.hpp"
#include "console/working_precision/float_flags.hpp"

namespace shisoku {

namespace working_interface {
// Whether `function` points to a function of exactly this signature.
template <auto function, typename Signature>
inline constexpr bool kIs = std::is_same_v<decltype(function), Signature*>;
}  // namespace working_interface

template <typename I, typename E = typename I::Extended>
concept WorkingPrecision =
    std::is_trivially_copyable_v<E> &&
    working_interface::kIs<I::StartWorkingPrecision, void()> &&
    working_interface::kIs<I::BeginGuardedSteps, void()> &&
    working_interface::kIs < I::Widen,
        Flagged<E>(double)
> &&working_interface::kIs<I::Add, Flagged<E>(E, E)>&& working_interface::kIs<
      I::Subtract, Flagged<E>(E, E)>&& working_interface::
        kIs<I::Multiply, Flagged<E>(E, E)>&& working_interface::kIs<
            I::Divide, Flagged<E>(E, E)>&& working_interface::
            kIs<I::Narrow, Flagged<double>(E)>&& working_interface::kIs<
                I::WidenValue, E(double)>&& working_interface::kIs<I::AddValue,
                                                                   E(E, E)>&&
                working_interface::kIs<I::SubtractValue,
                                       E(E, E)>&& working_interface::
                    kIs<I::MultiplyValue, E(E, E)>&& working_interface::kIs<
                        I::DivideValue, E(E, E)>&& working_interface::
                        kIs<I::NarrowValue, double(E)>&& working_interface::kIs<
                            I::AddDoubles, double(double, double)>&&
                            working_interface::kIs<I::SubtractDoubles,
                                                   double(double, double)>&&
                                working_interface::kIs<I::MultiplyDoubles,
                                                       double(double, double)>&&
                                    working_interface::kIs<I::DivideDoubles,
                                                           double(double,
                                                                  double)>&&
                                        working_interface::kIs<
                                            I::Negate, E(E)>&&
                                            working_interface::kIs<
                                                I::FromBits, E(ExtendedBits)>&&
                                                working_interface::kIs<
                                                    I::ToBits, ExtendedBits(E)>;

// What both implementations write alike, once: two doubles widened, one
// step of the working precision and the result narrowed, flags unread.
template <auto widen_value, auto narrow_value, auto step>
inline double StepOnDoubles(double x, double y) {
  return narrow_value(step(widen_value(x), widen_value(y)));
}

}  // namespace shisoku
