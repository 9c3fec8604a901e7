// The multi-action: an ordered list of sub-actions run all at once, or one at a time by a back-and-
// forth walk, a cycle or a random pick, on each end of an interaction.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionMessageComponents.h"
#include "VornicActionMultiActionComponent.generated.h"

// The document's multi-action trigger modes.
UENUM()
enum class EMultiActionTriggeringMode : uint8
{
	eNone = 0,
	eRunAll = 1,
	eSwing = 2,
	eLoop = 3,
	eRandom = 4,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionMultiActionComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	void OnRegister() override;
	void OnUnregister() override;
	void FinalizeLoad() override;
	bool NeedReplicationAsSubAction() const override;
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionMultiActionComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;

	void SetTriggeringMode(EMultiActionTriggeringMode Mode) { TriggeringMode = Mode; }
	EMultiActionTriggeringMode GetTriggeringMode() const { return TriggeringMode; }
	// Stored without clamping.
	void SetCurrentIndex(int32 Index) { CurrentIndex = Index; }
	int32 GetCurrentIndex() const { return CurrentIndex; }
	int32 GetDirection() const { return Direction; }
	void AddSubActions(UVornicActionComponent* Action) { SubActions.Add(Action); }
	const TArray<UVornicActionComponent*>& GetSubActions() const { return SubActions; }
	// Restores the walk from a room snapshot.
	void SetCursor(int32 Index, int32 DirectionSign);
	// The index a random roll in [0, 1) picks among Num sub-actions.
	static int32 PickIndex(int32 Num, float Roll);

private:
	// The sub-action at Index, null for an empty entry or one out of range.
	UVornicActionComponent* SubAt(int32 Index) const;
	int32 ClampedIndex() const;

	int32 Direction = 1;
	int32 CurrentIndex = 0;
	EMultiActionTriggeringMode TriggeringMode = EMultiActionTriggeringMode::eNone;
	UPROPERTY()
	TArray<UVornicActionComponent*> SubActions;
};
