// Compiled formulas: a formula made only of numbers, cell references, binary
// operators, parentheses and function calls is read once into tokens, kept behind
// its text. Run against cells whose display texts read as plain numbers, it
// computes exactly what the text path computes (references replaced by display
// texts, the text checked, function calls resolved, then evaluated); whatever else
// a run meets it leaves to the text path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Room CompileFormula needs for any formula of at most 76 characters.
inline constexpr std::size_t compiledFormulaCapacity = 512;

// Writes the compiled form of a formula text (as typed) into out and returns its
// size, at least 1. Its first byte is 0 when the formula has no compiled form:
//   formula := term { operator term }      operator := + - * / % \ ^ & | !
//   term    := number | reference | "(" formula ")" | function "(" formula ")"
//   number  := digits [ "." digits ]
//   function := one of the seventeen function names
// with at least one reference, no sign before a term and nothing else in the text.
std::size_t CompileFormula(std::string_view formula, std::span<std::uint8_t, compiledFormulaCapacity> out);

// Runs a compiled form with the current display texts of the cells it names. True
// with value set when the result is decided: every named cell holds a Value or
// Formula whose display text reads as a plain number (not a negative one beside
// "^"), the calculation text would stay within its length limit and the
// evaluation ends without an abort or function error. False
// otherwise, and for a formula without compiled form: the text path decides.
bool RunCompiledFormula(const std::uint8_t* compiled, double& value);
