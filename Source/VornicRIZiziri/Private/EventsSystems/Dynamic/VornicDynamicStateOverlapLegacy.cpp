/*
 * Runs the legacy overlap state on VornicOverlapWatch and sends its edges through the room clock
 * when the scene has one. PublishEdge publishes the value at once, then fires the output directly
 * or leaves that to the clock. On a follower, FinalizeLoad also registers a source under the same
 * node key, whose arguments lead to the same TriggerEdge.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateOverlapLegacy.h"

#include "EventsSystems/VornicRoomClock.h"
#include "VornicOverlapWatch.h"

void UVornicDynamicStateOverlapLegacy::StaticPass()
{
	Super::StaticPass();
	VornicOverlapWatch::StaticPass(*this);
}

void UVornicDynamicStateOverlapLegacy::LivePass()
{
	Super::LivePass();
	VornicOverlapWatch::LivePass(*this);
}

void UVornicDynamicStateOverlapLegacy::SetupNodeA(AVornicTransformNode* Node)
{
	VornicOverlapWatch::SetupNodeA(*this, Node);
}

void UVornicDynamicStateOverlapLegacy::SetupNodeB(AVornicTransformNode* Node)
{
	VornicOverlapWatch::SetupNodeB(*this, Node);
}

void UVornicDynamicStateOverlapLegacy::UnSetupNodeA(AVornicTransformNode* Node)
{
	VornicOverlapWatch::UnSetupNodeA(*this, Node);
}

void UVornicDynamicStateOverlapLegacy::UnSetupNodeB(AVornicTransformNode* Node)
{
	VornicOverlapWatch::UnSetupNodeB(*this, Node);
}

bool UVornicDynamicStateOverlapLegacy::EvaluateHasOverlaps() const
{
	return VornicOverlapWatch::EvaluateHasOverlaps(*this);
}

void UVornicDynamicStateOverlapLegacy::OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	(void)OtherActor;
	(void)OtherBodyIndex;
	(void)bFromSweep;
	(void)SweepResult;
	VornicOverlapWatch::OnStartOverlap(*this, OverlappedComp, OtherComp);
}

void UVornicDynamicStateOverlapLegacy::OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	(void)OtherActor;
	(void)OtherBodyIndex;
	VornicOverlapWatch::OnEndOverlap(*this, OverlappedComp, OtherComp);
}

void UVornicDynamicStateOverlapLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
	UVornicRoomClock* Clock = IsValid(EventManager) ? EventManager->RoomClock : nullptr;
	// Without a clock, or with one in another mode, no source is registered and edges come from
	// PublishEdge alone.
	if (!IsValid(Clock) || Clock->Mode != UVornicRoomClock::Follower)
	{
		return;
	}
	Clock->Source(UVornicRoomClock::Key(NodeGUID), [Weak = TWeakObjectPtr<UVornicDynamicStateOverlapLegacy>(this)](const TArray<TSharedPtr<FJsonValue>>& Args) {
		double Number = 0.0;
		// An empty list, a null entry or a value that yields no number reads as false. The 1
		// written by PublishEdge fires the true output and its 0 the false one.
		const bool bValue = Args.Num() > 0 && Args[0].IsValid() && Args[0]->TryGetNumber(Number) && Number != 0.0;
		if (UVornicDynamicStateOverlapLegacy* State = Weak.Get())
		{
			State->TriggerEdge(bValue);
		}
	});
}

void UVornicDynamicStateOverlapLegacy::PublishEdge(bool bNewValue)
{
	// The value does not wait for the clock; only the output's firing does.
	PublishValue(bNewValue);
	UVornicRoomClock* Clock = IsValid(EventManager) ? EventManager->RoomClock : nullptr;
	if (!IsValid(Clock))
	{
		TriggerEdge(bNewValue);
		return;
	}
	// The state is captured weakly because the clock may run the callback after it is gone; the
	// edge is then dropped.
	Clock->Fire(UVornicRoomClock::Key(NodeGUID), {MakeShared<FJsonValueNumber>(bNewValue ? 1 : 0)},
		[Weak = TWeakObjectPtr<UVornicDynamicStateOverlapLegacy>(this), bNewValue] {
			if (UVornicDynamicStateOverlapLegacy* State = Weak.Get())
			{
				State->TriggerEdge(bNewValue);
			}
		},
		nullptr);
}

void UVornicDynamicStateOverlapLegacy::TriggerEdge(bool bNewValue)
{
	FireEdgeOutput(bNewValue);
}
