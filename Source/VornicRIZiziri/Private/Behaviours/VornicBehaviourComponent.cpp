#include "Behaviours/VornicBehaviourComponent.h"

#include "Kismet/KismetMathLibrary.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"

#include "CollisionQueryParams.h"
#include "Components/PrimitiveComponent.h"
#include "Curves/CurveFloat.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicSocketNode.h"

TArray<TWeakObjectPtr<UVornicBehaviourComponent>> UVornicBehaviourComponent::Running;
double UVornicBehaviourComponent::InheritedStart = -1.0;
uint64 UVornicBehaviourComponent::NextAskedOrder = 0;

UVornicBehaviourComponent::UVornicBehaviourComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
}

void UVornicBehaviourComponent::ForwardNodeTouch() const
{
	if (const AVornicTransformNode* Node = GetNode())
	{
		UVornicCollabSceneSession::ForwardTouch(this, TEXT("xf"), UVornicRoomClock::Key(Node->GetEntityGuid()));
	}
}

void UVornicBehaviourComponent::OnRegister()
{
	ForwardNodeTouch();
	// A component registered again (its actor re-registers its components) keeps its start time, its
	// place in the asked order and its work done once: a second start would move the node twice.
	if (!bStarted)
	{
		const UWorld* World = GetWorld();
		StartTime = InheritedStart >= 0.0 ? InheritedStart : (World ? World->GetTimeSeconds() : 0.0);
		AskedOrder = ++NextAskedOrder;
	}
	Running.AddUnique(this);
	Super::OnRegister();
	if (bStarted)
	{
		return;
	}
	bStarted = true;
	if (!IsValid(GetNode()))
	{
		Finish();
		return;
	}
	// The work starts here rather than at begin-play. Nodes begin play as they spawn, so on a playing
	// node both come at once; on a node of a world that has not begun play, the moves a reader or a
	// response chains (a location read back right after it is set) must land at once, not all later.
	Start();
}

void UVornicBehaviourComponent::OnUnregister()
{
	for (int32 Index = Running.Num() - 1; Index >= 0; --Index)
	{
		if (Running[Index].Get() == this)
		{
			Running.RemoveAtSwap(Index);
		}
	}
	Running.Shrink();
	Super::OnUnregister();
}

TArray<UVornicBehaviourComponent*> UVornicBehaviourComponent::GetRunning()
{
	TArray<UVornicBehaviourComponent*> Live;
	for (const TWeakObjectPtr<UVornicBehaviourComponent>& Weak : Running)
	{
		if (UVornicBehaviourComponent* Behaviour = Weak.Get(); IsValid(Behaviour))
		{
			Live.Add(Behaviour);
		}
	}
	return Live;
}

void UVornicBehaviourComponent::SettleAll(const UWorld* World, double Time)
{
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		const TArray<TWeakObjectPtr<UVornicBehaviourComponent>> Snapshot = Running;
		for (const TWeakObjectPtr<UVornicBehaviourComponent>& Weak : Snapshot)
		{
			UVornicBehaviourComponent* Behaviour = Weak.Get();
			if (IsValid(Behaviour) && !Behaviour->IsBeingDestroyed() && Behaviour->IsRegistered() && Behaviour->GetWorld() == World)
			{
				Behaviour->SettleTo(Time);
			}
		}
	}
}

void UVornicBehaviourComponent::RunEarlierOnSameNode()
{
	TArray<UVornicBehaviourComponent*> Earlier;
	for (UVornicBehaviourComponent* Other : GetRunning())
	{
		if (Other != this && !Other->bFinished && Other->IsRegistered() && Other->GetOwner() == GetOwner() && Other->AskedOrder < AskedOrder)
		{
			Earlier.Add(Other);
		}
	}
	Earlier.Sort([](const UVornicBehaviourComponent& A, const UVornicBehaviourComponent& B) { return A.AskedOrder < B.AskedOrder; });
	for (UVornicBehaviourComponent* Other : Earlier)
	{
		if (IsValid(Other) && !Other->bFinished)
		{
			Other->RunPendingOneShot();
		}
	}
}

void UVornicBehaviourComponent::RunOverTime()
{
	SetComponentTickEnabled(true);
}

void UVornicBehaviourComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (bFinished)
	{
		// A one-shot that did its work goes on the tick after.
		if (!IsBeingDestroyed())
		{
			DestroyComponent();
		}
		return;
	}
	if (IsValid(GetNode()))
	{
		Step(DeltaTime);
	}
}

void UVornicBehaviourComponent::Finish()
{
	if (bFinished && IsBeingDestroyed())
	{
		return;
	}
	bFinished = true;
	SetComponentTickEnabled(false);
	if (!IsBeingDestroyed())
	{
		DestroyComponent();
	}
}

// Animations --------------------------------------------------------------------------------------

void UVornicBehaviourComponent::SettleTimeline(FTimeline& Timeline, float Duration, double Time) const
{
	const double Elapsed = Time - StartTime;
	const double Position = Timeline.GetPlaybackPosition();
	if (!Timeline.IsPlaying())
	{
		return;
	}
	const double Target = FMath::Min(double(Duration), Elapsed);
	if (Target > Position)
	{
		Timeline.TickTimeline(float(Target - Position));
	}
}

UVornicBehaviourAnimate::UVornicBehaviourAnimate()
{
	CurveFloat = CreateDefaultSubobject<UCurveFloat>(TEXT("CurveFloat"));
	FOnTimelineFloat Progress;
	Progress.BindUFunction(this, TEXT("HandleAnimatedProgress"));
	AnimationTimeLine.AddInterpFloat(CurveFloat, Progress);
	AnimationTimeLine.SetLooping(false);
	FOnTimelineEvent Finished;
	Finished.BindUFunction(this, TEXT("OnTimeLineFinished"));
	AnimationTimeLine.SetTimelineFinishedFunc(Finished);
	AnimationTimeLine.SetPlayRate(1.f);
}

void UVornicBehaviourAnimate::Start()
{
	if (USceneComponent* Base = GetNode()->GetBaseComponent(); Base && Base->Mobility != EComponentMobility::Movable)
	{
		Base->SetMobility(EComponentMobility::Movable);
	}
	if (!(PlayDurationSeconds > 0.f))
	{
		HandleAnimatedProgress(1.f);
		OnTimeLineFinished();
		return;
	}
	if (!IsValid(CurveFloat))
	{
		Finish();
		return;
	}
	// Progress is the time played divided by the duration.
	CurveFloat->FloatCurve.Reset();
	CurveFloat->FloatCurve.AddKey(0.f, 0.f);
	CurveFloat->FloatCurve.AddKey(PlayDurationSeconds, 1.f);
	// The node stands at the start value at once.
	AnimationTimeLine.PlayFromStart();
	RunOverTime();
}

void UVornicBehaviourAnimate::SettleTo(double Time)
{
	if (IsFinished() || !IsValid(GetNode()) || !(PlayDurationSeconds > 0.f))
	{
		return;
	}
	SettleTimeline(AnimationTimeLine, PlayDurationSeconds, Time);
}

void UVornicBehaviourAnimate::Step(float DeltaSeconds)
{
	AnimationTimeLine.TickTimeline(FMath::Max(0.f, DeltaSeconds));
}

int32 UVornicBehaviourAnimateTransform::FinishAllRunning(const UWorld* World)
{
	int32 Finished = 0;
	if (!World)
	{
		return Finished;
	}
	// A copy: finishing destroys the behaviour, which leaves the running list.
	for (UVornicBehaviourComponent* Behaviour : GetRunning())
	{
		UVornicBehaviourAnimateTransform* Animation = Cast<UVornicBehaviourAnimateTransform>(Behaviour);
		if (!Animation || Animation->GetWorld() != World || !Animation->IsRegistered() || Animation->IsBeingDestroyed())
		{
			continue;
		}
		if (IsValid(Animation->GetNode()))
		{
			Animation->HandleAnimatedProgress(1.f);
		}
		Animation->Finish();
		++Finished;
	}
	return Finished;
}

void UVornicBehaviourAnimateTransform::HandleAnimatedProgress(float Alpha)
{
	AVornicTransformNode* Node = GetNode();
	FTransform Value = UKismetMathLibrary::TLerp(StartTransform, EndTransform, Alpha, ELerpInterpolationMode::QuatInterp);
	if (Alpha >= 1.0)
	{
		Value = EndTransform;
	}
	if (bIsRelativeAnimated)
	{
		Node->SetNodeLocalTransform(Value);
	}
	else
	{
		Node->SetNodeGlobalTransform(Value);
	}
	Node->OnNodeTransformChanged();
}

void UVornicBehaviourAnimateLocation::HandleAnimatedProgress(float Alpha)
{
	AVornicTransformNode* Node = GetNode();
	const FVector Value = Alpha >= 1.0 ? EndLocation : FMath::Lerp(StartLocation, EndLocation, Alpha);
	if (bIsRelativeAnimated)
	{
		Node->SetNodeLocalLocation(Value);
		return;
	}
	// Each step is a global location change like any other: a physics body is moved with its
	// physics off, a physics group by its first mesh part.
	Node->SetNodeGlobalLocation(Value);
}

void UVornicBehaviourAnimateRotation::HandleAnimatedProgress(float Alpha)
{
	AVornicTransformNode* Node = GetNode();
	// The short path turns the nearer way; the other blends each angle on its own, through the
	// angles as they were given.
	const FRotator Value = Alpha >= 1.0 ? EndRotation : UKismetMathLibrary::RLerp(StartRotation, EndRotation, Alpha, bShortestPath);
	if (bIsRelativeAnimated)
	{
		Node->SetNodeLocalRotation(Value);
	}
	else
	{
		Node->SetNodeGlobalRotation(Value);
	}
}

void UVornicBehaviourAnimateScale::HandleAnimatedProgress(float Alpha)
{
	AVornicTransformNode* Node = GetNode();
	const FVector Value = Alpha >= 1.0 ? EndScale : FMath::Lerp(StartScale, EndScale, Alpha);
	if (bIsRelativeAnimated)
	{
		Node->SetNodeLocalScale(Value);
	}
	else
	{
		Node->SetNodeGlobalScale(Value);
	}
}

void UVornicBehaviourAnimateSnappingTransform::OnRegister()
{
	SetupData();
	Super::OnRegister();
}

void UVornicBehaviourAnimateSnappingTransform::SetupData()
{
	const AVornicTransformNode* Node = GetNode();
	if (bDataReady || !IsValid(SourceSocketNode) || SourceSocketNode->IsActorBeingDestroyed() || !IsValid(TargetSocketNode) ||
		TargetSocketNode->IsActorBeingDestroyed() || !IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	StartSocketWorld = AVornicTransformNode::VornicToUE(SourceSocketNode->GetNodeGlobalTransform(), false);
	// The half turn first, in the target socket's own frame: the snapped socket faces the target.
	EndSocketWorld = FTransform(FRotator(0.0, 180.0, 0.0)) * AVornicTransformNode::VornicToUE(TargetSocketNode->GetNodeGlobalTransform(), false);
	SourceSocketLocalTransform = AVornicTransformNode::VornicToUE(SourceSocketNode->GetNodeLocalTransform(), true);
	SourceSocketLocalMatrix = SourceSocketLocalTransform.ToMatrixWithScale();
	bool bDegenerate = true;
	for (int32 Row = 0; Row < 3 && bDegenerate; ++Row)
	{
		for (int32 Column = 0; Column < 3; ++Column)
		{
			bDegenerate &= FMath::Abs(SourceSocketLocalMatrix.M[Row][Column]) <= 1e-8;
		}
	}
	SourceSocketLocalInverse = bDegenerate ? FMatrix::Identity : SourceSocketLocalMatrix.Inverse();
	bDataReady = true;
}

void UVornicBehaviourAnimateSnappingTransform::HandleAnimatedProgress(float Alpha)
{
	if (!bDataReady)
	{
		SetupData();
	}
	AVornicTransformNode* Node = GetNode();
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	// The node's world transform at which its source socket sits on the gliding socket.
	const FTransform Socket = UKismetMathLibrary::TLerp(StartSocketWorld, EndSocketWorld, Alpha, ELerpInterpolationMode::QuatInterp);
	const FTransform World(SourceSocketLocalInverse * Socket.ToMatrixWithScale());
	Node->SetNodeGlobalTransform(AVornicTransformNode::UEtoVornic(World, false));
}

// Immediate behaviours ---------------------------------------------------------------------------------

namespace
{
	void SetGlobalTranslation(AVornicTransformNode* Node, const FVector& Location)
	{
		FTransform Global = Node->GetNodeGlobalTransform();
		Global.SetTranslation(Location);
		Node->SetNodeGlobalTransform(Global);
	}

	// Physics goes off around a move and back on when it was on.
	template <typename FMove>
	void MoveWithoutPhysics(AVornicTransformNode* Simulating, FMove Move)
	{
		const bool bWasSimulating = Simulating->IsNodeSimulatingPhysics();
		if (bWasSimulating)
		{
			Simulating->SetNodeSimulatePhysics(false);
		}
		Move();
		if (bWasSimulating)
		{
			Simulating->SetNodeSimulatePhysics(true);
		}
	}

	// A physics group is placed by its first mesh part: that part lands on Location and the group
	// moves by the same amount; parts not attached to the group get their own move.
	void SetPhysicsPosition(AVornicTransformNode* Node, const FVector& Location)
	{
		if (Cast<AVornic3DObjectNode>(Node))
		{
			SetGlobalTranslation(Node, Location);
			return;
		}
		TArray<AVornicTransformNode*> Objects;
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetRecursiveChildren())
		{
			if (Child.IsValid() && !Child->IsActorBeingDestroyed() && Cast<AVornic3DObjectNode>(Child.Get()))
			{
				Objects.Add(Child.Get());
			}
		}
		if (Objects.Num() == 0)
		{
			return;
		}
		const FVector Delta = Location - Objects[0]->GetNodeGlobalLocation();
		TArray<TPair<AVornicTransformNode*, FVector>> Detached;
		for (AVornicTransformNode* Object : Objects)
		{
			if (!Object->IsAttachedTo(Node))
			{
				Detached.Emplace(Object, Object->GetNodeGlobalLocation() + Delta);
			}
		}
		FTransform Global = Node->GetNodeGlobalTransform();
		Global.AddToTranslation(Delta);
		Node->SetNodeGlobalTransform(Global);
		for (const TPair<AVornicTransformNode*, FVector>& Part : Detached)
		{
			Part.Key->SetNodeGlobalLocation(Part.Value);
		}
	}
}

void UVornicBehaviourSetPosition::Start()
{
	AVornicTransformNode* Node = GetNode();
	if (bVisualLocation)
	{
		// A second set position puts the node's own location where its visual part lands on the place.
		Node->SetNodeGlobalLocation(Node->GetLocationForVisualLocation(TargetLocation));
		Finish();
		return;
	}
	if (Node->NodeHasAttribute(TEXT("SimulatePhysics")) && Node->GetLocalRole() == ROLE_Authority && Node->GetNetMode() != NM_Standalone)
	{
		Node->Multicast_SetNodeGlobalLocation(TargetLocation);
	}
	AVornicTransformNode* Parent = Node->GetParentNode();
	if (Parent && Parent->NodeHasAttribute(TEXT("SimulatePhysics")))
	{
		MoveWithoutPhysics(Parent, [&] { SetGlobalTranslation(Node, TargetLocation); });
	}
	else if (Node->NodeHasAttribute(TEXT("SimulatePhysics")))
	{
		MoveWithoutPhysics(Node, [&] { SetPhysicsPosition(Node, TargetLocation); });
	}
	else
	{
		SetGlobalTranslation(Node, TargetLocation);
	}
	Finish();
}

void UVornicBehaviourFallDown::Start()
{
	// The fall waits for the next tick.
	RunOverTime();
}

void UVornicBehaviourFallDown::Step(float /*DeltaSeconds*/)
{
	PerformFallDown();
}

void UVornicBehaviourFallDown::SettleTo(double Time)
{
	if (IsFinished() || !(Time > StartTime))
	{
		return;
	}
	// What the fall starts counts from the fall's own start.
	FInheritedStartScope Scope(StartTime);
	PerformFallDown();
}

float UVornicBehaviourFallDown::GetObjectFallDistance(AVornicTransformNode* Node)
{
	UWorld* World = GetWorld();
	if (!Node || !World)
	{
		return -1.f;
	}
	const FBox Box = Node->GetOverallBoundingBox();
	// A node without geometry has no box to fall with.
	if (!Box.IsValid)
	{
		return -1.f;
	}
	const FVector C = Box.GetCenter();
	const FVector E = Box.GetExtent();
	IgnoredActors.AddUnique(Node);
	FCollisionQueryParams Params;
	for (AActor* Ignored : IgnoredActors)
	{
		Params.AddIgnoredActor(Ignored);
	}
	const double Bottom = C.Z - E.Z;
	const double Right = C.X + E.X - 1.0;
	const double Left = C.X - E.X + 1.0;
	const double Front = C.Y + E.Y - 1.0;
	const double Back = C.Y - E.Y + 1.0;
	const FVector2D Points[] = {{C.X, C.Y}, {Right, C.Y}, {C.X, Back}, {Left, C.Y}, {C.X, Front},
		{Right, Front}, {Right, Back}, {Left, Front}, {Left, Back}};
	double Nearest = -1.0;
	for (const FVector2D& Point : Points)
	{
		FHitResult Hit;
		const FVector From(Point.X, Point.Y, Bottom);
		const FVector To(Point.X, Point.Y, Bottom - MaxFallSearch);
		if (World->LineTraceSingleByChannel(Hit, From, To, ECC_WorldStatic, Params) && Hit.bBlockingHit)
		{
			const double Distance = FVector::Dist(From, Hit.Location);
			Nearest = Nearest < 0.0 ? Distance : FMath::Min(Nearest, Distance);
		}
	}
	return float(Nearest);
}

float UVornicBehaviourFallDown::NearestParentDistance(AVornicTransformNode* Node)
{
	float Nearest = -1.f;
	TArray<AVornicTransformNode*> Parts;
	AVornicTransformNode::GetRecursiveChildren(Node, Parts, true);
	for (AVornicTransformNode* Part : Parts)
	{
		if (Part == Node || !IsValid(Part) || !Part->IsA<AVornic3DObjectNode>())
		{
			continue;
		}
		const float Distance = GetObjectFallDistance(Part);
		if (Distance >= 0.f)
		{
			Nearest = Nearest < 0.f ? Distance : FMath::Min(Nearest, Distance);
		}
	}
	return Nearest;
}

void UVornicBehaviourFallDown::PerformFallDown()
{
	AVornicTransformNode* Node = GetNode();
	if (!IsValid(Node) || IsFinished())
	{
		return;
	}
	RunEarlierOnSameNode();
	Node->SetNodeMobility(EComponentMobility::Movable);
	IgnoredActors.Reset();
	TArray<AVornicTransformNode*> Descendants;
	AVornicTransformNode::GetRecursiveChildren(Node, Descendants, true);
	for (AVornicTransformNode* Descendant : Descendants)
	{
		if (IsValid(Descendant))
		{
			IgnoredActors.AddUnique(Descendant);
		}
	}
	IgnoredActors.AddUnique(Node);
	float Distance = -1.f;
	switch (Node->GetEntityType())
	{
	case 2:
	case 22:
		Distance = GetObjectFallDistance(Node);
		break;
	case 1:
		Distance = NearestParentDistance(Node);
		break;
	default:
		break;
	}
	MarkFinished();
	if (Distance < 0.f)
	{
		return;
	}
	FVector Location = Node->GetNodeGlobalLocation();
	Location.Z -= double(Distance) / 100.0;
	if (bAnimated)
	{
		Node->AnimatedSetNodeGlobalLocation(Location, AnimationDuration);
	}
	else
	{
		Node->SetNodeGlobalLocation(Location);
	}
}

void UVornicBehaviourResetOrientation::Start()
{
	AVornicTransformNode* Node = GetNode();
	if (Node->HasAuthority() && Node->NodeHasAttribute(TEXT("SimulatePhysics")) && Node->GetNetMode() != NM_Standalone)
	{
		Node->Multicast_ResetRotation(OrientationType);
	}
	// The reset itself waits for the next tick.
	RunOverTime();
}

void UVornicBehaviourResetOrientation::Step(float /*DeltaSeconds*/)
{
	PerformResetOrientation();
}

namespace
{
	// The engine-space box of the mesh parts of the node and its live descendants; invalid without any.
	FBox MeshBoxOf(AVornicTransformNode* Node)
	{
		FBox Box(ForceInit);
		const auto Add = [&Box](AVornicTransformNode* Part) {
			const AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Part);
			const UPrimitiveComponent* Mesh = Object ? Object->GetMeshComponent() : nullptr;
			if (Mesh)
			{
				Box += FBox(Mesh->Bounds.Origin - Mesh->Bounds.BoxExtent, Mesh->Bounds.Origin + Mesh->Bounds.BoxExtent);
			}
		};
		Add(Node);
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetRecursiveChildren())
		{
			if (Child.IsValid() && !Child->IsActorBeingDestroyed())
			{
				Add(Child.Get());
			}
		}
		return Box;
	}

	// A body that simulates is turned directly (attaching it to a pivot would end its simulation):
	// about the centre of the mesh bounds, teleporting its physics state, then shifted so that the
	// centre of the mesh bounds stays where it was.
	void ResetPhysicsOrientation(AVornicTransformNode* Node, const FQuat& NewRotation)
	{
		const FBox Before = MeshBoxOf(Node);
		if (!Before.IsValid)
		{
			return;
		}
		USceneComponent* Root = Node->GetRootComponent();
		USceneComponent* Body = Root;
		if (!Cast<AVornic3DObjectNode>(Node))
		{
			const AVornic3DObjectNode* First = Cast<AVornic3DObjectNode>(Node->GetFirstPhysicsChild());
			UPrimitiveComponent* Mesh = First ? First->GetMeshComponent() : nullptr;
			if (Mesh && Mesh->IsSimulatingPhysics())
			{
				Body = Mesh;
			}
		}
		if (!Body)
		{
			return;
		}
		const FQuat Delta = NewRotation * (Root ? Root->GetComponentQuat().Inverse() : FQuat::Identity);
		const FVector Centre = Before.GetCenter();
		FQuat Rotation = Delta * Body->GetComponentQuat();
		Rotation = Rotation.SizeSquared() < 1e-8 ? FQuat::Identity : Rotation.GetNormalized();
		Body->SetWorldLocationAndRotation(Centre + Delta.RotateVector(Body->GetComponentLocation() - Centre), Rotation, false, nullptr,
			ETeleportType::TeleportPhysics);
		const FBox After = MeshBoxOf(Node);
		if (After.IsValid)
		{
			Body->AddWorldOffset(Centre - After.GetCenter(), false, nullptr, ETeleportType::TeleportPhysics);
		}
	}
}

void UVornicBehaviourResetOrientation::PerformResetOrientation()
{
	AVornicTransformNode* Node = GetNode();
	USceneComponent* Root = Node ? Node->GetRootComponent() : nullptr;
	if (!IsValid(Node) || IsFinished() || !Root)
	{
		return;
	}
	RunEarlierOnSameNode();
	// The turn is about the centre of the node's visual bounds as they are now (engine space).
	const FVector Pivot = Node->GetVisualCentre();
	const FTransform Current = Root->GetComponentTransform();
	const FRotator Initial = Node->GetInitialGlobalTransform_Internal().Rotator();
	FRotator Target = Initial;
	if (OrientationType == EOrientationType::eUP)
	{
		Target.Yaw = Current.Rotator().Yaw;
	}
	if (Node->NodeHasAttribute(TEXT("SimulatePhysics")) || Cast<AVornic3DPhysicsNode>(Node))
	{
		ResetPhysicsOrientation(Node, Target.Quaternion());
		MarkFinished();
		return;
	}
	// The node turns about the pivot as if it hung from a pivot actor at the visual centre with the
	// node's rotation; the pose is computed directly instead of spawning that actor for each reset.
	const FQuat Turn = Target.Quaternion() * Current.GetRotation().Inverse();
	FTransform Next = Current;
	Next.SetRotation((Turn * Current.GetRotation()).GetNormalized());
	Next.SetTranslation(Pivot + Turn.RotateVector(Current.GetTranslation() - Pivot));
	Node->SetNodeGlobalTransform(AVornicTransformNode::UEtoVornic(Next, false));
	MarkFinished();
}

void UVornicBehaviourAlignNode::Start()
{
	AVornicTransformNode* Node = GetNode();
	if (!IsValid(OtherNode))
	{
		Finish();
		return;
	}
	const FVector O = OtherNode->GetNodeGlobalLocation();
	const FRotator OR = OtherNode->GetNodeGlobalRotation();
	Node->SetNodeGlobalLocation(O);
	Node->SetNodeGlobalRotation(OR);
	// The first pair of same-named mesh parts, one of each node, lands on one place.
	TArray<AVornicTransformNode*> Own;
	TArray<AVornicTransformNode*> Theirs;
	AVornicTransformNode::GetRecursiveChildren(Node, Own, true);
	AVornicTransformNode::GetRecursiveChildren(OtherNode, Theirs, true);
	for (AVornicTransformNode* A : Own)
	{
		if (A == Node || !IsValid(A) || !A->IsA<AVornic3DObjectNode>())
		{
			continue;
		}
		for (AVornicTransformNode* B : Theirs)
		{
			if (B == OtherNode || !IsValid(B) || !B->IsA<AVornic3DObjectNode>() || !A->GetNodeName().Equals(B->GetNodeName(), ESearchCase::IgnoreCase))
			{
				continue;
			}
			// The turn that gives A the rotation of B (as quaternions: angles do not add), then the
			// shift that puts A where B is.
			const FQuat Own = Node->GetNodeGlobalRotation().Quaternion();
			const FQuat Turned = B->GetNodeGlobalRotation().Quaternion() * A->GetNodeGlobalRotation().Quaternion().Inverse() * Own;
			Node->SetNodeGlobalRotation(Turned.GetNormalized().Rotator());
			const FVector T = Node->GetNodeGlobalLocation();
			Node->SetNodeGlobalLocation(T + (B->GetNodeGlobalLocation() - A->GetNodeGlobalLocation()));
			Finish();
			return;
		}
	}
	Finish();
}

namespace VornicSimulatePhysicsRiding
{
	namespace
	{
		TMap<TWeakObjectPtr<UPrimitiveComponent>, ECollisionEnabled::Type>& SavedCollision()
		{
			static TMap<TWeakObjectPtr<UPrimitiveComponent>, ECollisionEnabled::Type> Saved;
			return Saved;
		}
	}

	void ForEachRidingPart(AVornicTransformNode* Node, TFunctionRef<void(UPrimitiveComponent*)> Visit)
	{
		if (!IsValid(Node))
		{
			return;
		}
		TArray<AActor*> Actors{Node};
		for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Node->GetRecursiveChildren())
		{
			AVornicTransformNode* Child = Weak.Get();
			if (IsValid(Child) && !Child->IsActorBeingDestroyed() && !Child->IsA<AVornic3DPhysicsNode>())
			{
				Actors.Add(Child);
			}
		}
		for (AActor* Actor : Actors)
		{
			TArray<UPrimitiveComponent*> Primitives;
			Actor->GetComponents(Primitives);
			for (UPrimitiveComponent* Primitive : Primitives)
			{
				if (IsValid(Primitive) && !Primitive->IsSimulatingPhysics())
				{
					Visit(Primitive);
				}
			}
		}
	}

	void Ride(AVornicTransformNode* Node)
	{
		ForEachRidingPart(Node, [](UPrimitiveComponent* Part) {
			const ECollisionEnabled::Type Setting = Part->GetCollisionEnabled();
			if (Setting != ECollisionEnabled::PhysicsOnly && Setting != ECollisionEnabled::QueryAndPhysics)
			{
				return;
			}
			// A second ride keeps what the part had before the first.
			SavedCollision().FindOrAdd(Part, Setting);
			Part->SetCollisionEnabled(Setting == ECollisionEnabled::QueryAndPhysics ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision);
		});
	}

	void Land(AVornicTransformNode* Node)
	{
		ForEachRidingPart(Node, [](UPrimitiveComponent* Part) {
			ECollisionEnabled::Type Saved = ECollisionEnabled::NoCollision;
			if (SavedCollision().RemoveAndCopyValue(Part, Saved))
			{
				Part->SetCollisionEnabled(Saved);
			}
		});
		for (auto It = SavedCollision().CreateIterator(); It; ++It)
		{
			if (!It.Key().IsValid())
			{
				It.RemoveCurrent();
			}
		}
	}

	int32 NumSavedCollisions()
	{
		return SavedCollision().Num();
	}
}

namespace
{
	// Off the authority a body is not simulated here: its mesh leaves its parent where it stands and
	// follows the authority's replicated pose.
	void SwitchBody(AVornic3DPhysicsNode* Node, bool bSimulate, bool bAuthority)
	{
		UVornicStaticMeshComponent* Mesh = Node->GetStaticMeshComponent();
		if (!Mesh)
		{
			return;
		}
		if (bAuthority)
		{
			Mesh->SetSimulatePhysics(bSimulate);
		}
		else if (Mesh->IsRegistered() && (Mesh->GetBodyInstance() || Mesh->IsWelded()) && Mesh->GetAttachParent())
		{
			Mesh->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		}
	}

	// Puts a node's base back under its initial parent's base (or, failing that, the fallback's).
	void BackUnderInitialParent(AVornicTransformNode* Node, AVornicTransformNode* Fallback = nullptr)
	{
		USceneComponent* Base = Node ? Node->GetBaseComponent() : nullptr;
		AVornicTransformNode* Parent = Node ? Node->GetInitialParentNode() : nullptr;
		Parent = Parent ? Parent : Fallback;
		USceneComponent* ParentBase = Parent ? Parent->GetBaseComponent() : nullptr;
		if (Base && ParentBase && Base != ParentBase)
		{
			Base->AttachToComponent(ParentBase, FAttachmentTransformRules::KeepWorldTransform);
		}
	}
}

void UVornicBehaviourSimulatePhysics::Start()
{
	if (!TargetNode.IsValid() || TargetNode->IsActorBeingDestroyed())
	{
		TargetNode = GetNode();
	}
	if (bIsTransformNode)
	{
		SimulateTransformNodePhysics();
	}
	else
	{
		Simulate3DPhysicsNode();
	}
	MarkFinished();
	RunOverTime();
}

void UVornicBehaviourSimulatePhysics::Simulate3DPhysicsNode()
{
	AVornic3DPhysicsNode* Physics = Cast<AVornic3DPhysicsNode>(TargetNode.Get());
	if (!Physics)
	{
		return;
	}
	if (AVornicTransformNode* Parent = Physics->GetParentNode(); Parent && Parent->GetBaseComponent())
	{
		Parent->GetBaseComponent()->SetMobility(EComponentMobility::Movable);
	}
	// A physics node leads its own group in both directions: its authority keeps publishing the
	// mesh's pose and whether it simulates, so the other machines also learn that it stopped. The
	// body switches first; then the mesh becomes the actor's root (or gives the root back).
	Physics->SetPsuedoParent(true);
	SwitchBody(Physics, bSimulatePhysics, Physics->HasAuthority());
	Physics->UpdateHeirarchy(bSimulatePhysics);
	if (!bSimulatePhysics)
	{
		BackUnderInitialParent(Physics);
	}
}

void UVornicBehaviourSimulatePhysics::SimulateTransformNodePhysics()
{
	AVornicTransformNode* Group = TargetNode.Get();
	if (!IsValid(Group))
	{
		return;
	}
	const bool bOn = bSimulatePhysics;
	const bool bAuthority = Group->HasAuthority();
	TArray<AVornic3DPhysicsNode*> Parts;
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Group->GetRecursiveChildren())
	{
		if (AVornic3DPhysicsNode* Part = Cast<AVornic3DPhysicsNode>(Weak.Get()); IsValid(Part) && !Part->IsActorBeingDestroyed())
		{
			Parts.Add(Part);
		}
	}
	// Whether the leading part had its base kept under its body before this switch undoes that.
	const bool bFirstKeptBase = Parts.Num() > 0 && Parts[0]->SavedBaseComponent != nullptr;
	for (AVornic3DPhysicsNode* Part : Parts)
	{
		SwitchBody(Part, bOn, bAuthority);
		Part->UpdateHeirarchy(bOn);
	}
	USceneComponent* Base = Group->GetBaseComponent();
	UPrimitiveComponent* FirstMesh = nullptr;
	if (Parts.Num() > 0)
	{
		Parts[0]->SetPsuedoParent(true);
		FirstMesh = Parts[0]->GetStaticMeshComponent();
	}
	if (!bOn && Base && FirstMesh && Base->GetAttachParent() == FirstMesh)
	{
		Base->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		BackUnderInitialParent(Group, Group->GetParentNode());
	}
	if (!bOn)
	{
		VornicSimulatePhysicsRiding::Land(Group);
	}
	if (Parts.Num() >= 2)
	{
		if (bOn)
		{
			// All parts move as one body: the first part's.
			const FAttachmentTransformRules Weld(EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, true);
			for (int32 Index = 1; Index < Parts.Num(); ++Index)
			{
				if (UVornicStaticMeshComponent* Mesh = Parts[Index]->GetStaticMeshComponent(); Mesh && Mesh != FirstMesh)
				{
					Mesh->AttachToComponent(FirstMesh, Weld);
				}
			}
		}
		else if (bFirstKeptBase)
		{
			for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Group->GetRecursiveChildren())
			{
				if (AVornic3DPhysicsNode* Part = Cast<AVornic3DPhysicsNode>(Weak.Get()); IsValid(Part))
				{
					BackUnderInitialParent(Part);
				}
			}
		}
	}
	else if (Parts.Num() == 1 && !bOn && bFirstKeptBase)
	{
		BackUnderInitialParent(Parts[0]);
	}
	if (bOn && Base && FirstMesh && Base != FirstMesh && !Base->IsAttachedTo(FirstMesh))
	{
		// A base that stays static could not ride on a moving body.
		Base->SetMobility(EComponentMobility::Movable);
		Base->AttachToComponent(FirstMesh, FAttachmentTransformRules::KeepWorldTransform);
		VornicSimulatePhysicsRiding::Ride(Group);
	}
}
