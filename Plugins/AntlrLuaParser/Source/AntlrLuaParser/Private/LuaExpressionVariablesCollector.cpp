#include "LuaExpressionVariablesCollector.h"

namespace
{
	// A call ends in arguments; a variable is a bare name or ends in a field or an index.
	bool IsCall(LuaParser::SuffixedexpContext* Expression)
	{
		const std::vector<LuaParser::SuffixContext*> Suffixes = Expression->suffix();
		return !Suffixes.empty() && Suffixes.back()->args() != nullptr;
	}

	bool IsVariable(LuaParser::SuffixedexpContext* Expression)
	{
		const std::vector<LuaParser::SuffixContext*> Suffixes = Expression->suffix();
		return Suffixes.empty() ? Expression->primaryexp()->NAME() != nullptr : Suffixes.back()->args() == nullptr;
	}
}

void FLuaExpressionVariablesCollector::exitPrimaryexp(LuaParser::PrimaryexpContext* Context)
{
	// A name heads a variable; a parenthesised head has none of its own.
	if (antlr4::tree::TerminalNode* Name = Context->NAME())
	{
		Names.Add(FString(UTF8_TO_TCHAR(Name->getText().c_str())));
	}
}

void FLuaExpressionVariablesCollector::exitExprstat(LuaParser::ExprstatContext* Context)
{
	const std::vector<LuaParser::SuffixedexpContext*> Targets = Context->suffixedexp();
	if (Context->explist() == nullptr)
	{
		bLua = bLua && IsCall(Targets.front());
		return;
	}
	for (LuaParser::SuffixedexpContext* Target : Targets)
	{
		bLua = bLua && IsVariable(Target);
	}
}
