/*
 * Teleports a headset user to the ground they point at. While the input is held, each tick asks
 * the controller for a hit and places two markers there; releasing the input moves the pawn's
 * root. The steps share bTeleportActive and TeleportOffset: OnTeleportBegin raises the flag,
 * UpdateTeleportTarget stores an offset or zero, and OnTeleportEnd applies it. SetCharacterView
 * turns the user through AddControllerYawInput, which changes the tracking system's base rotation
 * and leaves the controller's rotation alone.
 */
#include "Characters/VornicVRFPSCharacter.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicHeadsetPawnUtils.h"
#include "Components/CapsuleComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "EnhancedInputComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "InputAction.h"
#include "Managers/VornicHardwareManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	const FLinearColor GroundColour(0.3f, 1.0f, 0.2f, 1.0f);
	const FLinearColor NoGroundColour(1.0f, 0.0f, 0.0f, 1.0f);
	// Compared with a squared length, so offsets shorter than 0.0001 units count as no teleport.
	constexpr float MinTeleportSquared = 1e-8f;
}

AVornicVRFPSCharacter::AVornicVRFPSCharacter()
{
	// LOAD_NoWarn makes a missing asset a quiet null, which BeginPlay tests before it builds an
	// instance.
	TargetBaseMaterial = LoadObject<UMaterial>(nullptr, TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_TargetMat.M_TargetMat'"), nullptr, LOAD_NoWarn);
	UStaticMesh* Cylinder = LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/VRContent/VirtualReality/Meshes/SM_FatCylinder.SM_FatCylinder'"), nullptr, LOAD_NoWarn);

	VROrigin = CreateDefaultSubobject<USceneComponent>(TEXT("VROrigin"));
	VROrigin->SetupAttachment(GetCapsuleComponent());
	VROrigin->SetRelativeLocation(FVector(0.0, 0.0, 85.0));
	CameraComponent->SetupAttachment(VROrigin);

	CylinderTargetComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("CylinderTargetComponent"));
	CylinderTargetComponent->SetWorldScale3D(FVector(0.3));
	CylinderTargetComponent->SetStaticMesh(Cylinder);
	CylinderTargetComponent->SetVisibility(false);
	CylinderTargetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	CylinderTargetComponent->SetupAttachment(VROrigin);

	// The headset pose drives the camera, so control rotation is switched off to keep a second
	// source from turning it.
	CameraComponent->bUsePawnControlRotation = false;
	CameraComponent->bLockToHmd = true;
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->bOrientRotationToMovement = false;
	}
	if (PreviewPlane)
	{
		PreviewPlane->SetRelativeLocation(FVector(70.0, 0.0, -20.0));
		PreviewPlane->SetRelativeRotation(FRotator(0.0, 90.0, 60.0));
	}
	WalkSpeedFactor = 0.2f;
	LookSpeedFactor = 0.25f;
	BaseTurnRate = 45.0f;
	BaseLookUpRate = 45.0f;
	IATeleportVR = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_TeleportVR"));
}

void AVornicVRFPSCharacter::BeginPlay()
{
	Super::BeginPlay();
	VornicHeadset::ShowDebugMessage(36, FColor::Red, TEXT(" Hello I'm FPS Character"));
	UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
	// A view origin measures from the head and not from the floor, so the eye height comes from
	// the 85 units VROrigin sits above the capsule's centre.
	UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(EHMDTrackingOrigin::View);
	// A dynamic instance lets the marker change colour at run time without altering the loaded
	// material.
	TargetMaterial = TargetBaseMaterial ? UMaterialInstanceDynamic::Create(TargetBaseMaterial, this) : nullptr;
	if (TargetMaterial)
	{
		CylinderTargetComponent->SetMaterial(0, TargetMaterial);
	}
}

void AVornicVRFPSCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateTeleportTarget();
}

void AVornicVRFPSCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		Input->BindAction(IATeleportVR, ETriggerEvent::Started, this, &AVornicVRFPSCharacter::OnTeleportBegin);
		Input->BindAction(IATeleportVR, ETriggerEvent::Completed, this, &AVornicVRFPSCharacter::OnTeleportEnd);
	}
}

void AVornicVRFPSCharacter::OnTeleportBegin()
{
	bTeleportActive = true;
	CylinderTargetComponent->SetVisibility(true);
	// The sphere normally hangs on the camera as the dot cursor. It moves to the origin for the
	// aim, so head motion does not carry it between updates.
	SphereTargetComponent->AttachToComponent(VROrigin, FAttachmentTransformRules::KeepRelativeTransform);
}

void AVornicVRFPSCharacter::UpdateTeleportTarget()
{
	AVornicController* Controller = GetSimController();
	if (!bTeleportActive || !Controller)
	{
		return;
	}
	FHitResult Hit;
	// Without a usable hit the offset is zeroed too, so letting go while pointing at nothing
	// leaves the user in place.
	if (!Controller->GetHitAtScreenPos(Hit, false) || Hit.Location.ContainsNaN())
	{
		CylinderTargetComponent->SetVisibility(false);
		SphereTargetComponent->SetVisibility(false, true);
		TeleportOffset = FVector::ZeroVector;
		return;
	}
	CylinderTargetComponent->SetVisibility(true);
	SphereTargetComponent->SetVisibility(true, true);
	CylinderTargetComponent->SetWorldLocation(Hit.Location);
	SphereTargetComponent->SetWorldLocation(Hit.Location);

	const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Hit.GetActor());
	// Only a transform node carrying the "ground" attribute is a valid target. Other hits still
	// show the markers, in the no-ground colour, but leave a zero offset.
	const bool bGround = Node && Node->NodeHasAttribute(TEXT("ground"));
	const FLinearColor& Colour = bGround ? GroundColour : NoGroundColour;
	if (TargetMaterialSphere)
	{
		TargetMaterialSphere->SetVectorParameterValue(TEXT("Color"), Colour);
	}
	if (TargetMaterial)
	{
		TargetMaterial->SetVectorParameterValue(TEXT("Color"), Colour);
	}
	if (!bGround)
	{
		TeleportOffset = FVector::ZeroVector;
		return;
	}
	const FVector Root = GetRootComponent()->GetComponentLocation();
	const UCapsuleComponent* Capsule = GetCapsuleComponent();
	// The height is measured from the capsule's bottom so the feet land on the hit. With the root
	// at Z 90, a half height of 88 and scale 1, the feet are at 2; a hit at Z 52 gives an offset
	// of 50 and brings them to 52.
	const double Feet = Root.Z - double(Capsule->GetUnscaledCapsuleHalfHeight()) * Capsule->GetComponentScale().Z;
	TeleportOffset = FVector(Hit.Location.X - Root.X, Hit.Location.Y - Root.Y, Hit.Location.Z - Feet);
}

void AVornicVRFPSCharacter::OnTeleportEnd()
{
	bTeleportActive = false;
	CylinderTargetComponent->SetVisibility(false);
	SphereTargetComponent->SetVisibility(false, true);
	// Covers both a missing hit and a hit that is not ground, since each left the offset at zero.
	if (TeleportOffset.SizeSquared() < double(MinTeleportSquared))
	{
		return;
	}
	AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return;
	}
	if (Controller->PlayerCameraManager)
	{
		// Starts fully black and clears within 0.2 seconds, which covers the jump that follows at
		// once.
		Controller->PlayerCameraManager->StartCameraFade(1.0f, 0.0f, 0.2f, FLinearColor::Black, false, false);
	}
	// The offset is measured in world axes, so it moves the root in world axes whatever its yaw.
	GetRootComponent()->AddWorldOffset(TeleportOffset, false, nullptr, ETeleportType::TeleportPhysics);
	// Gives the sphere back to the camera, where ShowDotCursor expects it.
	SphereTargetComponent->AttachToComponent(CameraComponent, FAttachmentTransformRules::KeepRelativeTransform);
}

void AVornicVRFPSCharacter::ShowDotCursor(bool bShow, FColor Color)
{
	bDotCursorShown = bShow;
	SphereTargetComponent->SetVisibility(bShow, true);
	if (!bShow)
	{
		return;
	}
	// The table converts the colour channels from sRGB to linear, while alpha is already linear
	// and is only scaled: 128 becomes about 0.216 as a colour channel and 0.502 as alpha.
	const FLinearColor Linear(FLinearColor::sRGBToLinearTable[Color.R], FLinearColor::sRGBToLinearTable[Color.G], FLinearColor::sRGBToLinearTable[Color.B],
		float(Color.A) / 255.0f);
	if (TargetMaterialSphere)
	{
		TargetMaterialSphere->SetVectorParameterValue(TEXT("Color"), Linear);
	}
	if (TargetMaterial)
	{
		TargetMaterial->SetVectorParameterValue(TEXT("Color"), Linear);
		TargetMaterial->SetScalarParameterValue(TEXT("ColorPower"), 1.0f);
	}
	// Attaching below keeps the relative transform, so these 300 units end up straight ahead of
	// the camera whichever parent the sphere had before.
	SphereTargetComponent->SetRelativeLocation(FVector(300.0, 0.0, 0.0));
	SphereTargetComponent->SetWorldScale3D(FVector(0.03));
	SphereTargetComponent->SetVisibility(true, true);
	SphereTargetComponent->AttachToComponent(CameraComponent, FAttachmentTransformRules::KeepRelativeTransform);
}

// Finds the yaw that brings the camera's heading to the wanted one; pitch and roll stay with the
// user's head. With level views at yaw 30 and 90 the first step gives 60, the second finds nothing
// left, and 60 is passed on.
void AVornicVRFPSCharacter::SetCharacterView(FRotator View)
{
	if (View.ContainsNaN())
	{
		return;
	}
	const FVector CameraForward = CameraComponent->GetComponentRotation().RotateVector(FVector::ForwardVector);
	const FVector Target = View.RotateVector(FVector::ForwardVector);
	const FRotator R1 = FQuat::FindBetweenVectors(CameraForward, Target).Rotator();
	const FRotator Y1(0.0, R1.Yaw, 0.0);
	const FVector V2 = Y1.RotateVector(CameraForward);
	// The yaw of a shortest-arc rotation is not the exact heading difference once the views are
	// tilted, so a second pass measures what the first left over.
	const FRotator R2 = FQuat::FindBetweenVectors(V2, Target).Rotator();
	AddControllerYawInput(static_cast<float>(R1.Yaw + R2.Yaw));
}

// Overrides the pawn's yaw input, because turning the controller would not move a camera that
// follows the headset. Without a headset or tracking system, or with a non-finite value, nothing
// happens.
void AVornicVRFPSCharacter::AddControllerYawInput(float Value)
{
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	if (!Hardware || !Hardware->HasHMD() || !XR || !FMath::IsFinite(Value))
	{
		return;
	}
	FRotator Base = XR->GetBaseRotation();
	// The base rotation is taken off the tracked pose, so lowering it turns the view the positive
	// way: a base of 10 and an input of 60 give -50.
	Base.Yaw -= Value;
	XR->SetBaseRotation(Base);
}
