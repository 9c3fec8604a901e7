// Notes the head name of every variable in a parse tree of the generated Lua parser, and whether
// each statement is one Lua runs (a call, or an assignment to variables).
#pragma once

#include "CoreMinimal.h"
#include "LuaBaseListener.h"
#include "VornicAntlrUtils.h"

class FLuaExpressionVariablesCollector : public LuaBaseListener
{
public:
	void exitPrimaryexp(LuaParser::PrimaryexpContext* Context) override;
	void exitExprstat(LuaParser::ExprstatContext* Context) override;

	const FVornicLuaNames& GetNames() const { return Names; }
	// False once a statement was neither a call nor an assignment to variables (Lua refuses it).
	bool IsLua() const { return bLua; }

private:
	FVornicLuaNames Names;
	bool bLua = true;
};
