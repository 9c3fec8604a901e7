// A line drawn by scripts through a list of points: beam-mesh segments bent along a spline and a
// sphere at every point, in one of three styles ("Linear", "Spline", "Curved"). The points and the
// style replicate, and every peer builds the same line from them.
#pragma once

#include "CoreMinimal.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "VornicCurveNode.generated.h"

class AVornicController;
class AVornicCurveNode;
class UMaterialInstanceDynamic;
class USplineComponent;
class USplineMeshComponent;
class UStaticMesh;
class UStaticMeshComponent;
struct FCurvePointArray;

USTRUCT()
struct VORNICRIZIZIRI_API FCurvePoint : public FFastArraySerializerItem
{
	GENERATED_BODY()

	// In the spline's local space, engine units.
	UPROPERTY()
	FVector Location = FVector::ZeroVector;
	UPROPERTY()
	int32 PointId = 0;
};

USTRUCT()
struct VORNICRIZIZIRI_API FCurvePointArray : public FFastArraySerializer
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FCurvePoint> Items;
	AVornicCurveNode* Owner = nullptr;

	// A receiving peer: one point appended to a line of three or more extends it, anything else
	// rebuilds it.
	void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters);

	bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
	{
		return FFastArraySerializer::FastArrayDeltaSerialize<FCurvePoint, FCurvePointArray>(Items, DeltaParms, *this);
	}
};

template <>
struct TStructOpsTypeTraits<FCurvePointArray> : public TStructOpsTypeTraitsBase2<FCurvePointArray>
{
	enum
	{
		WithNetDeltaSerializer = true,
	};
};

USTRUCT()
struct VORNICRIZIZIRI_API FRepCurveProperties
{
	GENERATED_BODY()

	UPROPERTY()
	float LineThickness = 1.f;
	UPROPERTY()
	FString LineType = TEXT("Linear");
};

UCLASS()
class VORNICRIZIZIRI_API AVornicCurveNode : public AVornic3DObjectNode
{
	GENERATED_BODY()

public:
	AVornicCurveNode();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void PostInitializeComponents() override;
	int32 GetEntityType() const override { return 22; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/3DObject/Curve"); }
	// The union of the segments' boxes (spheres do not count); invalid without a segment.
	FBox GetOverallBoundingBox() override;
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	// A curve is never copied.
	AVornicTransformNode* CopyNode(bool /*bCopyActions*/) override { return nullptr; }
	AVornicTransformNode* CreateNodeType() override;
	// Once per node: a document transform of its own, the line rebuilt, visibility and highlight.
	void FinalizeLoad() override;
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_FinalizeLoad();
	// The authority lets every peer finish loading when a user joins late.
	void OnLateJoinedHandler(AVornicController* Controller);

	// A world position in document units; the new point's identifier, -1 without a spline.
	int32 AddPoint(const FVector& NewPoint);
	void UpdatePoint(int32 PointId, const FVector& NewLocation);
	void RemovePoint(int32 PointId);
	void SetCurveThickness(float NewThickness);
	void SetCurveType(const FString& Type);
	// The basic material reaches every segment and corner; one attached to a material actor makes
	// that actor the line's material.
	void SetBasicMaterial(int32 Slot, UVornicBasicMaterial* NewBasic) override;
	// The line's material is its material actor alone (none once that is gone); the slot is ignored.
	AVornicMaterial* GetMaterial_Internal(int32 Slot, bool bOwnOnly) override;
	// The base's handling, then the segments and spheres show the node's highlight kind.
	void UpdateHighlightState() override;

	UFUNCTION()
	void OnRep_CurveData();
	// The replicated points grew by one: the last point, its segment and sphere are added and the
	// previous segment bent again, as AddPoint does on the authority.
	void AppendTail();

	void BuildLine();

	const TArray<USplineMeshComponent*>& GetSegments() const { return SplineMeshes; }
	const TArray<UStaticMeshComponent*>& GetCorners() const { return CornerMeshes; }
	const FCurvePointArray& GetPoints() const { return CurvePoints; }

	UPROPERTY()
	USplineComponent* Spline = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* SegmentsMaterial = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_CurveData)
	FRepCurveProperties CurveRepProperties;
	UPROPERTY(Replicated)
	FCurvePointArray CurvePoints;

private:
	FVector ToSplineSpace(const FVector& DocumentPoint) const;
	bool IsCurved() const;
	bool IsLinear() const;
	void AddSplineSegment(int32 Index, bool bWithStartSphere);
	void ConfigureSegmentMesh(int32 Index);
	void SpawnCornerMesh(int32 PointIndex);
	// The material actor's basic material when both are valid.
	UVornicBasicMaterial* LineMaterial() const;
	// "IsGlow" with the highlight kind and the node's replicated visibility.
	void ApplyLook(UPrimitiveComponent* Part) const;
	template <typename T>
	T* NewLinePart();

	int32 NextPointId = 1;
	// Set while a material change refreshes the highlight.
	bool bUpdatingHighlight = false;
	UPROPERTY()
	UStaticMesh* LineMesh = nullptr;
	UPROPERTY()
	TArray<USplineMeshComponent*> SplineMeshes;
	UPROPERTY()
	UStaticMesh* CornerMesh = nullptr;
	UPROPERTY()
	TArray<UStaticMeshComponent*> CornerMeshes;
};
