/*
 * Ties a state to a boolean expression by handing its passes, variable notices and re-priming to
 * VornicBooleanWatch, whose own access to the event manager goes through the two functions defined
 * here.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpression.h"

#include "EventsSystems/VornicEventManager.h"
#include "VornicBooleanWatch.h"

TOptional<bool> VornicBooleanWatch::Evaluate(AVornicEventManager* Events, const FString& Expression)
{
	// An unset result means that no manager was there to ask, which callers can tell apart from an
	// expression that came out false.
	return IsValid(Events) ? Events->EvaluateCondition_Lua(Expression) : TOptional<bool>();
}

TOptional<TSet<UEventsVariable*>> VornicBooleanWatch::ExtractVariables(AVornicEventManager* Events, const FString& Expression)
{
	// Without a manager this gives a set optional holding an empty set, not an unset one as
	// Evaluate does.
	return IsValid(Events) ? Events->ExtractVariables(Expression) : TOptional<TSet<UEventsVariable*>>(TSet<UEventsVariable*>());
}

void UVornicDynamicStateBooleanExpression::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateBooleanExpression::StaticPass()
{
	// Once: each later reading's set-up passes over the states read before it again.
	if (bStaticPassDone || bStaticPassRunning)
	{
		return;
	}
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
