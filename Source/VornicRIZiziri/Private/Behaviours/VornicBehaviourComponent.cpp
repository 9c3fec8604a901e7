#include "Behaviours/VornicBehaviourComponent.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"

#include "CollisionQueryParams.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "SceneNodes/VornicSocketNode.h"

UVornicBehaviourComponent::UVornicBehaviourComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
}

void UVornicBehaviourComponent::OnRegister()
{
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
	Start();
}

void UVornicBehaviourComponent::RunOverTime()
{
	SetComponentTickEnabled(true);
}

void UVornicBehaviourComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!bFinished && IsValid(GetNode()))
	{
		Step(DeltaTime);
	}
}

void UVornicBehaviourComponent::Finish()
{
	if (bFinished)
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

void UVornicBehaviourAnimate::Start()
{
	Elapsed = 0.f;
	if (!(PlayDurationSeconds > 0.f))
	{
		Apply(1.0);
		Finish();
		return;
	}
	RunOverTime();
}

void UVornicBehaviourAnimate::Step(float DeltaSeconds)
{
	Elapsed += FMath::Max(0.f, DeltaSeconds);
	const double Alpha = FMath::Clamp(double(Elapsed) / double(PlayDurationSeconds), 0.0, 1.0);
	Apply(Alpha);
	if (Alpha >= 1.0)
	{
		Finish();
	}
}

void UVornicBehaviourAnimateTransform::Apply(double Alpha)
{
	AVornicTransformNode* Node = GetNode();
	FTransform Value;
	Value.Blend(StartTransform, EndTransform, Alpha);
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

void UVornicBehaviourAnimateLocation::Apply(double Alpha)
{
	AVornicTransformNode* Node = GetNode();
	const FVector Value = Alpha >= 1.0 ? EndLocation : FMath::Lerp(StartLocation, EndLocation, Alpha);
	if (bIsRelativeAnimated)
	{
		Node->SetNodeLocalLocation(Value);
		return;
	}
	FTransform Global = Node->GetNodeGlobalTransform();
	Global.SetTranslation(Value);
	Node->SetNodeGlobalTransform(Global);
}

void UVornicBehaviourAnimateRotation::Apply(double Alpha)
{
	AVornicTransformNode* Node = GetNode();
	const FQuat From = StartRotation.Quaternion();
	const FQuat To = EndRotation.Quaternion();
	// The full path turns through the quaternions as they stand, the short one the nearer way.
	const FQuat Between = bShortestPath ? FQuat::Slerp(From, To, Alpha) : FQuat::SlerpFullPath(From, To, Alpha);
	const FRotator Value = Alpha >= 1.0 ? EndRotation : Between.Rotator();
	if (bIsRelativeAnimated)
	{
		Node->SetNodeLocalRotation(Value);
	}
	else
	{
		Node->SetNodeGlobalRotation(Value);
	}
}

void UVornicBehaviourAnimateScale::Apply(double Alpha)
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

void UVornicBehaviourAnimateSnappingTransform::Apply(double Alpha)
{
	// The end transform is the engine world transform that joins the sockets.
	AVornicTransformNode* Node = GetNode();
	const FTransform End = AVornicTransformNode::UEtoVornic(EndTransform, false);
	FTransform Value;
	Value.Blend(StartTransform, End, Alpha);
	Node->SetNodeGlobalTransform(Alpha >= 1.0 ? End : Value);
	Node->OnNodeTransformChanged();
}

// Immediate behaviours ---------------------------------------------------------------------------------

void UVornicBehaviourSetPosition::Start()
{
	AVornicTransformNode* Node = GetNode();
	const FVector Location = bVisualLocation ? Node->GetLocationForVisualLocation(TargetLocation) : TargetLocation;
	FTransform Global = Node->GetNodeGlobalTransform();
	// The node's own location moves by what the source body (a physics child) has to move.
	const FVector Delta = Location - Node->GetNodeGlobalLocation();
	Global.AddToTranslation(Delta);
	Node->SetNodeGlobalTransform(Global);
	if (Node->HasAuthority() && Node->IsNodeSimulatingPhysics() && Node->GetNetMode() != NM_Standalone)
	{
		Node->Multicast_SetNodeGlobalLocation(TargetLocation);
	}
	Finish();
}

void UVornicBehaviourFallDown::Start()
{
	AVornicTransformNode* Node = GetNode();
	UWorld* World = GetWorld();
	USceneComponent* Root = Node->GetRootComponent();
	if (!World || !Root)
	{
		Finish();
		return;
	}
	const FBox Box = Node->GetOverallBoundingBox();
	const FVector Centre = Box.IsValid ? Box.GetCenter() : Root->GetComponentLocation();
	const double Bottom = Box.IsValid ? Box.Min.Z : Centre.Z;
	FCollisionQueryParams Params;
	Params.AddIgnoredActor(Node);
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetRecursiveChildren())
	{
		Params.AddIgnoredActor(Child.Get());
	}
	FHitResult Hit;
	const FVector TraceEnd = FVector(Centre.X, Centre.Y, Bottom - 100000.0);
	if (!World->LineTraceSingleByChannel(Hit, FVector(Centre.X, Centre.Y, Bottom), TraceEnd, ECC_Visibility, Params))
	{
		Finish();
		return;
	}
	From = Root->GetComponentLocation();
	To = From - FVector(0, 0, Bottom - Hit.ImpactPoint.Z);
	if (!bAnimated)
	{
		PlayDurationSeconds = 0.f;
	}
	Super::Start();
}

void UVornicBehaviourFallDown::Apply(double Alpha)
{
	AVornicTransformNode* Node = GetNode();
	USceneComponent* Root = Node->GetRootComponent();
	if (!Root)
	{
		return;
	}
	FTransform World = Root->GetComponentTransform();
	World.SetTranslation(Alpha >= 1.0 ? To : FMath::Lerp(From, To, Alpha));
	Node->SetNodeGlobalTransform(AVornicTransformNode::UEtoVornic(World, false));
}

void UVornicBehaviourResetOrientation::Start()
{
	AVornicTransformNode* Node = GetNode();
	FTransform Global = Node->GetNodeGlobalTransform();
	if (OrientationType == EOrientationType::eUP)
	{
		// The heading stays; the up axis points up again.
		const FRotator Current = Global.Rotator();
		Global.SetRotation(FRotator(0.0, Current.Yaw, 0.0).Quaternion());
	}
	else
	{
		Global.SetRotation(FQuat::Identity);
	}
	Node->SetNodeGlobalTransform(Global);
	if (Node->HasAuthority() && Node->NodeHasAttribute(TEXT("SimulatePhysics")) && Node->GetNetMode() != NM_Standalone)
	{
		Node->Multicast_ResetRotation(OrientationType);
	}
	Finish();
}

void UVornicBehaviourAlignNode::Start()
{
	AVornicTransformNode* Node = GetNode();
	if (IsValid(OtherNode))
	{
		Node->SetNodeGlobalRotation(OtherNode->GetNodeGlobalRotation());
	}
	Finish();
}

void UVornicBehaviourSimulatePhysics::Start()
{
	AVornicTransformNode* Node = GetNode();
	// A physics node simulates its mesh as the actor's root and leads its own group.
	if (AVornic3DPhysicsNode* Physics = Cast<AVornic3DPhysicsNode>(Node))
	{
		if (bSimulatePhysics)
		{
			Physics->UpdateHeirarchy(true);
			Physics->SetPsuedoParent(true);
		}
		if (UPrimitiveComponent* Mesh = Physics->GetMeshComponent())
		{
			Mesh->SetSimulatePhysics(bSimulatePhysics);
		}
		if (!bSimulatePhysics)
		{
			Physics->UpdateHeirarchy(false);
			Physics->SetPsuedoParent(false);
		}
		Finish();
		return;
	}
	TArray<UPrimitiveComponent*> Primitives;
	Node->GetComponents(Primitives);
	for (UPrimitiveComponent* Primitive : Primitives)
	{
		Primitive->SetSimulatePhysics(bSimulatePhysics);
	}
	Finish();
}
