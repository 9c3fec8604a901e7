// The dwell interaction of the phone headset: resting the pointer on an actionable node fires its
// action, resting it on walkable ground moves the user there, resting it on a panel presses it.
// A sub-mode changes the target: large navigation (camera markers, Channel3 actions) or the
// scene-state list (Channel2 actions triggered on entry and exit). Both sub-modes are ordinary
// modes too. The dwell timers belong to each mode object.
#pragma once

#include "CoreMinimal.h"
#include "Interaction/VornicInteractionMode.h"
#include "VornicFreeInteractionMode.generated.h"

class AVornicGUIActor;
class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicFreeInteractionMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	UVornicFreeInteractionMode();

	EInteractionMode GetInteractionType() const override { return EInteractionMode::Free; }
	TriggerChannel GetModeChannel() const override;
	void TickMode(float DeltaTime) override;
	void BeginPlay() override;
	void EndPlay() override;
	void OnModeDisabled() override;

	void SetInternalMode(EInteractionMode Mode, bool bEnable);
	void CreateInternalMode(EInteractionMode Mode);
	UVornicInteractionMode* GetFreeInternalMode() const { return InternalMode; }
	EInteractionMode GetFreeInteractionModeType() const;

	bool HandleFreeGUIInteraction();
	void UpdateFreeTarget();
	void ProcessFreeAction(float DeltaTime);
	void ProcessFreeNavigation(float DeltaTime);

	// Seconds of dwell before an action fires / the user is moved (after the first second, which shows no progress).
	static constexpr float DwellSeconds = 2.0f;
	static constexpr double NavigationRadius = 50.0;

	float Progress = 0.0f;
	FVector TargetLocation = FVector::ZeroVector;
	FVector TargetNormal = FVector::ZeroVector;
	TWeakObjectPtr<UVornicActionComponent> FreeTargetAction;
	TWeakObjectPtr<AVornicTransformNode> FreeTargetNode;
	bool bFreeActionEnabled = true;
	bool bFreeNavigationEnabled = true;
	TWeakObjectPtr<AVornicTransformNode> HoveredNode;
	TWeakObjectPtr<AVornicGUIActor> FreeGUIActor;
	bool bNavigateAnySurface = true;
	FInteractionPropagationParamaters PropagationParams;
	UVornicActionsManager* FreeActionsManager = nullptr;
	UPROPERTY()
	UVornicInteractionMode* InternalMode = nullptr;

	// Dwell state.
	float ActionTimer = -1.0f;
	TWeakObjectPtr<UVornicActionComponent> LastTargetAction;
	TWeakObjectPtr<UVornicActionComponent> LastTriggeredAction;
	float NavTimer = -1.0f;
	FVector LastPosition = FVector::ZeroVector;

private:
	void DropInternalMode();
	TriggerChannel ActiveChannel() const;
};

// Hides the environment, shows the camera markers and targets Channel3 actions.
UCLASS()
class VORNICRIZIZIRI_API UVornicLargeNavigationMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	EInteractionMode GetInteractionType() const override { return EInteractionMode::LargeNavigation; }
	TriggerChannel GetModeChannel() const override { return TriggerChannel::Channel3; }
	void OnModeEnabled() override;
	void OnModeDisabled() override;
	bool GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow) override;
};

// The scene-state list: entering and leaving trigger every Channel2 action once.
UCLASS()
class VORNICRIZIZIRI_API UVornicListMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	EInteractionMode GetInteractionType() const override { return EInteractionMode::List; }
	void OnModeEnabled() override { TriggerListActions(); }
	void OnModeDisabled() override { TriggerListActions(); }

private:
	void TriggerListActions();
};
