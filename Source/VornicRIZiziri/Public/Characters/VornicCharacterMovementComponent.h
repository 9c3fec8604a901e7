// The user characters' movement: a character that sinks into the object it stands on climbs out
// upwards instead of being pushed sideways off it.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "VornicCharacterMovementComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicCharacterMovementComponent : public UCharacterMovementComponent
{
	GENERATED_BODY()

public:
	// A nearly horizontal push (within 0.1 of the gravity direction's dot product) out of the floor's
	// own actor, while standing on it, becomes a push of the same length straight up.
	FVector GetPenetrationAdjustment(const FHitResult& Hit) const override;
};
