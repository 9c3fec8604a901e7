// The expression compiler against the expression library's own functional test lines, and the
// language's edges that scene conditions rely on.
#include <gtest/gtest.h>

#include "EventsSystems/Expressions/VornicExpressionEngine.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

using namespace Vornic::ExprEngine;

namespace
{
	// The test corpora kept in the source tree, each with its licence.
	std::filesystem::path CorporaDir()
	{
		return std::filesystem::path(VORNIC_SOURCE_DIR) / "Tests" / "Fixtures" / "Corpora";
	}

	struct FCorpusResult
	{
		int Lines = 0;
		int Passed = 0;
		int SpecialFunctionLines = 0;
		std::vector<std::string> Failures;
	};

	// Every line compiled against one table (constants and x, y, z, w), evaluated in file order.
	FCorpusResult RunCorpus(const std::filesystem::path& File)
	{
		FCorpusResult Result;
		FSymbolTable Table;
		Table.AddConstants();
		for (const char* Name : {"x", "y", "z", "w"})
		{
			Table.CreateVariable(Name);
		}
		std::ifstream In(File);
		std::string Line;
		while (std::getline(In, Line))
		{
			if (Line.empty())
			{
				continue;
			}
			++Result.Lines;
			FExpression Expression;
			Expression.RegisterSymbolTable(Table);
			FParser Parser;
			// The library's numbered special functions ($f00 ... $f99) are not part of this language:
			// such a line fails to compile, saying so.
			if (Line.find("$f") != std::string::npos)
			{
				if (Parser.Compile(Line, Expression) || Parser.Error().find("special functions") == std::string::npos)
				{
					Result.Failures.push_back(Line + "  (not refused as a special function: " + Parser.Error() + ")");
					continue;
				}
				++Result.SpecialFunctionLines;
				continue;
			}
			if (!Parser.Compile(Line, Expression))
			{
				Result.Failures.push_back(Line + "  (" + Parser.Error() + ")");
				continue;
			}
			const double Value = Expression.Value();
			if (Value == 1.0)
			{
				++Result.Passed;
			}
			else
			{
				Result.Failures.push_back(Line + "  (gave " + std::to_string(Value) + ")");
			}
		}
		return Result;
	}

	double Eval(const std::string& Text, FSymbolTable* Table = nullptr, std::string* OutError = nullptr)
	{
		FExpression Expression;
		if (Table)
		{
			Expression.RegisterSymbolTable(*Table);
		}
		FParser Parser;
		const bool bCompiled = Parser.Compile(Text, Expression);
		if (OutError)
		{
			*OutError = Parser.Error();
		}
		EXPECT_TRUE(bCompiled || OutError) << Text << ": " << Parser.Error();
		return bCompiled ? Expression.Value() : std::numeric_limits<double>::quiet_NaN();
	}
}

TEST(ExpressionEngine, PassesTheLibrarysFunctionalTestLines)
{
	const std::filesystem::path Dir = CorporaDir() / "exprtk";
	ASSERT_TRUE(std::filesystem::exists(Dir / "functional.txt")) << "the expression corpus is missing from " << Dir;
	int Lines = 0;
	int Passed = 0;
	int Special = 0;
	for (const char* Name : {"functional.txt", "functional_ext.txt"})
	{
		const FCorpusResult Result = RunCorpus(Dir / Name);
		EXPECT_GT(Result.Lines, 1000) << Name;
		for (size_t I = 0; I < Result.Failures.size() && I < 20; ++I)
		{
			ADD_FAILURE() << Name << ": " << Result.Failures[I];
		}
		EXPECT_TRUE(Result.Failures.empty()) << Name << ": " << Result.Failures.size() << " lines failed";
		Lines += Result.Lines;
		Passed += Result.Passed;
		Special += Result.SpecialFunctionLines;
	}
	std::printf("corpus: %d lines, %d passed, %d left out (numbered special functions)\n", Lines, Passed, Special);
	RecordProperty("lines", Lines);
	RecordProperty("passed", Passed);
	EXPECT_EQ(Passed + Special, Lines);
}

TEST(ExpressionEngine, OperatorsAndPrecedence)
{
	FSymbolTable Table;
	Table.AddConstants();
	Table.CreateVariable("x", 3.0);
	Table.CreateVariable("Speed", 2.5);
	const std::vector<std::pair<std::string, double>> Cases = {
		{"-2^2", -4.0},             // the sign binds looser than the power
		{"2^3^2", 512.0},           // the power is right-associative
		{"2^-1", 0.5},
		{"10 - 4 - 3", 3.0},
		{"7 % 4", 3.0},
		{"2x + 1", 7.0},            // implicit product
		{"(x)(2)", 6.0},
		{"1 < 2 < 3", 1.0},         // comparisons chain left to right
		{"x = 3 and x <> 4", 1.0},
		{"1 or 0 and 0", 1.0},      // and binds tighter than or
		{"not(x > 2) | x == 3", 1.0},
		{"1 xor 1", 0.0},
		{"x > 2 ? 10 : 20", 10.0},
		{"if (x > 5) 1; else if (x > 2) 2; else 3;", 2.0},
		{"if (x > 5) 1", std::numeric_limits<double>::quiet_NaN()}, // no else: no value
		{"speed * 2", 5.0},         // names ignore letter case
		{"SPEED", 2.5},
		{"1 /* comment */ + 1 # rest of line", 2.0},
		{"x; x + 1", 4.0},          // the last statement gives the value
		{"inf > 1e308", 1.0},
		{"1e999", std::numeric_limits<double>::infinity()},
	};
	for (const auto& [Text, Expected] : Cases)
	{
		const double Value = Eval(Text, &Table);
		if (std::isnan(Expected))
		{
			EXPECT_TRUE(std::isnan(Value)) << Text;
		}
		else
		{
			EXPECT_EQ(Value, Expected) << Text;
		}
	}
}

TEST(ExpressionEngine, StringsCompareConcatenateAndMatchAsUtf8)
{
	FSymbolTable Table;
	Table.CreateStringVariable("Name", "Grüße");
	Table.CreateStringVariable("Mode", "VR");
	const std::vector<std::pair<std::string, double>> Cases = {
		{"Name == 'Grüße'", 1.0},
		{"Name == 'grüße'", 0.0},          // string comparison keeps letter case
		{"Name ilike 'GRü*'", 1.0},        // ilike folds ASCII letters only
		{"'ü' in Name", 1.0},
		{"Mode + '-' + Mode == 'VR-VR'", 1.0},
		{"'abc' < 'abd'", 1.0},
		{"Mode like 'V?'", 1.0},
		{"'\\'q\\'' == '\\0x27q\\0x27'", 1.0},
		{"inrange('a', Mode, 'z')", 0.0}, // 'V' sorts before 'a'
	};
	for (const auto& [Text, Expected] : Cases)
	{
		std::string Error;
		const double Value = Eval(Text, &Table, &Error);
		EXPECT_EQ(Value, Expected) << Text << " " << Error;
	}

	// A string expression gives its text; its number is NaN.
	FExpression Expression;
	Expression.RegisterSymbolTable(Table);
	FParser Parser;
	ASSERT_TRUE(Parser.Compile("Mode + ' ' + Name", Expression));
	EXPECT_TRUE(Expression.IsString());
	EXPECT_EQ(Expression.StringValue(), "VR Grüße");
	EXPECT_TRUE(std::isnan(Expression.Value()));
}

TEST(ExpressionEngine, FaultyTextsFailWithTheirFirstFault)
{
	FSymbolTable Table;
	Table.CreateVariable("x");
	Table.CreateStringVariable("s");
	const std::vector<std::pair<std::string, std::string>> Cases = {
		{"", "Empty expression"},
		{"1 +", "Unexpected end"},
		{"(1 + 2", "Expected ')'"},
		{"y + 1", "Undefined symbol: 'y'"},
		{"s + 1", "different types"},
		{"sin(1, 2)", "Wrong number of arguments"},
		{"'open", "Unterminated string"},
		{"1 @ 2", "Invalid character"},
		{"x > 1 ? 'a' : 2", "differ in type"},
		{"1 2", "Invalid token"},
		{std::string(1000, '(') + "1" + std::string(1000, ')'), "nested too deeply"},
		// A function takes at most twenty arguments, however many it could sum.
		{"sum(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21)", "Wrong number of arguments for 'sum'"},
	};
	for (const auto& [Text, Fault] : Cases)
	{
		FExpression Expression;
		Expression.RegisterSymbolTable(Table);
		FParser Parser;
		EXPECT_FALSE(Parser.Compile(Text, Expression)) << Text;
		EXPECT_NE(Parser.Error().find(Fault), std::string::npos) << Text << " -> " << Parser.Error();
		EXPECT_FALSE(Expression.IsCompiled());
		EXPECT_TRUE(std::isnan(Expression.Value()));
	}
	FParser Parser;
	FExpression Expression;
	ASSERT_TRUE(Parser.Compile("1", Expression));
	EXPECT_EQ(Parser.Error(), "No Error");
	ASSERT_TRUE(Parser.Compile("sum(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)", Expression)) << Parser.Error();
	EXPECT_EQ(Expression.Value(), 210.0);
}

// What the engine leaves out of the library's language fails to compile with an error that names the
// feature: vectors, string ranges, `var` declarations and the numbered special functions. A variable
// named var is still a variable.
TEST(ExpressionEngine, TheLibrarysFeaturesLeftOutFailNamingTheFeature)
{
	FSymbolTable Table;
	Table.CreateVariable("x", 2.0);
	Table.CreateVariable("var", 5.0);
	Table.CreateStringVariable("s", "abc");
	const std::vector<std::pair<std::string, std::string>> Cases = {
		{"var y := 3; y + 1", "'var' declarations are not supported"},
		{"var v[3] := {1, 2, 3}; v[0] == 1", "'var' declarations are not supported"},
		{"x[1] + 2 > 0", "Vectors are not supported by this expression engine: 'x[...]'"},
		{"1 + v[0]", "Vectors are not supported by this expression engine: 'v[...]'"},
		{"s[0:1] == 'a'", "String ranges are not supported by this expression engine: 's[...]'"},
		{"$f01(1, 2, 3) > 0", "special functions ($f00 to $f99) are not supported by this expression engine: '$f01'"},
		{"x > 1 and $F99(1, 2, 3, 4) < 2", "special functions ($f00 to $f99) are not supported"},
	};
	for (const auto& [Text, Fault] : Cases)
	{
		FExpression Expression;
		Expression.RegisterSymbolTable(Table);
		FParser Parser;
		EXPECT_FALSE(Parser.Compile(Text, Expression)) << Text;
		EXPECT_NE(Parser.Error().find(Fault), std::string::npos) << Text << " -> " << Parser.Error();
	}
	EXPECT_EQ(Eval("var * 2 + x", &Table), 12.0);
}

// Texts too big to evaluate by recursion: long chains of operators, branches and nestings (as a
// scene document may hold) fail to compile; a long chain inside the limit compiles and evaluates.
TEST(ExpressionEngine, ExpressionsTooDeepToEvaluateAreCompileErrors)
{
	FSymbolTable Table;
	Table.CreateVariable("x", 1.0);
	Table.CreateStringVariable("s", "a");
	auto Repeat = [](const std::string& Part, int Times)
	{
		std::string Out;
		Out.reserve(Part.size() * size_t(Times));
		for (int I = 0; I < Times; ++I)
		{
			Out += Part;
		}
		return Out;
	};
	const std::pair<const char*, std::string> TooDeep[] = {
		{"a million terms", Repeat("x + ", 1000000) + "x"},
		{"a million constant terms", Repeat("1 + ", 1000000) + "1"},
		{"a million products", Repeat("x * ", 1000000) + "x"},
		{"eighty thousand concatenations", Repeat("s + ", 80000) + "s"},
		{"eighty thousand constant concatenations", Repeat("'a' + ", 80000) + "'a'"},
		{"a hundred thousand else-if branches", Repeat("if (x > 1) 1; else ", 100000) + "0"},
		{"a hundred thousand nested ternaries", Repeat("x > 1 ? 1 : ", 100000) + "0"},
		{"a hundred thousand nested calls", Repeat("abs(", 100000) + "x" + std::string(100000, ')')},
		{"a hundred thousand signs", std::string(100000, '-') + "x"},
		{"a hundred thousand powers", Repeat("x ^ ", 100000) + "x"},
		{"a hundred thousand and-terms", Repeat("x and ", 100000) + "x"},
	};
	for (const auto& [Name, Text] : TooDeep)
	{
		FExpression Expression;
		Expression.RegisterSymbolTable(Table);
		FParser Parser;
		EXPECT_FALSE(Parser.Compile(Text, Expression)) << Name;
		EXPECT_NE(Parser.Error().find("nested too deeply"), std::string::npos) << Name << " -> " << Parser.Error();
		EXPECT_FALSE(Expression.IsCompiled()) << Name;
	}
	FExpression Long;
	Long.RegisterSymbolTable(Table);
	FParser Parser;
	ASSERT_TRUE(Parser.Compile(Repeat("x + ", 9000) + "x", Long)) << Parser.Error();
	EXPECT_EQ(Long.Value(), 9001.0);
	FExpression Text;
	Text.RegisterSymbolTable(Table);
	ASSERT_TRUE(Parser.Compile(Repeat("s + ", 5000) + "s", Text)) << Parser.Error();
	EXPECT_EQ(Text.StringValue(), std::string(5001, 'a'));
}

TEST(ExpressionEngine, AssignmentsWriteVariablesOnlyWhenEnabled)
{
	FSymbolTable Table;
	Table.AddConstants();
	Table.CreateVariable("x", 1.0);
	Table.CreateStringVariable("s", "a");
	FParser Parser;
	FExpression Expression;
	Expression.RegisterSymbolTable(Table);
	ASSERT_TRUE(Parser.Compile("x += 2; x *= 3; s += 'b'; x", Expression)) << Parser.Error();
	EXPECT_EQ(Expression.Value(), 9.0);
	EXPECT_EQ(*Table.VariableRef("x"), 9.0);
	EXPECT_EQ(*Table.StringVariableRef("s"), "ab");
	EXPECT_FALSE(Parser.Compile("pi := 3", Expression)); // constants stay constant

	Parser.Settings.bAssignments = false;
	EXPECT_FALSE(Parser.Compile("x := 5", Expression));
	EXPECT_NE(Parser.Error().find("disabled"), std::string::npos);
	EXPECT_EQ(*Table.VariableRef("x"), 9.0);
}

TEST(ExpressionEngine, SymbolTableNamesAndConstants)
{
	FSymbolTable Table;
	Table.AddConstants();
	EXPECT_FALSE(Table.CreateVariable("sin"));     // built-in function names are reserved
	EXPECT_FALSE(Table.CreateVariable("and"));
	EXPECT_FALSE(Table.CreateVariable("2x"));
	EXPECT_FALSE(Table.CreateVariable("a b"));
	EXPECT_TRUE(Table.CreateVariable("door.open"));
	EXPECT_TRUE(Table.CreateVariable("Total", 4));
	EXPECT_FALSE(Table.CreateVariable("TOTAL")); // one symbol per name, any case
	EXPECT_FALSE(Table.CreateVariable("Max"));   // so are those of the variadic ones
	EXPECT_EQ(Table.VariableRef("pi"), nullptr);
	EXPECT_EQ(Eval("door.open + Total", &Table), 4.0);

	// A variable named like a constant is a symbol of its own: writing it never changes pi.
	ASSERT_TRUE(Table.CreateVariable("pi", 3.0));
	ASSERT_NE(Table.VariableRef("pi"), nullptr);
	*Table.VariableRef("pi") = 4.0;
	EXPECT_EQ(Eval("pi", &Table), 4.0);
	FSymbolTable Other;
	Other.AddConstants();
	EXPECT_DOUBLE_EQ(Eval("pi", &Other), M_PI);
}

TEST(ExpressionEngine, CollectsTheVariablesATextUses)
{
	FSymbolTable Table;
	Table.CreateVariable("Score");
	Table.CreateStringVariable("Player");
	Table.AddFunction("twice", 1, [](const double* A) { return 2 * A[0]; });
	std::vector<std::string> Names;
	ASSERT_TRUE(CollectVariables("twice(Score) > Limit and Player == 'Ann' or score > 1", &Table, Names));
	EXPECT_EQ(Names, (std::vector<std::string>{"Score", "Limit", "Player"}));
	EXPECT_FALSE(CollectVariables("Score >", &Table, Names));
	// Unknown names were the expression's own: the table did not grow.
	EXPECT_FALSE(Table.SymbolExists("Limit"));
}
