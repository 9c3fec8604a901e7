/*
 * Gives flat mirror meshes live planar reflections and other mirror meshes a cube reflection.
 * About once a second Tick hashes the mirror sections; a changed hash makes Rebuild run Clear,
 * sort the mirror triangles into panes and cube meshes, create their captures and put dynamic
 * materials on the meshes. Every frame Tick scores the panes for the current view, ranks them,
 * then places and fires the visible ones. A pane's capture covers only the part of the mirror in
 * view, so its projection and its material parameters must change together. Panes, Cubes and
 * Wearers are filled by Rebuild and emptied by Clear, together.
 */
#include "Tools/VornicMirrorCaptures.h"

#include "StereoRendering.h"

#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Components/SceneCaptureComponentCube.h"
#include "Components/SceneComponent.h"
#include "Data/VornicGeometry.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/TextureRenderTargetCube.h"
#include "Engine/World.h"
#include "GameFramework/GameUserSettings.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Math/RotationMatrix.h"
#include "Misc/Crc.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "StereoRendering.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

#include <cmath>
#include <limits>

namespace
{
	TAutoConsoleVariable<int32> CVarMirrorCaptures(TEXT("r.Vornic.MirrorCaptures"), 1,
		TEXT("Live mirror reflections (AVornicMirrorCaptures): 0 = off, 1 = on."), ECVF_Default);

	// Both tables are indexed by GetQuality, 0 to 3. Its -1 for "off" must never get here, so
	// Rebuild returns before the first lookup. The zero cube size is not used either, since
	// BuildCube refuses quality 0.
	constexpr double CaptureScale[4] = {0.5, 1.0, 1.5, 1.5};
	constexpr int32 CubeSize[4] = {0, 512, 512, 512};
	constexpr float RecentRenderTolerance = 0.25f;

	// "MirrorTexture" for slot 0, "MirrorTexture2" for slot 2.
	FName SlotName(const TCHAR* Base, int32 Slot)
	{
		return Slot == 0 ? FName(Base) : FName(*FString::Printf(TEXT("%s%d"), Base, Slot));
	}

	bool HasScalar(const UMaterialInterface* Material, const TCHAR* Name)
	{
		float Value = 0.f;
		// The value read is thrown away; what counts is the return, which tells whether the
		// material has such a parameter. Callers use it to find out which kind of reflection a
		// material can show.
		return Material && Material->GetScalarParameterValue(FMaterialParameterInfo(Name), Value);
	}

	// Each pane capture renders the scene once more and a cube capture does so for six faces, so
	// the costly passes are dropped for both. Reflections therefore show no dynamic shadows, fog
	// or particles.
	void TurnOffExpensiveFlags(FEngineShowFlags& Flags)
	{
		Flags.SetEyeAdaptation(false);
		Flags.SetAmbientOcclusion(false);
		Flags.SetMotionBlur(false);
		Flags.SetScreenSpaceReflections(false);
		Flags.SetLumenReflections(false);
		Flags.SetDynamicShadows(false);
		Flags.SetParticles(false);
		Flags.SetFog(false);
		Flags.SetLumenGlobalIllumination(false);
		Flags.SetVolumetricFog(false);
	}

	FVector SafeNormal(const FVector& V)
	{
		// Vectors shorter than 0.0001 give zero instead of a division by almost nothing, so
		// callers may get a vector that is not of unit length.
		return V.SizeSquared() < 1e-8 ? FVector::ZeroVector : V.GetUnsafeNormal();
	}

	// The mirror sections of a component that take part: visible, with geometry, of the mirror
	// material type (not the legacy mirror); a mesh with level-of-detail sections only gives section 0.
	template <typename FVisit>
	void ForEachMirrorSection(const UWorld* World, FVisit&& Visit)
	{
		// The iterator walks every loaded object of the class, whichever world it belongs to, so
		// the world test is what keeps mirrors of other open worlds out.
		for (TObjectIterator<UVornicStaticMeshComponent> It; It; ++It)
		{
			UVornicStaticMeshComponent* Component = *It;
			if (!IsValid(Component) || Component->HasAnyFlags(RF_ClassDefaultObject) || Component->GetWorld() != World || !Component->IsRegistered() ||
				!Component->IsVisible())
			{
				continue;
			}
			const AActor* Owner = Component->GetOwner();
			if ((Owner && Owner->IsHidden()) || Component->GetNumMeshSections() == 0)
			{
				continue;
			}
			const FVornicMeshSection* First = Component->GetMeshSection(0);
			for (int32 Index = 0; Index < Component->GetNumMeshSections(); ++Index)
			{
				const FVornicMeshSection* Section = Component->GetMeshSection(Index);
				if (!Section || !Section->bSectionVisible || !Section->Geometry || (Index > 0 && First && First->bHasLOD) ||
					!Section->Geometry->IsValidGeometry())
				{
					continue;
				}
				const UVornicBasicMaterial* Material = Cast<UVornicBasicMaterial>(Component->GetMaterial(Index));
				if (!Material || Material->MaterialType != EVornicMaterialType::eVornicMirror || FVornicMaterialUtils::IsLegacyMirror(Material))
				{
					continue;
				}
				Visit(Component, Index, *Section->Geometry, Material);
			}
		}
	}

	// Mirror triangles that lie in about the same plane. Normal and distance are kept as
	// area-weighted sums and divided only on reading, so merging two clusters is plain addition
	// and loses nothing. Example: distance 100 with area 300 and distance 104 with area 100 give
	// 40400 / 400 = 101.
	struct FCluster
	{
		FVector NormalSum = FVector::ZeroVector;
		double DistanceSum = 0.0;
		double Area = 0.0;
		TArray<FVector> Points;
		// Mirror area in this plane per mesh. It decides which mesh dominates a group and how much
		// of a mesh a pane covers.
		TMap<UVornicStaticMeshComponent*, double> ComponentArea;

		FVector GetNormal() const { return SafeNormal(NormalSum); }
		double GetDistance() const { return Area > 0.0 ? DistanceSum / Area : 0.0; }
		void Absorb(const FCluster& Other)
		{
			NormalSum += Other.NormalSum;
			DistanceSum += Other.DistanceSum;
			Area += Other.Area;
			Points.Append(Other.Points);
			for (const TPair<UVornicStaticMeshComponent*, double>& Entry : Other.ComponentArea)
			{
				ComponentArea.FindOrAdd(Entry.Key) += Entry.Value;
			}
		}
		bool SharesComponent(const FCluster& Other) const
		{
			for (const TPair<UVornicStaticMeshComponent*, double>& Entry : Other.ComponentArea)
			{
				if (ComponentArea.Contains(Entry.Key))
				{
					return true;
				}
			}
			return false;
		}
		double AreaOf(UVornicStaticMeshComponent* Component) const
		{
			const double* Found = ComponentArea.Find(Component);
			return Found ? *Found : 0.0;
		}
	};

	bool IsStereo()
	{
		const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
		return Stereo.IsValid() && Stereo->IsStereoEnabled();
	}

	double Aspect()
	{
		// Stereo views are square; otherwise the viewport's, within 1:4 and 4:1.
		if (IsStereo())
		{
			return 1.0;
		}
		FVector2D Size(16.0, 9.0);
		if (GEngine && GEngine->GameViewport)
		{
			GEngine->GameViewport->GetViewportSize(Size);
		}
		// A viewport without a usable height would make the division below fail or explode, so it
		// counts as 16:9.
		if (Size.Y <= 1.0)
		{
			return 16.0 / 9.0;
		}
		const double A = FMath::Min(Size.X / Size.Y, 4.0);
		return A <= 0.25 ? 0.25 : A;
	}
}

AVornicMirrorCaptures::AVornicMirrorCaptures()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	PrimaryActorTick.bCanEverTick = true;
	// This group runs after the camera managers have been updated, so GetView reads the view of
	// the frame about to be drawn. An earlier group would leave the reflection one frame behind.
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

AVornicMirrorCaptures::~AVornicMirrorCaptures() = default;

// Returns -1 for off, else the user's reflection quality within 0 to 3, or 1 when there are no
// settings. ComputeSignature hashes the result, so a change rebuilds everything at the next check.
int32 AVornicMirrorCaptures::GetQuality()
{
	if (CVarMirrorCaptures.GetValueOnGameThread() == 0)
	{
		return -1;
	}
	const UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
	return Settings ? FMath::Clamp(Settings->GetReflectionQuality(), 0, 3) : 1;
}

// Pane detection ----------------------------------------------------------------------------------

void AVornicMirrorCaptures::CollectPanes(TArray<FMirrorPane>& OutPanes, TArray<UVornicStaticMeshComponent*>& OutCubeMeshes) const
{
	// Coplanar triangles into buckets of normal (steps of 0.05) and plane offset (steps of 2 cm).
	TMap<uint64, FCluster> Buckets;
	// First step: each usable triangle goes into a bucket by quantised world-space plane. The
	// buckets are merged into groups afterwards, because rounding can split one plane over
	// neighbouring buckets.
	ForEachMirrorSection(GetWorld(), [&](UVornicStaticMeshComponent* Component, int32, const FVornicGeometry& Geometry, const UVornicBasicMaterial*)
		{
			const uint32 NumIndices = Geometry.GetNumIndices();
			const uint32 NumPositions = Geometry.GetNumVertices();
			if (NumIndices <= 2 || !Geometry.IndexTable || !Geometry.PositionTable)
			{
				return;
			}
			const FTransform World = Component->GetComponentTransform();
			const FVornicIndexTable& Indices = *Geometry.IndexTable;
			const FVornicPositionTable& Positions = *Geometry.PositionTable;
			for (uint32 T = 0; T < NumIndices / 3; ++T)
			{
				const uint32 I0 = Indices[3 * T];
				const uint32 I1 = Indices[3 * T + 1];
				const uint32 I2 = Indices[3 * T + 2];
				// An index past the position table would read outside it, so the triangle is left
				// out.
				if (I0 >= NumPositions || I1 >= NumPositions || I2 >= NumPositions)
				{
					continue;
				}
				const FVector P0 = World.TransformPosition(FVector(Positions[I0]));
				const FVector P1 = World.TransformPosition(FVector(Positions[I1]));
				const FVector P2 = World.TransformPosition(FVector(Positions[I2]));
				const FVector Cross = FVector::CrossProduct(P1 - P0, P2 - P0);
				const double Length = Cross.Size();
				// The cross product's length is twice the triangle's area. Degenerate or
				// non-finite triangles have no usable normal and would spoil the sums.
				if (!FMath::IsFinite(Length) || Length < 0.0001)
				{
					continue;
				}
				FVector N = Cross / Length;
				const FVector Abs = N.GetAbs();
				// The normal is turned so that its largest component is positive. Front and back
				// of a slab then point the same way and can end in one group; both faces count, so
				// a slab of 100 by 100 cm has an area of 20000 cm².
				const double Dominant = Abs.X >= Abs.Y && Abs.X >= Abs.Z ? N.X : (Abs.Y >= Abs.Z ? N.Y : N.Z);
				if (Dominant < 0.0)
				{
					N = -N;
				}
				const double D = FVector::DotProduct(N, P0);
				const double Area = Length / 2.0;
				const int64 Qx = FMath::RoundToInt64(N.X * 20.0);
				const int64 Qy = FMath::RoundToInt64(N.Y * 20.0);
				const int64 Qz = FMath::RoundToInt64(N.Z * 20.0);
				const int64 Qd = FMath::RoundToInt64(FMath::Clamp(D * 0.5, -2147483648.0, 2147483647.0));
				// Each normal component is within -20 to 20 after scaling; adding 32 makes it 12
				// to 52, which fits the six bits it gets. The low 32 bits hold the offset, clamped
				// above to the int32 range. Normal (0, 0, 1) at distance 100 gives 32, 32, 52 and
				// 50.
				const uint64 Key = (uint64(Qx + 32) << 44) | (uint64(Qy + 32) << 38) | (uint64(Qz + 32) << 32) | uint64(uint32(int32(Qd)));
				FCluster& Cluster = Buckets.FindOrAdd(Key);
				Cluster.NormalSum += N * Area;
				Cluster.DistanceSum += D * Area;
				Cluster.Area += Area;
				Cluster.Points.Append({P0, P1, P2});
				Cluster.ComponentArea.FindOrAdd(Component) += Area;
			}
		});

	// Buckets into plane groups, largest first.
	TArray<FCluster> Clusters;
	for (TPair<uint64, FCluster>& Entry : Buckets)
	{
		Clusters.Add(MoveTemp(Entry.Value));
	}
	// Large clusters come first, so they found the groups and small slivers are drawn to them
	// rather than the other way round.
	Clusters.StableSort([](const FCluster& A, const FCluster& B) { return A.Area > B.Area; });
	TArray<FCluster> Groups;
	for (const FCluster& Cluster : Clusters)
	{
		const FVector Nc = Cluster.GetNormal();
		const double Dc = Cluster.GetDistance();
		FCluster* Accepting = nullptr;
		for (FCluster& Group : Groups)
		{
			const double Gap = FMath::Abs(Group.GetDistance() - Dc);
			// Normals may differ by about 8 degrees. Planes less than 5 cm apart always merge; up
			// to 100 cm apart they merge only when a mesh has area in both, as with the two faces
			// of a thick slab. Separate mirrors hung 20 cm apart in depth thus stay separate.
			if (FVector::DotProduct(Group.GetNormal(), Nc) > 0.99 && (Gap < 5.0 || (Gap < 100.0 && Group.SharesComponent(Cluster))))
			{
				Accepting = &Group;
				break;
			}
		}
		if (Accepting)
		{
			Accepting->Absorb(Cluster);
		}
		else
		{
			Groups.Add(Cluster);
		}
	}

	// Panes: at most six per material, only the first of which may be below 5000 cm².
	TArray<int32> Candidates;
	for (int32 Index = 0; Index < Groups.Num(); ++Index)
	{
		if (Groups[Index].Area >= 200.0)
		{
			Candidates.Add(Index);
		}
	}
	// Sorted again, because absorbing clusters has changed the areas since the first sort. This
	// order also becomes the order of OutPanes.
	Candidates.StableSort([&](int32 A, int32 B) { return Groups[A].Area > Groups[B].Area; });
	TMap<const UMaterialInterface*, int32> PerMaterial;
	TSet<int32> Selected;
	for (int32 Index : Candidates)
	{
		UVornicStaticMeshComponent* Dominant = nullptr;
		double Largest = -1.0;
		for (const TPair<UVornicStaticMeshComponent*, double>& Entry : Groups[Index].ComponentArea)
		{
			if (Entry.Value > Largest)
			{
				Largest = Entry.Value;
				Dominant = Entry.Key;
			}
		}
		// The limit is counted against the first material of the mesh with the most area in the
		// group, even when other meshes share the plane.
		int32& Count = PerMaterial.FindOrAdd(Dominant ? Dominant->GetMaterial(0) : nullptr);
		if (Count > 5 || (Count > 0 && Groups[Index].Area < 5000.0))
		{
			continue;
		}
		++Count;
		Selected.Add(Index);
	}
	// Totals run over all groups, also the rejected ones, so that coverage below is measured
	// against a mesh's whole mirror area.
	TMap<UVornicStaticMeshComponent*, double> Totals;
	for (const FCluster& Group : Groups)
	{
		for (const TPair<UVornicStaticMeshComponent*, double>& Entry : Group.ComponentArea)
		{
			Totals.FindOrAdd(Entry.Key) += Entry.Value;
		}
	}

	// Mesh components to panes, or to a cube when no selected plane holds most of their mirror.
	TMap<int32, TArray<UVornicStaticMeshComponent*>> PaneMeshes;
	for (const TPair<UVornicStaticMeshComponent*, double>& Total : Totals)
	{
		UVornicStaticMeshComponent* Component = Total.Key;
		TArray<int32> Cand;
		for (int32 Index : Candidates)
		{
			if (Selected.Contains(Index) && Groups[Index].ComponentArea.Contains(Component))
			{
				Cand.Add(Index);
			}
		}
		Cand.StableSort([&](int32 A, int32 B) { return Groups[A].AreaOf(Component) > Groups[B].AreaOf(Component); });
		double BestArea = -1.0;
		for (const FCluster& Group : Groups)
		{
			BestArea = FMath::Max(BestArea, Group.AreaOf(Component));
		}
		// True when the mesh's largest plane was not selected. The mesh then gets a cube only if
		// that plane holds less than 60% of its mirror; a mostly flat one gets neither pane nor
		// cube. The factor 0.999 lets rounding differences pass as equal.
		if (Cand.IsEmpty() || BestArea * 0.999 > Groups[Cand[0]].AreaOf(Component))
		{
			if (BestArea < 0.6 * Total.Value)
			{
				OutCubeMeshes.Add(Component);
			}
			continue;
		}
		// A material without this parameter can show one pane only; the others take up to six,
		// matching the limit per material above.
		const int32 Limit = HasScalar(Component->GetMaterial(0), TEXT("MirrorPaneCount")) ? 6 : 1;
		if (Cand.Num() > Limit)
		{
			Cand.SetNum(Limit);
		}
		double Covered = 0.0;
		for (int32 Index : Cand)
		{
			Covered += Groups[Index].AreaOf(Component);
		}
		// Example: a mirrored box of 60 cm has its opposite faces merged, giving three groups of
		// 7200 cm² out of 21600. With one pane a third is covered and the box goes to a cube; with
		// three panes all of it is covered. A mesh never ends in both lists.
		if (Covered < 0.6 * Total.Value)
		{
			OutCubeMeshes.Add(Component);
			continue;
		}
		for (int32 Index : Cand)
		{
			PaneMeshes.FindOrAdd(Index).Add(Component);
		}
	}

	for (int32 Index : Candidates)
	{
		const TArray<UVornicStaticMeshComponent*>* Meshes = PaneMeshes.Find(Index);
		if (!Meshes || Meshes->IsEmpty())
		{
			continue;
		}
		const FCluster& Group = Groups[Index];
		FMirrorPane Pane;
		Pane.Normal = Group.GetNormal();
		// World up serves as reference unless the normal is within about 26 degrees of vertical,
		// where the cross product would shrink towards zero and give no stable right axis.
		const FVector Reference = FMath::Abs(Pane.Normal.Z) < 0.9 ? FVector(0, 0, 1) : FVector(1, 0, 0);
		Pane.Right = SafeNormal(FVector::CrossProduct(Reference, Pane.Normal));
		Pane.Up = FVector::CrossProduct(Pane.Normal, Pane.Right);
		FVector Min(std::numeric_limits<double>::max());
		FVector Max(std::numeric_limits<double>::lowest());
		for (const FVector& P : Group.Points)
		{
			const FVector Coord(FVector::DotProduct(P, Pane.Right), FVector::DotProduct(P, Pane.Up), FVector::DotProduct(P, Pane.Normal));
			Min = Min.ComponentMin(Coord);
			Max = Max.ComponentMax(Coord);
		}
		Pane.HalfSize = FVector2D(FMath::Max((Max.X - Min.X) / 2.0, 0.5), FMath::Max((Max.Y - Min.Y) / 2.0, 0.5));
		// Center holds only the position along Right and Up. The part along the normal is left out
		// on purpose and added by PlaceCapture, which picks one of the two faces from MinDistance
		// and MaxDistance.
		Pane.Center = Pane.Right * (Min.X + Max.X) / 2.0 + Pane.Up * (Min.Y + Max.Y) / 2.0;
		Pane.MinDistance = Min.Z;
		Pane.MaxDistance = Max.Z;
		Pane.Area = Group.Area;
		for (UVornicStaticMeshComponent* Mesh : *Meshes)
		{
			Pane.Meshes.Add(Mesh);
		}
		OutPanes.Add(MoveTemp(Pane));
	}
}

// Placement -----------------------------------------------------------------------------------------

bool AVornicMirrorCaptures::GetView(FViewSample& Sample) const
{
	const UWorld* World = GetWorld();
	const APlayerController* Player = VornicLocalPlayer::GetController(World);
	const APlayerCameraManager* Camera = Player ? Player->GetPlayerCameraManager() : nullptr;
	// Without a local camera nothing can be placed. Sample is left untouched, so callers must test
	// the result before using it.
	if (!Camera)
	{
		return false;
	}
	Sample.Location = Camera->GetCameraLocation();
	const FRotationMatrix Axes(Camera->GetCameraRotation());
	Sample.Forward = Axes.GetScaledAxis(EAxis::X);
	Sample.Right = Axes.GetScaledAxis(EAxis::Y);
	Sample.Up = Axes.GetScaledAxis(EAxis::Z);
	if (IsStereo())
	{
		// 1.15 x tan 60 degrees on both axes: a headset's eye sees about 120 degrees.
		Sample.TanHalfFov = FVector2D(1.991858428704208, 1.991858428704208);
		return true;
	}
	const float Fov = FMath::Min(Camera->GetFOVAngle(), 170.f);
	// Fields of view of 5 degrees or less count as 5, half of which is 0.0436332 radians; the
	// upper cap keeps the tangent finite.
	const double Half = Fov > 5.f ? FMath::DegreesToRadians(double(Fov) / 2.0) : 0.0436332;
	const float Tx = static_cast<float>(FMath::Tan(Half));
	// The view is widened by 15%, so the window reaches a little past the screen's edges. At 90
	// degrees and 16:9 the tangents are 1.15 and about 0.647.
	Sample.TanHalfFov = FVector2D(Tx * 1.15, Tx / Aspect() * 1.15);
	return true;
}

// The long side goes to the wider axis of the view, the other follows from the aspect, and neither
// falls below 64. A long side of 1024 at 16:9 gives 1024 by 576.
void AVornicMirrorCaptures::TargetSize(int32 LongSide, int32& OutWidth, int32& OutHeight) const
{
	const double A = Aspect();
	if (A >= 1.0)
	{
		OutWidth = LongSide;
		OutHeight = static_cast<int32>(FMath::FloorToDouble(LongSide / A + 0.5));
	}
	else
	{
		OutWidth = static_cast<int32>(FMath::FloorToDouble(LongSide * A + 0.5));
		OutHeight = LongSide;
	}
	OutWidth = OutWidth < 65 ? 64 : OutWidth;
	OutHeight = OutHeight < 65 ? 64 : OutHeight;
}

// Finds the part of the pane that the view can see and scores it by apparent size. Returns false
// when nothing usable is in view. With bApply false only Score is written, which lets Tick rank
// all panes first; with true the capture, the projection and the material parameters are set for
// that window as well.
bool AVornicMirrorCaptures::PlaceCapture(FMirrorPane& P, const FViewSample& V, bool bApply)
{
	USceneCaptureComponent2D* Capture = P.Capture.Get();
	if (!Capture)
	{
		return false;
	}
	// The face of the mirror slab that looks at the camera.
	const double Mid = (P.MinDistance + P.MaxDistance) / 2.0;
	const int32 S = FVector::DotProduct(V.Location, P.Normal) >= Mid ? 1 : -1;
	const FVector Nf = P.Normal * S;
	// Distance of the chosen face along Nf. On the far side Nf is the reversed normal, so the sign
	// flips: with faces at 100 and 102, a camera at 300 gets 102, and one at 0 gets -100, which
	// times the reversed normal is again the face at 100.
	const double Dp = S > 0 ? P.MaxDistance : -P.MinDistance;
	const FVector Face = P.Center + Nf * Dp;
	const FVector R = P.Right * P.HalfSize.X;
	const FVector U = P.Up * P.HalfSize.Y;
	// Four corners, and each of the five clip planes can add one more to a convex polygon, hence
	// room for nine.
	TArray<FVector, TInlineAllocator<9>> Poly{Face - R - U, Face + R - U, Face + R + U, Face - R + U};
	// Clipped to the (enlarged) view frustum, near plane at 1 cm.
	const double Tx = V.TanHalfFov.X;
	const double Ty = V.TanHalfFov.Y;
	// Signed value of a point against one frustum plane, zero or more being inside: near, right,
	// left, top, bottom. The values are not true distances, but they are linear along an edge,
	// which is all the clipping needs.
	auto Plane = [&](int32 Which, const FVector& Point)
	{
		const FVector D = Point - V.Location;
		const double Z = FVector::DotProduct(D, V.Forward);
		const double X = FVector::DotProduct(D, V.Right);
		const double Y = FVector::DotProduct(D, V.Up);
		switch (Which)
		{
		case 0:
			return Z - 1.0;
		case 1:
			return Tx * Z - X;
		case 2:
			return Tx * Z + X;
		case 3:
			return Ty * Z - Y;
		default:
			return Ty * Z + Y;
		}
	};
	for (int32 Which = 0; Which < 5 && Poly.Num() >= 3; ++Which)
	{
		TArray<FVector, TInlineAllocator<9>> Kept;
		for (int32 I = 0; I < Poly.Num(); ++I)
		{
			const FVector& A = Poly[I];
			const FVector& B = Poly[(I + 1) % Poly.Num()];
			const double Fa = Plane(Which, A);
			const double Fb = Plane(Which, B);
			if (Fa >= 0.0)
			{
				Kept.Add(A);
			}
			if ((Fa >= 0.0) != (Fb >= 0.0))
			{
				// The edge crosses the plane here. The two signs differ, so the divisor cannot be
				// zero. With values 3 and -1 the new point lies 0.75 of the way from A to B.
				Kept.Add(A + (B - A) * (Fa / (Fa - Fb)));
			}
		}
		Poly = Kept;
	}
	if (Poly.Num() < 3)
	{
		return false;
	}
	FVector2D Min(std::numeric_limits<double>::max());
	FVector2D Max(std::numeric_limits<double>::lowest());
	for (const FVector& Point : Poly)
	{
		const FVector2D Coord(FVector::DotProduct(Point, P.Right), FVector::DotProduct(Point, P.Up));
		Min = FVector2D(FMath::Min(Min.X, Coord.X), FMath::Min(Min.Y, Coord.Y));
		Max = FVector2D(FMath::Max(Max.X, Coord.X), FMath::Max(Max.Y, Coord.Y));
	}
	const FVector2D C(FVector::DotProduct(P.Center, P.Right), FVector::DotProduct(P.Center, P.Up));
	const FVector2D Size = Max - Min;
	const FVector2D Margin(FMath::Max(Size.X * 0.03, 0.5), FMath::Max(Size.Y * 0.03, 0.5));
	// The bounding rectangle grows by 3%, at least 0.5 cm, on each side but never past the pane
	// itself, so no texels are spent beside the mirror.
	const FVector2D Lo(FMath::Max(Min.X - Margin.X, C.X - P.HalfSize.X), FMath::Max(Min.Y - Margin.Y, C.Y - P.HalfSize.Y));
	const FVector2D Hi(FMath::Min(Max.X + Margin.X, C.X + P.HalfSize.X), FMath::Min(Max.Y + Margin.Y, C.Y + P.HalfSize.Y));
	const FVector2D W = Hi - Lo;
	if (W.X < 0.01 || W.Y < 0.01)
	{
		return false;
	}
	const FVector RectCentre = Nf * Dp + P.Right * (Lo.X + Hi.X) / 2.0 + P.Up * (Lo.Y + Hi.Y) / 2.0;
	// Half the window's diagonal over its distance, roughly the tangent of half the angle it
	// fills. A window of 100 by 100 cm at 300 cm scores about 0.24. The floor of 1 cm avoids
	// dividing by zero.
	P.Score = 0.5 * W.Size() / FMath::Max(FVector::Dist(V.Location, RectCentre), 1.0);
	if (!bApply)
	{
		return true;
	}
	// The capture at the camera's mirror image, at least 1 cm behind the plane, looking along the
	// facing normal.
	const double Dist = FVector::DotProduct(V.Location, Nf) - Dp;
	// N is both the capture's distance behind the face and the near plane, so the near plane lies
	// exactly on the mirror and whatever stands behind it is cut away. A camera 300 cm in front
	// puts the capture 300 cm behind; one at 0.2 cm, or inside the slab, puts it 1 cm behind.
	const double N = FMath::Max(Dist, 1.0);
	const FVector M = V.Location - Nf * (Dist + N);
	const FMatrix Rotation = FRotationMatrix::MakeFromXZ(Nf, P.Up);
	// Yc runs along P.Right when the camera is on the normal's side and against it on the other,
	// so the extents below are taken from all four corners instead of straight from Lo and Hi.
	const FVector Yc = Rotation.GetScaledAxis(EAxis::Y);
	const FVector Zc = Rotation.GetScaledAxis(EAxis::Z);
	double L = std::numeric_limits<double>::max();
	double Rr = std::numeric_limits<double>::lowest();
	double B = std::numeric_limits<double>::max();
	double T = std::numeric_limits<double>::lowest();
	double MinY = std::numeric_limits<double>::max();
	double MaxZ = std::numeric_limits<double>::lowest();
	for (const double A : {Lo.X, Hi.X})
	{
		for (const double Bv : {Lo.Y, Hi.Y})
		{
			const FVector Q = Nf * Dp + P.Right * A + P.Up * Bv;
			L = FMath::Min(L, FVector::DotProduct(Q - M, Yc));
			Rr = FMath::Max(Rr, FVector::DotProduct(Q - M, Yc));
			B = FMath::Min(B, FVector::DotProduct(Q - M, Zc));
			T = FMath::Max(T, FVector::DotProduct(Q - M, Zc));
			// Unlike the four extents above, these two are measured from the world origin and not
			// from the capture. They are the window's left and top edge as the materials receive
			// them.
			MinY = FMath::Min(MinY, FVector::DotProduct(Q, Yc));
			MaxZ = FMath::Max(MaxZ, FVector::DotProduct(Q, Zc));
		}
	}
	FMatrix Projection(ForceInitToZero);
	// Off-centre projection whose image edges are exactly the window's edges. With N = 100, L =
	// -20 and Rr = 60 the terms are 2.5 and -0.5, and a point at the right edge gives 2.5 * 60 /
	// 100 - 0.5 = 1.
	Projection.M[0][0] = 2.0 * N / (Rr - L);
	Projection.M[1][1] = 2.0 * N / (T - B);
	Projection.M[2][0] = -(Rr + L) / (Rr - L);
	Projection.M[2][1] = -(T + B) / (T - B);
	Projection.M[2][2] = 0.0;
	Projection.M[2][3] = 1.0;
	// Depth becomes N / Z: 1 at the mirror and falling towards 0 with no far plane, the reversed
	// depth that the engine works with.
	Projection.M[3][2] = N;
	Projection.M[3][3] = 0.0;
	Capture->CustomProjectionMatrix = Projection;
	Capture->bUseCustomProjectionMatrix = true;
	// A symmetric angle wide enough for the farther of the two sides, since the window is seldom
	// centred. The example above gives about 62 degrees.
	Capture->FOVAngle = static_cast<float>(2.0 * FMath::RadiansToDegrees(FMath::Atan(FMath::Max(FMath::Abs(L), FMath::Abs(Rr)) / N)));
	Capture->SetWorldLocationAndRotation(M, Rotation.Rotator());
	P.Side = S;
	P.MirrorRight = FVector4f(FVector3f(Yc), static_cast<float>(MinY));
	P.MirrorUp = FVector4f(FVector3f(Zc), static_cast<float>(MaxZ));
	P.MirrorSize = FVector4f(static_cast<float>(W.X), static_cast<float>(W.Y), 0.f, 0.f);
	P.MirrorPlane = FVector4f(FVector3f(Nf), static_cast<float>(Dp));
	// The window has moved, so the materials must learn its new edges in the same step as the
	// capture, or the picture would slide over the mirror. During Rebuild the slots are still
	// empty and this does nothing.
	ApplyPane(P);
	return true;
}

// Captures and materials ------------------------------------------------------------------------------

bool AVornicMirrorCaptures::WasRecentlyRendered(const UPrimitiveComponent* Component)
{
	return Component && Component->WasRecentlyRendered(RecentRenderTolerance);
}

// Hash of all that decides the set of panes and cubes. A section that is hidden or removed is no
// longer visited and so changes the result too. Geometry enters only through its index count, and
// the order of visits matters.
int32 AVornicMirrorCaptures::ComputeSignature(int32 Quality) const
{
	uint32 Hash = GetTypeHash(Quality);
	ForEachMirrorSection(GetWorld(), [&](UVornicStaticMeshComponent* Component, int32 Index, const FVornicGeometry& Geometry, const UVornicBasicMaterial* Material)
		{
			Hash = HashCombine(Hash, GetTypeHash(Component));
			Hash = HashCombine(Hash, GetTypeHash(Index));
			Hash = HashCombine(Hash, GetTypeHash(Material));
			Hash = HashCombine(Hash, GetTypeHash(Geometry.GetNumIndices()));
			const FVector Location = Component->GetComponentLocation();
			const FVector Euler = Component->GetComponentRotation().Euler();
			const FVector Scale = Component->GetComponentScale();
			Hash = HashCombine(Hash, FCrc::MemCrc32(&Location, sizeof(FVector)));
			Hash = HashCombine(Hash, FCrc::MemCrc32(&Euler, sizeof(FVector)));
			Hash = HashCombine(Hash, FCrc::MemCrc32(&Scale, sizeof(FVector)));
		});
	return static_cast<int32>(Hash);
}

void AVornicMirrorCaptures::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	CheckTimer += DeltaSeconds;
	// Zero means that nothing has been built yet, which makes the first tick build at once instead
	// of after a second.
	if (CheckTimer >= 1.f || Signature == 0)
	{
		CheckTimer = 0.f;
		const int32 Now = ComputeSignature(GetQuality());
		if (Now == Signature)
		{
			// Nothing has moved or changed, but parameters of the source materials may have, so
			// their values are copied over again.
			SyncMaterials();
			for (const FMirrorCube& Cube : Cubes)
			{
				SyncCubeMaterial(Cube);
			}
		}
		else
		{
			Signature = Now;
			Rebuild();
		}
	}
	FViewSample View;
	const bool bView = GetView(View);
	for (FMirrorPane& Pane : Panes)
	{
		if (!Pane.Capture.IsValid())
		{
			continue;
		}
		bool bOnScreen = false;
		for (const TWeakObjectPtr<UVornicStaticMeshComponent>& Mesh : Pane.Meshes)
		{
			bOnScreen |= WasRecentlyRendered(Mesh.Get());
		}
		Pane.Score = 0.0;
		// First pass: score only. A pane counts as visible when at least one of its meshes was
		// drawn lately and part of it lies within the view; the drawn test comes first and spares
		// the clipping for mirrors out of sight.
		Pane.bVisible = bOnScreen && bView && PlaceCapture(Pane, View, false);
		if (!Pane.bVisible)
		{
			Pane.Score = 0.0;
		}
	}
	// All scores must be known before this, and the detail factors it sets must be in place before
	// the captures of the second pass.
	RankPanes();
	for (FMirrorPane& Pane : Panes)
	{
		if (Pane.bVisible && Pane.Capture.IsValid() && PlaceCapture(Pane, View, true))
		{
			Pane.Capture->CaptureSceneDeferred();
		}
	}
	const int32 Quality = GetQuality();
	++FrameCounter;
	for (int32 Index = 0; Index < Cubes.Num(); ++Index)
	{
		const FMirrorCube& Cube = Cubes[Index];
		UVornicStaticMeshComponent* Mesh = Cube.Mesh.Get();
		USceneCaptureComponentCube* Capture = Cube.Capture.Get();
		if (!Mesh || !Capture)
		{
			continue;
		}
		Capture->SetWorldLocation(Mesh->Bounds.Origin);
		// From quality 2 on each cube is refreshed every sixth frame, the index spreading them
		// out: cube 0 at counts 6 and 12, cube 1 at 5 and 11. At quality 1 a cube keeps the
		// picture taken in BuildCube.
		if (Quality >= 2 && WasRecentlyRendered(Mesh) && (FrameCounter + Index) % 6 == 0)
		{
			Capture->CaptureSceneDeferred();
		}
	}
}

void AVornicMirrorCaptures::RankPanes()
{
	int32 Best = -1;
	for (int32 Index = 0; Index < Panes.Num(); ++Index)
	{
		if (Panes[Index].Score > 0.0 && (Best == -1 || Panes[Index].Score > Panes[Best].Score))
		{
			Best = Index;
		}
	}
	// The pane ranked first keeps its place until another is clearly larger.
	if (Panes.IsValidIndex(ActivePane) && Panes[ActivePane].Score > 0.0 && Best != -1 && Panes[ActivePane].Score * 1.3 > Panes[Best].Score)
	{
		Best = ActivePane;
	}
	ActivePane = Best;
	for (int32 Index = 0; Index < Panes.Num(); ++Index)
	{
		FMirrorPane& Pane = Panes[Index];
		if (USceneCaptureComponent2D* Capture = Pane.Capture.Get(); Capture && Pane.bVisible)
		{
			// Larger factors make the capture choose coarser mesh detail. The leading pane gets
			// full detail, the others are cheaper, and the smallest ones cheapest.
			Capture->LODDistanceFactor = Index == ActivePane ? 1.f : (Pane.Score < 0.12 ? 4.f : 2.f);
		}
	}
}

// Starts from nothing each time: Clear takes the old overrides and captures away, and with quality
// off it stays at that. Captures are made first, because the materials afterwards refer to panes
// by their index in Panes.
void AVornicMirrorCaptures::Rebuild()
{
	Clear();
	const int32 Quality = GetQuality();
	if (Quality < 0)
	{
		return;
	}
	TArray<FMirrorPane> Collected;
	TArray<UVornicStaticMeshComponent*> CubeMeshes;
	CollectPanes(Collected, CubeMeshes);
	ActivePane = -1;
	if (Quality != 0)
	{
		for (UVornicStaticMeshComponent* Mesh : CubeMeshes)
		{
			BuildCube(Mesh, Quality);
		}
	}
	FViewSample View;
	const bool bView = GetView(View);
	for (FMirrorPane& Pane : Collected)
	{
		// At quality 2 a pane of 25000 cm² gets 1024 * 1.5 = 1536 on the long side, so 1536 by 864
		// at 16:9. The size is fixed until the next rebuild, while the window it shows changes
		// with the view.
		const int32 LongSide = static_cast<int32>(FMath::RoundToDouble((Pane.Area >= 20000.0 ? 1024.0 : 512.0) * CaptureScale[Quality]));
		int32 Width = 0;
		int32 Height = 0;
		TargetSize(LongSide, Width, Height);
		UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(this);
		Target->RenderTargetFormat = RTF_RGBA16f;
		Target->ClearColor = FLinearColor::Black;
		Target->InitAutoFormat(Width, Height);
		Target->UpdateResourceImmediate(true);
		USceneCaptureComponent2D* Capture = NewObject<USceneCaptureComponent2D>(this);
		Capture->TextureTarget = Target;
		Capture->CaptureSource = SCS_SceneColorHDR;
		// The capture never runs by itself; Tick fires it after placing it. As it is not a
		// per-frame capture, its rendering state has to be kept explicitly.
		Capture->bCaptureEveryFrame = false;
		Capture->bCaptureOnMovement = false;
		Capture->bAlwaysPersistRenderingState = true;
		TurnOffExpensiveFlags(Capture->ShowFlags);
		for (const TWeakObjectPtr<UVornicStaticMeshComponent>& Mesh : Pane.Meshes)
		{
			if (Mesh.IsValid())
			{
				// The pane's own meshes stay out of its picture, since they would otherwise sample
				// the texture that is being drawn. Other mirrors remain visible in it.
				Capture->HideComponent(Mesh.Get());
			}
		}
		Capture->SetupAttachment(GetRootComponent());
		Capture->RegisterComponent();
		AddInstanceComponent(Capture);
		Pane.Capture = Capture;
		Pane.Target = Target;
		Pane.Side = 0;
		const double FullWidth = 2.0 * Pane.HalfSize.X;
		const double FullHeight = 2.0 * Pane.HalfSize.Y;
		// Start values describe the whole pane, for the case that there is no view or the pane is
		// out of sight. PlaceCapture replaces them with the visible window.
		Pane.MirrorRight = FVector4f(FVector3f(Pane.Right), static_cast<float>(FVector::DotProduct(Pane.Center, Pane.Right) - Pane.HalfSize.X));
		Pane.MirrorUp = FVector4f(FVector3f(Pane.Up), static_cast<float>(FVector::DotProduct(Pane.Center, Pane.Up) + Pane.HalfSize.Y));
		Pane.MirrorSize = FVector4f(static_cast<float>(FullWidth), static_cast<float>(FullHeight), 0.f, 0.f);
		Pane.MirrorPlane = FVector4f(FVector3f(Pane.Normal), static_cast<float>(Pane.MaxDistance));
		if (bView)
		{
			PlaceCapture(Pane, View, true);
		}
		Panes.Add(MoveTemp(Pane));
	}
	// One dynamic material per mirror material and list of panes it shows.
	TMap<UVornicStaticMeshComponent*, TArray<int32>> MeshPanes;
	TArray<UVornicStaticMeshComponent*> MeshOrder;
	for (int32 Index = 0; Index < Panes.Num(); ++Index)
	{
		for (const TWeakObjectPtr<UVornicStaticMeshComponent>& Mesh : Panes[Index].Meshes)
		{
			if (UVornicStaticMeshComponent* Component = Mesh.Get())
			{
				if (!MeshPanes.Contains(Component))
				{
					MeshOrder.Add(Component);
				}
				// Pane indices are added in rising order, so meshes showing the same panes have
				// equal lists and can be matched below.
				MeshPanes.FindOrAdd(Component).Add(Index);
			}
		}
	}
	struct FShared
	{
		UMaterialInterface* Material = nullptr;
		TArray<int32> Panes;
		UMaterialInstanceDynamic* Dynamic = nullptr;
	};
	TArray<FShared> Shared;
	for (UVornicStaticMeshComponent* Mesh : MeshOrder)
	{
		UMaterialInterface* Material = Mesh->GetMaterial(0);
		const UMaterialInstance* Instance = Cast<UMaterialInstance>(Material);
		// The dynamic material is made from the parent and filled by copying the instance's
		// overrides, so both must exist. A mesh failing this test keeps its own material.
		if (!Instance || !Instance->GetParent() || !HasScalar(Material, TEXT("MirrorCaptureAmount")))
		{
			continue;
		}
		const TArray<int32>& List = MeshPanes[Mesh];
		UMaterialInstanceDynamic* Dynamic = nullptr;
		for (const FShared& Entry : Shared)
		{
			if (Entry.Material == Material && Entry.Panes == List)
			{
				Dynamic = Entry.Dynamic;
			}
		}
		// Only the first mesh of a shared dynamic material records source and material, so
		// SyncMaterials updates it once. The other entries hold just the mesh, which Clear needs.
		FMirrorWearer& Wearer = Wearers.AddDefaulted_GetRef();
		Wearer.Mesh = Mesh;
		if (!Dynamic)
		{
			Dynamic = UMaterialInstanceDynamic::Create(Instance->GetParent(), this);
			Shared.Add({Material, List, Dynamic});
			Wearer.SourceMaterial = Material;
			Wearer.Dynamic = Dynamic;
			Wearer.PaneCount = List.Num();
			for (int32 Position = 0; Position < List.Num(); ++Position)
			{
				// The position in the list is the slot number in the material. For panes 2 and 5,
				// pane 2 fills slot 0 and pane 5 slot 1.
				Panes[List[Position]].Slots.Add({Dynamic, Position});
			}
		}
		Mesh->SetMirrorOverride(Dynamic);
	}
	SyncMaterials();
}

void AVornicMirrorCaptures::BuildCube(UVornicStaticMeshComponent* Mesh, int32 Quality)
{
	UMaterialInterface* Material = Mesh ? Mesh->GetMaterial(0) : nullptr;
	const UMaterialInstance* Instance = Cast<UMaterialInstance>(Material);
	if (!Instance || !Instance->GetParent() || !HasScalar(Material, TEXT("MirrorCubeAmount")) || Quality < 1)
	{
		return;
	}
	UTextureRenderTargetCube* Target = NewObject<UTextureRenderTargetCube>(this);
	Target->bHDR = true;
	Target->ClearColor = FLinearColor::Black;
	Target->Init(CubeSize[FMath::Clamp(Quality, 0, 3)], PF_FloatRGBA);
	Target->UpdateResourceImmediate(true);
	USceneCaptureComponentCube* Capture = NewObject<USceneCaptureComponentCube>(this);
	Capture->TextureTarget = Target;
	Capture->CaptureSource = SCS_SceneColorHDR;
	// The faces keep to the world axes whatever the actor's rotation.
	Capture->bCaptureRotation = false;
	Capture->bCaptureEveryFrame = false;
	Capture->bCaptureOnMovement = false;
	Capture->bAlwaysPersistRenderingState = true;
	TurnOffExpensiveFlags(Capture->ShowFlags);
	Capture->HideComponent(Mesh);
	Capture->SetupAttachment(GetRootComponent());
	Capture->RegisterComponent();
	Capture->SetWorldLocation(Mesh->Bounds.Origin);
	AddInstanceComponent(Capture);
	FMirrorCube& Cube = Cubes.AddDefaulted_GetRef();
	Cube.Mesh = Mesh;
	Cube.Capture = Capture;
	Cube.Target = Target;
	Cube.SourceMaterial = Material;
	Cube.Dynamic = UMaterialInstanceDynamic::Create(Instance->GetParent(), this);
	SyncCubeMaterial(Cube);
	Mesh->SetMirrorOverride(Cube.Dynamic.Get());
	// The first picture, and at quality 1 the only one until the next rebuild.
	Capture->CaptureSceneDeferred();
}

void AVornicMirrorCaptures::SyncMaterials()
{
	for (const FMirrorWearer& Wearer : Wearers)
	{
		UMaterialInstance* Source = Cast<UMaterialInstance>(Wearer.SourceMaterial.Get());
		if (UMaterialInstanceDynamic* Dynamic = Wearer.Dynamic.Get(); Source && Dynamic)
		{
			// The copy must come before the mirror parameters are set, here and in ApplyPane,
			// because it brings in the source's own values for them.
			Dynamic->CopyParameterOverrides(Source);
			Dynamic->SetScalarParameterValue(TEXT("MirrorPaneCount"), static_cast<float>(Wearer.PaneCount));
		}
	}
	for (const FMirrorPane& Pane : Panes)
	{
		ApplyPane(Pane);
	}
}

void AVornicMirrorCaptures::ApplyPane(const FMirrorPane& Pane)
{
	for (const FMirrorPane::FSlot& Slot : Pane.Slots)
	{
		UMaterialInstanceDynamic* Material = Slot.Material.Get();
		if (!Material)
		{
			continue;
		}
		Material->SetTextureParameterValue(SlotName(TEXT("MirrorTexture"), Slot.Slot), Pane.Target.Get());
		Material->SetScalarParameterValue(TEXT("MirrorCaptureAmount"), 1.f);
		Material->SetVectorParameterValue(SlotName(TEXT("MirrorRight"), Slot.Slot), FLinearColor(Pane.MirrorRight.X, Pane.MirrorRight.Y, Pane.MirrorRight.Z, Pane.MirrorRight.W));
		Material->SetVectorParameterValue(SlotName(TEXT("MirrorUp"), Slot.Slot), FLinearColor(Pane.MirrorUp.X, Pane.MirrorUp.Y, Pane.MirrorUp.Z, Pane.MirrorUp.W));
		Material->SetVectorParameterValue(SlotName(TEXT("MirrorSize"), Slot.Slot), FLinearColor(Pane.MirrorSize.X, Pane.MirrorSize.Y, Pane.MirrorSize.Z, Pane.MirrorSize.W));
		// This name carries the number for slot 0 as well, so SlotName cannot be used.
		Material->SetVectorParameterValue(FName(*FString::Printf(TEXT("MirrorPlane%d"), Slot.Slot)),
			FLinearColor(Pane.MirrorPlane.X, Pane.MirrorPlane.Y, Pane.MirrorPlane.Z, Pane.MirrorPlane.W));
	}
}

void AVornicMirrorCaptures::SyncCubeMaterial(const FMirrorCube& Cube)
{
	UMaterialInstance* Source = Cast<UMaterialInstance>(Cube.SourceMaterial.Get());
	if (UMaterialInstanceDynamic* Dynamic = Cube.Dynamic.Get(); Source && Dynamic)
	{
		Dynamic->CopyParameterOverrides(Source);
		Dynamic->SetTextureParameterValue(TEXT("MirrorCube"), Cube.Target.Get());
		Dynamic->SetScalarParameterValue(TEXT("MirrorCubeAmount"), 1.f);
	}
}

void AVornicMirrorCaptures::Clear()
{
	// Overrides are taken off before the captures behind them are destroyed. Meshes may have gone
	// in the meantime, so each is looked up again; on empty arrays the whole method does nothing.
	for (const FMirrorWearer& Wearer : Wearers)
	{
		if (UVornicStaticMeshComponent* Mesh = Wearer.Mesh.Get())
		{
			Mesh->SetMirrorOverride(nullptr);
		}
	}
	Wearers.Reset();
	for (const FMirrorCube& Cube : Cubes)
	{
		if (UVornicStaticMeshComponent* Mesh = Cube.Mesh.Get())
		{
			Mesh->SetMirrorOverride(nullptr);
		}
		if (USceneCaptureComponentCube* Capture = Cube.Capture.Get())
		{
			Capture->DestroyComponent();
		}
	}
	Cubes.Reset();
	for (const FMirrorPane& Pane : Panes)
	{
		for (const TWeakObjectPtr<UVornicStaticMeshComponent>& Mesh : Pane.Meshes)
		{
			if (Mesh.IsValid())
			{
				Mesh->SetMirrorOverride(nullptr);
			}
		}
		if (USceneCaptureComponent2D* Capture = Pane.Capture.Get())
		{
			Capture->DestroyComponent();
		}
	}
	Panes.Reset();
}

void AVornicMirrorCaptures::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Meshes can outlive this actor, so their overrides must be removed while the lists still
	// exist.
	Clear();
	Super::EndPlay(EndPlayReason);
}
