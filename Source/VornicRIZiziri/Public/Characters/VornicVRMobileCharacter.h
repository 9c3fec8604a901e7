// A phone held in a head-mounted viewer: no controllers and no buttons. The view follows the
// phone's orientation, the screen centre is the pointer and interaction is by dwell through the
// free interaction mode; a menu panel floats in front of the user and turns with the view. On a
// desktop without head tracking the turn and look-up actions steer the camera instead.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "GameFramework/Pawn.h"
#include "VornicVRMobileCharacter.generated.h"

class AVornicFreeInteractionGUIActor;
class UCameraComponent;
class UInputAction;
class UInputMappingContext;
class UStaticMeshComponent;
class UTexture;
class UVornicInteractionHandler;
class UVornicInteractionMode;
class UWidgetComponent;
struct FInputActionValue;

UCLASS(meta = (ServerReplicated))
class VORNICRIZIZIRI_API AVornicVRMobileCharacter : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicVRMobileCharacter();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	UPawnMovementComponent* GetMovementComponent() const override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

	// The character interface.
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	void SetCameraFOV(float FOV) override;
	float GetCameraFOV() const override;
	void HidePreviewTexture() override;
	void SetInteractionMode(EInteractionMode Mode) override;
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	AVornicController* GetSimController() const override;

	// Shows the texture on the plane in front of the camera (the location is not used).
	void ShowPreviewTexture(FVector Location, UTexture* Texture) override;
	// The free mode's sub-mode type (Free without an active mode) and the mode itself.
	EInteractionMode GetInteractionModeType() const override;
	UVornicInteractionMode* GetInteractionMode() const override;

	// Turns the user to a view: the camera on a desktop without head tracking, else the root's yaw
	// so that the headset's current yaw looks along the view.
	virtual void SetCharacterView(FRotator View);

	UFUNCTION()
	void BackBehaviour();
	void Turn(const FInputActionValue& Value);
	void LookUp(const FInputActionValue& Value);

	UPROPERTY()
	UVornicInteractionHandler* InteractionHandler = nullptr;
	UPROPERTY()
	UStaticMeshComponent* PreviewPlane = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContext = nullptr;
	UPROPERTY()
	UInputAction* IABack = nullptr;
	UPROPERTY()
	UInputAction* IATurn = nullptr;
	UPROPERTY()
	UInputAction* IALookUp = nullptr;
	UPROPERTY()
	UPawnMovementComponent* MovementComponent = nullptr;
	UPROPERTY()
	USceneComponent* MobileOrigin = nullptr;
	UPROPERTY()
	UCameraComponent* MobileCamera = nullptr;
	UPROPERTY()
	UWidgetComponent* HUDWidgetComponent = nullptr;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	// The free-interaction menu, spawned at begin play for a viewer controller.
	TWeakObjectPtr<AVornicFreeInteractionGUIActor> FreeMenuActor;

private:
	// A desktop without head tracking: the turn and look-up input steer the camera.
	bool IsUntrackedWindowsDesktop() const;
};
