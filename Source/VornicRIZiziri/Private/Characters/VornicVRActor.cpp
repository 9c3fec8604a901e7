/*
 * Acts as one VR hand of a player's pawn: it shows a controller or a tracked hand, points a beam,
 * aims a teleport arc and reports finger contacts. Tick redraws arc and beam, with ArcDirection as
 * the usual origin and direction of the traces. On the owner's machine StartHandRep switches
 * between controllers and tracked hands; the server is told, and OnRep_bHandTrackingEnabled
 * applies the mode to the other copies. The owner streams its poses by server RPCs, and others
 * receive them as replicated values. SetupForHMD must give the side before the hand component can
 * be made.
 */
#include "Characters/VornicVRActor.h"
#include "Characters/VornicClientPoseLimits.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPointerBeam.h"
#include "VornicTrueColorUI.h"

#include "PhysicsEngine/PhysicsConstraintComponent.h"

#include "Characters/VornicController.h"
#include "Characters/VornicFingerCollisionOpenXR.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Characters/VornicVRCharacter.h"
#include "GUI/VornicGUIActor.h"
#include "Readers/VornicLoadingPawn.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Components/ArrowComponent.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialParameterCollection.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Engine/StaticMesh.h"
#include "Managers/VornicFeatureManager.h"
#include "TimerManager.h"
#include "GameFramework/WorldSettings.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "System/VornicViewerGameState.h"

// Green for ground that can be teleported to and red for anything else; UpdateTeleporter writes
// one of them while the teleporter aims.
const FLinearColor AVornicVRActor::ValidGroundColor(0.042171f, 0.215f, 0.033704f, 1.0f);
const FLinearColor AVornicVRActor::InvalidGroundColor(0.22f, 0.0f, 0.0f, 1.0f);

namespace
{
	// Null while the game state is of another class or has not yet reached a client, so callers
	// must test it.
	AVornicViewerGameState* ViewerGameStateOf(const AActor& Actor)
	{
		UWorld* World = Actor.GetWorld();
		AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(GameState) ? GameState : nullptr;
	}

	// Also refuses a component whose destruction has begun, which IsValid alone may still accept.
	bool IsLive(const UActorComponent* Component) { return IsValid(Component) && !Component->IsBeingDestroyed(); }

	// With bPropagate the attached children follow; false is for callers that must leave the
	// children's own state alone.
	void SetShown(USceneComponent* Component, bool bShown, bool bPropagate = true)
	{
		if (IsLive(Component))
		{
			Component->SetVisibility(bShown, bPropagate);
		}
	}

	// A missing asset gives null without a warning in the log. SetMeshAndMaterial skips a null, so
	// the component then keeps what it has.
	template <typename T>
	T* Find(const TCHAR* Path)
	{
		return LoadObject<T>(nullptr, Path, nullptr, LOAD_NoWarn);
	}

	void SetMeshAndMaterial(UStaticMeshComponent* Component, UStaticMesh* Mesh, UMaterialInterface* Material)
	{
		if (Mesh)
		{
			Component->SetStaticMesh(Mesh);
		}
		if (Material)
		{
			Component->SetMaterial(0, Material);
		}
	}

	// Above the default priority of 0, so the translucent beam and its end sphere are drawn after,
	// and so over, translucent things left at the default.
	constexpr int32 BeamSortPriority = 101;

	// May be called only while the owner's constructor runs, because CreateDefaultSubobject works
	// nowhere else. With no parent the mesh stays unattached, as BeamEndPoint does.
	UStaticMeshComponent* MakeMarker(AActor* Owner, const TCHAR* Name, USceneComponent* Parent, const FVector& Scale)
	{
		UStaticMeshComponent* Mesh = Owner->CreateDefaultSubobject<UStaticMeshComponent>(Name);
		if (Parent)
		{
			Mesh->SetupAttachment(Parent);
		}
		Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Mesh->SetCastShadow(false);
		Mesh->SetRelativeScale3D(Scale);
		return Mesh;
	}
}

AVornicVRActor::AVornicVRActor()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	// Together with the largest cull distance this keeps the hand replicated to each client,
	// however far away its user stands.
	bAlwaysRelevant = true;
	bNetUseOwnerRelevancy = true;
	SetReplicateMovement(true);
	NetCullDistanceSquared = MAX_flt;

	TeleportMCP = Find<UMaterialParameterCollection>(TEXT("MaterialParameterCollection'/Game/VRContent/VirtualReality/Materials/TeleportMCP.TeleportMCP'"));
	BeamStaticMesh = Find<UStaticMesh>(TEXT("StaticMesh'/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh'"));
	SphereStaticMesh = Find<UStaticMesh>(TEXT("StaticMesh'/Engine/BasicShapes/Sphere.Sphere'"));
	ArcEndpointMaterial = Find<UMaterialInterface>(TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_ArrowMat.M_ArrowMat'"));
	SplineArcMaterial = Find<UMaterialInterface>(TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_SplineArcMat.M_SplineArcMat'"));
	UMaterialInterface* BeamMat = Find<UMaterialInterface>(TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_BeamMat.M_BeamMat'"));

	VRActorOrigin = CreateDefaultSubobject<USceneComponent>(TEXT("VRActorOrigin"));
	SetRootComponent(VRActorOrigin);
	ControllerMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("MeshHand"));
	ControllerMesh->SetupAttachment(VRActorOrigin);
	ControllerMesh->SetCollisionEnabled(ECollisionEnabled::QueryAndProbe);
	// Everything is ignored first and then three channels are opened as overlaps; the other order
	// would wipe them out. The mesh therefore reports contacts but blocks nothing. SetupForHMD
	// opens one more channel.
	ControllerMesh->SetCollisionResponseToAllChannels(ECR_Ignore);
	ControllerMesh->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Overlap);
	ControllerMesh->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
	ControllerMesh->SetCollisionResponseToChannel(ECC_PhysicsBody, ECR_Overlap);

	ArcSplineComponent = CreateDefaultSubobject<USplineComponent>(TEXT("TeleportSpline"));
	ArcSplineComponent->SetMobility(EComponentMobility::Movable);
	ArcSplineComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	// The arc's points are world positions, so the spline must not move, turn or scale with the
	// hand.
	ArcSplineComponent->SetUsingAbsoluteLocation(true);
	ArcSplineComponent->SetUsingAbsoluteRotation(true);
	ArcSplineComponent->SetUsingAbsoluteScale(true);

	// Gives the beam, the hit traces and the controller's teleport arc their start and direction.
	// The offset set here lasts until ResetControllersOffset puts the aim on the controller mesh's
	// socket or at its origin.
	ArcDirection = CreateDefaultSubobject<UArrowComponent>(TEXT("AcrDirection"));
	ArcDirection->SetupAttachment(ControllerMesh);
	ArcDirection->SetRelativeLocation(FVector(-1.0385, 2.529867, -8.11225));
	ArcDirection->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	ArcDirection->SetCastShadow(false);

	ArcEndPoint = MakeMarker(this, TEXT("ArcEndPoint"), VRActorOrigin, FVector(0.07));
	// Absolute, so the scale of 0.07 and the traced location hold in the world whatever the hand's
	// own transform is.
	ArcEndPoint->SetUsingAbsoluteLocation(true);
	ArcEndPoint->SetUsingAbsoluteRotation(true);
	ArcEndPoint->SetUsingAbsoluteScale(true);
	ArcEndPoint->SetVisibility(false, false);
	TeleportCylinder = MakeMarker(this, TEXT("TeleportCylinder"), VRActorOrigin, FVector(0.75, 0.75, 1.0));
	TeleportCylinder->SetUsingAbsoluteLocation(true);
	TeleportCylinder->SetUsingAbsoluteRotation(true);
	TeleportCylinder->SetUsingAbsoluteScale(true);
	// Arrow and ring are children of the cylinder, so they move with it and its propagated
	// visibility shows and hides them. Scales multiply: the arrow ends up 0.78 * 0.75 = 0.585 wide
	// in the world.
	TeleportArrow = MakeMarker(this, TEXT("Arrow"), TeleportCylinder, FVector(0.78, 0.78, 0.5));
	TeleportRing = MakeMarker(this, TEXT("Ring"), TeleportCylinder, FVector(0.375, 0.375, 0.1));
	SetMeshAndMaterial(ArcEndPoint, SphereStaticMesh, ArcEndpointMaterial);
	SetMeshAndMaterial(TeleportCylinder, Find<UStaticMesh>(TEXT("StaticMesh'/Engine/BasicShapes/Cylinder.Cylinder'")),
		Find<UMaterialInterface>(TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_TeleportPreviews.M_TeleportPreviews'")));
	SetMeshAndMaterial(TeleportArrow, Find<UStaticMesh>(TEXT("StaticMesh'/Game/VRContent/VirtualReality/Meshes/BeaconDirection.BeaconDirection'")), ArcEndpointMaterial);
	SetMeshAndMaterial(TeleportRing, Find<UStaticMesh>(TEXT("StaticMesh'/Game/VRContent/VirtualReality/Meshes/SM_FatCylinder.SM_FatCylinder'")), SplineArcMaterial);

	BeamSpline = CreateDefaultSubobject<USplineMeshComponent>(TEXT("BeamSpline"));
	BeamSpline->SetMobility(EComponentMobility::Movable);
	BeamSpline->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	BeamSpline->SetTranslucentSortPriority(BeamSortPriority);
	SetMeshAndMaterial(BeamSpline, BeamStaticMesh, BeamMat);
	BeamEndPoint = MakeMarker(this, TEXT("BeanEndPoint"), nullptr, FVector(0.05));
	BeamEndPoint->SetTranslucentSortPriority(BeamSortPriority);
	SetMeshAndMaterial(BeamEndPoint, SphereStaticMesh, BeamMat);
	// Drawn over in-world panels.
	FVornicTrueColorUI::MarkAsOverlay(BeamSpline);
	FVornicTrueColorUI::MarkAsOverlay(BeamEndPoint);

	Pencil = MakeMarker(this, TEXT("PencilComponent"), VRActorOrigin, FVector(0.2));
	SetMeshAndMaterial(Pencil, Find<UStaticMesh>(TEXT("StaticMesh'/Game/VornicGUI/HubMenu/Model/Pencil.Pencil'")), nullptr);
	Pencil->SetMobility(EComponentMobility::Movable);
	Pencil->SetRelativeRotation(FRotator(-90.0, 0.0, 0.0));
	// The offset is turned along with the pencil, so it runs along the pencil's own forward axis:
	// 3.5 forward at a pitch of -90 becomes (0, 0, -3.5) in the parent's space.
	Pencil->SetRelativeLocation(FRotator(-90.0, 0.0, 0.0).RotateVector(FVector(3.5, 0.0, 0.0)));
	Pencil->SetVisibility(false, true);

	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	// With a custom source the component makes no trace of its own; the hit has to be handed to
	// it.
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 10000.0f;
	WidgetInteraction->bAutoActivate = false;

	// The joint a grabbed body is held by; the grab sets it up and binds the body as its second part.
	GrabPhysicsConstraintComponent = CreateDefaultSubobject<UPhysicsConstraintComponent>(TEXT("GrabConstraint"));
	GrabPhysicsConstraintComponent->OverrideComponent1 = ControllerMesh;

	// Hidden until the hand points or aims.
	BeamSpline->SetVisibility(false, true);
	BeamEndPoint->SetVisibility(false, true);
	TeleportCylinder->SetVisibility(false, true);
	ArcSplineComponent->SetVisibility(false, true);
}

void AVornicVRActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicVRActor, VRActorOrigin);
	DOREPLIFETIME(AVornicVRActor, ControllerMesh);
	DOREPLIFETIME(AVornicVRActor, bShowBeam);
	DOREPLIFETIME(AVornicVRActor, bHandTrackingEnabled);
	DOREPLIFETIME(AVornicVRActor, VRHandNode);
	DOREPLIFETIME(AVornicVRActor, VRAvatarNode);
	DOREPLIFETIME(AVornicVRActor, HandSide);
	// The owner has the live hand and makes these poses itself, so sending them back would only
	// give it older copies of its own values.
	DOREPLIFETIME_CONDITION(AVornicVRActor, HandComponentReplica, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicVRActor, OpenXRHandBones, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicVRActor, HandBonesTransform, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicVRActor, HandBeamTransform, COND_SkipOwner);
}

void AVornicVRActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The pawn holds its hands by plain pointers: a hand that goes first (its replica removed, or
	// destroyed by anything but the pawn) lets go of its place, so the pawn never reads a freed hand.
	if (AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(GetOwner()))
	{
		for (AVornicVRActor** Slot : {&Character->LeftHandController, &Character->RightHandController})
		{
			if (*Slot == this)
			{
				*Slot = nullptr;
			}
		}
	}
	Super::EndPlay(EndPlayReason);
}

void AVornicVRActor::BeginPlay()
{
	Super::BeginPlay();
	DeactivateTeleporter();
	ClearArc();
	// Until the first arc trace the projected destination is where the hand is.
	ProjectedTeleportLocation = GetRootComponent() ? GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
	// The beam's colourable instance, shared by the beam and its end sphere.
	if (!BeamMaterial && IsLive(BeamSpline) && BeamSpline->GetMaterial(0))
	{
		BeamMaterial = UMaterialInstanceDynamic::Create(BeamSpline->GetMaterial(0), this);
		if (BeamMaterial)
		{
			BeamSpline->SetMaterial(0, BeamMaterial);
			if (IsLive(BeamEndPoint))
			{
				BeamEndPoint->SetMaterial(0, BeamMaterial);
			}
			// SetBeamColor stores the colour even when there is no instance yet, so a colour that
			// came before BeginPlay takes effect here.
			BeamMaterial->SetVectorParameterValue(TEXT("Color"), BeamColor);
		}
	}
	// Both sides are loaded because HandSide may still be unknown at this point.
	RightHandMesh = LoadObject<USkeletalMesh>(nullptr, UVornicHandComponentReplica::RightHandMeshPath);
	LeftHandMesh = LoadObject<USkeletalMesh>(nullptr, UVornicHandComponentReplica::LeftHandMeshPath);
}

// The order matters: the old arc goes first, then the hand and its aim are placed, and only then
// do the teleport arc and the beam trace, so both use this frame's aim.
void AVornicVRActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// The arc is rebuilt from nothing every frame while the teleporter aims.
	ClearArc();
	if (IsLocallyControlled())
	{
		if (IsLive(OpenXRHandComponent) && bHandTrackingEnabled && IsLive(ControllerMesh))
		{
			// The controller mesh rides on the tracked wrist.
			const FTransform Wrist = OpenXRHandComponent->GetSocketTransform(WristSocket());
			// The controller mesh's place in the wrist's space, one per side.
			// AttachControllerMeshToWrist and ResetToHands use the same numbers, so they have to
			// change together.
			const FTransform Offset(FRotator(0.0, -90.0, 90.0), IsRightHandSource() ? FVector(-6.0, 7.0, 0.0) : FVector(8.0, 5.0, 0.0));
			// Transforms multiply from left to right: the offset is applied in the wrist's space
			// first, then the wrist's world transform.
			ControllerMesh->SetWorldTransform(Offset * Wrist);
		}
		const bool bTracked = IsHandTracked();
		if (AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld())))
		{
			// Only the player controller is told here, again each frame while the two differ. The
			// hand's own flag waits for the mode switch that StartHandRep checks once a second.
			if (bTracked != bHandTrackingEnabled)
			{
				Controller->Server_SetHandTrackingEnabled(bTracked);
			}
		}
		if (bHandTrackingEnabled && bTracked)
		{
			UpdateHandBeamLocation();
		}
	}
	if (bTeleporterActive)
	{
		UpdateTeleporter(DeltaSeconds);
	}
	// The beam, on every copy: the owner's shows what it points at, the others re-apply the
	// replicated wish each frame and draw it to what the hand points at here.
	if (!bShowBeam)
	{
		ShowBeam(false, true);
		return;
	}
	FHitResult Hit;
	// If the trace returns false, the beam keeps the shape and visibility it had.
	if (GetVRHitResultByChannel(Hit, ECC_GameTraceChannel1, BeamTraceLength))
	{
		ShowBeam(true, true);
		UpdateInteractionBeam(Hit);
	}
}

// Fits the hand to the device and to its side. HandSide is stored before the steps that choose by
// side. The server runs this and passes it on through Clients_SetupForHMD, whose body skips the
// authority, so the setup neither runs twice there nor goes round in a loop.
void AVornicVRActor::SetupForHMD(const FDeviceData& InDeviceData, FName InHandSide)
{
	VRDeviceData = InDeviceData;
	HandSide = InHandSide;
	if (IsLive(ControllerMesh))
	{
		const bool bLeft = IsLeftHand();
		// A hand of any other side keeps the mesh it has.
		if (bLeft || IsRightHandSource())
		{
			UStaticMesh* Model = LoadObject<UStaticMesh>(nullptr, bLeft ? TEXT("/Game/VRContent/GenericController/GenericController_Left")
																  : TEXT("/Game/VRContent/GenericController/GenericController_Right"));
			if (Model)
			{
				ControllerMesh->SetStaticMesh(Model);
			}
		}
		if (VRDeviceData.Platform == EOSPlatform::eAndroid)
		{
			ControllerMesh->bReceiveMobileCSMShadows = false;
		}
		if (ControllerMeshMaterial)
		{
			ControllerMesh->SetMaterial(0, ControllerMeshMaterial);
		}
		// Each controller overlaps the other hand's channel.
		ControllerMesh->SetCollisionResponseToChannel(bLeft ? ECC_GameTraceChannel3 : ECC_GameTraceChannel5, ECR_Overlap);
	}
	ResetControllersOffset();
	// Blue trim on the right controller, green on the left.
	SetTrimColor(IsRightHandSource() ? FLinearColor(0.0f, 0.35f, 1.0f, 1.0f) : FLinearColor(0.0f, 1.0f, 0.25f, 1.0f));
	// Only a left or right hand is one of the owner's hands: any other side name leaves them alone.
	AVornicVRCharacter* Character = GetVRCharacter();
	if (Character && (IsLeftHand() || IsRightHandSource()))
	{
		Character->OnControllerSetupCompleted(this, HandSide);
	}
	// Only the owner's machine tracks the real hand; the others see it through
	// HandComponentReplica.
	if (IsLocallyControlled())
	{
		InitOpenXRHandComponent();
	}
	if (HasAuthority())
	{
		Clients_SetupForHMD(InDeviceData, InHandSide);
	}
}

void AVornicVRActor::Clients_SetupForHMD_Implementation(FDeviceData InVRDeviceData, FName Hand)
{
	if (!HasAuthority())
	{
		SetupForHMD(InVRDeviceData, Hand);
	}
}

void AVornicVRActor::SetTrimColor(const FLinearColor& Color)
{
	if (ControllerMeshMaterial)
	{
		ControllerMeshMaterial->SetVectorParameterValue(TEXT("TrimGlowColor"), Color);
	}
}

// Goes by the owner, as the hand is no pawn itself. On a client it is therefore false until the
// owning pawn is known there.
bool AVornicVRActor::IsLocallyControlled() const
{
	const APawn* Pawn = Cast<APawn>(GetOwner());
	return IsValid(Pawn) && Pawn->IsLocallyControlled();
}

AVornicVRCharacter* AVornicVRActor::GetVRCharacter() const
{
	AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(GetOwner());
	return IsValid(Character) ? Character : nullptr;
}

// The stored pointers are weak, so actors destroyed since they were added drop out here, before
// the arc trace gets plain pointers.
TArray<AActor*> AVornicVRActor::GetIgnoredActorList() const
{
	TArray<AActor*> List;
	for (const TWeakObjectPtr<AActor>& Actor : IgnoredActors)
	{
		if (AActor* Live = Actor.Get())
		{
			List.Add(Live);
		}
	}
	return List;
}

void AVornicVRActor::AddNewIgnoredActor(AActor* Actor)
{
	if (IsValid(Actor))
	{
		IgnoredActors.AddUnique(Actor);
	}
}

// Tracked hand -------------------------------------------------------------------------------------

void AVornicVRActor::InitOpenXRHandComponent()
{
	// Made once, and only when the side is known, because mesh, collision type and gestures depend
	// on it. A later call after SetupForHMD can still make it.
	if (OpenXRHandComponent || HandSide.IsNone())
	{
		return;
	}
	OpenXRHandComponent = NewObject<UVornicOpenXRHandComponent>(this, TEXT("OpenXRHandComponent"));
	OpenXRHandComponent->HandSide = HandSide;
	OpenXRHandComponent->SetSkeletalMesh(HandMeshForSide());
	// Attachment, mesh and collision are set before RegisterComponent, which builds the render and
	// physics state from them; SetupAttachment is meant for components not yet registered.
	OpenXRHandComponent->SetupAttachment(VRActorOrigin);
	// The right hand is of channel 3 and the left of channel 5. SetupForHMD opens the opposite one
	// on each controller mesh: the left controller overlaps channel 3, and so meets the right
	// hand.
	OpenXRHandComponent->SetCollisionObjectType(IsRightHandSource() ? ECC_GameTraceChannel3 : ECC_GameTraceChannel5);
	OpenXRHandComponent->SetCollisionResponseToAllChannels(ECR_Ignore);
	OpenXRHandComponent->SetIsReplicated(true);
	OpenXRHandComponent->OnFingerOverlapBegin.AddUObject(this, &AVornicVRActor::OnHandOverlapBegin);
	OpenXRHandComponent->OnFingerOverlapEnd.AddUObject(this, &AVornicVRActor::OnHandOverlapEnd);
	OpenXRHandComponent->OnHandsOverlapBegin.AddUObject(this, &AVornicVRActor::OnHandOverlapHandBegin);
	OpenXRHandComponent->OnHandsOverlapEnd.AddUObject(this, &AVornicVRActor::OnHandOverlapHandEnd);
	OpenXRHandComponent->RegisterComponent();
	// Stays hidden until tracked-hand mode is switched on.
	OpenXRHandComponent->SetVisibility(false, true);
	OpenXRHandComponent->SetHandOpacity(GetSceneHandOpacity());
	if (UWorld* World = GetWorld())
	{
		// The mode check runs for the hand's whole life.
		World->GetTimerManager().SetTimer(HandRepTimer, FTimerDelegate::CreateUObject(this, &AVornicVRActor::StartHandRep), 1.0f, true, 1.0f);
	}
	// The owner binds the gestures of its hand of this side; a hand of no side has none to bind.
	AVornicVRCharacter* Character = GetVRCharacter();
	if (Character && (IsLeftHand() || IsRightHandSource()))
	{
		Character->FinishSetupHandComponent(HandSide);
	}
}

bool AVornicVRActor::IsHandTracked() const
{
	return IsLive(OpenXRHandComponent) && OpenXRHandComponent->IsHandTrackingEnabled();
}

// Beam ----------------------------------------------------------------------------------------------

void AVornicVRActor::ShowBeam(bool bShow, bool bEndPoint)
{
	// A VR user's beam shows only while the user has the laser beam on.
	if (const AVornicVRCharacter* Character = GetVRCharacter(); Character && bShow)
	{
		bShow = Character->IsInteractionLaserBeamVisible();
	}
	// The loading pawn's hands keep their wish themselves.
	const AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
	if (First && IsValid(Cast<AVornicLoadingPawn>(First->GetPawn())))
	{
		bShowBeam = bShow;
	}
	// On other machines the replicated bShowBeam decides and not the argument, so a call from Tick
	// or the multicast cannot show a beam whose wish is off.
	if (!IsLocallyControlled())
	{
		SetShown(BeamSpline, bShowBeam);
		SetShown(BeamEndPoint, bShowBeam);
		return;
	}
	if (IsLive(BeamSpline) && BeamSpline->IsVisible() != bShow)
	{
		BeamSpline->SetVisibility(bShow, true);
	}
	SetShown(BeamEndPoint, bShow && bEndPoint);
	// Sent only when the state shown here departs from the stored wish, so a steady beam causes no
	// traffic.
	if (bShow != bShowBeam)
	{
		Server_ShowBeam(bShow, bEndPoint);
	}
}

// Stores the wish on the owner at once, so the beam reacts without waiting, and then sends it to
// the server, from where bShowBeam replicates. A repeated wish is dropped, and a true becomes
// false while the user has the laser beam off.
void AVornicVRActor::SetShowBeam(bool bShow)
{
	const AVornicVRCharacter* Character = GetVRCharacter();
	if (!Character || bShow == bShowBeam)
	{
		return;
	}
	bShowBeam = bShow && Character->IsInteractionLaserBeamVisible();
	Server_SetShowBeam(bShowBeam);
}

// The caller's machine takes the colour at once. The owner also sends it up, and the multicast
// leaves the owner's machine out, so the colour is neither applied twice there nor sent round
// again.
void AVornicVRActor::SetBeamColor(const FLinearColor& Color)
{
	BeamColor = Color;
	if (BeamMaterial)
	{
		BeamMaterial->SetVectorParameterValue(TEXT("Color"), Color);
	}
	if (IsLocallyControlled())
	{
		Server_SetBeamColor(Color);
	}
}

bool AVornicVRActor::Server_SetShowBeam_Validate(bool)
{
	// Either value of a bool is acceptable, so there is nothing to refuse.
	return true;
}

void AVornicVRActor::Server_SetShowBeam_Implementation(bool bShow)
{
	bShowBeam = bShow;
}

bool AVornicVRActor::Server_ShowBeam_Validate(bool, bool)
{
	return true;
}

void AVornicVRActor::Server_ShowBeam_Implementation(bool bShow, bool bEndPoint)
{
	Multicast_ShowBeam(bShow, bEndPoint);
}

void AVornicVRActor::Multicast_ShowBeam_Implementation(bool bShow, bool bEndPoint)
{
	// The owner's machine set its own beam before it sent the call.
	if (!IsLocallyControlled())
	{
		ShowBeam(bShow, bEndPoint);
	}
}

bool AVornicVRActor::Server_SetBeamColor_Validate(FLinearColor Color)
{
	// A false here makes the engine close the client's connection, so only values no colour can
	// have are refused: a NaN or an infinity in any of the four components.
	return FMath::IsFinite(Color.R) && FMath::IsFinite(Color.G) && FMath::IsFinite(Color.B) && FMath::IsFinite(Color.A);
}

void AVornicVRActor::Server_SetBeamColor_Implementation(FLinearColor Color)
{
	Multicast_SetBeamColor(Color);
}

void AVornicVRActor::Multicast_SetBeamColor_Implementation(FLinearColor Color)
{
	if (!IsLocallyControlled())
	{
		BeamColor = Color;
		if (BeamMaterial)
		{
			BeamMaterial->SetVectorParameterValue(TEXT("Color"), Color);
		}
	}
}

// Traces by object type: only static world objects and physics bodies are found, however they
// respond to the trace channels. True needs a blocking hit, and the actors in IgnoredActors are
// passed through.
bool AVornicVRActor::GetVRHitResult(FHitResult& OutHit, float Distance) const
{
	UWorld* World = GetWorld();
	if (!World || !ArcDirection)
	{
		return false;
	}
	const FVector Start = ArcDirection->GetComponentLocation();
	const FVector End = Start + ArcDirection->GetForwardVector() * Distance;
	FCollisionQueryParams Params(FName(TEXT("ActionTrace")), true);
	Params.AddIgnoredActors(IgnoredActors);
	FCollisionObjectQueryParams Objects;
	Objects.AddObjectTypesToQuery(ECC_WorldStatic);
	Objects.AddObjectTypesToQuery(ECC_PhysicsBody);
	return World->LineTraceSingleByObjectType(OutHit, Start, End, Objects, Params) && OutHit.bBlockingHit;
}

// Goes by how things respond to Channel, unlike GetVRHitResult, which goes by what type they are.
// Tick uses it for the beam.
bool AVornicVRActor::GetVRHitResultByChannel(FHitResult& OutHit, ECollisionChannel Channel, float Distance) const
{
	UWorld* World = GetWorld();
	if (!World || !ArcDirection)
	{
		return false;
	}
	const FVector Start = ArcDirection->GetComponentLocation();
	const FVector End = Start + ArcDirection->GetForwardVector() * Distance;
	FCollisionQueryParams Params(FName(TEXT("ActionTrace")), true);
	Params.AddIgnoredActors(IgnoredActors);
	// In-world panels take the hit where they claim it.
	return AVornicGUIActor::LineTraceClaimed(World, OutHit, Start, End, Channel, Params);
}

void AVornicVRActor::UpdateInteractionBeam(const FHitResult& Hit)
{
	// A trace that starts inside something has no useful end point, so it counts as no target.
	bBeamOnTarget = Hit.bBlockingHit && !Hit.bStartPenetrating;
	FVector Target;
	float Scale;
	if (bBeamOnTarget)
	{
		// The end sphere grows with the distance: a hit at 50 units gives 0.5, one at 200 is held
		// to 1 and one closer than 1 unit to 0.01. DrawBeamAtTarget multiplies by 0.05 on the
		// owner's machine, so 0.5 becomes 0.025.
		Scale = FMath::Clamp(float(Hit.Distance) / 100.0f, 0.01f, 1.0f);
		Target = Hit.Location;
	}
	else
	{
		// With no target the beam runs a fixed 1000 units straight ahead.
		Target = ArcDirection->GetComponentLocation() + ArcDirection->GetForwardVector() * 1000.0;
		Scale = float(Hit.Distance);
	}
	DrawBeamAtTarget(Target, Scale);
}

void AVornicVRActor::DrawBeamAtTarget(const FVector& Target, float Scale)
{
	if (!IsLive(BeamSpline) || !ArcDirection)
	{
		return;
	}
	float EndScale = 0.05f;
	// The owner's end sphere takes the distance scale; on other machines it keeps a fixed 0.05,
	// and nothing is drawn while the wish is off.
	if (IsLocallyControlled())
	{
		EndScale = Scale * 0.05f;
	}
	else if (!bShowBeam)
	{
		return;
	}
	VornicPointerBeam::Draw(BeamSpline, IsLive(BeamEndPoint) ? BeamEndPoint : nullptr, ArcDirection->GetComponentLocation(), Target, EndScale);
}

float AVornicVRActor::GetVisibleBeamLength() const
{
	if (!IsLive(BeamSpline) || !BeamSpline->IsVisible())
	{
		return 0.0f;
	}
	// Measured between the spline's two ends in its own space. A hidden beam has length 0,
	// whatever shape it last had.
	return float(FVector::Dist(BeamSpline->GetStartPosition(), BeamSpline->GetEndPosition()));
}

FVector AVornicVRActor::GetVisibleBeamDirection() const
{
	if (!IsLive(BeamSpline) || !BeamSpline->IsVisible())
	{
		return FVector::ZeroVector;
	}
	const FTransform& World = BeamSpline->GetComponentTransform();
	// Turned from the spline's own space into the world's. GetSafeNormal gives zero for a beam of
	// no length, the same answer as for a hidden one.
	return World.TransformVector(BeamSpline->GetEndPosition() - BeamSpline->GetStartPosition()).GetSafeNormal();
}

void AVornicVRActor::UpdateHandBeamLocation()
{
	if (IsHandTracked())
	{
		// The aim of a tracked hand comes from the stabilised beam of the hand component and not
		// from the wrist it is attached to.
		const FTransform& Beam = OpenXRHandComponent->StabilizedBeamTransform;
		ArcDirection->SetWorldLocationAndRotation(Beam.GetLocation(), Beam.GetRotation());
	}
	else if (AVornicVRCharacter* Character = GetVRCharacter(); Character && bHandTrackingEnabled)
	{
		// The tracked hand went away: drop the aim and what the hands hold. Only a hand in tracked-hand
		// mode does so: in controller mode this would end the controllers' own grabs every frame.
		DeactivateTeleporter();
		if (UVornicInteractionHandler* Handler = Character->InteractionHandler)
		{
			for (const int32 Id : {AVornicVRCharacter::LeftHandId, AVornicVRCharacter::RightHandId})
			{
				if (Handler->IsGrabbing(Id))
				{
					Handler->EndGrab(Id);
				}
			}
		}
	}
	if (IsLive(Pencil))
	{
		// World location and rotation are set afresh before the pitch of -90 is added. Without
		// that the pitch would pile up from frame to frame.
		Pencil->SetWorldLocationAndRotation(ArcDirection->GetComponentLocation(), ArcDirection->GetComponentQuat());
		Pencil->SetWorldScale3D(FVector(0.2));
		Pencil->AddLocalRotation(FRotator(-90.0, 0.0, 0.0));
	}
}

// Teleport arc ---------------------------------------------------------------------------------------

void AVornicVRActor::ActivateTeleporter()
{
	// Only raises the flag and shows the parts; the arc itself is traced by the next Tick.
	// TeleportRotation starts at zero because UpdateArcEndPoint adds it to the yaw of head and
	// body.
	bTeleporterActive = true;
	TeleportRotation = FRotator::ZeroRotator;
	SetShown(TeleportCylinder, true);
	SetShown(ArcSplineComponent, true);
	SetShown(ArcEndPoint, true);
}

// Hides the aim and drops the chosen turn. The arc's segments are not removed here but by
// ClearArc, at the start of the next Tick.
void AVornicVRActor::DeactivateTeleporter()
{
	bTeleporterActive = false;
	TeleportRotation = FRotator::ZeroRotator;
	SetShown(TeleportCylinder, false);
	SetShown(ArcEndPoint, false, false);
	SetShown(ArcSplineComponent, false);
}

void AVornicVRActor::UpdateTeleporter(float /*DeltaSeconds*/)
{
	// The trace comes first, as cylinder, arc, end point and colour all read what it stores. On a
	// miss the location is zero, which is why the cylinder is hidden then and not just left where
	// it was.
	TraceTeleportDestination();
	TeleportLocation = ProjectedTeleportLocation;
	if (IsLive(TeleportCylinder))
	{
		TeleportCylinder->SetVisibility(bTeleportTraceHit, true);
		TeleportCylinder->SetWorldLocation(TeleportLocation);
	}
	UpdateArcSpline(bTeleportTraceHit, ArcPoints);
	UpdateArcEndPoint(bTeleportTraceHit, TeleportLocation);
	TeleportColor = bValidTeleportGround ? ValidGroundColor : InvalidGroundColor;
	if (TeleportMCP)
	{
		// Materials that read the collection take the colour from here, so the meshes need no
		// instances of their own for it.
		UKismetMaterialLibrary::SetVectorParameterValue(this, TeleportMCP, TEXT("Color"), TeleportColor);
	}
}

void AVornicVRActor::TraceTeleportDestination()
{
	bTeleportTraceHit = false;
	bValidTeleportGround = false;
	FVector Start = ArcDirection->GetComponentLocation();
	FVector Direction = ArcDirection->GetForwardVector();
	if (IsHandTracked())
	{
		// A tracked hand aims from its own joints: the index distal joint along the wrist's forward.
		const TArray<FTransform>& Joints = OpenXRHandComponent->JointTransforms;
		// Index 9 needs at least ten joints and index 1 at least two. A shorter array falls back
		// to the world's origin as start and to the X axis as direction.
		Start = Joints.Num() >= 10 ? Joints[9].GetLocation() : FVector::ZeroVector;
		Direction = Joints.Num() >= 2 ? Joints[1].GetRotation().GetForwardVector() : FVector::ForwardVector;
	}
	FHitResult Hit;
	FVector LastEnd;
	// A radius of 0 and 30 steps a second for 2 seconds give an arc of at most 60 straight
	// segments. The override of 0 takes the world's own gravity.
	bTeleportTraceHit = PredictProjectilePathEdited(this, Hit, ArcPoints, LastEnd, Start, Direction * TeleportLaunchVelocity, true, 0.0f, true,
		GetIgnoredActorList(), 30.0f, 2.0f, 0.0f);
	// Two separate answers: the first flag says the arc met something, which is enough to draw it,
	// and the second says that this is ground to stand on, which picks the colour.
	bValidTeleportGround = bTeleportTraceHit && IsValidGroundHit(Hit);
	TeleportHitLocation = ProjectedTeleportLocation = bTeleportTraceHit ? FVector(Hit.Location) : FVector::ZeroVector;
}

// Follows a projectile in straight segments of 1 / SimFrequency seconds. True means a hit, and the
// path then ends at the hit; false with a path means it flew its full time. Input that is not
// finite, a frequency near zero or a missing world gives false with an empty path and leaves the
// other outputs as they were.
bool AVornicVRActor::PredictProjectilePathEdited(const UObject* WorldContext, FHitResult& OutHit, TArray<FVector>& OutPathPositions,
	FVector& OutLastTraceDestination, FVector StartPos, FVector LaunchVelocity, bool bTracePath, float ProjectileRadius, bool bTraceComplex,
	const TArray<AActor*>& ActorsToIgnore, float SimFrequency, float MaxSimTime, float OverrideGravityZ)
{
	OutPathPositions.Reset();
	UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	if (!FMath::IsFinite(SimFrequency) || SimFrequency <= 0.0001f || !World || !FMath::IsFinite(MaxSimTime) || StartPos.ContainsNaN() || LaunchVelocity.ContainsNaN())
	{
		return false;
	}
	float GravityZ = OverrideGravityZ;
	// An override of zero stands for no override: the world settings' gravity is used, or -980
	// without settings.
	if (FMath::Abs(GravityZ) <= 1e-8f)
	{
		const AWorldSettings* Settings = World->GetWorldSettings();
		GravityZ = Settings ? Settings->GetGravityZ() : -980.0f;
	}
	const double Dt = 1.0 / SimFrequency;
	// At most a minute of flight and a bounded number of segments, however the caller asks.
	const double Wanted = FMath::CeilToDouble(double(SimFrequency) * FMath::Clamp(double(MaxSimTime), 0.0, 60.0));
	// 30 steps a second over 2 seconds give 60 steps. A request for 120 seconds is held to 60 and
	// gives 1800, and a time of 0 still runs one step.
	const int32 Steps = int32(FMath::Clamp(Wanted, 1.0, 10000.0));
	OutPathPositions.Add(StartPos);
	FVector SegmentStart = StartPos;
	FVector Velocity = LaunchVelocity;
	FVector SegmentEnd = SegmentStart + Velocity * Dt;

	FCollisionResponseParams Responses;
	// The sweep runs on the pawn channel, but objects of the pawn type are ignored, so the arc
	// does not stop at a user's body.
	Responses.CollisionResponse.SetResponse(ECC_Pawn, ECR_Ignore);
	FCollisionQueryParams Params(FName(TEXT("PredictProjectilePath")), bTraceComplex);
	Params.AddIgnoredActors(ActorsToIgnore);
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(FMath::Max(0.0f, ProjectileRadius));
	for (int32 Step = 0; Step < Steps; ++Step)
	{
		// Stored before the sweep, so after a hit it holds the end the segment would have had and
		// not the place of the hit.
		OutLastTraceDestination = SegmentEnd;
		if (bTracePath)
		{
			FHitResult Hit;
			if (World->SweepSingleByChannel(Hit, SegmentStart, SegmentEnd, FQuat::Identity, ECC_Pawn, Sphere, Params, Responses))
			{
				OutHit = Hit;
				OutPathPositions.Add(Hit.Location);
				return true;
			}
		}
		OutPathPositions.Add(SegmentEnd);
		SegmentStart = SegmentEnd;
		// Gravity is added after a segment is done, so the first one follows the launch velocity
		// alone. At -980 and 30 steps a second the upward speed falls by about 32.7 with each
		// step.
		Velocity.Z += GravityZ * Dt;
		SegmentEnd = SegmentStart + Velocity * Dt;
	}
	return false;
}

// Only scene nodes can be ground. Normally the node needs the attribute "ground". With
// bNoGroundNode set any node will do if it is level enough: an upward normal above 0.86 allows
// slopes up to about 30 degrees.
bool AVornicVRActor::IsValidGroundHit(const FHitResult& Hit) const
{
	const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Hit.GetActor());
	if (!IsValid(Node))
	{
		return false;
	}
	const AVornicViewerGameState* GameState = ViewerGameStateOf(*this);
	if (GameState && GameState->StartData.bNoGroundNode)
	{
		return Hit.ImpactNormal.Z > 0.86;
	}
	return Node->NodeHasAttribute(TEXT("ground"));
}

// Draws the arc as a row of spline meshes. It adds to the spline's points, so it counts on
// ClearArc having emptied them earlier in the same Tick; otherwise the new arc would continue the
// old one.
void AVornicVRActor::UpdateArcSpline(bool bValid, const TArray<FVector>& Points)
{
	if (!bValid || !IsLive(ArcSplineComponent))
	{
		return;
	}
	for (int32 Index = 0; Index < Points.Num(); ++Index)
	{
		ArcSplineComponent->AddSplinePoint(Points[Index], ESplineCoordinateSpace::World, true);
	}
	const int32 Count = ArcSplineComponent->GetNumberOfSplinePoints();
	if (Count > 0)
	{
		ArcSplineComponent->SetSplinePointType(Count - 1, ESplinePointType::CurveClamped, true);
	}
	// The loop below makes Count - 2 segments, so 10 points give 8 and fewer than three give none.
	if (Count < 3)
	{
		return;
	}
	// The segment into the last point is not drawn.
	for (int32 Index = 0; Index < Count - 2; ++Index)
	{
		USplineMeshComponent* Segment = NewObject<USplineMeshComponent>(this);
		Segment->SetMobility(EComponentMobility::Movable);
		Segment->AttachToComponent(ArcSplineComponent, FAttachmentTransformRules::KeepRelativeTransform);
		// Kept in the list so that ClearArc can destroy it in the next frame.
		ArcSplineMeshes.Add(Segment);
		FVector StartLocation, StartTangent, EndLocation, EndTangent;
		ArcSplineComponent->GetLocationAndTangentAtSplinePoint(Index, StartLocation, StartTangent, ESplineCoordinateSpace::Local);
		ArcSplineComponent->GetLocationAndTangentAtSplinePoint(Index + 1, EndLocation, EndTangent, ESplineCoordinateSpace::Local);
		Segment->SetStartAndEnd(StartLocation, StartTangent, EndLocation, EndTangent, true);
		if (BeamStaticMesh)
		{
			Segment->SetStaticMesh(BeamStaticMesh);
		}
		Segment->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		if (SplineArcMaterial)
		{
			Segment->SetMaterial(0, SplineArcMaterial);
		}
		// Absolute with its default transform, the segment sits at the world's origin, so the
		// coordinates read from the spline, which is absolute too, serve as its own.
		Segment->SetUsingAbsoluteLocation(true);
		Segment->SetUsingAbsoluteRotation(true);
		Segment->SetUsingAbsoluteScale(true);
		// Registered last, once its shape, mesh, material and collision are set.
		Segment->RegisterComponent();
	}
}

void AVornicVRActor::UpdateArcEndPoint(bool bValid, const FVector& Location)
{
	if (!IsLive(ArcEndPoint))
	{
		return;
	}
	// Hidden as well when the teleporter has been switched off, even if the last trace hit.
	ArcEndPoint->SetVisibility(bTeleporterActive && bValid, false);
	ArcEndPoint->SetWorldLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
	if (IsLive(TeleportArrow))
	{
		float Yaw = 0.0f;
		const AActor* Owner = GetOwner();
		if (Owner && Owner->GetRootComponent())
		{
			FRotator Head;
			FVector HeadPosition;
			UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Head, HeadPosition);
			// The arrow shows which way the user will face: the head's yaw within the tracking
			// space, plus the body's yaw, plus the chosen turn. For example 30 + 90 + 45 points it
			// at 165 degrees.
			Yaw = float(Head.Yaw + Owner->GetRootComponent()->GetComponentRotation().Yaw) + float(TeleportRotation.Yaw);
		}
		TeleportArrow->SetWorldRotation(FRotator(0.0, Yaw, 0.0));
	}
}

// Destroys the segments and empties both the path and the spline, so that no more than one frame's
// arc exists at a time. Segments already gone are skipped.
void AVornicVRActor::ClearArc()
{
	for (USplineMeshComponent* Segment : ArcSplineMeshes)
	{
		if (IsValid(Segment))
		{
			Segment->SetVisibility(false);
			Segment->UnregisterComponent();
			Segment->DestroyComponent();
		}
	}
	ArcSplineMeshes.Reset();
	ArcPoints.Reset();
	if (IsLive(ArcSplineComponent))
	{
		ArcSplineComponent->ClearSplinePoints(true);
	}
}

// Hands gadget, avatar and visibility ---------------------------------------------------------------

AVornicVRHandsNode* AVornicVRActor::GetHandNode() const
{
	return Cast<AVornicVRHandsNode>(VRHandNode.Get());
}

// Gives the hand a gadget node, or takes it away if Node is null or being destroyed. Without a
// gadget the controller mesh returns, unless the hand is tracked; with one the mesh is hidden, and
// in tracked mode the gadget is hidden too. Setting the same node again does nothing.
void AVornicVRActor::SetHandNode(AVornicVRHandsNode* Node)
{
	if (GetHandNode() == Node)
	{
		return;
	}
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		if (!bHandTrackingEnabled)
		{
			Clients_ToggleMeshVisibilty(true);
		}
		Node = nullptr;
	}
	else
	{
		Clients_ToggleMeshVisibilty(false);
		if (bHandTrackingEnabled)
		{
			Node->SetViewerVisibility(false, true, false);
		}
	}
	VRHandNode = Node;
	// Has to follow the assignment, because the check ends in OnRep_bHandTrackingEnabled, which
	// reads the node.
	Server_CheckControllers();
}

AVornicTransformNode* AVornicVRActor::GetAvatarNode() const
{
	return VRAvatarNode.Get();
}

void AVornicVRActor::Server_SetAvatarNode_Implementation(AVornicTransformNode* HandNode)
{
	VRAvatarNode = HandNode;
	// Sent as a call of its own because the owner's machine has to add the node to its ignored
	// actors.
	Clients_SetAvatarNode(HandNode);
	Server_CheckControllers();
}

void AVornicVRActor::Clients_SetAvatarNode_Implementation(AVornicTransformNode* HandNode)
{
	if (!IsLocallyControlled() || !IsValid(HandNode))
	{
		return;
	}
	// The user's own avatar hand never blocks the beam.
	AddNewIgnoredActor(HandNode);
	// Each child node is an actor of its own, so ignoring the parent alone would still let a
	// finger or a sleeve below it catch the beam.
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : HandNode->GetRecursiveChildren())
	{
		AddNewIgnoredActor(Child.Get());
	}
}

void AVornicVRActor::Server_SetControllerVisibility_Implementation(bool bVisible)
{
	// Showing does not simply turn everything on: it runs the check that picks what fits the
	// present mode. Hiding turns all of it off.
	if (bVisible)
	{
		Clients_CheckControllers();
	}
	else
	{
		Clients_HideContollers();
	}
}

void AVornicVRActor::Clients_HideContollers_Implementation()
{
	SetShown(HandComponentReplica, false);
	// The scene nodes are hidden by the authority alone, while the hand's own meshes are hidden on
	// each machine that runs this.
	if (HasAuthority())
	{
		if (AVornicTransformNode* Avatar = VRAvatarNode.Get(); IsValid(Avatar) && !Avatar->IsActorBeingDestroyed())
		{
			Avatar->SetVisibility(false, true);
		}
		if (AVornicVRHandsNode* Gadget = GetHandNode(); IsValid(Gadget) && !Gadget->IsActorBeingDestroyed())
		{
			Gadget->SetViewerVisibility(false, true, true);
		}
	}
	// Not propagated, so components attached to the mesh keep their own visibility.
	SetShown(ControllerMesh, false, false);
}

void AVornicVRActor::Clients_ToggleMeshVisibilty_Implementation(bool bVisible)
{
	SetShown(ControllerMesh, bVisible, false);
}

void AVornicVRActor::Server_CheckControllers_Implementation()
{
	Clients_CheckControllers();
}

void AVornicVRActor::Clients_CheckControllers_Implementation()
{
	// The notify holds the rules for what is visible, so it is called by hand to apply them again
	// although the value has not changed.
	OnRep_bHandTrackingEnabled();
}

// Hand events for the scene logic ---------------------------------------------------------------------

namespace
{
	// One finger capsule of a hand: a single bit, 16-31 on the right hand and 0-15 on the left.
	bool IsFingerOf(uint64 FingerId, bool bRightHand)
	{
		// Taking away 1 and masking clears the lowest set bit, so the result is zero only if there
		// was just one: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
		if (FingerId == 0 || (FingerId & (FingerId - 1)) != 0)
		{
			return false;
		}
		// The right hand's values run from 65536 (bit 16) up to bit 31. A bit above 31 belongs to
		// neither hand.
		return bRightHand ? (FingerId >= (uint64(1) << 16) && FingerId < (uint64(1) << 32)) : FingerId < (uint64(1) << 16);
	}
}

void AVornicVRActor::Server_OnHandOverlapBegin_Implementation(uint64 Part, AVornicTransformNode* Node)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	// The values come from a client: the finger must be one of this hand's, and the node may have
	// been destroyed while the call was on its way. A call that fails is dropped and raises no
	// event.
	if (!IsFingerOf(Part, IsRightHandSource()) || !IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandEnterNode.Broadcast(Part, Node, Character->GetSimController());
	}
}

void AVornicVRActor::Server_OnHandOverlapEnd_Implementation(uint64 Part, AVornicTransformNode* Node)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	// The same test as for the begin, so a node already being destroyed raises no leave event;
	// listeners cannot count on one for each enter.
	if (!IsFingerOf(Part, IsRightHandSource()) || !IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandLeaveNode.Broadcast(Part, Node, Character->GetSimController());
	}
}

void AVornicVRActor::Server_OnHandOverlapHandBegin_Implementation(uint64 PartA, uint64 PartB)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	// The first finger must be this hand's and the second the other hand's. On the right hand bit
	// 20 with bit 4 passes, and the same pair swapped does not.
	if (!IsFingerOf(PartA, IsRightHandSource()) || !IsFingerOf(PartB, !IsRightHandSource()))
	{
		return;
	}
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandEnterHand.Broadcast(PartA, PartB, Character->GetSimController());
	}
}

void AVornicVRActor::Server_OnHandOverlapHandEnd_Implementation(uint64 PartA, uint64 PartB)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	if (!IsFingerOf(PartA, IsRightHandSource()) || !IsFingerOf(PartB, !IsRightHandSource()))
	{
		return;
	}
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandLeaveHand.Broadcast(PartA, PartB, Character->GetSimController());
	}
}

// Tracked-hand mode -------------------------------------------------------------------------------------

namespace
{
	const FRotator WristControllerRotation(0.0, -90.0, 90.0);
}

// Any side that is not the right hand gets the left wrist.
FName AVornicVRActor::WristSocket() const
{
	return IsRightHandSource() ? FName(TEXT("b_r_wrist")) : FName(TEXT("b_l_wrist"));
}

USkeletalMesh* AVornicVRActor::HandMeshForSide() const
{
	if (!RightHandMesh && !LeftHandMesh)
	{
		// Asked before BeginPlay (a replica arriving early).
		return LoadObject<USkeletalMesh>(nullptr, IsRightHandSource() ? UVornicHandComponentReplica::RightHandMeshPath : UVornicHandComponentReplica::LeftHandMeshPath);
	}
	return IsRightHandSource() ? RightHandMesh : LeftHandMesh;
}

float AVornicVRActor::GetSceneHandOpacity() const
{
	const AVornicViewerGameState* GameState = ViewerGameStateOf(*this);
	// Fully opaque while the game state or its feature manager is not there yet.
	return GameState && GameState->VornicFeatureManagerInstance ? GameState->VornicFeatureManagerInstance->GetPermGUISettings().VRHandOpacity : 1.0f;
}

void AVornicVRActor::AttachControllerMeshToWrist(USceneComponent* Hand)
{
	if (!IsLive(ControllerMesh) || !IsLive(Hand))
	{
		return;
	}
	// The snap sets location and rotation to the socket's, so the wrist offset has to be written
	// after it. The scale keeps its world value, so the hand's own scale does not change the
	// controller's size.
	ControllerMesh->AttachToComponent(Hand, FAttachmentTransformRules(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false), WristSocket());
	ControllerMesh->SetRelativeLocation(IsRightHandSource() ? FVector(-6.0, 7.0, 0.0) : FVector(8.0, 5.0, 0.0));
	ControllerMesh->SetRelativeRotation(WristControllerRotation);
}

// Does the same as DeactivateTeleporter; a change to one belongs in the other as well.
void AVornicVRActor::TeleportPreviewOff()
{
	bTeleporterActive = false;
	TeleportRotation = FRotator::ZeroRotator;
	SetShown(TeleportCylinder, false);
	SetShown(ArcEndPoint, false, false);
	SetShown(ArcSplineComponent, false);
}

// Ends only the grab under this hand's id, so the other hand keeps what it holds when this one
// changes its mode.
void AVornicVRActor::EndThisHandsGrab()
{
	AVornicVRCharacter* Character = GetVRCharacter();
	UVornicInteractionHandler* Handler = Character ? Character->InteractionHandler : nullptr;
	const int32 Id = IsRightHandSource() ? AVornicVRCharacter::RightHandId : AVornicVRCharacter::LeftHandId;
	if (IsValid(Handler) && Handler->IsGrabbing(Id))
	{
		Handler->EndGrab(Id);
	}
}

void AVornicVRActor::StartHandRep()
{
	// The timer calls this once a second, and only the owner's machine decides the mode; the other
	// copies follow it through replication.
	if (!IsLocallyControlled())
	{
		return;
	}
	// Tracked-hand mode needs a tracked hand and no tracked controller, so a controller coming
	// into use ends the mode even if the hand is still seen. Nothing happens while the answer
	// matches the present mode, so a switch can lag by up to a second.
	const bool bHandNow = IsLive(OpenXRHandComponent) && !OpenXRHandComponent->HasAnyControllerTracked() && OpenXRHandComponent->IsHandTrackingEnabled();
	if (bHandNow && !bHandTrackingEnabled)
	{
		ResetToHands();
	}
	else if (!bHandNow && bHandTrackingEnabled)
	{
		ResetToControllers();
	}
}

// Switches the owner's side to the tracked hand. The aim and this hand's grab end first, since
// they were begun with the controller; then flag, visibility and attachments change here, and the
// server is told so that the other machines follow.
void AVornicVRActor::ResetToHands()
{
	TeleportPreviewOff();
	UWorld* World = GetWorld();
	if (AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World)))
	{
		Controller->Server_SetHandTrackingEnabled(true);
	}
	EndThisHandsGrab();
	SetShown(ControllerMesh, false, false);
	bHandTrackingEnabled = true;
	if (!IsLive(OpenXRHandComponent))
	{
		return;
	}
	OpenXRHandComponent->SetVisibility(true, true);
	ArcDirection->AttachToComponent(OpenXRHandComponent, FAttachmentTransformRules::KeepWorldTransform, WristSocket());
	// Replaces the world transform the attachment kept: the aim sits on the wrist until
	// UpdateHandBeamLocation places it by the hand's beam.
	ArcDirection->SetRelativeTransform(FTransform::Identity);
	Server_ResetToHands();
	if (World)
	{
		// Poses go out ten times a second and not each frame, to spare the network. Setting a
		// timer on the same handle again restarts it, so a repeated switch does not double the
		// stream.
		World->GetTimerManager().SetTimer(HandTransformTimer, FTimerDelegate::CreateUObject(this, &AVornicVRActor::UpdateHandTransform), 0.1f, true);
		World->GetTimerManager().SetTimer(HandBeamTransformTimer, FTimerDelegate::CreateUObject(this, &AVornicVRActor::UpdateHandBeamTransform), 0.1f, true);
	}
	if (IsLive(ControllerMesh))
	{
		// Attached to the hand as a whole and not to the wrist socket; while the hand is live Tick
		// sets the mesh's world place from the wrist.
		ControllerMesh->AttachToComponent(OpenXRHandComponent, FAttachmentTransformRules(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false));
		ControllerMesh->SetRelativeLocation(IsRightHandSource() ? FVector(-6.0, 7.0, 0.0) : FVector(8.0, 5.0, 0.0));
		ControllerMesh->SetRelativeRotation(WristControllerRotation);
	}
	AVornicTransformNode* Avatar = VRAvatarNode.Get();
	if (IsValid(Avatar) && !Avatar->IsActorBeingDestroyed() && IsLocallyControlled())
	{
		Avatar->AttachNodeToHand(this, WristSocket());
	}
}

// Takes ResetToHands back: the hand component is hidden, this hand's grab ends, and aim, pencil
// and mesh return to the controller before its device offsets are applied again.
void AVornicVRActor::ResetToControllers()
{
	TeleportPreviewOff();
	SetShown(OpenXRHandComponent, false);
	EndThisHandsGrab();
	UWorld* World = GetWorld();
	if (AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World)))
	{
		Controller->Server_SetHandTrackingEnabled(false);
	}
	bHandTrackingEnabled = false;
	if (IsLive(ControllerMesh))
	{
		ArcDirection->AttachToComponent(ControllerMesh, FAttachmentTransformRules::KeepWorldTransform);
		ArcDirection->SetRelativeTransform(FTransform::Identity);
	}
	if (IsLive(Pencil))
	{
		// UpdateHandBeamLocation left the pencil at a world pose. Starting from identity and then
		// turning and shifting along its own axis gives the constructor's place again; identity
		// also resets the scale, so 0.2 is set after it.
		Pencil->SetRelativeTransform(FTransform::Identity);
		Pencil->AddLocalRotation(FRotator(-90.0, 0.0, 0.0));
		Pencil->AddLocalOffset(FVector(3.5, 0.0, 0.0));
		Pencil->SetWorldScale3D(FVector(0.2));
	}
	if (World && World->GetNetMode() != NM_Standalone)
	{
		World->GetTimerManager().ClearTimer(HandTransformTimer);
		World->GetTimerManager().ClearTimer(HandBeamTransformTimer);
	}
	Server_ResetToControllers();
	if (IsLive(ControllerMesh))
	{
		ControllerMesh->AttachToComponent(VRActorOrigin, FAttachmentTransformRules(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false));
		ControllerMesh->SetRelativeLocation(FVector::ZeroVector);
		if (!ControllerMesh->IsVisible())
		{
			ControllerMesh->SetVisibility(true, false);
		}
	}
	// Comes last, because the steps above have zeroed the mesh's location and the aim's relative
	// pose, and this gives them the offsets of the device.
	ResetControllersOffset();
}

// Puts the mesh and the aim at their rest pose for the device in use. Both start from zero each
// time, so the method can run after each setup and mode switch without offsets adding up.
void AVornicVRActor::ResetControllersOffset()
{
	if (!IsLive(ControllerMesh) || !IsLive(ArcDirection))
	{
		return;
	}
	ControllerMesh->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	ArcDirection->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	const FName LaserBeam(TEXT("LaserBeam"));
	if (ControllerMesh->DoesSocketExist(LaserBeam))
	{
		// Read relative to the mesh, so it can serve as the relative pose of the aim, which hangs
		// under that mesh in controller mode.
		const FTransform Socket = ControllerMesh->GetSocketTransform(LaserBeam, RTS_Component);
		ArcDirection->SetRelativeLocationAndRotation(Socket.GetLocation(), Socket.GetRotation());
	}
	// The device name must hold both words. Such a device gets the same turn as one with
	// bWithPicoXR set.
	const bool bPico = VRDeviceData.bWithPicoXR
		|| (VRDeviceData.VRDeviceName.Contains(TEXT("Pico"), ESearchCase::IgnoreCase) && VRDeviceData.VRDeviceName.Contains(TEXT("Steam"), ESearchCase::IgnoreCase));
	if (VRDeviceData.bWithMetaXR || bPico)
	{
		ControllerMesh->SetRelativeRotation(FRotator(50.0, 0.0, 0.0));
		// The turn of 50 degrees is for all devices in this branch, the shift of (-5, 0, -5) only
		// for those without bWithPicoXR. A device known just by its AndroidVRType takes the branch
		// below: 5 units down and no turn.
		if (!VRDeviceData.bWithPicoXR)
		{
			ControllerMesh->SetRelativeLocation(FVector(-5.0, 0.0, -5.0));
		}
	}
	else if (VRDeviceData.AndroidVRType == EAndroidVRDeviceType::ePico)
	{
		ControllerMesh->SetRelativeLocation(FVector(0.0, 0.0, -5.0));
	}
}

// Applies the present mode to meshes, gadget and avatar. It runs as a notify on clients and by
// direct call from the two server resets, as a value set on the server raises no notify there. It
// only reads the state and sets what follows from it, so it can be called again without a change
// of mode.
void AVornicVRActor::OnRep_bHandTrackingEnabled()
{
	const bool bLocal = IsLocallyControlled();
	const bool bAuthority = HasAuthority();
	AVornicVRHandsNode* Gadget = GetHandNode();
	const bool bGadget = IsValid(Gadget) && !Gadget->IsActorBeingDestroyed();
	AVornicTransformNode* Avatar = VRAvatarNode.Get();
	const bool bAvatar = IsValid(Avatar) && !Avatar->IsActorBeingDestroyed();
	if (bHandTrackingEnabled)
	{
		if (bLocal)
		{
			SetShown(OpenXRHandComponent, true);
		}
		else
		{
			if (IsLive(HandComponentReplica))
			{
				HandComponentReplica->SetVisibility(true, true);
				HandComponentReplica->SetHandOpacity(GetSceneHandOpacity());
			}
			SetShown(ControllerMesh, false);
		}
		// In tracked mode neither the gadget nor the avatar's hand shows, as the hand mesh takes
		// their place. Only the authority changes these scene nodes.
		if (bAuthority)
		{
			if (bGadget)
			{
				Gadget->SetViewerVisibility(false, true, false);
			}
			if (bAvatar)
			{
				Avatar->SetVisibility(false, true);
			}
		}
		if (IsLive(ControllerMesh))
		{
			if (bAuthority)
			{
				Clients_ToggleMeshVisibilty(false);
			}
			if (!bLocal)
			{
				// Other machines have no tracked wrist to follow, so the controller mesh is hung
				// on the replica's wrist instead.
				AttachControllerMeshToWrist(HandComponentReplica);
			}
		}
		return;
	}
	if (!bLocal)
	{
		SetShown(HandComponentReplica, false);
		SetShown(ControllerMesh, true);
	}
	if (bAuthority)
	{
		if (bGadget)
		{
			Gadget->SetViewerVisibility(true, true, false);
		}
		if (bAvatar)
		{
			// In controller mode one thing shows at a time: the gadget if there is one, else the
			// avatar, else the controller mesh. With both nodes present the avatar gets false here
			// and the mesh gets false below.
			Avatar->SetVisibility(!bGadget, true);
		}
	}
	if (IsLive(ControllerMesh))
	{
		if (bAuthority)
		{
			Clients_ToggleMeshVisibilty(!bAvatar && !bGadget);
		}
		if (!bLocal)
		{
			// Undoes the wrist attachment made for the replica in tracked mode.
			ControllerMesh->AttachToComponent(VRActorOrigin, FAttachmentTransformRules(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false));
			ControllerMesh->SetRelativeLocation(FVector::ZeroVector);
		}
	}
	ResetControllersOffset();
}

void AVornicVRActor::Server_ResetToHands_Implementation()
{
	UWorld* World = GetWorld();
	// The replica exists for the other players, so standalone makes none. One that is still alive
	// from an earlier switch is used again.
	if ((!IsValid(HandComponentReplica) || HandComponentReplica->IsBeingDestroyed()) && World && World->GetNetMode() != NM_Standalone)
	{
		HandComponentReplica = NewObject<UVornicHandComponentReplica>(this, TEXT("HandReplicaComponent"));
		HandComponentReplica->SetSkeletalMesh(HandMeshForSide());
		HandComponentReplica->SetupAttachment(VRActorOrigin);
		HandComponentReplica->SetIsReplicated(true);
		HandComponentReplica->RegisterComponent();
		SetupReplicaCapsules();
	}
	bHandTrackingEnabled = true;
	// Called by hand, since setting the value on the server raises no notify there.
	OnRep_bHandTrackingEnabled();
}

void AVornicVRActor::Server_ResetToControllers_Implementation()
{
	bHandTrackingEnabled = false;
	OnRep_bHandTrackingEnabled();
}

void AVornicVRActor::OnRep_HandComponent()
{
	if (!HandComponentReplica)
	{
		if (!IsLocallyControlled())
		{
			Server_ResetToHands();
		}
		return;
	}
	if (!IsLive(HandComponentReplica))
	{
		return;
	}
	// The component arrives by replication, possibly without a parent or a registration, so what
	// the server did when it made the component is completed here.
	if (!HandComponentReplica->GetAttachParent() && IsLive(VRActorOrigin))
	{
		HandComponentReplica->AttachToComponent(VRActorOrigin, FAttachmentTransformRules::SnapToTargetIncludingScale);
	}
	if (!HandComponentReplica->IsRegistered())
	{
		HandComponentReplica->RegisterComponent();
	}
	// Mesh and opacity are worked out on this machine, from the hand's side and the scene's
	// settings.
	HandComponentReplica->SetSkeletalMesh(HandMeshForSide());
	HandComponentReplica->SetVisibility(true, false);
	HandComponentReplica->SetHandOpacity(GetSceneHandOpacity());
	AttachControllerMeshToWrist(HandComponentReplica);
	if (IsLive(ControllerMesh))
	{
		ControllerMesh->SetVisibility(!bHandTrackingEnabled, true);
	}
	SetupReplicaCapsules();
}

void AVornicVRActor::SetupReplicaCapsules()
{
	// The owner's hand reports its contacts through OpenXRHandComponent, so capsules on a replica
	// there would report them a second time.
	if (IsLocallyControlled() || !IsLive(HandComponentReplica))
	{
		return;
	}
	// Made once per replica: a second arrival keeps the capsules it has.
	for (USceneComponent* Child : HandComponentReplica->GetAttachChildren())
	{
		if (Cast<UVornicFingerCollisionOpenXR>(Child))
		{
			return;
		}
	}
	const bool bRight = IsRightHandSource();
	for (int32 Index = 0; Index < UVornicFingerCollisionOpenXR::NumCapsules; ++Index)
	{
		// MakeOn can return null for an index; the remaining capsules are still made.
		if (UVornicFingerCollisionOpenXR* Capsule = UVornicFingerCollisionOpenXR::MakeOn(HandComponentReplica, Index, bRight))
		{
			Capsule->SwitchOn(bRight);
		}
	}
}

// Pose streams ---------------------------------------------------------------------------------------------

bool AVornicVRActor::IsAcceptableHandPose(const TArray<FName>& BonesName, const TArray<FVector>& Locations, const TArray<FQuat>& Rotations)
{
	// Limits the counts, the distances and the form of the numbers. The owner runs the same test
	// before it sends, so a bad tracking frame is skipped there and does not fail the server's
	// validation, which would cost the player the connection. Lists of unequal length still pass
	// here.
	const int32 MaxHandBones = VornicClientPoseLimits::MaxHandBones();
	if (BonesName.Num() > MaxHandBones || Locations.Num() > MaxHandBones || Rotations.Num() > MaxHandBones)
	{
		return false;
	}
	const double MaxDistance = VornicClientPoseLimits::MaxDistance();
	for (const FVector& Location : Locations)
	{
		// GetAbsMax takes the largest of the three absolute coordinates, so the limit is a cube
		// around the world's origin and not a sphere.
		if (Location.ContainsNaN() || Location.GetAbsMax() > MaxDistance)
		{
			return false;
		}
	}
	for (const FQuat& Rotation : Rotations)
	{
		// An all-zero or scaled quaternion is no rotation and is refused.
		if (Rotation.ContainsNaN() || !Rotation.IsNormalized())
		{
			return false;
		}
	}
	return true;
}

void AVornicVRActor::UpdateHandTransform()
{
	UWorld* World = GetWorld();
	// In standalone nobody is there to receive the pose.
	if (!IsLive(OpenXRHandComponent) || !IsLocallyControlled() || !World || World->GetNetMode() == NM_Standalone)
	{
		return;
	}
	TArray<FVector> Locations;
	TArray<FQuat> Rotations;
	for (const FName& Bone : OpenXRHandComponent->BoneNames)
	{
		// Taken in world space, the default of GetSocketTransform, and stored unchanged by the
		// server, so the receivers get world poses.
		const FTransform Socket = OpenXRHandComponent->GetSocketTransform(Bone);
		Locations.Add(Socket.GetLocation());
		// Normalised because a small drift from unit length would fail the whole pose in the test
		// below.
		Rotations.Add(Socket.GetRotation().GetNormalized());
	}
	if (IsAcceptableHandPose(OpenXRHandComponent->BoneNames, Locations, Rotations))
	{
		Server_UpdateOpenXRHandBones(OpenXRHandComponent->BoneNames, Locations, Rotations);
	}
}

void AVornicVRActor::UpdateHandBeamTransform()
{
	// The same test the server's validation makes, so a bad aim is held back here and costs one
	// update at most.
	if (IsLive(ArcDirection) && AVornicVRCharacter::IsAcceptablePose(ArcDirection->GetComponentTransform()))
	{
		Server_UpdateHandBeamTransform(ArcDirection->GetComponentTransform());
	}
}

bool AVornicVRActor::Server_UpdateOpenXRHandBones_Validate(const TArray<FName>& BonesName, const TArray<FVector>& LocalLocs, const TArray<FQuat>& LocalRots)
{
	return IsAcceptableHandPose(BonesName, LocalLocs, LocalRots);
}

void AVornicVRActor::Server_UpdateOpenXRHandBones_Implementation(const TArray<FName>& BonesName, const TArray<FVector>& LocalLocs, const TArray<FQuat>& LocalRots)
{
	// The body also runs unvalidated on a host; an update of unequal lists is dropped whole.
	if (!IsAcceptableHandPose(BonesName, LocalLocs, LocalRots) || BonesName.Num() != LocalLocs.Num() || BonesName.Num() != LocalRots.Num())
	{
		return;
	}
	OpenXRHandBones.BonesName = BonesName;
	OpenXRHandBones.Transforms.Reset(BonesName.Num());
	for (int32 Index = 0; Index < BonesName.Num(); ++Index)
	{
		// The stream carries no scale, so each bone gets a scale of 1.
		OpenXRHandBones.Transforms.Add(FTransform(LocalRots[Index], LocalLocs[Index], FVector::OneVector));
	}
	// The server applies the bones to its own replica directly, as its own change raises no
	// notify.
	ApplyOpenXRHandBones();
}

bool AVornicVRActor::Server_UpdateHandTransform_Validate(const TArray<FName>& BonesName, const TArray<FTransform>& BonesTransform)
{
	// Each list is held to the bone limit before the transforms are looked at; one bad transform
	// refuses the whole update.
	const int32 MaxHandBones = VornicClientPoseLimits::MaxHandBones();
	if (BonesName.Num() > MaxHandBones || BonesTransform.Num() > MaxHandBones)
	{
		return false;
	}
	for (const FTransform& Transform : BonesTransform)
	{
		if (!AVornicVRCharacter::IsAcceptablePose(Transform))
		{
			return false;
		}
	}
	return true;
}

void AVornicVRActor::Server_UpdateHandTransform_Implementation(const TArray<FName>& BonesName, const TArray<FTransform>& BonesTransform)
{
	// A refused update changes nothing, so the last good pose stays in place and goes on
	// replicating.
	if (Server_UpdateHandTransform_Validate(BonesName, BonesTransform))
	{
		HandBonesTransform.BonesName = BonesName;
		HandBonesTransform.Transforms = BonesTransform;
	}
}

bool AVornicVRActor::Server_UpdateHandBeamTransform_Validate(FTransform NewTransform)
{
	return AVornicVRCharacter::IsAcceptablePose(NewTransform);
}

void AVornicVRActor::Server_UpdateHandBeamTransform_Implementation(FTransform NewTransform)
{
	if (AVornicVRCharacter::IsAcceptablePose(NewTransform))
	{
		HandBeamTransform = NewTransform;
	}
}

void AVornicVRActor::ApplyOpenXRHandBones()
{
	if (IsLive(HandComponentReplica))
	{
		HandComponentReplica->SetHandBoneTransform(OpenXRHandBones.BonesName, OpenXRHandBones.Transforms);
	}
}

void AVornicVRActor::OnRep_OpenXRHandBones()
{
	if (!IsLocallyControlled())
	{
		ApplyOpenXRHandBones();
	}
}

void AVornicVRActor::OnRep_HandBonesTransform()
{
	// The autonomous proxy is the owner's own copy, which has the live hand and needs no
	// replicated one.
	if (GetLocalRole() != ROLE_AutonomousProxy && IsLive(HandComponentReplica))
	{
		HandComponentReplica->SetHandBoneTransform(HandBonesTransform.BonesName, HandBonesTransform.Transforms);
	}
}

void AVornicVRActor::OnRep_HandBeamTransform()
{
	if (GetLocalRole() != ROLE_AutonomousProxy && IsLive(ArcDirection))
	{
		// World values as the owner sent them, so the aim is right even if the hand it hangs on is
		// a little behind on this machine.
		ArcDirection->SetWorldRotation(HandBeamTransform.GetRotation());
		ArcDirection->SetWorldLocation(HandBeamTransform.GetLocation());
	}
}

// Finger contacts ------------------------------------------------------------------------------------------

void AVornicVRActor::OnHandOverlapBegin(uint64 FingerId, UPrimitiveComponent* Component)
{
	// Only contacts with scene nodes count. Each goes two ways: to the server, which broadcasts it
	// on the game state, and to the collaboration session if one is active here.
	AVornicTransformNode* Node = Component ? Cast<AVornicTransformNode>(Component->GetOwner()) : nullptr;
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		Server_OnHandOverlapBegin(FingerId, Node);
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifyHandOverlap(Node, FingerId, true);
		}
	}
}

void AVornicVRActor::OnHandOverlapEnd(uint64 FingerId, UPrimitiveComponent* Component)
{
	AVornicTransformNode* Node = Component ? Cast<AVornicTransformNode>(Component->GetOwner()) : nullptr;
	// A node that is being destroyed sends no end, neither to the server nor to the session.
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		Server_OnHandOverlapEnd(FingerId, Node);
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifyHandOverlap(Node, FingerId, false);
		}
	}
}

void AVornicVRActor::OnHandOverlapHandBegin(uint64 FingerId, uint64 OtherFingerId)
{
	// FingerId is this hand's finger and OtherFingerId the other hand's; the server drops the pair
	// if they come in the other order.
	Server_OnHandOverlapHandBegin(FingerId, OtherFingerId);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyHandsOverlap(FingerId, OtherFingerId, true);
	}
}

void AVornicVRActor::OnHandOverlapHandEnd(uint64 FingerId, uint64 OtherFingerId)
{
	Server_OnHandOverlapHandEnd(FingerId, OtherFingerId);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyHandsOverlap(FingerId, OtherFingerId, false);
	}
}
