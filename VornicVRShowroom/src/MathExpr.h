/*
 * Declares an expression evaluator in which results, variables and queued tokens share one tagged
 * Value type, and in which an exception type carries a failure code and a text beside its message.
 */
#pragma once

// A small expression engine: numbers, quoted strings, true/false and named variables with
// arithmetic, shift, comparison and logical operators, evaluated through reverse Polish notation.

#include <map>
#include <queue>
#include <stdexcept>
#include <string>

namespace MathExprNameSpace
{

enum EvalResult : int
{
	// The first failure code is 0, so a zero code does not mean success.
	eEvalResult_NullVariableMap = 0,
	eEvalResult_UnknownVariable = 1,
	eEvalResult_UnrecognizedUnary = 2,
	eEvalResult_InvalidEquation = 3,
	eEvalResult_UnknownOperator = 4,
	eEvalResult_InvalidToken = 5,
};

class MathExprException : public std::domain_error
{
public:
	MathExprException(EvalResult code, const std::string& message, const std::string& text)
		: std::domain_error(message), m_code(code), m_text(text)
	{
	}
	EvalResult code() const { return m_code; }
	const std::string& text() const { return m_text; }

private:
	EvalResult m_code;
	std::string m_text;
};

class MathExpr
{
public:
	struct Value
	{
		enum : int
		{
			// The kinds are separate bits, so one mask can test for several: 6 covers kNumber and
			// kText.
			kOperator = 1,
			kNumber = 2,
			kText = 4,
		};
		// A default Value has kind 0, which matches none of the three bits.
		int kind = 0;
		float number = 0.0f;
		std::string text;

		float toNumber();
		std::string toString();
	};

	using VariableMap = std::map<std::string, Value>;

	MathExpr();

	Value eval(const char* expression, VariableMap* variables);
	std::string ReplaceVariables(const char* expression, std::map<std::string, std::string> variables);
	// The precedence table comes in by value, so changes made to it during parsing stay out of the
	// caller's map.
	std::queue<Value> toRPN(const char* expression, VariableMap* variables, std::map<std::string, int> precedence);

private:
	std::map<std::string, int> m_precedence;
};

} // namespace MathExprNameSpace
