// The standalone Meta headset's character (an Oculus Go tracks from eye level). Besides the
// family's thumbstick scheme it supports mixed-reality co-location: users in one room see the real
// room, hide their avatars, align their scenes with each other (the sync exchange through the
// server, or the collaboration room when one is active), adjust their height with buttons or hand
// gestures and move by walking, with stick teleports and flying switched off.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicVRCharacter.h"
#include "VornicVROculusMobileCharacter.generated.h"

class UEnhancedInputComponent;
class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicVROculusMobileCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()

public:
	AVornicVROculusMobileCharacter();
	void BeginPlay() override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void ResetVRTransform() override;
	EHMDTrackingOrigin GetTrackingOrigin() const override;
	void UpdatePawnRotation(float DeltaSeconds, int32 HandId) override;
	void UpdateScroll(float DeltaSeconds, int32 HandId) override;
	void OnMouseWheel(float Value) override { (void)Value; }
	// The hub-menu button: toggles the hub menu unless the VR main menu is shown.
	UFUNCTION()
	void ToggleHubMenuOculus() { ToggleHubMenuOculus(FKey()); }
	void ToggleHubMenuOculus(const FKey& Key) { ToggleHubMenuUnlessMainMenuShown(Key); }

	UPROPERTY()
	UWidgetComponent* LoadingWidgetComponent = nullptr;
	UPROPERTY()
	UInputAction* IAOculusRightThumbTouch = nullptr;
	UPROPERTY()
	UInputAction* IAOculusLeftThumbTouch = nullptr;

	// Mixed reality ----------------------------------------------------------------------------------

	// The sync, add-height and remove-height inputs.
	UPROPERTY()
	UInputAction* IASyncMR = nullptr;
	UPROPERTY()
	UInputAction* IAHandMRAddHeight = nullptr;
	UPROPERTY()
	UInputAction* IAHandMRRemoveHeight = nullptr;
	void BindMixedRealityInput(UEnhancedInputComponent* Input);

	// The replicated calls, in their slot order. The user stands at the agreed spot: the pawn goes
	// to the scene start and the server counts the user as aligned; when everyone is, every
	// machine hears it.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SyncMR();
	UFUNCTION(Server, Reliable)
	void Server_SyncMR();
	// The avatar hidden for mixed reality, on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_SetHideAvatarMR(bool bHide);
	UFUNCTION(Server, Reliable)
	void Server_SetHideAvatarMR(bool bHide);

	// The user's avatar is hidden for mixed reality (set on every machine).
	bool bHideAvatarMR = false;
	// Hides the user's default avatar and avatar model while bHideAvatarMR is set, and shows again
	// what it hid once it is clear.
	void ApplyAvatarHiddenMR();
	void Tick(float DeltaSeconds) override;
	// Hides the avatar when the room's hide-avatar option is set.
	void CreatePassthroughLayer();
	// After the common handling, a hidden avatar stops colliding with pawns and co-locates.
	void Clients_RemoveCollision_Implementation() override;
	// The sync input (and the little-finger pinch's release).
	void OnSyncMR();

	// Height buttons while co-located: the left stick's Y raises or lowers the user each frame.
	void AddHeightStarted();
	void AddHeightCompleted();
	void RemoveHeightStarted();
	void RemoveHeightCompleted();

	// No stick teleports or flying while co-located.
	void BeginTeleportVR(int32 InteractionId) override;
	void EndTeleportVR(int32 InteractionId) override;
	void BeginWalk_FlyVR(int32 InteractionId) override;
	void EndWalk_FlyVR(int32 InteractionId) override;

	// Gestures of a bare right hand: height pinches, the sync pinch and the hub menu, else the base's.
	void OnGesturePressed(const FString& Gesture, int32 InteractionId) override;
	void OnGestureReleased(const FString& Gesture, int32 InteractionId) override;

private:
	bool IsCoLocated() const { return VRNavigationMode == EVornicVRNavigationMode::eMRCoLoc; }
	void SetHeightInput(float Value);
	bool IsRightHandBare() const;

	// What ApplyAvatarHiddenMR hid.
	TArray<TWeakObjectPtr<UPrimitiveComponent>> HiddenForMR;
};
