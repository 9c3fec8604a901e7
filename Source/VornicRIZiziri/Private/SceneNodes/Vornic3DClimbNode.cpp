#include "SceneNodes/Vornic3DClimbNode.h"

#include "Characters/VornicDesktopCharacter.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"

namespace
{
	// How far the climb area reaches past the collision box on every side.
	constexpr double ClimbMargin = 25.0;
	// How far the top and foot slabs reach past the climb area across the ladder.
	constexpr double SlabMargin = 55.0;
	constexpr double EndSlabHalfThickness = 40.0;
	constexpr double ThinSlabHalfThickness = 20.0;
	// The desktop end slab sits this far above the top of the collision box.
	constexpr double DesktopEndHeight = 150.0;

	// A world length in the node's local units along a scale component, at single precision.
	double Local(double Length, double Scale)
	{
		return static_cast<float>(Length / Scale);
	}

	// The half extent of a slab across the long axis (0: Z, 1: Y, 2: X); the thin side always uses
	// the vertical scale.
	FVector SlabExtent(const FVector& Wide, int32 LongAxis, double Thin)
	{
		switch (LongAxis)
		{
		case 1:
			return FVector(Wide.X, Thin, Wide.Z);
		case 2:
			return FVector(Thin, Wide.Y, Wide.Z);
		default:
			return FVector(Wide.X, Wide.Y, Thin);
		}
	}

	// The desktop character behind an overlap when its own capsule is the overlapping component.
	AVornicDesktopCharacter* DesktopCapsule(AActor* OtherActor, UPrimitiveComponent* OtherComp)
	{
		AVornicDesktopCharacter* Character = Cast<AVornicDesktopCharacter>(OtherActor);
		return Character && OtherComp && OtherComp == Character->GetCapsuleComponent() ? Character : nullptr;
	}
}

AVornic3DClimbNode::AVornic3DClimbNode()
{
	const auto MakeArea = [this](const TCHAR* Name)
	{
		UBoxComponent* Area = CreateDefaultSubobject<UBoxComponent>(Name);
		Area->SetupAttachment(GetBaseComponent());
		Area->SetGenerateOverlapEvents(true);
		return Area;
	};
	ClimbArea = MakeArea(TEXT("ClimbArea"));
	EndClimbArea = MakeArea(TEXT("EndClimbArea"));
	StartClimbArea = MakeArea(TEXT("StartClimbArea"));
	DesktopEndClimbArea = MakeArea(TEXT("DesktopEndClimbArea"));

	ClimbArea->OnComponentBeginOverlap.AddDynamic(this, &AVornic3DClimbNode::OnClimbBeginOverlap);
	ClimbArea->OnComponentEndOverlap.AddDynamic(this, &AVornic3DClimbNode::OnClimbEndOverlap);
	DesktopEndClimbArea->OnComponentBeginOverlap.AddDynamic(this, &AVornic3DClimbNode::OnEndClimbBeginOverlap);
	DesktopEndClimbArea->OnComponentEndOverlap.AddDynamic(this, &AVornic3DClimbNode::OnEndClimbEndOverlap);

	for (UBoxComponent* Area : {ClimbArea, EndClimbArea, StartClimbArea, DesktopEndClimbArea})
	{
		Area->SetMobility(EComponentMobility::Movable);
	}
}

void AVornic3DClimbNode::BeginPlay()
{
	Super::BeginPlay();
}

AVornicTransformNode* AVornic3DClimbNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DClimbNode>() : nullptr;
}

AVornicTransformNode* AVornic3DClimbNode::CopyNode(bool bCopyActions)
{
	// The copy lays out its own areas when it is finalised.
	return Cast<AVornic3DClimbNode>(Super::CopyNode(bCopyActions));
}

void AVornic3DClimbNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	LayoutClimbAreas();
}

void AVornic3DClimbNode::LayoutClimbAreas()
{
	UBoxComponent* Box = Cast<UBoxComponent>(GetCollisionComponent());
	if (!Box)
	{
		return;
	}
	const FVector O = Box->Bounds.Origin;
	const FVector X = Box->Bounds.BoxExtent;
	const FVector E = Box->GetUnscaledBoxExtent();
	const FVector C = Box->GetComponentLocation();
	const USceneComponent* Root = GetRootComponent();
	const FVector S = Root ? Root->GetComponentScale() : FVector::OneVector;
	// A flattened node would get unbounded areas that catch every character anywhere.
	if (FMath::Abs(S.X) < UE_SMALL_NUMBER || FMath::Abs(S.Y) < UE_SMALL_NUMBER || FMath::Abs(S.Z) < UE_SMALL_NUMBER || S.ContainsNaN())
	{
		return;
	}

	int32 LongAxis = 0;
	if (E.Y > E.X && E.Y > E.Z)
	{
		LongAxis = 1;
	}
	else if (E.X > E.Y && E.X > E.Z)
	{
		LongAxis = 2;
	}

	const FVector A(E.X + Local(ClimbMargin, S.X), E.Y + Local(ClimbMargin, S.Y), E.Z + Local(ClimbMargin, S.Z));
	ClimbArea->SetRelativeScale3D(FVector::OneVector);
	ClimbArea->SetBoxExtent(A, true);
	ClimbArea->SetWorldLocation(C);

	const FVector T(A.X + Local(SlabMargin, S.X), A.Y + Local(ClimbMargin, S.Y), A.Z + Local(SlabMargin, S.Z));
	const double Top = O.Z + X.Z;
	const double Bottom = O.Z - X.Z;
	const FVector ThinExtent = SlabExtent(T, LongAxis, ThinSlabHalfThickness / S.Z);

	EndClimbArea->SetRelativeScale3D(FVector::OneVector);
	EndClimbArea->SetBoxExtent(SlabExtent(T, LongAxis, EndSlabHalfThickness / S.Z), true);
	EndClimbArea->SetWorldLocation(FVector(C.X, C.Y, Top));

	DesktopEndClimbArea->SetRelativeScale3D(FVector::OneVector);
	DesktopEndClimbArea->SetBoxExtent(ThinExtent, true);
	DesktopEndClimbArea->SetWorldLocation(FVector(C.X, C.Y, Top + DesktopEndHeight));

	StartClimbArea->SetRelativeScale3D(FVector::OneVector);
	StartClimbArea->SetBoxExtent(ThinExtent, true);
	StartClimbArea->SetWorldLocation(FVector(C.X, C.Y, Bottom));

	for (UBoxComponent* Area : {ClimbArea, EndClimbArea, StartClimbArea, DesktopEndClimbArea})
	{
		Area->SetCanEverAffectNavigation(false);
	}
}

void AVornic3DClimbNode::SetAreasCollision(bool bOn)
{
	const FName Profile(bOn ? TEXT("OverlapAll") : TEXT("NoCollision"));
	for (UBoxComponent* Area : {ClimbArea, EndClimbArea, StartClimbArea, DesktopEndClimbArea})
	{
		if (Area)
		{
			Area->SetCollisionProfileName(Profile, true);
		}
	}
}

void AVornic3DClimbNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	SetAreasCollision(IsVisible(false));
}

void AVornic3DClimbNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	SetAreasCollision(IsVisible(false) && IsViewerVisible());
}

void AVornic3DClimbNode::OnClimbBeginOverlap(UPrimitiveComponent* /*OverlappedComponent*/, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 /*OtherBodyIndex*/, bool /*bFromSweep*/, const FHitResult& /*SweepResult*/)
{
	if (GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	AVornicDesktopCharacter* Character = Cast<AVornicDesktopCharacter>(OtherActor);
	if (!Character)
	{
		bIgnoreFlyingCharacter = false;
		return;
	}
	if (Character->IsFlying())
	{
		// A user flying through the ladder is left alone; one already climbing keeps climbing.
		bIgnoreFlyingCharacter = !Character->bOnLadder;
		if (bIgnoreFlyingCharacter)
		{
			return;
		}
	}
	else
	{
		bIgnoreFlyingCharacter = false;
	}
	if (!DesktopCapsule(OtherActor, OtherComp))
	{
		return;
	}
	Character->bOnLadder = true;
	Character->EnableGravity(false);
	if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
	{
		Movement->SetMovementMode(MOVE_Flying, 0);
	}
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Red, TEXT("Server: ClimbingLadder"));
	}
}

void AVornic3DClimbNode::OnClimbEndOverlap(UPrimitiveComponent* /*OverlappedComponent*/, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 /*OtherBodyIndex*/)
{
	AVornicDesktopCharacter* Character = DesktopCapsule(OtherActor, OtherComp);
	if (!Character || bIgnoreFlyingCharacter)
	{
		return;
	}
	Character->bOnLadder = false;
	if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
	{
		Movement->SetMovementMode(MOVE_Walking, 0);
	}
	Character->EnableGravity(true);
}

void AVornic3DClimbNode::OnEndClimbBeginOverlap(UPrimitiveComponent* /*OverlappedComponent*/, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 /*OtherBodyIndex*/, bool /*bFromSweep*/, const FHitResult& /*SweepResult*/)
{
	if (AVornicDesktopCharacter* Character = DesktopCapsule(OtherActor, OtherComp); Character && !bIgnoreFlyingCharacter)
	{
		Character->bLadderForward = true;
	}
}

void AVornic3DClimbNode::OnEndClimbEndOverlap(UPrimitiveComponent* /*OverlappedComponent*/, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 /*OtherBodyIndex*/)
{
	if (AVornicDesktopCharacter* Character = DesktopCapsule(OtherActor, OtherComp); Character && !bIgnoreFlyingCharacter)
	{
		Character->bLadderForward = false;
	}
}
