/*
 * Pins down how the expression engine reads, computes and fails, with tables of short expressions
 * and their results. One engine and one variable map serve a whole table, so an evaluation must
 * not disturb the next, not even after an error.
 */
#include <gtest/gtest.h>

#include "MathExpr.h"
#include "ScopedTestConditions.h"

using MathExprNameSpace::MathExpr;
using MathExprNameSpace::MathExprException;

TEST(ShowroomMathExpr, NumbersAndOperators)
{
	MathExpr engine;
	MathExpr::VariableMap variables;
	struct Case
	{
		const char* text;
		float expected;
	};
	// Powers group from the left, (2^3)^2 = 64, but bind tighter than a leading minus, -(3^2) =
	// -9. Division by zero gives 0. Two values in a row leave the last one, so "0 ! 5" is !5 = 0.
	// The left operand sets the kind: 3 == '3' compares numbers, '3' == 3 does not.
	for (const Case& c : {Case {"1+2*3", 7}, Case {"(1+2)*3", 9}, Case {"2^3^2", 64}, Case {"-3^2", -9}, Case {"2*-3", -6},
			 Case {"7/0", 0}, Case {"7/2", 3.5f}, Case {"5>>1", 2}, Case {"1<<4", 16}, Case {"1 < 2 && 2 < 3", 1}, Case {"!0", 1},
			 Case {"!5", 0}, Case {"true + true", 2}, Case {"1 2", 2}, Case {"'3' == 3", 0}, Case {"3 == '3'", 1},
			 Case {"1 + 'ab'", 1}, Case {"-(2+3)", -5}, Case {"+4", 4}, Case {"0x10 + 1", 17}, Case {"1 || 0", 1}, Case {"2 != 2", 0},
			 Case {"1 ! 0", 1}, Case {"0 ! 5", 0}})
	{
		MathExpr::Value result = engine.eval(c.text, &variables);
		EXPECT_FLOAT_EQ(result.toNumber(), c.expected) << c.text;
	}
	// Text on the left makes the plus join, and the number is written with six decimals.
	EXPECT_EQ(engine.eval("'ab' + 1", &variables).toString(), "ab1.000000");
}

TEST(ShowroomMathExpr, Variables)
{
	MathExpr engine;
	MathExpr::VariableMap variables;
	MathExpr::Value x;
	x.kind = MathExpr::Value::kNumber;
	x.number = 4;
	variables["x"] = x;
	EXPECT_FLOAT_EQ(engine.eval("x * x + 1", &variables).toNumber(), 17);
	// Text in quotes is left alone, so 'b' raises no error although the map has no b.
	EXPECT_EQ(engine.ReplaceVariables("a + 'b' * 2", {{"a", "10"}}), "10 + 'b' * 2");
	try
	{
		engine.ReplaceVariables("a + 1", {});
		ADD_FAILURE();
	}
	catch (const MathExprException& e)
	{
		EXPECT_EQ(e.code(), MathExprNameSpace::eEvalResult_UnknownVariable);
	}
}

TEST(ShowroomMathExpr, FailuresCarryCodeMessageAndText)
{
	MathExpr engine;
	MathExpr::VariableMap variables;
	struct Case
	{
		const char* text;
		bool nullMap;
		int code;
		const char* message;
		const char* detail;
	};
	// With a null map even true fails, although the first test evaluates it with an empty map.
	for (const Case& c : {Case {"", false, 3, "Empty Expression", ""}, Case {"   ", false, 3, "Empty Expression", ""},
			 Case {"1+", false, 3, "Invalid equation.", ""}, Case {"*2", false, 2, "Unrecognized unary operator: '*'", "*"},
			 Case {"1 % 2", false, 4, "Unknown operator: 1.000000 % 2.000000.", "%"},
			 Case {"x + 1", false, 1, "Unable to find the variable 'x'.", "x"},
			 Case {"true", true, 0, "Detected variable, but the variable map is null.", ""},
			 Case {"(1+2", false, 3, "Invalid equation.", ""}, Case {"1+2)", false, 3, "Invalid equation.", ""}})
	{
		try
		{
			engine.eval(c.text, c.nullMap ? nullptr : &variables);
			ADD_FAILURE() << "no error for " << c.text;
		}
		catch (const MathExprException& e)
		{
			EXPECT_EQ(e.code(), c.code) << c.text;
			EXPECT_STREQ(e.what(), c.message) << c.text;
			EXPECT_EQ(e.text(), c.detail) << c.text;
		}
	}
}

TEST(ShowroomMathExpr, NumbersReadAndPrintAlikeInALocaleWithADecimalComma)
{
	const VornicTest::ScopedLocale german;
	if (!german.IsSet())
		GTEST_SKIP() << "no locale with a decimal comma installed";
	MathExpr engine;
	MathExpr::VariableMap variables;
	// A reader that follows the locale would stop at the point and compute 1 + 1 = 2.
	EXPECT_FLOAT_EQ(engine.eval("1.5+1", &variables).toNumber(), 2.5f);
	// Printing by the locale would give a1,000000.
	EXPECT_EQ(engine.eval("'a' + 1", &variables).toString(), "a1.000000");
	EXPECT_FLOAT_EQ(engine.eval("'2.5' * 2", &variables).toNumber(), 5.0f);
	EXPECT_EQ(engine.ReplaceVariables("2.5e-1 + a", {{"a", "10"}}), "2.5e-1 + 10");
}
