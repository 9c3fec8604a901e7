// The scene's expression classes: the system's functions, variable collection and renaming.
#include <gtest/gtest.h>

#include "EventsSystems/Expressions/VornicExprTkAdapter.h"

using namespace Vornic;

namespace
{
	// Compiles a text against a symbol table and returns its value, using a new expression and
	// parser on each call so that only the table carries state from one to the next. Without
	// OutError a failed compile fails the test; with it the parser's message is handed back, "No
	// Error" included, and the caller judges it. The tests use this to check functions, refusals
	// and errors, then call the static helpers that collect and rename variables directly on text.
	double Evaluate(CVornicSymbolTable& Table, const std::string& Text, std::string* OutError = nullptr)
	{
		CVornicExpression Expression;
		Expression.register_symbol_table(Table);
		CVornicParser Parser;
		const bool bCompiled = Parser.compile(Text, Expression);
		if (OutError)
		{
			*OutError = Parser.error();
		}
		EXPECT_TRUE(bCompiled || OutError) << Text << ": " << Parser.error();
		return Expression.value();
	}
}

TEST(ExprTkAdapter, SystemFunctions)
{
	CVornicSymbolTable Table;
	// In doubles 0.1 + 0.2 is 0.30000000000000004, so == would fail. The next two lines bracket
	// the tolerance: a gap of 2e-8 is too wide, one of 0.5e-8 is accepted.
	EXPECT_EQ(Evaluate(Table, "IsNearlyEqual(0.1 + 0.2, 0.3)"), 1.0);
	EXPECT_EQ(Evaluate(Table, "IsNearlyEqual(1, 1 + 2e-8)"), 0.0);
	EXPECT_EQ(Evaluate(Table, "IsNearlyEqual(1, 1 + 0.5e-8)"), 1.0);

	// The platform texts are strings, refreshed by the hook before each answer.
	int Refreshes = 0;
	Table.PreAccessPlatformData = [&]
	{
		++Refreshes;
		Table.SetInCollaboration(true);
		Table.SetDeviceCategory(TEXT("Desktop"));
		Table.SetLanguageTag(TEXT("fr-FR"));
		Table.SetActiveMode(TEXT("Orbit"));
	};
	EXPECT_EQ(Evaluate(Table, "InCollaboration() == 'true'"), 1.0);
	EXPECT_EQ(Refreshes, 1);
	std::string Error;
	// The function gives text, so comparing it with a number is a type error at compile time.
	Evaluate(Table, "InCollaboration() == 1", &Error);
	EXPECT_NE(Error.find("different types"), std::string::npos);
	EXPECT_EQ(Evaluate(Table, "GetDeviceCategory() + GetLanguage() + GetActiveMode() == 'Desktopfr-FROrbit'"), 1.0);
	// One from the first call and three from the joined texts. The refused comparison added none,
	// since the hook runs on evaluation and not on compiling.
	EXPECT_EQ(Refreshes, 4);

	// rand(): the source when set, else independent draws in [0, 1).
	double Sum = 0.0;
	for (int I = 0; I < 50; ++I)
	{
		const double R = Evaluate(Table, "rand()");
		EXPECT_GE(R, 0.0);
		EXPECT_LT(R, 1.0);
		Sum += R;
	}
	EXPECT_NE(Evaluate(Table, "rand()"), Evaluate(Table, "rand()"));
	// Fifty even draws add up to about 25. The limits are wide enough that chance alone will
	// practically never cross them, yet they catch a source stuck near 0 or 1.
	EXPECT_GT(Sum, 10.0);
	EXPECT_LT(Sum, 40.0);
	double Next = 0.25;
	// The assignment returns the raised value, so the draws are 0.5 and 0.75. Both are exact in
	// binary, which allows the comparison with ==.
	Table.SetRandomSource([&] { return Next += 0.25; });
	EXPECT_EQ(Evaluate(Table, "rand() + rand()"), 0.5 + 0.75);
}

TEST(ExprTkAdapter, ParserRefusesAssignmentsAndReportsItsFirstError)
{
	CVornicSymbolTable Table;
	ASSERT_TRUE(Table.create_variable("Health", 10));
	std::string Error;
	Evaluate(Table, "Health := 0", &Error);
	EXPECT_NE(Error.find("disabled"), std::string::npos);
	// The assignment was refused while compiling, so nothing ran that could have written the
	// variable.
	EXPECT_EQ(*Table.variable_ref("Health"), 10.0);
	Evaluate(Table, "Health >", &Error);
	EXPECT_NE(Error.find("Unexpected end"), std::string::npos);
	EXPECT_EQ(Evaluate(Table, "Health >= 10", &Error), 1.0);
	EXPECT_EQ(Error, "No Error");
	// NaN counts as true.
	CVornicExpression Expression;
	Expression.register_symbol_table(Table);
	CVornicParser Parser;
	ASSERT_TRUE(Parser.compile("0 / 0", Expression));
	// 0 / 0 is NaN, which is not equal to zero and therefore converts to true.
	EXPECT_TRUE(static_cast<bool>(Expression));
}

TEST(ExprTkAdapter, ExtractVariablesAddsOnlyOnSuccess)
{
	CVornicSymbolTable Table;
	Table.create_variable("Speed");
	Table.create_stringvar("Label");
	// The name already in the set shows that results are added to it and do not replace it.
	std::set<std::string> Names = {"Kept"};
	// Limit is collected although the table does not know it, while the function name and the
	// constant pi are left out.
	EXPECT_TRUE(CVornicExpression::ExtractVariables("Speed > Limit and Label == 'x' and IsNearlyEqual(Speed, pi)", Table, Names));
	EXPECT_EQ(Names, (std::set<std::string>{"Kept", "Label", "Limit", "Speed"}));
	EXPECT_FALSE(CVornicExpression::ExtractVariables("Speed > (", Table, Names));
	EXPECT_EQ(Names.size(), 4u);
}

TEST(ExprTkAdapter, ReplaceNamesRenamesExactNameTokensOnly)
{
	// Keys match with their letter case, inside whole name tokens only. In "2x" the number ends
	// before x, so x is a token of its own and becomes y, while x2 and x.y are single names and
	// stay.
	const std::map<std::string, std::string> Map = {{"Door", "Door1"}, {"x", "y"}};
	const std::vector<std::pair<std::string, std::string>> Cases = {
		{"Door == 1 and door == 2", "Door1 == 1 and door == 2"}, // letter case counts
		{"Name == 'Door'  /* Door */ or Door", "Name == 'Door'  /* Door */ or Door1"},
		{"DoorX + x2 + x.y + x", "DoorX + x2 + x.y + y"},          // whole tokens only
		{"2x+Door", "2y+Door1"},
		{"Door == 'unterminated", "Door == 'unterminated"},        // refused by the lexer: unchanged
	};
	for (const auto& [Text, Expected] : Cases)
	{
		EXPECT_EQ(CVornicExpression::ReplaceNames(Text, Map), Expected) << Text;
	}
}
