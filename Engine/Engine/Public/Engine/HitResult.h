// The result of one hit of a trace or sweep, or of a blocking contact.
#pragma once

#include "CoreMinimal.h"
#include "Engine/ActorInstanceHandle.h"
#include "UObject/WeakObjectPtr.h"
#include "HitResult.generated.h"

class AActor;
class UPrimitiveComponent;

USTRUCT(BlueprintType)
struct ENGINE_API FHitResult
{
	GENERATED_BODY()

	FHitResult() { Init(); }
	explicit FHitResult(float InTime)
	{
		Init();
		Time = InTime;
	}
	FHitResult(const FVector& Start, const FVector& End) { Init(Start, End); }
	FHitResult(AActor* InActor, UPrimitiveComponent* InComponent, const FVector& HitLoc, const FVector& HitNorm);

	void Init()
	{
		*this = FHitResult(ENoInit());
	}
	void Init(const FVector& Start, const FVector& End)
	{
		Init();
		TraceStart = Start;
		TraceEnd = End;
	}
	// Clears the hit; keeps the trace start and end unless told otherwise.
	void Reset(float InTime = 1.f, bool bPreserveTraceData = true);

	AActor* GetActor() const { return HitObjectHandle.FetchActor(); }
	UPrimitiveComponent* GetComponent() const;
	const FActorInstanceHandle& GetHitObjectHandle() const { return HitObjectHandle; }
	bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }

	// The hit as seen from the other side: normals negated.
	static FHitResult GetReversedHit(const FHitResult& Hit);
	static const FHitResult* GetFirstBlockingHit(const TArray<FHitResult>& InHits);
	static int32 GetNumBlockingHits(const TArray<FHitResult>& InHits);
	static int32 GetNumOverlapHits(const TArray<FHitResult>& InHits);

	FString ToString() const;

	// Triangle index for complex traces that asked for it, else INDEX_NONE.
	UPROPERTY()
	int32 FaceIndex = INDEX_NONE;
	// Fraction of the way from TraceStart to TraceEnd at the hit (1 without a hit).
	UPROPERTY()
	float Time = 1.f;
	UPROPERTY()
	float Distance = 0.f;
	// For sweeps the shape's position at the hit; for traces the same as ImpactPoint.
	UPROPERTY()
	FVector Location = FVector::ZeroVector;
	UPROPERTY()
	FVector ImpactPoint = FVector::ZeroVector;
	// For sweeps the shape's normal at the contact; for traces the same as ImpactNormal.
	UPROPERTY()
	FVector Normal = FVector::ZeroVector;
	// The normal of the surface that was hit.
	UPROPERTY()
	FVector ImpactNormal = FVector::ZeroVector;
	UPROPERTY()
	FVector TraceStart = FVector::ZeroVector;
	UPROPERTY()
	FVector TraceEnd = FVector::ZeroVector;
	// Set when the query started inside the object: how far along Normal it must move out.
	UPROPERTY()
	float PenetrationDepth = 0.f;
	UPROPERTY()
	int32 MyItem = INDEX_NONE;
	UPROPERTY()
	int32 Item = INDEX_NONE;
	UPROPERTY()
	uint8 ElementIndex = 0;
	UPROPERTY()
	uint8 bBlockingHit : 1;
	UPROPERTY()
	uint8 bStartPenetrating : 1;
	UPROPERTY()
	FName BoneName;
	UPROPERTY()
	FName MyBoneName;

	FActorInstanceHandle HitObjectHandle;
	TWeakObjectPtr<UPrimitiveComponent> Component;

private:
	struct ENoInit
	{
	};
	explicit FHitResult(ENoInit) : bBlockingHit(0), bStartPenetrating(0) {}
};
