// The desktop user's character: walks with mouse and keyboard and shows a virtual hand while it
// holds or points at things.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "InputAction.h"
#include "VornicDesktopCharacter.generated.h"

class AVornicDesktopCharacter;
class USkeletalMeshComponent;
class USphereComponent;

// The character and whether its virtual hand is shown now.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicHandVisibility, AVornicDesktopCharacter*, bool);

UCLASS()
class VORNICRIZIZIRI_API AVornicDesktopCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicDesktopCharacter();
	void Tick(float DeltaSeconds) override;

	// The virtual hand in front of the camera and the small sphere it grabs with.
	UPROPERTY()
	USkeletalMeshComponent* MeshHand = nullptr;
	// The hand is shown.
	bool HandShown() const;
	// Shows or hides the virtual hand; the hand-visibility event hears of a change.
	void SetHandShown(bool bShown);
	// Shows a hidden hand in its rest pose, hides a shown one (ending a grab); never shows it while
	// scene building is on or another interaction mode than the default is active.
	virtual void ToggleHandShown();
	FVornicHandVisibility OnHandVisibilityChanged;
	// The virtual hand holds a node.
	bool isGrabbing = false;
	// The hand's place in front of the camera: forward, right, down.
	static const FVector HandRestLocation;
	// The hand reaches this far into the scene along the view.
	static constexpr double HandReach = 1500.0;

	// With the hand shown, a press grabs the node at the view's hit; a release lets go.
	void BeginInteraction(int32 InteractionId) override;
	void EndInteraction(int32 InteractionId) override;
	void PossessedBy(AController* NewController) override;
	// A withdrawn permission hides the hand and lets go of what it holds.
	virtual void OnInteractionPermissionChanged();
	// Moves the grab sphere to the first hit along the view (or back to the hand).
	virtual void MoveGrabComponent();
	void SetInteractionMode(EInteractionMode Mode) override;
	UFUNCTION(Server, Reliable)
	void Server_SendHandVisible(bool bVisible);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendHandTransform(FTransform NewTransform);
	UPROPERTY(ReplicatedUsing = OnRep_MeshHandVisiblity)
	bool bServerMeshHandVisiblity = false;
	UPROPERTY(ReplicatedUsing = OnRep_ServerMeshHandTransform)
	FTransform ServerMeshHandTransform = FTransform::Identity;
	UFUNCTION()
	void OnRep_MeshHandVisiblity();
	UFUNCTION()
	void OnRep_ServerMeshHandTransform();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Explore mode: the mouse cursor stays on screen and the view turns only while explore-look is held.
	void SetExploreMode(bool bExplore);
	bool IsExploreMode() const { return bExploreMode; }
	void SetExploreLookHeld(bool bHeld) { bExploreLookHeld = bHeld; }
	bool IsMouseCursorEnabled() const override { return bMouseCursorEnabled; }
	bool IsExploreLookHeld() const override { return bExploreLookHeld; }
	// Shows or hides the mouse cursor; a shown cursor stops mouse look.
	void ToggleMouse(bool bShow);

	// Letters, digits and the grave accent reach the scene logic as key presses and releases (on the
	// server, and to the room's peers), while the user may interact.
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void OnAnyKeyPressed(FString Key);
	void OnAnyKeyReleased(FString Key);
	// The key actions and the key text each one reports, in one table.
	UPROPERTY()
	TArray<UInputAction*> KeyActions;
	TArray<FString> KeyActionTexts;

	// On a ladder: forward input climbs along the character's up vector instead of walking.
	UPROPERTY(Replicated)
	bool bOnLadder = false;
	// With bOnLadder, forward input may step forward off the top of the ladder.
	UPROPERTY(Replicated)
	bool bLadderForward = false;

protected:
	// The view's trace on the hand's channel: from the camera (or the touch point) into the scene.
	bool TraceFromView(FHitResult& OutHit, bool bFromScreenPoint) const;
	void ReturnHandToRest();

private:
	bool bHandShown = false;
	FDelegateHandle PermissionHandle;
	TWeakObjectPtr<AVornicController> PermissionSource;
	bool bMouseCursorEnabled = false;
	bool bExploreMode = false;
	bool bExploreLookHeld = false;
};
