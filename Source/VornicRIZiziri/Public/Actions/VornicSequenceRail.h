// The rail of a sequence-driven action: the path a point of a node takes over its animation
// sequence's play range, sampled once per whole frame, shown as a spline with beam pieces, and the
// frame whose rail point lies nearest to a world location. Shared by the grab-sequence and the
// attach-sequence actions.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Delegates/Delegate.h"

class AVornicAnimationSequence;
class AVornicTransformNode;
class UMaterial;
class UMaterialInterface;
class UObject;
class USplineComponent;
class USplineMeshComponent;
class UStaticMesh;
class UVornicData;

namespace VornicSequenceRail
{
	// The most points a rail samples; longer play ranges are cut there.
	constexpr int32 MaxPoints = 10000;
	// How far a base may move before its rail is drawn again.
	constexpr double MoveTolerance = 0.01;

	const TCHAR* const BeamMeshPath = TEXT("StaticMesh'/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh'");
	const TCHAR* const BeamMaterialPath = TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_BeamMat.M_BeamMat'");
	const TCHAR* const SphereMeshPath = TEXT("StaticMesh'/Engine/BasicShapes/Sphere.Sphere'");
	const TCHAR* const ArcMaterialPath = TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_SplineArcMat.M_SplineArcMat'");

	// For an action's constructor: its "Spline" subobject (movable, no points) and the beam mesh and
	// material, with the rail's other assets looked up as the content expects.
	void SetUpAction(UObject& Action, USplineComponent*& OutSpline, UStaticMesh*& OutBeam, UMaterial*& OutMaterial);

	// A node's world matrix: its root component's transform with scale, identity without one.
	FMatrix WorldMatrixOf(const AVornicTransformNode* Node);
	FTransform WorldTransformOf(const AVornicTransformNode* Node);

	// One world point per whole frame, from the truncated play range start while the frame is not
	// above the end (at most MaxPoints): Local carried through the chain (first the node's own
	// transform, last the highest ancestor's; each element is the sequence's matrix at the frame,
	// else its document transform, else left out) and then through Base. With no frame in the
	// range, the single point at the truncated start.
	TArray<FVector> SamplePoints(const AVornicAnimationSequence& Sequence, const UVornicData* Data, const TArray<FVornicGUID>& Chain,
		const FMatrix& Base, const FVector& Local);

	// Puts the points on the spline (a single point twice) with clamped ends and, for a thickness
	// above 0, one beam piece per segment but the one into the last point (N - 2 for N points),
	// registered under Outer.
	void Show(USplineComponent& Spline, TArray<USplineMeshComponent*>& Pieces, const TArray<FVector>& Points, float Thickness, UStaticMesh* Beam,
		UMaterialInterface* Material, UObject* Outer);
	// Unregisters the beam pieces, forgets them and clears the spline.
	void Clear(USplineComponent* Spline, TArray<USplineMeshComponent*>& Pieces);

	// The fraction of the spline's length at its point nearest to Location; IfNaN when the length
	// gives none (a rail of one point).
	double AlphaNearest(const USplineComponent& Spline, const FVector& Location, double IfNaN);
	// Start + Alpha * (End - Start) of the sequence's play range.
	float FrameAt(const AVornicAnimationSequence& Sequence, double Alpha);

	// Whether two world transforms differ by more than the tolerance (translation and scale per
	// component, rotation as a quaternion up to sign).
	bool Moved(const FTransform& A, const FTransform& B);

	// Binds Handler, for as long as Owner lives, to both play-range events of the sequence / removes
	// those bindings and zeroes the handles.
	void BindPlayRange(AVornicAnimationSequence* Sequence, UObject* Owner, TFunction<void(double)> Handler, FDelegateHandle& Start,
		FDelegateHandle& End);
	void UnbindPlayRange(AVornicAnimationSequence* Sequence, FDelegateHandle& Start, FDelegateHandle& End);
}
