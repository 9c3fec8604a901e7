/*
 * Runs the legacy expression state on the same VornicBooleanWatch functions as the newer class,
 * with DeliverEdge passing each edge on to PublishEdge.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpressionLegacy.h"

#include "VornicBooleanWatch.h"

void UVornicDynamicStateBooleanExpressionLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateBooleanExpressionLegacy::StaticPass()
{
	// Once: each later reading's set-up passes over the states read before it again.
	if (bStaticPassDone || bStaticPassRunning)
	{
		return;
	}
	// The guard above covers both calls, so a repeated pass, or one entered while another is
	// running, neither redoes the base work nor touches the watch.
	Super::StaticPass();
	VornicBooleanWatch::StaticPass(*this);
}

void UVornicDynamicStateBooleanExpressionLegacy::LivePass()
{
	Super::LivePass();
	VornicBooleanWatch::LivePass(*this);
}

void UVornicDynamicStateBooleanExpressionLegacy::OnVariableChanged()
{
	VornicBooleanWatch::OnVariableChanged(*this);
}

void UVornicDynamicStateBooleanExpressionLegacy::DeliverEdge(bool bNewValue)
{
	PublishEdge(bNewValue);
}

void UVornicDynamicStateBooleanExpressionLegacy::RePrime()
{
	VornicBooleanWatch::RePrime(*this);
}
