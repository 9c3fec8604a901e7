/*
 * Evaluates text expressions of numbers, quoted strings, variables and operators. toRPN scans the
 * text once and uses an operator stack to put the tokens into postfix order; eval then runs that
 * queue over a stack of values, and the value on top is the result. ReplaceVariables scans in the
 * same way but writes text back with the variables filled in, so a change to how tokens are split
 * belongs in both scanners. In both, operandExpected decides whether a sign is a prefix or stands
 * between two operands. Errors in an expression are thrown as MathExprException.
 */
#include "MathExpr.h"

#include "VornicCLocale.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <stack>

namespace MathExprNameSpace
{

namespace
{

// Prefix operators sit on the operator stack under these names; they bind tighter than the
// multiplicative operators and looser than "^", so -3^2 is -(3^2) and 2*-3 is 2*(-3).
const char* const kUnaryMinus = "u-";
const char* const kUnaryPlus = "u+";
const char* const kUnaryNot = "u!";
// Lies between the 3 of "*" and the 4 of "^" in the constructor's table. The table holds whole
// numbers, which is why PrecedenceOf returns a double.
constexpr double kUnaryPrecedence = 3.5;

// The names contain a letter, and an operator scanned from an expression stops before any letter,
// so typed text can't be mistaken for one of them.
bool IsUnary(const std::string& op)
{
	return op == kUnaryMinus || op == kUnaryPlus || op == kUnaryNot;
}

double PrecedenceOf(const std::map<std::string, int>& table, const std::string& op)
{
	if (IsUnary(op))
		return kUnaryPrecedence;
	// An operator missing from the table ranks at 0, between the comparisons and the shifts. It
	// travels through toRPN this way and is refused by eval.
	const auto it = table.find(op);
	return it == table.end() ? 0.0 : static_cast<double>(it->second);
}

bool IsIdentifierStart(char c)
{
	return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
	return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool EndsOperator(char c)
{
	// The terminating zero has to be in this list, as the scanning loops have no other test for
	// the end of the text.
	return c == '\0' || std::isspace(static_cast<unsigned char>(c)) || IsIdentifierChar(c) || c == '"' || c == '\'' ||
		c == '(' || c == ')';
}

std::string UnaryNameFor(const std::string& op)
{
	if (op == "-")
		return kUnaryMinus;
	if (op == "+")
		return kUnaryPlus;
	if (op == "!")
		return kUnaryNot;
	throw MathExprException(eEvalResult_UnrecognizedUnary, "Unrecognized unary operator: '" + op + "'", op);
}

[[noreturn]] void ThrowInvalidEquation()
{
	throw MathExprException(eEvalResult_InvalidEquation, "Invalid equation.", "");
}

MathExpr::Value Number(float n)
{
	MathExpr::Value v;
	v.kind = MathExpr::Value::kNumber;
	v.number = n;
	return v;
}

MathExpr::Value OperatorToken(const std::string& op)
{
	MathExpr::Value v;
	v.kind = MathExpr::Value::kOperator;
	v.text = op;
	return v;
}

bool IsNonZero(float n)
{
	return n != 0.0f;
}

} // namespace

float MathExpr::Value::toNumber()
{
	// kind is a set of bits: a value can be number and text at once. Parsing a text keeps the text
	// and adds the number bit, so the next call returns the stored number, and later tests of kind
	// see both.
	if (kind == kOperator)
		return 0.0f;
	if (kind & kNumber)
		return number;
	number = static_cast<float>(Vornic::ParseDoubleC(text.c_str(), nullptr));
	kind |= kNumber;
	return number;
}

std::string MathExpr::Value::toString()
{
	if (kind == kOperator || (kind & kText))
		return text;
	// The formatted text is kept beside the number, just as toNumber keeps the parsed number.
	text = Vornic::FormatFixedC(static_cast<double>(number), 6);
	kind |= kText;
	return text;
}

MathExpr::MathExpr()
{
	// A higher number binds tighter, so 1+2*3 is 1+(2*3). The keys also tell the scanners where a
	// run of symbols may be split. The rank of "(" is not what holds operators back: toRPN tests
	// for it by name.
	m_precedence = {{"(", -10}, {"||", -3}, {"&&", -2}, {">", -1}, {">=", -1}, {"<", -1}, {"<=", -1}, {"==", -1},
		{"!=", -1}, {"<<", 1}, {">>", 1}, {"+", 2}, {"-", 2}, {"*", 3}, {"/", 3}, {"^", 4}, {"!", 5}};
}

std::queue<MathExpr::Value> MathExpr::toRPN(const char* expression, VariableMap* variables, std::map<std::string, int> precedence)
{
	std::queue<Value> output;
	std::stack<std::string> operators;
	// True at the start and after an operator, false after an operand. Brackets leave it alone:
	// after "(" an operand is still due, and after ")" the operand inside has already cleared it.
	bool operandExpected = true;
	const char* p = expression ? expression : "";

	while (*p)
	{
		if (std::isspace(static_cast<unsigned char>(*p)))
		{
			++p;
			continue;
		}
		if (IsIdentifierStart(*p))
		{
			const char* start = p;
			while (IsIdentifierChar(*p))
				++p;
			const std::string name(start, p);
			// This test comes before the names are compared, so even "true" and "false" need a
			// variable map.
			if (!variables)
				throw MathExprException(eEvalResult_NullVariableMap, "Detected variable, but the variable map is null.", "");
			if (name == "true")
				output.push(Number(1.0f));
			else if (name == "false")
				output.push(Number(0.0f));
			else
			{
				const auto it = variables->find(name);
				if (it == variables->end())
					throw MathExprException(eEvalResult_UnknownVariable, "Unable to find the variable '" + name + "'.", name);
				output.push(it->second);
			}
			operandExpected = false;
			continue;
		}
		// A number must start with a digit. In ".5" the dot goes to the operator branch, where it
		// is refused as a prefix if an operand is due.
		if (std::isdigit(static_cast<unsigned char>(*p)))
		{
			char* end = nullptr;
			const double value = Vornic::ParseDoubleC(p, &end);
			output.push(Number(static_cast<float>(value)));
			// Steps at least one character even if the parser consumed nothing, so the loop always
			// moves on.
			p = end > p ? end : p + 1;
			operandExpected = false;
			continue;
		}
		if (*p == '"' || *p == '\'')
		{
			const char quote = *p++;
			const char* start = p;
			while (*p && *p != quote)
				++p;
			Value v;
			v.kind = Value::kText;
			v.text.assign(start, p);
			output.push(v);
			// A text without its closing quote runs to the end of the expression; stepping further
			// would pass the terminating zero.
			if (*p)
				++p;
			operandExpected = false;
			continue;
		}
		if (*p == '(')
		{
			operators.push("(");
			++p;
			continue;
		}
		if (*p == ')')
		{
			// Operators inside the brackets are output before anything outside them. If no "("
			// turns up, the stack runs empty and the equation is refused.
			while (!operators.empty() && operators.top() != "(")
			{
				output.push(OperatorToken(operators.top()));
				operators.pop();
			}
			if (operators.empty())
				ThrowInvalidEquation();
			operators.pop();
			++p;
			continue;
		}

		const char* start = p;
		while (!EndsOperator(*p))
			++p;
		std::string op(start, p);
		// A run such as "*-" is an operator followed by a prefix operator: keep the longest
		// known operator (or the prefix operator itself) and read the rest again.
		if (operandExpected && op.size() > 1 && (op[0] == '-' || op[0] == '+' || op[0] == '!'))
		{
			// In "--3" the run is "--"; only the first "-" is taken, and p moves back so that the
			// second is read as another prefix.
			op.resize(1);
			p = start + 1;
		}
		else if (!operandExpected && op.size() > 1 && precedence.find(op) == precedence.end())
		{
			// Longest first, so "2>=-1" gives ">=" and not ">", leaving "-" to be read as a
			// prefix. A run with no known beginning stays whole and is refused in eval.
			for (size_t length = op.size() - 1; length >= 1; --length)
				if (precedence.find(op.substr(0, length)) != precedence.end())
				{
					op.resize(length);
					p = start + length;
					break;
				}
		}
		if (operandExpected)
		{
			// A prefix operator pops nothing: it applies to the operand that follows.
			operators.push(UnaryNameFor(op));
			// operandExpected stays true, so prefixes can follow one another and an operand is
			// still due.
			continue;
		}
		const double mine = PrecedenceOf(precedence, op);
		// Equal ranks are output too, so operators group from the left: 8-3-2 is (8-3)-2 = 3, and
		// 2^3^2 is (2^3)^2 = 64.
		while (!operators.empty() && operators.top() != "(" && PrecedenceOf(precedence, operators.top()) >= mine)
		{
			output.push(OperatorToken(operators.top()));
			operators.pop();
		}
		operators.push(op);
		operandExpected = true;
	}
	while (!operators.empty())
	{
		// A "(" still on the stack was never closed.
		if (operators.top() == "(")
			ThrowInvalidEquation();
		output.push(OperatorToken(operators.top()));
		operators.pop();
	}
	return output;
}

MathExpr::Value MathExpr::eval(const char* expression, VariableMap* variables)
{
	std::queue<Value> rpn = toRPN(expression, variables, m_precedence);
	// Text with no operand and no operator, such as blanks or "()", ends up here.
	if (rpn.empty())
		throw MathExprException(eEvalResult_InvalidEquation, "Empty Expression", "");

	std::stack<Value> values;
	while (!rpn.empty())
	{
		// A copy, so the conversions that toNumber and toString store in a value stay within this
		// evaluation.
		Value token = rpn.front();
		rpn.pop();
		if (token.kind != Value::kOperator)
		{
			if (!(token.kind & (Value::kNumber | Value::kText)))
			{
				const std::string shown = token.toString();
				throw MathExprException(eEvalResult_InvalidToken, "Invalid token '" + shown + "'.", shown);
			}
			values.push(token);
			continue;
		}
		const std::string& op = token.text;
		if (IsUnary(op))
		{
			// A prefix with nothing after it, such as a lone "-", passes toRPN and is caught here;
			// "2*" is caught by the matching test for two operands.
			if (values.empty())
				ThrowInvalidEquation();
			Value operand = values.top();
			values.pop();
			const float n = operand.toNumber();
			if (op == kUnaryMinus)
				values.push(Number(-n));
			else if (op == kUnaryPlus)
				values.push(Number(n));
			else
				values.push(Number(n == 0.0f ? 1.0f : 0.0f));
			continue;
		}
		if (values.size() < 2)
			ThrowInvalidEquation();
		// The right operand was pushed last and so comes off first; swapping these would turn 5-3
		// into 3-5.
		Value right = values.top();
		values.pop();
		Value left = values.top();
		values.pop();

		// Both sides have been worked out by now, so "&&" and "||" skip nothing: an unknown
		// variable on the right throws even when the left side settles the answer.
		auto truth = [](bool b) { return Number(b ? 1.0f : 0.0f); };
		auto equals = [](Value& l, Value& r) {
			// Two numbers compare as numbers. Otherwise the left side chooses: a text compares as
			// text with the right side's toString, while a number makes the right side parse as a
			// number. Swapping the sides can therefore change the answer.
			if ((l.kind & Value::kNumber) && (r.kind & Value::kNumber))
				return l.number == r.number;
			if (l.kind & Value::kText)
				return l.text == r.toString();
			return l.toNumber() == r.toNumber();
		};

		if (op == "+")
		{
			// The left side decides: 1 + "2" adds to 3, while "a" + "b" joins to "ab". A left
			// value that holds both forms counts as a number.
			if (left.kind & Value::kNumber)
				values.push(Number(left.toNumber() + right.toNumber()));
			else
			{
				Value v;
				v.kind = Value::kText;
				v.text = left.text + right.toString();
				values.push(v);
			}
		}
		else if (op == "-")
			values.push(Number(left.toNumber() - right.toNumber()));
		else if (op == "*")
			values.push(Number(left.toNumber() * right.toNumber()));
		else if (op == "/")
		{
			const float r = right.toNumber();
			// Dividing by zero gives 0, not infinity or a NaN.
			values.push(Number(r == 0.0f ? 0.0f : left.toNumber() / r));
		}
		else if (op == "^")
			values.push(Number(std::pow(left.toNumber(), right.toNumber())));
		else if (op == "<<" || op == ">>")
		{
			// Converting a float outside the int range is undefined in C++, so such values are
			// held at the limits first and a NaN becomes 0. Fractions are cut off: 2.9 becomes 2.
			auto toInt = [](float f) -> int32_t {
				if (std::isnan(f))
					return 0;
				if (f >= 2147483647.0f)
					return INT32_MAX;
				if (f <= -2147483648.0f)
					return INT32_MIN;
				return static_cast<int32_t>(f);
			};
			const int32_t l = toInt(left.toNumber());
			// Only the low five bits count, which keeps the shift within 0 to 31: 1 << 33 shifts
			// by 1 and gives 2, and a shift of -1 becomes 31.
			const int shift = toInt(right.toNumber()) & 31;
			// The left shift is done unsigned, so bits may run into the sign without signed
			// overflow.
			const int32_t r = op == "<<" ? static_cast<int32_t>(static_cast<uint32_t>(l) << shift) : (l >> shift);
			values.push(Number(static_cast<float>(r)));
		}
		else if (op == ">")
			values.push(truth(left.toNumber() > right.toNumber()));
		else if (op == ">=")
			values.push(truth(left.toNumber() >= right.toNumber()));
		else if (op == "<")
			values.push(truth(left.toNumber() < right.toNumber()));
		else if (op == "<=")
			values.push(truth(left.toNumber() <= right.toNumber()));
		else if (op == "&&")
			values.push(truth(IsNonZero(left.toNumber()) && IsNonZero(right.toNumber())));
		else if (op == "||")
			values.push(truth(IsNonZero(left.toNumber()) || IsNonZero(right.toNumber())));
		else if (op == "==")
			values.push(truth(equals(left, right)));
		else if (op == "!=")
			values.push(truth(!equals(left, right)));
		else if (op == "!")
			// Between two operands "!" negates the right one and ignores the left.
			values.push(truth(right.toNumber() == 0.0f));
		else
		{
			// Operators that are not in the table get this far, since toRPN passes them on
			// unchecked.
			const std::string message = "Unknown operator: " + left.toString() + " " + op + " " + right.toString() + ".";
			throw MathExprException(eEvalResult_UnknownOperator, message, op);
		}
	}
	return values.top();
}

std::string MathExpr::ReplaceVariables(const char* expression, std::map<std::string, std::string> variables)
{
	std::string result;
	bool operandExpected = true;
	int depth = 0;
	const char* p = expression ? expression : "";
	while (*p)
	{
		if (std::isspace(static_cast<unsigned char>(*p)))
		{
			result += *p++;
			continue;
		}
		if (IsIdentifierStart(*p))
		{
			const char* start = p;
			while (IsIdentifierChar(*p))
				++p;
			const std::string name(start, p);
			// These two stay as words for toRPN to read, so a variable of either name is never
			// looked up.
			if (name == "true" || name == "false")
				result += name;
			else
			{
				const auto it = variables.find(name);
				if (it == variables.end())
					throw MathExprException(eEvalResult_UnknownVariable, "Unable to find the variable '" + name + "'.", name);
				// The inserted text is not scanned again: a name inside it stays a name.
				result += it->second;
			}
			operandExpected = false;
			continue;
		}
		if (std::isdigit(static_cast<unsigned char>(*p)))
		{
			char* end = nullptr;
			// Called only to find where the number ends; its characters are copied as written, so
			// nothing is rounded or reformatted.
			Vornic::ParseDoubleC(p, &end);
			const char* stop = end > p ? end : p + 1;
			result.append(p, stop);
			p = stop;
			operandExpected = false;
			continue;
		}
		if (*p == '"' || *p == '\'')
		{
			const char quote = *p;
			// start includes the opening quote, so the text is copied with its quotes and a name
			// inside it isn't replaced.
			const char* start = p++;
			while (*p && *p != quote)
				++p;
			if (*p)
				++p;
			result.append(start, p);
			operandExpected = false;
			continue;
		}
		if (*p == '(' || *p == ')')
		{
			depth += *p == '(' ? 1 : -1;
			// A ")" ahead of its "(" is refused at once, as toRPN does.
			if (depth < 0)
				ThrowInvalidEquation();
			result += *p++;
			continue;
		}
		const char* start = p;
		while (!EndsOperator(*p))
			++p;
		std::string op(start, p);
		if (operandExpected && op.size() > 1 && (op[0] == '-' || op[0] == '+' || op[0] == '!'))
		{
			op.resize(1);
			p = start + 1;
		}
		else if (!operandExpected && op.size() > 1 && m_precedence.find(op) == m_precedence.end())
		{
			// The same longest-first split as in toRPN: "*-" becomes "*", and "-" is read again as
			// a prefix.
			for (size_t length = op.size() - 1; length >= 1; --length)
				if (m_precedence.find(op.substr(0, length)) != m_precedence.end())
				{
					op.resize(length);
					p = start + length;
					break;
				}
		}
		if (operandExpected)
		{
			// Called for its exception alone. The name it returns is dropped because the output
			// needs the symbol as written, "-" and not "u-".
			UnaryNameFor(op);
			result += op;
			continue;
		}
		result += op;
		operandExpected = true;
	}
	return result;
}

} // namespace MathExprNameSpace
