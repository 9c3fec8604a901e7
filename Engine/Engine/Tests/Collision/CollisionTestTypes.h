// Reflected helpers of the collision tests: an actor that records the events its components send.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Components/PrimitiveComponent.h"
#include "CollisionTestTypes.generated.h"

UCLASS()
class AEventRecorderActor : public AActor
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void OnBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	UFUNCTION()
	void OnHit(UPrimitiveComponent* HitComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, FVector NormalImpulse, const FHitResult& Hit);
	UFUNCTION()
	void OnActorBegin(AActor* OverlappedActor, AActor* OtherActor);

	int32 Begins = 0;
	int32 Ends = 0;
	int32 Hits = 0;
	int32 ActorBegins = 0;
	TArray<FString> Log;
	AActor* LastOther = nullptr;
};
