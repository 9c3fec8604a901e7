// The headset families' VR characters. Each keeps the VR character's behaviour and changes how the
// thumbsticks turn and teleport, how panels scroll, how the view is recentred and which tracking
// origin the headset uses.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicVRCharacter.h"
// The phone, first-person, trackpad and standalone Meta headset pawns have their own headers.
#include "Characters/VornicVRFPSCharacter.h"
#include "Characters/VornicVRMobileCharacter.h"
#include "Characters/VornicVROculusMobileCharacter.h"
#include "Characters/VornicVRViveCharacter.h"
#include "VornicVRDeviceCharacters.generated.h"

class UWidgetComponent;

// Oculus and Meta headsets with touch-sensing sticks, Pico and every headset no other family claims.
UCLASS()
class VORNICRIZIZIRI_API AVornicVROculusCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()

public:
	AVornicVROculusCharacter();
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void ResetVRTransform() override { ResetToFloorOrigin(false); }
	EHMDTrackingOrigin GetTrackingOrigin() const override { return EHMDTrackingOrigin::LocalFloor; }
	void UpdatePawnRotation(float DeltaSeconds, int32 HandId) override;
	void UpdateScroll(float DeltaSeconds, int32 HandId) override;

	UPROPERTY()
	UInputAction* IAOculusRightThumbTouch = nullptr;
	UPROPERTY()
	UInputAction* IAOculusLeftThumbTouch = nullptr;
};

// Windows mixed-reality headsets: the body is centred under the head on every machine.
UCLASS()
class VORNICRIZIZIRI_API AVornicVRWindowsMRCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()

public:
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void ResetVRTransform() override { ResetToFloorOrigin(false); }
	EHMDTrackingOrigin GetTrackingOrigin() const override { return EHMDTrackingOrigin::LocalFloor; }
	void UpdatePawnRotation(float DeltaSeconds, int32 HandId) override;
	void UpdateScroll(float DeltaSeconds, int32 HandId) override;
	void SnapCapsuleToHMD() override;
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SnapCapsuleToHMD();
	UFUNCTION(Server, Reliable)
	void Server_SnapCapsuleToHMD();
};

// The Pico Neo 2 standalone headset.
UCLASS()
class VORNICRIZIZIRI_API AVornicVRPicoNeo2Pawn : public AVornicVRCharacter
{
	GENERATED_BODY()

public:
	AVornicVRPicoNeo2Pawn();
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void ResetVRTransform() override { ResetToFloorOrigin(true); }
	EHMDTrackingOrigin GetTrackingOrigin() const override { return EHMDTrackingOrigin::LocalFloor; }
	void UpdatePawnRotation(float DeltaSeconds, int32 HandId) override;
	void UpdateScroll(float DeltaSeconds, int32 HandId) override;
	void OnMouseWheel(float Value) override { (void)Value; }
	// The hub-menu button: toggles the hub menu unless the VR main menu is shown.
	UFUNCTION()
	void ToggleHubMenuOculus() { ToggleHubMenuOculus(FKey()); }
	void ToggleHubMenuOculus(const FKey& Key) { ToggleHubMenuUnlessMainMenuShown(Key); }
	// The headset's home button: a debug line only.
	UFUNCTION()
	void PicoHomeButtonAction();

	UPROPERTY()
	UWidgetComponent* LoadingWidgetComponent = nullptr;
	UPROPERTY()
	UInputAction* IAOculusRightThumbTouch = nullptr;
	UPROPERTY()
	UInputAction* IAOculusLeftThumbTouch = nullptr;
};
