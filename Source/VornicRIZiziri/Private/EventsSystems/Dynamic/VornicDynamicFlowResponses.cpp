/*
 * Steers a run to output 0 or output 1: by a boolean, by the result of a Lua expression, or to
 * both in turn. Inputs are resolved first, and a branch whose condition cannot be obtained ends
 * without firing either output.
 */
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"

#include "EventsSystems/VornicEventManager.h"
#include "UnLua.h"

#include <lua.hpp>

// Putting return in front makes the expression a chunk that yields its value: "1 < 2" is loaded as
// "return 1 < 2". Only nil and false count as false, so an expression that gives 0 is true.
const TCHAR* const UVornicDynamicResponseBranchOnExpression::EvaluateChunk = TEXT(
	"function Evaluate(Expression)\n"
	"  local Compiled = assert(load(\"return \" .. Expression))\n"
	"  local Result = Compiled()\n"
	"  return Result ~= nil and Result ~= false\n"
	"end\n");

void UVornicDynamicResponseBranch::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	// A condition that is empty or not a boolean steers nowhere.
	const FBooleanData* Condition = Inputs.IsValidIndex(1) ? DynamicDataAs<FBooleanData>(Inputs[1], EDynamicPortDataType::eBoolean) : nullptr;
	if (!Condition)
	{
		return;
	}
	ContinueRun(Context, FirstTwoOutputValues(), Condition->Value ? 0 : 1);
}

void UVornicDynamicResponseBranchOnExpression::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	const TOptional<FString> Expression = Inputs.IsValidIndex(1) ? ResolveDynamicString(Inputs[1]) : TOptional<FString>();
	if (!Expression)
	{
		return;
	}
	Script = EvaluateChunk;
	// The scene's own Lua state, where its scripts and variables live.
	lua_State* L = IsValid(EventManager) ? EventManager->GetLuaState() : UnLua::GetState();
	if (!L)
	{
		return;
	}
	if (IsValid(EventManager))
	{
		EventManager->RunLuaScript(Script);
	}
	else
	{
		FString Ignored;
		UnLua::RunChunk(L, Script, Ignored, "chunk");
	}
	// Remembered so that each exit below leaves the shared stack at the height it had here.
	const int Top = lua_gettop(L);
	lua_getglobal(L, "Evaluate");
	if (!lua_isfunction(L, -1))
	{
		lua_settop(L, Top);
		return;
	}
	// Lua wants the function below its argument, so this follows the lookup of Evaluate.
	const FTCHARToUTF8 Utf8(**Expression, Expression->Len());
	lua_pushlstring(L, Utf8.Get(), size_t(Utf8.Length()));
	// The scene's error reporter shows the error and tells the scene's error listeners.
	FString Error;
	if (IsValid(EventManager) ? !EventManager->CallLuaFunction(1, 1, &Error) : !UnLua::ProtectedCall(L, 1, 1, Error))
	{
		UE_LOG(LogTemp, Warning, TEXT("Branch on expression: %s"), *Error);
		lua_settop(L, Top);
		return;
	}
	const bool bTrue = lua_toboolean(L, -1) != 0;
	lua_settop(L, Top);
	ContinueRun(Context, FirstTwoOutputValues(), bTrue ? 0 : 1);
}

void UVornicDynamicResponseDoThen::Execute(const FVornicExecutionContextPtr& Context)
{
	const FVornicExecutionContextPtr Next = MakeContinuation(Context, FirstTwoOutputValues());
	FireOutput(0, Next);
	// Both outputs receive the same continuation, and output 0 is fired first.
	FireOutput(1, Next);
}
