// APlayerStart: a place where a player's pawn may start, chosen by tag or by the game mode.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "PlayerStart.generated.h"

UCLASS()
class ENGINE_API APlayerStart : public AActor
{
	GENERATED_BODY()
public:
	APlayerStart();

	// Matched against the portal of a travel URL (FindPlayerStart's IncomingName).
	UPROPERTY(EditAnywhere)
	FName PlayerStartTag;
};
