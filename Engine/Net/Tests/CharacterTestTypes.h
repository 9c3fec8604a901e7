// A climb area for the character replication tests: on the server, a character entering it flies
// without gravity and one leaving it walks again.
#pragma once

#include "CoreMinimal.h"
#include "Components/BoxComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Character.h"
#include "CharacterTestTypes.generated.h"

// Replicated for its movement alone: it declares nothing it replicates.
UCLASS(meta = (ServerReplicated))
class ANetClimbArea : public AActor
{
	GENERATED_BODY()
public:
	ANetClimbArea()
	{
		Area = CreateDefaultSubobject<UBoxComponent>(TEXT("Area"));
		// Extents are half sizes, so the box is 200 by 200 and 600 tall; spawned 300 above a
		// character's centre, its bottom is level with that centre. The false skips an overlap
		// update during construction.
		Area->SetBoxExtent(FVector(100, 100, 300), false);
		Area->SetCollisionProfileName(FName(TEXT("Trigger")), false);
		Area->SetGenerateOverlapEvents(true);
		SetRootComponent(Area);
		Area->OnComponentBeginOverlap.AddDynamic(this, &ANetClimbArea::OnBegin);
		Area->OnComponentEndOverlap.AddDynamic(this, &ANetClimbArea::OnEnd);
	}

	// AddDynamic binds by reflected name, so both handlers must stay UFUNCTIONs.
	UFUNCTION()
	void OnBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
	{
		(void)OverlappedComponent;
		(void)OtherBodyIndex;
		(void)bFromSweep;
		(void)SweepResult;
		ACharacter* Character = Cast<ACharacter>(OtherActor);
		// Matching the capsule alone counts a character once, even if its other components overlap
		// too.
		if (HasAuthority() && Character != nullptr && OtherComp == Character->GetCapsuleComponent())
		{
			++Begins;
			// Only the server's copy changes here: the mode reaches the owning client, but that
			// client must set its own gravity scale.
			Character->GetCharacterMovement()->GravityScale = 0.0f;
			Character->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
		}
	}

	UFUNCTION()
	void OnEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
	{
		(void)OverlappedComponent;
		(void)OtherBodyIndex;
		ACharacter* Character = Cast<ACharacter>(OtherActor);
		if (HasAuthority() && Character != nullptr && OtherComp == Character->GetCapsuleComponent())
		{
			++Ends;
			Character->GetCharacterMovement()->GravityScale = 1.0f;
			// Leaving through the top has no floor below, so walking turns into falling until the
			// character lands.
			Character->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		}
	}

	UPROPERTY()
	TObjectPtr<UBoxComponent> Area;
	// Both counts stay 0 on clients, because the handlers count only with authority.
	int32 Begins = 0;
	int32 Ends = 0;
};
