#include "LuaExpressionVariablesCollector.h"

void FLuaExpressionVariablesCollector::exitVar(LuaParser::VarContext* Context)
{
	// A variable headed by a name has that name as its own child; a parenthesised head has none.
	// A name the error recovery conjured up for a missing token is not in the text.
	antlr4::tree::TerminalNode* Name = Context->NAME();
	if (Name == nullptr || dynamic_cast<antlr4::tree::ErrorNode*>(Name) != nullptr)
	{
		return;
	}
	Names.Add(FString(UTF8_TO_TCHAR(Name->getText().c_str())));
}
