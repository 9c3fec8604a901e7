/*
 * Turns the motion of an animated node into a visible rail and maps places on that rail back to
 * frames. SamplePoints walks the play range and yields one point per frame, Show puts those points
 * into a spline and lays mesh pieces along it, and Clear removes both. For the way back,
 * AlphaNearest turns a location into a share of the rail's length and FrameAt turns that share
 * into a frame. Show only appends, so an existing rail has to go through Clear before it is shown
 * anew. The functions keep no rail state of their own: spline, pieces and delegate handles belong
 * to the caller.
 */
#include "Actions/VornicSequenceRail.h"

#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "Misc/LimitSetting.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSequenceRail, Log, All);

namespace VornicSequenceRail
{
	namespace
	{
		FVector PointAtFrame(const AVornicAnimationSequence& Sequence, const UVornicData* Data, const TArray<FVornicGUID>& Chain, const FMatrix& Base,
			const FVector& Local, int32 Frame)
		{
			// Row vectors: the node's own matrix first, then each ancestor's, then the base.
			FMatrix Through = FMatrix::Identity;
			for (const FVornicGUID& Key : Chain)
			{
				FMatrix Element;
				// An animated matrix wins over the stored transform. A key with neither is skipped
				// and counts as identity, so one unresolved ancestor does not stop the rest of the
				// chain.
				if (Sequence.GetMatrixValueForTransformAtFrame(Key, Frame, Element))
				{
					Through = Through * Element;
					continue;
				}
				if (const TSharedPtr<FVornicTransform> Record = Data ? Data->GetVornicObjectEntity<FVornicTransform>(Key) : nullptr)
				{
					Through = Through * Record->ToMatrix();
				}
			}
			return FVector((Through * Base).TransformPosition(Local));
		}
	}

	void SetUpAction(UObject& Action, USplineComponent*& OutSpline, UStaticMesh*& OutBeam, UMaterial*& OutMaterial)
	{
		// Default subobjects can only be created while an object is being constructed, so this
		// must be called from the constructor of Action.
		OutSpline = Action.CreateDefaultSubobject<USplineComponent>(TEXT("Spline"));
		OutSpline->SetMobility(EComponentMobility::Movable);
		// A new spline component comes with default points of its own, which would otherwise
		// become the start of the rail.
		OutSpline->ClearSplinePoints(true);
		OutBeam = LoadObject<UStaticMesh>(nullptr, BeamMeshPath, nullptr, LOAD_NoWarn);
		OutMaterial = LoadObject<UMaterial>(nullptr, BeamMaterialPath, nullptr, LOAD_NoWarn);
		LoadObject<UStaticMesh>(nullptr, SphereMeshPath, nullptr, LOAD_NoWarn);
		LoadObject<UMaterial>(nullptr, ArcMaterialPath, nullptr, LOAD_NoWarn);
	}

	// A missing node or one without a root gives identity, so callers can multiply by the result
	// without a test of their own.
	FTransform WorldTransformOf(const AVornicTransformNode* Node)
	{
		const USceneComponent* Root = IsValid(Node) ? Node->GetRootComponent() : nullptr;
		return Root ? Root->GetComponentTransform() : FTransform::Identity;
	}

	FMatrix WorldMatrixOf(const AVornicTransformNode* Node)
	{
		return WorldTransformOf(Node).ToMatrixWithScale();
	}

	TArray<FVector> SamplePoints(const AVornicAnimationSequence& Sequence, const UVornicData* Data, const TArray<FVornicGUID>& Chain,
		const FMatrix& Base, const FVector& Local)
	{
		TArray<FVector> Points;
		const float StartFrame = Sequence.GetPlayRangeStartFrame();
		const float End = Sequence.GetPlayRangeEndFrame();
		// An endless range could never be walked to its end, and NaN has no order. Both give an
		// empty list, for which Show draws nothing.
		if (!FMath::IsFinite(StartFrame) || !FMath::IsFinite(End))
		{
			return Points;
		}
		// The clamp keeps the value inside the range of int32, so the cast is defined. The cast
		// drops the fraction: a start of 2.7 begins at frame 2.
		const int32 First = static_cast<int32>(FMath::Clamp(StartFrame, -2.0e9f, 2.0e9f));
		static const TLimitSetting<int32> MaxRailPoints(TEXT("VornicSceneLogic"), TEXT("MaxSequenceRailPoints"), MaxPoints, 2);
		const int32 PointLimit = MaxRailPoints.Get();
		// The counter is 64 bits wide so that it cannot overflow near the top of the int32 range.
		// The end is inclusive: a range of 0 to 2.5 samples frames 0, 1 and 2.
		for (int64 Frame = First; static_cast<float>(Frame) <= End; ++Frame)
		{
			if (Points.Num() >= PointLimit)
			{
				UE_LOG(LogVornicSequenceRail, Warning, TEXT("The rail of sequence %s is cut at %d points."), *Sequence.GetSequenceName(), PointLimit);
				break;
			}
			Points.Add(PointAtFrame(Sequence, Data, Chain, Base, Local, static_cast<int32>(Frame)));
		}
		if (Points.IsEmpty())
		{
			// A range that ends before it starts, such as 10 to 5, still yields one point, taken
			// at the first frame.
			Points.Add(PointAtFrame(Sequence, Data, Chain, Base, Local, First));
		}
		return Points;
	}

	void Show(USplineComponent& Spline, TArray<USplineMeshComponent*>& Pieces, const TArray<FVector>& Points, float Thickness, UStaticMesh* Beam,
		UMaterialInterface* Material, UObject* Outer)
	{
		if (Points.IsEmpty())
		{
			return;
		}
		if (Points.Num() == 1)
		{
			// A lone point is entered twice, giving a spline of two points and no length.
			// AlphaNearest then divides zero by zero and answers with its IfNaN value.
			Spline.AddSplinePoint(Points[0], ESplineCoordinateSpace::Local, true);
			Spline.AddSplinePoint(Points[0], ESplineCoordinateSpace::Local, true);
			return;
		}
		for (const FVector& Point : Points)
		{
			Spline.AddSplinePoint(Point, ESplineCoordinateSpace::Local, true);
		}
		Spline.SetSplinePointType(Spline.GetNumberOfSplinePoints() - 1, ESplinePointType::CurveClamped, true);
		Spline.SetSplinePointType(0, ESplinePointType::CurveClamped, true);
		// Written as a negated comparison so that a NaN thickness is turned away too. The spline
		// itself is already complete here; only the visible pieces are left out.
		if (!(Thickness > 0.0f) || !IsValid(Outer))
		{
			return;
		}
		// The segment into the last point gets no piece.
		for (int32 Index = 0; Index < Spline.GetNumberOfSplinePoints() - 2; ++Index)
		{
			USplineMeshComponent* Piece = NewObject<USplineMeshComponent>(Outer);
			Piece->CreationMethod = EComponentCreationMethod::UserConstructionScript;
			Pieces.Add(Piece);
			Piece->SetMaterial(0, Material);
			Piece->SetStartAndEnd(Spline.GetLocationAtSplinePoint(Index, ESplineCoordinateSpace::Local),
				Spline.GetTangentAtSplinePoint(Index, ESplineCoordinateSpace::Local),
				Spline.GetLocationAtSplinePoint(Index + 1, ESplineCoordinateSpace::Local),
				Spline.GetTangentAtSplinePoint(Index + 1, ESplineCoordinateSpace::Local), true);
			Piece->SetStartScale(FVector2D(Thickness, Thickness), true);
			Piece->SetEndScale(FVector2D(Thickness, Thickness), true);
			Piece->SetStaticMesh(Beam);
			Piece->SetMobility(EComponentMobility::Movable);
			// Registration comes last, when mesh, material, scale and mobility are set, so the
			// piece enters the scene complete.
			Piece->RegisterComponent();
		}
	}

	void Clear(USplineComponent* Spline, TArray<USplineMeshComponent*>& Pieces)
	{
		for (USplineMeshComponent* Piece : Pieces)
		{
			// Destroyed rather than only unregistered: nothing else would ever free a piece.
			if (IsValid(Piece))
			{
				Piece->DestroyComponent();
			}
		}
		Pieces.Reset();
		if (IsValid(Spline))
		{
			Spline->ClearSplinePoints(true);
		}
	}

	double AlphaNearest(const USplineComponent& Spline, const FVector& Location, double IfNaN)
	{
		const double Key = Spline.FindInputKeyClosestToWorldLocation(Location);
		// The input key counts points, with the fraction telling how far along the segment it
		// lies. With key 2.25 and distances of 100 and 140 at points 2 and 3, the mix is 110; on a
		// rail of length 200 the result is 0.55.
		const int32 Whole = static_cast<int32>(Key);
		const double D0 = Spline.GetDistanceAlongSplineAtSplinePoint(Whole);
		const double D1 = Spline.GetDistanceAlongSplineAtSplinePoint(static_cast<int32>(Key + 1.0));
		const double A = Key - Whole;
		const double Length = Spline.GetSplineLength();
		const double Alpha = ((1.0 - A) * D0 + A * D1) / Length;
		return FMath::IsNaN(Alpha) ? IfNaN : Alpha;
	}

	float FrameAt(const AVornicAnimationSequence& Sequence, double Alpha)
	{
		const double Start = Sequence.GetPlayRangeStartFrame();
		// With a range of 10 to 30, an alpha of 0.55 gives frame 21. Alpha is not clamped, so
		// values outside 0 to 1 give frames outside the range.
		return static_cast<float>(Start + Alpha * (Sequence.GetPlayRangeEndFrame() - Start));
	}

	bool Moved(const FTransform& A, const FTransform& B)
	{
		return !A.GetTranslation().Equals(B.GetTranslation(), MoveTolerance) || !A.GetScale3D().Equals(B.GetScale3D(), MoveTolerance) ||
			!A.GetRotation().Equals(B.GetRotation(), MoveTolerance);
	}

	// One handler serves both ends of the range. The weak binding stops calling it once Owner is
	// gone. Keep the two handles for UnbindPlayRange: binding again over them would lose the only
	// means of removing the earlier handlers.
	void BindPlayRange(AVornicAnimationSequence* Sequence, UObject* Owner, TFunction<void(double)> Handler, FDelegateHandle& Start,
		FDelegateHandle& End)
	{
		if (!IsValid(Sequence))
		{
			return;
		}
		Start = Sequence->OnPlayRangeStartChanged.AddWeakLambda(Owner, [Handler](double Frame) { Handler(Frame); });
		End = Sequence->OnPlayRangeEndChanged.AddWeakLambda(Owner, [Handler](double Frame) { Handler(Frame); });
	}

	void UnbindPlayRange(AVornicAnimationSequence* Sequence, FDelegateHandle& Start, FDelegateHandle& End)
	{
		if (IsValid(Sequence))
		{
			Sequence->OnPlayRangeStartChanged.Remove(Start);
			Sequence->OnPlayRangeEndChanged.Remove(End);
		}
		// The handles are reset even if the sequence no longer exists, so a repeated call does no
		// harm.
		Start.Reset();
		End.Reset();
	}
}
