// The scene's user queries, kept by key: each one follows the attribute changes of the users, and
// every query is evaluated over the room's users when the scene starts and when the room changes.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "Managers/VornicQueryRegistry.h"
#include "UObject/Object.h"
#include "VornicUserQueryManager.generated.h"

class AVornicViewerGameState;
class FVornicUserQuery;

UCLASS()
class VORNICRIZIZIRI_API UVornicUserQueryManager : public UObject
{
	GENERATED_BODY()

public:
	// Evaluates the users when the game state starts the scene.
	void Init(AVornicViewerGameState* GameState);
	int32 GetNumTraversals() const { return NumTraversals; }
	// Adds the user query under its key and lets it follow user attribute changes; a null query or
	// a key already present is ignored.
	void AddQuery(const TSharedPtr<FVornicUserQuery>& Query);
	TSharedPtr<FVornicUserQuery> GetQuery(const FVornicGUID& Key) const;
	int32 GetNumQueries() const { return Registry.List.Num(); }
	// Evaluates every query over the users of the world (every user controller in it).
	void TraverseAllUsers();

private:
	int32 NumTraversals = 0;
	TVornicQueryRegistry<FVornicUserQuery> Registry;
};
