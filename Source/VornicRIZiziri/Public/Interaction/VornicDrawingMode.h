// The drawing and measurement modes: each routes its player's presses to the player's own tool
// actor (strokes, measures), switches the actor with the mode and shows the touch shell's button and
// the pointer indicator. The two share one base; they differ in their actor, their button, their
// indicator without an actor and in who draws the highlight.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicHUD.h"
#include "Interaction/VornicInteractionMode.h"
#include "VornicDrawingMode.generated.h"

class AVornicDrawingActor;
class AVornicMeasurementActor;

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicToolActorMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	void OnModeEnabled() override;
	void OnModeDisabled() override;
	bool BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel) override;
	bool EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction) override;
	bool IsInteracting() const override;
	bool GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow) override;

	// The ids that erase instead of drawing or measuring ({-1}: none).
	void SetDeleteID(TSet<int32> DeleteIDs);
	const TSet<int32>& GetDeleteIDs() const { return DeleteIDs; }

protected:
	// The touch shell's button while the mode is on, and the indicator kind of a non-erasing id.
	virtual ETouchInteractionButtonType GetTouchButton() const { return ETouchInteractionButtonType::eTouchInteractionType_DrawEnable; }
	virtual EVornicIndicator GetDrawIndicator() const { return 5; }
	// The tool actor's side; without an actor presses are swallowed and nothing else happens.
	virtual void ActorSetEnabled(bool bEnable, const TArray<int32>& Ids) { (void)bEnable; (void)Ids; }
	virtual void ActorBegin(int32 InteractionID) { (void)InteractionID; }
	virtual void ActorEnd(int32 InteractionID) { (void)InteractionID; }
	virtual bool ActorIsInteracting() const { return false; }
	virtual bool ActorIsInteractingID(int32 InteractionID) const { (void)InteractionID; return false; }
	virtual void ActorSetDeleteIDs(const TSet<int32>& Ids) { (void)Ids; }
	void SetTouchButton(bool bShown) const;

	TSet<int32> DeleteIDs = {-1};
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDrawingMode : public UVornicToolActorMode
{
	GENERATED_BODY()

public:
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	EInteractionMode GetInteractionType() const override { return EInteractionMode::Drawing; }
	void BeginPlay() override;
	void EndPlay() override;
	UFUNCTION()
	void OnRep_DrawingActor();
	AVornicDrawingActor* GetDrawingActor() const { return DrawingActor; }

	// The player's drawing actor: spawned on the server, replicated to its owner only.
	UPROPERTY(ReplicatedUsing = OnRep_DrawingActor)
	AVornicDrawingActor* DrawingActor = nullptr;

protected:
	ETouchInteractionButtonType GetTouchButton() const override { return ETouchInteractionButtonType::eTouchInteractionType_DrawEnable; }
	// The pen for the actor's stroke-input kinds 0 and 1, else (and without an actor) kind 5.
	EVornicIndicator GetDrawIndicator() const override;
	void ActorSetEnabled(bool bEnable, const TArray<int32>& Ids) override;
	void ActorBegin(int32 InteractionID) override;
	void ActorEnd(int32 InteractionID) override;
	bool ActorIsInteracting() const override;
	bool ActorIsInteractingID(int32 InteractionID) const override;
	void ActorSetDeleteIDs(const TSet<int32>& Ids) override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicMeasurementMode : public UVornicToolActorMode
{
	GENERATED_BODY()

public:
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	EInteractionMode GetInteractionType() const override { return EInteractionMode::Measurement; }
	bool UpdateHighlight() override;
	void BeginPlay() override;
	void EndPlay() override;
	UFUNCTION()
	void OnRep_MeasurementActor();
	void ToggleUnits();

	// The player's measurement actor: spawned on the server, replicated to every client.
	UPROPERTY(ReplicatedUsing = OnRep_MeasurementActor)
	AVornicMeasurementActor* MeasurementActor = nullptr;

protected:
	ETouchInteractionButtonType GetTouchButton() const override { return ETouchInteractionButtonType::eTouchInteractionType_MeasureDraw; }
	EVornicIndicator GetDrawIndicator() const override { return 3; }
	void ActorSetEnabled(bool bEnable, const TArray<int32>& Ids) override;
	void ActorBegin(int32 InteractionID) override;
	void ActorEnd(int32 InteractionID) override;
	bool ActorIsInteracting() const override;
	bool ActorIsInteractingID(int32 InteractionID) const override;
	void ActorSetDeleteIDs(const TSet<int32>& Ids) override;
};
