/*
 * Marks a viewpoint in the scene that the viewer can teleport to, in one of two forms. BeginPlay
 * settles bIs360 from the scene type, and nearly every later method branches on that flag. An
 * ordinary node is a sphere mesh with a hidden pick volume and a teleport action, shown only to
 * viewers standing far enough away. A 360 node swaps these for a small plane with its own
 * collision sphere, and its look changes by switching between materials held by the scene manager.
 * Scale and collision are set in world terms, so the mesh has to be sized before the collision
 * attached to it.
 */
#include "SceneNodes/VornicVRCamera.h"

#include "Actions/VornicActionTeleportComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/PointLightComponent.h"
#include "Components/SphereComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/Vornic360ImageData.h"
#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "System/VornicViewerGameState.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Tools/VornicResourcesUtils.h"

namespace
{
	const TCHAR* const SphereMeshPath = TEXT("StaticMesh'/Engine/BasicShapes/Sphere.Sphere'");
	const TCHAR* const PlaneMeshPath = TEXT("StaticMesh'/Game/Props/Plane.Plane'");
	const TCHAR* const TeleMaterialPath = TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_TeleMaterial.M_TeleMaterial'");
	// The viewer sees the marker only from this far (squared, engine units).
	constexpr double MarkerNearSquared = 250000.0;

	template <typename T>
	T* FindAsset(const TCHAR* Path)
	{
		// A missing asset gives null without a log warning, so the constructor tests the sphere
		// and BeginPlay tests the material before use.
		return LoadObject<T>(nullptr, Path, nullptr, LOAD_NoWarn);
	}

	// Returns null as soon as the world, the game state or the manager is absent, which lets
	// callers test one pointer.
	UVornicViewerSceneManager* SceneManagerOf(const AActor* Actor)
	{
		const UWorld* World = Actor->GetWorld();
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return GameState ? GameState->GetSceneManager() : nullptr;
	}

	APawn* FirstViewerPawn(const UWorld* World)
	{
		const APlayerController* Controller = VornicLocalPlayer::GetController(World);
		return Controller ? Controller->GetPawn() : nullptr;
	}
}

AVornicVRCamera::AVornicVRCamera()
{
	UStaticMesh* Sphere = FindAsset<UStaticMesh>(SphereMeshPath);
	PlaneMesh = FindAsset<UStaticMesh>(PlaneMeshPath);
	TeleMaterial = FindAsset<UMaterialInterface>(TeleMaterialPath);

	StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("MeshComponent"));
	StaticMeshComponent->SetupAttachment(GetBaseComponent());
	StaticMeshComponent->SetMobility(EComponentMobility::Movable);
	if (Sphere)
	{
		StaticMeshComponent->SetStaticMesh(Sphere);
	}
	// Only the scale is absolute: the marker moves and turns with its base but keeps its size when
	// a parent is scaled.
	StaticMeshComponent->SetAbsolute(false, false, true);
	StaticMeshComponent->SetWorldScale3D(FVector::OneVector);
	StaticMeshComponent->SetTranslucentSortPriority(50);
	StaticMeshComponent->SetVisibility(false, true);
	StaticMeshComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);

	LightComponent = CreateDefaultSubobject<UPointLightComponent>(TEXT("LightComponent"));
	LightComponent->SetupAttachment(StaticMeshComponent);
	LightComponent->SetMobility(EComponentMobility::Movable);
	LightComponent->SetAttenuationRadius(10000.f);
	LightComponent->SetIntensity(10000.f);
	LightComponent->SetLightColor(FLinearColor(1.f, 1.f, 0.5f, 1.f), true);
	LightComponent->SetCastShadows(false);
	LightComponent->SetVisibility(false);

	USphereComponent* Pick = CreateDefaultSubobject<USphereComponent>(TEXT("CollisionSphere"));
	Pick->SetupAttachment(StaticMeshComponent);
	Pick->SetMobility(EComponentMobility::Movable);
	// The pick sphere has its own absolute scale, so UpdateVRCameraScale can grow the clickable
	// volume without resizing the visible mesh.
	Pick->SetAbsolute(false, false, true);
	Pick->SetWorldScale3D(FVector::OneVector);
	Pick->SetCollisionObjectType(ECC_GameTraceChannel1);
	// Pawns pass through the marker, while queries on the first game trace channel are stopped by
	// it.
	Pick->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
	Pick->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Block);
	Pick->SetHiddenInGame(true);
	Pick->SetVisibility(false);
	CollisionShape = Pick;

	// Ticking has to stay enabled because the x-ray distance check and pick scaling run from Tick.
	PrimaryActorTick.bCanEverTick = true;
}

AVornicTransformNode* AVornicVRCamera::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicVRCamera>() : nullptr;
}

// The base class makes the copy and this adds the camera's own settings. The image data pointer is
// shared, so both nodes refer to the same textures. A copy of another type is handed back without
// these fields.
AVornicTransformNode* AVornicVRCamera::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	if (AVornicVRCamera* Camera = Cast<AVornicVRCamera>(Copy))
	{
		Camera->ImageData = ImageData;
		Camera->bIgnoreMask = bIgnoreMask;
		Camera->bIs360 = bIs360;
		Camera->CameraFOV = CameraFOV;
	}
	return Copy;
}

// Turns the neutral actor from the constructor into one of the two forms. The 360 branch returns
// early, so it gets neither the teleport action nor the initial Show(false).
void AVornicVRCamera::BeginPlay()
{
	Super::BeginPlay();
	if (TeleMaterial)
	{
		MaterialInstance = UMaterialInstanceDynamic::Create(TeleMaterial, this);
		StaticMeshComponent->SetMaterial(0, MaterialInstance);
	}
	if (UVornicViewerSceneManager* Manager = SceneManagerOf(this))
	{
		Manager->RegisterVRCamera(this);
		// The scene type overrides whatever value the flag had, for example one taken over by
		// CopyNode. Without a manager the earlier value stays.
		bIs360 = Manager->GetSceneType() == EVornicSceneType::eScene360;
	}
	if (bIs360)
	{
		SetNodeMobility(EComponentMobility::Movable);
		if (LightComponent)
		{
			LightComponent->DestroyComponent();
			LightComponent = nullptr;
		}
		StaticMeshComponent->SetRelativeLocation(FVector::ZeroVector);
		StaticMeshComponent->SetWorldRotation(FRotator::ZeroRotator);
		// The same 0.05 base factor appears in SetScale, so SetScale with a scale of one and a
		// ring scale of 1 gives this size again.
		StaticMeshComponent->SetWorldScale3D(FVector(0.05, 0.05, 0.05));
		StaticMeshComponent->SetStaticMesh(PlaneMesh);
		StaticMeshComponent->SetTranslucentSortPriority(0);
		// Must follow the mesh and scale changes above, because the collision radius is read from
		// the bounds of the mesh component.
		Setup360Collision();
		// Dropping the instance turns SetNodeHighlight off for 360 nodes. The slot falls back to
		// the mesh's own material until Set360Highlight or ApplyNoCullMaterial fills it.
		MaterialInstance = nullptr;
		StaticMeshComponent->SetMaterial(0, nullptr);
		return;
	}
	// The action is created on the server only and marked as replicated, so clients receive it
	// instead of making a second one.
	if (HasAuthority())
	{
		UVornicActionTeleportComponent* Teleport = NewObject<UVornicActionTeleportComponent>(this, TEXT("TeleportAction"));
		Teleport->SetChannel(TriggerChannel::Channel3);
		Teleport->SetIsReplicated(true);
		SetInteractionComponent(Teleport, TriggerChannel::Channel3);
	}
	Show(false);
}

void AVornicVRCamera::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (UVornicViewerSceneManager* Manager = SceneManagerOf(this))
	{
		Manager->UnregisterVRCamera(this);
	}
}

void AVornicVRCamera::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!bIs360)
	{
		UpdateVRCameraScale();
	}
}

// Replaces the constructor's pick sphere with one sized to the plane. CollisionShape always points
// to the sphere in use, so the visibility and scale methods need not know which one it is.
void AVornicVRCamera::Setup360Collision()
{
	if (CollisionShape)
	{
		CollisionShape->DestroyComponent();
	}
	USphereComponent* Ring = NewObject<USphereComponent>(this, TEXT("CollisionBox"));
	AddInstanceComponent(Ring);
	Ring->SetMobility(EComponentMobility::Movable);
	Ring->RegisterComponent();
	Ring->AttachToComponent(StaticMeshComponent, FAttachmentTransformRules::KeepRelativeTransform);
	// The radius is the largest half extent of the world bounds: half extents of 2.5, 2.5 and 0
	// give a radius of 2.5.
	Ring->SetSphereRadius(float(StaticMeshComponent->Bounds.BoxExtent.GetAbsMax()), true);
	// The radius is already in world units. Left at the scale inherited from the mesh, the sphere
	// would shrink to a twentieth of it.
	Ring->SetWorldScale3D(FVector::OneVector);
	// This sets every channel at once, so the exceptions below have to come after it or they would
	// be overwritten.
	Ring->SetCollisionResponseToAllChannels(ECR_Block);
	Ring->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Overlap);
	Ring->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
	Ring->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
	Ring->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Ignore);
	Ring->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Ring->SetCollisionObjectType(ECC_WorldStatic);
	CollisionShape = Ring;
}

// Visibility and collision change together, so a hidden marker cannot be hit. The visibility flags
// recorded by Show are left as they are.
void AVornicVRCamera::ApplyMarker(bool bShown)
{
	ApplyVisibility(GetBaseComponent(), bShown);
	if (CollisionShape)
	{
		CollisionShape->SetCollisionEnabled(bShown ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
	}
}

// Records the wish in both flags, then decides what is really displayed. A 360 node follows the
// wish directly; an ordinary one also needs a viewer pawn at a distance and stays hidden if there
// is none.
void AVornicVRCamera::Show(bool bShow)
{
	bNodeVisible = bShow;
	bViewerVisible = bShow;
	if (bIs360)
	{
		ApplyMarker(bShow);
		return;
	}
	bool bShown = false;
	const APawn* Pawn = FirstViewerPawn(GetWorld());
	if (bShow && Pawn && Pawn->GetRootComponent() && GetBaseComponent())
	{
		// The limit is 500 units squared: at 300 units the value is 90000 and the marker stays
		// hidden, at 600 it is 360000 and the marker shows. Exactly 500 still shows.
		bShown = FVector::DistSquared(Pawn->GetRootComponent()->GetComponentLocation(), GetBaseComponent()->GetComponentLocation()) >= MarkerNearSquared;
	}
	ApplyMarker(bShown);
}

// Works only in the x-ray render state; in others the marker stays as Show left it. Hides the
// marker near the eye, and further away scales the pick volume against perspective so that it
// stays about equally large on screen.
void AVornicVRCamera::UpdateVRCameraScale()
{
	if (AVornicViewerGameState::GetRenderState() != EVornicSceneRenderState::XRay)
	{
		return;
	}
	UWorld* World = GetWorld();
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	// The cast of a null pawn is null too, so the next test covers a missing controller, a missing
	// pawn and a pawn without this interface. Past it, Controller is known to be valid.
	const IVornicCharacterInterface* Character = dynamic_cast<const IVornicCharacterInterface*>(Pawn);
	if (!Character || !GetBaseComponent())
	{
		return;
	}
	FVector ViewLocation;
	FRotator ViewRotation;
	Character->GetView(ViewLocation, ViewRotation);
	const FVector Here = GetBaseComponent()->GetComponentLocation();
	if (FVector::DistSquared(ViewLocation, Here) < MarkerNearSquared)
	{
		ApplyMarker(false);
		return;
	}
	ApplyMarker(true);
	if (!CollisionShape)
	{
		return;
	}
	FVector2D A;
	FVector2D B;
	// Projects the marker and a point one unit above it along the view's up axis, so their
	// distance is the number of pixels one unit covers. At 4 pixels the scale becomes 0.5, at half
	// a pixel it becomes 4.
	if (Controller->ProjectWorldLocationToScreen(Here, A, false) && Controller->ProjectWorldLocationToScreen(Here + ViewRotation.RotateVector(FVector::UpVector), B, false))
	{
		const float Length = float(FVector2D::Distance(A, B));
		// Guards the division when both points land on the same pixel; the previous scale is then
		// kept.
		if (FMath::Abs(Length) > 1e-8f)
		{
			CollisionShape->SetWorldScale3D(FVector(2.0 / double(Length)));
		}
		return;
	}
	CollisionShape->SetWorldScale3D(FVector::OneVector);
}

void AVornicVRCamera::SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren)
{
	Super::SetNodeHighlight(Code, bPropagate, bOnlyAttachedChildren);
	if (!bIs360 && MaterialInstance)
	{
		MaterialInstance->SetVectorParameterValue(TEXT("Color"), Code == 0 ? FLinearColor::White : FLinearColor(1.0f, 0.588887f, 0.005822f, 1.0f));
	}
}

void AVornicVRCamera::Set360Highlight(bool bHighlight)
{
	// Manager is also null for an ordinary node, so a single test rejects both cases.
	UVornicViewerSceneManager* Manager = bIs360 ? SceneManagerOf(this) : nullptr;
	if (!Manager)
	{
		return;
	}
	UMaterialInterface* Ring = bIgnoreMask ? (bHighlight ? Manager->MaterialVRCam360NoCullingActive : Manager->MaterialVRCam360NoCulling)
										   : (bHighlight ? Manager->MaterialVRCam360Active : Manager->MaterialVRCam360);
	StaticMeshComponent->SetMaterial(0, Ring);
}

// Uses the no-culling pair whatever bIgnoreMask says. A later Set360Highlight chooses by that flag
// again and may replace this material.
void AVornicVRCamera::ApplyNoCullMaterial(bool bActive)
{
	UVornicViewerSceneManager* Manager = bIs360 ? SceneManagerOf(this) : nullptr;
	if (Manager)
	{
		StaticMeshComponent->SetMaterial(0, bActive ? Manager->MaterialVRCam360NoCullingActive : Manager->MaterialVRCam360NoCulling);
	}
}

UTexture2D* AVornicVRCamera::GetTexture360() const
{
	return IsValid(ImageData) ? ImageData->Texture360 : nullptr;
}

UTexture2D* AVornicVRCamera::GetMaskTexture() const
{
	return IsValid(ImageData) ? ImageData->TextureMask : nullptr;
}

FVector AVornicVRCamera::GetTeleportLocationUE() const
{
	return GetBaseComponent() ? GetBaseComponent()->GetComponentLocation() : FVector::ZeroVector;
}

// The result faces along the node's local Y axis, a quarter turn from its yaw: yaw 30 gives 120.
// With roll left out that axis is always horizontal, so the node's pitch has no influence and the
// returned pitch is zero.
FRotator AVornicVRCamera::GetTeleportRotationUE() const
{
	const FRotator World = GetBaseComponent() ? GetBaseComponent()->GetComponentRotation() : FRotator::ZeroRotator;
	const FVector Looking = FRotator(World.Pitch, World.Yaw, 0.0).RotateVector(FVector(0, 1, 0));
	FRotator Out = Looking.Rotation();
	Out.Roll = 0.0;
	return Out;
}

FVector AVornicVRCamera::GetTeleportLocation() const
{
	const FVector Engine = GetTeleportLocationUE();
	return UEtoVornic(FTransform(Engine), false).GetTranslation();
}

FRotator AVornicVRCamera::GetTeleportRotation() const
{
	return UEtoVornic(FTransform(GetTeleportRotationUE(), GetTeleportLocationUE()), true).Rotator();
}

// Tells whether a view direction falls on an allowed part of the camera's mask. With no camera,
// image data or mask every direction is accepted, while a mask whose texels cannot be read
// rejects. Only a red value of exactly 255 allows the hit. Direction must have unit length, since
// its Z is taken as a cosine.
bool AVornicVRCamera::IsValidHit(AVornicVRCamera* Camera, FVector Direction)
{
	if (!IsValid(Camera) || !IsValid(Camera->ImageData) || !Camera->ImageData->TextureMask)
	{
		return true;
	}
	UTexture2D* Mask = Camera->ImageData->TextureMask;
	FTexturePlatformData* Data = Mask->GetPlatformData();
	if (!Data || Data->Mips.Num() == 0)
	{
		return false;
	}
	FTexture2DMipMap& Mip = Data->Mips[0];
	const uint8* Texels = static_cast<const uint8*>(Mip.BulkData.LockReadOnly());
	if (!Texels)
	{
		return false;
	}
	const int32 Width = Mip.SizeX;
	const int32 Height = Mip.SizeY;
	bool bValid = false;
	// The lookup needs four bytes per texel, so a mip with less data, such as a block-compressed
	// one, is refused instead of being read past its end.
	if (Width > 0 && Height > 0 && Mip.BulkData.GetBulkDataSize() >= int64(Width) * Height * 4)
	{
		const USceneComponent* Root = Camera->GetBaseComponent();
		const double Yaw = Root ? Root->GetComponentRotation().Yaw : 0.0;
		const float Pi = UE_PI;
		const float YawRadians = float(-Yaw * double(Pi) / 180.0);
		// Subtracting the node's yaw makes the mask turn with the node. For yaw 0 and direction
		// (1, 0, 0) this gives 0.25 + 2, wrapped to 0.25, which is column 256 in a mask 1024 wide.
		float U = (YawRadians + FMath::Atan2(float(Direction.Y), float(Direction.X)) + Pi / 2.f) / (2.f * Pi) + 2.f;
		// Straight up gives 0, the first row, the horizon 0.5 and straight down 1, the last row.
		// Wrap leaves exactly 1 alone, so straight down does not jump back to the first row.
		float V = FMath::Acos(FMath::Clamp(float(Direction.Z), -1.f, 1.f)) / Pi;
		auto Wrap = [](float Value) { return Value < 0.f || Value > 1.f ? Value - FMath::FloorToFloat(Value) : Value; };
		U = Wrap(U);
		V = Wrap(V);
		const int32 X = FMath::Clamp(int32(FMath::FloorToFloat(float(Width - 1) * U + 0.5f)), 0, Width - 1);
		const int32 Y = FMath::Clamp(int32(FMath::FloorToFloat(float(Height - 1) * V + 0.5f)), 0, Height - 1);
		// Texels are blue, green, red, alpha.
		bValid = Texels[(int64(Y) * Width + X) * 4 + 2] == 255;
	}
	// The size check and lookup above store their outcome in bValid instead of returning, so that
	// the lock is released here first.
	Mip.BulkData.Unlock();
	return bValid;
}

// Gives the node's size relative to the scene root: an actor scale of 3 under a root scale of 2
// yields 1.5. A missing or almost zero root yields 1, and values within 0.0001 of 1 become exactly
// 1.
float AVornicVRCamera::Get360RingScale() const
{
	const UVornicViewerSceneManager* Manager = SceneManagerOf(this);
	const AActor* Root = Manager ? Manager->GetTheScene() : nullptr;
	if (!Root)
	{
		return 1.0f;
	}
	const double RootScale = Root->GetActorScale3D().GetAbsMax();
	if (RootScale < 1e-4)
	{
		return 1.0f;
	}
	const double Relative = GetActorScale3D().GetAbsMax() / RootScale;
	return FMath::Abs(Relative - 1.0) <= 1e-4 ? 1.0f : float(Relative);
}

void AVornicVRCamera::SetScale(FVector Scale)
{
	if (bIs360)
	{
		const double Ring = Get360RingScale();
		// Scale 2 with ring scale 1.5 gives a mesh scale of 0.15 and a collision scale of 3. The
		// mesh goes first because the attached collision follows its scale and is then set to its
		// own value.
		StaticMeshComponent->SetWorldScale3D(Scale * (0.05 * Ring));
		if (CollisionShape)
		{
			CollisionShape->SetWorldScale3D(Scale * Ring);
		}
		return;
	}
	StaticMeshComponent->SetWorldScale3D(Scale);
	if (CollisionShape)
	{
		CollisionShape->SetWorldScale3D(Scale);
	}
}

// Shifts the ring vertically to make up for its scale: with Height 100, ring scale 0.5 raises it
// by 50 and 1.5 lowers it by 50. Each call starts from the base component's position, so repeated
// calls do not add up.
void AVornicVRCamera::Place360Ring(float Height)
{
	if (!bIs360 || !GetBaseComponent())
	{
		return;
	}
	const FVector Here = GetBaseComponent()->GetComponentLocation();
	StaticMeshComponent->SetWorldLocation(FVector(Here.X, Here.Y, Here.Z + (1.0 - Get360RingScale()) * Height));
}

// Reads the mesh and not the base, so the offset from Place360Ring is included.
FVector AVornicVRCamera::Get360RingLocation() const
{
	return StaticMeshComponent ? StaticMeshComponent->GetComponentLocation() : FVector::ZeroVector;
}

void AVornicVRCamera::CaptureToFile(const FString& FileName, int64 Value)
{
	if (AVornicResourcesUtils* Resources = UVornicLuaManager::GetResourceUtilsOf(this))
	{
		Resources->CaptureCameraToFile(this, FileName, Value);
	}
}
