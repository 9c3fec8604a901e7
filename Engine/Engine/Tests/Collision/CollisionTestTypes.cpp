#include "CollisionTestTypes.h"

void AEventRecorderActor::OnBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	(void)OtherBodyIndex;
	(void)bFromSweep;
	(void)SweepResult;
	++Begins;
	LastOther = OtherActor;
	Log.Add(FString::Printf(TEXT("begin %s %s"), *OverlappedComponent->GetName(), OtherComp ? *OtherComp->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	(void)OtherBodyIndex;
	++Ends;
	LastOther = OtherActor;
	Log.Add(FString::Printf(TEXT("end %s %s"), *OverlappedComponent->GetName(), OtherComp ? *OtherComp->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnHit(UPrimitiveComponent* HitComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, FVector NormalImpulse, const FHitResult& Hit)
{
	(void)HitComponent;
	(void)OtherComp;
	(void)NormalImpulse;
	(void)Hit;
	++Hits;
	LastOther = OtherActor;
}

void AEventRecorderActor::OnActorBegin(AActor* OverlappedActor, AActor* OtherActor)
{
	++ActorBegins;
	Log.Add(FString::Printf(TEXT("actor begin %s %s"), *OverlappedActor->GetName(), OtherActor ? *OtherActor->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnActorEnd(AActor* OverlappedActor, AActor* OtherActor)
{
	Log.Add(FString::Printf(TEXT("actor end %s %s"), *OverlappedActor->GetName(), OtherActor ? *OtherActor->GetName() : TEXT("none")));
}

void AEventRecorderActor::OnBeginPush(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
	bool bFromSweep, const FHitResult& SweepResult)
{
	(void)OverlappedComponent;
	(void)OtherActor;
	(void)OtherBodyIndex;
	(void)bFromSweep;
	(void)SweepResult;
	if (MoveEvery > 0 && OtherComp != nullptr && ++Pushes % MoveEvery == 0)
	{
		OtherComp->SetWorldLocation(OtherComp->GetComponentLocation() + FVector(37.0, -11.0, 5.0));
	}
}
