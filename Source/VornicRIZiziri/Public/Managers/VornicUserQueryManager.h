// The scene's user queries, kept by key, and the session's users as of the last traversal: each query
// follows the attribute changes of the users, and every query is evaluated over the room's users when
// the scene starts and when the room changes. Responses pick the users they act on through it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "Managers/VornicQueryRegistry.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicUserQueryManager.generated.h"

class AVornicController;
class AVornicViewerGameState;
class FVornicUserQuery;

UCLASS()
class VORNICRIZIZIRI_API UVornicUserQueryManager : public UObject
{
	GENERATED_BODY()

public:
	// Evaluates the users when the game state starts the scene, before the scene's own start
	// handlers run.
	void Init(AVornicViewerGameState* GameState);
	// Takes the queries off the user-attribute notification.
	void BeginDestroy() override;
	int32 GetNumTraversals() const { return NumTraversals; }
	// Adds the user query under its key and lets it follow user attribute changes; a null query or
	// a key already present is ignored.
	void AddQuery(const TSharedPtr<FVornicUserQuery>& Query);
	TSharedPtr<FVornicUserQuery> GetQuery(const FVornicGUID& Key) const;
	int32 GetNumQueries() const { return Registry.List.Num(); }
	// Takes the world's users (its viewer player controllers) and its host user afresh, then
	// evaluates every query over those users.
	void TraverseAllUsers();

	// The users and the host user as of the last traversal (stale entries possible).
	TSet<TWeakObjectPtr<AVornicController>> GetAllUsers() const { return Users; }
	TWeakObjectPtr<AVornicController> GetHostUser() const { return HostUser; }
	// Whether a live user of the set is controlled on this machine.
	static bool LocalUserIn(const TSet<TWeakObjectPtr<AVornicController>>& InUsers);
	// A live user controlled on this machine: its local player's controller, never the stand-in of a
	// room peer.
	static bool IsLocalUser(const AVornicController* User);
	// The live users of the set by ascending peer id: the room's relay peer id inside a room
	// session, else the player id of the user's player state (-1 without one).
	static TArray<AVornicController*> Ordered(const TSet<TWeakObjectPtr<AVornicController>>& InUsers);

private:
	int32 NumTraversals = 0;
	TVornicQueryRegistry<FVornicUserQuery> Registry;
	TSet<TWeakObjectPtr<AVornicController>> Users;
	TWeakObjectPtr<AVornicController> HostUser;
};
