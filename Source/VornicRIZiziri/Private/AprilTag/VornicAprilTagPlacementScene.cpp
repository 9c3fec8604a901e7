// The placement actor's look into the scene (the declared marker node, the modelled tag, bounds and
// the floor) and what it does to the target (transform, physics, behaviours, visibility, the move
// gizmo and click-to-select).
#include "Actions/VornicActionComponent.h"
#include "AprilTag/VornicAprilTagPlacementActor.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "HeadMountedDisplayTypes.h"
#include "EngineUtils.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
	// Extents are half-sizes, and all three must be tiny. A flat plane with extent (10, 10, 0)
	// therefore still counts as geometry, while a component with no size is skipped by callers, so
	// its position can't stretch a measured box.
	bool IsPointLike(const FBox& Box)
	{
		const FVector Extent = Box.GetExtent();
		return Extent.X <= 1e-4 && Extent.Y <= 1e-4 && Extent.Z <= 1e-4;
	}

	// The target and every actor attached beneath it, target first.
	TArray<AActor*> TargetAndAttached(AActor* Target)
	{
		// A null target gives an empty list, so callers can loop over the result without a check
		// of their own.
		TArray<AActor*> Actors;
		if (Target)
		{
			Actors.Add(Target);
			TArray<AActor*> Attached;
			Target->GetAttachedActors(Attached, true, true);
			Actors.Append(Attached);
		}
		return Actors;
	}

	// Actor must not be null, as it is dereferenced unchecked. Unregistered components are left
	// out because their transforms and bounds may not be current.
	void ForEachRegisteredPrimitive(const AActor* Actor, TFunctionRef<void(UPrimitiveComponent*)> Visit)
	{
		TArray<UPrimitiveComponent*> Primitives;
		Actor->GetComponents<UPrimitiveComponent>(Primitives);
		for (UPrimitiveComponent* Primitive : Primitives)
		{
			if (Primitive && Primitive->IsRegistered())
			{
				Visit(Primitive);
			}
		}
	}

	// A transform node is located by its base component when it has one, otherwise by its root.
	// Null or a componentless actor yields identity, which callers can't tell from an actor at the
	// origin.
	FTransform WorldOf(const AActor* Actor)
	{
		const AVornicTransformNode* Node = Cast<const AVornicTransformNode>(Actor);
		const USceneComponent* Component = Node && Node->GetBaseComponent() ? Node->GetBaseComponent() : (Actor ? Actor->GetRootComponent() : nullptr);
		return Component ? Component->GetComponentTransform() : FTransform::Identity;
	}
}

// The first valid node with the attribute wins, in iterator order. OutCount is the number of nodes
// visited up to that point, so zero after a failed search means the world held no transform nodes.
AVornicTransformNode* AVornicAprilTagPlacementActor::FindMarkerNodeInWorld(UWorld* World, const FString& AttributeName, int32& OutCount)
{
	OutCount = 0;
	if (!World)
	{
		return nullptr;
	}
	for (TActorIterator<AVornicTransformNode> It(World); It; ++It)
	{
		++OutCount;
		if (IsValid(*It) && It->NodeHasAttribute(AttributeName))
		{
			return *It;
		}
	}
	return nullptr;
}

// Although const, this updates the cached node and the reported flag. While no node matches, each
// call walks the world's transform nodes again, so a marker that appears later is still found.
AVornicTransformNode* AVornicAprilTagPlacementActor::GetDeclaredMarkerNode() const
{
	if (MarkerAttributeName.IsEmpty())
	{
		return nullptr;
	}
	// The attribute is tested again on each use, so a cached node that was destroyed or has lost
	// its attribute leads to a new search.
	if (AVornicTransformNode* Cached = CachedMarkerNode.Get(); Cached && Cached->NodeHasAttribute(MarkerAttributeName))
	{
		return Cached;
	}
	int32 Count = 0;
	AVornicTransformNode* Found = FindMarkerNodeInWorld(GetWorld(), MarkerAttributeName, Count);
	CachedMarkerNode = Found;
	// A successful search also uses up the one-time report, so a marker that disappears later
	// doesn't trigger the listing.
	if (Found)
	{
		bMarkerSearchReported = true;
	}
	else if (!bMarkerSearchReported && Count >= 1)
	{
		// Once: where the first scene nodes keep an attribute of that name, to see why none matched.
		bMarkerSearchReported = true;
		UE_LOG(LogTemp, Log, TEXT("AprilTag placement: no scene node carries the marker attribute '%s'"), *MarkerAttributeName);
		int32 Listed = 0;
		for (TActorIterator<AVornicTransformNode> It(GetWorld()); It && Listed < 30; ++It, ++Listed)
		{
			TArray<FString> Holding;
			for (const FString& Category : It->GetNodeAttributeCategories())
			{
				if (It->GetNodeAttributeCategoryNames(Category).Contains(MarkerAttributeName))
				{
					Holding.Add(Category);
				}
			}
			UE_LOG(LogTemp, Log, TEXT("AprilTag placement:   %s: %s"), *It->GetName(),
				Holding.Num() > 0 ? *FString::Join(Holding, TEXT(", ")) : TEXT("(in no category)"));
		}
	}
	return Found;
}

// Gives the node to move when the scene declares a marker: the outermost document above it, or the
// marker itself when no document encloses it.
AVornicTransformNode* AVornicAprilTagPlacementActor::ResolveMarkerReferencedTarget() const
{
	AVornicTransformNode* Marker = GetDeclaredMarkerNode();
	if (!Marker)
	{
		return nullptr;
	}
	AVornicTransformNode* Document = nullptr;
	for (AVornicTransformNode* Node = Marker; Node; Node = Node->GetParentNode())
	{
		if (Cast<AVornicDocumentNode>(Node))
		{
			// The climb goes on to the top, so the last document met wins. For marker, document B,
			// group, document A, the result is A.
			Document = Node;
		}
	}
	return Document ? Document : Marker;
}

// False means one thing: the marker holds a number that differs from TagId. With no marker, or
// with an empty or non-numeric value, there is nothing to compare and the answer is true.
bool AVornicAprilTagPlacementActor::VerifyDeclaredMarkerMatches(int32 TagId) const
{
	const AVornicTransformNode* Marker = GetDeclaredMarkerNode();
	if (!Marker)
	{
		return true;
	}
	const FString Value = Marker->GetNodeAttribute(MarkerAttributeName).TrimStartAndEnd();
	// The comparison is numeric, so a stored "007" agrees with tag 7.
	if (!Value.IsEmpty() && Value.IsNumeric())
	{
		if (FCString::Atoi(*Value) != TagId)
		{
			bMarkerIdMismatch = true;
			return false;
		}
		bMarkerIdMismatch = false;
	}
	// The marker's modelled size, once, and again beside the printed tag's size when that is known.
	const auto ReportMarkerSize = [Marker, this]() {
		FBox Bounds(ForceInit);
		ForEachRegisteredPrimitive(Marker, [&Bounds](UPrimitiveComponent* Primitive) {
			const FBox Box = Primitive->Bounds.GetBox();
			if (!IsPointLike(Box))
			{
				Bounds += Box;
			}
		});
		if (!Bounds.IsValid)
		{
			UE_LOG(LogTemp, Log, TEXT("AprilTag placement: marker %s has no measurable components"), *Marker->GetName());
			return;
		}
		const FVector Size = Bounds.GetSize();
		double Sorted[3] = {Size.X, Size.Y, Size.Z};
		// Sorting puts the thickness first whichever way the marker faces. The extents are in
		// engine units and the tag size in metres, so a 0.2 m tag corresponds to about 20 in the
		// two larger values.
		std::sort(Sorted, Sorted + 3);
		UE_LOG(LogTemp, Log, TEXT("AprilTag placement: marker %s extents %.3f %.3f %.3f (tag %.3f m)"), *Marker->GetName(), Sorted[0], Sorted[1],
			Sorted[2], double(LastTagSizeMeters));
	};
	if (!bMarkerBoundsReported)
	{
		bMarkerBoundsReported = true;
		ReportMarkerSize();
	}
	if (!bMarkerIdMismatch && LastTagSizeMeters > 0.0f)
	{
		ReportMarkerSize();
	}
	return true;
}

// Yields the modelled tag's pose relative to Target, with local X as the tag's normal. The
// declared marker node is preferred; without one, the nodes attached under Target are searched by
// name or attribute.
bool AVornicAprilTagPlacementActor::FindModelTagTransform(AActor* Target, FTransform& OutFrame, FString& OutName) const
{
	if (!Target)
	{
		return false;
	}
	AVornicTransformNode* TagNode = GetDeclaredMarkerNode();
	if (!TagNode)
	{
		if (ModelTagNodeName.IsEmpty())
		{
			return false;
		}
		for (AActor* Actor : TargetAndAttached(Target))
		{
			AVornicTransformNode* Node = Cast<AVornicTransformNode>(Actor);
			// The target itself can't be its own tag, even when its name contains the searched
			// text.
			if (!Node || Node == Target)
			{
				continue;
			}
			if (Node->GetNodeName().Contains(ModelTagNodeName, ESearchCase::IgnoreCase) ||
				Node->GetName().Contains(ModelTagNodeName, ESearchCase::IgnoreCase) || Node->NodeHasAttribute(ModelTagNodeName))
			{
				TagNode = Node;
				break;
			}
		}
		if (!TagNode)
		{
			return false;
		}
	}
	OutName = TagNode->GetNodeName().IsEmpty() ? TagNode->GetName() : TagNode->GetNodeName();
	// The frame is relative to the target, so it stays valid while the target moves. The cache
	// isn't keyed by target or tag node: code that changes either, or the tag's geometry, has to
	// clear bModelTagFrameCached.
	if (bModelTagFrameCached)
	{
		OutFrame = CachedModelTagFrame;
		return true;
	}
	const FTransform N = WorldOf(TagNode);
	const FTransform R = WorldOf(Target);
	FBox Box(ForceInit);
	ForEachRegisteredPrimitive(TagNode, [&](UPrimitiveComponent* Primitive) {
		// Bounds are taken in the tag node's own frame. World-aligned bounds of a thin tag turned
		// by 45 degrees would look equally thick along two axes, and the thinnest-axis test below
		// would fail.
		const FBox Local = Primitive->CalcBounds(Primitive->GetComponentTransform().GetRelativeTransform(N)).GetBox();
		if (!IsPointLike(Local))
		{
			Box += Local;
		}
	});
	if (!Box.IsValid)
	{
		// Without measurable geometry the node's own axes serve as the tag frame, with no choice
		// of normal.
		OutFrame = N.GetRelativeTransform(R);
	}
	else
	{
		// The thinnest axis of the tag's geometry is its normal (local X).
		const FVector E = Box.GetExtent();
		// Extents (10, 0.1, 10) give 1 and (10, 10, 0.1) give 2. When X ties for thinnest, X wins.
		const int32 K = (E.X <= E.Y && E.X <= E.Z) ? 0 : (E.Z < E.Y ? 2 : 1);
		FVector Axes[3] = {FVector::ForwardVector, FVector::RightVector, FVector::UpVector};
		FVector X = Axes[K];
		// Taking the next two axes in cyclic order keeps the basis a pure rotation. For K = 2 the
		// axes are Up, Forward, Right.
		FVector Y = Axes[(K + 1) % 3];
		const FVector Z = Axes[(K + 2) % 3];
		const FVector Normal = N.GetRotation().RotateVector(X);
		// 0.7071 is the cosine of 45 degrees: a normal closer than that to vertical counts as
		// lying flat, a steeper tag as standing.
		if (std::abs(Normal.Z) >= 0.7071)
		{
			// A tag lying flat faces down into the floor it lies on.
			if (Normal.Z > 0.0)
			{
				X = -X;
				// X and Y are negated together, which is a half turn about Z. Negating X alone
				// would mirror the basis, and a mirrored matrix has no valid quaternion.
				Y = -Y;
			}
		}
		else
		{
			// A standing tag faces the target's origin. With the tag at (100, 0, 0), the target at
			// the origin and a normal of (1, 0, 0), the dot product is -1 and the normal is
			// flipped. When the two positions coincide there is no direction to go by, and the
			// normal stays.
			FVector D = R.GetTranslation() - N.GetTranslation();
			D = D.SizeSquared() < 1e-8 ? FVector::ZeroVector : D.GetSafeNormal();
			if (D.GetAbsMax() > 1e-4 && FVector::DotProduct(Normal, D) < 0.0)
			{
				X = -X;
				Y = -Y;
			}
		}
		const FMatrix Basis(X, Y, Z, FVector::ZeroVector);
		const FTransform L(Basis.ToQuat(), Box.GetCenter(), FVector::OneVector);
		// Transforms compose left to right: tag frame to tag node, then to world, then into the
		// target's frame. VerifyModelTagOnMarker multiplies by the target's world transform to go
		// back.
		OutFrame = (L * N).GetRelativeTransform(R);
	}
	CachedModelTagFrame = OutFrame;
	bModelTagFrameCached = true;
	return true;
}

// Scales the placement target uniformly until the larger of its X and Y sizes equals the detected
// tag's size. Height plays no part. False means nothing was changed.
bool AVornicAprilTagPlacementActor::FitTargetToTagSize()
{
	if (LastTagSizeMeters <= 0.0f)
	{
		return false;
	}
	AVornicTransformNode* Node = Cast<AVornicTransformNode>(ResolvePlacementTarget());
	if (!Node)
	{
		return false;
	}
	const USceneComponent* Root = Node->GetRootComponent();
	const FTransform R = Root ? Root->GetComponentTransform() : FTransform::Identity;
	double MinX = std::numeric_limits<double>::max();
	double MinY = MinX;
	double MaxX = std::numeric_limits<double>::lowest();
	double MaxY = MaxX;
	bool bAny = false;
	for (AActor* Actor : TargetAndAttached(Node))
	{
		ForEachRegisteredPrimitive(Actor, [&](UPrimitiveComponent* Primitive) {
			// The relative transform takes out the root's rotation and scale, so the sizes don't
			// depend on how the target is turned. The scale is multiplied back in when Width is
			// formed.
			const FBox Local = Primitive->CalcBounds(Primitive->GetComponentTransform().GetRelativeTransform(R)).GetBox();
			MinX = FMath::Min(MinX, Local.Min.X);
			MinY = FMath::Min(MinY, Local.Min.Y);
			MaxX = FMath::Max(MaxX, Local.Max.X);
			MaxY = FMath::Max(MaxY, Local.Max.Y);
			bAny = true;
		});
	}
	if (!bAny)
	{
		return false;
	}
	const double Width = FMath::Max((MaxY - MinY) * std::abs(R.GetScale3D().Y), (MaxX - MinX) * std::abs(R.GetScale3D().X));
	// Written as a negated comparison so that a NaN width is rejected along with a tiny one,
	// before the division.
	if (!(Width > 1e-4))
	{
		return false;
	}
	// The factor 100 turns metres into centimetres. A local width of 2 at scale 50 is 100 cm; for
	// a 0.2 m tag the factor is 20 / 100 = 0.2, so the scale becomes 10 and the width 20 cm.
	const double Factor = double(LastTagSizeMeters) * 100.0 / Width;
	Node->SetNodeMobility(EComponentMobility::Movable);
	FTransform Scaled = R;
	Scaled.SetScale3D(R.GetScale3D() * Factor);
	Node->SetNodeTransform_Internal(Scaled, false, true);
	bMovedManually = true;
	return true;
}

// The box is world-aligned and covers the target with its attached actors. When the result is
// false, OutBox is left invalid and its corners mean nothing.
bool AVornicAprilTagPlacementActor::MeasureWorldBounds(AActor* Target, FBox& OutBox) const
{
	OutBox = FBox(ForceInit);
	bool bAny = false;
	for (AActor* Actor : TargetAndAttached(Target))
	{
		ForEachRegisteredPrimitive(Actor, [&](UPrimitiveComponent* Primitive) {
			const FBox World = Primitive->CalcBounds(Primitive->GetComponentTransform()).GetBox();
			if (!IsPointLike(World))
			{
				OutBox += World;
				bAny = true;
			}
		});
	}
	return bAny;
}

// Derives the floor's world height from the headset: the camera's world Z minus the headset's
// height above the tracking floor. On false OutFloorZ is 0, which is also a possible floor height,
// so the return value must be checked.
bool AVornicAprilTagPlacementActor::MeasureFloorWorldZ(const UWorld* World, double& OutFloorZ, FVornicAprilTagFloorTerms* Terms)
{
	OutFloorZ = 0.0;
	if (!World || !UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled())
	{
		return false;
	}
	const EHMDTrackingOrigin Origin = UHeadMountedDisplayFunctionLibrary::GetTrackingOrigin();
	// The origin's name is filled in before the origin is judged, so a caller can also see which
	// one led to a refusal. The remaining terms are written on success.
	if (Terms)
	{
		switch (Origin)
		{
		case EHMDTrackingOrigin::View: Terms->TrackingOriginName = TEXT("View"); break;
		case EHMDTrackingOrigin::LocalFloor: Terms->TrackingOriginName = TEXT("LocalFloor"); break;
		case EHMDTrackingOrigin::Local: Terms->TrackingOriginName = TEXT("Local"); break;
		case EHMDTrackingOrigin::Stage: Terms->TrackingOriginName = TEXT("Stage"); break;
		case EHMDTrackingOrigin::CustomOpenXR: Terms->TrackingOriginName = TEXT("CustomOpenXR"); break;
		default: Terms->TrackingOriginName = TEXT("Unknown"); break;
		}
	}
	// Only floor-level origins put the floor at a known height under the headset.
	if (Origin != EHMDTrackingOrigin::LocalFloor && Origin != EHMDTrackingOrigin::Stage)
	{
		return false;
	}
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	const APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager : nullptr;
	if (!Camera)
	{
		return false;
	}
	FRotator Orientation;
	FVector Position;
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Orientation, Position);
	const double CameraZ = Camera->GetCameraLocation().Z;
	if (!std::isfinite(CameraZ) || !std::isfinite(Position.Z))
	{
		return false;
	}
	// With the camera at world Z 270 and the headset 170 above the tracking origin, the floor is
	// at 100.
	OutFloorZ = CameraZ - Position.Z;
	if (Terms)
	{
		Terms->HmdPosition = Position;
		Terms->CameraZ = CameraZ;
		Terms->FloorZ = OutFloorZ;
		// This is a note for the caller and doesn't affect the result: a headset height of 170 cm
		// is plausible, while 0 is not, though the floor is still returned.
		Terms->bPlausibleHeight = Position.Z > 40.0 && Position.Z < 250.0;
	}
	return true;
}

void AVornicAprilTagPlacementActor::WriteTargetTransform(AActor* Target, const FTransform& Transform) const
{
	if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Target))
	{
		Node->SetNodeTransform_Internal(Transform, false, true);
	}
	else if (Target)
	{
		// Teleporting moves physics bodies along without turning the jump into velocity.
		Target->SetActorTransform(Transform, false, nullptr, ETeleportType::TeleportPhysics);
	}
}

// The order matters: physics is stopped first, so that a simulating body doesn't override the
// placed pose, then the node is made movable, then the pose is written. Nothing here turns physics
// on again. Actors that aren't transform nodes go straight to the write.
void AVornicAprilTagPlacementActor::ApplyTransformToTarget(AActor* Target, const FTransform& Transform) const
{
	if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Target))
	{
		if (bDisablePhysicsOnPlacement)
		{
			static const FString Physics = TEXT("SimulatePhysics");
			AVornicTransformNode* Parent = Node->GetParentNode();
			// The parent is considered when the node has no physics attribute of its own, since
			// the node may belong to a physics group led by its parent.
			if (Node->NodeHasAttribute(Physics))
			{
				if (Node->IsNodeSimulatingPhysics())
				{
					Node->SetNodeSimulatePhysics(false);
				}
			}
			else if (Parent && Parent->NodeHasAttribute(Physics) && Parent->IsNodeSimulatingPhysics())
			{
				Parent->SetNodeSimulatePhysics(false);
			}
			// The node-level switches above needn't reach each body, so components still
			// simulating on the target or on attached actors are stopped one by one.
			for (AActor* Actor : TargetAndAttached(Node))
			{
				ForEachRegisteredPrimitive(Actor, [](UPrimitiveComponent* Primitive) {
					if (Primitive->IsSimulatingPhysics())
					{
						Primitive->SetSimulatePhysics(false);
					}
				});
			}
		}
		Node->SetNodeMobility(EComponentMobility::Movable);
	}
	WriteTargetTransform(Target, Transform);
}

void AVornicAprilTagPlacementActor::SetTargetVisible(bool bVisible) const
{
	AActor* Target = ResolvePlacementTarget();
	USceneComponent* Root = Target ? Target->GetRootComponent() : nullptr;
	if (!Root)
	{
		return;
	}
	// The flag spreads to attached components, so showing the target also shows a marker beneath
	// it. The marker therefore has to be hidden after this call, and it stays hidden whatever
	// bVisible is.
	Root->SetHiddenInGame(!bVisible, true);
	if (bHideMarkerNode)
	{
		if (AVornicTransformNode* Marker = GetDeclaredMarkerNode(); Marker && Marker->GetRootComponent())
		{
			Marker->GetRootComponent()->SetHiddenInGame(true, true);
		}
	}
}

// Behaviours do their timed work from their tick, so switching it off pauses them. The target's
// own components are handled, not those of attached actors.
void AVornicAprilTagPlacementActor::SuspendTargetBehaviours(AActor* Target)
{
	if (!Target)
	{
		return;
	}
	TArray<UVornicBehaviourComponent*> Behaviours;
	Target->GetComponents<UVornicBehaviourComponent>(Behaviours);
	for (UVornicBehaviourComponent* Behaviour : Behaviours)
	{
		// Behaviours that weren't ticking are not recorded, so RestoreTargetBehaviours won't start
		// one that was idle before.
		if (Behaviour && Behaviour->IsComponentTickEnabled() && !SuspendedBehaviours.Contains(TWeakObjectPtr<UVornicBehaviourComponent>(Behaviour)))
		{
			SuspendedBehaviours.Add(Behaviour);
			Behaviour->SetComponentTickEnabled(false);
		}
	}
}

// Gives ticking back to the behaviours paused by SuspendTargetBehaviours and to the actors paused
// by ReportUnsuppressableWriters. Those destroyed meanwhile are skipped through their weak
// pointers. Both lists end empty, so a second call does nothing.
void AVornicAprilTagPlacementActor::RestoreTargetBehaviours()
{
	for (const TWeakObjectPtr<AActor>& Actor : SuspendedActors)
	{
		if (Actor.IsValid())
		{
			Actor->SetActorTickEnabled(true);
		}
	}
	SuspendedActors.Empty();
	for (const TWeakObjectPtr<UVornicBehaviourComponent>& Behaviour : SuspendedBehaviours)
	{
		if (Behaviour.IsValid())
		{
			Behaviour->SetComponentTickEnabled(true);
		}
	}
	SuspendedBehaviours.Empty();
}

UVornicInteractionHandler* AVornicAprilTagPlacementActor::GetInteractionHandler() const
{
	const UWorld* World = GetWorld();
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	return Pawn ? Pawn->FindComponentByClass<UVornicInteractionHandler>() : nullptr;
}

// Prefers the whole scene's root, and falls back to the placement target when there is no root or
// when IsLocalPawnOnTarget holds for it. The result is null when that target isn't a transform
// node.
AVornicTransformNode* AVornicAprilTagPlacementActor::ResolveManualMoveActor() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	AVornicTransformNode* SceneRoot = Scenes ? Cast<AVornicTransformNode>(Scenes->GetTheScene()) : nullptr;
	if (SceneRoot && !IsLocalPawnOnTarget(SceneRoot))
	{
		return SceneRoot;
	}
	return Cast<AVornicTransformNode>(ResolvePlacementTarget());
}

// Runs to the end once; bManualMoveEnabled then blocks later calls. An early return leaves the
// flag false, so the caller can try again, for instance once the pawn has an interaction handler.
void AVornicAprilTagPlacementActor::EnableManualMove(AVornicTransformNode* Node)
{
	if (!Node || bManualMoveEnabled || !bAllowManualMoveAfterPlacement || !IsManualMoveAllowedByConsole())
	{
		return;
	}
	// Grabbing is enabled on the placement target, which may differ from Node when the scene root
	// is what moves.
	if (AVornicTransformNode* Target = Cast<AVornicTransformNode>(ResolvePlacementTarget()))
	{
		Target->IgnoreGrabbing(false);
	}
	UVornicInteractionHandler* Handler = GetInteractionHandler();
	if (!Handler)
	{
		return;
	}
	// A selection the user already holds on another node is left alone.
	if (Handler->GetSceneBuildingTarget() && Handler->GetSceneBuildingTarget() != Node)
	{
		return;
	}
	if (!Handler->IsSceneBuildingActive())
	{
		Handler->SetSceneBuildingActive(true);
	}
	bManualMoveEnabled = true;
	// BindClickToSelect doesn't look for existing bindings, so old ones are removed first;
	// otherwise one click would call the handler twice.
	UnbindClickToSelect();
	BindClickToSelect(Node);
	OnReadyForManualMove.Broadcast(TargetTagId, Node);
}

void AVornicAprilTagPlacementActor::BindClickToSelect(AVornicTransformNode* Node)
{
	TArray<AVornicTransformNode*> Stack;
	if (Node)
	{
		Stack.Add(Node);
	}
	// An explicit stack walks Node and its descendants. Each bound node is remembered, so
	// UnbindClickToSelect can undo the binding even if the hierarchy has changed since.
	while (Stack.Num() > 0)
	{
		AVornicTransformNode* Next = Stack.Pop(false);
		if (!IsValid(Next))
		{
			continue;
		}
		Next->OnNodeInteractionEnded.AddUObject(this, &AVornicAprilTagPlacementActor::HandleNodeClicked);
		ClickBoundNodes.Add(Next);
		Stack.Append(Next->GetChildrenNodes());
	}
}

void AVornicAprilTagPlacementActor::UnbindClickToSelect()
{
	for (const TWeakObjectPtr<AVornicTransformNode>& Node : ClickBoundNodes)
	{
		if (Node.IsValid())
		{
			Node->OnNodeInteractionEnded.RemoveAll(this);
		}
	}
	ClickBoundNodes.Empty();
}

void AVornicAprilTagPlacementActor::HandleNodeClicked(AVornicTransformNode* ClickedNode, const FInteractionPropagationParamaters& Params)
{
	(void)ClickedNode;
	(void)Params;
	// The clicked node is deliberately not used: a click on any bound part selects the whole actor
	// to move. That actor is resolved anew for each click, so a change in what
	// ResolveManualMoveActor prefers takes effect.
	AVornicTransformNode* Move = bManualMoveEnabled ? ResolveManualMoveActor() : nullptr;
	if (!Move)
	{
		return;
	}
	const UVornicInteractionHandler* Handler = GetInteractionHandler();
	// Selecting the current target again is skipped.
	if (Handler && Handler->GetSceneBuildingTarget() == Move)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	if (IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(Controller ? Controller->GetPawn() : nullptr))
	{
		FVornicSetTargetInfo Info;
		Info.bEnableSceneBuild = true;
		Info.bSwapTarget = false;
		Info.InteractionID = -1;
		Character->SetSceneBuildTarget(Move, Info);
	}
}

// Maps the node the local player is currently moving back to its placement actor. Null means no
// selection, or one that belongs to no placement.
AVornicAprilTagPlacementActor* AVornicAprilTagPlacementActor::FindForCurrentSceneTarget(const UObject* WorldContextObject)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	const UVornicInteractionHandler* Handler = Pawn ? Pawn->FindComponentByClass<UVornicInteractionHandler>() : nullptr;
	const AVornicTransformNode* Target = Handler ? Handler->GetSceneBuildingTarget() : nullptr;
	if (!Target)
	{
		return nullptr;
	}
	for (TActorIterator<AVornicAprilTagPlacementActor> It(World); It; ++It)
	{
		// Both nodes are compared because the selection can be the scene root or the placement
		// target itself. If several placements share the scene root, the first one iterated is
		// returned.
		if (It->ResolveManualMoveActor() == Target || It->ResolvePlacementTarget() == Target)
		{
			return *It;
		}
	}
	return nullptr;
}

// Diagnostics of the first placement ---------------------------------------------------------------

namespace
{
	bool NameHasAny(const FString& Name, std::initializer_list<const TCHAR*> Words)
	{
		for (const TCHAR* Word : Words)
		{
			if (Name.Contains(Word, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	}

	// Scene nodes that update themselves every frame and so would fight a placement.
	bool IsSelfUpdatingWriter(const AActor* Actor)
	{
		// The test goes by the class's own name, as a case-insensitive substring, and an actor
		// whose tick is off doesn't count.
		return Actor && Actor->IsActorTickEnabled() && NameHasAny(Actor->GetClass()->GetName(), {TEXT("BranchBillboardNode"), TEXT("BillboardNode"), TEXT("RopeNode")});
	}
}

// Besides reporting, this changes the target: if it updates itself, its tick is switched off and
// remembered for RestoreTargetBehaviours. Writers on attached actors and ticking anchor components
// are listed but keep running.
TArray<FString> AVornicAprilTagPlacementActor::ReportUnsuppressableWriters(AActor* Target)
{
	TArray<FString> Entries;
	if (!Target)
	{
		return Entries;
	}
	if (IsSelfUpdatingWriter(Target))
	{
		Target->SetActorTickEnabled(false);
		SuspendedActors.AddUnique(Target);
	}
	const TArray<AActor*> Actors = TargetAndAttached(Target);
	for (const AActor* Actor : Actors)
	{
		if (Actor != Target && IsSelfUpdatingWriter(Actor))
		{
			Entries.Add(FString::Printf(TEXT("%s '%s'"), *Actor->GetClass()->GetName(), *Actor->GetName()));
		}
	}
	for (const AActor* Actor : Actors)
	{
		TArray<UActorComponent*> Components;
		Actor->GetComponents<UActorComponent>(Components);
		for (const UActorComponent* Component : Components)
		{
			if (Component && Component->IsComponentTickEnabled() && Component->GetClass()->GetName().Contains(TEXT("AnchorComponent")))
			{
				Entries.Add(FString::Printf(TEXT("%s on '%s'"), *Component->GetClass()->GetName(), *Actor->GetName()));
			}
		}
	}
	return Entries;
}

// Physics is looked up at three levels: attribute, node state and component. One body can
// therefore appear in several lines. The lines are returned, not logged.
TArray<FString> AVornicAprilTagPlacementActor::LogPhysicsHierarchy(AActor* Target) const
{
	TArray<FString> Lines;
	for (const AActor* Actor : TargetAndAttached(Target))
	{
		if (const AVornicTransformNode* Node = Cast<const AVornicTransformNode>(Actor))
		{
			if (Node->NodeHasAttribute(TEXT("SimulatePhysics")))
			{
				Lines.Add(FString::Printf(TEXT("attribute SimulatePhysics on '%s'"), *Actor->GetName()));
			}
			if (Node->IsNodeSimulatingPhysics())
			{
				Lines.Add(FString::Printf(TEXT("node '%s' simulates physics"), *Actor->GetName()));
			}
		}
		ForEachRegisteredPrimitive(Actor, [&](UPrimitiveComponent* Primitive) {
			if (Primitive->IsSimulatingPhysics())
			{
				Lines.Add(FString::Printf(TEXT("simulating '%s' of '%s'"), *Primitive->GetName(), *Actor->GetName()));
			}
		});
	}
	return Lines;
}

TArray<FString> AVornicAprilTagPlacementActor::LogModelDimensions(AActor* Target) const
{
	TArray<FString> Lines;
	if (!Target)
	{
		return Lines;
	}
	const FTransform Root = WorldOf(Target);
	const FVector Scale = Root.GetScale3D();
	Lines.Add(FString::Printf(TEXT("scale %.4f %.4f %.4f"), Scale.X, Scale.Y, Scale.Z));
	for (const AActor* Actor : TargetAndAttached(Target))
	{
		ForEachRegisteredPrimitive(Actor, [&](UPrimitiveComponent* Primitive) {
			// Extents in the target root's frame.
			const FTransform Relative = Primitive->GetComponentTransform().GetRelativeTransform(Root);
			// Root scale is divided out, so a part 100 wide in the world under a root scale of 2
			// is listed as 50. Extents are half-sizes, hence the doubling below.
			const FVector Extent = Primitive->CalcBounds(Relative).GetBox().GetExtent();
			Lines.Add(FString::Printf(TEXT("'%s' of '%s': %.2f x %.2f x %.2f"), *Primitive->GetName(), *Actor->GetName(), 2.0 * Extent.X,
				2.0 * Extent.Y, 2.0 * Extent.Z));
		});
	}
	return Lines;
}

// True means the distance could be measured, not that it is small; judging it is left to the
// caller. Rotation isn't compared.
bool AVornicAprilTagPlacementActor::VerifyModelTagOnMarker(AActor* Target, double& OutDistanceCm) const
{
	OutDistanceCm = 0.0;
	FTransform ModelTag;
	FString Name;
	if (!Target || !FindModelTagTransform(Target, ModelTag, Name))
	{
		return false;
	}
	const FTransform Placed = ModelTag * WorldOf(Target);
	OutDistanceCm = FVector::Dist(Placed.GetLocation(), LockedPose.GetLocation());
	return true;
}

// Rebuilds DiagnosticReport from scratch and then logs it. Collecting the writers can switch off
// the target's tick, so this isn't a read-only call.
void AVornicAprilTagPlacementActor::WriteDiagnosticReport(AActor* Target)
{
	DiagnosticReport.Reset();
	for (const FString& Entry : ReportUnsuppressableWriters(Target))
	{
		DiagnosticReport.Add(TEXT("writer: ") + Entry);
	}
	for (const FString& Line : LogPhysicsHierarchy(Target))
	{
		DiagnosticReport.Add(TEXT("physics: ") + Line);
	}
	for (const FString& Line : LogModelDimensions(Target))
	{
		DiagnosticReport.Add(TEXT("dimensions: ") + Line);
	}
	double Distance = 0.0;
	if (VerifyModelTagOnMarker(Target, Distance))
	{
		DiagnosticReport.Add(FString::Printf(TEXT("modelled tag %.2f cm from the marker"), Distance));
	}
	for (const FString& Line : DiagnosticReport)
	{
		UE_LOG(LogTemp, Log, TEXT("AprilTag placement: %s"), *Line);
	}
}
