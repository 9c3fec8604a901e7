// Interaction modes: what a pointer or hand does before the handler's own behaviour (hover, grab,
// node actions) runs. A mode is a replicated subobject of its handler; its remote calls travel
// through the character. The base holds the links every mode needs and empty defaults; the
// writing mode swallows every press, the capture mode announces each press to the note tool.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Interaction/VornicInteractionData.h"
#include "UObject/Object.h"
#include "VornicInteractionMode.generated.h"

class AVornicController;
class AVornicViewerGameState;
class UVornicActionsManager;
class UVornicInteractionHandler;
class UVornicViewerSceneManager;

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicInteractionMode : public UObject
{
	GENERATED_BODY()

public:
	// While active, the handler skips its own panel targeting / its hover and overlap highlight.
	bool bHandlesGUIInteraction = false;
	bool bHandlesHover = false;
	AActor* CharacterActor = nullptr;
	IVornicCharacterInterface* CharacterInterface = nullptr;
	AVornicController* OwnerController = nullptr;
	UVornicInteractionHandler* OwnerHandler = nullptr;
	UVornicViewerSceneManager* SceneManager = nullptr;
	AVornicViewerGameState* GameState = nullptr;
	UVornicActionsManager* ActionsManager = nullptr;
	bool bEnabled = false;
	bool bIsLocalController = false;
	bool bHasBegunPlay = false;

	virtual EInteractionMode GetInteractionType() const { return EInteractionMode::None; }
	virtual void BeginPlay() { bHasBegunPlay = true; }
	virtual void EndPlay() {}
	virtual void TickMode(float DeltaTime) { (void)DeltaTime; }
	// True when the mode consumed the press / release (the release's action goes to OutAction).
	virtual bool BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel)
	{
		(void)InteractionID;
		(void)OverlapID;
		(void)Channel;
		return false;
	}
	virtual bool EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction)
	{
		(void)InteractionID;
		(void)OutAction;
		return false;
	}
	virtual void CancelInteraction(int32 InteractionID) { (void)InteractionID; }
	// True when the mode did the highlighting itself.
	virtual bool UpdateHighlight() { return false; }
	virtual bool IsInteracting() const { return false; }
	virtual TriggerChannel GetModeChannel() const { return TriggerChannel::Channel_Null; }
	// True when the mode decides the id's indicator (kind and whether it shows).
	virtual bool GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow)
	{
		(void)InteractionID;
		(void)OutKind;
		(void)bOutShow;
		return false;
	}
	virtual void OnModeEnabled() {}
	virtual void OnModeDisabled() {}

	// Links the mode to its handler, character, controller and the game state's managers.
	void SetInteractionOwner(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character);
	bool IsLinked() const { return OwnerHandler != nullptr; }
	// Calls OnModeEnabled / OnModeDisabled when the value changes.
	void SetEnabled(bool bNewEnabled);
	// The ids of every record the owning handler holds, in the handler's order.
	void GetInteractionIDs(TArray<int32>& OutIDs) const;
	// Returns every record interacting on the channel to idle (no end reaches their actions).
	void ResetHandlerInteractions(TriggerChannel Channel);

	bool IsSupportedForNetworking() const override { return true; }
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, struct FOutParmRec* OutParms, FFrame* Stack) override;
};

// A placeholder mode that swallows every press; its indicator is kind 6.
UCLASS()
class VORNICRIZIZIRI_API UVornicWritingMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	EInteractionMode GetInteractionType() const override { return EInteractionMode::Writing; }
	bool BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel) override;
	bool EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction) override;
	bool GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow) override;
};

DECLARE_MULTICAST_DELEGATE(FVornicOnCaptureInteraction);

// The mode of taking a picture for a scene note: each press is announced.
UCLASS()
class VORNICRIZIZIRI_API UVornicCaptureMode : public UVornicInteractionMode
{
	GENERATED_BODY()

public:
	EInteractionMode GetInteractionType() const override { return EInteractionMode::Capture; }
	bool BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel) override;
	bool EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction) override;
	bool UpdateHighlight() override { return true; }
	void OnModeEnabled() override;
	void OnModeDisabled() override;

	FVornicOnCaptureInteraction OnCaptureInteraction;
};
