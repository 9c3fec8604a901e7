/*
 * Covers groups of nearby visible primitives with flat plane quads, one instance per group, drawn
 * with a dynamic copy of the canvas material. Update drives everything: the first call with
 * primitives creates the material instance, and each call then refreshes two changing parameters,
 * groups the primitives' bounds into clusters and turns the clusters into instance transforms.
 * Without a canvas material the instances are still maintained but stay hidden. The actor does not
 * tick, so the quads follow moving primitives only as often as Update is called.
 */
#include "SceneNodes/VornicHighlightCanvas.h"

#include "Components/PrimitiveComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const CanvasMaterialPath = TEXT("Material'/Game/Material/Highlight/M_HighlightCanvas.M_HighlightCanvas'");
	const TCHAR* const PlaneMeshPath = TEXT("StaticMesh'/Engine/BasicShapes/Plane.Plane'");

	const TCHAR* const ScalarNames[] = {TEXT("OutlinePower"), TEXT("HaloCore"), TEXT("HaloRadius"), TEXT("HaloGain"),
		TEXT("HaloPower"), TEXT("CoreStrength"), TEXT("PulsePeriod"), TEXT("PulseMin"), TEXT("GlowRadius"), TEXT("GlowGain"),
		TEXT("GlowCoreStrength"), TEXT("GlowPulsePeriod"), TEXT("GlowPulseMin")};
	const TCHAR* const VectorNames[] = {TEXT("OutlineColor1"), TEXT("OutlineColor2"), TEXT("OutlineColor4"), TEXT("OutlineColor5"),
		TEXT("OutlineColor6"), TEXT("OutlineColor7"), TEXT("OutlineColor8"), TEXT("OutlineColor9"), TEXT("GlowOutlineColor"),
		TEXT("AnswerSelectedColor"), TEXT("AnswerMissedColor"), TEXT("AnswerCorrectColor"), TEXT("AnswerWrongColor")};

	// Touching boxes overlap.
	bool Overlaps(const FBox& A, const FBox& B)
	{
		return A.Min.X <= B.Max.X && A.Max.X >= B.Min.X && A.Min.Y <= B.Max.Y && A.Max.Y >= B.Min.Y && A.Min.Z <= B.Max.Z
			&& A.Max.Z >= B.Min.Z;
	}

	int32 FindRoot(TArray<int32>& Parents, int32 Index)
	{
		// Parents must lead to a root that is its own parent, or this never ends. Each step also
		// points the node at its grandparent to shorten later walks. With Parents {0,0,1,2} and
		// Index 3, entry 3 becomes 1, the walk moves to 1, then to 0, and returns 0.
		while (Parents[Index] != Index)
		{
			Parents[Index] = Parents[Parents[Index]];
			Index = Parents[Index];
		}
		return Index;
	}

	// Looked up once per process; null when no description names them.
	UMaterialInterface* CanvasMaterialAsset()
	{
		static UMaterialInterface* Material = [] {
			UMaterialInterface* Found = LoadObject<UMaterialInterface>(nullptr, CanvasMaterialPath, nullptr, LOAD_NoWarn);
			// The static pointer is invisible to the garbage collector, so rooting the asset is
			// what keeps it loaded. A failed load is remembered as null too and is not tried
			// again.
			if (Found)
			{
				Found->AddToRoot();
			}
			return Found;
		}();
		return Material;
	}

	UStaticMesh* PlaneMeshAsset()
	{
		static UStaticMesh* Mesh = [] {
			UStaticMesh* Found = LoadObject<UStaticMesh>(nullptr, PlaneMeshPath, nullptr, LOAD_NoWarn);
			if (Found)
			{
				Found->AddToRoot();
			}
			return Found;
		}();
		return Mesh;
	}
}

AVornicHighlightCanvas::AVornicHighlightCanvas()
{
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = false;
	Quads = CreateDefaultSubobject<UInstancedStaticMeshComponent>(TEXT("Quads"));
	SetRootComponent(Quads);
	if (Quads)
	{
		Quads->SetMobility(EComponentMobility::Movable);
		Quads->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Quads->SetCanEverAffectNavigation(false);
		Quads->SetCastShadow(false);
		Quads->bReceivesDecals = false;
		Quads->bAffectDistanceFieldLighting = false;
		Quads->BoundsScale = 4.0f;
		Quads->SetVisibility(false, false);
		// The class default object is built only as a template, so it must not trigger asset
		// loading.
		if (!HasAnyFlags(RF_ClassDefaultObject))
		{
			Quads->SetStaticMesh(PlaneMeshAsset());
		}
	}
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		CanvasMaterial = CanvasMaterialAsset();
	}
}

bool AVornicHighlightCanvas::AreQuadsVisible() const
{
	return Quads && Quads->IsVisible();
}

void AVornicHighlightCanvas::SetUpMaterial(UMaterialInterface* SourceMaterial)
{
	CanvasMID = UMaterialInstanceDynamic::Create(CanvasMaterial, this);
	if (!CanvasMID)
	{
		return;
	}
	if (SourceMaterial)
	{
		// A parameter the source does not have keeps the canvas material's own default. These
		// values are copied once, when the instance is created.
		for (const TCHAR* Name : ScalarNames)
		{
			float Value = 0.0f;
			if (SourceMaterial->GetScalarParameterValue(FMaterialParameterInfo(Name), Value))
			{
				CanvasMID->SetScalarParameterValue(Name, Value);
			}
		}
		for (const TCHAR* Name : VectorNames)
		{
			FLinearColor Value;
			if (SourceMaterial->GetVectorParameterValue(FMaterialParameterInfo(Name), Value))
			{
				CanvasMID->SetVectorParameterValue(Name, Value);
			}
		}
	}
	if (Quads)
	{
		Quads->SetMaterial(0, CanvasMID);
	}
	// The negative values make the comparison in Update differ, so both changing parameters are
	// written to the new instance in the same call.
	LastHiddenIntensity = -1.0f;
	LastAngularScale = -1.0f;
}

TArray<FBox> AVornicHighlightCanvas::ClusterBoxes(const TArray<UPrimitiveComponent*>& Primitives)
{
	TArray<FBox> Boxes;
	for (const UPrimitiveComponent* Primitive : Primitives)
	{
		if (!Primitive || !Primitive->IsVisible())
		{
			continue;
		}
		const FVector Origin = Primitive->Bounds.Origin;
		const FVector Extent = Primitive->Bounds.BoxExtent;
		// The margin is a tenth of the largest half-size, but at least 2 units: a half-size of 50
		// gives 5, one of 10 gives 2. Both boxes grow, so two such large primitives still join
		// across a gap of 10.
		const double Margin = FMath::Max(2.0, 0.1 * FMath::Max3(Extent.X, Extent.Y, Extent.Z));
		Boxes.Add(FBox(Origin - Extent, Origin + Extent).ExpandBy(Margin));
	}
	TArray<int32> Parents;
	Parents.SetNum(Boxes.Num());
	for (int32 Index = 0; Index < Boxes.Num(); ++Index)
	{
		Parents[Index] = Index;
	}
	// Links are transitive: if A touches B and B touches C, all three share one cluster even when
	// A and C are apart. Only the primitives' own boxes are compared, so two finished clusters may
	// still overlap.
	for (int32 I = 0; I < Boxes.Num(); ++I)
	{
		for (int32 J = I + 1; J < Boxes.Num(); ++J)
		{
			if (Overlaps(Boxes[I], Boxes[J]))
			{
				const int32 A = FindRoot(Parents, I);
				const int32 B = FindRoot(Parents, J);
				if (A != B)
				{
					// The earlier box stays the root, so clusters keep the order of their first box.
					Parents[FMath::Max(A, B)] = FMath::Min(A, B);
				}
			}
		}
	}
	TArray<FBox> Clusters;
	TMap<int32, int32> ClusterOfRoot;
	for (int32 Index = 0; Index < Boxes.Num(); ++Index)
	{
		const int32 Root = FindRoot(Parents, Index);
		if (const int32* Found = ClusterOfRoot.Find(Root))
		{
			Clusters[*Found] += Boxes[Index];
		}
		else
		{
			// The cluster's index is taken before the box is added, so it names the slot that the
			// next line fills.
			ClusterOfRoot.Add(Root, Clusters.Num());
			Clusters.Add(Boxes[Index]);
		}
	}
	return Clusters;
}

void AVornicHighlightCanvas::Update(const TArray<UPrimitiveComponent*>& Primitives, UMaterialInterface* SourceMaterial)
{
	if (!CanvasMID && CanvasMaterial && Primitives.Num() > 0)
	{
		SetUpMaterial(SourceMaterial);
	}
	if (SourceMaterial && CanvasMID)
	{
		float Value = 0.0f;
		if (SourceMaterial->GetScalarParameterValue(FMaterialParameterInfo(TEXT("HiddenIntensity")), Value) && Value != LastHiddenIntensity)
		{
			CanvasMID->SetScalarParameterValue(TEXT("HiddenIntensity"), Value);
			LastHiddenIntensity = Value;
		}
		if (SourceMaterial->GetScalarParameterValue(FMaterialParameterInfo(TEXT("AngularScale")), Value) && Value != LastAngularScale)
		{
			CanvasMID->SetScalarParameterValue(TEXT("AngularScale"), Value);
			LastAngularScale = Value;
		}
	}
	QuadTransforms.Reset();
	for (const FBox& Cluster : ClusterBoxes(Primitives))
	{
		// The engine plane is 100 x 100 units: scale r / 50 makes it span the box's diagonal.
		const double Scale = (Cluster.GetSize() * 0.5).Size() / 50.0;
		// A cluster of size 20 x 40 x 40 has a half-diagonal of 30, so the scale is 0.6 and the
		// quad is 60 units wide.
		QuadTransforms.Add(FTransform(FQuat::Identity, Cluster.GetCenter(), FVector(Scale, Scale, Scale)));
	}
	if (Quads)
	{
		// The same number of clusters as before moves the instances in place; another number
		// rebuilds them.
		if (Quads->GetInstanceCount() == QuadTransforms.Num())
		{
			if (QuadTransforms.Num() > 0)
			{
				// The transforms are in world space because the primitives' bounds are;
				// AddInstances below is told the same.
				Quads->BatchUpdateInstancesTransforms(0, QuadTransforms, true, true, false);
			}
		}
		else
		{
			Quads->ClearInstances();
			if (QuadTransforms.Num() > 0)
			{
				Quads->AddInstances(QuadTransforms, false, true);
			}
		}
		Quads->SetVisibility(QuadTransforms.Num() > 0 && CanvasMID != nullptr, false);
	}
}
