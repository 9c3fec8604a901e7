/*
 * Covers scene nodes with grass cards, spreading the work over frames. GenerateGrass prepares one
 * instanced mesh component per preset texture, then queues a job with a number of attempts for
 * each node in the given subtrees. Tick works through the queue with a limited number of line
 * traces, and a hit on the node adds one card. Jobs refer to InstancedPlants by index, so its
 * entries must not be removed or reordered while jobs are waiting.
 */
#include "SceneNodes/VornicGrassGenerator.h"

#include "CollisionQueryParams.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Kismet/GameplayStatics.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Math/RotationMatrix.h"
#include "Misc/LimitSetting.h"

// Decides whether a preset reuses existing components. Texture order counts and the name's case
// does not; image width and color variation are not compared.
bool FVornicGrassPresetData::operator==(const FVornicGrassPresetData& Other) const
{
	if (Textures.Num() != Other.Textures.Num() || Density != Other.Density || !PresetName.Equals(Other.PresetName, ESearchCase::IgnoreCase))
	{
		return false;
	}
	for (int32 i = 0; i < Textures.Num(); ++i)
	{
		const FVornicGrassTextureData& A = Textures[i];
		const FVornicGrassTextureData& B = Other.Textures[i];
		if (A.Diffuse != B.Diffuse || A.Normal != B.Normal || A.Ambient != B.Ambient)
		{
			return false;
		}
	}
	return true;
}

AVornicGrassGenerator::AVornicGrassGenerator()
{
	PrimaryActorTick.bCanEverTick = true;
	PlaneMesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/New_Plane.New_Plane"), nullptr, LOAD_NoWarn);
	GrassMaterial = LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/M_WindyGrass.M_WindyGrass"), nullptr, LOAD_NoWarn);
}

void AVornicGrassGenerator::SetData(float InDensity, TArray<FVornicGrassPresetData> InPresets, TArray<TWeakObjectPtr<AVornicTransformNode>> InSurfaces)
{
	Density = InDensity;
	PresetsData = MoveTemp(InPresets);
	ParentObjects = MoveTemp(InSurfaces);
}

void AVornicGrassGenerator::GenerateGrass()
{
	++NumGenerations;
	// Copies, so that the references passed on do not alias the members that SetData overwrites.
	const TArray<FVornicGrassPresetData> Presets = PresetsData;
	const TArray<TWeakObjectPtr<AVornicTransformNode>> Parents = ParentObjects;
	GenerateGrass(Density, Presets, Parents);
}

void AVornicGrassGenerator::GenerateGrass(float InDensity, const TArray<FVornicGrassPresetData>& InPresets, const TArray<TWeakObjectPtr<AVornicTransformNode>>& InParents)
{
	// Empty input changes nothing: the previous data and any waiting jobs stay.
	if (InPresets.IsEmpty() || InParents.IsEmpty())
	{
		return;
	}
	SetData(InDensity, InPresets, InParents);
	PreparePlants();

	// A snapshot of the nodes present now, used by every trace until the next run replaces it.
	IgnoredNodes.Reset();
	TArray<AActor*> Nodes;
	UGameplayStatics::GetAllActorsOfClass(this, AVornicTransformNode::StaticClass(), Nodes);
	for (AActor* Node : Nodes)
	{
		IgnoredNodes.Add(Node);
	}

	for (const TWeakObjectPtr<AVornicTransformNode>& Parent : ParentObjects)
	{
		for (const FVornicGrassPresetData& Preset : PresetsData)
		{
			if (Preset.Textures.Num() > 0 && Preset.Density > 0.0f && Parent.IsValid())
			{
				SpawnGrassPreset(Preset, Parent.Get());
			}
		}
	}
}

void AVornicGrassGenerator::PreparePlants()
{
	for (const FVornicGrassPresetData& Preset : PresetsData)
	{
		// A preset drawn by an earlier run keeps its components (and its cards) instead of getting
		// another, empty set on every run.
		if (InstancedPlants.ContainsByPredicate([&Preset](const FVornicGrassComponent& Drawn) { return Drawn.Preset == Preset; }))
		{
			continue;
		}
		FVornicGrassComponent Drawing;
		Drawing.Preset = Preset;
		// Objects gets one component per texture in the same order, which lets TryCard use a
		// single index for both arrays.
		for (const FVornicGrassTextureData& Texture : Preset.Textures)
		{
			UMaterialInstanceDynamic* Material = GrassMaterial ? UMaterialInstanceDynamic::Create(GrassMaterial, PlaneMesh) : nullptr;
			if (Material)
			{
				Material->SetTextureParameterValue(TEXT("Grass Diffuse"), Texture.Diffuse);
				Material->SetTextureParameterValue(TEXT("Grass Normal"), Texture.Normal);
				Material->SetTextureParameterValue(TEXT("Ambient Occlusion"), Texture.Ambient);
				if (Texture.bColorVariation)
				{
					Material->SetScalarParameterValue(TEXT("UseVariation"), 1.0f);
				}
			}
			UInstancedStaticMeshComponent* Plants = NewObject<UInstancedStaticMeshComponent>(this);
			Plants->RegisterComponent();
			Plants->SetStaticMesh(PlaneMesh);
			Plants->SetCastShadow(false);
			Plants->bCastDynamicShadow = false;
			Plants->SetCollisionEnabled(ECollisionEnabled::NoCollision);
			Plants->SetMaterial(0, Material);
			AddInstanceComponent(Plants);
			Drawing.Objects.Add(Plants);
		}
		InstancedPlants.Add(MoveTemp(Drawing));
	}
}

// Estimates attempts from the area of a circle around the box. For a flat 600 by 800 box the half
// diagonal is 500 and the area about 785398; with Density 100, width 512 and preset density 50
// that gives 1533.98, then 766.99, rounded up to 767, unless the blade limit is lower. Only the
// first texture's width counts.
int64 AVornicGrassGenerator::CountAttempts(const FVornicGrassPresetData& Preset, const FBox& Box) const
{
	const int32 Width = Preset.Textures.Num() > 0 ? Preset.Textures[0].ImageWidth : 0;
	// The negated comparisons also reject NaN, which a plain "<= 0" would let through.
	if (!Box.IsValid || Width <= 0 || !(Preset.Density > 0.0f) || !(Density > 0.0f))
	{
		return 0;
	}
	const FVector Half = (Box.Max - Box.Min) / 2.0;
	const double Radius = FMath::CeilToDouble(Half.Size());
	const float Area = UE_PI * static_cast<float>(Radius * Radius);
	static const TLimitSetting<double> MaxBlades(TEXT("VornicDocuments"), TEXT("MaxGrassBlades"), MaxCount, 1.0, 1.0e9);
	const double Count = FMath::Min(static_cast<double>(Density) * Area / Width / 100.0, MaxBlades.Get());
	// The preset's share scales the capped count: at most MaxCount x its density / 100 attempts.
	const double N = static_cast<double>(Preset.Density) * Count / 100.0;
	if (!(N > 0.0) || !FMath::IsFinite(N))
	{
		return 0;
	}
	// Only what an attempt counter can hold; the traces run a fixed number per frame in any case.
	return static_cast<int64>(FMath::CeilToDouble(FMath::Min(N, MaxRepresentableAttempts)));
}

// Queues one job for the node and recurses into its children, so each gets attempts for its own
// box. A node whose count is zero is skipped, but its children are still visited.
void AVornicGrassGenerator::SpawnGrassPreset(const FVornicGrassPresetData& Preset, AVornicTransformNode* Node)
{
	if (!IsValid(Node) || Preset.Textures.IsEmpty() || !(Preset.Density > 0.0f))
	{
		return;
	}
	const int32 PlantIndex = InstancedPlants.IndexOfByPredicate([&Preset](const FVornicGrassComponent& Drawn) { return Drawn.Preset == Preset; });
	if (PlantIndex != INDEX_NONE && InstancedPlants[PlantIndex].Objects.Num() > 0)
	{
		FPendingNode Job;
		Job.Node = Node;
		Job.PlantIndex = PlantIndex;
		Job.Box = Node->GetOverallBoundingBox();
		Job.Remaining = CountAttempts(InstancedPlants[PlantIndex].Preset, Job.Box);
		if (Job.Remaining > 0)
		{
			Pending.Add(Job);
		}
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetChildren())
	{
		if (IsValid(Child.Get()))
		{
			SpawnGrassPreset(Preset, Child.Get());
		}
	}
}

// Returns a copy, empty if the preset was never prepared; its object pointers still lead to the
// live components.
FVornicGrassComponent AVornicGrassGenerator::GetPresetComponent(const FVornicGrassPresetData& Preset) const
{
	const FVornicGrassComponent* Found = InstancedPlants.FindByPredicate([&Preset](const FVornicGrassComponent& Drawn) { return Drawn.Preset == Preset; });
	return Found ? *Found : FVornicGrassComponent();
}

int64 AVornicGrassGenerator::GetPendingTraces() const
{
	int64 Total = 0;
	for (const FPendingNode& Job : Pending)
	{
		Total += Job.Remaining;
	}
	return Total;
}

void AVornicGrassGenerator::TryCard(const FPendingNode& Job, const FCollisionQueryParams& Params)
{
	const FVornicGrassComponent& Drawing = InstancedPlants[Job.PlantIndex];
	const int32 Pick = FMath::RandHelper(Drawing.Objects.Num());
	const int32 Width = Drawing.Preset.Textures.IsValidIndex(Pick) ? Drawing.Preset.Textures[Pick].ImageWidth : 0;
	// Keeps cards away from the box's sides, in proportion to the image: width 256 gives 15, and
	// 512 or more gives 30.
	const double Margin = Width > 0 ? 30.0 * FMath::Min(Width / 512.0, 1.0) : 0.0;

	const FVector Centre = Job.Box.GetCenter();
	const FVector Half = Job.Box.GetExtent();
	const FVector Inner(Half.X - Margin, Half.Y - Margin, Half.Z);
	// One draw per axis, in axis order.
	FVector Point;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// Maps a draw of 0 to 1 onto the inner box: centre 100, half size 40 and a draw of 0.25
		// give 80.
		Point[Axis] = Centre[Axis] - Inner[Axis] + 2.0 * Inner[Axis] * FMath::FRand();
	}

	FHitResult Hit;
	UInstancedStaticMeshComponent* Plants = Drawing.Objects.IsValidIndex(Pick) ? Drawing.Objects[Pick] : nullptr;
	// The ray runs straight down from 2000 above the point to 2000 below it. A miss still uses up
	// the attempt, so fewer cards than attempts may appear.
	if (!GetWorld()->LineTraceSingleByObjectType(Hit, Point + FVector(0, 0, 2000), Point - FVector(0, 0, 2000), FCollisionObjectQueryParams(ECC_WorldStatic), Params)
		|| !IsValid(Plants))
	{
		return;
	}
	Plants->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	const FVector Normal = Hit.ImpactNormal.GetSafeNormal();
	// Points the card's Y axis along the surface normal; Turn then spins it about that normal by 0
	// to 360 whole degrees.
	const FQuat Facing = FRotationMatrix::MakeFromY(Normal).ToQuat();
	const double Angle = FMath::RandHelper(361);
	const FQuat Turn(Normal, FMath::DegreesToRadians(Angle));
	const double Scale = 50.0 + 20.0 * FMath::FRand();
	Plants->bCastDynamicShadow = false;
	Plants->bCastStaticShadow = false;
	Plants->bCastVolumetricTranslucentShadow = false;
	// The hit location is in world space, hence the final argument.
	Plants->AddInstance(FTransform((Turn * Facing).Rotator(), Hit.Location, FVector(Scale)), true);
}

int64 AVornicGrassGenerator::ProcessPendingTraces(int64 Budget)
{
	while (Budget > 0 && !Pending.IsEmpty())
	{
		// A copy, because the queue entry may be removed below; the remaining count is therefore
		// reduced in Pending[0] itself.
		const FPendingNode Job = Pending[0];
		if (!Job.Node.IsValid() || !InstancedPlants.IsValidIndex(Job.PlantIndex) || !GetWorld())
		{
			// Dropping a job whose node has gone costs no budget.
			Pending.RemoveAt(0);
			continue;
		}
		// Traces hit the node being covered; every other scene node is ignored.
		FCollisionQueryParams Params;
		for (const TWeakObjectPtr<AActor>& Ignored : IgnoredNodes)
		{
			if (Ignored.IsValid() && Ignored.Get() != Job.Node.Get())
			{
				Params.AddIgnoredActor(Ignored.Get());
			}
		}
		// The budget carries over between jobs: with 100 to spend and jobs of 30 and 200, the
		// first finishes and the second keeps 130.
		const int64 Run = FMath::Min(Budget, Job.Remaining);
		for (int64 i = 0; i < Run; ++i)
		{
			TryCard(Job, Params);
		}
		Budget -= Run;
		Pending[0].Remaining -= Run;
		if (Pending[0].Remaining <= 0)
		{
			Pending.RemoveAt(0);
		}
	}
	return GetPendingTraces();
}

void AVornicGrassGenerator::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!Pending.IsEmpty())
	{
		ProcessPendingTraces(TracesPerFrame);
	}
}
