/*
 * Draws a line through a list of points as a chain of spline meshes with spheres at the points,
 * and keeps it alike on server and clients. The replicated CurvePoints and CurveRepProperties are
 * the source; the spline, SplineMeshes and CornerMeshes are derived from them, and BuildLine can
 * rebuild them whole. A point added at the end takes a shorter way, AddPoint on the calling
 * machine and AppendTail on a receiver, which only extend the parts. Segment i runs from point i
 * to point i + 1, so SplineMeshes must stay in point order.
 */
#include "SceneNodes/VornicCurveNode.h"

#include "Characters/VornicLocalPlayer.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "System/VornicViewerGameMode.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"
#include "UObject/UObjectGlobals.h"

// Chooses between extending and rebuilding once a batch of replicated points is in. Going from 3
// to 4 points with a spline that still holds 3, the last item is taken as the new tail; a batch
// that keeps the count, lowers it or adds several points rebuilds the line.
void FCurvePointArray::PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters)
{
	// Points that arrive before Owner is set are not lost: BeginPlay draws whatever CurvePoints
	// holds by then.
	if (!Owner)
	{
		return;
	}
	const int32 Count = Items.Num();
	// With only two points there is no earlier segment to set up again and the start sphere is
	// still missing, so that case goes to the rebuild.
	if (Owner->Spline && Count == Parameters.OldArraySize + 1 && Count > 2 && Owner->Spline->GetNumberOfSplinePoints() == Parameters.OldArraySize)
	{
		Owner->AppendTail();
		return;
	}
	Owner->BuildLine();
}

AVornicCurveNode::AVornicCurveNode()
{
	bReplicates = true;
	PrimaryActorTick.bCanEverTick = false;
	Spline = CreateDefaultSubobject<USplineComponent>(TEXT("Spline"));
	Spline->SetMobility(EComponentMobility::Movable);
	Spline->SetupAttachment(GetBaseComponent());
	Spline->SetRelativeTransform(FTransform::Identity);
	// The static runs the load once, and later nodes reuse the pointer. If the mesh is not found,
	// LineMesh is null and BuildLine fills the spline but draws no parts.
	static UStaticMesh* const Beam = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh"), nullptr, LOAD_NoWarn);
	LineMesh = Beam;
}

void AVornicCurveNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicCurveNode, CurveRepProperties);
	DOREPLIFETIME(AVornicCurveNode, CurvePoints);
}

void AVornicCurveNode::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	CurvePoints.Owner = this;
}

void AVornicCurveNode::BeginPlay()
{
	Super::BeginPlay();
	CurvePoints.Owner = this;
	BuildLine();
	// A game mode exists only on the machine with authority, so the join event is bound there and
	// clients are reached through the multicast.
	AVornicViewerGameMode* GameMode = HasAuthority() && GetWorld() ? GetWorld()->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	if (GameMode)
	{
		GameMode->OnUserJoinedScene.AddUObject(this, &AVornicCurveNode::OnLateJoinedHandler);
	}
}

void AVornicCurveNode::OnLateJoinedHandler(AVornicController* /*Controller*/)
{
	// This goes out again for each join; FinalizeLoad returns at once on a machine whose load is
	// already finalized.
	Multicast_FinalizeLoad();
}

void AVornicCurveNode::Multicast_FinalizeLoad_Implementation()
{
	FinalizeLoad();
}

void AVornicCurveNode::FinalizeLoad()
{
	if (IsLoadFinalized())
	{
		return;
	}
	Super::FinalizeLoad();
	// A script-made line has no document record: it gets a transform record of its own.
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	Record->SetEntityGuid(FVornicGUID::Generate(0));
	const USceneComponent* Root = GetRootComponent();
	Record->SetTransformWithoutUpdate(Root ? Root->GetComponentTransform() : FTransform::Identity);
	SetVornicTransform(Record);
	// A client that joins after the line's material was edited asks for its current state.
	if (AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld())))
	{
		if (UVornicGlobalRpcCaller* Caller = Controller->GetGlobalRpcCaller())
		{
			Caller->Server_UpdateMaterialForLateUser(GetMaterial(), Controller);
		}
	}
	// SetVisibility and UpdateHighlightState below walk the parts that exist at that moment, so
	// the parts are rebuilt first.
	BuildLine();
	SetVisibility(RepProperties.bRepVisiblity, true);
	ApplyReplicated3DObjectProperties();
	UpdateHighlightState();
}

AVornicTransformNode* AVornicCurveNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicCurveNode>() : nullptr;
}

// For a type that is neither Curved nor Linear both tests are false: the spline points become
// linear, yet ConfigureSegmentMesh still takes the branch that limits the spline's own tangents.
bool AVornicCurveNode::IsCurved() const
{
	return CurveRepProperties.LineType.Equals(TEXT("Curved"), ESearchCase::IgnoreCase);
}

bool AVornicCurveNode::IsLinear() const
{
	return CurveRepProperties.LineType.Equals(TEXT("Linear"), ESearchCase::IgnoreCase);
}

// Undoes location, rotation and scale of the spline in that order, so stored points follow the
// node when it moves. With the spline at (100, 0, 0), unrotated and scaled by 2, a converted point
// (300, 0, 50) becomes (100, 0, 25).
FVector AVornicCurveNode::ToSplineSpace(const FVector& DocumentPoint) const
{
	const FVector World = ToUnrealUnits(DocumentPoint);
	const FTransform T = Spline->GetComponentTransform();
	const FVector Local = T.GetRotation().UnrotateVector(World - T.GetLocation());
	const FVector S = T.GetScale3D();
	// A vanishing scale gives 0 on that axis.
	return FVector(FMath::Abs(S.X) <= 1e-8 ? 0.0 : Local.X / S.X, FMath::Abs(S.Y) <= 1e-8 ? 0.0 : Local.Y / S.Y, FMath::Abs(S.Z) <= 1e-8 ? 0.0 : Local.Z / S.Z);
}

// Returns the new point's id, or INDEX_NONE without a spline. A third point gives N = 3: segment 1
// is added, a sphere goes on point 2 and segment 0 is set up again.
int32 AVornicCurveNode::AddPoint(const FVector& NewPoint)
{
	if (!Spline)
	{
		return INDEX_NONE;
	}
	FCurvePoint& Point = CurvePoints.Items.AddDefaulted_GetRef();
	Point.Location = ToSplineSpace(NewPoint);
	// Ids come from a counter rather than the array index, so they keep naming the same point
	// after RemovePoint has shifted the array.
	Point.PointId = NextPointId++;
	// A fast array sends the items marked dirty; without this call the point would not reach the
	// clients.
	CurvePoints.MarkItemDirty(Point);
	const int32 Id = Point.PointId;
	Spline->AddSplinePoint(Point.Location, ESplineCoordinateSpace::Local, false);
	const int32 N = Spline->GetNumberOfSplinePoints();
	Spline->SetSplinePointType(N - 1, IsCurved() ? ESplinePointType::Curve : ESplinePointType::Linear, false);
	Spline->UpdateSpline();
	if (N > 1)
	{
		// Only the first segment brings a sphere for its start; a later one starts where the
		// previous end sphere already sits.
		AddSplineSegment(N - 2, N == 2);
		SpawnCornerMesh(N - 1);
		// The spline's tangent at the previous end changed.
		if (N > 2)
		{
			ConfigureSegmentMesh(N - 3);
		}
	}
	return Id;
}

void AVornicCurveNode::UpdatePoint(int32 PointId, const FVector& NewLocation)
{
	const int32 Index = CurvePoints.Items.IndexOfByPredicate([PointId](const FCurvePoint& P) { return P.PointId == PointId; });
	if (Index == INDEX_NONE || !Spline)
	{
		return;
	}
	CurvePoints.Items[Index].Location = ToSplineSpace(NewLocation);
	CurvePoints.MarkItemDirty(CurvePoints.Items[Index]);
	// A moved point changes both segments that meet in it and, on a curve, the tangents at its
	// neighbours, so the whole line is rebuilt.
	BuildLine();
}

void AVornicCurveNode::RemovePoint(int32 PointId)
{
	const int32 Index = CurvePoints.Items.IndexOfByPredicate([PointId](const FCurvePoint& P) { return P.PointId == PointId; });
	if (Index == INDEX_NONE || !Spline)
	{
		return;
	}
	CurvePoints.Items.RemoveAt(Index);
	// The removed item can no longer be marked itself, so the array is marked as a whole to send
	// the deletion.
	CurvePoints.MarkArrayDirty();
	BuildLine();
}

// Thickness goes into the scales of segments and spheres while they are made, so a new value needs
// new parts.
void AVornicCurveNode::SetCurveThickness(float NewThickness)
{
	CurveRepProperties.LineThickness = NewThickness;
	BuildLine();
}

void AVornicCurveNode::SetCurveType(const FString& Type)
{
	CurveRepProperties.LineType = Type;
	if (Spline)
	{
		BuildLine();
	}
}

void AVornicCurveNode::OnRep_CurveData()
{
	BuildLine();
}

// Receiver's counterpart of AddPoint: the point is already in CurvePoints and the spline must be
// exactly one behind. With Count = 4 it adds segment 2, puts a sphere on point 3 and sets up
// segment 1 again, whose end tangent can depend on the new point.
void AVornicCurveNode::AppendTail()
{
	const int32 Count = CurvePoints.Items.Num();
	if (!Spline || !LineMesh || Count < 3)
	{
		return;
	}
	Spline->AddSplinePoint(CurvePoints.Items.Last().Location, ESplineCoordinateSpace::Local, false);
	Spline->SetSplinePointType(Spline->GetNumberOfSplinePoints() - 1, IsCurved() ? ESplinePointType::Curve : ESplinePointType::Linear, false);
	Spline->UpdateSpline();
	AddSplineSegment(Count - 2, false);
	SpawnCornerMesh(Count - 1);
	ConfigureSegmentMesh(Count - 3);
}

void AVornicCurveNode::BuildLine()
{
	if (!Spline)
	{
		return;
	}
	Spline->ClearSplinePoints(true);
	for (USplineMeshComponent* Segment : SplineMeshes)
	{
		if (IsValid(Segment))
		{
			Segment->DestroyComponent(false);
		}
	}
	for (UStaticMeshComponent* Corner : CornerMeshes)
	{
		if (IsValid(Corner))
		{
			Corner->DestroyComponent(false);
		}
	}
	// Emptied only after the loops above: dropping the pointers first would leave the old
	// components attached and drawn.
	SplineMeshes.Reset();
	CornerMeshes.Reset();
	// The spline keeps every point, even when there is no segment to draw yet: the next AddPoint
	// extends it from there, so this machine draws the same line as a peer that rebuilds it whole.
	for (int32 i = 0; i < CurvePoints.Items.Num(); ++i)
	{
		Spline->AddSplinePoint(CurvePoints.Items[i].Location, ESplineCoordinateSpace::Local, false);
		Spline->SetSplinePointType(i, IsCurved() ? ESplinePointType::Curve : ESplinePointType::Linear, false);
	}
	// The points were added with the update flag off; this one call computes the tangents that the
	// segments below read.
	Spline->UpdateSpline();
	if (CurvePoints.Items.Num() < 2 || !LineMesh)
	{
		return;
	}
	for (int32 i = 0; i + 1 < CurvePoints.Items.Num(); ++i)
	{
		// Each segment brings the sphere at its start. Four points give three segments with
		// spheres on points 0, 1 and 2, and the call after the loop adds the one on point 3.
		AddSplineSegment(i, true);
	}
	SpawnCornerMesh(Spline->GetNumberOfSplinePoints() - 1);
	// The new parts do not carry the highlight's custom depth settings yet.
	UpdateHighlightState();
}

// Null when the material actor or its basic material is gone. AddSplineSegment passes that null on
// to the segment, while SpawnCornerMesh then sets nothing.
UVornicBasicMaterial* AVornicCurveNode::LineMaterial() const
{
	const AVornicMaterial* Actor = Material;
	return IsValid(Actor) && IsValid(Actor->BasicMaterial) ? Actor->BasicMaterial : nullptr;
}

// Must run after SetMaterial, because IsGlow is written to the materials the part has at that
// moment.
void AVornicCurveNode::ApplyLook(UPrimitiveComponent* Part) const
{
	if (UMeshComponent* Mesh = Cast<UMeshComponent>(Part))
	{
		Mesh->SetScalarParameterValueOnMaterials(TEXT("IsGlow"), float(GetNodeHighlight()));
	}
	Part->SetVisibility(RepProperties.bRepVisiblity, false);
}

template <typename T>
T* AVornicCurveNode::NewLinePart()
{
	// A movable part on the spline that never collides.
	T* Part = NewObject<T>(this);
	Part->SetMobility(EComponentMobility::Movable);
	// SetupAttachment is meant for components that are not registered yet, so it has to stay ahead
	// of RegisterComponent.
	Part->SetupAttachment(Spline);
	Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	AddInstanceComponent(Part);
	Part->RegisterComponent();
	return Part;
}

// Index must equal the number of segments already present, since ConfigureSegmentMesh finds the
// new part in SplineMeshes by that same index.
void AVornicCurveNode::AddSplineSegment(int32 Index, bool bWithStartSphere)
{
	if (!Spline || !LineMesh)
	{
		return;
	}
	USplineMeshComponent* Segment = NewLinePart<USplineMeshComponent>();
	Segment->SetStaticMesh(LineMesh);
	Segment->SetForwardAxis(ESplineMeshAxis::X, false);
	if (bWithStartSphere)
	{
		SpawnCornerMesh(Index);
	}
	const float T = CurveRepProperties.LineThickness;
	// The false holds back the mesh update; SetStartAndEnd in ConfigureSegmentMesh passes true and
	// applies everything at once.
	Segment->SetStartScale(FVector2D(T, T), false);
	Segment->SetEndScale(FVector2D(T, T), false);
	SplineMeshes.Add(Segment);
	ConfigureSegmentMesh(Index);
	// A line whose material actor is gone draws with none, not with a material it had before.
	SegmentsMaterial = LineMaterial();
	Segment->SetMaterial(0, SegmentsMaterial);
	ApplyLook(Segment);
}

void AVornicCurveNode::ConfigureSegmentMesh(int32 Index)
{
	if (!Spline || !SplineMeshes.IsValidIndex(Index) || Index + 1 >= Spline->GetNumberOfSplinePoints())
	{
		return;
	}
	FVector P0, T0, P1, T1;
	Spline->GetLocationAndTangentAtSplinePoint(Index, P0, T0, ESplineCoordinateSpace::Local);
	Spline->GetLocationAndTangentAtSplinePoint(Index + 1, P1, T1, ESplineCoordinateSpace::Local);
	const FVector D = P1 - P0;
	const float L = float(D.Size());
	if (IsLinear())
	{
		// With both tangents equal to the chord the segment is a straight, evenly spaced line.
		T0 = D;
		T1 = D;
	}
	else if (L < 0.0001f)
	{
		T0 = FVector::ZeroVector;
		T1 = FVector::ZeroVector;
	}
	else
	{
		// A tangent longer than the chord could make the mesh overshoot or fold, so it is cut to
		// the chord's length with its direction kept: for a chord of 100, (0, 250, 0) becomes (0,
		// 100, 0), while a length of 60 stays.
		T0 = T0.Size() > L ? T0.GetSafeNormal() * L : T0;
		T1 = T1.Size() > L ? T1.GetSafeNormal() * L : T1;
	}
	const double Dz = L > 0.0001f ? D.Z / L : 0.0;
	USplineMeshComponent* Segment = SplineMeshes[Index];
	// An up direction parallel to the segment would leave its roll undefined. For D = (0, 0, 50)
	// Dz is 1 and X serves as up; for D = (30, 0, 40) Dz is 0.8 and Z is kept.
	Segment->SetSplineUpDir(FMath::Abs(Dz) <= double(0.99f) ? FVector(0, 0, 1) : FVector(1, 0, 0), false);
	Segment->SetStartAndEnd(P0, T0, P1, T1, true);
}

void AVornicCurveNode::SpawnCornerMesh(int32 PointIndex)
{
	if (!Spline)
	{
		return;
	}
	if (!CornerMesh)
	{
		// Loaded on first need and then kept in CornerMesh; while the load fails, the line is
		// drawn without spheres.
		CornerMesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Sphere.Sphere"), nullptr, LOAD_NoWarn);
		if (!CornerMesh)
		{
			return;
		}
	}
	UStaticMeshComponent* Corner = NewLinePart<UStaticMeshComponent>();
	Corner->SetRelativeLocation(Spline->GetLocationAtSplinePoint(PointIndex, ESplineCoordinateSpace::Local));
	// The engine's sphere is 100 units across, so the division makes the thickness its diameter: 5
	// gives a scale of 0.05, or 0.0475 on a curve.
	Corner->SetRelativeScale3D(FVector((IsCurved() ? 0.95 : 1.0) * CurveRepProperties.LineThickness / 100.0));
	Corner->SetStaticMesh(CornerMesh);
	if (UVornicBasicMaterial* Basic = LineMaterial())
	{
		Corner->SetMaterial(0, Basic);
	}
	ApplyLook(Corner);
	CornerMeshes.Add(Corner);
}

// The slot is ignored and every part gets the material. Parts made later take theirs from
// LineMaterial, which reads the material actor and not this argument.
void AVornicCurveNode::SetBasicMaterial(int32 /*Slot*/, UVornicBasicMaterial* NewBasic)
{
	if (!IsValid(NewBasic))
	{
		return;
	}
	if (AVornicMaterial* Parent = NewBasic->GetAttachedParent())
	{
		SetMaterial(Parent);
	}
	SegmentsMaterial = NewBasic;
	for (USplineMeshComponent* Segment : SplineMeshes)
	{
		Segment->SetMaterial(0, NewBasic);
	}
	for (UStaticMeshComponent* Corner : CornerMeshes)
	{
		Corner->SetMaterial(0, NewBasic);
	}
	if (GetNodeHighlight() != 0 && !bUpdatingHighlight)
	{
		// While the flag is up, a SetBasicMaterial reached from inside UpdateHighlightState swaps
		// the material without starting another round.
		TGuardValue<bool> Guard(bUpdatingHighlight, true);
		UpdateHighlightState();
	}
}

AVornicMaterial* AVornicCurveNode::GetMaterial_Internal(int32 /*Slot*/, bool /*bOwnOnly*/)
{
	return IsValid(Material) ? Material : nullptr;
}

void AVornicCurveNode::UpdateHighlightState()
{
	Super::UpdateHighlightState();
	const int32 Kind = GetNodeHighlight();
	auto Apply = [Kind](UPrimitiveComponent* Part)
	{
		if (!IsValid(Part))
		{
			return;
		}
		if (UMeshComponent* Mesh = Cast<UMeshComponent>(Part))
		{
			Mesh->SetScalarParameterValueOnMaterials(TEXT("IsGlow"), 0.f);
		}
		// The kind doubles as the stencil value, and kind 0 takes the part out of the custom depth
		// pass.
		Part->SetRenderCustomDepth(Kind != 0);
		Part->SetCustomDepthStencilValue(Kind);
		if (Kind >= 1 && Kind <= 90)
		{
			FVornicHighlightOutline::NoteHighlighted(Part);
		}
	};
	for (USplineMeshComponent* Segment : SplineMeshes)
	{
		Apply(Segment);
	}
	for (UStaticMeshComponent* Corner : CornerMeshes)
	{
		Apply(Corner);
	}
}

// World bounds of the segments. Without any segment the box comes back with IsValid at 0, which a
// caller has to test before using its corners.
FBox AVornicCurveNode::GetOverallBoundingBox()
{
	FBox Box(ForceInit);
	for (const USplineMeshComponent* Segment : SplineMeshes)
	{
		if (IsValid(Segment))
		{
			Box += Segment->Bounds.GetBox();
		}
	}
	return Box;
}

void AVornicCurveNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	// Read after the base call: the parts follow the replicated flag as it then stands, not the
	// argument, just as ApplyLook does for new parts.
	const bool bShown = RepProperties.bRepVisiblity;
	for (USplineMeshComponent* Segment : SplineMeshes)
	{
		Segment->SetVisibility(bShown, false);
	}
	for (UStaticMeshComponent* Corner : CornerMeshes)
	{
		Corner->SetVisibility(bShown, false);
	}
}

// The parts follow the argument here, so parts made by a later rebuild go back to the replicated
// flag through ApplyLook.
void AVornicCurveNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	for (USplineMeshComponent* Segment : SplineMeshes)
	{
		Segment->SetVisibility(bVisible, false);
	}
	for (UStaticMeshComponent* Corner : CornerMeshes)
	{
		Corner->SetVisibility(bVisible, false);
	}
}
