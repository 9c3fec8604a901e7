// Live mirror reflections, one actor per world: the scene's mirror geometry is analysed into flat
// panes (each with a 2D scene capture into its own render target, framed every frame by an off-axis
// projection from the camera's mirror image) and curved mirror meshes (a cube capture each); the
// mirror meshes wear dynamic materials that read those pictures.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMirrorCaptures.generated.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;
class USceneCaptureComponent2D;
class USceneCaptureComponentCube;
class UTextureRenderTarget2D;
class UTextureRenderTargetCube;
class UVornicStaticMeshComponent;

// One flat mirror.
struct VORNICRIZIZIRI_API FMirrorPane
{
	FVector Normal = FVector::ZeroVector;
	FVector Center = FVector::ZeroVector;
	FVector Right = FVector(1.0, 0.0, 0.0);
	FVector Up = FVector(0.0, 0.0, 1.0);
	FVector2D HalfSize = FVector2D::ZeroVector;
	double MinDistance = 0.0;
	double MaxDistance = 0.0;
	double Area = 0.0;
	int32 Side = 0;
	FVector4f MirrorRight = FVector4f(0.f, 0.f, 0.f, 1.f);
	FVector4f MirrorUp = FVector4f(0.f, 0.f, 0.f, 1.f);
	FVector4f MirrorSize = FVector4f(0.f, 0.f, 0.f, 1.f);
	FVector4f MirrorPlane = FVector4f(0.f, 0.f, 0.f, 1.f);
	TArray<TWeakObjectPtr<UVornicStaticMeshComponent>> Meshes;
	double Score = 0.0;
	bool bVisible = false;
	TWeakObjectPtr<USceneCaptureComponent2D> Capture;
	TWeakObjectPtr<UTextureRenderTarget2D> Target;
	struct FSlot
	{
		TWeakObjectPtr<UMaterialInstanceDynamic> Material;
		int32 Slot = 0;
	};
	TArray<FSlot> Slots;
};

// A mesh component whose material was swapped; only the first wearer of a shared dynamic material
// carries the material fields.
struct FMirrorWearer
{
	TWeakObjectPtr<UVornicStaticMeshComponent> Mesh;
	TWeakObjectPtr<UMaterialInterface> SourceMaterial;
	TWeakObjectPtr<UMaterialInstanceDynamic> Dynamic;
	int32 PaneCount = 0;
};

// A curved mirror mesh with its cube capture.
struct FMirrorCube
{
	TWeakObjectPtr<UVornicStaticMeshComponent> Mesh;
	TWeakObjectPtr<USceneCaptureComponentCube> Capture;
	TWeakObjectPtr<UTextureRenderTargetCube> Target;
	TWeakObjectPtr<UMaterialInterface> SourceMaterial;
	TWeakObjectPtr<UMaterialInstanceDynamic> Dynamic;
};

// The player's view for one frame.
struct FViewSample
{
	FVector Location = FVector::ZeroVector;
	FVector Forward = FVector::ForwardVector;
	FVector Right = FVector::RightVector;
	FVector Up = FVector::UpVector;
	// Tangents of the half field of view, enlarged by 1.15.
	FVector2D TanHalfFov = FVector2D(1.0, 1.0);
};

UCLASS()
class VORNICRIZIZIRI_API AVornicMirrorCaptures : public AActor
{
	GENERATED_BODY()

public:
	AVornicMirrorCaptures();
	~AVornicMirrorCaptures() override;

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;

	// The scene's mirror geometry as flat panes and meshes that need a cube capture.
	void CollectPanes(TArray<FMirrorPane>& OutPanes, TArray<UVornicStaticMeshComponent*>& OutCubeMeshes) const;
	bool GetView(FViewSample& Sample) const;
	bool PlaceCapture(FMirrorPane& Pane, const FViewSample& View, bool bApply);
	void TargetSize(int32 LongSide, int32& OutWidth, int32& OutHeight) const;
	void Rebuild();
	void Clear();
	int32 ComputeSignature(int32 Quality) const;
	// -1 when mirror captures are off, else the reflection quality 0 to 3.
	static int32 GetQuality();

	const TArray<FMirrorPane>& GetPanes() const { return Panes; }
	const TArray<FMirrorCube>& GetCubes() const { return Cubes; }
	const TArray<FMirrorWearer>& GetWearers() const { return Wearers; }
	int32 GetActivePane() const { return ActivePane; }

private:
	void RankPanes();
	void BuildCube(UVornicStaticMeshComponent* Mesh, int32 Quality);
	void SyncMaterials();
	void ApplyPane(const FMirrorPane& Pane);
	void SyncCubeMaterial(const FMirrorCube& Cube);
	static bool WasRecentlyRendered(const UPrimitiveComponent* Component);

	TArray<FMirrorPane> Panes;
	TArray<FMirrorWearer> Wearers;
	TArray<FMirrorCube> Cubes;
	int32 Signature = 0;
	float CheckTimer = 0.f;
	int32 ActivePane = -1;
	int32 FrameCounter = 0;
};
