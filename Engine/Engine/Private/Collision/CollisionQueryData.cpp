// Query parameters and results: ignore lists, defaults and hit helpers.

#include "CollisionQueryParams.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/ActorInstanceHandle.h"
#include "Engine/HitResult.h"
#include "Engine/OverlapResult.h"
#include "GameFramework/Actor.h"

const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam(FName(TEXT("DefaultQueryParam")), false);
const FCollisionObjectQueryParams FCollisionObjectQueryParams::DefaultObjectQueryParam;
const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam;

FCollisionQueryParams::FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex, const AActor* InIgnoreActor)
	: TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
{
	AddIgnoredActor(InIgnoreActor);
}

void FCollisionQueryParams::AddIgnoredActor(const AActor* InIgnoreActor)
{
	if (InIgnoreActor)
	{
		AddIgnoredActor(uint32(InIgnoreActor->GetUniqueID()));
	}
}

void FCollisionQueryParams::AddIgnoredActor(uint32 InIgnoreActorId)
{
	IgnoreActors.AddUnique(InIgnoreActorId);
}

void FCollisionQueryParams::AddIgnoredActors(const TArray<AActor*>& InIgnoreActors)
{
	for (const AActor* A : InIgnoreActors)
	{
		AddIgnoredActor(A);
	}
}

void FCollisionQueryParams::AddIgnoredActors(const TArray<const AActor*>& InIgnoreActors)
{
	for (const AActor* A : InIgnoreActors)
	{
		AddIgnoredActor(A);
	}
}

void FCollisionQueryParams::AddIgnoredActors(const TArray<TWeakObjectPtr<AActor>>& InIgnoreActors)
{
	for (const TWeakObjectPtr<AActor>& A : InIgnoreActors)
	{
		AddIgnoredActor(A.Get());
	}
}

void FCollisionQueryParams::AddIgnoredActors(const TArray<TWeakObjectPtr<const AActor>>& InIgnoreActors)
{
	for (const TWeakObjectPtr<const AActor>& A : InIgnoreActors)
	{
		AddIgnoredActor(A.Get());
	}
}

void FCollisionQueryParams::AddIgnoredComponent(const UPrimitiveComponent* InIgnoreComponent)
{
	if (InIgnoreComponent)
	{
		IgnoreComponents.AddUnique(uint32(InIgnoreComponent->GetUniqueID()));
	}
}

void FCollisionQueryParams::AddIgnoredComponents(const TArray<UPrimitiveComponent*>& InIgnoreComponents)
{
	for (const UPrimitiveComponent* C : InIgnoreComponents)
	{
		AddIgnoredComponent(C);
	}
}

void FCollisionQueryParams::AddIgnoredComponents(const TArray<TWeakObjectPtr<UPrimitiveComponent>>& InIgnoreComponents)
{
	for (const TWeakObjectPtr<UPrimitiveComponent>& C : InIgnoreComponents)
	{
		AddIgnoredComponent(C.Get());
	}
}

bool FCollisionQueryParams::IsActorIgnored(const AActor* Actor) const
{
	return Actor != nullptr && IgnoreActors.Contains(uint32(Actor->GetUniqueID()));
}

bool FCollisionQueryParams::IsComponentIgnored(const UPrimitiveComponent* Component) const
{
	return Component != nullptr && IgnoreComponents.Contains(uint32(Component->GetUniqueID()));
}

FString FCollisionQueryParams::ToString() const
{
	return FString::Printf(TEXT("[%s:%s] TraceAsync(%d), TraceComplex(%d)"), *OwnerTag.ToString(), *TraceTag.ToString(), 0, bTraceComplex ? 1 : 0);
}

FCollisionObjectQueryParams::FCollisionObjectQueryParams(const TArray<TEnumAsByte<EObjectTypeQuery>>& ObjectTypes)
{
	for (const TEnumAsByte<EObjectTypeQuery>& Type : ObjectTypes)
	{
		const ECollisionChannel Channel = UEngineTypes::ConvertToCollisionChannel(Type.GetValue());
		if (Channel != ECC_OverlapAll_Deprecated)
		{
			AddObjectTypesToQuery(Channel);
		}
	}
}

FCollisionObjectQueryParams::FCollisionObjectQueryParams(InitType QueryType)
{
	const int32 Static = ECC_TO_BITFIELD(ECC_WorldStatic);
	const int32 Dynamic = ECC_TO_BITFIELD(ECC_WorldDynamic) | ECC_TO_BITFIELD(ECC_Pawn) | ECC_TO_BITFIELD(ECC_PhysicsBody) | ECC_TO_BITFIELD(ECC_Vehicle) | ECC_TO_BITFIELD(ECC_Destructible);
	switch (QueryType)
	{
	case AllObjects:
		ObjectTypesToQuery = Static | Dynamic;
		for (int32 C = ECC_GameTraceChannel1; C <= ECC_GameTraceChannel18; ++C)
		{
			ObjectTypesToQuery |= ECC_TO_BITFIELD(C);
		}
		break;
	case AllStaticObjects:
		ObjectTypesToQuery = Static;
		break;
	case AllDynamicObjects:
		ObjectTypesToQuery = Dynamic;
		break;
	}
}

FActorInstanceHandle::FActorInstanceHandle(AActor* InActor) : Actor(InActor)
{
}

AActor* FActorInstanceHandle::FetchActor() const
{
	return Actor.Get();
}

FHitResult::FHitResult(AActor* InActor, UPrimitiveComponent* InComponent, const FVector& HitLoc, const FVector& HitNorm)
{
	Init();
	Location = HitLoc;
	ImpactPoint = HitLoc;
	Normal = HitNorm;
	ImpactNormal = HitNorm;
	HitObjectHandle = FActorInstanceHandle(InActor);
	Component = InComponent;
}

UPrimitiveComponent* FHitResult::GetComponent() const
{
	return Component.Get();
}

void FHitResult::Reset(float InTime, bool bPreserveTraceData)
{
	const FVector SavedStart = TraceStart;
	const FVector SavedEnd = TraceEnd;
	Init();
	Time = InTime;
	if (bPreserveTraceData)
	{
		TraceStart = SavedStart;
		TraceEnd = SavedEnd;
	}
}

FHitResult FHitResult::GetReversedHit(const FHitResult& Hit)
{
	FHitResult Result(Hit);
	Result.Normal = -Result.Normal;
	Result.ImpactNormal = -Result.ImpactNormal;
	Swap(Result.Item, Result.MyItem);
	Swap(Result.BoneName, Result.MyBoneName);
	return Result;
}

const FHitResult* FHitResult::GetFirstBlockingHit(const TArray<FHitResult>& InHits)
{
	for (const FHitResult& Hit : InHits)
	{
		if (Hit.bBlockingHit)
		{
			return &Hit;
		}
	}
	return nullptr;
}

int32 FHitResult::GetNumBlockingHits(const TArray<FHitResult>& InHits)
{
	int32 N = 0;
	for (const FHitResult& Hit : InHits)
	{
		N += Hit.bBlockingHit ? 1 : 0;
	}
	return N;
}

int32 FHitResult::GetNumOverlapHits(const TArray<FHitResult>& InHits)
{
	return InHits.Num() - GetNumBlockingHits(InHits);
}

FString FHitResult::ToString() const
{
	const AActor* Actor = GetActor();
	const UPrimitiveComponent* Comp = GetComponent();
	return FString::Printf(TEXT("bBlockingHit:%s bStartPenetrating:%s Time:%f Location:%s ImpactPoint:%s Normal:%s ImpactNormal:%s TraceStart:%s TraceEnd:%s PenetrationDepth:%f Item:%d FaceIndex:%d Actor:%s Component:%s BoneName:%s"),
		bBlockingHit ? TEXT("True") : TEXT("False"), bStartPenetrating ? TEXT("True") : TEXT("False"), double(Time), *Location.ToString(), *ImpactPoint.ToString(),
		*Normal.ToString(), *ImpactNormal.ToString(), *TraceStart.ToString(), *TraceEnd.ToString(), double(PenetrationDepth), Item, FaceIndex,
		Actor ? *Actor->GetName() : TEXT("None"), Comp ? *Comp->GetName() : TEXT("None"), *BoneName.ToString());
}

UPrimitiveComponent* FOverlapResult::GetComponent() const
{
	return Component.Get();
}

FOverlapInfo::FOverlapInfo(UPrimitiveComponent* InComponent, int32 InBodyIndex)
{
	OverlapInfo.Component = InComponent;
	OverlapInfo.HitObjectHandle = FActorInstanceHandle(InComponent ? InComponent->GetOwner() : nullptr);
	OverlapInfo.Item = InBodyIndex;
}
