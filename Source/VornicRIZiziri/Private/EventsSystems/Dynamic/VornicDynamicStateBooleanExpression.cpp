#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpression.h"

#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"
#include "EventsSystems/VornicEventManager.h"
#include "UnLua.h"
#include "VornicBooleanWatch.h"
#include "VornicAntlrUtils.h"

TOptional<bool> VornicBooleanWatch::Evaluate(const AVornicEventManager* Events, const FString& Expression)
{
	lua_State* L = IsValid(Events) ? Events->GetLuaState() : UnLua::GetState();
	return L ? VornicSceneLua::EvaluateCondition(L, Expression) : TOptional<bool>();
}

TSet<UEventsVariable*> VornicBooleanWatch::ExtractVariables(const AVornicEventManager* Events, const FString& Expression)
{
	TSet<UEventsVariable*> Found;
	if (!IsValid(Events))
	{
		return Found;
	}
	for (const FString& Name : FVornicAntlrUtils::ExtractVariablesNames(Expression))
	{
		UEventsVariable* Variable = Events->GetVariableByName(Name);
		if (IsValid(Variable) && !Variable->IsBeingDestroyed())
		{
			Found.Add(Variable);
		}
	}
	return Found;
}

void UVornicDynamicStateBooleanExpression::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateBooleanExpression::StaticPass()
{
	Super::StaticPass();
	VornicBooleanWatch::StaticPass(*this);
}

void UVornicDynamicStateBooleanExpression::LivePass()
{
	Super::LivePass();
	VornicBooleanWatch::LivePass(*this);
}

void UVornicDynamicStateBooleanExpression::OnVariableChanged()
{
	VornicBooleanWatch::OnVariableChanged(*this);
}

void UVornicDynamicStateBooleanExpression::DeliverEdge(bool bNewValue)
{
	PublishEdge(bNewValue);
}

void UVornicDynamicStateBooleanExpression::RePrime()
{
	VornicBooleanWatch::RePrime(*this);
}
