// Runs the scene's user queries; walks the users when the scene is about to start.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicUserQueryManager.generated.h"

class AVornicViewerGameState;
class FVornicUserQuery;

UCLASS()
class VORNICRIZIZIRI_API UVornicUserQueryManager : public UObject
{
	GENERATED_BODY()

public:
	// Binds the user traversal to the game state's pre-scene-start event.
	void Init(AVornicViewerGameState* GameState);
	int32 GetNumTraversals() const { return NumTraversals; }
	// Adds the user query under its key; a key already present is ignored.
	void AddQuery(const TSharedPtr<FVornicUserQuery>& Query);
	int32 GetNumQueries() const { return Queries.Num(); }

private:
	void TraverseUsers();
	int32 NumTraversals = 0;
	TMap<FVornicGUID, TSharedPtr<FVornicUserQuery>> Queries;
};
