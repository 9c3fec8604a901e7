// The scripted test driver: a script object that acts as the local user for automated runs of a
// scene (finds nodes, grabs, moves, lets go of and taps them with a test hand, presses keys and page
// buttons, reads facts about nodes, peers and the room, chains steps on the room clock). Every
// operation returns one text: "!" and a reason when it was refused or found nothing, empty when the
// action was done, else the answer. It exists only when the viewer runs in its test mode
// (-luatest on the command line).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicLuaTest.generated.h"

class AVornicController;
class AVornicEventManager;
class AVornicTransformNode;
class UVornicInteractionHandler;
class USceneComponent;

// Told when a page press is answered: the press's owner, the result (empty when pressed) and how
// many presses of that owner still wait.
DECLARE_DELEGATE_ThreeParams(FVornicOnPressAnswered, int64, const FString&, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaTest : public UObject
{
	GENERATED_BODY()

public:
	// Whether this run is the viewer's test mode.
	static bool IsTestMode();

	UFUNCTION()
	FString Trace(const FString& Line);
	UFUNCTION()
	FString Grab(const FString& Name);
	UFUNCTION()
	FString MoveHeld(double X, double Y, double Z);
	UFUNCTION()
	FString LetGo();
	UFUNCTION()
	FString Tap(const FString& Name);
	UFUNCTION()
	FString Key(const FString& KeyName, bool bDown);
	UFUNCTION()
	FString Locate(const FString& Name);
	UFUNCTION()
	FString Grabbable(const FString& Name);
	UFUNCTION()
	FString Held();
	UFUNCTION()
	FString Facts(const FString& Name, const FString& TexFile);
	UFUNCTION()
	FString Reply(const FString& Json);
	UFUNCTION()
	FString ChainAfter(double Seconds, const FString& Code);
	UFUNCTION()
	FString ClockMode();
	UFUNCTION()
	FString RoomStatus();
	UFUNCTION()
	FString Peers();
	UFUNCTION()
	FString ClientsInteraction(bool bOn);
	UFUNCTION()
	FString Home();
	UFUNCTION()
	FString AiSilence(const FString& AgentName);
	UFUNCTION()
	FString Notice();
	UFUNCTION()
	FString DismissMessages();

	// Page presses: the press runs a script in the panel's page, whose answer comes back later
	// through the page bridge under the press's ticket ("p1", "p2", ...).
	UFUNCTION()
	FString PressButton(const FString& PanelName, const FString& ButtonId);
	UFUNCTION()
	FString PanelAlpha(const FString& PanelName, double U, double V);
	void HandlePagePress(const FString& Ticket, bool bFound);
	int32 PressesWaiting(int64 Owner) const;
	// The text as a JavaScript string literal.
	static FString JsString(const FString& Text);

	struct FPendingPress
	{
		int64 Owner = -1;
		FString PanelName;
		FString ButtonId;
	};
	FVornicOnPressAnswered OnPressAnswered;
	// A press whose page has not answered after this long is answered as unanswered.
	static constexpr float PressTimeoutSeconds = 10.0f;
	int64 PressOwner = -1;
	int32 PressCount = 0;
	TMap<FString, FPendingPress> PendingPresses;

	// The node of that name; "name#hex" (4 to 32 hexadecimal digits) picks the first node of the name
	// whose GUID (or room GUID) starts with the digits.
	AVornicTransformNode* FindNode(const FString& Name) const;

	TWeakObjectPtr<AVornicEventManager> EventManager;
	// The character's hand components while the test hand is placed, and where they were before.
	TWeakObjectPtr<USceneComponent> MovedGrabComponent;
	TWeakObjectPtr<USceneComponent> MovedMeshHand;
	FTransform SavedGrabTransform = FTransform::Identity;
	FTransform SavedMeshHandTransform = FTransform::Identity;
	FString ReplyText;

	// The local user's interaction handler (its hand 0 is the test hand), or null.
	UVornicInteractionHandler* LocalHandler() const;
	void PlaceHand(const FVector& Location);
	void RestoreHand();

private:
	AVornicController* LocalController() const;
	// Takes the press out and tells OnPressAnswered (and the trace) its result.
	void AnswerPress(const FString& Ticket, const FString& Result, const TCHAR* Outcome);
	// The node held by the test hand, or null.
	AVornicTransformNode* HeldByTestHand(const UVornicInteractionHandler* Handler) const;
	// The node of the name and the local handler to act on it with; else the refusal.
	FString FindActable(const FString& Name, AVornicTransformNode*& OutNode, UVornicInteractionHandler*& OutHandler) const;
};
