// Click actions that show something in the world: a message panel with a title and a text, and a
// web panel with an address.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionMessageComponents.generated.h"

class AVornicController;
class AVornicMessageBoxGUIActor;
class AVornicWebBrowserGUIActor;

// The highlight kinds of the click actions: idle, and while pressed, hovered or overlapped.
namespace VornicClickHighlight
{
	constexpr int32 Idle = 4;
	constexpr int32 Active = 37;
}

// A click action that lights its node while pressed or overlapped and acts when the press ends.
UCLASS()
class VORNICRIZIZIRI_API UVornicActionClickComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionClickComponent();

	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params) override;
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params) override;

protected:
	// What the action does when the interaction ends, beside the idle highlight.
	virtual void Act(const FInteractionPropagationParamaters& Params) { (void)Params; }
	// Whether overlaps light the node (some kinds only answer them).
	bool bOverlapHighlights = true;
	// Whether the idle highlight follows the action's work rather than preceding it.
	bool bIdleAfterAct = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionMessageBoxComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionMessageBoxComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;

	// Toggles the panel on this machine (spawning it when there is none).
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SpawnGUIActor(AVornicController* Sender);

	AVornicMessageBoxGUIActor* GetSpawnedMessageBox() const;

	UPROPERTY()
	FString Text;
	UPROPERTY()
	FString Title;

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;

private:
	AVornicMessageBoxGUIActor* SpawnPanel();
	TWeakObjectPtr<AVornicMessageBoxGUIActor> SpawnedMessageBox;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionURLComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	bool NeedReplicationAsSubAction() const override { return true; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionURLComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;

	// Web panels open only http and https addresses.
	static bool IsOpenableURL(const FString& URL);

	// A client learns the panel and shows it.
	UFUNCTION()
	void OnRep_ClientsWebBrowser();

	UPROPERTY(Replicated)
	FString URL;
	UPROPERTY(ReplicatedUsing = OnRep_ClientsWebBrowser)
	AVornicWebBrowserGUIActor* WebBrowserGUIActor = nullptr;

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;

private:
	// Shapes the panel for a wide page, binds it to the node with the action's address and shows it;
	// a client's copy also shows its close button.
	void ShowPanel(AVornicWebBrowserGUIActor* Panel, bool bCloseButton) const;
};
