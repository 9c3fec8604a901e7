// One condition or value text of a scene's event graph through the expression compiler, as the event
// manager compiles it: against a table with the system's functions, number and string variables,
// with assignments refused (conditions) and allowed; a text that compiles is evaluated as a number
// and as a string, twice with the same answer. The variables it names are extracted, and renaming
// every name to itself gives the text back unchanged.
#include "EventsSystems/Expressions/VornicExprTkAdapter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{
[[noreturn]] void Fail(const char* What, const std::string& Text)
{
	std::fprintf(stderr, "%s: %s\n", What, Text.c_str());
	std::abort();
}

bool Same(double A, double B)
{
	return (std::isnan(A) && std::isnan(B)) || std::memcmp(&A, &B, sizeof(A)) == 0;
}

struct FTable
{
	FTable()
	{
		Table.SetRandomSource([] { return 0.25; });
		Table.SetDeviceCategory(TEXT("Desktop"));
		Table.SetLanguageTag(TEXT("en-US"));
		Table.SetActiveMode(TEXT("Walk"));
		Table.SetInCollaboration(false);
		for (const char* Name : {"x", "y", "z", "w", "Score", "Lives.Left"})
		{
			Table.create_variable(Name, 2.5);
		}
		Table.create_stringvar("Name", "Ada");
		Table.create_stringvar("Mode", "");
	}
	Vornic::CVornicSymbolTable Table;
};

void CompileAndEvaluate(const std::string& Text, bool bAssignments)
{
	// A table of its own for each compile, so that an assignment of one evaluation cannot change the
	// next one's answer.
	FTable First;
	FTable Second;
	Vornic::CVornicParser Parser;
	Parser.SetAssignmentsEnabled(bAssignments);
	Vornic::CVornicExpression Expression;
	Expression.register_symbol_table(First.Table);
	if (!Parser.compile(Text, Expression))
	{
		return;
	}
	Vornic::CVornicExpression Again;
	Again.register_symbol_table(Second.Table);
	if (!Parser.compile(Text, Again))
	{
		Fail("a text that compiled once does not compile again", Text);
	}
	const double Value = Expression.value();
	const std::string String = Expression.string_value();
	if (Expression.is_string() != Again.is_string() || !Same(Value, Again.value()) || String != Again.string_value())
	{
		Fail("one text gives two answers", Text);
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const std::string Text(reinterpret_cast<const char*>(Data), Size);
	CompileAndEvaluate(Text, false);
	CompileAndEvaluate(Text, true);
	FTable Names;
	std::set<std::string> Used;
	if (Vornic::CVornicExpression::ExtractVariables(Text, Names.Table, Used))
	{
		std::map<std::string, std::string> Identity;
		for (const std::string& Name : Used)
		{
			Identity[Name] = Name;
		}
		if (Vornic::CVornicExpression::ReplaceNames(Text, Identity) != Text)
		{
			Fail("renaming every name to itself changes the text", Text);
		}
	}
	return 0;
}
