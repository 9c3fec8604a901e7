/*
 * Connects a state about overlaps between two groups of nodes, A and B, to VornicOverlapWatch.
 * Node set-up and release stay separate for each group, while the overlap notices of both come in
 * through one pair of handlers.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateOverlap.h"

#include "VornicOverlapWatch.h"

void UVornicDynamicStateOverlap::StaticPass()
{
	Super::StaticPass();
	VornicOverlapWatch::StaticPass(*this);
}

void UVornicDynamicStateOverlap::LivePass()
{
	Super::LivePass();
	VornicOverlapWatch::LivePass(*this);
}

void UVornicDynamicStateOverlap::SetupNodeA(AVornicTransformNode* Node)
{
	VornicOverlapWatch::SetupNodeA(*this, Node);
}

void UVornicDynamicStateOverlap::SetupNodeB(AVornicTransformNode* Node)
{
	VornicOverlapWatch::SetupNodeB(*this, Node);
}

void UVornicDynamicStateOverlap::UnSetupNodeA(AVornicTransformNode* Node)
{
	VornicOverlapWatch::UnSetupNodeA(*this, Node);
}

void UVornicDynamicStateOverlap::UnSetupNodeB(AVornicTransformNode* Node)
{
	VornicOverlapWatch::UnSetupNodeB(*this, Node);
}

bool UVornicDynamicStateOverlap::EvaluateHasOverlaps() const
{
	return VornicOverlapWatch::EvaluateHasOverlaps(*this);
}

// Only the two components are passed on, so an overlap is identified by its component pair; the
// other actor, body index and sweep result play no part.
void UVornicDynamicStateOverlap::OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	(void)OtherActor;
	(void)OtherBodyIndex;
	(void)bFromSweep;
	(void)SweepResult;
	VornicOverlapWatch::OnStartOverlap(*this, OverlappedComp, OtherComp);
}

// Takes the same two components in the same order as OnStartOverlap, so that an end can be matched
// with its start.
void UVornicDynamicStateOverlap::OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	(void)OtherActor;
	(void)OtherBodyIndex;
	VornicOverlapWatch::OnEndOverlap(*this, OverlappedComp, OtherComp);
}

void UVornicDynamicStateOverlap::FinalizeLoad()
{
	Super::FinalizeLoad();
}
