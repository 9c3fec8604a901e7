// The first-person character seen through a head-mounted display: walked with the common keyboard,
// mouse and gamepad input, its camera locked to the headset on a tracking origin 85 above the
// capsule centre. Turning input turns the headset's base rotation instead of the pawn, the dot
// cursor hangs 3 m in front of the camera, and a teleport action moves the user to the point of
// a "ground" node that the screen point of the controller's hit test aims at.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "VornicVRFPSCharacter.generated.h"

class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRFPSCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicVRFPSCharacter();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	// With a headset, the XR base rotation's yaw is lowered by the value; the pawn never turns.
	void AddControllerYawInput(float Value) override;
	void SetCharacterView(FRotator View) override;
	void ShowDotCursor(bool bShow, FColor Color) override;

	// Aiming: every tick the target follows the hit point, green on ground nodes, red elsewhere.
	void UpdateTeleportTarget();
	void OnTeleportBegin();
	void OnTeleportEnd();

	// The teleport action ("/Game/Input/IA_TeleportVR").
	UPROPERTY()
	UInputAction* IATeleportVR = nullptr;
	UPROPERTY()
	UStaticMeshComponent* CylinderTargetComponent = nullptr;
	UPROPERTY()
	USceneComponent* VROrigin = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* TargetMaterial = nullptr;
	UPROPERTY()
	UMaterial* TargetBaseMaterial = nullptr;

	bool bDotCursorShown = false;
	bool bTeleportActive = false;
	// From the character's feet to the aimed ground point; zero when there is nothing to go to.
	FVector TeleportOffset = FVector::ZeroVector;
};
