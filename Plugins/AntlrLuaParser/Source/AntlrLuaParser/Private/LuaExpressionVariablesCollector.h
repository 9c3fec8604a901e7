// Notes the head name of every variable in a parse tree of the generated Lua parser.
#pragma once

#include "CoreMinimal.h"
#include "LuaBaseListener.h"
#include "VornicAntlrUtils.h"

class FLuaExpressionVariablesCollector : public LuaBaseListener
{
public:
	void exitVar(LuaParser::VarContext* Context) override;

	const FVornicLuaNames& GetNames() const { return Names; }

private:
	FVornicLuaNames Names;
};
